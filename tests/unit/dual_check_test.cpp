// DUCHEK: dual bounds, dual propagation, fixing, empty and pinned intervals.
#include <gtest/gtest.h>

#include <vector>

#include "dual_pass_harness.h"

namespace {

using dual_pass::kInf;
using dual_pass::LpData;
using dual_pass::PassHarness;

constexpr int kPass = 5;
constexpr int kDualMask = PRESOLVE_DUAL_CHECK;

struct DualRun {
  explicit DualRun(const LpData& lp, int mask = kDualMask) : t(lp, kPass, 0, mask) {
    int budget = t.host.params.dualSweeps;
    presolve::DUCHEK(t.ctx, budget);
  }
  double dualLower(int r) const { return t.host.dualLower[r - 1]; }
  double dualUpper(int r) const { return t.host.dualUpper[r - 1]; }
  PassHarness t;
};

// x1 (cost c1, [l1, u1]) and x2 ([0, 1], cost 0) in rows 1 and 2 with the
// given sides ('L' >= 1, 'U' <= 4, 'E' = 2).
LpData twoByTwo(double c1, double l1, double u1, char side1, char side2) {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1.0}, {2, 1, 1.0}, {1, 2, 1.0}, {2, 2, 2.0}};
  lp.cost = {c1, 0.0};
  lp.colLower = {l1, 0.0};
  lp.colUpper = {u1, 1.0};
  for (char side : {side1, side2}) {
    lp.rowLower.push_back(side == 'U' ? -kInf : side == 'E' ? 2.0 : 1.0);
    lp.rowUpper.push_back(side == 'L' ? kInf : side == 'E' ? 2.0 : 4.0);
  }
  return lp;
}

TEST(DualCheck, EqualitiesAndBoundedColumnsGiveNothing) {
  DualRun run(twoByTwo(3.0, 0.0, 2.0, 'E', 'E'));
  EXPECT_EQ(run.t.host.elimCount, 0);
  EXPECT_EQ(run.t.host.statusCode, 0);
  for (int r : {1, 2}) {
    EXPECT_EQ(run.dualLower(r), -kInf);
    EXPECT_EQ(run.dualUpper(r), kInf);
  }
  EXPECT_TRUE(run.t.host.lines.empty());
}

TEST(DualCheck, PositiveReducedCostOverTheBoxFixesAtLowerBound) {
  // Rows with only an upper side have duals <= 0; x1 >= 1 with cost 3 and
  // positive entries has reduced cost >= 3: phase A fixes it at 1.
  DualRun run(twoByTwo(3.0, 1.0, kInf, 'U', 'U'));
  EXPECT_EQ(run.t.host.stack(), std::vector<int>{1});
  EXPECT_EQ(run.t.colStatus(1), -7);
  EXPECT_EQ(run.t.lower(1), 1.0);
  EXPECT_EQ(run.t.upper(1), kInf);
  EXPECT_EQ(run.t.rowShift(1), -1.0);
  EXPECT_EQ(run.t.rowShift(2), -1.0);
  EXPECT_EQ(run.t.host.objConst, 3.0);
  EXPECT_EQ(run.t.ctx.rowMark[1], kPass);
  EXPECT_TRUE(run.t.host.hasLine("DUCHEK:    1 columns,    0 rows removed"));
  EXPECT_EQ(run.t.activityMismatch(), "");
}

TEST(DualCheck, NegativeReducedCostFixesAtUpperBoundWithInvertedRecord) {
  // Duals >= 0 (lower sides only), x1 <= 2 with cost -1 and lower bound
  // -inf: the reduced cost is at most -1, so x1 sits at 2.
  DualRun run(twoByTwo(-1.0, -kInf, 2.0, 'L', 'L'));
  EXPECT_EQ(run.t.colStatus(1), -7);
  EXPECT_EQ(run.t.lower(1), 2.0);
  EXPECT_EQ(run.t.upper(1), -kInf);
  EXPECT_EQ(run.t.host.objConst, -2.0);
}

TEST(DualCheck, FlaggedColumnsAreNeverFixed) {
  for (int type : {1, 2}) {
    LpData lp = twoByTwo(3.0, 1.0, kInf, 'U', 'U');
    lp.colType = {type, 0};
    DualRun run(lp);
    EXPECT_EQ(run.t.colStatus(1), 0) << "type " << type;
  }
}

TEST(DualCheck, UnboundedDirectionWithCostIsDualInfeasible) {
  // Duals >= 0, x1 >= 0 without upper bound and cost -1.  Without
  // propagation phase D meets the infinite target and stops in column 1;
  // with it, x1's constraint y1 + y2 <= -1 empties row 1's interval first.
  struct Case {
    int budget;
    int stopIndex;
  };
  for (const Case& c : {Case{0, -1}, Case{10, -3}}) {
    PassHarness t(twoByTwo(-1.0, 0.0, kInf, 'L', 'L'), kPass);
    int budget = c.budget;
    presolve::DUCHEK(t.ctx, budget);
    EXPECT_EQ(t.host.statusCode, 3) << "budget " << c.budget;
    EXPECT_EQ(t.ctx.queueCount, c.stopIndex) << "budget " << c.budget;
  }
}

TEST(DualCheck, SingletonColumnCapsItsRowsDual) {
  // x3 >= 0 alone in row 1 with coefficient 2 and cost 4: 2 y1 <= 4.
  LpData lp = twoByTwo(0.0, 0.0, 1.0, 'E', 'E');
  lp.n = 3;
  lp.entries.push_back({1, 3, 2.0});
  lp.cost.push_back(4.0);
  lp.colLower.push_back(0.0);
  lp.colUpper.push_back(kInf);
  DualRun run(lp);
  EXPECT_EQ(run.dualUpper(1), 2.0);
  EXPECT_EQ(run.dualLower(1), -kInf);
  // In a typed row the singleton column gives no bound.
  lp.colType = {0, 0, 0, 1, 0};
  DualRun typed(lp);
  EXPECT_EQ(typed.dualUpper(1), kInf);
}

TEST(DualCheck, EmptyDualIntervalIsDualInfeasible) {
  // Row 1 (lower side only: y1 >= 0) holds x3 >= 0 with cost -1: y1 <= -1.
  LpData lp = twoByTwo(0.0, 0.0, 1.0, 'L', 'E');
  lp.n = 3;
  lp.entries.push_back({1, 3, 1.0});
  lp.cost.push_back(-1.0);
  lp.colLower.push_back(0.0);
  lp.colUpper.push_back(kInf);
  DualRun run(lp);
  EXPECT_EQ(run.t.host.statusCode, 3);
  EXPECT_EQ(run.t.ctx.queueCount, -(run.t.n() + 1));
}

// x1 >= 0 (cost 1, rows 1 and 2, an infinite upper bound so its constraint
// y1 + y2 <= 1 exists); x2 <= 0 alone in row 2 with cost k and no lower
// bound: y2 >= k.  Row 1 has only a lower side (y1 >= 0); row 2 is an
// equality.  Propagation gives y1 <= 1 - k.
LpData propagationLp(double k, int x1Type = 0) {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}, {1, 3, 1.0}, {2, 3, 1.0}};
  lp.cost = {1.0, k, 0.0};
  lp.colLower = {0.0, -kInf, -1.0};
  lp.colUpper = {kInf, 0.0, 1.0};
  lp.rowLower = {1.0, 2.0};
  lp.rowUpper = {kInf, 2.0};
  lp.colType = {x1Type, 0, 0};
  return lp;
}

TEST(DualCheck, PropagatedBoundsAreCappedAtDualCap) {
  struct Case {
    const char* name;
    double k;
    int type;
    double expectedUpper;
  };
  const Case cases[] = {
      {"small bound applied", -2.0, 0, 3.0},
      {"just below the cap applied", -9998.0, 0, 9999.0},
      {"exactly the cap not applied", -9999.0, 0, kInf},
      {"integer column gives no bound", -2.0, 2, kInf},
  };
  for (const Case& c : cases) {
    DualRun run(propagationLp(c.k, c.type));
    EXPECT_EQ(run.dualLower(2), c.k) << c.name;
    EXPECT_EQ(run.dualUpper(1), c.expectedUpper) << c.name;
    EXPECT_EQ(run.t.colStatus(1), 0) << c.name;
  }
}

TEST(DualCheck, ZeroSweepBudgetSkipsPropagation) {
  PassHarness t(propagationLp(-2.0), kPass);
  int budget = 0;
  presolve::DUCHEK(t.ctx, budget);
  EXPECT_EQ(t.host.dualUpper[0], kInf);
}

// min x1 + 1.5 x2 subject to row 1 (x1 + x2 >= 2, or the ranged variant with
// the signs flipped: -x1 - x2 in [-6, -2]) and row 2 (x1 - x3 <= 1), x1 free,
// x2 in [0, 5], x3 >= 0 with cost 0.  x3 pins y2 at 0 and the free x1 then
// pins y1 at 1 (at -1 for the ranged variant).  The optimum is 2 + shift1
// (x1 = 2 + shift1, x2 = 0).
LpData pinnedDualLp(bool ranged, double shift1) {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  const double s = ranged ? -1.0 : 1.0;
  lp.entries = {{1, 1, s}, {1, 2, s}, {2, 1, 1.0}, {2, 3, -1.0}};
  lp.cost = {1.0, 1.5, 0.0};
  lp.colLower = {-kInf, 0.0, 0.0};
  lp.colUpper = {kInf, 5.0, kInf};
  lp.rowLower = {ranged ? -6.0 : 2.0, -kInf};
  lp.rowUpper = {ranged ? -2.0 : kInf, 1.0};
  lp.rowShift = {ranged ? -shift1 : shift1, 0.0};
  return lp;
}

// Row 1: x1 + x2 - x3 <= 10, row 2: x1 + x2 >= 0.5; x1, x2 in [0, 1] with
// cost 1, x3 >= 0 alone in row 1 with cost 0.  Row 1 has only an upper side
// (y1 <= 0) and x3 gives -y1 <= 0: y1 is pinned at 0.  The bounds of x1, x2
// and x3 keep row 1 satisfied.  The optimum is 0.5.
LpData impliedPinnedRowLp() {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {1, 2, 1.0}, {1, 3, -1.0}, {2, 1, 1.0}, {2, 2, 1.0}};
  lp.cost = {1.0, 1.0, 0.0};
  lp.colLower = {0.0, 0.0, 0.0};
  lp.colUpper = {1.0, 1.0, kInf};
  lp.rowLower = {-kInf, 0.5};
  lp.rowUpper = {10.0, kInf};
  return lp;
}

TEST(DualCheck, PinnedDualRowsLeaveOnlyWhenAskedAndImpliedByBounds) {
  struct Case {
    const char* name;
    LpData lp;
    int mask;
    int row1Status;
  };
  const Case cases[] = {
      {"implied row, bit clear", impliedPinnedRowLp(), kDualMask, 0},
      {"implied row, bit set", impliedPinnedRowLp(), kDualMask | PRESOLVE_PINNED_DUAL_ROWS, -7},
      // y1 = 1 is pinned, but without row 1 the free x1 could take any value:
      // optimal points of the reduced problem would break row 1.
      {"binding row, bit set", pinnedDualLp(false, 0.0), kDualMask | PRESOLVE_PINNED_DUAL_ROWS, 0},
  };
  for (const Case& c : cases) {
    DualRun run(c.lp, c.mask);
    EXPECT_EQ(run.t.host.statusCode, 0) << c.name;
    EXPECT_EQ(run.t.rowStatus(1), c.row1Status) << c.name;
    EXPECT_LE(run.dualUpper(1) - run.dualLower(1), 1e-8) << c.name;
  }
  // The binding case still uses its pinned duals: x2's reduced cost
  // 1.5 - y1 = 0.5 > 0 fixes it at 0.
  DualRun binding(pinnedDualLp(false, 0.0), kDualMask | PRESOLVE_PINNED_DUAL_ROWS);
  EXPECT_EQ(binding.dualLower(1), 1.0);
  EXPECT_EQ(binding.t.colStatus(2), -7);
  EXPECT_EQ(binding.t.cost(1), 1.0);
}

TEST(DualCheck, PinnedDualRowRemovalKeepsTheOptimum) {
  for (const LpData& lp :
       {impliedPinnedRowLp(), pinnedDualLp(false, 1.5), pinnedDualLp(true, -0.5)}) {
    const tiny_lp::Solution original = tiny_lp::solve(tiny_lp::fromLpData(lp));
    ASSERT_EQ(original.outcome, tiny_lp::Outcome::kOptimal);
    dual_pass::HostArrays h(lp);
    h.presolve(kDualMask | PRESOLVE_PINNED_DUAL_ROWS);
    ASSERT_TRUE(h.statusCode == 0 || h.statusCode == PRESOLVE_STATUS_EMPTY);
    const tiny_lp::Solution after = tiny_lp::solve(tiny_lp::reducedProblem(h));
    ASSERT_EQ(after.outcome, tiny_lp::Outcome::kOptimal);
    EXPECT_NEAR(after.value, original.value, 1e-9);
  }
}

TEST(DualCheck, RandomLpsKeepTheirOptimum) {
  const int reduced = dual_pass::checkRandomLps(kDualMask, 0, 600, 31u);
  EXPECT_GT(reduced, 30);
}

TEST(DualCheck, RandomLpsKeepTheirOptimumWithPinnedDualRows) {
  const int reduced = dual_pass::checkRandomLps(kDualMask | PRESOLVE_PINNED_DUAL_ROWS, 0, 600, 37u);
  EXPECT_GT(reduced, 30);
}

}  // namespace
