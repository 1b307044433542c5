// CHEPDU: columns dominated by the signs of their entries and their cost.
#include <gtest/gtest.h>

#include <vector>

#include "dual_pass_harness.h"

namespace {

using dual_pass::kInf;
using dual_pass::LpData;
using dual_pass::PassHarness;

constexpr int kPass = 4;

// Column 1 (cost c, bounds [0, u]) in rows 1 and 2 with coefficients a1, a2;
// column 2 in both rows keeps them non-singleton.  Row sides: 'L' only a
// lower side (>= 1), 'U' only an upper side (<= 4), 'E' equality, 'R' range.
LpData twoRowColumn(double c, double u, double a1, double a2, char side1, char side2) {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, a1}, {2, 1, a2}, {1, 2, 1.0}, {2, 2, 1.0}};
  lp.cost = {c, 1.0};
  lp.colLower = {0.0, 0.0};
  lp.colUpper = {u, 3.0};
  for (char side : {side1, side2}) {
    lp.rowLower.push_back(side == 'U' ? -kInf : 1.0);
    lp.rowUpper.push_back(side == 'L' ? kInf : side == 'R' ? 4.0 : side == 'E' ? 1.0 : 4.0);
  }
  return lp;
}

struct UntouchedCase {
  const char* name;
  double cost, a1, a2;
  char side1, side2;
};

TEST(CheapDualCheck, ColumnsThatAreNotDominatedStay) {
  const UntouchedCase cases[] = {
      {"cost opposes the free direction", 2.0, 1.0, 1.0, 'L', 'L'},
      {"equality row", -2.0, 1.0, 1.0, 'L', 'E'},
      {"ranged row", -2.0, 1.0, 1.0, 'R', 'L'},
      {"mixed directions", -2.0, 1.0, -1.0, 'L', 'L'},
      {"mixed sides", 0.0, 1.0, 1.0, 'L', 'U'},
  };
  for (const UntouchedCase& c : cases) {
    PassHarness t(twoRowColumn(c.cost, 5.0, c.a1, c.a2, c.side1, c.side2), kPass);
    t.ctx.queueCount = 0;
    t.ctx.enqueue(1);
    presolve::CHEPDU(t.ctx);
    EXPECT_EQ(t.host.elimCount, 0) << c.name;
    EXPECT_EQ(t.colStatus(1), 0) << c.name;
    EXPECT_TRUE(t.host.lines.empty()) << c.name;
  }
}

TEST(CheapDualCheck, NegativeCostWithLowerSidedRowsGoesToUpperBound) {
  // d = +1 (raising x1 only helps rows 1 and 2), cost -2: x1 := 5.
  PassHarness t(twoRowColumn(-2.0, 5.0, 1.0, 2.0, 'L', 'L'), kPass);
  t.ctx.queueCount = 0;
  t.ctx.enqueue(1);
  presolve::CHEPDU(t.ctx);
  EXPECT_EQ(t.host.stack(), std::vector<int>{1});
  EXPECT_EQ(t.colStatus(1), -6);
  // Record: lower = the value, upper = the old lower bound.
  EXPECT_EQ(t.lower(1), 5.0);
  EXPECT_EQ(t.upper(1), 0.0);
  EXPECT_EQ(t.rowShift(1), -5.0);
  EXPECT_EQ(t.rowShift(2), -10.0);
  EXPECT_EQ(t.host.objConst, -10.0);
  EXPECT_EQ(t.ctx.rowMark[1], kPass);
  EXPECT_EQ(t.ctx.rowMark[2], kPass);
  EXPECT_TRUE(t.host.hasLine("CHEPDU:    1 columns,    0 rows removed"));
  EXPECT_EQ(t.activityMismatch(), "");
}

TEST(CheapDualCheck, PositiveCostWithUpperSidedRowsGoesToLowerBound) {
  LpData lp = twoRowColumn(2.0, 5.0, 1.0, 3.0, 'U', 'U');
  lp.colLower[0] = 1.0;
  PassHarness t(lp, kPass);
  t.ctx.queueCount = 0;
  t.ctx.enqueue(1);
  presolve::CHEPDU(t.ctx);
  EXPECT_EQ(t.colStatus(1), -6);
  EXPECT_EQ(t.lower(1), 1.0);
  EXPECT_EQ(t.upper(1), 5.0);  // unchanged
  EXPECT_EQ(t.rowShift(2), -3.0);
  EXPECT_EQ(t.host.objConst, 2.0);
  EXPECT_EQ(t.activityMismatch(), "");
}

TEST(CheapDualCheck, NonzeroCostTowardsInfiniteBoundIsDualInfeasible) {
  PassHarness t(twoRowColumn(-2.0, kInf, 1.0, 2.0, 'L', 'L'), kPass);
  t.ctx.queueCount = 0;
  t.ctx.enqueue(1);
  presolve::CHEPDU(t.ctx);
  EXPECT_EQ(t.host.statusCode, 3);
  EXPECT_EQ(t.ctx.queueCount, -1);
  // The summary comes before the stop, with the column counted.
  EXPECT_TRUE(t.host.hasLine("CHEPDU:    1 columns,    0 rows removed"));
}

TEST(CheapDualCheck, ZeroCostColumnAtInfiniteBoundTakesItsRows) {
  // x1 >= 0 has negative entries in two rows with only an upper side: raising
  // x1 helps both, and with zero cost and no upper bound it satisfies them.
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, -1.0}, {2, 1, -2.0}, {1, 2, 1.0}, {2, 3, 1.0}, {3, 2, 1.0}, {3, 3, 1.0}};
  lp.cost = {0.0, 1.0, 1.0};
  lp.colLower = {0.0, 0.0, 0.0};
  lp.colUpper = {kInf, 2.0, 2.0};
  lp.rowLower = {-kInf, -kInf, 1.0};
  lp.rowUpper = {0.0, 1.0, 3.0};
  lp.rowShift = {0.5, 0.0, 0.0};
  PassHarness t(lp, kPass);
  t.ctx.queueCount = 0;
  t.ctx.enqueue(1);
  presolve::CHEPDU(t.ctx);
  EXPECT_EQ(t.host.statusCode, 0);
  EXPECT_EQ(t.host.stack(), (std::vector<int>{1, t.n() + 1, t.n() + 2}));
  EXPECT_EQ(t.colStatus(1), -6);
  EXPECT_EQ(t.rowStatus(1), -6);
  EXPECT_EQ(t.rowStatus(2), -6);
  EXPECT_EQ(t.rowStatus(3), 0);
  // Bounds and shifts unchanged; the other columns were listed as changed and
  // looked at again in the same pass (only the ranged row 3 is left to them).
  EXPECT_EQ(t.lower(1), 0.0);
  EXPECT_EQ(t.upper(1), kInf);
  EXPECT_EQ(t.rowShift(1), 0.5);
  EXPECT_EQ(t.ctx.colMark[2], kPass);
  EXPECT_EQ(t.ctx.colMark[3], kPass);
  EXPECT_EQ(t.ctx.queueCount, 0);
  EXPECT_EQ(t.colStatus(2), 0);
  EXPECT_TRUE(t.host.hasLine("CHEPDU:    1 columns,    2 rows removed"));
}

TEST(CheapDualCheck, EmptyColumnGoesToTheBoundItsCostPicks) {
  struct Case {
    const char* name;
    double cost, lower, upper;
    double recordedLower, recordedUpper;
    int status;
  };
  const Case cases[] = {
      {"zero cost, finite upper: lower", 0.0, 1.0, 5.0, 1.0, 5.0, 0},
      {"zero cost, infinite upper: upper, bounds kept", 0.0, 1.0, kInf, 1.0, kInf, 0},
      {"negative cost: upper", -1.0, 1.0, 5.0, 5.0, 1.0, 0},
      {"positive cost, infinite lower", 1.0, -kInf, 5.0, -kInf, 5.0, 3},
  };
  for (const Case& c : cases) {
    LpData lp;
    lp.m = 1;
    lp.n = 2;
    lp.entries = {{1, 2, 1.0}};
    lp.cost = {c.cost, 0.0};
    lp.colLower = {c.lower, 0.0};
    lp.colUpper = {c.upper, 1.0};
    lp.rowLower = {0.0};
    lp.rowUpper = {1.0};
    PassHarness t(lp, kPass);
    t.ctx.queueCount = 0;
    t.ctx.enqueue(1);
    presolve::CHEPDU(t.ctx);
    EXPECT_EQ(t.host.statusCode, c.status) << c.name;
    if (c.status != 0) continue;
    EXPECT_EQ(t.colStatus(1), -6) << c.name;
    EXPECT_EQ(t.lower(1), c.recordedLower) << c.name;
    EXPECT_EQ(t.upper(1), c.recordedUpper) << c.name;
    EXPECT_EQ(t.rowShift(1), 0.0) << c.name;
  }
}

TEST(CheapDualCheck, TinyEntriesIgnoredForDirectionButTheirRowsAreTouched) {
  // Row 2 is an equality, but x1's entry there is 1e-16: only row 1 decides.
  LpData lp = twoRowColumn(3.0, 5.0, -1.0, 1e-16, 'L', 'E');
  lp.colLower[0] = 2.0;
  PassHarness t(lp, kPass);
  t.ctx.queueCount = 0;
  t.ctx.enqueue(1);
  presolve::CHEPDU(t.ctx);
  EXPECT_EQ(t.colStatus(1), -6);
  EXPECT_EQ(t.lower(1), 2.0);
  EXPECT_EQ(t.rowShift(1), 2.0);
  EXPECT_EQ(t.ctx.rowMark[2], kPass);
  EXPECT_EQ(t.rowStatus(2), 0);
}

TEST(CheapDualCheck, KeptColumnsAreSkippedIntegerColumnsAreNot) {
  for (int type : {1, 2, 3}) {
    LpData lp = twoRowColumn(-2.0, 5.0, 1.0, 2.0, 'L', 'L');
    lp.colType = {type, 0};
    PassHarness t(lp, kPass);
    t.ctx.queueCount = 0;
    t.ctx.enqueue(1);
    presolve::CHEPDU(t.ctx);
    EXPECT_EQ(t.colStatus(1), (type & 1) != 0 ? 0 : -6) << "type " << type;
  }
}

TEST(CheapDualCheck, RandomLpsKeepTheirOptimum) {
  const int reduced = dual_pass::checkRandomLps(PRESOLVE_CHEAP_DUAL, 0, 600, 21u);
  EXPECT_GT(reduced, 30);
}

}  // namespace

TEST(CheapDualCheck, CostResidueAtAnInfiniteBoundCountsAsZero) {
  // Earlier cost transfers leave residues like -3.5e-15 on costs that are 0.
  // Such a column at an infinite bound takes its rows with it like a zero-cost
  // column; a cost beyond the feasibility tolerance still stops the presolve.
  struct Case {
    double cost;
    int status;
    int rowStatus;
  };
  for (const Case& c : {Case{-3.5e-15, 0, -6}, Case{-1e-9, 0, -6}, Case{-1e-6, 3, 0}}) {
    PassHarness t(twoRowColumn(c.cost, kInf, 1.0, 2.0, 'L', 'L'), kPass);
    t.ctx.queueCount = 0;
    t.ctx.enqueue(1);
    presolve::CHEPDU(t.ctx);
    EXPECT_EQ(t.host.statusCode, c.status) << "cost " << c.cost;
    EXPECT_EQ(t.rowStatus(1), c.rowStatus) << "cost " << c.cost;
  }
}
