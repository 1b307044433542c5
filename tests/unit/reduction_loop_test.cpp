// The reduction loop: preparation of the active parts and the row file, the
// queue builder, the iterations over the passes, and the driver's call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/stages.h"
#include "reductions/activity_check.h"
#include "reductions/queue_builder.h"
#include "support/pass_harness.h"

namespace {

using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::PassHarness;

// Four rows over four columns with a tiny entry (row 1, column 1) and rows of
// several lengths; stored column by column in row order.
LpData mixedLp() {
  LpData lp;
  lp.m = 4;
  lp.n = 4;
  lp.entries = {{1, 1, 1e-40}, {2, 1, 2.0}, {4, 1, 1.0}, {1, 2, 1.0}, {3, 2, -1.0},
                {2, 3, 3.0},   {3, 3, 1.0}, {4, 3, 1.0}, {2, 4, 1.0}, {4, 4, -2.0}};
  lp.cost = {1.0, 2.0, 3.0, 4.0};
  lp.colLower = {0.0, -kInf, 0.0, 1.0};
  lp.colUpper = {5.0, 3.0, kInf, 2.0};
  lp.rowLower = {-kInf, 1.0, 0.0, -3.0};
  lp.rowUpper = {10.0, 20.0, kInf, 3.0};
  return lp;
}

TEST(ReductionLoopPreparation, TinyEntryNeverReachesTheRowFile) {
  PassHarness h(mixedLp());
  h.prepare();
  // Column 1 keeps rows 2 and 4 in its active part; the tiny entry sits behind.
  EXPECT_EQ(h.ctx.colEnd[1] - h.ctx.colBeg[1] + 1, 2);
  EXPECT_EQ(h.ctx.rowIndex[h.ctx.colEnd[1] + 1], 1);
  EXPECT_EQ(h.ctx.colValue[h.ctx.colEnd[1] + 1], 1e-40);
  // Row 1 is a singleton in column 2.
  ASSERT_EQ(h.ctx.rowBeg[1], h.ctx.rowEnd[1]);
  EXPECT_EQ(h.ctx.colIndex[h.ctx.rowBeg[1]], 2);
  EXPECT_EQ(h.ctx.minInfCount[1], 1) << "only column 2 (lower -inf) counts";
  EXPECT_DOUBLE_EQ(h.ctx.maxActivity[1], 3.0);
}

TEST(ReductionLoopPreparation, RowFileHoldsActiveEntriesInIncreasingColumnOrder) {
  PassHarness h(mixedLp());
  h.host.rowStatus(3) = -5;  // removed before this call
  h.prepare();
  EXPECT_EQ(h.ctx.colEnd[2] - h.ctx.colBeg[2] + 1, 1) << "row 3 parked in column 2";
  EXPECT_EQ(h.ctx.rowIndex[h.ctx.colEnd[2] + 1], 3);
  int next = 1;
  for (int r : {1, 2, 4}) {
    EXPECT_EQ(h.ctx.rowBeg[r], next) << "active rows laid out one after the other";
    for (int p = h.ctx.rowBeg[r] + 1; p <= h.ctx.rowEnd[r]; ++p)
      EXPECT_LT(h.ctx.colIndex[p - 1], h.ctx.colIndex[p]);
    next = h.ctx.rowEnd[r] + 1;
  }
  EXPECT_EQ(next - 1, 7);  // 10 entries less the tiny one and row 3's two
  const std::vector<int> row2(h.host.colIndex.begin() + h.ctx.rowBeg[2] - 1,
                              h.host.colIndex.begin() + h.ctx.rowEnd[2]);
  EXPECT_EQ(row2, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(h.ctx.rowValue[h.ctx.rowBeg[2] + 1], 3.0);
  EXPECT_EQ(h.ctx.changedRowCount, 3);
  EXPECT_EQ(h.ctx.changedColCount, 4);
  EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 0.0), 0);
}

TEST(ReductionLoop, MaskWithoutPassBitsChangesNothingAndEmptiesTheLists) {
  PassHarness h(mixedLp());
  const std::vector<double> lower = h.host.lower, upper = h.host.upper;
  const std::vector<double> cost = h.host.cost, shift = h.host.rowShift;
  int mask = PRESOLVE_ELIMINATION;
  presolve::runReductions(h.problem, mask);
  EXPECT_EQ(h.host.statusCode, 0);
  EXPECT_EQ(h.host.elimCount, 0);
  EXPECT_EQ(h.host.lower, lower);
  EXPECT_EQ(h.host.upper, upper);
  EXPECT_EQ(h.host.cost, cost);
  EXPECT_EQ(h.host.rowShift, shift);
  EXPECT_TRUE(h.host.lines.empty());
  // Every item left its list after the first iteration, and nothing is queued.
  for (int i = 1; i <= h.ctx.n + h.ctx.m; ++i) {
    EXPECT_EQ(h.ctx.colMark[i], -1) << i;
    EXPECT_EQ(h.ctx.queueMark[i], -1) << i;
    EXPECT_EQ(h.host.status[i - 1], 0) << i;
  }
}

// Row 1: x + y <= 0 with x, y in [0, 1] is forcing.  Row 2: y + z = 2 then is
// a singleton in z that neither ROWACT nor anything else in that iteration
// removes; ROWSNG gets it in the next iteration and fixes z at 2.
LpData forcingThenSingletonLp() {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 1.0}, {1, 2, 1.0}, {2, 2, 1.0}, {2, 3, 1.0}};
  lp.cost = {1.0, 1.0, 1.0};
  lp.colLower = {0.0, 0.0, 0.0};
  lp.colUpper = {1.0, 1.0, 10.0};
  lp.rowLower = {-kInf, 2.0};
  lp.rowUpper = {0.0, 2.0};
  return lp;
}

TEST(ReductionLoop, SingletonMadeByOnePassIsQueuedForRowSingletonsNextIteration) {
  HostArrays host(forcingThenSingletonLp());
  host.presolve(PRESOLVE_ROW_SINGLETONS | PRESOLVE_ROW_ACTIVITY);
  EXPECT_EQ(host.statusCode, PRESOLVE_STATUS_EMPTY);
  EXPECT_EQ(host.rowStatus(1), -5);
  EXPECT_EQ(host.rowStatus(2), -13 - 3);
  EXPECT_EQ(host.colStatus(3), -3);
  EXPECT_DOUBLE_EQ(host.colLower(3), 2.0);
  EXPECT_EQ(host.stack(), (std::vector<int>{4, 1, 2, 5, 3}));
  EXPECT_TRUE(host.hasLine("ROWACT:    2 columns,    1 rows removed"));
  EXPECT_TRUE(host.hasLine("ROWSNG:    1 columns,    1 rows removed"));

  HostArrays withoutSingletons(forcingThenSingletonLp());
  withoutSingletons.presolve(PRESOLVE_ROW_ACTIVITY);
  EXPECT_EQ(withoutSingletons.rowStatus(2), 0);
}

TEST(ReductionLoop, ProblemWithoutActiveItemsRunsNoPass) {
  // Both columns fixed by their bounds, the only row free: the driver removes
  // everything before the loop, whose first build then finds nothing listed.
  LpData lp;
  lp.m = 1;
  lp.n = 2;
  lp.entries = {{1, 1, 1.0}, {1, 2, 1.0}};
  lp.colLower = {1.0, 2.0};
  lp.colUpper = {1.0, 2.0};
  lp.rowLower = {-kInf};
  lp.rowUpper = {kInf};
  HostArrays host(lp);
  host.presolve(PRESOLVE_DEFAULT_MASK | PRESOLVE_DOUBLETON_ROWS);
  EXPECT_EQ(host.statusCode, PRESOLVE_STATUS_EMPTY);
  EXPECT_EQ(host.elimCount, 0);
  EXPECT_TRUE(host.hasLine("Presolve done..."));
  for (const std::string& line : host.lines) EXPECT_EQ(line.find("ROW"), std::string::npos);
}

TEST(ReductionLoop, DriverSkipsTheLoopWithoutRoomForTheRowFile) {
  HostArrays host(mixedLp(), 1);  // colFileCapacity = nnz
  host.presolve(PRESOLVE_ROW_SINGLETONS | PRESOLVE_ROW_ACTIVITY);
  EXPECT_TRUE(host.hasLine("Not enough memory, presolve skipped"));
  EXPECT_FALSE(host.hasLine("Process: presolv"));
  EXPECT_EQ(host.elimCount, 0);
  EXPECT_EQ(host.statusCode, 0);
}

// The queue builder, on mixedLp after preparation with both lists emptied.
class QueueBuilder : public ::testing::Test {
 protected:
  QueueBuilder() : h(mixedLp()) {
    h.prepare();
    h.clearChangedLists();
    for (int i = 1; i <= h.ctx.n + h.ctx.m; ++i) h.ctx.queueMark[i] = -1;
  }
  void listColumn(int j, int mark) {
    h.ctx.changedCols[++h.ctx.changedColCount] = j;
    h.ctx.colMark[j] = mark;
  }
  void listRow(int r, int mark) {
    h.ctx.changedRows[++h.ctx.changedRowCount] = r;
    h.ctx.rowMark[r] = mark;
  }
  std::vector<int> queued() const {
    return std::vector<int>(h.host.queue.begin(), h.host.queue.begin() + h.ctx.queueCount);
  }
  void buildRowQueue(int passNo) {
    h.ctx.passNo = passNo;
    presolve::buildQueue(presolve::rowKind(h.ctx), presolve::columnKind(h.ctx), passNo, h.ctx.queue,
                         &h.ctx.queueCount, h.ctx.queueMark, h.ctx.buildStamp);
  }
  PassHarness h;
};

TEST_F(QueueBuilder, SingletonPassGetsSingletonRowsNextToAChangedColumn) {
  listColumn(2, 3);  // column 2 lies in rows 1 (a singleton) and 3 (two entries)
  buildRowQueue(1);
  EXPECT_EQ(queued(), std::vector<int>{1});
  EXPECT_EQ(h.ctx.queueMark[1], 1);
  EXPECT_EQ(h.ctx.queueMark[3], -1);
  EXPECT_EQ(h.ctx.changedColCount, 1) << "the column stays listed";
}

TEST_F(QueueBuilder, OtherPassesGetEveryRowNextToAChangedColumn) {
  listColumn(2, 1);
  buildRowQueue(3);
  EXPECT_EQ(queued(), (std::vector<int>{1, 3}));
  EXPECT_EQ(h.ctx.queueMark[1], 3);
  EXPECT_EQ(h.ctx.queueMark[3], 3);
}

TEST_F(QueueBuilder, SettledAndRemovedItemsLeaveTheirLists) {
  listRow(1, 3);  // last touched by pass 3: settled when pass 3 comes up again
  listRow(2, 1);
  listRow(3, 0);
  listRow(4, 1);
  h.ctx.rowStatus[3] = -5;
  listColumn(4, 3);  // rows 2 and 4
  h.ctx.buildStamp = 7;
  buildRowQueue(3);
  EXPECT_EQ(h.ctx.rowMark[1], -3);
  EXPECT_EQ(h.ctx.rowMark[3], -3);
  EXPECT_EQ(h.ctx.colMark[4], -3);
  ASSERT_EQ(h.ctx.changedRowCount, 2);
  // Row 4 took row 1's place, then row 2 stayed.
  EXPECT_EQ(h.ctx.changedRows[1], 4);
  EXPECT_EQ(h.ctx.changedRows[2], 2);
  EXPECT_EQ(h.ctx.changedColCount, 0);
  EXPECT_EQ(queued(), (std::vector<int>{4, 2}));
  EXPECT_EQ(h.ctx.queueMark[4], 8) << "listed items carry the build stamp";
}

}  // namespace
