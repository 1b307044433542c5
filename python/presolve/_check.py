"""The check of a solution on a program, with the relative measures of the
library's C++ checker (tools/toolkit/checker_measure.h):

- a column bound's violation / (1 + |bound|);
- a row bound's violation / (1 + max(|bound|, max_j |a_rj x_j|)): the
  rounding error of an activity follows its largest term;
- the residual of d_j = c_j - sum_r a_rj y_r, and the violation of its sign
  where the bound it points at is infinite, / (1 + max(|c_j|, max_r |a_rj y_r|));
- a row dual's sign violation / (1 + |y_r|);
- complementarity |dual| * (distance to the bound its sign points at)
  / (1 + max(|objective|, max_j |c_j x_j|)).
"""

from __future__ import annotations

from typing import NamedTuple

import numpy as np
import scipy.sparse as sp

#: Tolerance of the three measures for an optimal solution.
OPTIMALITY_TOLERANCE = 1e-6


class CheckReport(NamedTuple):
    """Relative primal infeasibility, dual infeasibility, complementarity."""

    primal: float
    dual: float
    complementarity: float

    @property
    def optimal(self) -> bool:
        """All three within `OPTIMALITY_TOLERANCE`."""
        return max(self) <= OPTIMALITY_TOLERANCE


def _largest_terms(A: sp.spmatrix, weights: np.ndarray, axis: int) -> np.ndarray:
    """max_k |A_ik w_k| per row (axis=1) or per column (axis=0)."""
    length = A.shape[0] if axis == 1 else A.shape[1]
    if A.nnz == 0:
        return np.zeros(length)
    scaled = abs(A.multiply(weights[None, :] if axis == 1 else weights[:, None]).tocsr())
    return scaled.max(axis=axis).toarray().ravel()


def _bound_violation(value, lower, upper, largest=0.0):
    with np.errstate(invalid="ignore"):
        below = np.where(value < lower, (lower - value) / (1 + np.maximum(np.abs(lower), largest)), 0)
        above = np.where(value > upper, (value - upper) / (1 + np.maximum(np.abs(upper), largest)), 0)
    return np.maximum(below, above)


def _dual_of_item(value, lower, upper, z, sign_scale, objective_scale):
    with np.errstate(invalid="ignore"):
        pos, neg = z > 0, z < 0
        dual = np.where(pos & ~np.isfinite(lower), z / sign_scale, 0.0)
        dual = np.maximum(dual, np.where(neg & ~np.isfinite(upper), -z / sign_scale, 0.0))
        comp = np.where(pos & np.isfinite(lower), z * np.maximum(0, value - lower), 0.0)
        comp = np.maximum(
            comp, np.where(neg & np.isfinite(upper), -z * np.maximum(0, upper - value), 0.0))
    return dual, comp / objective_scale


def check_solution(lp, x, y, d) -> CheckReport:
    """Measure values `x`, row duals `y` and reduced costs `d` on `lp`.

    Signs as in the package's docstring (y >= 0 at a row's lower bound,
    d = c - A.T @ y).  Returns a `CheckReport`; NaN anywhere gives inf.
    """
    A = lp.A.tocsc()
    x, y, d = (np.asarray(v, dtype=float) for v in (x, y, d))
    if x.shape != (lp.num_cols,) or d.shape != (lp.num_cols,) or y.shape != (lp.num_rows,):
        raise ValueError(
            f"solution lengths {x.shape}, {y.shape}, {d.shape} do not fit a program with "
            f"{lp.num_cols} columns and {lp.num_rows} rows")
    if any(np.isnan(v).any() for v in (x, y, d)):
        return CheckReport(np.inf, np.inf, np.inf)
    activity = A @ x
    objective = lp.c @ x + lp.offset
    objective_scale = 1 + max(abs(objective), np.max(np.abs(lp.c * x), initial=0.0))
    row_terms = _largest_terms(A, x, axis=1)
    cost_scale = 1 + np.maximum(np.abs(lp.c), _largest_terms(A, y, axis=0))

    primal = max(
        np.max(_bound_violation(x, lp.col_lower, lp.col_upper), initial=0.0),
        np.max(_bound_violation(activity, lp.row_lower, lp.row_upper, row_terms), initial=0.0),
    )
    residual = np.abs(lp.c - A.T @ y - d) / cost_scale
    col_dual, col_comp = _dual_of_item(x, lp.col_lower, lp.col_upper, d, cost_scale,
                                       objective_scale)
    row_dual, row_comp = _dual_of_item(activity, lp.row_lower, lp.row_upper, y, 1 + np.abs(y),
                                       objective_scale)
    dual = max(np.max(residual, initial=0.0), np.max(col_dual, initial=0.0),
               np.max(row_dual, initial=0.0))
    comp = max(np.max(col_comp, initial=0.0), np.max(row_comp, initial=0.0))
    return CheckReport(float(primal), float(dual), float(comp))
