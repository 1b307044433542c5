// ROWACT: redundant and forcing rows, the record of forced columns, the
// recomputation that rescues rows spoiled by rounding, and the infeasible stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reductions/activity_check.h"
#include "reductions/passes.h"
#include "support/pass_harness.h"

namespace {

using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::PassHarness;

constexpr int kRowActivityPass = 3;

// Row 1 over x, y in [0, 1] with the given coefficients and bounds; row 2 is
// 3 <= x + y + z with z in [0, 4], neither redundant nor forcing.
LpData twoColumnRow(double ax, double ay, double rowLower, double rowUpper) {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, ax}, {1, 2, ay}, {2, 1, 1.0}, {2, 2, 1.0}, {2, 3, 1.0}};
  lp.cost = {3.0, 5.0, 1.0};
  lp.colLower = {0.0, 0.0, 0.0};
  lp.colUpper = {1.0, 1.0, 4.0};
  lp.rowLower = {rowLower, 3.0};
  lp.rowUpper = {rowUpper, kInf};
  return lp;
}

TEST(RowActivity, FreeRowIsRedundant) {
  PassHarness h(twoColumnRow(1.0, -1.0, -kInf, kInf));
  h.prepare();
  h.clearChangedLists();
  h.queueRows({1}, kRowActivityPass);
  presolve::ROWACT(h.ctx);
  EXPECT_EQ(h.ctx.rowStatus[1], -5);
  EXPECT_EQ(h.host.stack(), std::vector<int>{h.ctx.n + 1});
  EXPECT_EQ(h.ctx.colStatus[1], 0);
  EXPECT_EQ(h.ctx.colStatus[2], 0);
  // Its columns lost an entry and are listed as changed.
  EXPECT_EQ(h.ctx.changedColCount, 2);
  EXPECT_EQ(h.ctx.colMark[1], kRowActivityPass);
  EXPECT_EQ(h.ctx.colMark[2], kRowActivityPass);
  EXPECT_EQ(h.ctx.colEnd[1] - h.ctx.colBeg[1] + 1, 1);
  EXPECT_TRUE(h.host.hasLine("ROWACT:    0 columns,    1 rows removed"));
}

TEST(RowActivity, RowThatBindsOnlyPartlyStays) {
  PassHarness h(twoColumnRow(1.0, 1.0, 1.0, kInf));  // 1 <= x + y
  h.prepare();
  h.queueRows({1}, kRowActivityPass);
  presolve::ROWACT(h.ctx);
  EXPECT_EQ(h.ctx.rowStatus[1], 0);
  EXPECT_EQ(*h.ctx.elimCount, 0);
  EXPECT_EQ(h.ctx.queueMark[1], -1);
  EXPECT_TRUE(h.host.lines.empty());
}

struct ForcingCase {
  const char* name;
  double ax, ay, rowLower, rowUpper;
  double scaleX, scaleY;
  double valueX, valueY;    // the values the row forces
  double recordX, recordY;  // upper slots: side times positive scale factor
};

class ForcingRows : public ::testing::TestWithParam<ForcingCase> {};

TEST_P(ForcingRows, FixesEveryColumnAtTheBoundThatPushesTheRow) {
  const ForcingCase& c = GetParam();
  PassHarness h(twoColumnRow(c.ax, c.ay, c.rowLower, c.rowUpper));
  h.host.scaleFactor[0] = c.scaleX;
  h.host.scaleFactor[1] = c.scaleY;
  h.prepare();
  h.clearChangedLists();
  h.queueRows({1}, kRowActivityPass);
  presolve::ROWACT(h.ctx);

  const int n = h.ctx.n;
  EXPECT_EQ(*h.ctx.statusCode, 0);
  // The row first, then its columns in the row's storage order.
  EXPECT_EQ(h.host.stack(), (std::vector<int>{n + 1, 1, 2}));
  EXPECT_EQ(h.ctx.rowStatus[1], -5);
  EXPECT_EQ(h.ctx.colStatus[1], -5);
  EXPECT_EQ(h.ctx.colStatus[2], -5);
  EXPECT_DOUBLE_EQ(h.ctx.lower[1], c.valueX);
  EXPECT_DOUBLE_EQ(h.ctx.lower[2], c.valueY);
  EXPECT_DOUBLE_EQ(h.ctx.upper[1], c.recordX);
  EXPECT_DOUBLE_EQ(h.ctx.upper[2], c.recordY);
  EXPECT_DOUBLE_EQ(*h.ctx.objConst, 3.0 * c.valueX + 5.0 * c.valueY);
  // Row 2 carries the fixed values in its shift, holds only z, and was
  // examined again in the same call (it stays).
  EXPECT_DOUBLE_EQ(h.ctx.rowShift[2], -(c.valueX + c.valueY));
  EXPECT_EQ(h.ctx.rowBeg[2], h.ctx.rowEnd[2]);
  EXPECT_EQ(h.ctx.rowStatus[2], 0);
  EXPECT_EQ(h.ctx.rowMark[2], kRowActivityPass);
  EXPECT_EQ(h.ctx.queueMark[2], -1);
  EXPECT_TRUE(h.host.hasLine("ROWACT:    2 columns,    1 rows removed"));
  EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 1e-12), 0);
}

INSTANTIATE_TEST_SUITE_P(
    RowActivity, ForcingRows,
    ::testing::Values(
        // x + y <= 0: both at their lower bound, side -1.
        ForcingCase{"AtSmallestActivity", 1.0, 1.0, -kInf, 0.0, 1.0, 1.0, 0.0, 0.0, -1.0, -1.0},
        // x - y >= 1: x at 1, y at 0, side +1.
        ForcingCase{"AtLargestActivity", 1.0, -1.0, 1.0, kInf, 1.0, 1.0, 1.0, 0.0, 1.0, 1.0},
        // -x - y >= 0 is x + y <= 0 seen from the other side.
        ForcingCase{"NegativeCoefficientsAtLargest", -1.0, -1.0, 0.0, kInf, 1.0, 1.0, 0.0, 0.0, 1.0,
                    1.0},
        // An equality at the largest activity: both redundant-looking and forcing.
        ForcingCase{"EqualityAtLargest", 2.0, 1.0, 3.0, 3.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
        ForcingCase{"RecordCarriesPositiveScaleFactors", 1.0, -1.0, 1.0, kInf, 2.5, -3.0, 1.0, 0.0,
                    2.5, 1.0}),
    [](const ::testing::TestParamInfo<ForcingCase>& param) {
      return std::string(param.param.name);
    });

// x + a y >= rowLower over x, y in [0, 1], with the largest activity 1 (a < 0
// puts y at 0).  Within the tolerance 1e-8 of forcing, the row leaves each
// column the room slack / |coefficient|: a column with a tiny coefficient can
// still move far, so fixing it could cut off the optimum or every feasible
// point.  Such a row is not forcing; one with no slack, or with room within
// the tolerance for every column, still is.
struct NearForcingCase {
  const char* name;
  double ay, rowLower;
  bool forcing;
};

class NearForcingRows : public ::testing::TestWithParam<NearForcingCase> {};

TEST_P(NearForcingRows, ForceOnlyWhenNoColumnKeepsRoom) {
  const NearForcingCase& c = GetParam();
  PassHarness h(twoColumnRow(1.0, c.ay, c.rowLower, kInf));
  h.prepare();
  h.clearChangedLists();
  h.queueRows({1}, kRowActivityPass);
  presolve::ROWACT(h.ctx);
  EXPECT_EQ(*h.ctx.statusCode, 0);
  if (c.forcing) {
    EXPECT_EQ(h.ctx.rowStatus[1], -5);
    EXPECT_EQ(h.ctx.colStatus[1], -5);
    EXPECT_EQ(h.ctx.colStatus[2], -5);
    EXPECT_DOUBLE_EQ(h.ctx.lower[1], 1.0);
    EXPECT_DOUBLE_EQ(h.ctx.lower[2], 0.0);
  } else {
    EXPECT_EQ(h.ctx.rowStatus[1], 0);
    EXPECT_EQ(*h.ctx.elimCount, 0);
    EXPECT_DOUBLE_EQ(h.ctx.upper[2], 1.0);
  }
  EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 1e-12), 0);
}

INSTANTIATE_TEST_SUITE_P(
    RowActivity, NearForcingRows,
    ::testing::Values(
        // Slack 5e-9: y could go up to 1 (5e-9 / 1e-9 = 5 times its range).
        NearForcingCase{"TinyCoefficientKeepsRoom", -1e-9, 1.0 - 5e-9, false},
        // Room 5e-9 for both columns: within the tolerance of their bounds.
        NearForcingCase{"UnitCoefficientsWithinTolerance", -1.0, 1.0 - 5e-9, true},
        // No slack at all: every column must sit at its bound.
        NearForcingCase{"TinyCoefficientWithoutSlack", -1e-9, 1.0, true},
        // The bound lies beyond the largest activity within the tolerance.
        NearForcingCase{"TinyCoefficientBoundJustBeyond", -1e-9, 1.0 + 5e-9, true}),
    [](const ::testing::TestParamInfo<NearForcingCase>& param) {
      return std::string(param.param.name);
    });

// Row 1: x - y >= 1 forces x = 1, y = 0.  Row 2: x + z <= 2 then reads
// z <= 1 with z in [0, 1] and is redundant.  Row 3: y + w <= 0 is forcing
// after y goes, fixing w at 0.  Only row 1 is queued at the start.
TEST(RowActivity, RowsOfForcedColumnsAreExaminedInTheSameCall) {
  LpData lp;
  lp.m = 3;
  lp.n = 4;
  lp.entries = {{1, 1, 1.0}, {1, 2, -1.0}, {2, 1, 1.0}, {2, 3, 1.0}, {3, 2, 1.0}, {3, 4, 1.0}};
  lp.cost = {1.0, 1.0, 1.0, 1.0};
  lp.colLower = {0.0, 0.0, 0.0, 0.0};
  lp.colUpper = {1.0, 1.0, 1.0, 1.0};
  lp.rowLower = {1.0, -kInf, -kInf};
  lp.rowUpper = {kInf, 2.0, 0.0};
  PassHarness h(lp);
  h.prepare();
  h.clearChangedLists();
  h.queueRows({1}, kRowActivityPass);
  presolve::ROWACT(h.ctx);
  const int n = h.ctx.n;
  EXPECT_EQ(*h.ctx.statusCode, 0);
  EXPECT_EQ(h.ctx.rowStatus[2], -5);
  EXPECT_DOUBLE_EQ(h.ctx.rowShift[2], -1.0);
  EXPECT_EQ(h.ctx.rowStatus[3], -5);
  EXPECT_EQ(h.ctx.colStatus[4], -5);
  EXPECT_DOUBLE_EQ(h.ctx.upper[4], -1.0);
  EXPECT_EQ(h.ctx.colStatus[3], 0);
  EXPECT_EQ(h.ctx.colMark[3], kRowActivityPass) << "redundant row 2 touched z";
  // Each forcing row is followed by exactly its own columns.
  const std::vector<int> stack = h.host.stack();
  ASSERT_EQ(stack.size(), 6u);
  EXPECT_EQ(std::vector<int>(stack.begin(), stack.begin() + 3), (std::vector<int>{n + 1, 1, 2}));
  const std::vector<int> rest(stack.begin() + 3, stack.end());
  EXPECT_TRUE(rest == (std::vector<int>{n + 2, n + 3, 4}) ||
              rest == (std::vector<int>{n + 3, 4, n + 2}));
  EXPECT_TRUE(h.host.hasLine("ROWACT:    3 columns,    3 rows removed"));
  EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 1e-12), 0);
}

// x + y <= 1 with x, y in [0, 1]; the stored smallest activity is spoiled to
// 2, as accumulated rounding in the incremental sums would leave it.
class RecomputationLine : public ::testing::TestWithParam<int> {};

TEST_P(RecomputationLine, SpoiledSumsRecoverAfterRecomputation) {
  const int printLevel = GetParam();
  PassHarness h(twoColumnRow(1.0, 1.0, -kInf, 1.0));
  h.host.params.printLevel = printLevel;
  h.prepare();
  h.ctx.minActivity[1] = 2.0;
  h.queueRows({1}, kRowActivityPass);
  presolve::ROWACT(h.ctx);
  EXPECT_EQ(*h.ctx.statusCode, 0);
  EXPECT_EQ(h.ctx.rowStatus[1], 0);
  EXPECT_DOUBLE_EQ(h.ctx.minActivity[1], 0.0);
  EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 0.0), 0);
  EXPECT_EQ(h.host.hasLine("Rowcounts recomputed."), printLevel >= 4);
}

INSTANTIATE_TEST_SUITE_P(RowActivity, RecomputationLine, ::testing::Values(0, 3, 4, 8));

TEST(RowActivity, TrulyInfeasibleRowStopsAfterOneRecomputation) {
  // Row 1 is free and leaves first; row 2 wants x + y >= 3 with x, y <= 1.
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1.0}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}};
  lp.colLower = {0.0, 0.0};
  lp.colUpper = {1.0, 1.0};
  lp.rowLower = {-kInf, 3.0};
  lp.rowUpper = {kInf, kInf};
  PassHarness h(lp);
  h.host.params.printLevel = 4;
  h.prepare();
  h.queueRows({1, 2}, kRowActivityPass);
  presolve::ROWACT(h.ctx);
  const int n = h.ctx.n;
  EXPECT_EQ(*h.ctx.statusCode, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
  EXPECT_EQ(h.ctx.queueCount, -(n + 2));
  EXPECT_EQ(h.ctx.rowStatus[2], 0);
  EXPECT_EQ(std::count(h.host.lines.begin(), h.host.lines.end(), "Rowcounts recomputed."), 1);
  EXPECT_TRUE(h.host.hasLine("ROWACT:    0 columns,    1 rows removed"));
}

TEST(RowActivity, DriverReportsTheInfeasibleRow) {
  presolve_test::HostArrays host(twoColumnRow(1.0, 1.0, 3.0, kInf));
  host.presolve(PRESOLVE_ROW_ACTIVITY);
  EXPECT_EQ(host.statusCode, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
  EXPECT_TRUE(host.hasLine("Primal infeasibility detected in presolve"));
  EXPECT_TRUE(host.hasLine("Presolve stopped in row        1"));
  EXPECT_TRUE(host.hasLine("Presolve process: Row activity check"));
  EXPECT_EQ(host.rowStatus(1), 3);
}

// x - y >= rowLower with x, y in [1e6, 1e6 + 1]: the largest activity, 1, is
// the difference of terms of 1e6.  A miss of 1e-3 is within the tolerance of
// those terms and the row stays; a miss of 9 still proves infeasibility.
struct CancellationCase {
  const char* name;
  double rowLower;
  bool infeasible;
};

class RowActivityCancellation : public ::testing::TestWithParam<CancellationCase> {};

TEST_P(RowActivityCancellation, MissMeasuredAgainstTheTermsOfTheRow) {
  const CancellationCase& c = GetParam();
  LpData lp;
  lp.m = 1;
  lp.n = 2;
  lp.entries = {{1, 1, 1.0}, {1, 2, -1.0}};
  lp.colLower = {1e6, 1e6};
  lp.colUpper = {1e6 + 1, 1e6 + 1};
  lp.rowLower = {c.rowLower};
  lp.rowUpper = {kInf};
  PassHarness h(lp);
  h.prepare();
  h.queueRows({1}, kRowActivityPass);
  presolve::ROWACT(h.ctx);
  EXPECT_EQ(*h.ctx.statusCode, c.infeasible ? PRESOLVE_STATUS_PRIMAL_INFEASIBLE : 0);
  if (!c.infeasible) {
    EXPECT_EQ(h.ctx.rowStatus[1], 0) << "the row stays";
  }
  EXPECT_EQ(h.ctx.colStatus[1], 0);
  EXPECT_EQ(h.ctx.colStatus[2], 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RowActivityCancellation,
                         ::testing::Values(CancellationCase{"MissWithinTheTermsKeepsTheRow",
                                                            1.0 + 1e-3, false},
                                           CancellationCase{"MissBeyondTheTermsStops", 10.0, true}),
                         [](const ::testing::TestParamInfo<CancellationCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
