"""The package on small hand-built programs: exact duals in both sign
conventions, statuses and their reasons, bad input, threads, files."""

import threading

import numpy as np
import pytest
import scipy.sparse as sp
from scipy.optimize import linprog as scipy_linprog

import presolve
from presolve._linprog import solve_with_scipy

from conftest import assert_optimal

ALL_PASSES = 0x17FF


def corner_lp():
    """min -x0 - 2 x1  s.t.  x0 + x1 <= 4,  x0 - x1 >= -2,  0 <= x0 <= 3,
    0 <= x1 <= 10, plus a column fixed at 1 and a free row that never binds.
    The optimum x = (1, 3, 1) is unique and nondegenerate: y = (-1.5, 0.5, 0),
    d = (0, 0, 1)."""
    A = sp.coo_matrix(([1, 1, 1, -1, 1, 1], ([0, 0, 1, 1, 2, 2], [0, 1, 0, 1, 0, 2])), shape=(3, 3))
    return presolve.LP(
        c=[-1, -2, 1], A=A, row_lower=[-np.inf, -2, -np.inf], row_upper=[4, np.inf, np.inf],
        col_lower=[0, 0, 1], col_upper=[3, 10, 1], offset=5.0,
        col_names=["x0", "x1", "fixed"], row_names=["cap", "link", "spare"], name="corner",
    )


CONFIGS = [
    dict(),
    dict(passes=0),
    dict(scaling=False),
    dict(passes=ALL_PASSES, mode=1),
    dict(passes=ALL_PASSES, mode=2),
    dict(passes=0x1FF, mode=1, scaling=False),
]


@pytest.mark.parametrize("config", CONFIGS, ids=lambda c: ",".join(f"{k}={v}" for k, v in c.items()) or "default")
def test_postsolve_gives_the_unique_optimum(config):
    lp = corner_lp()
    pre = presolve.presolve(lp, **config)
    assert pre.status in (presolve.Status.DONE, presolve.Status.EMPTY)
    red = pre.reduced
    assert red.A.format == "csc"
    assert pre.col_map.shape == (red.num_cols,) and pre.row_map.shape == (red.num_rows,)
    assert np.all(pre.col_map < lp.num_cols) and np.all(pre.row_map < lp.num_rows)
    if red.num_cols:
        res, y, d = solve_with_scipy(red)
        assert res.status == 0
        post = pre.postsolve(res.x, y, d)
    else:
        post = pre.postsolve(np.zeros(0), np.zeros(red.num_rows))
    np.testing.assert_allclose(post.x, [1, 3, 1], atol=1e-9)
    np.testing.assert_allclose(post.y, [-1.5, 0.5, 0], atol=1e-9)
    np.testing.assert_allclose(post.d, [0, 0, 1], atol=1e-9)
    np.testing.assert_allclose(post.row_activity, [4, -2, 2], atol=1e-9)
    assert lp.objective(post.x) == pytest.approx(5 - 7 + 1)
    assert_optimal(lp, post.x, post.y, post.d, what=str(config))


def test_postsolve_takes_a_basis_and_derives_reduced_costs():
    lp = corner_lp()
    pre = presolve.presolve(lp, passes=0)
    red = pre.reduced
    res, y, d = solve_with_scipy(red)
    # Reduced costs computed from y when omitted; the basis of a
    # nondegenerate optimum: basic where the value is strictly inside.
    x = res.x
    cols = (x > red.col_lower + 1e-9) & (x < red.col_upper - 1e-9)
    activity = red.A @ x
    rows = (activity > red.row_lower + 1e-9) & (activity < red.row_upper - 1e-9)
    post = pre.postsolve(x, y, basis=(cols, rows))
    np.testing.assert_allclose(post.y, [-1.5, 0.5, 0], atol=1e-9)
    np.testing.assert_allclose(post.d, [0, 0, 1], atol=1e-9)
    assert post.basis.cols.sum() + post.basis.rows.sum() == lp.num_rows


def test_linprog_marginals_match_scipy_on_a_unique_optimum():
    args = dict(c=[-1, -2], A_ub=[[1, 1], [-1, 1]], b_ub=[4, 2], A_eq=[[0, 1]], b_eq=[3],
                bounds=[(0, 3), (None, 10)])
    ours = presolve.linprog(**args)
    ref = scipy_linprog(method="highs", **args)
    assert ours.status == ref.status == 0
    assert ours.fun == pytest.approx(ref.fun)
    np.testing.assert_allclose(ours.x, ref.x, atol=1e-9)
    for part in ("ineqlin", "eqlin", "lower", "upper"):
        np.testing.assert_allclose(ours[part].marginals, ref[part].marginals, atol=1e-9, err_msg=part)
        np.testing.assert_allclose(ours[part].residual, ref[part].residual, atol=1e-9, err_msg=part)
    np.testing.assert_allclose(ours.slack, ref.slack, atol=1e-9)
    np.testing.assert_allclose(ours.con, ref.con, atol=1e-9)


@pytest.mark.parametrize(
    "args, status",
    [
        # x0 + x1 >= 5 with both at most 1: presolve finds it infeasible.
        (dict(c=[1, 1], A_ub=[[-1, -1]], b_ub=[-5], bounds=(0, 1)), 2),
        # min -x0 with x0 unbounded above: presolve finds it dual infeasible
        # and scipy, on the original, unbounded.
        (dict(c=[-1, 1], A_ub=[[0, -1]], b_ub=[-1]), 3),
    ],
)
def test_linprog_statuses_agree_with_scipy(args, status):
    ours = presolve.linprog(**args)
    ref = scipy_linprog(method="highs", **args)
    assert ours.status == ref.status == status
    assert not ours.success and ours.x is None
    assert "presolve" in ours.message


def test_infeasible_status_names_the_row():
    lp = presolve.LP(c=[1, 1], A=[[1, 1]], row_lower=[5], col_upper=[1, 1], row_names=["demand"])
    pre = presolve.presolve(lp)
    assert pre.status == presolve.Status.PRIMAL_INFEASIBLE
    assert "infeasib" in pre.reason.lower() and "demand" in pre.reason
    assert pre.reduced is None
    with pytest.raises(RuntimeError, match="no reduced problem"):
        pre.postsolve(np.zeros(2))


def make(**changes):
    base = dict(c=[1.0, 2.0], A=[[1.0, 1.0]], row_lower=[1.0], row_upper=[np.inf])
    base.update(changes)
    return base


BAD_PROGRAMS = [
    ("nan cost", make(c=[np.nan, 1]), ValueError, "non-finite cost"),
    ("nan entry", make(A=[[np.nan, 1]]), ValueError, "non-finite coefficient"),
    ("nan entry sparse", make(A=sp.csr_matrix([[np.nan, 1]])), ValueError, "non-finite coefficient"),
    ("column bounds crossed", make(col_lower=[2, 0], col_upper=[1, 1]), ValueError, "above upper bound"),
    ("row bounds crossed", make(row_lower=[3], row_upper=[2]), ValueError, "above upper bound"),
    ("nan bound", make(col_upper=[np.nan, 1]), ValueError, "C0"),
    ("row bound length", make(row_lower=[1, 2]), ValueError, "row_lower has 2 entries"),
    ("A columns", make(A=[[1, 1, 1]]), ValueError, "A has 3 columns"),
    ("A three-dimensional", make(A=np.ones((1, 2, 1))), ValueError, "two-dimensional"),
    ("c two-dimensional", make(c=[[1, 2]]), ValueError, "one-dimensional"),
    ("A of text", make(A=[["a", "b"]]), TypeError, "A must be"),
    ("c of text", make(c=["a", "b"]), TypeError, "c must be"),
    ("complex matrix", make(A=sp.csr_matrix(np.array([[1j, 1]]))), TypeError, "real numbers"),
    ("complex dense matrix", make(A=np.array([[1 + 1j, 1]])), TypeError, "real numbers"),
    ("complex cost", make(c=np.array([1 + 1j, 1])), TypeError, "real numbers"),
    ("complex bound", make(col_upper=np.array([1 + 1j, 1])), TypeError, "real numbers"),
    ("names", make(col_names=["only one"]), ValueError, "col_names"),
    ("integrality of floats", make(integrality=[0.5, 1.0]), TypeError, "integrality"),
]


@pytest.mark.parametrize("changes, error, text", [b[1:] for b in BAD_PROGRAMS], ids=[b[0] for b in BAD_PROGRAMS])
def test_bad_program_is_refused_with_a_message(changes, error, text):
    with pytest.raises(error, match=text):
        presolve.presolve(presolve.LP(**changes))


# scipy takes index arrays as given; a matrix whose arrays disagree with its
# shape must be refused before scipy's own routines walk it.
INCONSISTENT_MATRICES = [
    ("column pointers beyond the entries", lambda: sp.csc_matrix((np.array([1.0, 2.0]), np.array([0, 0]), np.array([0, 5, 2])), shape=(1, 2))),
    ("column pointers falling", lambda: sp.csc_matrix((np.array([1.0, 2.0]), np.array([0, 0]), np.array([0, 2, 1])), shape=(1, 2))),
    ("row index beyond the shape", lambda: sp.csc_matrix((np.array([1.0]), np.array([5]), np.array([0, 1, 1])), shape=(1, 2))),
    ("csr column index beyond the shape", lambda: sp.csr_matrix((np.array([1.0]), np.array([7]), np.array([0, 1])), shape=(1, 2))),
]


@pytest.mark.parametrize("build", [b[1] for b in INCONSISTENT_MATRICES], ids=[b[0] for b in INCONSISTENT_MATRICES])
def test_inconsistent_sparse_matrix_is_refused(build):
    with pytest.raises(ValueError, match="not a consistent scipy.sparse matrix"):
        presolve.LP(**make(A=build()))
    with pytest.raises(ValueError, match="not a consistent scipy.sparse matrix"):
        presolve.linprog([1.0, 2.0], A_ub=build(), b_ub=[1.0])


@pytest.mark.parametrize(
    "kwargs",
    [dict(c=[1 + 1j, 2]), dict(A_ub=[[1 + 1j, 1]]), dict(A_ub=sp.csr_matrix(np.array([[1j, 1]]))), dict(b_ub=[1 + 1j])],
    ids=["cost", "dense matrix", "sparse matrix", "right-hand side"],
)
def test_linprog_refuses_complex_numbers(kwargs):
    args = dict(c=[1.0, 2.0], A_ub=[[1.0, 1.0]], b_ub=[1.0])
    args.update(kwargs)
    with pytest.raises(TypeError, match="real numbers"):
        presolve.linprog(**args)


@pytest.mark.parametrize(
    "kwargs, error, text",
    [
        (dict(mode=3), ValueError, "mode must be 0, 1 or 2"),
        (dict(big_bound=-1.0), ValueError, "big bound"),
        (dict(passes="all"), TypeError, "passes"),
        (dict(mode=1.5), TypeError, "mode"),
        (dict(passes=-1), ValueError, "name no pass"),
        (dict(passes=0x800), ValueError, "name no pass"),
        (dict(passes=2**40), ValueError, "name no pass"),
    ],
)
def test_bad_settings_are_refused(kwargs, error, text):
    with pytest.raises(error, match=text):
        presolve.presolve(presolve.LP(**make()), **kwargs)


def test_bad_postsolve_input_is_refused():
    pre = presolve.presolve(corner_lp(), passes=0)
    n, m = pre.reduced.num_cols, pre.reduced.num_rows
    with pytest.raises(ValueError, match="x has"):
        pre.postsolve(np.zeros(n + 1))
    with pytest.raises(ValueError, match=r"y\[1\] is not a finite number"):
        pre.postsolve(np.zeros(n), np.array([0.0, np.nan] + [0.0] * (m - 2)))
    with pytest.raises(ValueError, match="basis"):
        pre.postsolve(np.zeros(n), np.zeros(m), basis=(np.zeros(n), np.zeros(m + 1)))
    with pytest.raises(TypeError):
        presolve.presolve({"c": [1]})


def test_linprog_refuses_bad_arguments():
    with pytest.raises(ValueError, match="A_ub has 3 columns"):
        presolve.linprog([1, 1], A_ub=[[1, 1, 1]], b_ub=[1])
    with pytest.raises(ValueError, match="b_eq has 2 entries"):
        presolve.linprog([1, 1], A_eq=[[1, 1]], b_eq=[1, 2])
    with pytest.raises(ValueError, match="method"):
        presolve.linprog([1, 1], method="simplex")
    with pytest.raises(ValueError, match="above upper bound"):
        presolve.linprog([1, 1], bounds=[(0, 1), (2, 1)])


def random_lp(seed, rows=300, cols=400):
    """A feasible, bounded random program with structure for several passes."""
    rng = np.random.default_rng(seed)
    A = sp.random(rows, cols, density=0.02, random_state=rng, format="csc")
    A.data = np.round(A.data * 10) + 1
    x0 = rng.uniform(0, 5, cols)
    activity = A @ x0
    return presolve.LP(
        c=rng.uniform(-1, 2, cols), A=A,
        row_lower=np.where(rng.random(rows) < 0.3, activity, -np.inf),
        row_upper=activity + rng.uniform(0, 1, rows),
        col_lower=np.zeros(cols), col_upper=np.full(cols, 10.0),
    )


def outcome(lp):
    pre = presolve.presolve(lp, passes=ALL_PASSES, mode=1)
    red = pre.reduced
    # A made-up reduced solution: postsolve runs the same either way.
    x = np.linspace(0, 1, red.num_cols)
    y = np.linspace(-1, 1, red.num_rows)
    post = pre.postsolve(x, y)
    return (int(pre.status), tuple(pre.messages), red.A.toarray().tobytes(), red.c.tobytes(),
            pre.col_map.tobytes(), pre.row_map.tobytes(), post.x.tobytes(), post.y.tobytes(),
            post.d.tobytes(), post.basis.cols.tobytes())


def test_two_threads_give_the_sequential_results():
    lps = [random_lp(1), random_lp(2)]
    expected = [outcome(lp) for lp in lps]
    assert expected[0] != expected[1]
    results = {}
    start = threading.Barrier(2)

    def run(k):
        start.wait()
        results[k] = [outcome(lps[k]) for _ in range(5)]

    threads = [threading.Thread(target=run, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k in range(2):
        assert all(r == expected[k] for r in results[k])


requires_io = pytest.mark.skipif(not presolve.HAVE_IO, reason="built without the I/O library")


@requires_io
@pytest.mark.parametrize("suffix", [".mps", ".mps.gz", ".lp", ".lp.gz"])
def test_write_and_read_give_back_the_program(tmp_path, suffix):
    lp = corner_lp()
    lp.integrality = np.array([0, 0, 1], np.int8)
    # The LP format has no ranged rows (it writes them as two) and writes
    # fixed decimals: the exact copy is MPS.
    if ".lp" not in suffix:
        lp.row_lower[0] = -3.25  # a ranged row
        lp.c[0] = 0.1  # a number without a short binary form
    path = tmp_path / f"corner{suffix}"
    lp.write(path)
    back = presolve.read(path)
    assert back.num_rows == lp.num_rows and back.num_cols == lp.num_cols
    if suffix.endswith(".gz"):
        assert path.read_bytes()[:2] == b"\x1f\x8b"  # compressed
    exact = ".lp" not in suffix
    compare = np.testing.assert_array_equal if exact else np.testing.assert_allclose
    compare(back.c, lp.c)
    compare(back.A.toarray(), lp.A.toarray())
    for name in ("row_lower", "row_upper", "col_lower", "col_upper"):
        compare(getattr(back, name), getattr(lp, name), err_msg=name)
    assert back.offset == pytest.approx(lp.offset)
    np.testing.assert_array_equal(back.integrality, lp.integrality)
    assert back.col_names == lp.col_names and back.row_names == lp.row_names


@requires_io
def test_read_reports_missing_and_malformed_files(tmp_path):
    with pytest.raises(FileNotFoundError):
        presolve.read(tmp_path / "absent.mps")
    bad = tmp_path / "bad.mps"
    bad.write_text("NAME bad\nROWS\n N obj\nCOLUMNS\n x obj 1\nSOMETHING\nENDATA\n")
    with pytest.raises(ValueError, match="bad.mps"):
        presolve.read(bad)
    # Bytes that crash CoinLpIO: the reader runs in a child process, and
    # the crash becomes an error naming the file.
    for k, text in enumerate([b"", b"Minimize\n obj: x + + 2 zz\nEnd\n",
                              b"Minimize\n obj: " + np.random.default_rng(29).bytes(60)]):
        path = tmp_path / f"bad{k}.lp"
        path.write_bytes(text)
        with pytest.raises(ValueError, match=f"bad{k}.lp"):
            presolve.read(path)


@requires_io
def test_a_maximisation_is_read_as_the_equivalent_minimisation(tmp_path):
    path = tmp_path / "max.mps"
    path.write_text("NAME max\nOBJSENSE\n    MAX\nROWS\n N obj\n L cap\nCOLUMNS\n"
                    " x obj 3 cap 1\nRHS\n rhs cap 4\nENDATA\n")
    lp = presolve.read(path)
    assert lp.maximize and lp.c[0] == -3
    res = presolve.linprog(lp.c, A_ub=lp.A, b_ub=lp.row_upper)
    assert res.fun == pytest.approx(-12) and res.ineqlin.marginals[0] == pytest.approx(-3)


@pytest.mark.parametrize(
    "args",
    [
        dict(c=[-1, -1], A_ub=[[2, 1], [1, 2]], b_ub=[4.5, 4.5], integrality=[1, 1]),
        dict(c=[-5, -4, -3], A_ub=[[2, 3, 1], [4, 1, 2], [3, 4, 2]], b_ub=[5, 11, 8],
             bounds=(0, 3), integrality=[1, 0, 1]),
    ],
)
def test_linprog_with_integrality_matches_scipy(args):
    ours = presolve.linprog(**args)
    ref = scipy_linprog(method="highs", **args)
    assert ours.status == ref.status == 0
    assert ours.fun == pytest.approx(ref.fun)
    marks = np.asarray(args["integrality"]) != 0
    np.testing.assert_allclose(ours.x[marks], np.round(ours.x[marks]), atol=1e-9)


@pytest.mark.parametrize(
    "bounds",
    [None, (0, None), (-1, 2), [(0, 3)], [(None, 3), (1, None)], [0, 5], [None, None],
     np.array([[0.0, 3.0], [-np.inf, 10.0]])],
    ids=["none", "pair", "finite pair", "one pair in a list", "per column", "list pair",
         "free", "array"],
)
def test_linprog_reads_bounds_as_scipy_does(bounds):
    args = dict(c=[-1, -2], A_ub=[[1, 1], [-1, 1]], b_ub=[4, 2], A_eq=[[1, -3]], b_eq=[-5],
                bounds=bounds)
    ours = presolve.linprog(**args)
    ref = scipy_linprog(method="highs", **args)
    assert ours.status == ref.status
    if ref.status == 0:
        assert ours.fun == pytest.approx(ref.fun)
        np.testing.assert_allclose(ours.x, ref.x, atol=1e-9)


@pytest.mark.parametrize(
    "x, y, d, expected",
    [
        ([1, 3, 1], [-1.5, 0.5, 0], [0, 0, 1], (0, 0, 0)),
        # Row cap at 4.1: 0.1 / (1 + max(|4|, largest term 3)); row link 0.1
        # off its bound with dual 0.5: 0.05 / (1 + max |c_j x_j| = 6).
        ([1.1, 3, 1], [-1.5, 0.5, 0], [0, 0, 1], (0.02, 0, 0.05 / 7)),
        # y of row link at its lower bound negative: it points at the
        # missing upper bound, 0.5 / (1 + 0.5); d = c - A.T y then gives
        # x1 = 3 a dual -1 towards its upper bound 10: 1 * 7 / (1 + 6).
        ([1, 3, 1], [-1.5, -0.5, 0], [1, -1, 1], (0, 1 / 3, 1)),
        # d of the fixed column off by 0.5: / (1 + max(|c|, |a y|)).
        ([1, 3, 1], [-1.5, 0.5, 0], [0, 0, 0.5], (0, 0.25, 0)),
        # Row cap inactive (activity 2) with dual -1.5: 1.5 * 2 over
        # 1 + max(|objective 2|, max |c_j x_j| = 4).
        ([0, 2, 1], [-1.5, 0.5, 0], [0, 0, 1], (0, 0, 0.6)),
    ],
    ids=["optimal", "row violated", "dual sign", "reduced cost residual", "complementarity"],
)
def test_check_solution_measures_as_the_checker(x, y, d, expected):
    report = presolve.check_solution(corner_lp(), x, y, d)
    np.testing.assert_allclose(tuple(report), expected, atol=1e-15)
    assert report.optimal == (max(expected) == 0)


def test_linprog_does_not_hand_on_duals_that_fail_the_check(netlib_dir):
    # With the sparser and no basis from scipy, postsolve's duals of the
    # rows it changed are wrong: linprog solves the original instead.
    import test_models

    lp = presolve.read(netlib_dir / "adlittle.mps.gz")
    args, rows = test_models.scipy_form(lp)
    res = presolve.linprog(**args, passes=0x17FF, mode=1)
    assert res.status == 0 and "failed the check on the original" in res.message
    y, d = test_models.duals_from_marginals(lp, res, rows)
    assert presolve.check_solution(lp, res.x, y, d).optimal
