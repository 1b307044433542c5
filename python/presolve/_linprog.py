"""`linprog`: scipy.optimize.linprog with this library's presolve in front."""

from __future__ import annotations

import numpy as np
import scipy.sparse as sp
from scipy.optimize import OptimizeResult
from scipy.optimize import linprog as _scipy_linprog

from . import DEFAULT_PASSES, LP, Status, _as_float, _check_sparse_structure, presolve
from ._check import check_solution

__all__ = ["linprog", "solve_with_scipy"]

_METHODS = ("highs", "highs-ds", "highs-ipm")


def solve_with_scipy(lp: LP, method: str = "highs", options=None, integrality=None):
    """Solve `lp` with ``scipy.optimize.linprog(method=...)``.

    Returns ``(result, y, d)``: scipy's OptimizeResult for the program
    written in scipy's form, and the row duals and reduced costs of `lp` in
    this package's sign conventions (None unless scipy found an optimum).
    A ranged row becomes two inequalities; a free row is left out (dual 0).
    A program without columns (presolve may leave one) is solved here: its
    only point is feasible when every row admits activity 0.
    """
    if lp.num_cols == 0:
        feasible = bool(np.all(lp.row_lower <= 0) and np.all(lp.row_upper >= 0))
        res = OptimizeResult(
            x=np.zeros(0), fun=0.0, status=0 if feasible else 2, success=feasible, nit=0,
            message="Optimization terminated successfully. (no columns)" if feasible
            else "The problem is infeasible. (no columns, a row excludes activity 0)")
        if not feasible:
            res.x = None
            return res, None, None
        return res, np.zeros(lp.num_rows), np.zeros(0)
    A = lp.A.tocsr()
    lo, up = lp.row_lower, lp.row_upper
    eq = np.flatnonzero(lo == up)
    ub = np.flatnonzero((lo != up) & np.isfinite(up))
    lb = np.flatnonzero((lo != up) & np.isfinite(lo))
    A_ub = sp.vstack([A[ub], -A[lb]], format="csr")
    b_ub = np.concatenate([up[ub], -lo[lb]])
    bounds = np.column_stack([lp.col_lower, lp.col_upper])
    kwargs = {}
    if integrality is not None:
        kwargs["integrality"] = integrality
    res = _scipy_linprog(
        lp.c,
        A_ub=A_ub if A_ub.shape[0] else None,
        b_ub=b_ub if A_ub.shape[0] else None,
        A_eq=A[eq] if eq.size else None,
        b_eq=up[eq] if eq.size else None,
        bounds=bounds,
        method=method,
        options=options,
        **kwargs,
    )
    if res.status != 0 or getattr(res, "ineqlin", None) is None or res.ineqlin.marginals is None:
        return res, None, None
    # scipy's marginals are derivatives of the optimum with respect to the
    # right-hand sides: those of A x <= u are this package's y; those of
    # -A x <= -l are minus it.
    y = np.zeros(lp.num_rows)
    if eq.size:
        y[eq] = res.eqlin.marginals
    m_ub = res.ineqlin.marginals
    np.add.at(y, ub, m_ub[: ub.size])
    np.add.at(y, lb, -m_ub[ub.size:])
    d = res.lower.marginals + res.upper.marginals
    return res, y, d


def _vector(value, name, length):
    try:
        arr = _as_float(value).reshape(-1)
    except (TypeError, ValueError) as exc:
        raise TypeError(f"{name} must be an array of numbers: {exc}") from None
    if arr.shape[0] != length:
        raise ValueError(f"{name} has {arr.shape[0]} entries, expected {length}")
    return arr


def _matrix(A, name, n):
    if A is None:
        return sp.csr_matrix((0, n))
    if sp.issparse(A):
        if np.issubdtype(A.dtype, np.complexfloating):
            raise TypeError(f"{name} must hold real numbers, got dtype {A.dtype}")
        _check_sparse_structure(A)
        M = sp.csr_matrix(A, dtype=float)
    else:
        try:
            dense = _as_float(A)
        except (TypeError, ValueError) as exc:
            raise TypeError(f"{name} must be a matrix of numbers: {exc}") from None
        if dense.ndim == 1:
            dense = dense.reshape(1, -1) if dense.size else dense.reshape(0, n)
        if dense.ndim != 2:
            raise ValueError(f"{name} must be two-dimensional, got shape {dense.shape}")
        M = sp.csr_matrix(dense)
    if M.shape[1] != n:
        raise ValueError(f"{name} has {M.shape[1]} columns, c has {n} entries")
    return M


def _bounds(bounds, n):
    """scipy's bounds forms: None, one (lo, up) pair, or one pair per column."""
    lower = np.zeros(n)
    upper = np.full(n, np.inf)
    if bounds is None:
        return lower, upper

    def value(v, infinite):
        if v is None:
            return infinite
        try:
            return float(v)
        except (TypeError, ValueError):
            raise TypeError(f"bounds must be numbers or None, got {v!r}") from None

    if isinstance(bounds, np.ndarray) and bounds.ndim == 2 and bounds.shape == (n, 2):
        pairs = [tuple(row) for row in bounds.tolist()]
    else:
        b = list(bounds) if not isinstance(bounds, tuple) or len(bounds) != 2 else [bounds]
        if len(b) == 2 and not any(isinstance(v, (tuple, list, np.ndarray)) for v in b):
            pairs = [tuple(b)] * n
        elif len(b) == 1:
            pairs = [tuple(b[0])] * n
        else:
            pairs = [tuple(p) for p in b]
    if len(pairs) != n:
        raise ValueError(f"bounds has {len(pairs)} pairs, expected 1 or {n}")
    for j, pair in enumerate(pairs):
        if len(pair) != 2:
            raise ValueError(f"bounds[{j}] must be a (lower, upper) pair, got {pair!r}")
        lower[j] = value(pair[0], -np.inf)
        upper[j] = value(pair[1], np.inf)
    return lower, upper


def _unsolved(status, message, presolved=None):
    empty = OptimizeResult(residual=None, marginals=None)
    return OptimizeResult(
        x=None, fun=None, success=False, status=status, message=message, nit=0,
        slack=None, con=None, ineqlin=empty, eqlin=OptimizeResult(empty),
        lower=OptimizeResult(empty), upper=OptimizeResult(empty), presolve=presolved,
    )


def linprog(
    c,
    A_ub=None,
    b_ub=None,
    A_eq=None,
    b_eq=None,
    bounds=None,
    method="highs",
    callback=None,
    options=None,
    x0=None,
    integrality=None,
    *,
    passes: int = DEFAULT_PASSES,
    mode: int = 0,
    scaling: bool = True,
):
    """scipy.optimize.linprog with this library's presolve in front of HiGHS.

    minimise ``c @ x`` subject to ``A_ub @ x <= b_ub``, ``A_eq @ x == b_eq``
    and the `bounds` (default ``(0, None)`` for every column; ``None`` for
    no bound; one pair for all columns or one per column).

    The program is presolved (`passes`, `mode`, `scaling` as in
    `presolve.presolve`), the reduced program solved with
    ``scipy.optimize.linprog(method=method, options=options)`` (`method` one
    of "highs", "highs-ds", "highs-ipm"), and the solution postsolved.  The
    result is an ``OptimizeResult`` like scipy's: ``x``, ``fun``, ``slack``,
    ``con``, ``success``, ``status`` (0 optimal, 1 iteration or time limit,
    2 infeasible, 3 unbounded, 4 numerical trouble), ``message``, ``nit``
    (the solver's iterations on the reduced program) and the marginals in
    scipy's conventions, the derivatives of ``fun`` with respect to the
    right-hand sides and bounds:

    - ``ineqlin.marginals`` <= 0 (one per row of A_ub), ``eqlin.marginals``;
    - ``lower.marginals`` >= 0 and ``upper.marginals`` <= 0 (one per column);

    so that ``c == A_ub.T @ ineqlin + A_eq.T @ eqlin + lower + upper``.  A
    column's reduced cost goes to ``lower`` when positive and to ``upper``
    when negative.  At a
    degenerate optimum the marginals, like scipy's, are one of several
    valid sets.  ``presolve`` holds the `PresolveResult`.

    When presolve finds the program infeasible the status is 2 and the
    message gives the library's reason.  When it finds it dual infeasible
    (unbounded or infeasible) or runs out of work space, the original
    program is solved by scipy directly and the message says so.  With
    `integrality` the program is a MIP: it is presolved without scaling,
    the marginals are None, and a postsolved point that is not integer
    feasible is discarded for scipy's solution of the original.
    The postsolved solution is checked on the original (`check_solution`);
    one that fails the check, such as duals of rows the sparser (0x400)
    changed, which need the reduced program's basis that scipy does not
    return, is replaced by scipy's solution of the original, and the
    message says why.  `x0` is ignored (HiGHS takes no starting point); `callback` is not
    supported (NotImplementedError, as in scipy's HiGHS methods).
    """
    if method not in _METHODS:
        raise ValueError(f"method must be one of {', '.join(_METHODS)}, got {method!r}")
    if callback is not None:
        raise NotImplementedError("HiGHS solvers do not support the callback interface.")
    try:
        c = _as_float(c).reshape(-1)
    except (TypeError, ValueError) as exc:
        raise TypeError(f"c must be an array of numbers: {exc}") from None
    n = c.shape[0]
    A_ub = _matrix(A_ub, "A_ub", n)
    A_eq = _matrix(A_eq, "A_eq", n)
    m_ub, m_eq = A_ub.shape[0], A_eq.shape[0]
    b_ub = _vector(np.zeros(0) if b_ub is None else b_ub, "b_ub", m_ub)
    b_eq = _vector(np.zeros(0) if b_eq is None else b_eq, "b_eq", m_eq)
    lower, upper = _bounds(bounds, n)
    marks = None
    if integrality is not None:
        marks = np.broadcast_to(np.asarray(integrality), (n,)).astype(int)
        if not marks.any():
            marks = None

    lp = LP(
        c,
        sp.vstack([A_ub, A_eq], format="csc"),
        row_lower=np.concatenate([np.full(m_ub, -np.inf), b_eq]),
        row_upper=np.concatenate([b_ub, b_eq]),
        col_lower=lower,
        col_upper=upper,
        integrality=marks,
    )
    # Scaled columns are no longer integer: a MIP is presolved unscaled.
    pre = presolve(lp, passes=passes, mode=mode, scaling=scaling and marks is None)

    if pre.status == Status.PRIMAL_INFEASIBLE:
        return _unsolved(2, f"The problem is infeasible. (presolve: {pre.reason})", pre)
    def without_presolve(why):
        res = _scipy_linprog(c, A_ub if m_ub else None, b_ub if m_ub else None,
                             A_eq if m_eq else None, b_eq if m_eq else None,
                             np.column_stack([lower, upper]), method=method, options=options,
                             integrality=marks)
        res.message = f"{res.message} (solved without presolve: {why})"
        res.presolve = pre
        return res

    if pre.status in (Status.DUAL_INFEASIBLE, Status.NO_SPACE):
        return without_presolve(pre.reason)

    red = pre.reduced
    res, y_red, d_red = solve_with_scipy(
        red, method=method, options=options,
        integrality=None if marks is None or red.integrality is None else red.integrality)
    if res.status != 0:
        return _unsolved(res.status, f"{res.message} (on the presolved problem)", pre)
    x_red, nit, message = res.x, res.nit, res.message
    if y_red is None:  # a MIP: no duals
        y_red, d_red = np.zeros(red.num_rows), np.zeros(red.num_cols)
    post = pre.postsolve(x_red, y_red, d_red)

    x = post.x
    if marks is not None:
        # The passes keep integer columns integer where they can; a point
        # that comes back fractional or infeasible is not trusted.
        fractional = np.abs(x - np.round(x))[marks != 0].max(initial=0.0)
        activity = A_ub @ x, A_eq @ x
        tol = 1e-6 * (1 + np.abs(x).max(initial=0.0))
        if (fractional > 1e-6 or np.any(activity[0] > b_ub + tol)
                or np.any(np.abs(activity[1] - b_eq) > tol)
                or np.any(x < lower - tol) or np.any(x > upper + tol)):
            return without_presolve("the postsolved point was not integer feasible")
    elif not (report := check_solution(lp, x, post.y, post.d)).optimal:
        # Duals that do not check out (the sparser's rows without the
        # reduced program's basis, which scipy does not return) are not
        # handed on.
        return without_presolve(
            "the postsolved solution failed the check on the original: primal "
            f"{report.primal:.1e}, dual {report.dual:.1e}, complementarity "
            f"{report.complementarity:.1e}")
    slack = b_ub - A_ub @ x
    con = b_eq - A_eq @ x
    out = OptimizeResult(
        x=x, fun=float(c @ x), slack=slack, con=con, success=True, status=0,
        message=message, nit=nit, presolve=pre, postsolve=post,
    )
    if marks is None:
        d = post.d
        lower_m = np.maximum(d, 0.0)
        upper_m = np.minimum(d, 0.0)
        out.ineqlin = OptimizeResult(residual=slack, marginals=post.y[:m_ub])
        out.eqlin = OptimizeResult(residual=con, marginals=post.y[m_ub:])
        out.lower = OptimizeResult(residual=x - lower, marginals=lower_m)
        out.upper = OptimizeResult(residual=upper - x, marginals=upper_m)
    return out
