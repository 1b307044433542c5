// Postsolve (kt_pstsol) on hand-made records: each case is a small full
// problem whose optimum is known, the record a pass leaves for it, and the
// solver's answer for the reduced problem.  The result is checked against the
// optimality conditions of the full problem and, where it matters, against
// the values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "support/postsolve_record.h"
#include "support/solution_check.h"

using presolve_test::Entry;
using presolve_test::FullSolution;
using presolve_test::isConsistentBasis;
using presolve_test::isOptimalFor;
using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::makeLp;
using presolve_test::PostsolveRecord;

namespace {

// ---------------------------------------------------------------------------
// Items not on the stack.

// min x1 + 2 x2 + 3 x3 + 5 x4
//   r1: x1 + x2 + x4 >= 1      r2: x1 + 2 x3 <= 10
//   r3: x2 + x3 free            r4: x1 - x2 <= 3
// x3 fixed at 2 by the driver, r3 dropped by the driver, x4 and r4 removed
// without a record.  Optimum x = (1, 0, 2, 0), duals (1, 0, 0, 0).
LpData emptyStackLp() {
  return makeLp(4, 4,
                {{1, 1, 1},
                 {1, 2, 1},
                 {1, 4, 1},
                 {2, 1, 1},
                 {2, 3, 2},
                 {3, 2, 1},
                 {3, 3, 1},
                 {4, 1, 1},
                 {4, 2, -1}},
                {1, 2, 3, 5}, {0, 0, 2, 0}, {10, 10, 2, 10}, {1, -kInf, -kInf, -kInf},
                {kInf, 10, kInf, 3});
}

PostsolveRecord emptyStackRecord(const LpData& lp) {
  PostsolveRecord rec(lp);
  const int n = lp.n;
  rec.status(3) = -3;
  rec.colRecord(3) = 1;
  rec.rowShift(2) -= 2 * 2.0;  // the driver folded x3 = 2 into its rows
  rec.rowShift(3) -= 1 * 2.0;
  rec.status(n + 3) = -3;
  rec.status(4) = -2;
  rec.status(n + 4) = -2;
  rec.solvedColumn(1, 1.0, 0.0, 1);
  rec.solvedColumn(2, 0.0, 1.0, 0);
  rec.solvedRow(1, 1.0, 0);
  rec.solvedRow(2, 0.0, 1);
  return rec;
}

TEST(PostsolveOffStack, EmptyStackKeepsSolverValuesAndFinishesDriverRemovals) {
  const LpData lp = emptyStackLp();
  PostsolveRecord rec = emptyStackRecord(lp);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_DOUBLE_EQ(s.primal[0], 1.0);
  EXPECT_DOUBLE_EQ(s.primal[2], 2.0);  // driver-fixed column takes its stored value
  EXPECT_DOUBLE_EQ(s.reducedCost[2], 3.0);
  EXPECT_DOUBLE_EQ(s.reducedCost[3], 4.0);  // status -2: from the final duals
  EXPECT_DOUBLE_EQ(s.primal[4 + 1], 5.0);   // r2 = x1 + 2 x3
  EXPECT_DOUBLE_EQ(s.primal[4 + 2], 2.0);   // free row r3 = x2 + x3
  EXPECT_EQ(s.basis, (std::vector<int>{1, 0, 0, 0, 0, 1, 1, 1}));
  // The shifts the driver lowered get the fixed column's contribution back,
  // and the lower bound folded into r1's shift is taken out.
  EXPECT_DOUBLE_EQ(rec.rowShift(1), 0.0);
  EXPECT_DOUBLE_EQ(rec.rowShift(2), 0.0);
  EXPECT_DOUBLE_EQ(rec.rowShift(3), 0.0);
}

TEST(PostsolveOffStack, RemovedRowsStartWithZeroDual) {
  const LpData lp = emptyStackLp();
  PostsolveRecord rec = emptyStackRecord(lp);
  rec.rowDual(3) = 7.0;  // whatever the host left there
  rec.rowDual(4) = -7.0;
  const FullSolution s = rec.run();
  EXPECT_EQ(s.rowDual[2], 0.0);
  EXPECT_EQ(s.rowDual[3], 0.0);
  EXPECT_DOUBLE_EQ(s.reducedCost[3], 4.0);
}

TEST(PostsolveOffStack, NegativeRowFactorReversesTheRow) {
  const LpData lp = makeLp(1, 1, {{1, 1, 1}}, {0}, {0}, {10}, {1}, {5});
  PostsolveRecord rec(lp);
  rec.rowShift(1) = 0.5;
  rec.scaleFactor(1 + 1) = -1.0;
  rec.solvedColumn(1, 2.0, 0.0, 1);
  rec.solvedRow(1, 0.25, 0);
  const FullSolution s = rec.run();
  // Lower bound taken out of the shift first (1.5 - 1), then the sign flips.
  EXPECT_DOUBLE_EQ(rec.rowShift(1), -0.5);
  EXPECT_DOUBLE_EQ(s.rowDual[0], -0.25);
  EXPECT_DOUBLE_EQ(rec.rowLower(1), -5.0);
  EXPECT_DOUBLE_EQ(rec.rowUpper(1), -1.0);
  EXPECT_DOUBLE_EQ(s.primal[1], 2.5);
}

// ---------------------------------------------------------------------------
// C1: fixed columns.

// min -x1 + x2, r1: x1 + x2 >= 2, x1 in [0, 5], x2 in [0, 10]; x1 fixed at
// its upper bound 5, the old lower bound 0 kept in upper[1].
TEST(PostsolveFixedColumn, InvertedSlotsAreExchangedForEveryFixingCode) {
  for (int status : {-3, -7, -8}) {
    SCOPED_TRACE(status);
    const LpData lp = makeLp(1, 2, {{1, 1, 1}, {1, 2, 1}}, {-1, 1}, {0, 0}, {5, 10}, {2}, {kInf});
    PostsolveRecord rec(lp);
    rec.status(1) = status;
    rec.lower(1) = 5.0;
    rec.upper(1) = 0.0;
    rec.rowShift(1) = -5.0;
    rec.push({1});
    rec.solvedColumn(2, 0.0, 1.0, 0);
    rec.solvedRow(1, 0.0, 1);
    const FullSolution s = rec.run();
    EXPECT_TRUE(isOptimalFor(lp, s));
    EXPECT_TRUE(isConsistentBasis(lp, s));
    EXPECT_DOUBLE_EQ(s.primal[0], 5.0);
    EXPECT_DOUBLE_EQ(rec.lower(1), 0.0);
    EXPECT_DOUBLE_EQ(rec.upper(1), 5.0);
    EXPECT_DOUBLE_EQ(s.reducedCost[0], -1.0);
    EXPECT_EQ(s.basis[0], 0);
    EXPECT_DOUBLE_EQ(s.primal[2], 5.0);
    EXPECT_DOUBLE_EQ(rec.rowShift(1), 0.0);  // the folded contribution is given back
  }
}

// ---------------------------------------------------------------------------
// R3: singleton rows.

struct SingletonCase {
  const char* name;
  double coefficient, rowLower, rowUpper, cost;
  bool setUpper;  // the row set the column's upper bound (else its lower)
  double bound;   // the column bound the row implied
  double dual;    // expected row dual
};

// min cost x, one row a x in [rowLower, rowUpper], x in [0, 10]; the row
// left as a bound of x and x sits at that bound with a nonzero reduced cost.
TEST(PostsolveSingletonRow, RowTakesOverTheReducedCost) {
  const SingletonCase cases[] = {
      {"upper from upper side", 2, -kInf, 4, -3, true, 2, -1.5},
      {"upper from lower side", -2, -4, kInf, -3, true, 2, 1.5},
      {"lower from lower side", 2, 4, kInf, 3, false, 2, 1.5},
      {"lower from upper side", -2, -kInf, -4, 3, false, 2, -1.5},
  };
  for (const SingletonCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LpData lp =
        makeLp(1, 1, {{1, 1, c.coefficient}}, {c.cost}, {0}, {10}, {c.rowLower}, {c.rowUpper});
    PostsolveRecord rec(lp);
    rec.status(2) = -14;
    rec.rowUpper(1) = c.setUpper ? c.coefficient : 0.0;
    rec.rowLower(1) = c.setUpper ? 0.0 : c.coefficient;
    (c.setUpper ? rec.upper(1) : rec.lower(1)) = c.bound;
    rec.push({2});
    rec.solvedColumn(1, c.bound, c.cost, 0);
    const FullSolution s = rec.run();
    EXPECT_TRUE(isOptimalFor(lp, s));
    EXPECT_TRUE(isConsistentBasis(lp, s));
    EXPECT_DOUBLE_EQ(s.rowDual[0], c.dual);
    EXPECT_EQ(s.reducedCost[0], 0.0);
    EXPECT_EQ(s.basis, (std::vector<int>{1, 0}));
    EXPECT_DOUBLE_EQ(rec.rowLower(1), 2.0 * c.coefficient);
    EXPECT_DOUBLE_EQ(rec.rowUpper(1), 2.0 * c.coefficient);
  }
}

TEST(PostsolveSingletonRow, ScaledRecordIsDividedByTheColumnFactor) {
  // Stored coefficient 2, column factor 2: the record holds a * s = 4.
  const LpData lp = makeLp(1, 1, {{1, 1, 2}}, {-3}, {0}, {10}, {-kInf}, {4});
  PostsolveRecord rec(lp);
  rec.scaled = 1;
  rec.scaleFactor(1) = 2.0;
  rec.status(2) = -14;
  rec.rowUpper(1) = 4.0;
  rec.rowLower(1) = 0.0;
  rec.upper(1) = 2.0;
  rec.push({2});
  rec.solvedColumn(1, 2.0, -3.0, 0);
  const FullSolution s = rec.run();
  EXPECT_DOUBLE_EQ(s.rowDual[0], -1.5);
  EXPECT_TRUE(isOptimalFor(lp, s));
}

TEST(PostsolveSingletonRow, EqualityFixingItsColumnFollowsTheColumn) {
  // min 3x, 2x = 4: the row fixed x at 2; stack row, then column (-3).
  const LpData lp = makeLp(1, 1, {{1, 1, 2}}, {3}, {0}, {10}, {4}, {4});
  PostsolveRecord rec(lp);
  rec.status(2) = -14;
  rec.rowUpper(1) = 2.0;
  rec.rowLower(1) = 2.0;
  rec.status(1) = -3;
  rec.lower(1) = 2.0;
  rec.upper(1) = 2.0;
  rec.push({2, 1});
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_DOUBLE_EQ(s.primal[0], 2.0);
  EXPECT_DOUBLE_EQ(s.primal[1], 4.0);
  EXPECT_DOUBLE_EQ(s.rowDual[0], 1.5);
  EXPECT_EQ(s.basis, (std::vector<int>{1, 0}));
}

TEST(PostsolveSingletonRow, ColumnFixedWithZeroReducedCostBecomesBasic) {
  // min 0x, 2x = 4 with x free: the row fixed x at 2, inside x's own bounds.
  // The row, at its bound, is the nonbasic one.
  const LpData lp = makeLp(1, 1, {{1, 1, 2}}, {0}, {-kInf}, {kInf}, {4}, {4});
  PostsolveRecord rec(lp);
  rec.status(2) = -14;
  rec.rowUpper(1) = 2.0;
  rec.rowLower(1) = 2.0;
  rec.status(1) = -3;
  rec.lower(1) = 2.0;
  rec.upper(1) = 2.0;
  rec.push({2, 1});
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_EQ(s.basis, (std::vector<int>{1, 0}));
  EXPECT_EQ(s.rowDual[0], 0.0);
}

struct SurvivorCase {
  const char* name;
  double value;
  std::vector<int> basis;  // x, r1
};

// min 0x, r1: 2x >= 4, x in [0, 10]: the row only raised x's lower bound to
// 2 and left; x survived with reduced cost 0.  At the bound from the row,
// the row (then at its own bound) is the nonbasic one; at x's own upper
// bound nothing changes.
TEST(PostsolveSingletonRow, SurvivingColumnWithZeroReducedCost) {
  const SurvivorCase cases[] = {
      {"at the bound the row set", 2.0, {1, 0}},
      {"at its own other bound", 10.0, {0, 1}},
  };
  for (const SurvivorCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LpData lp = makeLp(1, 1, {{1, 1, 2}}, {0}, {0}, {10}, {4}, {kInf});
    PostsolveRecord rec(lp);
    rec.status(2) = -14;
    rec.rowLower(1) = 2.0;
    rec.rowUpper(1) = 0.0;
    rec.lower(1) = 2.0;
    rec.push({2});
    rec.solvedColumn(1, c.value, 0.0, 0);
    const FullSolution s = rec.run();
    EXPECT_TRUE(isOptimalFor(lp, s));
    EXPECT_TRUE(isConsistentBasis(lp, s));
    EXPECT_EQ(s.basis, c.basis);
  }
}

TEST(PostsolveSingletonRow, BothSlotsZeroKeepsDualZero) {
  const LpData lp = makeLp(1, 1, {{1, 1, 2}}, {3}, {0}, {10}, {-kInf}, {40});
  PostsolveRecord rec(lp);
  rec.status(2) = -14;
  rec.rowUpper(1) = 0.0;
  rec.rowLower(1) = 0.0;
  rec.push({2});
  rec.solvedColumn(1, 0.0, 3.0, 0);
  const FullSolution s = rec.run();
  EXPECT_EQ(s.rowDual[0], 0.0);
  EXPECT_DOUBLE_EQ(s.reducedCost[0], 3.0);
  EXPECT_EQ(s.basis, (std::vector<int>{0, 1}));
  EXPECT_EQ(rec.rowLower(1), 0.0);
  EXPECT_EQ(rec.rowUpper(1), 0.0);
  EXPECT_TRUE(isOptimalFor(lp, s));
}

// ---------------------------------------------------------------------------
// R4: duplicate rows.

struct DuplicateCase {
  double sideCode, partnerDual;
  bool moves;
};

// r1 = 2 * r2 over the same columns; r1 left as a duplicate of r2.  Whether
// the partner's dual moves depends only on the side code and the dual's sign.
TEST(PostsolveDuplicateRow, SideCodeDecidesWhichDualMoves) {
  const DuplicateCase cases[] = {
      {0, 1, false},   {0, -1, false},   {1, 1, true},  {1, -1, false},
      {1.5, 1, false}, {1.5, -1, false}, {2, -1, true}, {2, 1, false},
      {3, 1, true},    {3, -1, true},    {3, 0, false},
  };
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.sideCode << " dual " << c.partnerDual);
    const LpData lp = makeLp(2, 2, {{1, 1, 2}, {1, 2, 4}, {2, 1, 1}, {2, 2, 2}}, {1, 1}, {0, 0},
                             {10, 10}, {-kInf, -kInf}, {kInf, kInf});
    PostsolveRecord rec(lp);
    rec.status(2 + 1) = -19 - 2 - 2;
    rec.rowLower(1) = c.sideCode;
    rec.rowUpper(1) = 2.0;
    rec.push({2 + 1});
    rec.solvedColumn(1, 1.0, 0.0, 1);
    rec.solvedColumn(2, 0.5, 0.0, 1);
    rec.solvedRow(2, c.partnerDual, 0);
    const FullSolution s = rec.run();
    if (c.moves) {
      EXPECT_DOUBLE_EQ(s.rowDual[0], c.partnerDual / 2.0);
      EXPECT_EQ(s.rowDual[1], 0.0);
      EXPECT_EQ(s.basis[2], 0);
      EXPECT_EQ(s.basis[3], 1);
    } else {
      EXPECT_EQ(s.rowDual[0], 0.0);
      EXPECT_DOUBLE_EQ(s.rowDual[1], c.partnerDual);
      EXPECT_EQ(s.basis[2], 1);
      EXPECT_EQ(s.basis[3], 0);
    }
    // Both slots end up holding the row's value 2 * 1 + 4 * 0.5.
    EXPECT_DOUBLE_EQ(s.primal[2], 4.0);
    EXPECT_DOUBLE_EQ(rec.rowLower(1), 4.0);
    EXPECT_DOUBLE_EQ(rec.rowUpper(1), 4.0);
  }
}

// min -x - y with r1: 2x + 2y <= 4 (tighter) and r2: x + y <= 3; ROWDUP put
// r1's bound on r2 (r2 <= 2, side code 2).  The solver's negative dual of r2
// belongs to r1 in the full problem.
TEST(PostsolveDuplicateRow, TightenedSideTakesTheDualInTheFullProblem) {
  const LpData lp = makeLp(2, 2, {{1, 1, 2}, {1, 2, 2}, {2, 1, 1}, {2, 2, 1}}, {-1, -1}, {0, 0},
                           {10, 1}, {-kInf, -kInf}, {4, 3});
  PostsolveRecord rec(lp);
  rec.status(2 + 1) = -19 - 2 - 2;
  rec.rowLower(1) = 2;
  rec.rowUpper(1) = 2.0;
  rec.rowUpper(2) = 2.0;
  rec.push({2 + 1});
  rec.solvedColumn(1, 1.0, 0.0, 1);  // x + y = 2 with y at its upper bound 1
  rec.solvedColumn(2, 1.0, 0.0, 0);
  rec.solvedRow(2, -1.0, 0);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_DOUBLE_EQ(s.rowDual[0], -0.5);
}

// The same pair in a scaled problem: the stored rows are the scaled ones
// (ratio 2 between them), the row factors are 3 and 5, and the record holds
// the ratio divided by r2's factor.  The moved dual is the partner's scaled
// dual over the scaled ratio.
TEST(PostsolveDuplicateRow, ScaledRecordMovesTheDualInScaledUnits) {
  const LpData lp = makeLp(2, 2, {{1, 1, 2}, {1, 2, 2}, {2, 1, 1}, {2, 2, 1}}, {-1, -1}, {0, 0},
                           {10, 1}, {-kInf, -kInf}, {4, 3});
  PostsolveRecord rec(lp);
  rec.scaled = 1;
  rec.scaleFactor(2 + 1) = 3.0;
  rec.scaleFactor(2 + 2) = 5.0;
  rec.status(2 + 1) = -19 - 2 - 2;
  rec.rowLower(1) = 2;
  rec.rowUpper(1) = 2.0 / 5.0;
  rec.rowUpper(2) = 2.0;
  rec.push({2 + 1});
  rec.solvedColumn(1, 1.0, 0.0, 1);
  rec.solvedColumn(2, 1.0, 0.0, 0);
  rec.solvedRow(2, -1.0, 0);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_DOUBLE_EQ(s.rowDual[0], -0.5);
  EXPECT_EQ(s.rowDual[1], 0.0);
}

// A pair merged before the first scaling: the record holds the ratio 2 of the
// unscaled rows (r1's factor is then 1), r2 was divided by 4 afterwards.  The
// moved dual is r1's dual, -0.5, in the scaled problem too.
TEST(PostsolveDuplicateRow, PairMergedBeforeScalingMovesTheScaledDual) {
  const double keptFactor = 4.0;
  const LpData scaledLp =
      makeLp(2, 2, {{1, 1, 2}, {1, 2, 2}, {2, 1, 1 / keptFactor}, {2, 2, 1 / keptFactor}}, {-1, -1},
             {0, 0}, {10, 1}, {-kInf, -kInf}, {4, 3 / keptFactor});
  PostsolveRecord rec(scaledLp);
  rec.scaled = 1;
  rec.scaleFactor(2 + 2) = keptFactor;
  rec.status(2 + 1) = -19 - 2 - 2;
  rec.rowLower(1) = 2;
  rec.rowUpper(1) = 2.0;
  rec.rowUpper(2) = 2 / keptFactor;
  rec.push({2 + 1});
  rec.solvedColumn(1, 1.0, 0.0, 1);
  rec.solvedColumn(2, 1.0, 0.0, 0);
  rec.solvedRow(2, -1.0 * keptFactor, 0);
  const FullSolution s = rec.run();
  EXPECT_DOUBLE_EQ(s.rowDual[0], -0.5);
  EXPECT_EQ(s.rowDual[1], 0.0);
  EXPECT_TRUE(isOptimalFor(scaledLp, s));
}

struct ZeroDualCase {
  const char* name;
  double sideCode, keptRowLower, removedRowUpper;
  std::vector<int> basis;  // x, y, r1, r2
};

// min 0, r1: x + y <= u1 left as a duplicate of r2: -x - y >= l2 (ratio
// -1), x = 0, y = 2, and r2 nonbasic at -2 with dual 0.  When r2's bound -2
// came from r1 (side code 1), r1 is at its own bound and takes the nonbasic
// place; when -2 is r2's own bound, nothing changes.
TEST(PostsolveDuplicateRow, ZeroDualAtTheBoundFromTheRemovedRow) {
  const ZeroDualCase cases[] = {
      {"bound from the removed row", 1, -3, 2, {0, 1, 0, 1}},
      {"the kept row's own bound", 0, -2, 3, {0, 1, 1, 0}},
  };
  for (const ZeroDualCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LpData lp = makeLp(2, 2, {{1, 1, 1}, {1, 2, 1}, {2, 1, -1}, {2, 2, -1}}, {0, 0}, {0, 0},
                             {1, 10}, {-kInf, c.keptRowLower}, {c.removedRowUpper, kInf});
    PostsolveRecord rec(lp);
    rec.status(2 + 1) = -19 - 2 - 2;
    rec.rowLower(1) = c.sideCode;
    rec.rowUpper(1) = -1.0;
    rec.rowLower(2) = -2.0;
    rec.push({2 + 1});
    rec.solvedColumn(1, 0.0, 0.0, 0);
    rec.solvedColumn(2, 2.0, 0.0, 1);
    rec.solvedRow(2, 0.0, 0);
    const FullSolution s = rec.run();
    EXPECT_TRUE(isOptimalFor(lp, s));
    EXPECT_TRUE(isConsistentBasis(lp, s));
    EXPECT_EQ(s.basis, c.basis);
  }
}

// min 0, r1: x + y = 2 left as a duplicate of r2: 2x + 2y <= 8 (ratio 0.5,
// both of r2's bounds from r1: side code 3); then the column singleton y
// left through r2, fixing r2 at 4 with dual 0.  r2 is inside its own bounds,
// so r1 takes the nonbasic place.
TEST(PostsolveDuplicateRow, ZeroDualOfAPartnerThatLeftLater) {
  const LpData lp = makeLp(2, 2, {{1, 1, 1}, {1, 2, 1}, {2, 1, 2}, {2, 2, 2}}, {0, 0}, {0, 0},
                           {10, 10}, {2, -kInf}, {2, 8});
  PostsolveRecord rec(lp);
  rec.status(2 + 1) = -19 - 2 - 2;
  rec.rowLower(1) = 3;
  rec.rowUpper(1) = 0.5;
  rec.status(2) = -4;
  rec.status(2 + 2) = -4;
  rec.rowLower(2) = 4.0;
  rec.rowUpper(2) = 4.0;
  rec.rowShift(2) = 4.0;
  rec.push({2 + 1, 2, 2 + 2});
  rec.solvedColumn(1, 0.0, 0.0, 0);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_EQ(s.basis, (std::vector<int>{0, 1, 0, 1}));
}

// ---------------------------------------------------------------------------
// C2 and R2: forcing rows.

struct ForcingCase {
  const char* name;
  double costX, costY;
  double dual;
  double reducedX, reducedY;
};

// r1: x + y <= 0 with x, y in [0, 1] is forced to its smallest activity; both
// columns fixed at 0 with the side -1 recorded.  The row's dual is the
// smallest ratio and never positive.
TEST(PostsolveForcingRow, SmallestActivityTakesTheSmallestRatio) {
  const ForcingCase cases[] = {
      {"one ratio of the right sign", -1, 2, -1, 0, 3},
      {"all ratios of the wrong sign", 1, 2, 0, 1, 2},
  };
  for (const ForcingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LpData lp =
        makeLp(1, 2, {{1, 1, 1}, {1, 2, 1}}, {c.costX, c.costY}, {0, 0}, {1, 1}, {-kInf}, {0});
    PostsolveRecord rec(lp);
    for (int item : {1, 2, 3}) rec.status(item) = -5;
    for (int j : {1, 2}) {
      rec.lower(j) = 0.0;
      rec.upper(j) = -1.0;
    }
    rec.push({3, 1, 2});
    const FullSolution s = rec.run();
    EXPECT_TRUE(isOptimalFor(lp, s));
    EXPECT_TRUE(isConsistentBasis(lp, s));
    EXPECT_DOUBLE_EQ(s.rowDual[0], c.dual);
    EXPECT_DOUBLE_EQ(s.reducedCost[0], c.reducedX);
    EXPECT_DOUBLE_EQ(s.reducedCost[1], c.reducedY);
  }
}

// min 2x + y - z, r1: x - y >= 1 (forced to its largest activity: x = 1,
// y = 0), r2: x + z <= 5 survives with z = 4 and dual -1.
TEST(PostsolveForcingRow, LargestActivityTakesTheLargestRatio) {
  const LpData lp = makeLp(2, 3, {{1, 1, 1}, {1, 2, -1}, {2, 1, 1}, {2, 3, 1}}, {2, 1, -1},
                           {0, 0, 0}, {1, 1, 10}, {1, -kInf}, {kInf, 5});
  PostsolveRecord rec(lp);
  rec.status(3 + 1) = -5;
  rec.status(1) = -5;
  rec.status(2) = -5;
  rec.lower(1) = 1.0;
  rec.upper(1) = 1.0;
  rec.lower(2) = 0.0;
  rec.upper(2) = 1.0;
  rec.rowShift(2) = -1.0;  // x = 1 folded into r2
  rec.push({3 + 1, 1, 2});
  rec.solvedColumn(3, 4.0, 0.0, 1);
  rec.solvedRow(2, -1.0, 0);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_DOUBLE_EQ(s.primal[0], 1.0);
  EXPECT_DOUBLE_EQ(s.primal[3], 1.0);
  EXPECT_DOUBLE_EQ(s.rowDual[0], 3.0);  // x: (2 + 1) / 1; y: 1 / -1
  EXPECT_DOUBLE_EQ(s.reducedCost[0], 0.0);
  EXPECT_DOUBLE_EQ(s.reducedCost[1], 4.0);
  EXPECT_EQ(s.basis, (std::vector<int>{1, 0, 1, 0, 0}));
}

TEST(PostsolveForcingRow, ScaledMultiplierKeepsItsSign) {
  // Side +1 recorded times the column factor 4; divided back when scaled.
  const LpData lp = makeLp(1, 2, {{1, 1, 1}, {1, 2, -1}}, {2, 1}, {0, 0}, {1, 1}, {1}, {kInf});
  PostsolveRecord rec(lp);
  rec.scaled = 1;
  rec.scaleFactor(1) = 4.0;
  rec.scaleFactor(2) = 4.0;
  for (int item : {1, 2, 3}) rec.status(item) = -5;
  rec.lower(1) = 1.0;
  rec.upper(1) = 4.0;
  rec.lower(2) = 0.0;
  rec.upper(2) = 4.0;
  rec.push({3, 1, 2});
  const FullSolution s = rec.run();
  EXPECT_DOUBLE_EQ(s.rowDual[0], 2.0);
  EXPECT_TRUE(isOptimalFor(lp, s));
}

// ---------------------------------------------------------------------------
// C3: columns eliminated through a row.

// min 5x + y, r1: 2x + y in [1, 7], x free, y in [0, 10].  The column
// singleton x left with r1 fixed at 1 (shift +1) and its cost moved onto y
// (cost 1 - 2.5).  The reduced problem puts y at 10.
TEST(PostsolveEliminatedColumn, ColumnSingletonValueAndRowDual) {
  for (int status : {-4, -10}) {
    SCOPED_TRACE(status);
    const LpData lp =
        makeLp(1, 2, {{1, 1, 2}, {1, 2, 1}}, {5, 1}, {-kInf, 0}, {kInf, 10}, {1}, {7});
    PostsolveRecord rec(lp);
    rec.status(1) = status;
    rec.status(2 + 1) = status;
    rec.rowLower(1) = 1.0;
    rec.rowUpper(1) = 1.0;
    rec.rowShift(1) = 1.0;
    rec.cost(2) = 1.0 - 2.5;
    rec.push({1, 2 + 1});
    rec.solvedColumn(2, 10.0, -1.5, 0);
    const FullSolution s = rec.run();
    EXPECT_TRUE(isOptimalFor(lp, s));
    EXPECT_TRUE(isConsistentBasis(lp, s));
    EXPECT_DOUBLE_EQ(s.primal[0], -4.5);
    EXPECT_DOUBLE_EQ(s.primal[2], 1.0);
    EXPECT_DOUBLE_EQ(s.rowDual[0], 2.5);
    EXPECT_EQ(s.reducedCost[0], 0.0);
    EXPECT_EQ(s.basis, (std::vector<int>{1, 0, 0}));
    EXPECT_DOUBLE_EQ(rec.rowShift(1), 0.0);  // the shift as it was before the row left
  }
}

TEST(PostsolveEliminatedColumn, InfiniteLowerSlotGivesRowValueZero) {
  // A free zero-cost singleton in a free row: the row left with both slots 0.
  const LpData lp =
      makeLp(1, 2, {{1, 1, 1}, {1, 2, 1}}, {0, 1}, {-kInf, 0}, {kInf, 10}, {-kInf}, {kInf});
  PostsolveRecord rec(lp);
  rec.status(1) = -4;
  rec.status(3) = -4;
  rec.rowLower(1) = -kInf;
  rec.rowUpper(1) = kInf;
  rec.push({1, 3});
  rec.solvedColumn(2, 0.0, 1.0, 0);
  const FullSolution s = rec.run();
  EXPECT_EQ(s.primal[2], 0.0);
  EXPECT_EQ(s.basis[2], 0);
}

struct TransferCase {
  const char* name;
  double costY;  // y's cost in the full problem
  double y, x;   // optimum
  int yBasicInReducedProblem;
  std::vector<int> basis;  // x, y, r1
};

// min x + cost_y y, r1: x + y = 4, x in [0, 1] (the singleton), y in [0, 10].
// The elimination moved x's bounds onto y (y in [3, 4], record 3 + 4 * 2) and
// x's cost onto y (cost_y - 1).
// The column singleton pass (status -4) and the aggregator's doubleton phase
// (status -10) record the transfer the same way.
TEST(PostsolveEliminatedColumn, TwoEntryEqualityBoundTransfer) {
  const TransferCase cases[] = {
      // y nonbasic at the lower bound 3 that came from x <= 1: x takes the bound.
      {"kept column at a transferred bound", 2, 3, 1, 0, {0, 1, 0}},
      // y nonbasic at the upper bound 4 that came from x >= 0.
      {"kept column at the other transferred bound", 0.5, 4, 0, 0, {0, 1, 0}},
  };
  for (int status : {-4, -10}) {
    for (const TransferCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", status " << status);
      const LpData lp =
          makeLp(1, 2, {{1, 1, 1}, {1, 2, 1}}, {1, c.costY}, {0, 0}, {1, 10}, {4}, {4});
      PostsolveRecord rec(lp);
      rec.status(1) = status;
      rec.status(3) = status;
      rec.colRecord(1) = 3 + 4 * 2;
      rec.lower(2) = 3.0;
      rec.upper(2) = 4.0;
      rec.rowLower(1) = 4.0;
      rec.rowUpper(1) = 4.0;
      rec.rowShift(1) = 4.0;
      rec.cost(2) = c.costY - 1.0;
      rec.push({1, 3});
      rec.solvedColumn(2, c.y, c.yBasicInReducedProblem ? 0.0 : c.costY - 1.0,
                       c.yBasicInReducedProblem);
      const FullSolution s = rec.run();
      EXPECT_TRUE(isOptimalFor(lp, s));
      EXPECT_TRUE(isConsistentBasis(lp, s));
      EXPECT_DOUBLE_EQ(s.primal[0], c.x);
      EXPECT_EQ(s.basis, c.basis);
    }
  }
}

// min x + 2y + z, r1: x + y = 4, r2: y + z <= 3, x in [0, 1], y in [0, 4],
// z in [0, 5].  The column singleton x moved its upper bound onto y (y >= 3,
// record 1 + 4 * 2); then r2 was forced to its smallest activity, fixing y at
// 3 and z at 0 with the side -1 in their upper slots.  Whether y's bound from
// x is active is read from x's own bounds, not from y's rewritten slots.
TEST(PostsolveEliminatedColumn, TransferTestedOnTheEliminatedColumnsBounds) {
  const LpData lp = makeLp(2, 3, {{1, 1, 1}, {1, 2, 1}, {2, 2, 1}, {2, 3, 1}}, {1, 2, 1}, {0, 0, 0},
                           {1, 4, 5}, {4, -kInf}, {4, 3});
  PostsolveRecord rec(lp);
  const int n = 3;
  rec.status(1) = -4;
  rec.status(n + 1) = -4;
  rec.colRecord(1) = 1 + 4 * 2;
  rec.rowLower(1) = 4.0;
  rec.rowUpper(1) = 4.0;
  rec.rowShift(1) = 4.0;
  rec.cost(2) = 2.0 - 1.0;
  for (int item : {n + 2, 2, 3}) rec.status(item) = -5;
  rec.lower(2) = 3.0;
  rec.upper(2) = -1.0;
  rec.lower(3) = 0.0;
  rec.upper(3) = -1.0;
  rec.push({1, n + 1, n + 2, 2, 3});
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_DOUBLE_EQ(s.primal[0], 1.0);
  EXPECT_DOUBLE_EQ(s.rowDual[0], 2.0);
  EXPECT_EQ(s.basis, (std::vector<int>{0, 1, 0, 0, 1}));
}

// min 2x + 3y, r1: 3x + y = 1, x in [0, 1], y in [1, 4].  The singleton x
// moved its lower bound onto y's upper (y <= 1, record 2 + 4 * 2), which
// fixed y at 1 at the end of presolve.  y sits at its own lower bound as
// well, and its positive reduced cost belongs to that bound: nothing moves.
TEST(PostsolveEliminatedColumn, KeptColumnAtItsOwnBoundKeepsItsReducedCost) {
  const LpData lp = makeLp(1, 2, {{1, 1, 3}, {1, 2, 1}}, {2, 3}, {0, 1}, {1, 4}, {1}, {1});
  PostsolveRecord rec(lp);
  rec.status(1) = -4;
  rec.status(3) = -4;
  rec.colRecord(1) = 2 + 4 * 2;
  rec.rowLower(1) = 1.0;
  rec.rowUpper(1) = 1.0;
  rec.rowShift(1) = 1.0;
  rec.cost(2) = 3.0 - 2.0 / 3.0;
  rec.status(2) = -8;
  rec.lower(2) = 1.0;
  rec.upper(2) = 1.0;
  rec.push({1, 3, 2});
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_DOUBLE_EQ(s.rowDual[0], 2.0 / 3.0);
  EXPECT_EQ(s.basis, (std::vector<int>{1, 0, 0}));
}

// min x + 2y, r1: x + y = 4, x free, y in [3, 10]: the aggregator's
// free-column phase eliminates x; its record word holds only the column type
// (4 * type, no flags), so y at its own lower bound keeps its place.
TEST(PostsolveEliminatedColumn, RecordWordWithoutFlagsLeavesTheBasis) {
  const LpData lp = makeLp(1, 2, {{1, 1, 1}, {1, 2, 1}}, {1, 2}, {-kInf, 3}, {kInf, 10}, {4}, {4});
  PostsolveRecord rec(lp);
  rec.status(1) = -10;
  rec.status(3) = -10;
  rec.colRecord(1) = 4 * 2;
  rec.rowLower(1) = 4.0;
  rec.rowUpper(1) = 4.0;
  rec.rowShift(1) = 4.0;
  rec.cost(2) = 1.0;
  rec.push({1, 3});
  rec.solvedColumn(2, 3.0, 1.0, 0);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_EQ(s.basis, (std::vector<int>{1, 0, 0}));
  EXPECT_DOUBLE_EQ(s.rowDual[0], 1.0);
}

// min x + 1.5 y + 0.25 z, r1: x + y = 4, r2: y + z >= 5, x in [0, 1],
// y in [0, 10], z in [0, 1.5].  After the transfer y is basic inside
// [3, 4]; x stays basic with it.
TEST(PostsolveEliminatedColumn, KeptColumnBasicKeepsTheEliminatedColumnBasic) {
  const LpData lp = makeLp(2, 3, {{1, 1, 1}, {1, 2, 1}, {2, 2, 1}, {2, 3, 1}}, {1, 1.5, 0.25},
                           {0, 0, 0}, {1, 10, 1.5}, {4, 5}, {4, kInf});
  PostsolveRecord rec(lp);
  rec.status(1) = -4;
  rec.status(3 + 1) = -4;
  rec.colRecord(1) = 3 + 4 * 2;
  rec.lower(2) = 3.0;
  rec.upper(2) = 4.0;
  rec.rowLower(1) = 4.0;
  rec.rowUpper(1) = 4.0;
  rec.rowShift(1) = 4.0;
  rec.cost(2) = 0.5;
  rec.push({1, 3 + 1});
  rec.solvedColumn(2, 3.5, 0.0, 1);
  rec.solvedColumn(3, 1.5, -0.25, 0);
  rec.solvedRow(2, 0.5, 0);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_DOUBLE_EQ(s.primal[0], 0.5);
  EXPECT_EQ(s.basis, (std::vector<int>{1, 1, 0, 0, 0}));
}

// ---------------------------------------------------------------------------
// C4: cheap dual check.

TEST(PostsolveDominatedColumn, FiniteTargetTakesTheStoredValue) {
  // min -x, r1: x <= 7 with x in [0, 5]: fixed at its upper bound 5, old lower
  // bound 0 in upper[1].
  const LpData lp = makeLp(1, 1, {{1, 1, 1}}, {-1}, {0}, {5}, {-kInf}, {7});
  PostsolveRecord rec(lp);
  rec.status(1) = -6;
  rec.lower(1) = 5.0;
  rec.upper(1) = 0.0;
  rec.rowShift(1) = -5.0;
  rec.push({1});
  rec.solvedRow(1, 0.0, 1);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_DOUBLE_EQ(s.primal[0], 5.0);
  EXPECT_DOUBLE_EQ(rec.lower(1), 0.0);
  EXPECT_DOUBLE_EQ(rec.upper(1), 5.0);
  EXPECT_EQ(s.basis[0], 0);
}

// min y + z, r1: -x + y <= 2, r2: -2x + z <= 4, x >= 0 free above with cost
// 0, y >= 5, z >= 3.  The cheap dual check removed x with both rows; the
// last row that tightens x's lower bound becomes nonbasic.
TEST(PostsolveDominatedColumn, InfiniteTargetFollowedByItsRows) {
  const LpData lp = makeLp(2, 3, {{1, 1, -1}, {1, 2, 1}, {2, 1, -2}, {2, 3, 1}}, {0, 1, 1},
                           {0, 5, 3}, {kInf, 10, 10}, {-kInf, -kInf}, {2, 4});
  PostsolveRecord rec(lp);
  for (int item : {1, 3 + 1, 3 + 2}) rec.status(item) = -6;
  rec.push({1, 3 + 1, 3 + 2});
  rec.solvedColumn(2, 5.0, 1.0, 0);
  rec.solvedColumn(3, 3.0, 1.0, 0);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_DOUBLE_EQ(s.primal[0], 3.0);  // r1: x >= 3, r2: x >= -0.5
  EXPECT_DOUBLE_EQ(s.primal[3], 2.0);
  EXPECT_DOUBLE_EQ(s.primal[4], -3.0);
  EXPECT_EQ(s.basis, (std::vector<int>{1, 0, 0, 0, 1}));
  EXPECT_DOUBLE_EQ(rec.rowShift(1), 0.0);
  EXPECT_DOUBLE_EQ(rec.rowShift(2), 0.0);
}

TEST(PostsolveDominatedColumn, NoRowsAndNoFiniteBoundGivesZero) {
  const LpData lp = makeLp(0, 1, {}, {0}, {-kInf}, {kInf}, {}, {});
  PostsolveRecord rec(lp);
  rec.status(1) = -6;
  rec.push({1});
  rec.primal(1) = 123.0;
  const FullSolution s = rec.run();
  EXPECT_EQ(s.primal[0], 0.0);
  EXPECT_EQ(s.basis[0], 0);
}

TEST(PostsolveDominatedColumn, LowerBoundExactlyAtInfBoundIsTakenAsValue) {
  const LpData lp = makeLp(0, 1, {}, {0}, {-9e29}, {kInf}, {}, {});
  PostsolveRecord rec(lp);
  rec.status(1) = -6;
  rec.push({1});
  const FullSolution s = rec.run();
  EXPECT_EQ(s.primal[0], -9e29);
}

TEST(PostsolveDominatedColumn, FiniteValueStopsAtTheNextRemoval) {
  // A finite-value column is never followed by its rows; a row with another
  // status right after it is not scanned.
  const LpData lp = makeLp(1, 1, {{1, 1, 1}}, {1}, {0}, {5}, {-kInf}, {7});
  PostsolveRecord rec(lp);
  rec.status(1) = -6;
  rec.status(2) = -5;  // a redundant row removed next
  rec.push({1, 2});
  const FullSolution s = rec.run();
  EXPECT_EQ(s.primal[0], 0.0);
  EXPECT_EQ(s.basis, (std::vector<int>{0, 1}));
  EXPECT_TRUE(isOptimalFor(lp, s));
}

// ---------------------------------------------------------------------------
// C5: merged columns.

// Columns x1 = (1, 2), x2 = (2, 4) over rows r1 (an equality with right-hand
// side rhs) and r2 (free), costs 3 and 6, bounds [0, 1] and [0, 2]: x1
// merged into x2 with lambda 0.5, x2 in [0, 2.5].  Every split of the merged
// value rhs / 2 is optimal, with dual 3 on r1.
LpData mergedLp(double rhs) {
  return makeLp(2, 2, {{1, 1, 1}, {2, 1, 2}, {1, 2, 2}, {2, 2, 4}}, {3, 6}, {0, 0}, {1, 2},
                {rhs, -kInf}, {rhs, kInf});
}

PostsolveRecord mergedRecord(const LpData& lp, double mergedValue, int mergedBasic) {
  PostsolveRecord rec(lp);
  rec.status(1) = -19 - 2;
  rec.cost(1) = 0.5;
  rec.colRecord(1) = 0;
  rec.lower(1) = 0.0;
  rec.upper(1) = 0.5;
  rec.lower(2) = 0.0;
  rec.upper(2) = 2.5;
  rec.push({1});
  rec.solvedColumn(2, mergedValue, 0.0, mergedBasic);
  rec.solvedRow(1, 3.0, 0);  // makes the reduced costs of both columns 0
  return rec;
}

TEST(PostsolveMergedColumn, SplitKeepsBothPartsInTheirBounds) {
  const LpData lp = mergedLp(4.6);
  PostsolveRecord rec = mergedRecord(lp, 2.3, 1);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_DOUBLE_EQ(s.primal[0], 0.6);
  EXPECT_DOUBLE_EQ(s.primal[1], 2.0);
  EXPECT_DOUBLE_EQ(s.primal[2], 4.6);
  EXPECT_EQ(s.basis[0], 1);  // x1 takes the merged column's status
  EXPECT_EQ(s.basis[1], 0);  // x2 sits at its upper bound
  EXPECT_DOUBLE_EQ(rec.lower(1), 0.0);
  EXPECT_DOUBLE_EQ(rec.upper(1), 1.0);
  EXPECT_DOUBLE_EQ(rec.lower(2), 0.0);
  EXPECT_DOUBLE_EQ(rec.upper(2), 2.0);
  EXPECT_DOUBLE_EQ(rec.cost(1), 3.0);
  EXPECT_DOUBLE_EQ(rec.rowShift(1), 0.0);
  EXPECT_DOUBLE_EQ(rec.rowShift(2), 0.0);
}

TEST(PostsolveMergedColumn, PartAtItsOwnBoundLeavesTheKeptColumnItsStatus) {
  const LpData lp = mergedLp(3.0);
  PostsolveRecord rec = mergedRecord(lp, 1.5, 1);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_DOUBLE_EQ(s.primal[0], 0.0);
  EXPECT_DOUBLE_EQ(s.primal[1], 1.5);
  EXPECT_EQ(s.basis[0], 0);
  EXPECT_EQ(s.basis[1], 1);
}

TEST(PostsolveMergedColumn, ScaledKeptColumnIsSplitInUnscaledUnits) {
  // The same pair with x2 scaled by 2: its entries are halved, its bounds,
  // value and upper merged bound doubled, its cost halved.
  const LpData scaledLp = makeLp(2, 2, {{1, 1, 1}, {2, 1, 2}, {1, 2, 1}, {2, 2, 2}}, {3, 3}, {0, 0},
                                 {1, 4}, {4.6, -kInf}, {4.6, kInf});
  PostsolveRecord rec(scaledLp);
  rec.scaled = 1;
  rec.scaleFactor(2) = 2.0;
  rec.status(1) = -21;
  rec.cost(1) = 0.5;
  rec.lower(1) = 0.0;
  rec.upper(1) = 0.5;
  rec.lower(2) = 0.0;
  rec.upper(2) = 5.0;
  rec.push({1});
  rec.solvedColumn(2, 4.6, 0.0, 1);
  rec.solvedRow(1, 3.0, 0);
  const FullSolution s = rec.run();
  EXPECT_DOUBLE_EQ(s.primal[0], 0.6);
  EXPECT_DOUBLE_EQ(s.primal[1], 4.0);
  EXPECT_DOUBLE_EQ(s.primal[2], 4.6);
  EXPECT_DOUBLE_EQ(rec.upper(2), 4.0);
  EXPECT_DOUBLE_EQ(rec.cost(2), 3.0);
  EXPECT_DOUBLE_EQ(rec.cost(1), 3.0);
  EXPECT_DOUBLE_EQ(rec.rowShift(1), 0.0);
  EXPECT_TRUE(isOptimalFor(scaledLp, s));
}

TEST(PostsolveMergedColumn, BothPartsFreeGivesPartZero) {
  // x1 = 2 * x2 over r1, both free: record 12 with x2's own (infinite)
  // bounds in x1's slots.
  const LpData lp =
      makeLp(1, 2, {{1, 1, 2}, {1, 2, 1}}, {0, 0}, {-kInf, -kInf}, {kInf, kInf}, {1}, {1});
  PostsolveRecord rec(lp);
  rec.status(1) = -21;
  rec.cost(1) = 2.0;
  rec.colRecord(1) = 12;
  rec.lower(1) = -kInf;
  rec.upper(1) = kInf;
  rec.lower(2) = -kInf;
  rec.upper(2) = kInf;
  rec.push({1});
  rec.solvedColumn(2, 1.0, 0.0, 1);
  rec.solvedRow(1, 0.0, 0);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_EQ(s.primal[0], 0.0);
  EXPECT_DOUBLE_EQ(s.primal[1], 1.0);
  EXPECT_EQ(s.basis[0], 0);
  EXPECT_EQ(s.basis[1], 1);
}

TEST(PostsolveMergedColumn, RowThatLeftBeforeTheMergeGetsTheTrueValue) {
  // r3: 5 x1 + x2 <= 100 left as redundant before the merge; its entries
  // are not proportional.  Its value must use the split values.
  LpData lp = makeLp(3, 2, {{1, 1, 1}, {2, 1, 2}, {3, 1, 5}, {1, 2, 2}, {2, 2, 4}, {3, 2, 1}},
                     {3, 6}, {0, 0}, {1, 2}, {4.6, -kInf, -kInf}, {4.6, kInf, 100});
  PostsolveRecord rec(lp);
  rec.status(2 + 3) = -5;
  rec.status(1) = -21;
  rec.cost(1) = 0.5;
  rec.lower(1) = 0.0;
  rec.upper(1) = 0.5;
  rec.lower(2) = 0.0;
  rec.upper(2) = 2.5;
  rec.push({2 + 3, 1});
  rec.solvedColumn(2, 2.3, 0.0, 1);
  rec.solvedRow(1, 3.0, 0);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_DOUBLE_EQ(s.primal[2 + 2], 5 * 0.6 + 2.0);
}

// A merged column whose target left later through a pass whose record fills
// the target's bound slots: a forcing row leaves the value and the side of
// the row there, a fixing may leave bounds tightened to the value.  The split
// must still keep both parts within their own bounds.
struct MergedThenRemovedCase {
  const char* name;
  double lower1, upper1, lower2, upper2;  // x1, x2 bounds in the full problem
  double rowLower, rowUpper;              // r1: x1 + x2
  int word;                               // merge record word of x1
  double slotLower1, slotUpper1;          // x1's record slots
  int status2;                            // how x2 left: -5 forcing row, -3 singleton row
  double slotLower2, slotUpper2;          // x2's slots after it left
  double value1, value2;                  // the split expected
};

TEST(PostsolveMergedColumn, TargetRemovedLaterKeepsBothPartsInTheirBounds) {
  const MergedThenRemovedCase cases[] = {
      // x1 <= 4, x2 <= 5 merged into (-inf, 9]; r1: x1 + x2 >= 9 forces the
      // merged column to 9 (side +1).  Lower of lambda x1 infinite: word 4,
      // x2's own lower in x1's lower slot.
      {"forced at the merged upper", -kInf, 4, -kInf, 5, 9, kInf, 4, -kInf, 4, -5, 9, 1, 4, 5},
      // x1 in [0, 4], x2 in [1, 5] merged into [1, 9]; r1: x1 + x2 <= 1
      // forces it to 1 (side -1).  Both bounds of lambda x1 finite: word 0.
      {"forced at the merged lower", 0, 4, 1, 5, -kInf, 1, 0, 0, 4, -5, 1, -1, 0, 1},
      // x1 <= 4, x2 in [0, 10] merged into (-inf, 14]; the singleton
      // equality r1: x1 + x2 = 2 fixed the merged column and left both slots
      // at 2.
      {"fixed inside the merged bounds", -kInf, 4, 0, 10, 2, 2, 4, 0, 4, -3, 2, 2, 2, 0},
  };
  for (const MergedThenRemovedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LpData lp = makeLp(1, 2, {{1, 1, 1}, {1, 2, 1}}, {1, 1}, {c.lower1, c.lower2},
                             {c.upper1, c.upper2}, {c.rowLower}, {c.rowUpper});
    PostsolveRecord rec(lp);
    const int n = lp.n;
    rec.status(1) = -19 - 2;
    rec.cost(1) = 1.0;
    rec.colRecord(1) = c.word;
    rec.lower(1) = c.slotLower1;
    rec.upper(1) = c.slotUpper1;
    rec.status(2) = c.status2;
    rec.lower(2) = c.slotLower2;
    rec.upper(2) = c.slotUpper2;
    if (c.status2 == -5) {
      rec.status(n + 1) = -5;
    } else {
      rec.status(n + 1) = -13 - 2;
      rec.rowLower(1) = 1.0;
      rec.rowUpper(1) = 1.0;
    }
    rec.push({1, n + 1, 2});
    const FullSolution s = rec.run();
    EXPECT_DOUBLE_EQ(s.primal[0], c.value1);
    EXPECT_DOUBLE_EQ(s.primal[1], c.value2);
    EXPECT_DOUBLE_EQ(s.primal[2], c.value1 + c.value2);
    EXPECT_TRUE(isOptimalFor(lp, s));
  }
}

// Any merged value within the merged bounds splits into two parts within
// their own bounds: with the target surviving, or taken out by a forcing row
// at either end of the merged bounds (its slots then hold the value and the
// side), and for a chain of two merges into the same forced target.
struct SplitCase {
  const char* name;
  double lambda;          // x1's column is lambda times x2's
  double lower1, upper1;  // x1's own bounds
  double lower2, upper2;  // x2's own bounds
};

// Bounds of lambda x with x in [l, u].
void partBounds(double lambda, double l, double u, double& lo, double& hi) {
  lo = l > -kInf ? lambda * l : (lambda > 0 ? -kInf : kInf);
  hi = u < kInf ? lambda * u : (lambda > 0 ? kInf : -kInf);
  if (lambda < 0) std::swap(lo, hi);
}

// Writes the record of merging column j (bounds l, u) into column k, whose
// slots hold its current bounds, as the duplicate-column pass does.
void recordMerge(PostsolveRecord& rec, int j, int k, double lambda, double l, double u) {
  double lo, hi;
  partBounds(lambda, l, u, lo, hi);
  rec.status(j) = -19 - k;
  rec.cost(j) = lambda;
  rec.colRecord(j) = (lo > -kInf ? 0 : 4) + (hi < kInf ? 0 : 8);
  const double keptLower = rec.lower(k), keptUpper = rec.upper(k);
  rec.lower(j) = lo > -kInf ? lo : keptLower;
  rec.upper(j) = hi < kInf ? hi : keptUpper;
  rec.lower(k) = lo > -kInf && keptLower > -kInf ? keptLower + lo : -kInf;
  rec.upper(k) = hi < kInf && keptUpper < kInf ? keptUpper + hi : kInf;
}

void expectWithin(double x, double l, double u, const char* what) {
  const double tol = 1e-12 * (1.0 + std::fabs(x));
  EXPECT_GE(x, l - tol) << what;
  EXPECT_LE(x, u + tol) << what;
}

TEST(PostsolveMergedColumn, EveryMergedValueSplitsWithinBothBounds) {
  const SplitCase cases[] = {
      {"both bounded", 0.5, 0, 1, 0, 2},
      {"negative ratio", -2, 0, 1, 0, 5},
      {"wide part, narrow kept column", 1, 0, 10, 0, 1},
      {"narrow part, wide kept column", 3, -1, 1, -4, 20},
      {"part unbounded above", 2, 1, kInf, 0, 3},
      {"both unbounded below", 1, -kInf, 4, -kInf, 5},
      {"negative ratio, part unbounded below", -1, -kInf, 0, 1, kInf},
      {"kept column free", 0.25, -2, 6, -kInf, kInf},
  };
  // Columns x1, x2, x3 (x3 parallel too, for the chain) in r1 (free) and
  // r2 (the forcing row).
  for (const SplitCase& c : cases) {
    for (int forced : {0, -1, 1}) {  // 0: x2 survives; -1 / 1: forced at lower / upper
      for (bool chain : {false, true}) {
        double lo, hi;
        partBounds(c.lambda, c.lower1, c.upper1, lo, hi);
        // In the chain x3 (own bounds those of x1, ratio lambda) goes into x2
        // first, then x1.
        double merged[2] = {c.lower2 + 2 * lo, c.upper2 + 2 * hi};
        if (!chain) merged[0] = c.lower2 + lo, merged[1] = c.upper2 + hi;
        if (!(lo > -kInf) || !(c.lower2 > -kInf)) merged[0] = -kInf;
        if (!(hi < kInf) || !(c.upper2 < kInf)) merged[1] = kInf;
        if (forced != 0 && !(std::fabs(merged[forced > 0 ? 1 : 0]) < kInf)) continue;
        std::vector<double> values;
        if (forced != 0) {
          values = {merged[forced > 0 ? 1 : 0]};
        } else {
          const double from = merged[0] > -kInf ? merged[0] : merged[1] - 10;
          const double to = merged[1] < kInf ? merged[1] : from + 10;
          for (double t : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0}) values.push_back(from + t * (to - from));
        }
        for (double x : values) {
          SCOPED_TRACE(testing::Message() << c.name << ", forced " << forced << ", chain " << chain
                                          << ", merged value " << x);
          const double l = c.lambda;
          const LpData lp =
              makeLp(2, 3, {{1, 1, l}, {2, 1, l}, {1, 2, 1}, {2, 2, 1}, {1, 3, l}, {2, 3, l}},
                     {0, 0, 0}, {c.lower1, c.lower2, c.lower1}, {c.upper1, c.upper2, c.upper1},
                     {-kInf, -kInf}, {kInf, kInf});
          PostsolveRecord rec(lp);
          const int n = 3;
          if (chain) {
            recordMerge(rec, 3, 2, l, c.lower1, c.upper1);
            recordMerge(rec, 1, 2, l, c.lower1, c.upper1);
            rec.push({3, 1});
          } else {
            rec.solvedColumn(3, 0.0, 0.0, 0);  // x3 plays no part
            recordMerge(rec, 1, 2, l, c.lower1, c.upper1);
            rec.push({1});
          }
          rec.solvedRow(1, 0.0, 1);
          if (forced != 0) {
            rec.status(n + 2) = -5;
            rec.status(2) = -5;
            rec.lower(2) = x;
            rec.upper(2) = forced;
            rec.push({n + 2, 2});
          } else {
            rec.solvedColumn(2, x, 0.0, 1);
            rec.solvedRow(2, 0.0, 1);
          }
          const FullSolution s = rec.run();
          expectWithin(s.primal[0], c.lower1, c.upper1, "x1");
          expectWithin(s.primal[1], c.lower2, c.upper2, "x2");
          double total = l * s.primal[0] + s.primal[1];
          if (chain) {
            expectWithin(s.primal[2], c.lower1, c.upper1, "x3");
            total += l * s.primal[2];
          }
          EXPECT_NEAR(total, x, 1e-9 * (1.0 + std::fabs(x)));
        }
      }
    }
  }
}

TEST(PostsolveMergedColumn, ValueJustOutsideTheMergedBoundsSharesTheExcess) {
  // x1 in [-2, 0] with ratio -0.5 (lambda x1 in [0, 1]) merged into x2 in
  // [-5, -2]: merged bounds [-5, -1].  The solver returns the merged value
  // 4e-11 above its upper bound; neither part may be thrown far out.
  const LpData lp =
      makeLp(1, 2, {{1, 1, -0.5}, {1, 2, 1}}, {0, 0}, {-2, -5}, {0, -2}, {-kInf}, {kInf});
  PostsolveRecord rec(lp);
  rec.status(1) = -21;
  rec.cost(1) = -0.5;
  rec.lower(1) = 0.0;
  rec.upper(1) = 1.0;
  rec.lower(2) = -5.0;
  rec.upper(2) = -1.0;
  rec.push({1});
  const double x = -1.0 + 4e-11;
  rec.solvedColumn(2, x, 0.0, 0);
  rec.solvedRow(1, 0.0, 1);
  const FullSolution s = rec.run();
  EXPECT_NEAR(s.primal[0], -2.0, 1e-9);
  EXPECT_NEAR(s.primal[1], -2.0, 1e-9);
  EXPECT_NEAR(-0.5 * s.primal[0] + s.primal[1], x, 1e-15);
}

// ---------------------------------------------------------------------------
// Stack order across several removals.

// min 2x - y + z, r1: x + y + z >= 3 survives, r2: y <= 1 singleton row that
// fixed nothing but set y's upper bound, r3: x = 1 equality singleton that
// fixed x.  Stack: r2, r3, x.
TEST(PostsolveStack, SingletonRowsAroundAFixedColumn) {
  const LpData lp = makeLp(3, 3, {{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {2, 2, 1}, {3, 1, 1}},
                           {2, -1, 1}, {0, 0, 0}, {5, 5, 5}, {3, -kInf, 1}, {kInf, 1, 1});
  PostsolveRecord rec(lp);
  const int n = 3;
  rec.status(n + 2) = -13 - 2;
  rec.rowUpper(2) = 1.0;
  rec.rowLower(2) = 0.0;
  rec.upper(2) = 1.0;
  rec.status(n + 3) = -13 - 1;
  rec.rowUpper(3) = 1.0;
  rec.rowLower(3) = 1.0;
  rec.status(1) = -3;
  rec.lower(1) = 1.0;
  rec.upper(1) = 1.0;
  rec.rowShift(1) = -1.0;
  rec.push({n + 2, n + 3, 1});
  // Reduced: y + z >= 2 with y in [0, 1], costs -1, 1: y = 1, z = 1, dual 1.
  rec.solvedColumn(2, 1.0, -2.0, 0);
  rec.solvedColumn(3, 1.0, 0.0, 1);
  rec.solvedRow(1, 1.0, 0);
  const FullSolution s = rec.run();
  EXPECT_TRUE(isOptimalFor(lp, s));
  EXPECT_TRUE(isConsistentBasis(lp, s));
  EXPECT_DOUBLE_EQ(s.rowDual[1], -2.0);
  EXPECT_DOUBLE_EQ(s.rowDual[2], 1.0);  // x's reduced cost 2 - 1 moves to r3
}

TEST(PostsolveStack, SecondCallWithRestoredInputsGivesTheSameResult) {
  const LpData lp = mergedLp(4.6);
  PostsolveRecord first = mergedRecord(lp, 2.3, 1);
  PostsolveRecord second = first;
  const FullSolution a = first.run();
  const FullSolution b = second.run();
  EXPECT_EQ(a.primal, b.primal);
  EXPECT_EQ(a.rowDual, b.rowDual);
  EXPECT_EQ(a.reducedCost, b.reducedCost);
  EXPECT_EQ(a.basis, b.basis);
}

TEST(PostsolveStack, MissingParameterBlockTouchesNothing) {
  const LpData lp = mergedLp(4.6);
  PostsolveRecord rec = mergedRecord(lp, 2.3, 1);
  std::vector<double> primal = rec.primal_;
  kt_pstsol(nullptr, rec.colStart_.data(), rec.rowIndex_.data(), rec.colValue_.data(),
            rec.status_.data(), rec.status_.data() + 2, rec.colRecord_.data(), rec.upper_.data(),
            rec.lower_.data(), rec.upper_.data() + 2, rec.lower_.data() + 2, rec.rowShift_.data(),
            rec.cost_.data(), rec.primal_.data(), rec.rowDual_.data(), rec.reducedCost_.data(),
            nullptr, nullptr, nullptr, rec.scaleFactor_.data(), 0, rec.stack_.data(), 1, nullptr);
  EXPECT_EQ(rec.primal_, primal);
}

}  // namespace
