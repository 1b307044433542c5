// The aggregator inside whole presolves that are solved and postsolved: the
// doubleton phase's bound transfer against later passes and against merged
// columns, where the record alone must give back an optimal solution.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/round_trip.h"
#include "support/solution_check.h"

namespace {

using presolve_test::isOptimalFor;
using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::objectiveOf;
using presolve_test::RoundTrip;
using presolve_test::roundTrip;

struct TransferCase {
  const char* name;
  LpData lp;
  double optimum;
};

// 2 x1 - 4 x3 = 4 carries x3 <= 1 over to x1 <= 4, which is active at the
// optimum: its reduced cost belongs to x3's bound.
LpData transferredBoundActive() {
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 1}, {1, 3, -2}, {2, 2, 3}, {3, 1, 2}, {3, 3, -4}};
  lp.rowLower = {1, 0, 4};
  lp.rowUpper = {kInf, 0, 4};
  lp.colLower = {0, 0, -kInf};
  lp.colUpper = {kInf, 3, 1};
  lp.cost = {-2, -1, -3};
  lp.rowShift = {0, 1, 0};
  return lp;
}

// x3 and x4 are parallel: x3 is merged into x4, and the two-entry row that
// remains must not tighten the merged bounds that postsolve splits with.
LpData mergedColumnInTwoEntryRow() {
  LpData lp;
  lp.m = 2;
  lp.n = 5;
  lp.entries = {{1, 1, -1}, {1, 3, 2}, {1, 4, -1}, {1, 5, 2}, {2, 1, 2}, {2, 3, 3}, {2, 5, -1}};
  lp.rowLower = {4, -kInf};
  lp.rowUpper = {4, kInf};
  lp.colLower = {-1, 0, 0, -1, 0};
  lp.colUpper = {2, kInf, 3, 2, 0};
  lp.cost = {-3, 0, 2, -1, -1};
  return lp;
}

// The bound that x3 gets through a two-entry row makes row 2 forcing in the
// next reduction loop, which fixes x3 at it: x3's reduced cost must still
// move to the eliminated column, read from that column's own bounds.
LpData transferredBoundThenForcingRow() {
  LpData lp;
  lp.m = 3;
  lp.n = 5;
  lp.entries = {{1, 2, 1},  {1, 3, -1}, {1, 5, -1}, {2, 1, -1}, {2, 3, 2},
                {2, 4, -2}, {3, 2, -1}, {3, 3, 1},  {3, 5, 1}};
  lp.rowLower = {0, 1, -kInf};
  lp.rowUpper = {0, 1, 2};
  lp.colLower = {1, 0, 0, 0, 0};
  lp.colUpper = {2, 1, kInf, 3, 3};
  lp.cost = {0, -2, 1, 1, 2};
  return lp;
}

class TransferRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(TransferRoundTrip, PostsolvedSolutionIsOptimal) {
  const int mode = GetParam();
  const TransferCase cases[] = {
      {"transferred bound active", transferredBoundActive(), -34.0 / 3.0},
      {"merged column", mergedColumnInTwoEntryRow(), 0.0},
      {"transferred bound then forcing row", transferredBoundThenForcingRow(), 0.0},
  };
  for (const TransferCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int mask : {0x1100, 0x1140, 0x1104, 0x137F}) {
      SCOPED_TRACE(testing::Message() << "mask " << std::hex << mask);
      const RoundTrip rt = roundTrip(c.lp, mask, mode, 0);
      ASSERT_TRUE(rt.statusCode == 0 || rt.statusCode == 2) << rt.statusCode;
      ASSERT_TRUE(rt.solved);
      EXPECT_TRUE(isOptimalFor(c.lp, rt.full, 1e-8));
      if (c.optimum != 0.0) {
        EXPECT_NEAR(objectiveOf(c.lp, rt.full), c.optimum, 1e-9);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TransferRoundTrip, ::testing::Values(1, 2));

}  // namespace
