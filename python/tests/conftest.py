"""Shared pieces of the Python tests: the data folder, the optimal objectives
and the check of a solution on the original program, with the relative
measures of the C++ checker (tools/toolkit/checker_measure.h)."""

import os
from pathlib import Path

import numpy as np
import pytest

ROOT = Path(__file__).resolve().parents[2]
DATA_DIR = Path(os.environ.get("PRESOLVE_DATA_DIR") or ROOT.parent / "shared" / "data")
NETLIB = DATA_DIR / "netlib"

# The tolerances of the C++ checker: primal, dual and complementarity
# measures at most 1e-6, objectives within 1e-5 relative.
OPTIMALITY_TOLERANCE = 1e-6
OBJECTIVE_TOLERANCE = 1e-5


def netlib_models():
    if not NETLIB.is_dir():
        return []
    return sorted(p.name[: -len(".mps.gz")] for p in NETLIB.glob("*.mps.gz"))


def optimal_objectives():
    table = {}
    tsv = NETLIB / "optimal.tsv"
    if tsv.is_file():
        for line in tsv.read_text().splitlines()[1:]:
            if line.strip():
                name, value = line.split("\t")[:2]
                table[name] = float(value)
    return table


def objectives_agree(a, b):
    return np.isfinite(a) and np.isfinite(b) and abs(a - b) <= OBJECTIVE_TOLERANCE * (1 + abs(b))


def largest_terms(A, weights, axis):
    """max_k |A_ik w_k| along rows (axis=1) or columns (axis=0) of sparse A."""
    scaled = A.multiply(weights[None, :] if axis == 1 else weights[:, None]).tocsr()
    scaled = abs(scaled)
    out = scaled.max(axis=axis).toarray().ravel()
    return out


def _bound_violation(value, lower, upper, largest=0.0):
    with np.errstate(invalid="ignore"):
        return _bound_violation_raw(value, lower, upper, largest)


def _bound_violation_raw(value, lower, upper, largest):
    below = np.where(value < lower, (lower - value) / (1 + np.maximum(np.abs(lower), largest)), 0)
    above = np.where(value > upper, (value - upper) / (1 + np.maximum(np.abs(upper), largest)), 0)
    return np.maximum(below, above)


def _dual_of_item(value, lower, upper, z, sign_scale, objective_scale):
    """Sign violations (where the bound the dual's sign points at is
    infinite) and complementarity (dual times distance to that bound)."""
    with np.errstate(invalid="ignore"):
        pos, neg = z > 0, z < 0
        dual = np.where(pos & ~np.isfinite(lower), z / sign_scale, 0.0)
        dual = np.maximum(dual, np.where(neg & ~np.isfinite(upper), -z / sign_scale, 0.0))
        comp = np.where(pos & np.isfinite(lower), z * np.maximum(0, value - lower), 0.0)
        comp = np.maximum(comp, np.where(neg & np.isfinite(upper), -z * np.maximum(0, upper - value), 0.0))
    return dual, comp / objective_scale


def check_solution(lp, x, y, d):
    """Relative primal infeasibility, dual infeasibility and complementarity
    of (x, y, d) on `lp`, measured as the C++ checker does."""
    A = lp.A.tocsc()
    x, y, d = (np.asarray(v, dtype=float) for v in (x, y, d))
    if any(np.isnan(v).any() for v in (x, y, d)):
        return np.inf, np.inf, np.inf
    activity = A @ x
    objective = lp.c @ x + lp.offset
    objective_scale = 1 + max(abs(objective), np.max(np.abs(lp.c * x), initial=0.0))
    row_terms = largest_terms(A, x, axis=1) if A.nnz else np.zeros(lp.num_rows)
    cost_terms = np.maximum(np.abs(lp.c), largest_terms(A, y, axis=0) if A.nnz else 0)
    cost_scale = 1 + cost_terms

    primal = max(
        np.max(_bound_violation(x, lp.col_lower, lp.col_upper), initial=0.0),
        np.max(_bound_violation(activity, lp.row_lower, lp.row_upper, row_terms), initial=0.0),
    )
    residual = np.abs(lp.c - A.T @ y - d) / cost_scale
    col_dual, col_comp = _dual_of_item(x, lp.col_lower, lp.col_upper, d, cost_scale, objective_scale)
    row_dual, row_comp = _dual_of_item(activity, lp.row_lower, lp.row_upper, y, 1 + np.abs(y),
                                       objective_scale)
    dual = max(np.max(residual, initial=0.0), np.max(col_dual, initial=0.0),
               np.max(row_dual, initial=0.0))
    comp = max(np.max(col_comp, initial=0.0), np.max(row_comp, initial=0.0))
    return primal, dual, comp


def assert_optimal(lp, x, y, d, expected_objective=None, what=""):
    primal, dual, comp = check_solution(lp, x, y, d)
    report = f"{what}: primal {primal:.2e}, dual {dual:.2e}, complementarity {comp:.2e}"
    assert primal <= OPTIMALITY_TOLERANCE, report
    assert dual <= OPTIMALITY_TOLERANCE, report
    assert comp <= OPTIMALITY_TOLERANCE, report
    if expected_objective is not None:
        objective = lp.objective(x)
        assert objectives_agree(objective, expected_objective), (
            f"{what}: objective {objective:.10g}, expected {expected_objective:.10g}"
        )


@pytest.fixture(scope="session")
def netlib_dir():
    if not NETLIB.is_dir():
        pytest.skip(f"Netlib models not found in {NETLIB} (set PRESOLVE_DATA_DIR)")
    return NETLIB
