// An exact solver for tiny LPs (a handful of columns and rows): it tries
// every basis and every placement of the nonbasic items at their bounds and
// returns the first one that is primal and dual feasible.  Tests use it to
// solve reduced problems and to know the optimum of a full problem without
// an outside solver.
#ifndef PRESOLVE_TESTS_SUPPORT_TINY_LP_SOLVER_H
#define PRESOLVE_TESTS_SUPPORT_TINY_LP_SOLVER_H

#include <vector>

#include "support/host_arrays.h"
#include "support/solution_check.h"

namespace presolve_test {

// min cost.x + objConst subject to colLower <= x <= colUpper and
// rowLower <= A x - rowShift <= rowUpper; bounds at or beyond 0.9 * kInf
// are infinite.  Returns false when no optimal basis exists (infeasible,
// unbounded, or too big to enumerate: more than 14 items).  The solution has
// the layout of FullSolution: row values after the columns.
bool solveTinyLp(const LpData& lp, FullSolution& solution, double tol = 1e-9);

}  // namespace presolve_test

#endif
