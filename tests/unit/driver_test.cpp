// The presolve driver on its own: start checks, fixing of columns with equal
// bounds, free rows, the statistics lines, status codes and both entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/host_arrays.h"

using presolve_test::Entry;
using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;

namespace {

// min x1 + 2 x2 + 3 x3
//   row 1: x1 + 2 x2        >= 1
//   row 2:      x2 + 4 x3   <= 8
//   row 3: x1        + x3   free
LpData threeByThree() {
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  // Triplets of row, column and value, listed column by column. Each column has two entries, six
  // in all; the counts expected by the tests below follow from this.
  lp.entries = {{1, 1, 1.0}, {3, 1, 1.0}, {1, 2, 2.0}, {2, 2, 1.0}, {2, 3, 4.0}, {3, 3, 1.0}};
  lp.cost = {1.0, 2.0, 3.0};
  lp.colLower = {0.0, 0.0, 0.0};
  lp.colUpper = {10.0, 10.0, 10.0};
  lp.rowLower = {1.0, -kInf, -kInf};
  lp.rowUpper = {kInf, 8.0, kInf};
  return lp;
}

// Builds the expected statistics block: a blank line, then five lines with the label in 22
// characters and the number right-aligned in 8. The blank line takes index 0, so index 3 is the
// free variables line that some tests compare alone.
std::vector<std::string> statisticsLines(long rows, long cols, long freeCols, long nonzeros,
                                         long longest) {
  char buffer[128];
  std::vector<std::string> lines{" "};
  const char* labels[] = {
      "Number of rows       :", "Number of columns    :", "Free variables       :",
      "No. of A non-zeros   :", "Largest column count :"};
  // Must keep the order of labels, since the loop pairs the two arrays by index.
  const long values[] = {rows, cols, freeCols, nonzeros, longest};
  for (int i = 0; i < 5; ++i) {
    std::snprintf(buffer, sizeof buffer, "%22.22s%8ld", labels[i], values[i]);
    lines.emplace_back(buffer);
  }
  return lines;
}

TEST(Driver, MaskZeroRunsOnlyTheStartChecksAndStatistics) {
  HostArrays h(threeByThree());
  h.presolve(0);
  EXPECT_EQ(h.statusCode, 0);
  EXPECT_EQ(h.elimCount, 0);
  // The free row is dropped; the rest stays.
  EXPECT_EQ(h.rowStatus(3), -3);
  // The dropped row's entries leave the active parts (columns 1 and 3).
  EXPECT_EQ(h.lines, statisticsLines(2, 3, 0, 4, 2));
  EXPECT_EQ(h.removedRows, 1);
  // The caller's count stays at the six entries loaded, while the statistics line above counts
  // only the four left after row 3 loses its two.
  EXPECT_EQ(h.nonzeros, 6);
  EXPECT_EQ(h.colCount, (std::vector<int>{1, 2, 1, 0}));  // last slot: spare
  // colBeg and colEnd hold 1-based inclusive positions, hence the k - 1 when indexing rowIndex.
  for (int j = 1; j <= 3; ++j)
    for (int k = h.colBeg[j - 1]; k <= h.colEnd[j - 1]; ++k) EXPECT_NE(h.rowIndex[k - 1], 3);
  for (int i = 0; i < h.n + h.m; ++i) EXPECT_EQ(h.scaleFactor[i], 1.0);
}

TEST(Driver, ColumnWithEqualBoundsIsFixedAtItsUpperBound) {
  LpData lp = threeByThree();
  lp.colLower[1] = 5.0;
  // The gap of about 1e-12 is far below the 1e-10 that the reset test below expects in fixTol, so
  // the bounds count as equal although they differ.
  lp.colUpper[1] = 5.0 + 1e-12;
  HostArrays h(lp);
  h.presolve(0);
  EXPECT_EQ(h.colStatus(2), -3);
  EXPECT_EQ(h.colRecord[1], 1);
  EXPECT_EQ(h.elimCount, 0);
  // A row's value is its sum minus its shift, so fixing column 2 subtracts coefficient times
  // value: 2 in row 1, 1 in row 2. Using the lower bound instead would be off by about 2e-12 in
  // row 1, well beyond the four ULPs EXPECT_DOUBLE_EQ allows, so the check tells the two bounds
  // apart.
  EXPECT_DOUBLE_EQ(h.rowShift[0], -2.0 * (5.0 + 1e-12));
  EXPECT_DOUBLE_EQ(h.rowShift[1], -1.0 * (5.0 + 1e-12));
  EXPECT_DOUBLE_EQ(h.objConst, 2.0 * (5.0 + 1e-12));
  EXPECT_EQ(h.colCount[1], 0);
}

TEST(Driver, EveryColumnFixedEmptiesTheProblem) {
  LpData lp = threeByThree();
  lp.colLower = {1.0, 2.0, 3.0};
  lp.colUpper = {1.0, 2.0, 3.0};
  lp.rowLower = {-kInf, -kInf, -kInf};  // every row free as well
  lp.rowUpper = {kInf, kInf, kInf};
  lp.objConst = 0.5;
  HostArrays h(lp);
  h.presolve(0);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(h.colStatus(j), -3);
  EXPECT_EQ(h.elimCount, 0);
  // Host constant 0.5 plus cost times value per column: 1*1, 2*2 and 3*3.
  EXPECT_DOUBLE_EQ(h.objConst, 0.5 + 1.0 + 4.0 + 9.0);
  // The shifts are expected although all rows are free. Row 1 takes 1*1 + 2*2, row 2 takes 1*2 +
  // 4*3 and row 3 takes 1*1 + 1*3.
  EXPECT_DOUBLE_EQ(h.rowShift[0], -(1.0 + 4.0));
  EXPECT_DOUBLE_EQ(h.rowShift[1], -(2.0 + 12.0));
  EXPECT_DOUBLE_EQ(h.rowShift[2], -(1.0 + 3.0));
  EXPECT_EQ(h.statusCode, PRESOLVE_STATUS_EMPTY);
  EXPECT_EQ(h.lines, statisticsLines(0, 0, 0, 0, 0));
}

// One pair of bounds put on column 2 or row 2 of the small problem, and whether the driver must
// stop on it.
struct InconsistencyCase {
  // Becomes part of the generated test name, so it has to be unique and free of spaces and
  // punctuation.
  const char* name;
  bool onColumn;
  double lower, upper;
  bool stops;
};

class DriverInconsistentBounds : public ::testing::TestWithParam<InconsistencyCase> {};

TEST_P(DriverInconsistentBounds, AbsoluteTestAtTheStart) {
  const InconsistencyCase& c = GetParam();
  LpData lp = threeByThree();
  if (c.onColumn) {
    lp.colLower[1] = c.lower;
    lp.colUpper[1] = c.upper;
  } else {
    lp.rowLower[1] = c.lower;
    lp.rowUpper[1] = c.upper;
  }
  HostArrays h(lp);
  // A host value in feasTol must not matter: the driver resets the block.
  h.params.feasTol = 1.0;
  h.presolve(PRESOLVE_DEFAULT_MASK);
  if (!c.stops) {
    // The passes may empty the problem (status 2); they must not stop it.
    EXPECT_TRUE(h.statusCode == 0 || h.statusCode == PRESOLVE_STATUS_EMPTY) << h.statusCode;
    return;
  }
  EXPECT_EQ(h.statusCode, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
  const std::string line =
      c.onColumn ? "Inconsistent bounds on variable 2" : "Inconsistent bounds on constraint 2";
  // Stops the test here if nothing was emitted, because front() on an empty vector is undefined.
  ASSERT_FALSE(h.lines.empty());
  EXPECT_EQ(h.lines.front(), line);
  EXPECT_EQ(c.onColumn ? h.colStatus(2) : h.rowStatus(2), 3);
  // The statistics still follow; nothing ran in between.
  ASSERT_EQ(h.lines.size(), 7u);
  EXPECT_EQ(h.lines[1], " ");
  EXPECT_EQ(h.lines[2].substr(0, 22), "Number of rows       :");
}

// For the columns near 5 a gap of 2e-8 stops and 5e-9 does not, so the tolerance lies between
// them. Near 1e9 neighbouring doubles are about 1.2e-7 apart and a gap of 2e-8 would vanish, so
// that case uses a gap of 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverInconsistentBounds,
    ::testing::Values(InconsistencyCase{"ColumnBy2e8", true, 5.0 + 2e-8, 5.0, true},
                      InconsistencyCase{"LargeColumnBy2e8", true, 1e9 + 2e-8 * 1e9, 1e9, true},
                      InconsistencyCase{"ColumnWithinTolerance", true, 5.0 + 5e-9, 5.0, false},
                      InconsistencyCase{"RowBy2e8", false, 3.0 + 2e-8, 3.0, true}),
    [](const ::testing::TestParamInfo<InconsistencyCase>& info) { return info.param.name; });

TEST(Driver, MissingParameterBlockTouchesNothing) {
  HostArrays h(threeByThree());
  // Starts non-zero so that the 0 expected below proves the driver clears it even when it gives up
  // early.
  h.elimCount = 7;
  h.status.assign(h.status.size(), 42);
  const std::vector<double> lowerBefore = h.lower;
  // Called directly so that the last argument, the parameter block, can be null.
  presolveDriver(h.m, h.n, &h.nonzeros, h.colFileCapacity, h.colIndexCapacity, h.cost.data(),
                 h.rowShift.data(), h.lower.data(), h.upper.data(), h.dwork1.data(),
                 h.dwork2.data(), h.dwork3.data(), h.dwork4.data(), h.dwork5.data(),
                 h.dwork6.data(), h.mergedUpper.data(), h.dwork7.data(), h.mergedLower.data(),
                 h.dualLower.data(), h.dualUpper.data(), h.dwork8.data(), h.stepScale.data(),
                 h.scaleFactor.data(), h.colValue.data(), h.colRecord.data(), h.rowType.data(),
                 h.colStart.data(), h.colBeg.data(), h.colEnd.data(), h.status.data(),
                 h.queue.data(), h.queueMark.data(), h.changedCols.data(), h.colMark.data(),
                 h.iwork1.data(), h.elimList.data(), h.colType.data(), h.colCount.data(),
                 h.rowIndex.data(), h.colIndex.data(), &h.elimCount, &h.statusCode, &h.objConst,
                 kInf, &h.removedRows, PRESOLVE_DEFAULT_MASK, 0, 1, nullptr);
  EXPECT_EQ(h.statusCode, PRESOLVE_STATUS_NO_BLOCK_OR_SPACE);
  EXPECT_EQ(h.elimCount, 0);
  EXPECT_EQ(h.status[0], 42);
  EXPECT_EQ(h.lower, lowerBefore);
}

TEST(Driver, HostValuesInTheBlockAreReset) {
  HostArrays h(threeByThree());
  h.params.fixTol = 0.5;
  h.params.passMask = 0;
  h.params.maxRounds = 0;
  h.params.zeroTol = 1.0;
  h.params.printLevel = 9;
  // Mask, presolve mode 1, scaling off, big bound 1e30.
  h.presolve(PRESOLVE_DEFAULT_MASK, 1, 0, 1e30);
  EXPECT_EQ(h.params.fixTol, 1e-10);
  EXPECT_EQ(h.params.zeroTol, 1e-35);
  EXPECT_EQ(h.params.passMask, PRESOLVE_DEFAULT_MASK);
  EXPECT_EQ(h.params.maxRounds, 4);
  EXPECT_EQ(h.params.printLevel, 9);  // the host's own field survives
  // Nine tenths of the big bound passed in; impliedCap below is a tenth of this in mode 1.
  EXPECT_EQ(h.params.infBound, 9e29);
  EXPECT_DOUBLE_EQ(h.params.impliedCap, 9e28);  // presolve mode 1
  EXPECT_EQ(h.params.scaleMethod, 0);           // scaling switched off
  EXPECT_EQ(h.params.scaleIterations, 0);
  EXPECT_EQ(h.params.numTotal, 6);
}

TEST(Driver, BigBoundSetsTheInfinityThreshold) {
  LpData lp = threeByThree();
  lp.colLower[2] = -2e4;  // infinite on both sides once the big bound is 1e4
  lp.colUpper[2] = 2e4;
  HostArrays small(lp);
  small.presolve(0, 0, 0, 1e4);
  EXPECT_EQ(small.params.bigBound, 1e4);
  EXPECT_EQ(small.params.infBound, 9e3);
  // Only the free variables line is compared, so the other arguments have no effect. With the
  // threshold at 9e3, column 3 with bounds of -2e4 and 2e4 counts as free.
  EXPECT_EQ(small.lines[3], statisticsLines(2, 3, 1, 6, 2)[3]);
  HostArrays large(lp);
  large.presolve(0);
  EXPECT_EQ(large.lines[3], statisticsLines(2, 3, 0, 6, 2)[3]);
}

TEST(Driver, FreeColumnsAreCounted) {
  LpData lp = threeByThree();
  lp.colLower[2] = -kInf;
  lp.colUpper[2] = kInf;
  HostArrays h(lp);
  h.presolve(0);
  EXPECT_EQ(h.lines[3], statisticsLines(2, 3, 1, 6, 2)[3]);
}

TEST(Driver, ByAddressEntryUsesItsOwnBlockAndCallback) {
  // Each entry point gets its own host, since a run changes the arrays in place and the second
  // would otherwise start from reduced data.
  HostArrays viaBlock(threeByThree());
  viaBlock.presolve(0);
  HostArrays viaAddress(threeByThree());
  viaAddress.presolveByAddress(0);
  EXPECT_EQ(viaAddress.lines, viaBlock.lines);
  EXPECT_EQ(viaAddress.status, viaBlock.status);
  EXPECT_EQ(viaAddress.statusCode, 0);
  EXPECT_EQ(viaAddress.nonzeros, 6);
}

TEST(Driver, WithoutCallbackNothingIsEmittedAndNothingCrashes) {
  HostArrays h(threeByThree());
  h.params.messageCallback = nullptr;
  presolveDriver(h.m, h.n, &h.nonzeros, h.colFileCapacity, h.colIndexCapacity, h.cost.data(),
                 h.rowShift.data(), h.lower.data(), h.upper.data(), h.dwork1.data(),
                 h.dwork2.data(), h.dwork3.data(), h.dwork4.data(), h.dwork5.data(),
                 h.dwork6.data(), h.mergedUpper.data(), h.dwork7.data(), h.mergedLower.data(),
                 h.dualLower.data(), h.dualUpper.data(), h.dwork8.data(), h.stepScale.data(),
                 h.scaleFactor.data(), h.colValue.data(), h.colRecord.data(), h.rowType.data(),
                 h.colStart.data(), h.colBeg.data(), h.colEnd.data(), h.status.data(),
                 h.queue.data(), h.queueMark.data(), h.changedCols.data(), h.colMark.data(),
                 h.iwork1.data(), h.elimList.data(), h.colType.data(), h.colCount.data(),
                 h.rowIndex.data(), h.colIndex.data(), &h.elimCount, &h.statusCode, &h.objConst,
                 kInf, &h.removedRows, PRESOLVE_DEFAULT_MASK, 0, 1, &h.params);
  EXPECT_EQ(h.statusCode, 0);
  // The last line is still formatted into the buffer.
  HostArrays withCallback(threeByThree());
  // The same problem run with a callback supplies the expected text; the comparison needs both
  // runs to end on the same message.
  withCallback.presolve(PRESOLVE_DEFAULT_MASK);
  EXPECT_EQ(std::string(h.params.messageBuffer), withCallback.lines.back());
}

TEST(Driver, TooSmallColumnFileSkipsTheReductionLoop) {
  HostArrays h(threeByThree(), 1);  // colFileCapacity = nnz: no room for the row file
  h.presolve(PRESOLVE_DEFAULT_MASK);
  EXPECT_TRUE(h.hasLine("Not enough memory, presolve skipped"));
  EXPECT_FALSE(h.hasLine("Process: presolv"));
  // Lack of room for the row file is only reported as a line and leaves the status at 0, unlike a
  // missing parameter block.
  EXPECT_EQ(h.statusCode, 0);
}

TEST(Driver, ReductionLoopRunsBetweenItsHeadingLines) {
  HostArrays h(threeByThree());
  h.presolve(PRESOLVE_DEFAULT_MASK);
  ASSERT_GE(h.lines.size(), 3u);
  EXPECT_EQ(h.lines[0], " ");
  EXPECT_EQ(h.lines[1], "Process: presolv");
  EXPECT_TRUE(h.hasLine("Presolve done..."));
  // A column still present must have a count equal to its inclusive range, so an empty one has
  // colEnd = colBeg - 1. A status below -1, such as the -3 of a fixed column, requires a count of
  // 0 whatever the range says.
  for (int j = 1; j <= h.n; ++j) {
    if (h.colStatus(j) >= -1)
      EXPECT_EQ(h.colCount[j - 1], h.colEnd[j - 1] - h.colBeg[j - 1] + 1);
    else
      EXPECT_EQ(h.colCount[j - 1], 0);
  }
}

}  // namespace
