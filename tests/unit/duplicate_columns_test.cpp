// COLDBL: parallel columns, the cost test, the integrality rules, the merge in
// unscaled units with its record and outputs, and the batch compaction of the
// row storage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "once_pass_fixture.h"
#include "reductions/duplicate_search.h"
#include "reductions/passes.h"

using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::OncePassFixture;

namespace {

constexpr int kPassNo = 7;
// Value 2 in colType marks an integer column and 0 a continuous one. Type 3 carries this bit
// together with bit 1, which the flagged-column test below relies on.
constexpr int kInteger = 2;

// One test column. The two coefficients and the cost together decide whether two columns are
// parallel: each must show the same ratio. Bounds and type decide only whether and how a parallel
// pair merges.
struct ParallelColumn {
  double first, second;  // coefficients in rows 1 and 2
  double cost;
  double lower, upper;
  int type;
};

// Columns over rows 1 and 2, followed by a column 3 that lies in row 1 only.
LpData parallelColumns(const std::vector<ParallelColumn>& cols) {
  LpData lp;
  lp.m = 2;
  lp.n = static_cast<int>(cols.size()) + 1;
  for (int j = 1; j < lp.n; ++j) {
    const ParallelColumn& c = cols[j - 1];
    lp.entries.push_back({1, j, c.first});
    lp.entries.push_back({2, j, c.second});
    lp.cost.push_back(c.cost);
    lp.colLower.push_back(c.lower);
    lp.colUpper.push_back(c.upper);
    lp.colType.push_back(c.type);
  }
  // The extra column has a single entry, so it cannot be parallel to the two-entry columns. It
  // stays active in row 1, which lets a test see that a merge takes out only the merged column.
  lp.entries.push_back({1, lp.n, 1});
  lp.cost.push_back(0);
  lp.colLower.push_back(0);
  lp.colUpper.push_back(1);
  lp.colType.push_back(0);
  lp.rowLower = {-kInf, 1};
  lp.rowUpper = {10, kInf};
  return lp;
}

// A merged column's status also names its partner: column 1 merged into column 2 has -19 - 2 =
// -21. The arguments are therefore ordered, with j the column removed and k the one kept.
bool merged(HostArrays& h, int j, int k) { return h.colStatus(j) == -19 - k; }

// Column 1 is 0.5 times column 2, cost included (3 = 0.5 * 6). Its box [0, 1] contributes [0, 0.5]
// to the merged variable, so column 2 goes from [0, 2] to [0, 2.5]. Column 1's own slots are
// reused: cost holds the ratio and the bounds hold the scaled contribution.
TEST(DuplicateColumns, ParallelPairMergesWithAddedBounds) {
  OncePassFixture f(parallelColumns({{1, 2, 3, 0, 1, 0}, {2, 4, 6, 0, 2, 0}}), kPassNo);
  presolve::COLDBL(f.ctx);
  HostArrays& h = f.host;
  EXPECT_TRUE(merged(h, 1, 2));
  EXPECT_EQ(h.cost[0], 0.5);
  EXPECT_EQ(h.colRecord[0], 0);
  EXPECT_EQ(h.colLower(1), 0.0);
  EXPECT_EQ(h.colUpper(1), 0.5);
  EXPECT_EQ(h.colLower(2), 0.0);
  EXPECT_EQ(h.colUpper(2), 2.5);
  EXPECT_EQ(h.mergedLower[0], 0.0);
  EXPECT_EQ(h.mergedUpper[0], 2.5);
  EXPECT_EQ(h.stack(), std::vector<int>{1});
  EXPECT_EQ(h.cost[1], 6.0);  // the kept column's cost already stands for the sum
  EXPECT_TRUE(h.hasLine("COLDBL:    1 columns removed"));
}

TEST(DuplicateColumns, MergedColumnLeavesTheRowsButKeepsItsOwnEntries) {
  OncePassFixture f(parallelColumns({{1, 2, 3, 0, 1, 0}, {2, 4, 6, 0, 2, 0}}), kPassNo);
  presolve::COLDBL(f.ctx);
  std::vector<int> row1 = f.activeColumnsOfRow(1);
  std::sort(row1.begin(), row1.end());
  EXPECT_EQ(row1, (std::vector<int>{2, 3}));
  EXPECT_EQ(f.activeColumnsOfRow(2), std::vector<int>{2});
  // The entry of the merged column is parked directly behind the active part of row 2, not erased.
  // rowEnd is the last active position, so the parked entry is at rowEnd + 1.
  EXPECT_EQ(f.ctx.colIndex[f.ctx.rowEnd[2] + 1], 1);
  EXPECT_EQ(f.activeRowsOfColumn(1), (std::vector<int>{1, 2}));
}

TEST(DuplicateColumns, CostsThatAreNotProportionalKeepBothColumns) {
  // The coefficients have ratio 0.5 but the costs 3 and 7 do not. The two columns cannot share one
  // cost coefficient, so replacing them by their weighted sum would change the objective.
  OncePassFixture f(parallelColumns({{1, 2, 3, 0, 1, 0}, {2, 4, 7, 0, 2, 0}}), kPassNo);
  presolve::COLDBL(f.ctx);
  EXPECT_EQ(f.host.elimCount, 0);
  EXPECT_TRUE(f.host.lines.empty());
}

TEST(DuplicateColumns, CoefficientsThatAreNotProportionalKeepBothColumns) {
  // Row 1 gives the ratio 0.5, row 2 gives 2 / 4.0001, which is off by about 2.5e-5 in relative
  // terms. The match must be tighter than that.
  OncePassFixture f(parallelColumns({{1, 2, 3, 0, 1, 0}, {2, 4.0001, 6, 0, 2, 0}}), kPassNo);
  presolve::COLDBL(f.ctx);
  EXPECT_EQ(f.host.elimCount, 0);
}

TEST(DuplicateColumns, FreeColumnRecordsTheKeptColumnsBounds) {
  // j = 2 * k with j free: record 12, j's slots hold k's old bounds, k becomes free.
  OncePassFixture f(parallelColumns({{2, 4, 2, -kInf, kInf, 0}, {1, 2, 1, 0, 3, 0}}), kPassNo);
  presolve::COLDBL(f.ctx);
  HostArrays& h = f.host;
  ASSERT_TRUE(merged(h, 1, 2));
  EXPECT_EQ(h.cost[0], 2.0);
  EXPECT_EQ(h.colRecord[0], 12);
  EXPECT_EQ(h.colLower(1), 0.0);
  EXPECT_EQ(h.colUpper(1), 3.0);
  EXPECT_EQ(h.colLower(2), -h.params.bigBound);
  EXPECT_EQ(h.colUpper(2), h.params.bigBound);
  EXPECT_EQ(h.mergedLower[0], -h.params.bigBound);
  EXPECT_EQ(h.mergedUpper[0], h.params.bigBound);
}

TEST(DuplicateColumns, NegativeRatioExchangesTheSides) {
  struct Case {
    double upperJ;
    int record;
    double lowerJ, upperJSlot, lowerK, upperK;
  };
  const double big = 1e30;
  // j = -2 k, j in [0, upperJ], k in [0, 5]: -2 x_j lies in [-2 upperJ, 0].
  const Case cases[] = {{1, 0, -2, 0, -2, 5}, {kInf, 4, 0, 0, -big, 5}};
  for (const Case& c : cases) {
    OncePassFixture f(parallelColumns({{-2, -4, -2, 0, c.upperJ, 0}, {1, 2, 1, 0, 5, 0}}), kPassNo);
    presolve::COLDBL(f.ctx);
    HostArrays& h = f.host;
    ASSERT_TRUE(merged(h, 1, 2));
    EXPECT_EQ(h.cost[0], -2.0);
    EXPECT_EQ(h.colRecord[0], c.record) << "upperJ " << c.upperJ;
    EXPECT_EQ(h.colLower(1), c.lowerJ) << "upperJ " << c.upperJ;
    EXPECT_EQ(h.colUpper(1), c.upperJSlot) << "upperJ " << c.upperJ;
    EXPECT_EQ(h.colLower(2), c.lowerK) << "upperJ " << c.upperJ;
    EXPECT_EQ(h.colUpper(2), c.upperK) << "upperJ " << c.upperJ;
  }
}

TEST(DuplicateColumns, IntegerPairsMergeOnlyWithUnitRatio) {
  struct Case {
    double first, second, cost;
    bool merges;
  };
  // All three first columns are exact multiples of the second, cost included, so only integrality
  // can stop a merge. With ratio 1 or -1, an integral merged value can be split into integral
  // parts within integral bounds; ratio 2 is refused.
  const Case cases[] = {{-1, -2, -1, true}, {1, 2, 1, true}, {2, 4, 2, false}};
  for (const Case& c : cases) {
    OncePassFixture f(
        parallelColumns({{c.first, c.second, c.cost, 0, 5, kInteger}, {1, 2, 1, 0, 5, kInteger}}),
        kPassNo);
    presolve::COLDBL(f.ctx);
    EXPECT_EQ(merged(f.host, 1, 2), c.merges) << "ratio " << c.first;
  }
}

TEST(DuplicateColumns, IntegerPairWithRatioMinusOneKeepsIntegralBounds) {
  // The ratio -1 turns [0, 5] into [-5, 0], and adding [0, 3] gives [-5, 3].
  OncePassFixture f(parallelColumns({{-1, -2, -1, 0, 5, kInteger}, {1, 2, 1, 0, 3, kInteger}}),
                    kPassNo);
  presolve::COLDBL(f.ctx);
  HostArrays& h = f.host;
  ASSERT_TRUE(merged(h, 1, 2));
  EXPECT_EQ(h.colLower(2), -5.0);
  EXPECT_EQ(h.colUpper(2), 3.0);
}

TEST(DuplicateColumns, IntegerGoesIntoContinuousOnlyWhenTheSplitCanKeepItAtZero) {
  struct Case {
    const char* what;
    double lowerK, upperK;
    int integerIndex;  // the integer column is 1 or 2, the continuous one the other
    bool merges;
  };
  // The ratio is 1, and the question is whether the continuous column alone can take every value
  // of the merged range. With [0, 10] plus [0, 1] the range ends at 11, so 10.5 would need a
  // nonzero integer part. With no upper bound, the continuous column covers the whole range.
  // Bounded above only, it again stops at 10 while the merged range reaches 11.
  const Case cases[] = {
      {"bounded continuous", 0, 10, 1, false},
      {"free continuous", -kInf, kInf, 1, true},
      {"free continuous with a lower index", -kInf, kInf, 2, true},
      {"continuous bounded below only; integer in [0, 1]", 0, kInf, 1, true},
      {"continuous bounded above only; integer in [0, 1]", -kInf, 10, 1, false},
  };
  for (const Case& c : cases) {
    const ParallelColumn integerColumn{1, 2, 1, 0, 1, kInteger};
    const ParallelColumn continuousColumn{1, 2, 1, c.lowerK, c.upperK, 0};
    const bool integerFirst = c.integerIndex == 1;
    OncePassFixture f(
        parallelColumns(integerFirst
                            ? std::vector<ParallelColumn>{integerColumn, continuousColumn}
                            : std::vector<ParallelColumn>{continuousColumn, integerColumn}),
        kPassNo);
    presolve::COLDBL(f.ctx);
    // The integer column is the one that goes, whatever its index, so j may be larger than k here.
    // The continuous column must stay active in each case, merged or not.
    const int j = c.integerIndex;
    const int k = 3 - j;
    EXPECT_EQ(merged(f.host, j, k), c.merges) << c.what;
    EXPECT_EQ(f.host.colStatus(k), 0) << c.what;
  }
}

TEST(DuplicateColumns, ContinuousColumnNeverGoesIntoAnIntegerOne) {
  // Continuous column 1 in [0, 1] and integer column 2 in [0, 1]: 1 may not go
  // into 2, and 2 may not go into 1 since 1 is bounded.
  OncePassFixture f(parallelColumns({{1, 2, 1, 0, 1, 0}, {1, 2, 1, 0, 1, kInteger}}), kPassNo);
  presolve::COLDBL(f.ctx);
  EXPECT_EQ(f.host.elimCount, 0);
}

TEST(DuplicateColumns, ColumnsWithFlagOneTakeNoPart) {
  for (int type : {1, 3}) {
    for (int flagged : {1, 2}) {
      // Without the flag this is the pair that merges in the first test, so the type alone
      // prevents it. One flagged column is enough, whether it would be removed or kept.
      std::vector<ParallelColumn> cols{{1, 2, 3, 0, 1, 0}, {2, 4, 6, 0, 2, 0}};
      cols[flagged - 1].type = type;
      OncePassFixture f(parallelColumns(cols), kPassNo);
      presolve::COLDBL(f.ctx);
      EXPECT_EQ(f.host.elimCount, 0) << "type " << type << " on column " << flagged;
    }
  }
}

TEST(DuplicateColumns, ThreeParallelColumnsCollapseOntoTheLast) {
  OncePassFixture f(parallelColumns({{1, 2, 1, 0, 1, 0}, {2, 4, 2, 0, 1, 0}, {1, 2, 1, 0, 1, 0}}),
                    kPassNo);
  presolve::COLDBL(f.ctx);
  HostArrays& h = f.host;
  EXPECT_TRUE(merged(h, 1, 2));
  EXPECT_TRUE(merged(h, 2, 3));
  EXPECT_EQ(h.stack(), (std::vector<int>{1, 2}));
  // Column 2 went on with the bounds it had after taking column 1.
  EXPECT_EQ(h.colLower(2), 0.0);
  EXPECT_EQ(h.colUpper(2), 3.0);  // 2 * (1 + 0.5)
  // Column 2 enters this second merge with [0, 1.5] and ratio 2, contributing [0, 3] to column 3's
  // [0, 1]. Using its original upper bound 1 would give 3 here and lose column 1's share.
  EXPECT_EQ(h.colUpper(3), 4.0);
  EXPECT_TRUE(h.hasLine("COLDBL:    2 columns removed"));
  EXPECT_EQ(f.activeColumnsOfRow(2), std::vector<int>{3});
}

TEST(DuplicateColumns, ScaledColumnIsLeftUnscaled) {
  // Stored (scaled) column 1 = (1, 2) with factor 2, column 2 = (1, 2) with
  // factor 1: in unscaled units column 1 = 2 * column 2.  Column 1 also has a
  // parked entry in the removed row 3.
  LpData lp = parallelColumns({{1, 2, 1, 0, 2, 0}, {1, 2, 1, 0, 4, 0}});
  lp.m = 3;
  lp.entries.push_back({3, 1, 0.5});
  lp.rowLower.push_back(-kInf);
  lp.rowUpper.push_back(1);
  // Unscaled, column 1 is (2, 4) with cost 2 and bounds [0, 1], as coefficients and cost are
  // multiplied by the factor and bounds divided by it.
  OncePassFixture f(lp, kPassNo, [](HostArrays& h) {
    h.scaleFactor[0] = 2.0;
    h.rowStatus(3) = -5;
  });
  presolve::COLDBL(f.ctx);
  HostArrays& h = f.host;
  ASSERT_TRUE(merged(h, 1, 2));
  EXPECT_EQ(h.scaleFactor[0], 1.0);
  EXPECT_EQ(h.cost[0], 2.0);
  EXPECT_EQ(h.colLower(1), 0.0);
  EXPECT_EQ(h.colUpper(1), 2.0);  // 2 * (2 / 2)
  EXPECT_EQ(h.colUpper(2), 6.0);
  std::vector<double> stored;
  // Positions in colStart count from 1. The loop covers the full stored column, including the
  // entry of removed row 3, which must be unscaled too: 0.5 becomes 1. Resetting the factor to 1
  // without it would leave that entry wrong.
  for (int p = h.colStart[0]; p < h.colStart[1]; ++p) stored.push_back(h.colValue[p - 1]);
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<double>{1, 2, 4}));
}

TEST(DuplicateColumns, KeptColumnsScaleEntersTheMergedBounds) {
  // Column 2 scaled by 4: stored bounds [0, 8] are [0, 2] unscaled.
  OncePassFixture f(parallelColumns({{1, 2, 1, 0, 1, 0}, {1, 2, 1, 0, 8, 0}}), kPassNo,
                    [](HostArrays& h) { h.scaleFactor[1] = 4.0; });
  // Column 2 is (4, 8) unscaled, hence the ratio 0.25. The bounds are added in unscaled units, and
  // the kept column, which retains its factor 4, gets the sum scaled back.
  presolve::COLDBL(f.ctx);
  HostArrays& h = f.host;
  ASSERT_TRUE(merged(h, 1, 2));
  EXPECT_EQ(h.cost[0], 0.25);
  EXPECT_EQ(h.colUpper(1), 0.25);
  EXPECT_EQ(h.colUpper(2), 9.0);      // (2 + 0.25) * 4
  EXPECT_EQ(h.mergedUpper[0], 2.25);  // unscaled
}

TEST(DuplicateColumns, RemovedColumnsTakeNoPart) {
  // The columns are parallel, but column 2 is already inactive before the pass runs, so it can be
  // neither removed again nor used as a partner.
  OncePassFixture f(parallelColumns({{1, 2, 3, 0, 1, 0}, {2, 4, 6, 0, 2, 0}}), kPassNo,
                    [](HostArrays& h) { h.colStatus(2) = -8; });
  presolve::COLDBL(f.ctx);
  EXPECT_EQ(f.host.elimCount, 0);
}

TEST(DuplicateColumns, SameRowCountOverOtherRowsIsNoPair) {
  // Columns 1 and 2 have one entry each, in rows 1 and 2.
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  // Entry counts, coefficients and costs all agree, so only a comparison of the row indices tells
  // the columns apart.
  lp.entries = {{1, 1, 1}, {2, 2, 1}};
  lp.cost = {1, 1};
  lp.colLower = {0, 0};
  lp.colUpper = {1, 1};
  lp.rowLower = {-kInf, -kInf};
  lp.rowUpper = {1, 1};
  OncePassFixture f(lp, kPassNo);
  // Calling the search directly gives access to its counters, which COLDBL is not handed here.
  presolve::DuplicateSearchTally tally;
  presolve::findDuplicateColumns(f.ctx, &tally);
  EXPECT_EQ(f.host.elimCount, 0);
  EXPECT_EQ(tally.pairsFound, 0);
}

}  // namespace

namespace {

TEST(DuplicateColumns, ManyColumnsOverOneRowSetCostLinearWork) {
  // 2000 columns over the same five rows, each its own direction except that
  // every fourth column is three times the one before it, cost included.
  LpData lp;
  lp.m = 5;
  lp.n = 2000;
  int expectedPairs = 0;
  for (int j = 1; j <= lp.n; ++j) {
    const bool restated = j % 4 == 0;
    if (restated) ++expectedPairs;
    const int own = restated ? j - 1 : j;
    for (int r = 1; r <= lp.m; ++r) {
      // Each column that is not a restatement gets its own offset in one row. Column 3 has 5.003
      // in row 4 and cost 1.03; column 4 reuses own = 3 and has 15.009 and 3.09, so its ratio is
      // exactly the intended one up to rounding.
      const double a = 1.0 + r + (r == 1 + own % 5 ? 0.001 * own : 0.0);
      lp.entries.push_back({r, j, restated ? 3 * a : a});
    }
    lp.cost.push_back(restated ? 3.0 * (1 + 0.01 * own) : 1 + 0.01 * own);
  }
  lp.colLower.assign(lp.n, 0);
  lp.colUpper.assign(lp.n, 1);
  lp.rowLower.assign(lp.m, -kInf);
  lp.rowUpper.assign(lp.m, 2);
  OncePassFixture f(lp, kPassNo);
  presolve::DuplicateSearchTally tally;
  presolve::findDuplicateColumns(f.ctx, &tally);
  EXPECT_EQ(tally.pairsFound, expectedPairs);
  // Comparing all pairs would take about two million visits; the limit here is 4000. All columns
  // share one row pattern, so the search must separate them by their values as well.
  EXPECT_LE(tally.candidatesVisited, 2L * lp.n);
  EXPECT_EQ(f.host.colStatus(3), -19 - 4);
}

TEST(DuplicateColumns, ChainWorkStaysLinearWhenIndexSumsCrowd) {
  // 3000 columns over distinct triples of 60 rows (as in a model with few rows
  // and many columns): a plain index sum would crowd them into few buckets.
  LpData lp;
  lp.m = 60;
  std::vector<std::vector<int>> triples;
  // Triples come in lexicographic order and stop at 3000, so the smallest row is 1 or 2. Their
  // index sums lie between 6 and 120, at most 115 values, or about 26 columns per sum on average.
  for (int i = 1; i <= lp.m && triples.size() < 3000; ++i)
    for (int j = i + 1; j <= lp.m && triples.size() < 3000; ++j)
      for (int k = j + 1; k <= lp.m && triples.size() < 3000; ++k) triples.push_back({i, j, k});
  lp.n = static_cast<int>(triples.size());
  for (int j = 1; j <= lp.n; ++j)
    for (int r : triples[j - 1]) lp.entries.push_back({r, j, 1.0});
  lp.cost.assign(lp.n, 1);
  lp.colLower.assign(lp.n, 0);
  lp.colUpper.assign(lp.n, 1);
  lp.rowLower.assign(lp.m, -kInf);
  lp.rowUpper.assign(lp.m, 2);
  OncePassFixture f(lp, kPassNo);
  presolve::DuplicateSearchTally tally;
  presolve::findDuplicateColumns(f.ctx, &tally);
  EXPECT_EQ(tally.pairsFound, 0);
  EXPECT_LE(tally.candidatesVisited, 2L * lp.n);
}

}  // namespace
