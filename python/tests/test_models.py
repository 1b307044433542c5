"""Every Netlib model through presolve, scipy's HiGHS and postsolve, checked
on the original; and presolve.linprog against scipy.optimize.linprog."""

import numpy as np
import pytest
import scipy.sparse as sp
from scipy.optimize import linprog as scipy_linprog

import presolve
from presolve._linprog import solve_with_scipy

from conftest import (NETLIB, OPTIMALITY_TOLERANCE, assert_optimal, check_solution, largest_terms,
                      netlib_models, objectives_agree, optimal_objectives)

OPTIMAL = optimal_objectives()


def scipy_form(lp):
    """The program as linprog's arguments (ranged rows as two inequalities)."""
    A = lp.A.tocsr()
    lo, up = lp.row_lower, lp.row_upper
    eq = np.flatnonzero(lo == up)
    ub = np.flatnonzero((lo != up) & np.isfinite(up))
    lb = np.flatnonzero((lo != up) & np.isfinite(lo))
    return dict(
        c=lp.c,
        A_ub=sp.vstack([A[ub], -A[lb]], format="csr"),
        b_ub=np.concatenate([up[ub], -lo[lb]]),
        A_eq=A[eq],
        b_eq=up[eq],
        bounds=np.column_stack([lp.col_lower, lp.col_upper]),
    ), (eq, ub, lb)


def duals_from_marginals(lp, res, rows):
    """y and d of `lp` from marginals in scipy's layout."""
    eq, ub, lb = rows
    y = np.zeros(lp.num_rows)
    y[eq] = res.eqlin.marginals
    np.add.at(y, ub, res.ineqlin.marginals[: ub.size])
    np.add.at(y, lb, -res.ineqlin.marginals[ub.size:])
    return y, res.lower.marginals + res.upper.marginals


@pytest.mark.netlib
@pytest.mark.skipif(not netlib_models(), reason="Netlib models not found (set PRESOLVE_DATA_DIR)")
@pytest.mark.skipif(not presolve.HAVE_IO, reason="built without the I/O library (reads MPS)")
@pytest.mark.parametrize("model", netlib_models())
def test_netlib_model(model, netlib_dir):
    lp = presolve.read(netlib_dir / f"{model}.mps.gz")
    expected = OPTIMAL.get(model)
    if expected is not None and lp.maximize:
        expected = -expected

    # Presolve with the defaults, solve the reduced program with scipy's
    # HiGHS, postsolve, check on the original.
    pre = presolve.presolve(lp)
    assert pre.status in (presolve.Status.DONE, presolve.Status.EMPTY), pre.reason
    red = pre.reduced
    if red.num_cols:
        res, y, d = solve_with_scipy(red)
        assert res.status == 0, f"{model} reduced: {res.message}"
        x = res.x
    else:
        x, y, d = np.zeros(0), np.zeros(red.num_rows), np.zeros(0)
    post = pre.postsolve(x, y, d)
    assert_optimal(lp, post.x, post.y, post.d, expected, what=f"{model} postsolved")
    # The activities postsolve returns are A x up to the rounding of their
    # largest term.
    terms = largest_terms(lp.A, post.x, axis=1) if lp.A.nnz else 0.0
    assert np.all(np.abs(post.row_activity - lp.A @ post.x) <= 1e-9 * (1 + terms))
    # scipy gives no basis: postsolve derives one from the values.
    assert post.basis.cols.shape == (lp.num_cols,) and post.basis.rows.shape == (lp.num_rows,)

    # presolve.linprog against scipy.optimize.linprog on the same program.
    args, rows = scipy_form(lp)
    reference = scipy_linprog(method="highs", **args)
    if reference.status != 0:
        pytest.skip(f"scipy does not solve {model}: {reference.message}")
    ours = presolve.linprog(**args)
    assert ours.status == 0 and ours.success, ours.message
    assert objectives_agree(ours.fun, reference.fun), (ours.fun, reference.fun)
    # Degenerate optima have many sets of marginals: ours must be an optimal
    # set for the program, by the measure of the C++ checker.
    y, d = duals_from_marginals(lp, ours, rows)
    primal, dual, comp = check_solution(lp, ours.x, y, d)
    assert max(primal, dual, comp) <= OPTIMALITY_TOLERANCE, (model, primal, dual, comp)


INFEAS = NETLIB.parent / "infeas"
INFEASIBLE_MODELS = sorted(p.name[: -len(".mps.gz")] for p in INFEAS.glob("*.mps.gz")) if INFEAS.is_dir() else []


@pytest.mark.netlib
@pytest.mark.skipif(not INFEASIBLE_MODELS, reason="infeasible Netlib models not found (set PRESOLVE_DATA_DIR)")
@pytest.mark.skipif(not presolve.HAVE_IO, reason="built without the I/O library (reads MPS)")
@pytest.mark.parametrize("model", INFEASIBLE_MODELS)
def test_infeasible_model_is_never_reported_solved(model):
    lp = presolve.read(INFEAS / f"{model}.mps.gz")
    args, _ = scipy_form(lp)
    ours = presolve.linprog(**args)
    assert ours.status == 2 and not ours.success, ours.message
    pre = ours.presolve
    if pre.status == presolve.Status.PRIMAL_INFEASIBLE:
        assert "infeasibility detected" in pre.reason and "stopped in" in pre.reason
