// Checks a solution of a full problem against that problem: primal
// feasibility, row values, reduced costs, dual signs (the optimality
// conditions of a minimisation) and the consistency of a basis, with the
// relative measures of the toolkit checker (tools/toolkit/checker_measure.h).
#ifndef PRESOLVE_TESTS_SUPPORT_SOLUTION_CHECK_H
#define PRESOLVE_TESTS_SUPPORT_SOLUTION_CHECK_H

#include <gtest/gtest.h>

#include <vector>

#include "support/host_arrays.h"

namespace presolve_test {

// A solution in the layout postsolve returns: primal has n + m entries
// (columns, then row values), rowDual m, reducedCost n, basis n + m.
struct FullSolution {
  std::vector<double> primal, rowDual, reducedCost;
  std::vector<int> basis;
};

// Primal feasibility, row values, reduced costs c - A'y and the sign
// conditions of an optimum.  tol is relative: |difference| <= tol (1 + max(|bound|,
// largest term of the sum)).
::testing::AssertionResult isOptimalFor(const LpData& lp, const FullSolution& solution,
                                        double tol = 1e-7);

// Every basic item has a zero reduced cost or dual, every nonbasic column sits
// at a bound (a free one at 0), every nonbasic row at a bound, and there are
// exactly m basic items.
::testing::AssertionResult isConsistentBasis(const LpData& lp, const FullSolution& solution,
                                             double tol = 1e-7);

// sum_j cost[j] x_j + objConst.
double objectiveOf(const LpData& lp, const FullSolution& solution);

}  // namespace presolve_test

#endif
