// The aggregator driver and the elimination core through runAggregator: the
// memory gate, the rebuild, the doubleton phase, the free-column phase and
// the equivalence of the reduced problem with the original one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "aggregator_harness.h"

namespace aggregator_test {
namespace {

constexpr int kElimination = PRESOLVE_ELIMINATION;

std::string eliminatedLine(long pairs, long fill) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%7ld%s%7ld%s", pairs, " row/cols eliminated, ", fill,
                " fill-in created.");
  return buffer;
}

std::string doubletonLine(long count) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%7ld doubleton rows found", count);
  return buffer;
}

// x1 free in the equality row 2 x1 + x2 + x3 = 4 and nowhere else; x2, x3
// bounded and in a second (inequality) row.
LpData freeSingletonLp() {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 2.0}, {1, 2, 1.0}, {1, 3, 1.0}, {2, 2, 3.0}, {2, 3, -1.0}};
  lp.cost = {2.0, 1.0, 5.0};
  lp.colLower = {-kInf, 0.0, 0.0};
  lp.colUpper = {kInf, 10.0, 10.0};
  lp.rowLower = {4.0, -kInf};
  lp.rowUpper = {4.0, 7.0};
  lp.objConst = 1.5;
  return lp;
}

// Everything that the host sees, for "nothing changed" comparisons.
struct Snapshot {
  std::vector<double> colValue, rowShift, cost, lower, upper;
  std::vector<int> rowIndex, colIndex, colStart, colBeg, colEnd, status, elimList;
  int elimCount;
  double objConst;
  explicit Snapshot(const HostArrays& h)
      : colValue(h.colValue),
        rowShift(h.rowShift),
        cost(h.cost),
        lower(h.lower),
        upper(h.upper),
        rowIndex(h.rowIndex),
        colIndex(h.colIndex),
        colStart(h.colStart),
        colBeg(h.colBeg),
        colEnd(h.colEnd),
        status(h.status),
        elimList(h.elimList),
        elimCount(h.elimCount),
        objConst(h.objConst) {}
  bool operator==(const Snapshot& o) const {
    return colValue == o.colValue && rowShift == o.rowShift && cost == o.cost && lower == o.lower &&
           upper == o.upper && rowIndex == o.rowIndex && colIndex == o.colIndex &&
           colStart == o.colStart && colBeg == o.colBeg && colEnd == o.colEnd &&
           status == o.status && elimList == o.elimList && elimCount == o.elimCount &&
           objConst == o.objConst;
  }
};

// ---------------------------------------------------------------- the gate

struct GateCase {
  const char* name;
  int rowIndexDelta, colValueDelta, colIndexDelta;  // relative to 3 nnz, 3 nnz, 2 nnz
  bool runs;
};

class AggregatorGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(AggregatorGate, ComparesWithThreeAndTwoTimesTheEntries) {
  const GateCase& c = GetParam();
  AggregatorRun run(freeSingletonLp(), 4);
  run.prepare();
  run.unfoldAfterRun = false;
  run.h.params.numAggregated = 7;  // stale value of an earlier call
  const Snapshot before(run.h);
  const int nnz = run.h.nnz;
  run.run(kElimination, 3 * nnz + c.rowIndexDelta, 3 * nnz + c.colValueDelta,
          2 * nnz + c.colIndexDelta);
  EXPECT_EQ(run.h.statusCode, 0);
  EXPECT_EQ(run.h.hasLine("Aggregator skipped due to memory limit"), !c.runs);
  if (c.runs) {
    EXPECT_EQ(run.numAggregated(), 1);
  } else {
    EXPECT_EQ(run.numAggregated(), 0);
    EXPECT_TRUE(Snapshot(run.h) == before);
  }
}

INSTANTIATE_TEST_SUITE_P(Capacities, AggregatorGate,
                         ::testing::Values(GateCase{"Exact", 0, 0, 0, true},
                                           GateCase{"RowIndexShort", -1, 0, 0, false},
                                           GateCase{"ColValueShort", 0, -1, 0, false},
                                           GateCase{"ColIndexShort", 0, 0, -1, false},
                                           GateCase{"ColIndexTwiceIsEnough", 5, 5, 0, true}),
                         [](const ::testing::TestParamInfo<GateCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(AggregatorDriver, WithoutStageBitsOnlyTheGateAndTheFinalCheckRun) {
  AggregatorRun run(freeSingletonLp());
  run.prepare();
  run.unfoldAfterRun = false;
  run.h.params.numAggregated = 3;
  const Snapshot before(run.h);
  run.run(PRESOLVE_ROW_SINGLETONS | PRESOLVE_BOUND_CHECK);
  EXPECT_EQ(run.numAggregated(), 0);
  EXPECT_EQ(run.h.statusCode, 0);
  EXPECT_TRUE(run.h.lines.empty());
  EXPECT_TRUE(Snapshot(run.h) == before);
}

TEST(AggregatorDriver, FinalCheckReportsAColumnFileLongerThanItsArrays) {
  AggregatorRun run(freeSingletonLp());
  run.prepare();
  const int nnz = run.h.nnz;
  // Below the gate, so nothing runs; the file is still longer than rowIndex.
  run.run(kElimination, nnz - 1, 3 * nnz, 2 * nnz);
  EXPECT_TRUE(run.h.hasLine("Aggregator skipped due to memory limit"));
  EXPECT_TRUE(run.h.hasLine("Memory error in aggregator"));
  EXPECT_EQ(run.h.statusCode, -2);
}

// ------------------------------------------------------------- the rebuild

TEST(AggregatorDriver, EliminationThatRemovesNothingStillRebuilds) {
  // Inequality rows only, bounded columns: no candidate.  Row 2 was dropped
  // and column 1 has a tiny entry: both are parked and must stay behind the
  // active parts, in column order.
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {2, 1, 4.0}, {3, 1, 1e-40}, {1, 2, 2.0},
                {2, 2, 5.0}, {3, 2, 1.0}, {2, 3, 6.0},   {3, 3, -1.0}};
  lp.colLower = {0, 0, 0};
  lp.colUpper = {1, 2, 3};
  lp.rowLower = {-kInf, -kInf, 0.0};
  lp.rowUpper = {10, 10, 10};
  AggregatorRun run(lp);
  run.h.rowStatus(2) = -3;
  run.prepare();
  run.run(kElimination);
  EXPECT_EQ(run.h.statusCode, 0);
  EXPECT_EQ(run.numAggregated(), 0);
  EXPECT_TRUE(run.h.hasLine(doubletonLine(0)));
  EXPECT_TRUE(run.h.hasLine(eliminatedLine(0, 0)));
  EXPECT_EQ(run.h.params.numNonzeros, 8);
  EXPECT_EQ(run.stored(1), (ColumnEntries{{1, 1.0}, {2, 4.0}, {3, 1e-40}}));
  EXPECT_EQ(run.active(1), (ColumnEntries{{1, 1.0}}));
  EXPECT_EQ(run.active(2), (ColumnEntries{{1, 2.0}, {3, 1.0}}));
  EXPECT_EQ(run.stored(2), (ColumnEntries{{1, 2.0}, {3, 1.0}, {2, 5.0}}));
  EXPECT_EQ(run.stored(3), (ColumnEntries{{3, -1.0}, {2, 6.0}}));
  expectConsistentFiles(run);
}

TEST(AggregatorDriver, WithoutTheEliminationBitTheColumnFileKeepsItsLayout) {
  // The sparser alone finds nothing to cancel here (no equality row's columns
  // all occur in another row), so the column file must be left as it was.
  AggregatorRun run(freeSingletonLp());
  run.prepare(0);
  run.unfoldAfterRun = false;
  const Snapshot before(run.h);
  run.run(PRESOLVE_SPARSER);
  EXPECT_EQ(run.h.statusCode, 0);
  EXPECT_EQ(run.numAggregated(), 0);
  EXPECT_EQ(run.h.colStart, before.colStart);
  EXPECT_EQ(run.h.colBeg, before.colBeg);
  EXPECT_EQ(run.h.colEnd, before.colEnd);
  EXPECT_EQ(std::vector<int>(run.h.rowIndex.begin(), run.h.rowIndex.begin() + run.h.nnz),
            std::vector<int>(before.rowIndex.begin(), before.rowIndex.begin() + run.h.nnz));
  EXPECT_FALSE(run.h.hasLine(eliminatedLine(0, 0)));
}

// A free column in ten rows whose pivot row has five other columns: nine
// rows each get those five as fill-in (45 new entries on 24).
LpData heavyFillLp() {
  LpData lp;
  lp.m = 10;
  lp.n = 15;
  for (int r = 1; r <= 10; ++r) lp.entries.push_back({r, 1, 1.0});
  for (int k = 2; k <= 6; ++k) lp.entries.push_back({1, k, 1.0});
  for (int r = 2; r <= 10; ++r) lp.entries.push_back({r, 5 + r, 1.0});
  lp.colLower.assign(15, 0.0);
  lp.colUpper.assign(15, 1.0);
  lp.colLower[0] = -kInf;
  lp.colUpper[0] = kInf;
  lp.rowLower.assign(10, -kInf);
  lp.rowUpper.assign(10, 3.0);
  lp.rowLower[0] = lp.rowUpper[0] = 1.0;
  return lp;
}

struct SpaceCase {
  int capacity;  // of rowIndex and colValue
  int eliminated;
};

class EliminationSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(EliminationSpace, PivotIsSkippedWhenItsFillInCouldNotBeRebuilt) {
  // Rebuilding needs end of parked area (1) + 2 * (24 + 45) = 139 positions.
  // Below that the elimination is left out and the problem stays as it was.
  const SpaceCase& c = GetParam();
  AggregatorRun run(heavyFillLp());
  run.prepare(0, 4);
  run.run(kElimination, c.capacity, c.capacity, 150);
  HostArrays& h = run.h;
  ASSERT_EQ(h.statusCode, 0);
  EXPECT_EQ(run.numAggregated(), c.eliminated);
  EXPECT_EQ(h.elimCount, 2 * c.eliminated);
  EXPECT_TRUE(h.hasLine(c.eliminated ? eliminatedLine(1, 45) : eliminatedLine(0, 0)));
  EXPECT_FALSE(h.hasLine("Ran out of REAL memory"));
  expectConsistentFiles(run);
  expectEquivalentToOriginal(run, std::vector<double>(15, 0.5));
}

INSTANTIATE_TEST_SUITE_P(Capacities, EliminationSpace,
                         ::testing::Values(SpaceCase{72, 0}, SpaceCase{100, 0}, SpaceCase{138, 0},
                                           SpaceCase{139, 1}, SpaceCase{200, 1}));

TEST(EliminationSpace, PivotIsSkippedWhenTheRowFileCannotTakeItsFillIn) {
  // The gate's 2 * nnz = 48 positions of colIndex cannot take the 45 entries
  // of fill-in that the elimination of column 1 adds to the row file; 80 are
  // not certain to (the rows that grow move to the end of the file, which
  // needs 15 + 18 + 45 + 9 free positions beside the 24 live entries).  The
  // pivot is then left out before anything changes, and the presolve goes
  // on; with 150 positions it is made.
  for (const int rowFile : {48, 80, 150}) {
    SCOPED_TRACE(rowFile);
    AggregatorRun run(heavyFillLp());
    run.prepare(0, 0);
    run.run(kElimination, 200, 200, rowFile);
    HostArrays& h = run.h;
    ASSERT_EQ(h.statusCode, 0);
    const bool made = rowFile == 150;
    EXPECT_EQ(run.numAggregated(), made ? 1 : 0);
    EXPECT_TRUE(h.hasLine(made ? eliminatedLine(1, 45) : eliminatedLine(0, 0)));
    EXPECT_FALSE(h.hasLine("Elimination ran out of memory, presolve stopped"));
    expectConsistentFiles(run);
    expectEquivalentToOriginal(run, std::vector<double>(15, 0.5));
  }
}

TEST(EliminationSpace, NoRoomToStartAStepEndsTheEliminationsCleanly) {
  // Fifty empty rows: a step wants n + m = 55 free positions, a column file of
  // 40 (above the 3 nnz that the gate asks for) cannot give them.  Nothing has
  // changed yet when that shows, so the call ends as if no pivot were left,
  // and no line claims that memory failed.
  LpData lp = freeSingletonLp();
  lp.m += 50;
  lp.rowLower.resize(lp.m, -kInf);
  lp.rowUpper.resize(lp.m, 1.0);
  AggregatorRun run(lp);
  run.prepare(0, 4);
  run.run(kElimination, 40, 40, 40);
  HostArrays& h = run.h;
  EXPECT_EQ(h.statusCode, 0);
  EXPECT_FALSE(h.hasLine("NOT ENOUGH MEMORY DETECTED IN SUBROUTINE CCOMPRESS"));
  EXPECT_TRUE(h.hasLine(eliminatedLine(0, 0)));
  EXPECT_EQ(h.elimCount, 0);
  EXPECT_EQ(run.stored(1), (ColumnEntries{{1, 2.0}}));
  EXPECT_DOUBLE_EQ(h.cost[1], 1.0);
  expectConsistentFiles(run);
}

// Problems at exactly the capacities the gate asks for, 3 nnz for the column
// file and 2 nnz for the row file: every stage finds its room there or skips
// itself, the call ends with status 0 and the reduced problem is equivalent.

// Two rows and a column without a single entry: both files have capacity 0.
LpData noEntriesLp() {
  LpData lp;
  lp.m = 2;
  lp.n = 1;
  lp.cost = {1.0};
  lp.colLower = {0.0};
  lp.colUpper = {1.0};
  lp.rowLower = {0.0, -kInf};
  lp.rowUpper = {0.0, 2.0};
  return lp;
}

// Column 1 in rows 1, 2, 3 (row 1 the equality pivot row, column 1 free);
// columns 2..4 in row 1 and row 4, column 5 in rows 2 and 3; then many empty
// rows, so that a column of the pivot row that moves needs far more free
// positions (numRows) than its entries.
LpData growingStepBesideEmptyRowsLp() {
  LpData lp;
  lp.m = 44;
  lp.n = 5;
  lp.entries = {{1, 1, 1.0}, {2, 1, 1.0}, {3, 1, 1.0}, {1, 2, 1.0}, {4, 2, 1.0}, {1, 3, 1.0},
                {4, 3, 1.0}, {1, 4, 1.0}, {4, 4, 1.0}, {2, 5, 1.0}, {3, 5, 1.0}};
  lp.cost = {1.0, 2.0, 3.0, 4.0, 5.0};
  lp.colLower = {-kInf, 0.0, 0.0, 0.0, 0.0};
  lp.colUpper = {kInf, 4.0, 4.0, 4.0, 4.0};
  lp.rowLower.assign(lp.m, -kInf);
  lp.rowUpper.assign(lp.m, 8.0);
  lp.rowLower[0] = lp.rowUpper[0] = 2.0;
  return lp;
}

struct ExactCapacityCase {
  const char* name;
  LpData (*make)();
  int presolveMode;
};

class ExactCapacities : public ::testing::TestWithParam<ExactCapacityCase> {};

TEST_P(ExactCapacities, EliminationEndsWithStatusZeroAndAnEquivalentProblem) {
  const ExactCapacityCase& c = GetParam();
  const LpData lp = c.make();
  const int nnz = static_cast<int>(lp.entries.size());
  AggregatorRun run(lp);
  run.prepare(c.presolveMode, 8);
  run.run(kElimination, 3 * nnz, 3 * nnz, 2 * nnz);
  HostArrays& h = run.h;
  ASSERT_EQ(h.statusCode, 0);
  EXPECT_FALSE(h.hasLine("Elimination ran out of memory, presolve stopped"));
  EXPECT_FALSE(h.hasLine("Ran out of REAL memory"));
  EXPECT_FALSE(h.hasLine("NOT ENOUGH MEMORY DETECTED IN SUBROUTINE RCOMPRESS"));
  EXPECT_EQ(h.elimCount, run.elimCountBefore + 2 * run.numAggregated());
  expectConsistentFiles(run);
  expectEquivalentToOriginal(run, std::vector<double>(lp.n, 0.5));
}

TEST_P(ExactCapacities, WholePresolveEndsWithStatusZero) {
  const ExactCapacityCase& c = GetParam();
  const LpData lp = c.make();
  const int nnz = static_cast<int>(lp.entries.size());
  HostArrays h(lp, 3);
  h.colFileCapacity = 3 * nnz;
  h.colIndexCapacity = 2 * nnz;
  h.presolve(kElimination | PRESOLVE_DEPENDENT_ROWS | PRESOLVE_SPARSER, c.presolveMode, 0);
  EXPECT_EQ(h.statusCode, 0);
  EXPECT_FALSE(h.hasLine("Elimination ran out of memory, presolve stopped"));
}

INSTANTIATE_TEST_SUITE_P(Problems, ExactCapacities,
                         ::testing::Values(ExactCapacityCase{"NoEntries", noEntriesLp, 0},
                                           ExactCapacityCase{"NoEntriesWithDoubletons", noEntriesLp,
                                                             1},
                                           ExactCapacityCase{"FreeSingleton", freeSingletonLp, 0},
                                           ExactCapacityCase{"GrowingStepBesideEmptyRows",
                                                             growingStepBesideEmptyRowsLp, 0},
                                           ExactCapacityCase{"HeavyFill", heavyFillLp, 0}),
                         [](const ::testing::TestParamInfo<ExactCapacityCase>& param) {
                           return std::string(param.param.name);
                         });

// ------------------------------------------------------ free-column phase

TEST(FreeColumnPhase, FreeSingletonChangesOnlyCostsAndObjective) {
  AggregatorRun run(freeSingletonLp());
  run.prepare();
  run.run(kElimination);
  HostArrays& h = run.h;
  ASSERT_EQ(h.statusCode, 0);
  EXPECT_EQ(run.numAggregated(), 1);
  EXPECT_TRUE(h.hasLine(eliminatedLine(1, 0)));
  EXPECT_EQ(h.colStatus(1), -10);
  EXPECT_EQ(h.rowStatus(1), -10);
  EXPECT_EQ(h.stack(), (std::vector<int>{1, 3 + 1}));
  // cost[k] -= a_rk * cost[j] / a_rj ; objConst += rowShift[r] * cost[j] / a_rj
  EXPECT_DOUBLE_EQ(h.cost[1], 1.0 - 1.0 * 2.0 / 2.0);
  EXPECT_DOUBLE_EQ(h.cost[2], 5.0 - 1.0 * 2.0 / 2.0);
  EXPECT_DOUBLE_EQ(h.objConst, 1.5 + 4.0 * 2.0 / 2.0);
  // Row 2 is untouched; the pivot row became parked entries of x2 and x3.
  EXPECT_EQ(run.active(2), (ColumnEntries{{2, 3.0}}));
  EXPECT_EQ(run.stored(2), (ColumnEntries{{2, 3.0}, {1, 1.0}}));
  EXPECT_EQ(run.stored(3), (ColumnEntries{{2, -1.0}, {1, 1.0}}));
  EXPECT_EQ(run.active(1), (ColumnEntries{{1, 2.0}}));
  EXPECT_DOUBLE_EQ(h.rowShift[0], 4.0);  // right-hand side with the folded bound
  EXPECT_EQ(h.params.numNonzeros, 5);
  expectConsistentFiles(run);
  expectEquivalentToOriginal(run, {0.0, 1.25, 3.5});
}

TEST(FreeColumnPhase, FillLimitSkipsTheLongRow) {
  // x1 free in equality rows of 50 and 3 entries (in that storage order): with
  // fillLimit 40 and two entries the bound is 42, so only the short row serves.
  LpData lp;
  lp.m = 2;
  lp.n = 1 + 49 + 2;
  lp.entries.push_back({1, 1, 1.0});
  lp.entries.push_back({2, 1, 1.0});
  for (int k = 2; k <= 50; ++k) lp.entries.push_back({1, k, 1.0});
  lp.entries.push_back({2, 51, 2.0});
  lp.entries.push_back({2, 52, 3.0});
  lp.colLower.assign(lp.n, 0.0);
  lp.colUpper.assign(lp.n, 1.0);
  lp.colLower[0] = -kInf;
  lp.colUpper[0] = kInf;
  lp.rowLower = {25.0, 1.0};
  lp.rowUpper = {25.0, 1.0};
  AggregatorRun run(lp);
  run.prepare();
  run.run(kElimination);
  HostArrays& h = run.h;
  ASSERT_EQ(h.statusCode, 0);
  ASSERT_EQ(run.numAggregated(), 1);
  EXPECT_EQ(h.rowStatus(2), -10);
  EXPECT_TRUE(presolve::isActive(h.rowStatus(1)));
  // Row 1 gets x51 and x52 as fill-in: x1 = 1 - 2 x51 - 3 x52.
  EXPECT_TRUE(h.hasLine(eliminatedLine(1, 2)));
  EXPECT_DOUBLE_EQ(run.activeValue(51, 1), -2.0);
  EXPECT_DOUBLE_EQ(run.activeValue(52, 1), -3.0);
  // Shift 25 (folded) - 1 * 1, with the folded lower bound taken out again.
  EXPECT_DOUBLE_EQ(h.rowShift[0], 24.0 - 25.0);
  expectConsistentFiles(run);
  std::vector<double> x(lp.n, 0.25);
  expectEquivalentToOriginal(run, x);
}

TEST(FreeColumnPhase, ImpliedFreeOnlyInTheSecondPassStopsImplyingOthers) {
  // x1 <= 1 is exactly what row 1 implies (x1 = 1 - x2, x2 >= 0); x2 >= 0 is
  // exactly what row 1 implies through x1 <= 1.  Once x1 counts as free its
  // bound may not make x2 implied free as well.
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {1, 2, 1.0}, {2, 2, 1.0}, {2, 3, 1.0}};
  lp.colLower = {-kInf, 0.0, 0.0};
  lp.colUpper = {1.0, kInf, 10.0};
  lp.rowLower = {1.0, 5.0};
  lp.rowUpper = {1.0, 5.0};
  AggregatorRun run(lp);
  run.prepare();
  run.run(kElimination);
  HostArrays& h = run.h;
  ASSERT_EQ(h.statusCode, 0);
  EXPECT_EQ(run.numAggregated(), 1);
  EXPECT_EQ(h.colStatus(1), -10);
  EXPECT_EQ(h.rowStatus(1), -10);
  EXPECT_TRUE(presolve::isActive(h.colStatus(2)));
  EXPECT_TRUE(presolve::isActive(h.rowStatus(2)));
  EXPECT_EQ(h.colLower(2), 0.0);
  expectConsistentFiles(run);
  expectEquivalentToOriginal(run, {0.0, 0.5, 4.5});
}

TEST(FreeColumnPhase, TinyCoefficientImpliesNoBound) {
  // Row 1: a x1 - x2 >= -1 with x2 in [1, 2] implies x1 >= 0 exactly, for any
  // a > 0.  With a = 1e-9 the implication does not survive the row's
  // tolerance (a violation of 1e-9 frees x1 by 1), so x1 keeps its bound and
  // is not substituted through row 2 (x1 + x3 = 5); with a = 1 it is.
  for (double a : {1e-9, 1.0}) {
    SCOPED_TRACE(a);
    LpData lp;
    lp.m = 2;
    lp.n = 3;
    lp.entries = {{1, 1, a}, {1, 2, -1.0}, {2, 1, 1.0}, {2, 3, 1.0}};
    lp.colLower = {0.0, 1.0, 0.0};
    lp.colUpper = {kInf, 2.0, 10.0};
    lp.rowLower = {-1.0, 5.0};
    lp.rowUpper = {kInf, 5.0};
    AggregatorRun run(lp);
    run.prepare();
    run.run(kElimination);
    HostArrays& h = run.h;
    ASSERT_EQ(h.statusCode, 0);
    const bool tiny = a < 1e-3;
    EXPECT_EQ(run.numAggregated(), tiny ? 0 : 1);
    EXPECT_EQ(presolve::isActive(h.colStatus(1)), tiny);
    EXPECT_EQ(h.colLower(1), 0.0);
    expectConsistentFiles(run);
  }
}

TEST(FreeColumnPhase, CancellationRemovesTheEntryFromColumnAndRow) {
  // x1 free: x1 + x2 = 1 and x1 + x2 + x3 <= 5; substituting x1 cancels x2 in
  // the second row, which becomes x3 <= 4 (shift -1).
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {2, 1, 1.0}, {1, 2, 1.0}, {2, 2, 1.0}, {2, 3, 1.0}};
  lp.colLower = {-kInf, 0.0, 0.0};
  lp.colUpper = {kInf, 3.0, 3.0};
  lp.rowLower = {1.0, -kInf};
  lp.rowUpper = {1.0, 5.0};
  AggregatorRun run(lp);
  run.prepare();
  run.run(kElimination);
  HostArrays& h = run.h;
  ASSERT_EQ(h.statusCode, 0);
  EXPECT_EQ(run.numAggregated(), 1);
  EXPECT_TRUE(h.hasLine(eliminatedLine(1, 0)));
  EXPECT_TRUE(run.active(2).empty());
  EXPECT_EQ(run.rowList(2), (std::vector<int>{3}));
  EXPECT_DOUBLE_EQ(h.rowShift[1], -1.0);
  expectConsistentFiles(run);
  expectEquivalentToOriginal(run, {0.0, 2.0, 1.0});
}

// --------------------------------------------------------- doubleton phase

// Two-entry equality row a1 x1 + a2 x2 = b (row 1) plus, for columns that
// need more entries, inequality rows with x1 and a bounded x3.
LpData doubletonLp(double a1, double a2, double b, int extraRowsOfX1 = 0) {
  LpData lp;
  lp.n = 3;
  lp.m = 1 + extraRowsOfX1;
  lp.entries = {{1, 1, a1}, {1, 2, a2}};
  for (int r = 2; r <= lp.m; ++r) {
    lp.entries.push_back({r, 1, 1.0});
    lp.entries.push_back({r, 3, 1.0});
  }
  lp.colLower = {0.0, 0.0, 0.0};
  lp.colUpper = {0.5, 0.8, 1.0};
  lp.rowLower.assign(lp.m, -kInf);
  lp.rowUpper.assign(lp.m, 100.0);
  lp.rowLower[0] = lp.rowUpper[0] = b;
  return lp;
}

TEST(DoubletonPhase, ModeZeroSkipsThePhase) {
  AggregatorRun run(doubletonLp(1.0, 1.0, 1.0));
  run.prepare(0);
  run.run(kElimination);
  EXPECT_EQ(run.numAggregated(), 0);
  EXPECT_TRUE(run.h.hasLine(doubletonLine(0)));
}

TEST(DoubletonPhase, EqualMagnitudesSubstituteTheFirstColumnAndTransferItsBounds) {
  AggregatorRun run(doubletonLp(2.0, -2.0, 1.0));
  run.prepare(1);
  run.run(kElimination);
  HostArrays& h = run.h;
  ASSERT_EQ(h.statusCode, 0);
  EXPECT_TRUE(h.hasLine(doubletonLine(1)));
  EXPECT_EQ(h.colStatus(1), -10);
  EXPECT_TRUE(presolve::isActive(h.colStatus(2)));
  // x1 = 0.5 + x2 in [0, 0.5]  ->  x2 in [-0.5, 0]: only the upper bound tightens.
  EXPECT_DOUBLE_EQ(h.colLower(2), 0.0);
  EXPECT_DOUBLE_EQ(h.colUpper(2), 0.0);
  EXPECT_EQ(h.colRecord[0], 2 + 4 * 2);
  expectConsistentFiles(run);
  expectEquivalentToOriginal(run, {0.0, 0.0, 0.0});
}

TEST(DoubletonPhase, TinyRatioCarriesNoBounds) {
  // x1 + a x2 = 0.25 with x1 in [0, 0.5]: the transfer would give x2 the
  // bounds (0.25 -+ 0.25) / a, that is 0.25 / a of rounding in the row for
  // each ulp of its right-hand side.  Below 1e-3 the row stays.
  for (double a : {1e-5, 1e-2}) {
    SCOPED_TRACE(a);
    LpData lp = doubletonLp(1.0, a, 0.25);
    lp.colLower[1] = -kInf;
    lp.colUpper[1] = kInf;
    AggregatorRun run(lp);
    run.prepare(1);
    run.run(kElimination);
    HostArrays& h = run.h;
    ASSERT_EQ(h.statusCode, 0);
    const bool tiny = a < 1e-3;
    EXPECT_TRUE(h.hasLine(doubletonLine(tiny ? 0 : 1)));
    EXPECT_EQ(presolve::isActive(h.colStatus(1)), tiny);
    if (!tiny) {
      EXPECT_DOUBLE_EQ(h.colLower(2), -0.25 / a);
      EXPECT_DOUBLE_EQ(h.colUpper(2), 0.25 / a);
    }
    expectConsistentFiles(run);
  }
}

TEST(DoubletonPhase, NonTighteningTransferLeavesNoFlags) {
  LpData lp = doubletonLp(1.0, 1.0, 1.0);
  lp.colUpper[0] = 5.0;  // x1 in [0, 5], x2 = 1 - x1 in [-4, 1]: nothing new
  lp.colLower[1] = -4.0;
  lp.colUpper[1] = 1.0;
  AggregatorRun run(lp);
  run.prepare(1);
  run.run(kElimination);
  HostArrays& h = run.h;
  ASSERT_EQ(h.statusCode, 0);
  EXPECT_EQ(h.colStatus(1), -10);
  EXPECT_EQ(h.colRecord[0], 0);
  EXPECT_EQ(h.colLower(2), -4.0);
  EXPECT_EQ(h.colUpper(2), 1.0);
}

struct SizeCase {
  int entriesOfX1;
  bool eliminated;
};

class DoubletonColumnLimit : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DoubletonColumnLimit, ColumnsOfUpTo250EntriesPass) {
  const SizeCase& c = GetParam();
  AggregatorRun run(doubletonLp(1.0, 1.0, 1.0, c.entriesOfX1 - 1));
  run.prepare(2);
  run.run(kElimination);
  ASSERT_EQ(run.h.statusCode, 0);
  EXPECT_TRUE(run.h.hasLine(doubletonLine(c.eliminated ? 1 : 0)));
  EXPECT_EQ(run.h.colStatus(1) == -10, c.eliminated);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DoubletonColumnLimit,
                         ::testing::Values(SizeCase{250, true}, SizeCase{251, false}));

struct IntegralityCase {
  double rhs;
  int substituted;  // 0: rejected
};

class DoubletonIntegrality : public ::testing::TestWithParam<IntegralityCase> {};

TEST_P(DoubletonIntegrality, IntegerColumnIsSubstitutedOnlyByIntegralRatios) {
  const IntegralityCase& c = GetParam();
  LpData lp = doubletonLp(3.0, 6.0, c.rhs);
  lp.colType = {2, 2, 0};
  lp.colUpper = {10.0, 10.0, 1.0};
  AggregatorRun run(lp);
  run.prepare(1);
  run.run(kElimination);
  HostArrays& h = run.h;
  ASSERT_EQ(h.statusCode, 0);
  EXPECT_TRUE(h.hasLine(doubletonLine(c.substituted ? 1 : 0)));
  for (int j = 1; j <= 2; ++j)
    EXPECT_EQ(h.colStatus(j) == -10, j == c.substituted) << "column " << j;
}

INSTANTIATE_TEST_SUITE_P(RightHandSides, DoubletonIntegrality,
                         ::testing::Values(IntegralityCase{9.0, 1}, IntegralityCase{10.0, 0}));

TEST(DoubletonPhase, KeptIntegerColumnGetsRoundedBounds) {
  // 2 x1 + x2 = 3.5 with x1 continuous in [0, 1] and x2 integer: x2 in
  // [1.5, 3.5] becomes [2, 3].
  LpData lp = doubletonLp(2.0, 1.0, 3.5);
  lp.colUpper = {1.0, 10.0, 1.0};
  lp.colType = {0, 2, 0};
  AggregatorRun run(lp);
  run.prepare(1);
  run.run(kElimination);
  HostArrays& h = run.h;
  ASSERT_EQ(h.statusCode, 0);
  EXPECT_EQ(h.colStatus(1), -10);
  EXPECT_EQ(h.colLower(2), 2.0);
  EXPECT_EQ(h.colUpper(2), 3.0);
  EXPECT_EQ(h.colRecord[0], 3 + 4 * 2);
}

// ------------------------------------------------ random problems, all modes

LpData randomLp(unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> nDist(3, 14), mDist(2, 10), pick(0, 99);
  const double values[] = {1.0, -1.0, 2.0, -2.0, 0.5, 3.0, -0.25};
  LpData lp;
  lp.n = nDist(gen);
  lp.m = mDist(gen);
  const int density = 20 + pick(gen) % 30;
  for (int j = 1; j <= lp.n; ++j) {
    bool any = false;
    for (int r = 1; r <= lp.m; ++r) {
      if (pick(gen) >= density) continue;
      lp.entries.push_back({r, j, values[pick(gen) % 7]});
      any = true;
    }
    if (!any) lp.entries.push_back({1 + pick(gen) % lp.m, j, 1.0});
    const int kind = pick(gen) % 3;
    lp.colLower.push_back(kind == 0 ? -kInf : -(pick(gen) % 3));
    lp.colUpper.push_back(kind == 2 ? 1.0 + pick(gen) % 4 : kInf);
    lp.cost.push_back((pick(gen) % 11) - 5.0);
    lp.colType.push_back(pick(gen) % 10 == 0 ? 2 : 0);
  }
  for (int r = 1; r <= lp.m; ++r) {
    const double b = (pick(gen) % 9) - 4.0;
    if (pick(gen) % 3 != 0) {
      lp.rowLower.push_back(b);
      lp.rowUpper.push_back(b);
    } else {
      lp.rowLower.push_back(pick(gen) % 2 ? b : -kInf);
      lp.rowUpper.push_back(b + 3.0);
    }
    lp.rowShift.push_back((pick(gen) % 5) - 2.0);
  }
  lp.objConst = 0.5;
  return lp;
}

struct RandomCase {
  int mode;
  int capacityFactor;
};

class RandomProblems : public ::testing::TestWithParam<RandomCase> {};

TEST_P(RandomProblems, ReducedProblemIsEquivalentAndFilesConsistent) {
  const RandomCase& c = GetParam();
  int eliminatedTotal = 0;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const LpData lp = randomLp(seed);
    AggregatorRun run(lp, c.capacityFactor);
    run.prepare(c.mode, 8);
    run.run(kElimination);
    HostArrays& h = run.h;
    // 3 nnz and 2 nnz are the capacities the gate asks for: a pivot without
    // room is skipped, so the call never ends out of space.
    ASSERT_EQ(h.statusCode, 0);
    eliminatedTotal += run.numAggregated();
    EXPECT_EQ(h.elimCount, run.elimCountBefore + 2 * run.numAggregated());
    expectConsistentFiles(run);
    std::mt19937 gen(seed * 7919u);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    std::vector<double> x(lp.n);
    for (double& v : x) v = value(gen);
    expectEquivalentToOriginal(run, x);
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(eliminatedTotal, 100);
}

INSTANTIATE_TEST_SUITE_P(Modes, RandomProblems,
                         ::testing::Values(RandomCase{0, 3}, RandomCase{1, 3}, RandomCase{2, 3},
                                           RandomCase{0, 8}, RandomCase{1, 8}, RandomCase{2, 8}));

}  // namespace
}  // namespace aggregator_test

namespace aggregator_test {
namespace {

// ------------------------------------------------------- inside the driver

long countLines(const HostArrays& h, const std::string& line) {
  return std::count(h.lines.begin(), h.lines.end(), line);
}

TEST(AggregatorInDriver, PassMaskBelowOneRunsNoStage) {
  // Without a reduction loop run nothing has laid out the active parts and
  // the row file, so the aggregator must not run on a mask with its bits.
  for (int mask : {0, -1}) {
    HostArrays h(freeSingletonLp(), 3);
    h.presolve(mask, 0, 1);
    EXPECT_EQ(h.statusCode, 0) << mask;
    EXPECT_EQ(countLines(h, "Process: aggregator"), 0) << mask;
    EXPECT_EQ(h.elimCount, 0) << mask;
    EXPECT_TRUE(h.hasLine("Number of columns    :       3")) << mask;
  }
}

TEST(AggregatorInDriver, DependentRowsInTheFirstCallOnlyAndASecondCallAfterNewRemovals) {
  // Substituting the free x1 = 2 - x2 / 2 cancels x2 in row 3, which becomes
  // a redundant singleton row for the next loop; so a second aggregator call
  // follows, without the dependent-row stage.
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 2.0}, {1, 2, 1.0}, {2, 2, 3.0}, {2, 3, -1.0},
                {3, 1, 1.0}, {3, 2, 0.5}, {3, 3, 1.0}};
  lp.cost = {2.0, 1.0, 5.0};
  lp.colLower = {-kInf, 0.0, 0.0};
  lp.colUpper = {kInf, 10.0, 10.0};
  lp.rowLower = {4.0, -kInf, -kInf};
  lp.rowUpper = {4.0, 7.0, 100.0};
  HostArrays h(lp, 3);
  h.presolve(PRESOLVE_ELIMINATION | PRESOLVE_DEPENDENT_ROWS | PRESOLVE_ROW_SINGLETONS);
  ASSERT_EQ(h.statusCode, 0);
  EXPECT_EQ(countLines(h, "Process: aggregator"), 2);
  EXPECT_EQ(countLines(h, "Process: presolv"), 2);
  EXPECT_EQ(countLines(h, "      0 rows dependent"), 1);
  EXPECT_EQ(countLines(h, eliminatedLine(1, 0)), 1);
  EXPECT_EQ(countLines(h, eliminatedLine(0, 0)), 1);
  EXPECT_EQ(h.colStatus(1), -10);
  EXPECT_EQ(h.rowStatus(1), -10);
  EXPECT_LE(h.rowStatus(3), -2);
  // The pivot row keeps its right-hand side with the lower bound folded in.
  EXPECT_DOUBLE_EQ(h.rowShift[0], 4.0);
  EXPECT_DOUBLE_EQ(h.objConst, 4.0);
}

TEST(AggregatorInDriver, NothingEliminatedEndsTheCycle) {
  LpData lp = freeSingletonLp();
  lp.colLower[0] = 0.0;  // x1 bounded: its bound is not implied by row 1
  lp.colUpper[0] = 1.0;
  HostArrays h(lp, 3);
  h.presolve(PRESOLVE_ELIMINATION);
  ASSERT_EQ(h.statusCode, 0);
  EXPECT_EQ(countLines(h, "Process: aggregator"), 1);
  EXPECT_EQ(countLines(h, "Process: presolv"), 1);
}

}  // namespace
}  // namespace aggregator_test
