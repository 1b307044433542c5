// The elimination step and the file compressions on hand-laid files: room
// management, moves to the end of a file, the one-compression-per-step rule,
// the failure lines and their print levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "aggregator/elimination_core.h"
#include "interface/problem.h"
#include "reductions/reduction_context.h"
#include "support/host_arrays.h"

namespace {

using presolve::EliminationCore;
using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;

// An LP whose columns are laid out from position 1 + gap in index order (the
// parked area is empty), its rows as the reduction loop lays them out, and an
// elimination core over them with the given top and row file capacity.
struct StepFixture {
  StepFixture(const LpData& lp, int gap, int top, int rowCapacity, int printLevel = 0) : h(lp, 20) {
    h.setUpBlock(0);
    h.params.printLevel = printLevel;
    p = h.view();
    int mask = 0;
    presolve::ReductionContext ctx = presolve::makeReductionContext(p, mask);
    presolve::prepareReductionLoop(ctx);
    if (gap > 0) {
      for (int k = h.nnz; k >= 1; --k) {
        h.rowIndex[k + gap - 1] = h.rowIndex[k - 1];
        h.colValue[k + gap - 1] = h.colValue[k - 1];
      }
      for (int j = 1; j <= h.n; ++j) {
        h.colBeg[j - 1] += gap;
        h.colEnd[j - 1] += gap;
      }
    }
    h.params.rowFileCapacity = rowCapacity;
    core = presolve::makeEliminationCore(p, 0, top);
    presolve::linkActiveItems(core);
    core.top = top;
    core.phase = presolve::EliminationPhase::FreeColumns;
    core.bucket = 1;
    for (int j = 1; j <= h.n; ++j) core.bucketNext[j] = presolve::kBucketNever;
  }

  std::vector<std::pair<int, double>> column(int j) {
    std::vector<std::pair<int, double>> out;
    for (int t = 0; t < core.colCount[j]; ++t)
      out.emplace_back(core.rowIndex[core.colBeg[j] + t], core.colValue[core.colBeg[j] + t]);
    return out;
  }
  std::vector<int> row(int i) {
    std::vector<int> out;
    for (int t = 0; t < core.rowCount[i]; ++t) out.push_back(core.colIndex[core.rowBeg[i] + t]);
    std::sort(out.begin(), out.end());
    return out;
  }
  int countLines(const std::string& line) const {
    return static_cast<int>(std::count(h.lines.begin(), h.lines.end(), line));
  }

  HostArrays h;
  presolve::ProblemArrays p;
  EliminationCore core;
};

LpData withBounds(LpData lp) {
  lp.colLower.assign(lp.n, -kInf);
  lp.colUpper.assign(lp.n, kInf);
  lp.rowLower.assign(lp.m, 0.0);
  lp.rowUpper.assign(lp.m, 0.0);
  return lp;
}

// Column 1 (pivot) in rows 1, 2, 3; columns 2, 3, 4 in the pivot row 1 and in
// row 4; column 5 in rows 2 and 3.  Eliminating column 1 through row 1 gives
// each of columns 2..4 two fill-in entries (rows 2 and 3).
LpData threeColumnsGrow() {
  LpData lp;
  lp.m = 4;
  lp.n = 5;
  lp.entries = {{1, 1, 1.0}, {2, 1, 1.0}, {3, 1, 1.0}, {1, 2, 1.0}, {4, 2, 1.0}, {1, 3, 1.0},
                {4, 3, 1.0}, {1, 4, 1.0}, {4, 4, 1.0}, {2, 5, 1.0}, {3, 5, 1.0}};
  return withBounds(lp);
}

// --------------------------------------------------------------- compression

struct CompressCase {
  const char* name;
  bool rowFile;
  int required;
  int statusIn;
  int printLevel;
  int statusOut;
  const char* line;  // expected failure line, or null for none
};

class Compression : public ::testing::TestWithParam<CompressCase> {};

TEST_P(Compression, FileWithoutHolesIsUnchangedAndFailuresFollowTheRules) {
  const CompressCase& c = GetParam();
  // Columns occupy 1..11 without holes; top 30 leaves positions 12..29 free
  // (18).  Rows occupy 1..11 of a row file of 30, leaving 12..30 (19).
  StepFixture f(threeColumnsGrow(), 0, 30, 30, c.printLevel);
  const std::vector<int> colBegBefore(f.h.colBeg.begin(), f.h.colBeg.begin() + 5);
  const std::vector<int> rowIndexBefore(f.h.rowIndex.begin(), f.h.rowIndex.begin() + 11);
  const std::vector<int> rowBegBefore(f.h.colBeg.begin() + 5, f.h.colBeg.begin() + 9);
  const std::vector<int> colIndexBefore(f.h.colIndex.begin(), f.h.colIndex.begin() + 11);
  f.h.statusCode = c.statusIn;
  if (c.rowFile)
    presolve::RCOMPRESS(f.core, c.required);
  else
    presolve::CCOMPRESS(f.core, c.required);
  EXPECT_EQ(f.h.statusCode, c.statusOut);
  EXPECT_EQ(std::vector<int>(f.h.colBeg.begin(), f.h.colBeg.begin() + 5), colBegBefore);
  EXPECT_EQ(std::vector<int>(f.h.rowIndex.begin(), f.h.rowIndex.begin() + 11), rowIndexBefore);
  EXPECT_EQ(std::vector<int>(f.h.colBeg.begin() + 5, f.h.colBeg.begin() + 9), rowBegBefore);
  EXPECT_EQ(std::vector<int>(f.h.colIndex.begin(), f.h.colIndex.begin() + 11), colIndexBefore);
  const char* failure = c.rowFile ? "NOT ENOUGH MEMORY DETECTED IN SUBROUTINE RCOMPRESS"
                                  : "NOT ENOUGH MEMORY DETECTED IN SUBROUTINE CCOMPRESS";
  EXPECT_EQ(f.countLines(failure), c.line != nullptr ? 1 : 0);
  const char* progress = c.rowFile ? "Compressing row file" : "Compressing column file";
  EXPECT_EQ(f.countLines(progress), c.printLevel > 7 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Compression,
    ::testing::Values(CompressCase{"ColumnRoomEnough", false, 18, 0, 8, 0, nullptr},
                      CompressCase{"ColumnRoomShortLevel4", false, 19, 0, 4, -2, "C"},
                      CompressCase{"ColumnRoomShortLevel3", false, 19, 0, 3, -2, nullptr},
                      CompressCase{"ColumnSecondCompressionFails", false, 0, 1, 4, -2, "C"},
                      CompressCase{"RowRoomEnough", true, 19, 0, 8, 0, nullptr},
                      CompressCase{"RowRoomShortLevel4", true, 20, 0, 4, -2, nullptr},
                      CompressCase{"RowRoomShortLevel5", true, 20, 0, 5, -2, "R"},
                      CompressCase{"RowRequiredZeroFailsOnlyWhenForced", true, 0, 1, 5, -2, "R"}),
    [](const ::testing::TestParamInfo<CompressCase>& param) {
      return std::string(param.param.name);
    });

TEST(Compression, ClosesHolesKeepingListAndEntryOrder) {
  StepFixture f(threeColumnsGrow(), 3, 30, 30);
  // Column 3 moved to the end of the file, leaving a hole.
  EliminationCore& core = f.core;
  const auto column3 = f.column(3);
  const int dest = core.colBeg[5] + core.colCount[5];
  for (int t = 0; t < 2; ++t) {
    core.rowIndex[dest + t] = core.rowIndex[core.colBeg[3] + t];
    core.colValue[dest + t] = core.colValue[core.colBeg[3] + t];
  }
  core.colBeg[3] = dest;
  core.colNext[2] = 4;
  core.colPrev[4] = 2;
  core.colNext[5] = 3;
  core.colPrev[3] = 5;
  core.colNext[3] = 0;
  core.lastCol = 3;
  const auto column5 = f.column(5);
  presolve::CCOMPRESS(core, 0);
  EXPECT_EQ(f.h.statusCode, 0);
  EXPECT_EQ(core.colBeg[1], 1);
  EXPECT_EQ(core.colBeg[2], 4);
  EXPECT_EQ(core.colBeg[4], 6);
  EXPECT_EQ(core.colBeg[5], 8);
  EXPECT_EQ(core.colBeg[3], 10);
  EXPECT_EQ(f.column(3), column3);
  EXPECT_EQ(f.column(5), column5);
  EXPECT_EQ(presolve::freeColumnSpace(core), 30 - 12);
}

// ------------------------------------------------------------ elimination step

TEST(EliminationStep, SecondColumnCompressionWithinOneStepFails) {
  // top 21: the step starts with exactly n + m = 9 free positions.  Column 4
  // needs a compression (the first), column 2 a second one, which would find
  // room but is refused.
  StepFixture f(threeColumnsGrow(), 0, 21, 40, 8);
  EXPECT_FALSE(presolve::eliminationStep(f.core, 1, 1, 1.0));
  EXPECT_EQ(f.h.statusCode, -2);
  EXPECT_EQ(f.countLines("Compressing column file"), 2);
  EXPECT_EQ(f.countLines("NOT ENOUGH MEMORY DETECTED IN SUBROUTINE CCOMPRESS"), 1);
  // The compaction was done and is consistent; the room was there.
  EXPECT_GE(presolve::freeColumnSpace(f.core), f.h.params.numRows);
}

TEST(EliminationStep, CompressionAtTheStartOfTheStepDoesNotCount) {
  // Same problem with a hole of 3 in front and top 23: the step compresses at
  // its start, then once more while column 2 grows, and succeeds.
  StepFixture f(threeColumnsGrow(), 3, 23, 40, 8);
  ASSERT_TRUE(presolve::eliminationStep(f.core, 1, 1, 1.0));
  EXPECT_EQ(f.h.statusCode, 0);
  EXPECT_EQ(f.countLines("Compressing column file"), 2);
  EXPECT_EQ(f.h.params.numAggregated, 1);
  EXPECT_EQ(f.h.colStatus(1), -1);
  EXPECT_EQ(f.h.rowStatus(1), -1);
  for (int k = 2; k <= 4; ++k) {
    auto column = f.column(k);
    std::sort(column.begin(), column.end());
    EXPECT_EQ(column, (std::vector<std::pair<int, double>>{{2, -1.0}, {3, -1.0}, {4, 1.0}}))
        << "column " << k;
  }
  EXPECT_EQ(f.row(2), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(f.row(3), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(f.row(4), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(f.core.fillIn, 6);
  // Pivot column right below the old top, pivot entry first; pivot row block below it.
  EXPECT_EQ(f.core.colBeg[1], 20);
  EXPECT_EQ(f.core.rowIndex[20], 1);
  EXPECT_EQ(f.core.rowBeg[1], 17);
  EXPECT_EQ(f.core.top, 17);
  presolve::finishElimination(f.core);
  EXPECT_EQ(f.h.statusCode, 0);
  EXPECT_EQ(f.h.colEnd[0], 22);
  EXPECT_EQ(f.h.colEnd[5 + 0], 19);  // rowEnd of the pivot row: end of its block
  for (int k = 2; k <= 5; ++k) EXPECT_LE(f.h.colEnd[k - 1], 16) << "column " << k;
}

TEST(EliminationStep, LastColumnGrowsInPlaceAndFillInIsNotDropped) {
  // Column 1 in rows 1 and 2 (1e-20 in row 2); columns 2 and 3 in row 1 only,
  // column 3 last with coefficient 1e-20.  Row 2's shift 0 becomes
  // multiplier * rowShift[1] = -1e-20 * 3.
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {2, 1, 1e-20}, {1, 2, 1.0}, {1, 3, 1e-20}};
  lp = withBounds(lp);
  StepFixture f(lp, 0, 20, 20);
  f.h.rowShift[0] = 3.0;
  ASSERT_TRUE(presolve::eliminationStep(f.core, 1, 1, 1.0));
  EXPECT_EQ(f.core.colBeg[3], 4);  // grew in place
  EXPECT_EQ(f.column(3), (std::vector<std::pair<int, double>>{{2, -1e-40}}));
  EXPECT_EQ(f.column(2), (std::vector<std::pair<int, double>>{{2, -1e-20}}));
  EXPECT_EQ(f.core.lastCol, 2);  // column 2 had no room and moved to the end
  EXPECT_DOUBLE_EQ(f.h.rowShift[1], -1e-20 * 3.0);
  EXPECT_EQ(f.row(2), (std::vector<int>{2, 3}));
  EXPECT_EQ(f.core.fillIn, 2);
}

TEST(EliminationStep, StartFailsWithoutRoomForPivotColumnAndRow) {
  // n + m = 9 positions are needed at the start; top 20 leaves 8 and there is
  // no hole to recover.
  StepFixture f(threeColumnsGrow(), 0, 20, 40, 4);
  EXPECT_FALSE(presolve::eliminationStep(f.core, 1, 1, 1.0));
  EXPECT_EQ(f.h.statusCode, -2);
  EXPECT_EQ(f.countLines("NOT ENOUGH MEMORY DETECTED IN SUBROUTINE CCOMPRESS"), 1);
  EXPECT_EQ(f.h.params.numAggregated, 0);
  EXPECT_EQ(f.h.colStatus(1), 0);
}

TEST(EliminationStep, SecondRowCompressionWithinOneStepFails) {
  // Rows 2 and 3 both need room; with a row file of 15 the first row needs a
  // compression, its move leaves too little for the second row and the
  // second compression is refused.
  StepFixture f(threeColumnsGrow(), 0, 40, 15, 8);
  const bool ok = presolve::eliminationStep(f.core, 1, 1, 1.0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(f.h.statusCode, -2);
  EXPECT_EQ(f.countLines("Compressing row file"), 2);
  EXPECT_EQ(f.countLines("NOT ENOUGH MEMORY DETECTED IN SUBROUTINE RCOMPRESS"), 1);
}

}  // namespace

namespace {

// The check before a step against the step itself: over a sweep of column
// file tops, row file capacities and holes, a step that the check lets start
// always runs to completion, and one that would fail part-way is never let
// start.  The extra empty rows make the numRows reserve of a column move the
// tight part of the column file.
struct RoomCase {
  const char* name;
  int emptyRows;
  int gap;
};

class StepRoom : public ::testing::TestWithParam<RoomCase> {};

TEST_P(StepRoom, AStepThatTheCheckLetsStartRunsToCompletion) {
  const RoomCase& c = GetParam();
  LpData lp = threeColumnsGrow();
  lp.m += c.emptyRows;
  lp = withBounds(lp);
  int accepted = 0, refused = 0, wouldFail = 0;
  for (int top = 12 + c.gap; top <= 80; ++top) {
    for (int rowCapacity = 8; rowCapacity <= 30; ++rowCapacity) {
      SCOPED_TRACE(testing::Message() << "top " << top << ", row file " << rowCapacity);
      StepFixture probe(lp, c.gap, top, rowCapacity);
      const bool allowed =
          presolve::pivotHasRoom(probe.core, 1, 1) && presolve::stepRoomAvailable(probe.core, 1, 1);
      ASSERT_EQ(probe.h.statusCode, 0);
      if (!allowed) {
        ++refused;
        // Nothing was changed: the pivot is still there.
        EXPECT_EQ(probe.h.colStatus(1), 0);
        StepFixture unchecked(lp, c.gap, top, rowCapacity);
        if (!presolve::eliminationStep(unchecked.core, 1, 1, 1.0)) ++wouldFail;
        continue;
      }
      ++accepted;
      ASSERT_TRUE(presolve::eliminationStep(probe.core, 1, 1, 1.0));
      EXPECT_EQ(probe.h.statusCode, 0);
      EXPECT_EQ(probe.row(2), (std::vector<int>{2, 3, 4, 5}));
      EXPECT_EQ(probe.row(3), (std::vector<int>{2, 3, 4, 5}));
      presolve::finishElimination(probe.core);
      EXPECT_EQ(probe.h.statusCode, 0);
    }
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(wouldFail, 0);  // the sweep reaches capacities where a step breaks
  EXPECT_GE(refused, wouldFail);
}

INSTANTIATE_TEST_SUITE_P(Cases, StepRoom,
                         ::testing::Values(RoomCase{"Tight", 0, 0}, RoomCase{"WithHole", 0, 3},
                                           RoomCase{"ManyEmptyRows", 40, 0},
                                           RoomCase{"ManyEmptyRowsWithHole", 40, 3}),
                         [](const ::testing::TestParamInfo<RoomCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
