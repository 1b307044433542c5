// permuteInactiveRows: in-place compaction of the column storage, the checks
// of the surviving columns and the row renumbering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/messages.h"
#include "presolve/presolve.h"
#include "support/host_arrays.h"

namespace {

using presolve_test::collectingCallback;
using presolve_test::collectLinesInto;
using presolve_test::kInf;

// A column as stored: its entries (row, value) and how many of them, from
// the front, form its active part.
struct StoredColumn {
  // Row numbers are 1-based. Entries beyond activeCount are parked: they stay in storage but do
  // not count as active.
  std::vector<std::pair<int, double>> entries;
  int activeCount;
  // 0 for a surviving column, negative for a removed one.
  int status;
  double cost, lower, upper;
};

// Holds the arrays that permuteInactiveRows edits in place, laid out as a host would pass them,
// and keeps them public so that tests can compare them after run().
class Handover {
 public:
  Handover(int m, const std::vector<StoredColumn>& columns, std::vector<int> rowStatus)
      : m_(m), n_(static_cast<int>(columns.size())) {
    presolve::setDefaults(params);
    params.messageCallback = collectingCallback;
    for (const StoredColumn& c : columns) {
      // Starts are 1-based positions. Columns with 4, 2 and 2 entries start at 1, 5 and 7, and the
      // closing start pushed after the loop is 9.
      colStart.push_back(static_cast<int>(rowIndex.size()) + 1);
      for (const auto& [row, value] : c.entries) {
        rowIndex.push_back(row);
        colValue.push_back(value);
      }
      colCount.push_back(c.activeCount);
      status.push_back(c.status);
      cost.push_back(c.cost);
      lower.push_back(c.lower);
      upper.push_back(c.upper);
    }
    colStart.push_back(static_cast<int>(rowIndex.size()) + 1);
    rowIndex.push_back(-1);  // sentinel behind the storage: must stay untouched
    colValue.push_back(-1.0);
    // One status array serves both kinds: n columns first, then the rows, so row r is at index n +
    // r - 1.
    status.insert(status.end(), rowStatus.begin(), rowStatus.end());
    // One slot more than the m rows need; it must still be -7 afterwards, which shows that the map
    // was not overrun.
    rowMap.assign(m + 1, -7);
  }

  void run(double dropTol, double infLimit = 1e20, bool withBlock = true) {
    collectLinesInto(&lines);
    permuteInactiveRows(m_, n_, &storageEnd, dropTol, cost.data(), lower.data(), upper.data(),
                        colValue.data(), colStart.data(), rowIndex.data(), colCount.data(),
                        status.data(), &retStatus, &activeRows, &activeCols, rowMap.data(),
                        infLimit, withBlock ? &params : nullptr);
    // Detaches the collector, so that no later message is written to a vector that may have gone
    // with this object.
    collectLinesInto(nullptr);
  }

  // Entries of column j (1-based) after the call.
  std::vector<std::pair<int, double>> column(int j) const {
    std::vector<std::pair<int, double>> out;
    // k is a 1-based storage position, hence the - 1 in both lookups.
    for (int k = colStart[j - 1]; k < colStart[j]; ++k)
      out.emplace_back(rowIndex[k - 1], colValue[k - 1]);
    return out;
  }

  PresolveParams params{};
  std::vector<int> colStart, rowIndex, colCount, status, rowMap;
  std::vector<double> colValue, cost, lower, upper;
  // -7 is not a result any test expects, so an output still at -7 was not written by the call.
  int storageEnd = -7, retStatus = -7, activeRows = -7, activeCols = -7;
  std::vector<std::string> lines;

 private:
  int m_, n_;
};

using Entries = std::vector<std::pair<int, double>>;

TEST(PermuteInactiveRows, CompactsInPlaceAndKeepsParkedEntries) {
  // Column 1: active (1, 2.0), (2, 1e-12); parked (3, 4.0), (2, 0.0).
  // Column 2: removed, entries (1, 1e-13), (3, 5.0); its count is left alone.
  // Column 3: active (2, -3.0), (3, 1e-9) (exactly the tolerance: dropped).
  Handover h(3,
             {{{{1, 2.0}, {2, 1e-12}, {3, 4.0}, {2, 0.0}}, 2, 0, 1.0, 0.0, 1.0},
              {{{1, 1e-13}, {3, 5.0}}, 0, -5, 0.0, 0.0, 0.0},
              {{{2, -3.0}, {3, 1e-9}}, 2, 0, 1.0, 0.0, kInf}},
             {0, 0, 0});
  // Column 1 keeps two of four entries, columns 2 and 3 one each, so the starts become 1, 3, 4 and
  // 5. The tolerance applies to active and parked entries alike, but only dropped active ones
  // lower the count.
  h.run(1e-9);
  EXPECT_EQ(h.retStatus, 0);
  EXPECT_EQ(h.column(1), (Entries{{1, 2.0}, {3, 4.0}}));
  EXPECT_EQ(h.column(2), (Entries{{3, 5.0}}));
  EXPECT_EQ(h.column(3), (Entries{{2, -3.0}}));
  EXPECT_EQ(h.colCount, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(h.storageEnd, 5);
  EXPECT_EQ(h.colStart[3], 5);
  EXPECT_EQ(h.rowIndex.back(), -1);
  EXPECT_EQ(h.status[1], -5);  // a removed column keeps its status
  EXPECT_EQ(h.activeCols, 2);
  EXPECT_EQ(h.activeRows, 3);
  EXPECT_EQ(h.rowMap, (std::vector<int>{1, 2, 3, -7}));
}

TEST(PermuteInactiveRows, ZeroToleranceDropsOnlyExactZeros) {
  // The tolerance itself is dropped too, so with 0.0 an exact zero goes while 1e-300 stays.
  Handover h(2, {{{{1, 1e-300}, {2, 0.0}}, 2, 0, 0.0, 0.0, 1.0}}, {0, 0});
  h.run(0.0);
  EXPECT_EQ(h.column(1), (Entries{{1, 1e-300}}));
  EXPECT_EQ(h.colCount[0], 1);
}

TEST(PermuteInactiveRows, RemovedRowsGoToTheBackInTheOrderMet) {
  // Survivors are numbered from 1 upwards, removed rows from m downwards. Row 1 gets 5, row 2 gets
  // 1, row 3 gets 4, row 4 gets 2 and row 5 gets 3. Row 4 shows that a positive status also
  // survives.
  Handover h(5, {{{{1, 1.0}}, 1, 0, 0.0, 0.0, 1.0}}, {-5, 0, -3, 1, -11});
  h.run(1e-12);
  EXPECT_EQ(h.activeRows, 2);
  EXPECT_EQ(h.rowMap, (std::vector<int>{5, 1, 4, 2, 3, -7}));
}

TEST(PermuteInactiveRows, NoSurvivingRowReversesTheNumbering) {
  Handover h(4, {{{{1, 1.0}}, 0, -3, 0.0, 0.0, 1.0}}, {-5, -5, -2, -4});
  h.run(1e-12);
  EXPECT_EQ(h.activeRows, 0);
  EXPECT_EQ(h.activeCols, 0);
  EXPECT_EQ(h.rowMap, (std::vector<int>{4, 3, 2, 1, -7}));
}

struct EmptiedCase {
  const char* name;
  double cost, lower, upper;
  int retStatus;
};

// A surviving column whose only active entry is tiny becomes empty; it is
// marked, not counted, and stops the call only when its cost drives it to an
// infinite bound.
TEST(PermuteInactiveRows, EmptiedSurvivingColumn) {
  // A bound that equals the limit already counts as infinite, as the fourth case shows with -1e20.
  const double infLimit = 1e20;
  const EmptiedCase cases[] = {
      {"zero cost, free", 0.0, -kInf, kInf, 0},
      {"positive cost towards a finite lower bound", 2.0, -3.0, kInf, 0},
      {"negative cost towards a finite upper bound", -2.0, -kInf, 3.0, 0},
      {"positive cost, lower bound exactly at the limit", 2.0, -infLimit, 0.0, -3},
      {"negative cost, infinite upper bound", -2.0, 0.0, kInf, -3},
  };
  for (const EmptiedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The second column is sound. When the call runs through, it is the one column counted, and
    // its entry moves from position 2 to 1, which puts the storage end at 2.
    Handover h(1,
               {{{{1, 1e-14}}, 1, 0, c.cost, c.lower, c.upper}, {{{1, 1.0}}, 1, 0, 0.0, 0.0, 1.0}},
               {0});
    h.run(1e-12, infLimit);
    EXPECT_EQ(h.retStatus, c.retStatus);
    EXPECT_EQ(h.colCount[0], 0);
    // The mark and the zero count are expected in the unbounded cases too, so they must be set
    // before the call gives up.
    EXPECT_EQ(h.status[0], PRESOLVE_EMPTIED_COLUMN);
    if (c.retStatus == 0) {
      EXPECT_EQ(h.activeCols, 1);
      EXPECT_TRUE(h.lines.empty());
      EXPECT_EQ(h.storageEnd, 2);
    } else {
      EXPECT_EQ(h.lines, (std::vector<std::string>{"Unbounded variable with all-zero column"}));
      EXPECT_EQ(h.storageEnd, -7);  // the call ended at column 1
      EXPECT_EQ(h.colStart[1], 2);  // later starts not rewritten
    }
  }
}

TEST(PermuteInactiveRows, BoundCheckAllowsExactlyTheTolerance) {
  // The drop tolerance also serves as the bound tolerance. 1.5 and 0.5 are exact in binary, so the
  // lower bound exceeds the upper by precisely the tolerance, without rounding.
  Handover h(1, {{{{1, 1.0}}, 1, 0, 0.0, 1.0 + 0.5, 1.0}}, {0});
  h.run(0.5);
  EXPECT_EQ(h.retStatus, 0);
  EXPECT_TRUE(h.lines.empty());
}

TEST(PermuteInactiveRows, InconsistentBoundsStopAtTheColumn) {
  // Column 1 is compacted to one entry, so column 2 now starts at 2 instead of 3. Column 2 then
  // fails with lower bound 2 above upper bound 1, and column 3 keeps its start at 4 and its tiny
  // entry.
  Handover h(2,
             {{{{1, 1.0}, {2, 1e-15}}, 2, 0, 0.0, 0.0, 1.0},
              {{{1, 1.0}}, 1, 0, 0.0, 2.0, 1.0},
              {{{2, 1e-15}}, 1, 0, 0.0, 0.0, 1.0}},
             {0, -5});
  h.run(1e-9);
  EXPECT_EQ(h.retStatus, 4);
  EXPECT_EQ(h.lines, (std::vector<std::string>{"Inconsistent bounds on variable 2"}));
  EXPECT_EQ(h.colStart, (std::vector<int>{1, 2, 4, 5}));  // column 3 untouched
  EXPECT_EQ(h.colCount, (std::vector<int>{1, 1, 1}));
  // Row 2 is removed, yet the count is still m = 2 and the map is unwritten: rows are sorted out
  // only after every column has passed.
  EXPECT_EQ(h.activeRows, 2);
  EXPECT_EQ(h.rowMap, (std::vector<int>{-7, -7, -7}));
}

TEST(PermuteInactiveRows, RemovedColumnBoundsAreNotChecked) {
  // Bounds 5 and 1 would stop the call with status 4 if this column had survived.
  Handover h(1, {{{{1, 1.0}}, 0, -8, 0.0, 5.0, 1.0}}, {0});
  h.run(1e-9);
  EXPECT_EQ(h.retStatus, 0);
  EXPECT_EQ(h.status[0], -8);
}

TEST(PermuteInactiveRows, MissingParameterBlockTouchesNothing) {
  Handover h(1, {{{{1, 1e-15}}, 1, 0, 0.0, 0.0, 1.0}}, {0});
  const std::vector<int> colStart = h.colStart;
  h.run(1e-9, 1e20, false);
  EXPECT_EQ(h.retStatus, -2);
  // The status and both counts are still written: all m rows are reported as active and no
  // columns. The arrays and the storage end stay as they were, including the tiny entry that would
  // otherwise be dropped.
  EXPECT_EQ(h.activeRows, 1);
  EXPECT_EQ(h.activeCols, 0);
  EXPECT_EQ(h.colStart, colStart);
  EXPECT_EQ(h.colCount[0], 1);
  EXPECT_EQ(h.storageEnd, -7);
}

}  // namespace
