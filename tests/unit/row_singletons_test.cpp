// ROWSNG: singleton rows turned into column bounds, fixed columns, the record
// for postsolve, the presolve modes, and the infeasible stop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "reductions/activity_check.h"
#include "reductions/passes.h"
#include "support/pass_harness.h"

namespace {

using presolve_test::Entry;
using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::PassHarness;

constexpr int kRowSingletonPass = 1;

// One singleton row (row 1, column 1 = x) and a second row x + y that keeps
// column x in the problem and shows the activity update.
struct SingletonCase {
  const char* name;
  double coefficient;
  double rowLower, rowUpper, rowShift;
  int presolveMode;
  int colType;
  double scaleFactor;
  bool removed;
  double newLower, newUpper;        // bounds of x afterwards
  double recordLower, recordUpper;  // rowLower, rowUpper slots of a removed row
};

LpData singletonLp(const SingletonCase& c) {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, c.coefficient}, {2, 1, 1.0}, {2, 2, 1.0}};
  lp.cost = {1.0, 1.0};
  lp.colLower = {-10.0, 0.0};
  lp.colUpper = {10.0, 5.0};
  lp.rowLower = {c.rowLower, 0.0};
  lp.rowUpper = {c.rowUpper, 100.0};
  lp.rowShift = {c.rowShift, 0.0};
  lp.colType = {c.colType, 0};
  return lp;
}

class RowSingletonCases : public ::testing::TestWithParam<SingletonCase> {};

TEST_P(RowSingletonCases, MovesRowBoundsToTheColumn) {
  const SingletonCase& c = GetParam();
  PassHarness h(singletonLp(c), c.presolveMode);
  h.host.scaleFactor[0] = c.scaleFactor;
  h.prepare();
  h.clearChangedLists();
  h.queueRows({1}, kRowSingletonPass);
  presolve::ROWSNG(h.ctx);

  EXPECT_EQ(h.ctx.queueCount, 0);
  EXPECT_EQ(h.ctx.queueMark[1], -1);
  EXPECT_EQ(*h.ctx.statusCode, 0);
  EXPECT_DOUBLE_EQ(h.ctx.lower[1], c.newLower);
  EXPECT_DOUBLE_EQ(h.ctx.upper[1], c.newUpper);
  EXPECT_EQ(h.ctx.colStatus[1], 0) << "the column is not fixed";
  if (c.removed) {
    EXPECT_EQ(h.ctx.rowStatus[1], -13 - 1);
    EXPECT_EQ(h.host.stack(), std::vector<int>{h.ctx.n + 1});
    EXPECT_DOUBLE_EQ(h.ctx.rowLower[1], c.recordLower);
    EXPECT_DOUBLE_EQ(h.ctx.rowUpper[1], c.recordUpper);
    EXPECT_EQ(h.ctx.colEnd[1] - h.ctx.colBeg[1] + 1, 1) << "row 1 left column x";
    // The column and its remaining row are listed as changed by this pass.
    ASSERT_EQ(h.ctx.changedColCount, 1);
    EXPECT_EQ(h.ctx.changedCols[1], 1);
    EXPECT_EQ(h.ctx.colMark[1], kRowSingletonPass);
    ASSERT_EQ(h.ctx.changedRowCount, 1);
    EXPECT_EQ(h.ctx.changedRows[1], 2);
    EXPECT_TRUE(h.host.hasLine("ROWSNG:    0 columns,    1 rows removed"));
  } else {
    EXPECT_EQ(h.ctx.rowStatus[1], 0);
    EXPECT_EQ(*h.ctx.elimCount, 0);
    EXPECT_DOUBLE_EQ(h.ctx.rowLower[1], c.rowLower);
    EXPECT_DOUBLE_EQ(h.ctx.rowUpper[1], c.rowUpper);
    EXPECT_EQ(h.ctx.changedColCount + h.ctx.changedRowCount, 0);
    EXPECT_TRUE(h.host.lines.empty());
  }
  // Row 2's smallest activity follows x's lower bound.
  EXPECT_NEAR(h.ctx.minActivity[2], c.newLower, 1e-12);
  EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 1e-12), 0);
}

INSTANTIATE_TEST_SUITE_P(
    RowSingletons, RowSingletonCases,
    ::testing::Values(SingletonCase{"PositiveCoefficientLowersUpper", 2.0, -kInf, 8.0, 0.0, 1, 0,
                                    1.0, true, -10.0, 4.0, 0.0, 2.0},
                      SingletonCase{"NegativeCoefficientUpperBecomesLower", -2.0, -kInf, 4.0, 0.0,
                                    1, 0, 1.0, true, -2.0, 10.0, -2.0, 0.0},
                      SingletonCase{"NegativeCoefficientBothSides", -2.0, -4.0, 6.0, 0.0, 2, 0, 1.0,
                                    true, -3.0, 2.0, -2.0, -2.0},
                      SingletonCase{"ShiftAddsToFiniteBounds", 2.0, 1.0, 3.0, 1.0, 2, 0, 1.0, true,
                                    1.0, 2.0, 2.0, 2.0},
                      SingletonCase{"ModeZeroKeepsARowThatOnlyTightens", 2.0, -kInf, 8.0, 0.0, 0, 0,
                                    1.0, false, -10.0, 10.0, 0.0, 0.0},
                      SingletonCase{"ModeZeroRemovesARowThatImpliesNothing", 1.0, -20.0, 20.0, 0.0,
                                    0, 0, 1.0, true, -10.0, 10.0, 0.0, 0.0},
                      SingletonCase{"InfiniteRowBoundsImplyNothing", -3.0, -kInf, kInf, 0.0, 0, 0,
                                    1.0, true, -10.0, 10.0, 0.0, 0.0},
                      SingletonCase{"IntegerUpperWithinToleranceGoesToNextInteger", 1.0, -kInf,
                                    2.9999999999, 0.0, 1, 2, 1.0, true, -10.0, 3.0, 0.0, 1.0},
                      SingletonCase{"IntegerUpperRoundsDown", 1.0, -kInf, 2.5, 0.0, 1, 2, 1.0, true,
                                    -10.0, 2.0, 0.0, 1.0},
                      SingletonCase{"IntegerLowerRoundsUp", 1.0, 1.5, kInf, 0.0, 1, 2, 1.0, true,
                                    2.0, 10.0, 1.0, 0.0},
                      SingletonCase{"IntegerLowerWithinToleranceStays", 1.0, 1.0000000001, kInf,
                                    0.0, 1, 2, 1.0, true, 1.0, 10.0, 1.0, 0.0},
                      SingletonCase{"ContinuousColumnIsNotRounded", 1.0, -kInf, 2.5, 0.0, 1, 0, 1.0,
                                    true, -10.0, 2.5, 0.0, 1.0},
                      SingletonCase{"RecordCarriesPositiveScaleFactor", 2.0, -kInf, 8.0, 0.0, 1, 0,
                                    4.0, true, -10.0, 4.0, 0.0, 8.0},
                      SingletonCase{"NegativeScaleFactorIsNotApplied", 2.0, -kInf, 8.0, 0.0, 1, 0,
                                    -4.0, true, -10.0, 4.0, 0.0, 2.0}),
    [](const ::testing::TestParamInfo<SingletonCase>& param) {
      return std::string(param.param.name);
    });

// x = 3 through an equality singleton row 1; x + y = 5 (row 2) then is a
// singleton in y and fixes it; y - z <= 50 (row 3) then is a singleton in z
// that implies nothing.  All in the same call.
LpData chainLp() {
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}, {3, 2, 1.0}, {3, 3, -1.0}};
  lp.cost = {2.0, 3.0, 1.0};
  lp.colLower = {0.0, 0.0, 0.0};
  lp.colUpper = {10.0, 10.0, 10.0};
  lp.rowLower = {3.0, 5.0, -kInf};
  lp.rowUpper = {3.0, 5.0, 50.0};
  return lp;
}

TEST(RowSingletons, EqualityRowFixesItsColumnAndNewSingletonsFollow) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    PassHarness h(chainLp(), mode);
    h.prepare();
    h.clearChangedLists();
    h.queueRows({1}, kRowSingletonPass);
    presolve::ROWSNG(h.ctx);

    const int n = h.ctx.n;
    EXPECT_EQ(*h.ctx.statusCode, 0);
    // Each row first on the stack, the column it fixed right after it.
    EXPECT_EQ(h.host.stack(), (std::vector<int>{n + 1, 1, n + 2, 2, n + 3}));
    EXPECT_EQ(h.ctx.rowStatus[1], -13 - 1);
    EXPECT_EQ(h.ctx.colStatus[1], -3);
    EXPECT_EQ(h.ctx.rowStatus[2], -13 - 2);
    EXPECT_EQ(h.ctx.colStatus[2], -3);
    EXPECT_EQ(h.ctx.rowStatus[3], -13 - 3);
    EXPECT_EQ(h.ctx.colStatus[3], 0);
    EXPECT_DOUBLE_EQ(h.ctx.lower[1], 3.0);
    EXPECT_DOUBLE_EQ(h.ctx.lower[2], 2.0);
    EXPECT_DOUBLE_EQ(h.ctx.lower[3], 0.0);
    EXPECT_DOUBLE_EQ(h.ctx.upper[3], 10.0);
    // x's value went into row 2's shift while row 2 was in the problem, y's
    // into row 3's.
    EXPECT_DOUBLE_EQ(h.ctx.rowShift[2], -3.0);
    EXPECT_DOUBLE_EQ(h.ctx.rowShift[3], -2.0);
    EXPECT_DOUBLE_EQ(*h.ctx.objConst, 2.0 * 3.0 + 3.0 * 2.0);
    // Row 2 set both sides of y; row 3 set nothing.
    EXPECT_DOUBLE_EQ(h.ctx.rowLower[2], 1.0);
    EXPECT_DOUBLE_EQ(h.ctx.rowUpper[2], 1.0);
    EXPECT_DOUBLE_EQ(h.ctx.rowLower[3], 0.0);
    EXPECT_DOUBLE_EQ(h.ctx.rowUpper[3], 0.0);
    // z stays, alone and listed as changed; fixed columns are not listed.
    EXPECT_EQ(h.ctx.colEnd[3], h.ctx.colBeg[3] - 1);
    EXPECT_EQ(h.ctx.colMark[3], kRowSingletonPass);
    EXPECT_EQ(h.ctx.colMark[1], -1);
    EXPECT_EQ(h.ctx.colMark[2], -1);
    EXPECT_TRUE(h.host.hasLine("ROWSNG:    2 columns,    3 rows removed"));
    EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 1e-12), 0);
  }
}

TEST(RowSingletons, QueuedRowThatIsNoLongerASingletonIsSkipped) {
  PassHarness h(chainLp(), 1);
  h.prepare();
  h.queueRows({2}, kRowSingletonPass);  // two active entries
  presolve::ROWSNG(h.ctx);
  EXPECT_EQ(h.ctx.queueMark[2], -1);
  EXPECT_EQ(*h.ctx.elimCount, 0);
  EXPECT_EQ(h.ctx.rowStatus[2], 0);
  EXPECT_TRUE(h.host.lines.empty());
}

TEST(RowSingletons, RemovalThatTightensNothingLeavesActivityUnchanged) {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 0.3}, {2, 1, 0.7}, {2, 2, 1.1}};
  lp.colLower = {-1.3, -kInf};
  lp.colUpper = {2.9, 4.0};
  lp.rowLower = {-100.0, -kInf};
  lp.rowUpper = {100.0, 7.0};
  PassHarness h(lp, 0);
  h.prepare();
  const double maxBefore = h.ctx.maxActivity[2];
  const double minBefore = h.ctx.minActivity[2];
  const int maxCountBefore = h.ctx.maxInfCount[2];
  const int minCountBefore = h.ctx.minInfCount[2];
  h.queueRows({1}, kRowSingletonPass);
  presolve::ROWSNG(h.ctx);
  EXPECT_EQ(h.ctx.rowStatus[1], -14);
  EXPECT_DOUBLE_EQ(h.ctx.rowLower[1], 0.0);
  EXPECT_DOUBLE_EQ(h.ctx.rowUpper[1], 0.0);
  EXPECT_NEAR(h.ctx.maxActivity[2], maxBefore, 1e-15);
  EXPECT_NEAR(h.ctx.minActivity[2], minBefore, 1e-15);
  EXPECT_EQ(h.ctx.maxInfCount[2], maxCountBefore);
  EXPECT_EQ(h.ctx.minInfCount[2], minCountBefore);
}

// x (column 1) stands for a merged pair: column 2, empty here, was merged
// into it.  Postsolve splits x's value with the bounds that x held at the
// merge, so a singleton row that would move them stays in the problem; one
// that implies nothing still leaves.
struct MergeTargetCase {
  const char* name;
  double rowLower, rowUpper;
  int presolveMode;
  bool removed;
};

class RowSingletonOnMergeTarget : public ::testing::TestWithParam<MergeTargetCase> {};

TEST_P(RowSingletonOnMergeTarget, KeepsTheMergedBounds) {
  const MergeTargetCase& c = GetParam();
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 2.0}, {2, 1, 1.0}, {2, 3, 1.0}};
  lp.cost = {1.0, 1.0, 1.0};
  lp.colLower = {0.0, 0.0, 0.0};
  lp.colUpper = {10.0, 4.0, 5.0};
  lp.rowLower = {c.rowLower, 0.0};
  lp.rowUpper = {c.rowUpper, 100.0};
  PassHarness h(lp, c.presolveMode);
  h.ctx.colStatus[2] = -19 - 1;  // merged before this loop call
  h.prepare();
  h.clearChangedLists();
  h.queueRows({1}, kRowSingletonPass);
  presolve::ROWSNG(h.ctx);
  EXPECT_EQ(*h.ctx.statusCode, 0);
  EXPECT_EQ(h.ctx.colStatus[1], 0);
  EXPECT_DOUBLE_EQ(h.ctx.lower[1], 0.0);
  EXPECT_DOUBLE_EQ(h.ctx.upper[1], 10.0);
  EXPECT_EQ(h.ctx.rowStatus[1], c.removed ? -13 - 1 : 0);
  EXPECT_EQ(*h.ctx.elimCount, c.removed ? 1 : 0);
  EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 1e-12), 0);
}

INSTANTIATE_TEST_SUITE_P(
    RowSingletons, RowSingletonOnMergeTarget,
    ::testing::Values(MergeTargetCase{"EqualityWouldFix", 6.0, 6.0, 0, false},
                      MergeTargetCase{"EqualityWouldFixMode1", 6.0, 6.0, 1, false},
                      MergeTargetCase{"UpperWouldTightenMode2", -kInf, 6.0, 2, false},
                      MergeTargetCase{"NothingImpliedLeaves", -kInf, 30.0, 0, true},
                      MergeTargetCase{"NothingImpliedLeavesMode1", -4.0, 30.0, 1, true}),
    [](const ::testing::TestParamInfo<MergeTargetCase>& param) {
      return std::string(param.param.name);
    });

// Row 1: a x = 5 a, a singleton equality on x in [-10, 10], whose other
// entry (row 2) is 1.  Through a coefficient below 1e-3 of that the row's
// rounding reaches x's bounds enlarged by 1 / a: the row stays and x keeps
// its bounds.  A row that implies nothing new still leaves.
struct TinySingletonCase {
  const char* name;
  double coefficient, rowLower, rowUpper;
  int presolveMode;
  bool removed;
  double newLower, newUpper;
};

class TinySingletonRows : public ::testing::TestWithParam<TinySingletonCase> {};

TEST_P(TinySingletonRows, TinyCoefficientMovesNoBounds) {
  const TinySingletonCase& c = GetParam();
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, c.coefficient}, {2, 1, 1.0}, {2, 2, 1.0}};
  lp.cost = {1.0, 1.0};
  lp.colLower = {-10.0, 0.0};
  lp.colUpper = {10.0, 5.0};
  lp.rowLower = {c.rowLower, 0.0};
  lp.rowUpper = {c.rowUpper, 100.0};
  PassHarness h(lp, c.presolveMode);
  h.prepare();
  h.clearChangedLists();
  h.queueRows({1}, kRowSingletonPass);
  presolve::ROWSNG(h.ctx);
  EXPECT_EQ(*h.ctx.statusCode, 0);
  EXPECT_EQ(h.ctx.rowStatus[1], c.removed ? -13 - 1 : 0);
  EXPECT_DOUBLE_EQ(h.ctx.lower[1], c.newLower);
  EXPECT_DOUBLE_EQ(h.ctx.upper[1], c.newUpper);
  EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 1e-12), 0);
}

INSTANTIATE_TEST_SUITE_P(
    RowSingletons, TinySingletonRows,
    ::testing::Values(
        TinySingletonCase{"TinyEqualityStays", 4e-9, 2e-8, 2e-8, 0, false, -10.0, 10.0},
        TinySingletonCase{"TinyBoundStaysMode1", 4e-9, -kInf, 2e-8, 1, false, -10.0, 10.0},
        TinySingletonCase{"TinyRowImplyingNothingLeaves", 4e-9, -1.0, 1.0, 0, true, -10.0, 10.0},
        TinySingletonCase{"SmallCoefficientStillFixes", 1e-2, 5e-2, 5e-2, 0, true, 5.0, 5.0}),
    [](const ::testing::TestParamInfo<TinySingletonCase>& param) {
      return std::string(param.param.name);
    });

// Row 1 implies nothing and leaves; row 2 wants x >= 5 with x in [0, 1].
LpData infeasibleSingletonLp() {
  LpData lp;
  lp.m = 3;
  lp.n = 2;
  lp.entries = {{1, 2, 1.0}, {2, 1, 1.0}, {3, 1, 1.0}, {3, 2, 1.0}};
  lp.colLower = {0.0, 0.0};
  lp.colUpper = {1.0, 10.0};
  lp.rowLower = {-kInf, 5.0, -kInf};
  lp.rowUpper = {100.0, kInf, 20.0};
  return lp;
}

TEST(RowSingletons, CrossingBoundsStopWithTheRowAndStillReport) {
  PassHarness h(infeasibleSingletonLp(), 1);
  h.prepare();
  h.queueRows({1, 2}, kRowSingletonPass);
  presolve::ROWSNG(h.ctx);
  const int n = h.ctx.n;
  EXPECT_EQ(*h.ctx.statusCode, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
  EXPECT_EQ(h.ctx.queueCount, -(n + 2));
  // What was done for row 2 stays: the row, and x fixed at its new lower bound.
  EXPECT_EQ(h.host.stack(), (std::vector<int>{n + 1, n + 2, 1}));
  EXPECT_DOUBLE_EQ(h.ctx.lower[1], 5.0);
  EXPECT_TRUE(h.host.hasLine("ROWSNG:    1 columns,    2 rows removed"));
}

TEST(RowSingletons, DriverReportsTheStopInTheRow) {
  presolve_test::HostArrays host(infeasibleSingletonLp());
  host.presolve(PRESOLVE_ROW_SINGLETONS, 1);
  EXPECT_EQ(host.statusCode, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
  EXPECT_TRUE(host.hasLine("Primal infeasibility detected in presolve"));
  EXPECT_TRUE(host.hasLine("Presolve stopped in row        2"));
  EXPECT_TRUE(host.hasLine("Presolve process: Row singleton check"));
  EXPECT_EQ(host.rowStatus(2), 3);
}

// Row 2 wants x >= rowLower + rowShift with x in [0, 1].  A side that cancels
// a large shift holds only to the tolerance of both: a crossing within it
// leaves the row in place, one beyond it still stops the presolve.
struct CrossingCase {
  const char* name;
  double rowLower, rowShift;
  bool infeasible;
};

class RowSingletonCrossings : public ::testing::TestWithParam<CrossingCase> {};

TEST_P(RowSingletonCrossings, StopOnlyBeyondTheRowsTolerance) {
  const CrossingCase& c = GetParam();
  LpData lp = infeasibleSingletonLp();
  lp.rowLower[1] = c.rowLower;
  lp.rowShift = {0.0, c.rowShift, 0.0};
  PassHarness h(lp, 1);
  h.prepare();
  h.queueRows({2}, kRowSingletonPass);
  presolve::ROWSNG(h.ctx);
  if (c.infeasible) {
    EXPECT_EQ(*h.ctx.statusCode, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
    return;
  }
  EXPECT_EQ(*h.ctx.statusCode, 0);
  EXPECT_GT(h.ctx.rowStatus[2], -2) << "the row stays";
  EXPECT_DOUBLE_EQ(h.ctx.lower[1], 0.0);
  EXPECT_DOUBLE_EQ(h.ctx.upper[1], 1.0);
  EXPECT_TRUE(h.host.stack().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowSingletonCrossings,
    ::testing::Values(CrossingCase{"PlainCrossingStops", 1.5, 0.0, true},
                      CrossingCase{"CrossingWithinCancelledShiftKeepsRow", 1.5 - 1e9, 1e9, false},
                      CrossingCase{"CrossingBeyondCancelledShiftStops", 100.0 - 1e9, 1e9, true}),
    [](const ::testing::TestParamInfo<CrossingCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
