// The dependent-row stage and the sparser inside a whole presolve: the driver
// folds the equality rows' lower bounds, the aggregator runs the stages, the
// reduced problem is solved exactly and postsolve maps the answer back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/round_trip.h"
#include "support/solution_check.h"

using presolve_test::HostArrays;
using presolve_test::isOptimalFor;
using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::objectiveOf;
using presolve_test::RoundTrip;
using presolve_test::roundTrip;

namespace {

// min x + 2y  s.t.  x + y = 1,  2x + 2y = rhs2,  0 <= x, y <= 10.
LpData twoMultipleRows(double rhs2) {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1.0}, {2, 1, 2.0}, {1, 2, 1.0}, {2, 2, 2.0}};
  lp.cost = {1.0, 2.0};
  lp.colLower = {0.0, 0.0};
  lp.colUpper = {10.0, 10.0};
  lp.rowLower = {1.0, rhs2};
  lp.rowUpper = {1.0, rhs2};
  return lp;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(DependentRowsInPresolve, DependentRowLeavesAndComesBackThroughPostsolve) {
  for (int mask : {0x200, 0x200 | 0x100, 0x17FF}) {
    for (int scaling : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "mask " << mask << " scaling " << scaling);
      const LpData lp = twoMultipleRows(2.0);
      const RoundTrip rt = roundTrip(lp, mask, 0, scaling);
      ASSERT_EQ(rt.statusCode == 0 || rt.statusCode == 2, true) << rt.statusCode;
      ASSERT_TRUE(rt.solved);
      EXPECT_TRUE(isOptimalFor(lp, rt.full));
      EXPECT_NEAR(objectiveOf(lp, rt.full), 1.0, 1e-9);
      // Both rows' values are the right-hand sides.
      EXPECT_NEAR(rt.full.primal[2], 1.0, 1e-9);
      EXPECT_NEAR(rt.full.primal[3], 2.0, 1e-9);
    }
  }
}

TEST(DependentRowsInPresolve, RecordOfTheDependentRow) {
  HostArrays h(twoMultipleRows(2.0));
  h.presolve(0x200);
  EXPECT_EQ(h.statusCode, 0);
  EXPECT_TRUE(h.hasLine("      1 rows dependent"));
  EXPECT_EQ(h.rowStatus(1), -11);
  EXPECT_EQ(h.stack(), std::vector<int>{h.n + 1});
  // The removed row keeps its right-hand side with the lower bound folded in;
  // the surviving equality is unfolded again.
  EXPECT_DOUBLE_EQ(h.rowShift[0], 1.0);
  EXPECT_DOUBLE_EQ(h.rowShift[1], 0.0);
}

TEST(DependentRowsInPresolve, InconsistentRowStopsThePresolve) {
  HostArrays h(twoMultipleRows(3.0));
  h.presolve(0x200 | 0x400);
  EXPECT_EQ(h.statusCode, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
  EXPECT_TRUE(
      h.hasLine("Inconsistent row:        1   RHS:  1.00000e+00   Expected RHS: -5.00000e-01"));
  EXPECT_TRUE(h.hasLine("Primal infeasibility detected"));
  EXPECT_EQ(h.rowStatus(1), 3);
  EXPECT_FALSE(hasLine(h.lines, "      0 nonzeros eliminated"));  // the sparser is skipped
}

// min -z  s.t.  x + y = 1,  x + y + z <= 5,  0 <= x, y, z <= 10: the sparser
// turns row 2 into z <= 4.
LpData equalityInsideInequality() {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {2, 1, 1.0}, {1, 2, 1.0}, {2, 2, 1.0}, {2, 3, 1.0}};
  lp.cost = {0.0, 0.0, -1.0};
  lp.colLower = {0.0, 0.0, 0.0};
  lp.colUpper = {10.0, 10.0, 10.0};
  lp.rowLower = {1.0, -kInf};
  lp.rowUpper = {1.0, 5.0};
  return lp;
}

TEST(SparserInPresolve, ReducedProblemHasTheSparserRows) {
  HostArrays h(equalityInsideInequality());
  h.presolve(0x400);
  EXPECT_EQ(h.statusCode, 0);
  EXPECT_TRUE(h.hasLine("      2 nonzeros eliminated"));
  EXPECT_EQ(h.nonzeros, 3);
  // Row 2 holds z alone, with the shift that keeps its value: z + 1 <= 5.
  EXPECT_EQ(h.colEnd[0] - h.colBeg[0], 0);
  EXPECT_EQ(h.colEnd[1] - h.colBeg[1], 0);
  EXPECT_EQ(h.rowIndex[h.colBeg[2] - 1], 2);
  EXPECT_DOUBLE_EQ(h.rowShift[1], -1.0);
}

TEST(SparserInPresolve, PrimalSolutionAndObjectiveComeBack) {
  const LpData lp = equalityInsideInequality();
  const RoundTrip rt = roundTrip(lp, 0x400);
  ASSERT_EQ(rt.statusCode, 0);
  ASSERT_TRUE(rt.solved);
  EXPECT_NEAR(objectiveOf(lp, rt.full), -4.0, 1e-9);
  EXPECT_NEAR(rt.full.primal[2], 4.0, 1e-9);       // z
  EXPECT_NEAR(rt.full.primal[3], 1.0, 1e-9);       // row 1
  EXPECT_NEAR(rt.full.primal[4], 5.0, 1e-9);       // row 2 at its bound
  EXPECT_NEAR(rt.full.rowDual[1], -1.0, 1e-9);     // row 2 keeps its dual
  EXPECT_NEAR(rt.full.reducedCost[2], 0.0, 1e-9);  // reduced costs are right
}

// The sparser leaves no record, so postsolve returns the duals of the
// combined rows: row 1's dual should be 0 + (-1) * (-1) = 1 but comes back 0.
// Kept disabled until the record carries the row operations.
TEST(SparserInPresolve, DISABLED_DualsOfTheOriginalRowsComeBack) {
  const LpData lp = equalityInsideInequality();
  const RoundTrip rt = roundTrip(lp, 0x400);
  ASSERT_TRUE(rt.solved);
  EXPECT_TRUE(isOptimalFor(lp, rt.full));
}

}  // namespace
