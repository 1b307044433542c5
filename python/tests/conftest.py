"""Shared pieces of the Python tests: the data folder, the optimal objectives
and the assertion that a solution is optimal on the original program, by
the package's check (the relative measures of the C++ checker)."""

import os
from pathlib import Path

import numpy as np
import pytest

from presolve import check_solution
from presolve._check import _largest_terms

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
    return _largest_terms(A, weights, axis)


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
