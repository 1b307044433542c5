// COLSNG: implied free singleton columns leave with their rows.
#include <gtest/gtest.h>

#include <vector>

#include "dual_pass_harness.h"
#include "support/round_trip.h"

namespace {

using dual_pass::kInf;
using dual_pass::LpData;
using dual_pass::PassHarness;

// Row 1: 2 x1 + x2 + x3 in [1, 7]; row 2: x2 + x3 <= 1.5; x2, x3 in [0, 1].
// The row implies x1 in [-0.5, 3.5], inside x1's bounds [-1, 4].
LpData impliedFreeSingleton(double cost1, double rowUpper1 = 7.0) {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 2.0}, {1, 2, 1.0}, {1, 3, 1.0}, {2, 2, 1.0}, {2, 3, 1.0}};
  lp.cost = {cost1, 1.0, -1.0};
  lp.colLower = {-1.0, 0.0, 0.0};
  lp.colUpper = {rowUpper1 < kInf ? 4.0 : kInf, 1.0, 1.0};
  lp.rowLower = {1.0, -kInf};
  lp.rowUpper = {rowUpper1, 1.5};
  return lp;
}

struct EliminationCase {
  const char* name;
  double cost1;
  double rowValue;  // the side at which row 1 leaves
  double objConst;
  double cost2, cost3;
};

class ColumnSingletonElimination : public ::testing::TestWithParam<EliminationCase> {};

TEST_P(ColumnSingletonElimination, FixesRowAtCostSideAndMovesCost) {
  const EliminationCase& c = GetParam();
  PassHarness t(impliedFreeSingleton(c.cost1), 2);
  t.queueColumns(true);
  presolve::COLSNG(t.ctx);
  EXPECT_EQ(t.host.statusCode, 0);
  EXPECT_EQ(t.host.stack(), (std::vector<int>{1, t.n() + 1}));
  EXPECT_EQ(t.colStatus(1), -4);
  EXPECT_EQ(t.rowStatus(1), -4);
  EXPECT_DOUBLE_EQ(t.rowLower(1), c.rowValue);
  EXPECT_DOUBLE_EQ(t.rowUpper(1), c.rowValue);
  EXPECT_DOUBLE_EQ(t.rowShift(1), c.rowValue);
  EXPECT_DOUBLE_EQ(t.host.objConst, c.objConst);
  EXPECT_DOUBLE_EQ(t.cost(2), c.cost2);
  EXPECT_DOUBLE_EQ(t.cost(3), c.cost3);
  EXPECT_EQ(t.host.colRecord[0], 0);
  EXPECT_TRUE(t.host.hasLine("COLSNG:    1 columns,    1 rows removed"));
  // Columns 2 and 3 lost row 1 and are listed as changed.
  EXPECT_EQ(t.ctx.colMark[2], 2);
  EXPECT_EQ(t.ctx.colMark[3], 2);
  EXPECT_EQ(t.ctx.colEnd[2] - t.ctx.colBeg[2], 0);
  EXPECT_EQ(t.activityMismatch(), "");
}

// rho = cost / 2: +2.5 fixes the row at 1 (objConst 2.5 * 1), -2.5 at 7.
INSTANTIATE_TEST_SUITE_P(
    Costs, ColumnSingletonElimination,
    ::testing::Values(EliminationCase{"PlusFive", 5.0, 1.0, 2.5, 1.0 - 2.5, -1.0 - 2.5},
                      EliminationCase{"MinusFive", -5.0, 7.0, -17.5, 1.0 + 2.5, -1.0 + 2.5},
                      EliminationCase{"ZeroCost", 0.0, 7.0, 0.0, 1.0, -1.0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ColumnSingletons, NegativeCostTowardsInfiniteSideIsDualInfeasible) {
  PassHarness t(impliedFreeSingleton(-5.0, kInf), 2);
  t.queueColumns(true);
  presolve::COLSNG(t.ctx);
  EXPECT_EQ(t.host.statusCode, 3);
  EXPECT_EQ(t.ctx.queueCount, -1);
  EXPECT_EQ(t.host.elimCount, 0);
  EXPECT_TRUE(t.host.lines.empty());
}

TEST(ColumnSingletons, NegativeCoefficientUsesSignedRatio) {
  // -3 x1 + x2 in [0, 6], x1 free with cost 6: rho = 6 / -3 = -2 fixes the row
  // at its upper side 6; objConst -2 * 6, cost of x2 loses 1 * -2.
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, -3.0}, {1, 2, 1.0}, {2, 2, 1.0}};
  lp.cost = {6.0, 1.0};
  lp.colLower = {-kInf, 0.0};
  lp.colUpper = {kInf, 2.0};
  lp.rowLower = {0.0, 0.0};
  lp.rowUpper = {6.0, 2.0};
  PassHarness t(lp, 2);
  t.queueColumns(true);
  presolve::COLSNG(t.ctx);
  EXPECT_EQ(t.colStatus(1), -4);
  EXPECT_DOUBLE_EQ(t.rowShift(1), 6.0);
  EXPECT_DOUBLE_EQ(t.host.objConst, -12.0);
  EXPECT_DOUBLE_EQ(t.cost(2), 3.0);
}

TEST(ColumnSingletons, FreeColumnInFreeRowLeavesRowAtZero) {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1.0}, {1, 2, 1.0}, {2, 2, 1.0}};
  lp.colLower = {-kInf, 0.0};
  lp.colUpper = {kInf, 1.0};
  lp.rowLower = {-kInf, 0.0};
  lp.rowUpper = {kInf, 1.0};
  lp.rowShift = {3.0, 0.0};
  PassHarness t(lp, 2);
  t.queueColumns(true);
  presolve::COLSNG(t.ctx);
  EXPECT_EQ(t.colStatus(1), -4);
  EXPECT_EQ(t.rowStatus(1), -4);
  EXPECT_EQ(t.rowLower(1), 0.0);
  EXPECT_EQ(t.rowUpper(1), 0.0);
  EXPECT_EQ(t.rowShift(1), 3.0);
}

// Singleton x1 in [0, 1] in x1 + x2 = 2 (row 1) with x2 in [xl, 5] also in
// row 2 (x2 + x3 <= 10): the row implies x1 in [-3, 2 - xl], so x1's bounds
// bind unless they are handed to x2.
LpData twoEntryEquality(double x2Lower, bool threeEntries = false) {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {1, 2, 1.0}, {2, 2, 1.0}, {2, 3, 1.0}};
  if (threeEntries) lp.entries.push_back({1, 3, 1.0});
  lp.cost = {1.0, 0.0, 0.0};
  lp.colLower = {0.0, x2Lower, 0.0};
  lp.colUpper = {1.0, 5.0, 1.0};
  lp.rowLower = {2.0, -kInf};
  lp.rowUpper = {2.0, 10.0};
  return lp;
}

TEST(ColumnSingletons, BindingBoundStaysInPresolveModeZeroAndInLongRows) {
  struct Case {
    const char* name;
    int mode;
    bool threeEntries;
  };
  for (const Case& c : {Case{"mode 0", 0, false}, Case{"three entries", 1, true}}) {
    PassHarness t(twoEntryEquality(0.0, c.threeEntries), 2, c.mode);
    t.queueColumns(true);
    presolve::COLSNG(t.ctx);
    EXPECT_EQ(t.host.elimCount, 0) << c.name;
    EXPECT_EQ(t.colStatus(1), 0) << c.name;
    EXPECT_EQ(t.lower(2), 0.0) << c.name;
  }
}

TEST(ColumnSingletons, TwoEntryEqualityMovesBoundsToOtherColumn) {
  PassHarness t(twoEntryEquality(0.0), 2, 1);
  t.queueColumns(true);
  presolve::COLSNG(t.ctx);
  EXPECT_EQ(t.host.statusCode, 0);
  // x1 = 2 - x2 in [0, 1] gives x2 in [1, 2]: lower raised (1), upper lowered (2).
  EXPECT_DOUBLE_EQ(t.lower(2), 1.0);
  EXPECT_DOUBLE_EQ(t.upper(2), 2.0);
  EXPECT_EQ(t.host.colRecord[0], 3 + 4 * 2);
  EXPECT_EQ(t.host.stack(), (std::vector<int>{1, t.n() + 1}));
  // rho = 1 fixes the equality at 2; x2's cost takes -1.
  EXPECT_DOUBLE_EQ(t.rowShift(1), 2.0);
  EXPECT_DOUBLE_EQ(t.host.objConst, 2.0);
  EXPECT_DOUBLE_EQ(t.cost(2), -1.0);
  EXPECT_EQ(t.activityMismatch(), "");
}

TEST(ColumnSingletons, TwoEntryEqualityWithCrossingBoundsIsPrimalInfeasible) {
  PassHarness t(twoEntryEquality(3.0), 2, 1);
  t.queueColumns(true);
  presolve::COLSNG(t.ctx);
  EXPECT_EQ(t.host.statusCode, 4);
  EXPECT_EQ(t.ctx.queueCount, -(t.n() + 1));
  EXPECT_EQ(t.host.elimCount, 0);
}

// x1 + 1e-9 x2 = 1 + 5e-9 with x1 in [0, 1], x2 in [-20, 4]: x1's upper bound
// binds (x2 = -20 asks for x1 = 1 + 2.5e-8), and x1 = 1 + 1e-9 at x2 = 4 meets
// the row within the tolerance.  Handed to x2 through its tiny coefficient,
// x1's upper bound would demand x2 >= 5 and cross: the bounds stay where they
// are, and so does the column.
TEST(ColumnSingletons, BoundsAreNotHandedOnThroughATinyCoefficient) {
  LpData lp = twoEntryEquality(-20.0);
  lp.entries[1].value = 1e-9;
  lp.colUpper[1] = 4.0;
  lp.rowLower[0] = lp.rowUpper[0] = 1.0 + 5e-9;
  PassHarness t(lp, 2, 1);
  t.queueColumns(true);
  presolve::COLSNG(t.ctx);
  EXPECT_EQ(t.host.statusCode, 0);
  EXPECT_EQ(t.host.elimCount, 0);
  EXPECT_EQ(t.colStatus(1), 0);
  EXPECT_DOUBLE_EQ(t.lower(2), -20.0);
  EXPECT_DOUBLE_EQ(t.upper(2), 4.0);
  EXPECT_EQ(t.activityMismatch(), "");
}

TEST(ColumnSingletons, TypedColumnsAreSkipped) {
  for (int type : {1, 2}) {
    LpData lp = impliedFreeSingleton(5.0);
    lp.colType = {type, 0, 0};
    PassHarness t(lp, 2);
    t.queueColumns(true);
    presolve::COLSNG(t.ctx);
    EXPECT_EQ(t.host.elimCount, 0) << "type " << type;
  }
}

TEST(ColumnSingletons, ColumnLeftAloneByEliminationIsQueuedAndEliminated) {
  // x1 free singleton in row 1 (x1 + x2 = 1); x2 free in rows 1 and 2
  // (x2 + x3 >= 0, x3 in [0, 1] in row 3 too).  After x1 and row 1 leave,
  // x2 is a free singleton of row 2 and leaves in the same pass; then x3,
  // whose bounds row 3 repeats, leaves with row 3.
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {1, 2, 1.0}, {2, 2, 1.0}, {2, 3, 1.0}, {3, 3, 1.0}};
  lp.cost = {0.0, 0.0, 1.0};
  lp.colLower = {-kInf, -kInf, 0.0};
  lp.colUpper = {kInf, kInf, 1.0};
  lp.rowLower = {1.0, 0.0, 0.0};
  lp.rowUpper = {1.0, kInf, 1.0};
  PassHarness t(lp, 2);
  t.queueColumns(true);
  presolve::COLSNG(t.ctx);
  EXPECT_EQ(t.host.stack(), (std::vector<int>{1, t.n() + 1, 2, t.n() + 2, 3, t.n() + 3}));
  // Row 2 had a finite lower side only; with zero cost it leaves at that side.
  EXPECT_EQ(t.rowLower(2), 0.0);
  EXPECT_EQ(t.rowUpper(2), 0.0);
  // x3 has cost 1: row 3 leaves at its lower side.
  EXPECT_EQ(t.rowUpper(3), 0.0);
  EXPECT_TRUE(t.host.hasLine("COLSNG:    3 columns,    3 rows removed"));
}

TEST(ColumnSingletons, RandomLpsKeepTheirOptimum) {
  for (int mode : {0, 1}) {
    const int reduced = dual_pass::checkRandomLps(PRESOLVE_COL_SINGLETONS, mode, 400, 11u + mode);
    EXPECT_GT(reduced, 20) << "mode " << mode;
  }
}

}  // namespace

namespace residue {

// Row 1: a1 x1 + x2 >= 1 (no upper side), x1 free alone in it with cost c1;
// x2 in [0, 1] also in row 2 (x2 <= 1).
LpData freeSingletonTowardsOpenSide(double a1, double c1) {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, a1}, {1, 2, 1.0}, {2, 2, 1.0}};
  lp.cost = {c1, 1.0};
  lp.colLower = {-kInf, 0.0};
  lp.colUpper = {kInf, 1.0};
  lp.rowLower = {1.0, -kInf};
  lp.rowUpper = {kInf, 1.0};
  return lp;
}

TEST(ColumnSingletons, CostResidueDoesNotMakeTheProblemUnbounded) {
  // A cost like -1e-12 is what earlier cost transfers leave of a cost that is
  // 0; it must not push the row towards its infinite side.  A real cost
  // beyond the feasibility tolerance still does.
  struct Case {
    double cost;
    int status;
  };
  for (const Case& c : {Case{-1e-12, 0}, Case{-3.5e-15, 0}, Case{-1e-6, 3}}) {
    PassHarness t(freeSingletonTowardsOpenSide(1.0, c.cost), 2);
    t.queueColumns(true);
    presolve::COLSNG(t.ctx);
    EXPECT_EQ(t.host.statusCode, c.status) << "cost " << c.cost;
    if (c.status != 0) continue;
    EXPECT_EQ(t.colStatus(1), -4) << "cost " << c.cost;
    EXPECT_EQ(t.rowLower(1), 1.0);
    EXPECT_EQ(t.rowUpper(1), 1.0);
  }
}

TEST(ColumnSingletons, TinyPivotAgainstItsRowIsNotEliminated) {
  // Through a coefficient 1e-9 against 1 in its row, the cost moved onto x2
  // and the value postsolve computes would be multiplied by 1e9.
  struct Case {
    double a1;
    int status1;
  };
  for (const Case& c : {Case{1e-9, 0}, Case{1e-5, -4}}) {
    PassHarness t(freeSingletonTowardsOpenSide(c.a1, 1e-3), 2);
    t.queueColumns(true);
    presolve::COLSNG(t.ctx);
    EXPECT_EQ(t.colStatus(1), c.status1) << "a1 " << c.a1;
  }
}

}  // namespace residue

namespace residue {

TEST(ColumnSingletons, TinyPivotTestIgnoresWhatTheScratchHeldBefore) {
  // The largest magnitude of each row is kept in scratch during the pass; a
  // value left there by an earlier pass must not decide the test.
  struct Case {
    double a1;
    int status1;
  };
  for (const double leftOver : {-1.0, 0.0, 1e-12, 1e300}) {
    for (const Case& c : {Case{1e-9, 0}, Case{1e-5, -4}}) {
      PassHarness t(freeSingletonTowardsOpenSide(c.a1, 1e-3), 2);
      for (int r = 1; r <= t.ctx.m; ++r) t.ctx.dualLower[r] = leftOver;
      t.queueColumns(true);
      presolve::COLSNG(t.ctx);
      EXPECT_EQ(t.colStatus(1), c.status1) << "a1 " << c.a1 << ", scratch " << leftOver;
    }
  }
}

}  // namespace residue

namespace residue {

// Row 1: a1 x1 + a2 x2 = 1 with x1 free alone in it (cost c1) and x2 >= 0
// (cost c2) in no other row.  Eliminating x1 moves c1 / a1 per unit of a2
// onto x2: c2 - a2 * c1 / a1.  Where that cancels in exact arithmetic
// (0.3 - 3 * 0.1), rounding leaves about -5.6e-17; kept, that cost would
// send x2 to +inf, an unbounded problem where the original's objective is
// c1 / a1 on every feasible point.
LpData cancellingTransfer(double a1, double c1, double a2, double c2) {
  LpData lp;
  lp.m = 1;
  lp.n = 2;
  lp.entries = {{1, 1, a1}, {1, 2, a2}};
  lp.cost = {c1, c2};
  lp.colLower = {-kInf, 0.0};
  lp.colUpper = {kInf, kInf};
  lp.rowLower = {1.0};
  lp.rowUpper = {1.0};
  return lp;
}

struct TransferCase {
  const char* name;
  double a1, c1, a2, c2;
  double survivorCost;  // cost of x2 after the pass
};

class CostTransfer : public ::testing::TestWithParam<TransferCase> {};

TEST_P(CostTransfer, ResidueOfCancellationIsZeroAndTheRoundTripIsOptimal) {
  const TransferCase& c = GetParam();
  const LpData lp = cancellingTransfer(c.a1, c.c1, c.a2, c.c2);
  PassHarness t(lp, 2);
  t.queueColumns(true);
  presolve::COLSNG(t.ctx);
  ASSERT_EQ(t.host.statusCode, 0);
  EXPECT_EQ(t.colStatus(1), -4);
  if (c.survivorCost == 0.0)
    EXPECT_EQ(t.cost(2), 0.0);
  else
    EXPECT_NEAR(t.cost(2), c.survivorCost, 1e-6 * std::fabs(c.survivorCost));

  const presolve_test::RoundTrip rt = presolve_test::roundTrip(lp, PRESOLVE_COL_SINGLETONS);
  ASSERT_TRUE(rt.solved) << "the reduced problem has no optimum";
  EXPECT_TRUE(presolve_test::isOptimalFor(lp, rt.full, 1e-7));
  // x2 = 0 is optimal in every case: the objective there is c1 / a1.
  EXPECT_NEAR(presolve_test::objectiveOf(lp, rt.full), c.c1 / c.a1, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Residues, CostTransfer,
    ::testing::Values(TransferCase{"ThreeTenths", 1.0, 0.1, 3.0, 0.3, 0.0},
                      TransferCase{"SevenTenths", 1.0, 0.1, 7.0, 0.7, 0.0},
                      TransferCase{"NegativePivot", -1.0, -0.1, 3.0, 0.3, 0.0},
                      TransferCase{"ResidueOf1e14", 1.0, 1.297, 9.0, 11.673 + 1e-14, 0.0},
                      TransferCase{"ExactZero", 1.0, 0.5, 2.0, 1.0, 0.0},
                      TransferCase{"SmallRealCostStays", 1.0, 0.1, 3.0, 0.3 + 1e-9, 1e-9}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace residue
