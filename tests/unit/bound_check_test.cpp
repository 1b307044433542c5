// BNDCHK: bound propagation, fixing through one side, the three modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dual_pass_harness.h"

namespace {

using dual_pass::kInf;
using dual_pass::LpData;
using dual_pass::PassHarness;

constexpr int kPass = 6;

struct BoundRun {
  BoundRun(const LpData& lp, int mode) : t(lp, kPass, mode) {}
  void run() {
    int budget = t.host.params.boundSweeps;
    presolve::BNDCHK(t.ctx, budget);
  }
  PassHarness t;
};

// One row over x (column 1) and y (column 2) with the given bounds.
LpData oneRow(double rowLower, double rowUpper, double xl, double xu, double yl, double yu) {
  LpData lp;
  lp.m = 1;
  lp.n = 2;
  lp.entries = {{1, 1, 1.0}, {1, 2, 1.0}};
  lp.cost = {1.0, 1.0};
  lp.colLower = {xl, yl};
  lp.colUpper = {xu, yu};
  lp.rowLower = {rowLower};
  lp.rowUpper = {rowUpper};
  return lp;
}

TEST(BoundCheck, ModesTreatTightenedBoundsDifferently) {
  // x + y <= 1 with x, y in [0, 5]: both upper bounds are implied at 1.
  // Mode 1 gives them back like mode 0: no record would let postsolve move
  // a reduced cost off a kept bound.
  struct Case {
    int mode;
    double upperAfter;
    const char* line;
  };
  const Case cases[] = {
      {0, 5.0, "BNDCHK:    0 columns,    0 bnds tightened"},
      {1, 5.0, "BNDCHK:    0 columns,    0 bnds tightened"},
      {2, kInf, "BNDCHK:    0 columns,    2 bnds relaxed"},
  };
  for (const Case& c : cases) {
    BoundRun b(oneRow(-kInf, 1.0, 0.0, 5.0, 0.0, 5.0), c.mode);
    b.run();
    EXPECT_EQ(b.t.host.statusCode, 0) << "mode " << c.mode;
    EXPECT_EQ(b.t.upper(1), c.upperAfter) << "mode " << c.mode;
    EXPECT_EQ(b.t.upper(2), c.upperAfter) << "mode " << c.mode;
    EXPECT_EQ(b.t.lower(1), 0.0) << "mode " << c.mode;
    EXPECT_EQ(b.t.host.lines, std::vector<std::string>{c.line}) << "mode " << c.mode;
  }
}

TEST(BoundCheck, EqualityRowInModeTwoLosesTheUpperBoundsItImplies) {
  // x + y = 2 with x in [0, 5] and y in [1, 3]: the propagation gives x <= 1
  // and y <= 2; in mode 2 the tightened upper bounds go, since the row and the
  // lower bounds keep them.
  BoundRun b(oneRow(2.0, 2.0, 0.0, 5.0, 1.0, 3.0), 2);
  b.run();
  EXPECT_EQ(b.t.lower(1), 0.0);
  EXPECT_EQ(b.t.upper(1), kInf);
  EXPECT_EQ(b.t.lower(2), 1.0);
  EXPECT_EQ(b.t.upper(2), kInf);
  EXPECT_TRUE(b.t.host.hasLine("BNDCHK:    0 columns,    2 bnds relaxed"));
}

// Row 1: x >= rowLower1 alone; row 2: x + y <= 10; x in [0, 5], y in [0, 10].
LpData singletonRowAndPartner(double rowLower1, double cost1) {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1.0}, {2, 1, 1.0}, {2, 2, 1.0}};
  lp.cost = {cost1, 1.0};
  lp.colLower = {0.0, 0.0};
  lp.colUpper = {5.0, 10.0};
  lp.rowLower = {rowLower1, -kInf};
  lp.rowUpper = {kInf, 10.0};
  return lp;
}

TEST(BoundCheck, ColumnFixedThroughOneSideTakesItsTightSingletonRow) {
  // Row 1 raises x's lower bound to its upper bound 5: x is fixed, and row 1,
  // tight at 5, leaves with it to take x's reduced cost in postsolve.
  BoundRun b(singletonRowAndPartner(5.0, 1.0), 0);
  b.run();
  const int n = b.t.n();
  EXPECT_EQ(b.t.host.stack(), (std::vector<int>{n + 1, 1}));
  EXPECT_EQ(b.t.colStatus(1), -8);
  EXPECT_EQ(b.t.lower(1), 5.0);
  EXPECT_EQ(b.t.upper(1), 0.0);  // the old lower bound: entries inverted
  EXPECT_EQ(b.t.rowStatus(1), -13 - 1);
  EXPECT_EQ(b.t.rowLower(1), 1.0);  // x's lower bound was raised
  EXPECT_EQ(b.t.rowUpper(1), 0.0);
  EXPECT_EQ(b.t.rowShift(1), 0.0);  // the row left before x
  EXPECT_EQ(b.t.rowShift(2), -5.0);
  EXPECT_EQ(b.t.host.objConst, 5.0);
  EXPECT_EQ(b.t.colStatus(2), 0);
  EXPECT_EQ(b.t.upper(2), 10.0);  // tightened to 5, given back in mode 0
  EXPECT_TRUE(b.t.host.hasLine("BNDCHK:    1 columns,    1 bnds tightened"));
}

TEST(BoundCheck, ColumnFixedThroughOneSidePostsolvesToAnOptimum) {
  // Only row 1 and x: the presolve empties the problem, and postsolve must
  // give row 1 the dual that x's cost needs at x's upper bound (cost 2), or
  // none (cost -2).
  for (double cost : {2.0, -2.0}) {
    LpData lp;
    lp.m = 1;
    lp.n = 1;
    lp.entries = {{1, 1, 1.0}};
    lp.cost = {cost};
    lp.colLower = {0.0};
    lp.colUpper = {5.0};
    lp.rowLower = {5.0};
    lp.rowUpper = {kInf};
    dual_pass::HostArrays h(lp);
    h.presolve(PRESOLVE_BOUND_CHECK);
    ASSERT_EQ(h.statusCode, PRESOLVE_STATUS_EMPTY) << "cost " << cost;
    const presolve_test::FullSolution full = dual_pass::postsolveEmptied(h);
    EXPECT_TRUE(presolve_test::isOptimalFor(lp, full)) << "cost " << cost;
  }
}

TEST(BoundCheck, ColumnsWithoutADualReceiverAreNotFixed) {
  // x + y >= 6, x in [0, 5], y in [0, 1]: propagation gives x >= 5 and y >= 1,
  // but no row could take their reduced costs in postsolve (the row is a
  // forcing row for the activity check, which records its dual).  With a
  // singleton row x >= 1 that is not tight at 5 the same holds.
  struct Case {
    const char* name;
    bool withLooseSingleton;
    int mode;
    double xLower, yLower;
    const char* line;
  };
  const Case cases[] = {
      {"mode 0 gives the bounds back", false, 0, 0.0, 0.0,
       "BNDCHK:    0 columns,    0 bnds tightened"},
      {"mode 1 gives them back too", false, 1, 0.0, 0.0,
       "BNDCHK:    0 columns,    0 bnds tightened"},
      {"loose singleton row", true, 0, 0.0, 0.0, "BNDCHK:    0 columns,    0 bnds tightened"},
  };
  for (const Case& c : cases) {
    LpData lp = oneRow(6.0, kInf, 0.0, 5.0, 0.0, 1.0);
    if (c.withLooseSingleton) {
      lp.m = 2;
      lp.entries.push_back({2, 1, 1.0});
      lp.rowLower.push_back(1.0);
      lp.rowUpper.push_back(kInf);
    }
    BoundRun b(lp, c.mode);
    b.run();
    EXPECT_EQ(b.t.host.elimCount, 0) << c.name;
    EXPECT_EQ(b.t.lower(1), c.xLower) << c.name;
    EXPECT_EQ(b.t.lower(2), c.yLower) << c.name;
    EXPECT_EQ(b.t.upper(1), 5.0) << c.name;
    EXPECT_TRUE(b.t.host.hasLine(c.line)) << c.name;
  }
}

TEST(BoundCheck, IntegerColumnsGetIntegralBounds) {
  // Integer x in [0, 10] with singleton rows x >= lo and x <= up: the implied
  // bounds are rounded inwards (with the tolerance), so 3.2 and 3.8 cross
  // (no integer between them), while 2.0000000001 rounds to 2 and meets 2.5
  // rounded to 2.  A continuous x never crosses.
  struct Case {
    const char* name;
    double lo, up;
    int type;
    int status;
  };
  const Case cases[] = {
      {"no integer in [3.2, 3.8]", 3.2, 3.8, 2, 4},
      {"2.0000000001 rounds to 2", 2.0000000001, 2.5, 2, 0},
      {"continuous", 3.2, 3.8, 0, 0},
  };
  for (const Case& c : cases) {
    LpData lp;
    lp.m = 2;
    lp.n = 1;
    lp.entries = {{1, 1, 1.0}, {2, 1, 1.0}};
    lp.cost = {1.0};
    lp.colLower = {0.0};
    lp.colUpper = {10.0};
    lp.rowLower = {c.lo, -kInf};
    lp.rowUpper = {kInf, c.up};
    lp.colType = {c.type};
    BoundRun b(lp, 0);
    b.run();
    EXPECT_EQ(b.t.host.statusCode, c.status) << c.name;
    if (c.status == 4) {
      EXPECT_EQ(b.t.ctx.queueCount, -1) << c.name;
    }
  }
}

TEST(BoundCheck, InfeasibleRowStopsInItsColumn) {
  // x + y >= 6 with x, y in [0, 2]: the implied lower bound 4 crosses 2 even
  // after the full recomputation.  The heap sort puts y (equal length) first.
  BoundRun b(oneRow(6.0, kInf, 0.0, 2.0, 0.0, 2.0), 1);
  b.run();
  EXPECT_EQ(b.t.host.statusCode, 4);
  EXPECT_EQ(b.t.ctx.queueCount, -2);
  EXPECT_EQ(b.t.host.lines.size(), 1u);
}

TEST(BoundCheck, DriftedActivityIsRecomputedBeforeDeclaringInfeasibility) {
  // Row 1 (x >= 5 alone) is feasible, but its largest activity has drifted
  // by -1: x's implied lower bound seems to be 6 > 5.  The full
  // recomputation removes the drift and x is fixed at 5 as usual.
  BoundRun b(singletonRowAndPartner(5.0, 1.0), 0);
  b.t.ctx.maxActivity[1] -= 1.0;
  b.run();
  EXPECT_EQ(b.t.host.statusCode, 0);
  EXPECT_EQ(b.t.colStatus(1), -8);
  EXPECT_EQ(b.t.lower(1), 5.0);
}

TEST(BoundCheck, DriftedRowActivityDoesNotStopAFeasibleProblem) {
  // x + y <= 10 with x, y in [0, 1] implies nothing; a drift of +20 in the
  // smallest activity makes the row look infeasible at the row check.
  BoundRun b(oneRow(-kInf, 10.0, 0.0, 1.0, 0.0, 1.0), 0);
  b.t.ctx.minActivity[1] += 20.0;
  b.t.ctx.minInfCount[1] = 0;
  b.run();
  EXPECT_EQ(b.t.host.statusCode, 0);
  EXPECT_EQ(b.t.upper(1), 1.0);
}

TEST(BoundCheck, ColumnTightenedToAPointFromBothSidesIsNotFixed) {
  // Row 1: x + y <= 1, row 2: x - y >= 1, x, y in [0, 5]: x ends in [1, 1]
  // through both sides and stays (its bounds given back in mode 0).
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1.0}, {1, 2, 1.0}, {2, 1, 1.0}, {2, 2, -1.0}};
  lp.cost = {1.0, 1.0};
  lp.colLower = {0.0, 0.0};
  lp.colUpper = {5.0, 5.0};
  lp.rowLower = {-kInf, 1.0};
  lp.rowUpper = {1.0, kInf};
  BoundRun b(lp, 0);
  b.run();
  EXPECT_EQ(b.t.host.statusCode, 0);
  EXPECT_EQ(b.t.colStatus(1), 0);
  EXPECT_EQ(b.t.lower(1), 0.0);
  EXPECT_EQ(b.t.upper(1), 5.0);
}

TEST(BoundCheck, ModeTwoRemovesBoundsTheRowsImply) {
  // x - y <= 0 with x, y in [0, 1]: x <= y <= 1 and y >= x >= 0, so x's
  // upper and y's lower bound are implied and leave.
  LpData lp = oneRow(-kInf, 0.0, 0.0, 1.0, 0.0, 1.0);
  lp.entries[1].value = -1.0;
  BoundRun b(lp, 2);
  b.run();
  EXPECT_EQ(b.t.lower(1), 0.0);
  EXPECT_EQ(b.t.upper(1), kInf);
  EXPECT_EQ(b.t.lower(2), -kInf);
  EXPECT_EQ(b.t.upper(2), 1.0);
}

TEST(BoundCheck, ModeTwoRemovesOnlyBoundsTheRowsImplyFirmly) {
  // Each case: a tiny LP, and which bounds mode 2 may remove.  A bound goes
  // only where the rows still in the problem imply it without any other
  // removed bound, through a coefficient that is not tiny against its row,
  // and where the solver's tolerance on the row does not grow far beyond the
  // column's own.
  struct Case {
    const char* name;
    LpData lp;
    std::vector<double> lower, upper;  // expected, per column
  };
  std::vector<Case> cases;
  {
    // x = y (two rows x - y <= 0 and y - x <= 0), both in [0, 5]: x's upper
    // bound is implied through y's and y's through x's.  Removing both would
    // free the pair; x keeps its upper bound, y its lower one.
    LpData lp;
    lp.m = 2;
    lp.n = 2;
    lp.entries = {{1, 1, 1.0}, {1, 2, -1.0}, {2, 1, -1.0}, {2, 2, 1.0}};
    lp.cost = {-1.0, 0.0};
    lp.colLower = {0.0, 0.0};
    lp.colUpper = {5.0, 5.0};
    lp.rowLower = {-kInf, -kInf};
    lp.rowUpper = {0.0, 0.0};
    cases.push_back({"circular pair", lp, {-kInf, 0.0}, {5.0, kInf}});
  }
  {
    // 1e-9 x + y <= 1 with x in [0, 1e9], y in [0, 1]: x <= 1e9 follows only
    // through the tiny coefficient; a point within the tolerance on the row
    // may put x far beyond it.  y's upper bound goes.
    LpData lp = oneRow(-kInf, 1.0, 0.0, 1e9, 0.0, 1.0);
    lp.entries[0].value = 1e-9;
    cases.push_back({"tiny coefficient", lp, {0.0, 0.0}, {1e9, kInf}});
  }
  {
    // x + y <= 1000 with x in [0, 1], y in [999, 2000]: x <= 1 is implied
    // exactly, but the row's tolerance is a thousand times x's own.  y's
    // upper bound, far above the 1000 the row implies, goes.
    cases.push_back(
        {"large row", oneRow(-kInf, 1000.0, 0.0, 1.0, 999.0, 2000.0), {0.0, 999.0}, {1.0, kInf}});
  }
  {
    // x + y <= 1 with x, y in [0, 1]: both upper bounds are implied firmly
    // through the other column's lower bound, which stays.
    cases.push_back(
        {"plain row", oneRow(-kInf, 1.0, 0.0, 1.0, 0.0, 1.0), {0.0, 0.0}, {kInf, kInf}});
  }
  for (const Case& c : cases) {
    BoundRun b(c.lp, 2);
    b.run();
    EXPECT_EQ(b.t.host.statusCode, 0) << c.name;
    for (int j = 1; j <= c.lp.n; ++j) {
      EXPECT_EQ(b.t.lower(j), c.lower[j - 1]) << c.name << ", column " << j;
      EXPECT_EQ(b.t.upper(j), c.upper[j - 1]) << c.name << ", column " << j;
    }
  }
}

TEST(BoundCheck, ModeTwoKeepsTheOptimumOfCircularPairs) {
  // x = y through two inequalities, x in [0, 5], y in [0, 4], maximising x:
  // the propagation tightens x <= 4 through y; whatever mode 2 removes, the
  // reduced LP keeps the optimum 4.
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1.0}, {1, 2, -1.0}, {2, 1, -1.0}, {2, 2, 1.0}};
  lp.cost = {-1.0, 0.0};
  lp.colLower = {0.0, 0.0};
  lp.colUpper = {5.0, 4.0};
  lp.rowLower = {-kInf, -kInf};
  lp.rowUpper = {0.0, 0.0};
  const tiny_lp::Solution original = tiny_lp::solve(tiny_lp::fromLpData(lp));
  ASSERT_EQ(original.outcome, tiny_lp::Outcome::kOptimal);
  for (int mode : {0, 1, 2}) {
    dual_pass::HostArrays h(lp);
    h.presolve(PRESOLVE_BOUND_CHECK, mode);
    EXPECT_EQ(h.statusCode, 0) << "mode " << mode;
    const tiny_lp::Solution after = tiny_lp::solve(tiny_lp::reducedProblem(h));
    ASSERT_EQ(after.outcome, tiny_lp::Outcome::kOptimal) << "mode " << mode;
    EXPECT_NEAR(after.value, original.value, 1e-9) << "mode " << mode;
  }
}

TEST(BoundCheck, SummaryLineEvenWhenNothingChanges) {
  BoundRun b(oneRow(-kInf, 100.0, 0.0, 1.0, 0.0, 1.0), 0);
  b.run();
  EXPECT_EQ(b.t.host.lines, std::vector<std::string>{"BNDCHK:    0 columns,    0 bnds tightened"});
}

TEST(BoundCheck, RowsAreOrderedShortColumnsFirst) {
  // Row 1 holds x1 (three entries), x2 (one), x3 (two): the pass leaves the
  // row's entries ordered by ascending column length, values moving along.
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {2, 1, 1.0}, {3, 1, 1.0}, {1, 2, 2.0}, {1, 3, 3.0}, {2, 3, 1.0}};
  lp.cost = {1.0, 1.0, 1.0};
  lp.colLower = {0.0, 0.0, 0.0};
  lp.colUpper = {1.0, 1.0, 1.0};
  lp.rowLower = {-kInf, -kInf, -kInf};
  lp.rowUpper = {100.0, 100.0, 100.0};
  BoundRun b(lp, 0);
  b.run();
  const int first = b.t.ctx.rowBeg[1];
  EXPECT_EQ(b.t.ctx.colIndex[first], 2);
  EXPECT_EQ(b.t.ctx.colIndex[first + 1], 3);
  EXPECT_EQ(b.t.ctx.colIndex[first + 2], 1);
  EXPECT_EQ(b.t.ctx.rowValue[first], 2.0);
  EXPECT_EQ(b.t.ctx.rowValue[first + 1], 3.0);
  EXPECT_EQ(b.t.ctx.rowValue[first + 2], 1.0);
}

TEST(BoundCheck, RandomLpsKeepTheirOptimum) {
  for (int mode : {0, 1, 2}) {
    const int reduced = dual_pass::checkRandomLps(PRESOLVE_BOUND_CHECK, mode, 600,
                                                  41u + static_cast<unsigned>(mode));
    EXPECT_GT(reduced, 5) << "mode " << mode;
  }
}

TEST(BoundCheck, RandomLpsKeepTheirOptimumWithAllDualPasses) {
  const int mask =
      PRESOLVE_COL_SINGLETONS | PRESOLVE_CHEAP_DUAL | PRESOLVE_DUAL_CHECK | PRESOLVE_BOUND_CHECK;
  for (int mode : {0, 1, 2}) {
    const int reduced =
        dual_pass::checkRandomLps(mask, mode, 600, 51u + static_cast<unsigned>(mode));
    EXPECT_GT(reduced, 100) << "mode " << mode;
  }
}

// x - y >= rowLower with x, y in [1e7, 1e7 + 1]: the largest activity, 1, is
// the difference of terms of 1e7.  A miss of 0.15 is within the tolerance of
// those terms: the bounds stay and nothing stops.  A miss of 4 still proves
// infeasibility.
TEST(BoundCheck, CrossingWithinTheTermsOfTheRowIsNoProof) {
  struct Case {
    const char* name;
    double rowLower;
    int status;
  };
  for (const Case& c : {Case{"within", 1.15, 0}, Case{"beyond", 5.0, 4}}) {
    LpData lp = oneRow(c.rowLower, kInf, 1e7, 1e7 + 1, 1e7, 1e7 + 1);
    lp.entries[1].value = -1.0;
    BoundRun b(lp, 1);
    b.run();
    EXPECT_EQ(b.t.host.statusCode, c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(b.t.lower(1), 1e7) << c.name;
      EXPECT_EQ(b.t.upper(2), 1e7 + 1) << c.name;
    }
  }
}

}  // namespace

// Bounds close up only within rounding.  A tolerance relative to the bound
// reaches whole units at large magnitudes: x4 in [-2000000003, -1999999999]
// was fixed at -2000000001, which makes x0 - 2 x4 = 3e9 and -x0 + 2 x2 <= 7e9
// with x2 >= 3e9 infeasible (x4 <= -2000000002 is needed).  The same column
// at magnitude 1 with a range of 4e-9 does close up.
TEST(BoundCheck, BoundsApartByWholeUnitsAtLargeMagnitudesStayApart) {
  struct Case {
    double scale, width;
    bool fixed;
  };
  for (const Case& c : {Case{1e9, 4.0, false}, Case{1.0, 4e-9, true}}) {
    LpData lp;
    lp.m = 2;
    lp.n = 3;  // x0, x2, x4
    lp.entries = {{1, 1, 1.0}, {1, 3, -2.0}, {2, 1, -1.0}, {2, 2, 2.0}};
    lp.cost = {0.0, 0.0, 0.0};
    lp.colLower = {-11 * c.scale, 3 * c.scale, -2 * c.scale - c.width / 2 - c.width / 4};
    lp.colUpper = {kInf, kInf, -2 * c.scale + c.width / 4};
    lp.rowLower = {3 * c.scale, -kInf};
    lp.rowUpper = {3 * c.scale, 7 * c.scale};
    BoundRun b(lp, 0);
    b.run();
    EXPECT_EQ(b.t.host.elimCount > 0, c.fixed) << c.scale;
    if (!c.fixed) {
      EXPECT_EQ(b.t.lower(3), lp.colLower[2]);
      EXPECT_EQ(b.t.upper(3), lp.colUpper[2]);
    }
  }
}
