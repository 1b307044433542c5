// ROWDUP: proportional rows, the bound transfer with its side codes, the
// record, the batch compaction, the list of new singleton columns and the
// infeasible stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "once_pass_fixture.h"
#include "reductions/duplicate_search.h"
#include "reductions/passes.h"

using presolve_test::Entry;
using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::OncePassFixture;

namespace {

constexpr int kPassNo = 7;

std::vector<int> sorted(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Rows 2x + 4y <= 10 and x + 2y <= 4, and x + z >= 1 keeping x in two rows.
LpData proportionalPair() {
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 2}, {1, 2, 4}, {2, 1, 1}, {2, 2, 2}, {3, 1, 1}, {3, 3, 1}};
  lp.colLower = {0, 0, 0};
  lp.colUpper = {kInf, kInf, kInf};
  lp.rowLower = {-kInf, -kInf, 1};
  lp.rowUpper = {10, 4, kInf};
  return lp;
}

TEST(DuplicateRows, LooserMultipleLeavesWithSideCodeZero) {
  OncePassFixture f(proportionalPair(), kPassNo);
  presolve::ROWDUP(f.ctx);
  HostArrays& h = f.host;
  EXPECT_EQ(h.statusCode, 0);
  EXPECT_EQ(h.rowStatus(1), -19 - 3 - 2);
  EXPECT_EQ(h.rowLowerOf(1), 0.0);  // side code: nothing tightened
  EXPECT_EQ(h.rowUpperOf(1), 2.0);  // lambda
  EXPECT_EQ(h.rowUpperOf(2), 4.0);
  EXPECT_LE(h.rowLowerOf(2), -h.params.infBound);
  EXPECT_EQ(h.stack(), std::vector<int>{3 + 1});
  EXPECT_EQ(h.rowStatus(2), 0);
  EXPECT_TRUE(h.hasLine("ROWDUP:    0 columns,    1 rows removed"));
}

TEST(DuplicateRows, RemovedRowLeavesColumnsAndNewSingletonsAreListed) {
  OncePassFixture f(proportionalPair(), kPassNo);
  presolve::ROWDUP(f.ctx);
  EXPECT_EQ(sorted(f.activeRowsOfColumn(1)), (std::vector<int>{2, 3}));
  EXPECT_EQ(f.activeRowsOfColumn(2), std::vector<int>{2});
  EXPECT_EQ(f.activeRowsOfColumn(3), std::vector<int>{3});
  // The removed row's entries sit right behind the active parts.
  EXPECT_EQ(f.ctx.rowIndex[f.ctx.colEnd[1] + 1], 1);
  EXPECT_EQ(f.ctx.rowIndex[f.ctx.colEnd[2] + 1], 1);
  // y is now a singleton; z was one before and is not listed.
  EXPECT_EQ(f.changedColumns(), std::vector<int>{2});
  EXPECT_EQ(f.ctx.colMark[2], 1);
  EXPECT_EQ(f.ctx.colMark[1], -1);
  EXPECT_EQ(f.ctx.colMark[3], -1);
  // The removed row's own list is kept for postsolve.
  EXPECT_EQ(f.activeColumnsOfRow(1), (std::vector<int>{1, 2}));
}

TEST(DuplicateRows, NegativeMultipleTightensUpperSide) {
  // x - y >= 1 (r) and -x + y >= -3 (r2): lambda = -1, r2 becomes -3 <= -x + y <= -1.
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1}, {1, 2, -1}, {2, 1, -1}, {2, 2, 1}};
  lp.colLower = {-kInf, -kInf};
  lp.colUpper = {kInf, kInf};
  lp.rowLower = {1, -3};
  lp.rowUpper = {kInf, kInf};
  OncePassFixture f(lp, kPassNo);
  presolve::ROWDUP(f.ctx);
  HostArrays& h = f.host;
  EXPECT_EQ(h.rowStatus(1), -19 - 2 - 2);
  EXPECT_EQ(h.rowLowerOf(1), 2.0);
  EXPECT_EQ(h.rowUpperOf(1), -1.0);
  EXPECT_EQ(h.rowLowerOf(2), -3.0);
  EXPECT_EQ(h.rowUpperOf(2), -1.0);
}

TEST(DuplicateRows, NegativeMultipleWithOnlyAnUpperBoundGivesALowerSide) {
  // -x - y <= -2 (r) and x + y <= 10 (r2): r gives r2 the lower bound 2.
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, -1}, {1, 2, -1}, {2, 1, 1}, {2, 2, 1}};
  lp.colLower = {0, 0};
  lp.colUpper = {kInf, kInf};
  lp.rowLower = {-kInf, -kInf};
  lp.rowUpper = {-2, 10};
  OncePassFixture f(lp, kPassNo);
  presolve::ROWDUP(f.ctx);
  HostArrays& h = f.host;
  EXPECT_EQ(h.rowLowerOf(1), 1.0);
  EXPECT_EQ(h.rowLowerOf(2), 2.0);
  EXPECT_EQ(h.rowUpperOf(2), 10.0);
}

TEST(DuplicateRows, ShiftsEnterTheTransferredBounds) {
  // Row values are activity minus shift: r reads 2 <= 2x + 2y - 4 <= 6, i.e.
  // activity of x + y in [3, 5]; r2 reads 0 <= x + y - 1 <= 10, activity [1, 11].
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 2}, {1, 2, 2}, {2, 1, 1}, {2, 2, 1}};
  lp.colLower = {0, 0};
  lp.colUpper = {kInf, kInf};
  lp.rowLower = {2, 0};
  lp.rowUpper = {6, 10};
  lp.rowShift = {4, 1};
  OncePassFixture f(lp, kPassNo);
  presolve::ROWDUP(f.ctx);
  HostArrays& h = f.host;
  EXPECT_EQ(h.rowLowerOf(1), 3.0);
  EXPECT_DOUBLE_EQ(h.rowLowerOf(2), 2.0);  // activity 3
  EXPECT_DOUBLE_EQ(h.rowUpperOf(2), 4.0);  // activity 5
}

TEST(DuplicateRows, RatioToleranceIsRelativeAtFifteenDigits) {
  struct Case {
    double perturbation;
    bool duplicate;
  };
  // lambda = 1, tolerance 2e-15: two ulps pass, a difference in the 15th digit does not.
  const Case cases[] = {{0.0, true}, {4.4e-16, true}, {1e-14, false}, {-1e-14, false}};
  for (const Case& c : cases) {
    LpData lp;
    lp.m = 2;
    lp.n = 2;
    lp.entries = {{1, 1, 1}, {1, 2, 3.0 * (1.0 + c.perturbation)}, {2, 1, 1}, {2, 2, 3}};
    lp.colLower = {0, 0};
    lp.colUpper = {1, 1};
    lp.rowLower = {-kInf, -kInf};
    lp.rowUpper = {5, 4};
    OncePassFixture f(lp, kPassNo);
    presolve::ROWDUP(f.ctx);
    EXPECT_EQ(f.host.rowStatus(1) <= -2, c.duplicate) << "perturbation " << c.perturbation;
  }
}

TEST(DuplicateRows, ThreeProportionalRowsCollapseOntoTheLast) {
  // x + y <= 5, 2 <= 2x + 2y, 3x + 3y <= 12: the last keeps 3 <= 3x + 3y <= 12.
  LpData lp;
  lp.m = 3;
  lp.n = 2;
  lp.entries = {{1, 1, 1}, {1, 2, 1}, {2, 1, 2}, {2, 2, 2}, {3, 1, 3}, {3, 2, 3}};
  lp.colLower = {0, 0};
  lp.colUpper = {kInf, kInf};
  lp.rowLower = {-kInf, 2, -kInf};
  lp.rowUpper = {5, kInf, 12};
  OncePassFixture f(lp, kPassNo);
  presolve::ROWDUP(f.ctx);
  HostArrays& h = f.host;
  const int n = 2;
  EXPECT_EQ(h.rowStatus(1), -19 - n - 2);
  EXPECT_EQ(h.rowStatus(2), -19 - n - 3);
  EXPECT_EQ(h.rowStatus(3), 0);
  EXPECT_EQ(h.stack(), (std::vector<int>{n + 1, n + 2}));
  EXPECT_EQ(h.rowLowerOf(1), 2.0);  // r1 gave r2 its upper side
  EXPECT_EQ(h.rowUpperOf(1), 0.5);
  EXPECT_EQ(h.rowLowerOf(2), 1.0);  // r2 gave r3 its lower side
  EXPECT_DOUBLE_EQ(h.rowUpperOf(2), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(h.rowLowerOf(3), 3.0);
  EXPECT_EQ(h.rowUpperOf(3), 12.0);
  EXPECT_TRUE(h.hasLine("ROWDUP:    0 columns,    2 rows removed"));
  EXPECT_EQ(f.activeRowsOfColumn(1), std::vector<int>{3});
  EXPECT_EQ(sorted(f.changedColumns()), (std::vector<int>{1, 2}));
}

TEST(DuplicateRows, CrossingBoundsStopWithStatusFour) {
  // Rows 1, 2 are a feasible pair and leave; rows 3, 4 (x + z >= 5, x + z <= 3) cross.
  LpData lp;
  lp.m = 4;
  lp.n = 3;
  lp.entries = {{1, 1, 1}, {1, 2, 1}, {2, 1, 2}, {2, 2, 2},
                {3, 1, 1}, {3, 3, 1}, {4, 1, 1}, {4, 3, 1}};
  lp.colLower = {0, 0, 0};
  lp.colUpper = {10, 10, 10};
  lp.rowLower = {-kInf, -kInf, 5, -kInf};
  lp.rowUpper = {4, 6, kInf, 3};
  OncePassFixture f(lp, kPassNo);
  presolve::ROWDUP(f.ctx);
  HostArrays& h = f.host;
  const int n = 3;
  EXPECT_EQ(h.statusCode, 4);
  EXPECT_EQ(f.ctx.queueCount, -(n + 3));
  EXPECT_EQ(h.rowStatus(4), 3);
  // The row that exposed the crossing stays with its own bounds.
  EXPECT_EQ(h.rowStatus(3), 0);
  EXPECT_EQ(h.rowLowerOf(3), 5.0);
  EXPECT_GE(h.rowUpperOf(3), h.params.infBound);
  // The pair found before the stop is complete: record, compaction, line.
  EXPECT_EQ(h.stack(), std::vector<int>{n + 1});
  EXPECT_EQ(h.rowStatus(1), -19 - n - 2);
  EXPECT_EQ(f.activeRowsOfColumn(2), std::vector<int>{2});
  EXPECT_TRUE(h.hasLine("ROWDUP:    0 columns,    1 rows removed"));
}

TEST(DuplicateRows, BoundsThatMeetWithinToleranceAreAccepted) {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1}, {1, 2, 1}, {2, 1, 1}, {2, 2, 1}};
  lp.colLower = {0, 0};
  lp.colUpper = {10, 10};
  lp.rowLower = {3 + 1e-9, -kInf};
  lp.rowUpper = {kInf, 3};
  OncePassFixture f(lp, kPassNo);
  presolve::ROWDUP(f.ctx);
  EXPECT_EQ(f.host.statusCode, 0);
  EXPECT_EQ(f.host.rowLowerOf(1), 1.0);
  // The sides meet at the kept row's own upper side instead of crossing.
  EXPECT_EQ(f.host.rowLowerOf(2), 3.0);
  EXPECT_EQ(f.host.rowUpperOf(2), 3.0);
}

TEST(DuplicateRows, SidesFromARowOfTinyCoefficientsMayCrossByTheirRounding) {
  // Row 1 is 1e-10 times row 2; its lower side 3e-10 sits on a shift of 1,
  // so that it is known only to about 1e-16 and, divided by 1e-10, to 1e-6: the
  // sides carried over cross row 2's upper side 3 by far more than the
  // tolerance, yet the rows meet.  No infeasibility is declared and no row
  // is left with crossed sides: either row 1 stays with its own sides (the
  // moved side would have lost its digits), or it is merged and row 2's
  // sides are closed.
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1e-10}, {1, 2, 1e-10}, {2, 1, 1}, {2, 2, 1}};
  lp.colLower = {0, 0};
  lp.colUpper = {10, 10};
  lp.rowLower = {1.0 + 3e-10, -kInf};
  lp.rowUpper = {kInf, 3};
  OncePassFixture f(lp, kPassNo);
  f.ctx.rowShift[1] = -1.0;
  presolve::ROWDUP(f.ctx);
  EXPECT_EQ(f.host.statusCode, 0);
  EXPECT_LE(f.host.rowLowerOf(2), f.host.rowUpperOf(2));
  EXPECT_EQ(f.host.rowUpperOf(2), 3.0);
  if (f.host.rowStatus(1) <= -2) {
    EXPECT_EQ(f.host.rowLowerOf(1), 1.0);  // side code: the lower side moved
  } else {
    EXPECT_EQ(f.host.rowLowerOf(1), 1.0 + 3e-10);
    EXPECT_EQ(f.host.rowLowerOf(2), -kInf);
  }
}

TEST(DuplicateRows, RatioIsRecordedInUnitsOfTheKeptRowsScale) {
  struct Case {
    double keptRowFactor;
    double recorded;
  };
  const Case cases[] = {{4.0, 0.5}, {-4.0, 2.0}, {0.0, 2.0}};
  for (const Case& c : cases) {
    OncePassFixture f(proportionalPair(), kPassNo,
                      [&](HostArrays& h) { h.scaleFactor[h.n + 2 - 1] = c.keptRowFactor; });
    presolve::ROWDUP(f.ctx);
    EXPECT_EQ(f.host.rowUpperOf(1), c.recorded) << "factor " << c.keptRowFactor;
  }
}

TEST(DuplicateRows, EqualBucketsWithOtherColumnsOrLengthsAreNoDuplicates) {
  // Column sets {1, 4}, {2, 3} and {5} have one index sum.
  LpData lp;
  lp.n = 5;
  lp.m = 3;
  lp.entries = {{1, 1, 1}, {1, 4, 1}, {2, 2, 1}, {2, 3, 1}, {3, 5, 1}};
  lp.colLower = {0, 0, 0, 0, 0};
  lp.colUpper = {1, 1, 1, 1, 1};
  lp.rowLower = {-kInf, -kInf, -kInf};
  lp.rowUpper = {1, 1, 1};
  OncePassFixture f(lp, kPassNo);
  presolve::DuplicateSearchTally tally;
  presolve::findDuplicateRows(f.ctx, &tally);
  EXPECT_EQ(f.host.elimCount, 0);
  EXPECT_TRUE(f.host.lines.empty());
  EXPECT_EQ(tally.pairsFound, 0);
}

TEST(DuplicateRows, RemovedAndEmptyRowsTakeNoPart) {
  // Rows 1 and 3 are proportional, but row 1 has left the problem already.
  LpData lp;
  lp.m = 3;
  lp.n = 2;
  lp.entries = {{1, 1, 1}, {1, 2, 1}, {3, 1, 2}, {3, 2, 2}, {2, 1, 1}, {2, 2, 1}};
  lp.colLower = {0, 0};
  lp.colUpper = {1, 1};
  lp.rowLower = {-kInf, -kInf, -kInf};
  lp.rowUpper = {1, 3, 3};
  OncePassFixture f(lp, kPassNo, [](HostArrays& h) { h.rowStatus(1) = -5; });
  presolve::ROWDUP(f.ctx);
  EXPECT_EQ(f.host.rowStatus(1), -5);
  EXPECT_EQ(f.host.rowStatus(2), -19 - 2 - 3);
  EXPECT_EQ(f.host.stack(), std::vector<int>{2 + 2});
}

TEST(DuplicateRows, ManyRowsOverOneColumnSetCostLinearWork) {
  // 2000 rows over the same five columns, each its own direction except that
  // every fourth row is twice the row before it: all rows share one index set
  // and, hashed by it alone, one chain that every row would walk.
  LpData lp;
  lp.n = 5;
  lp.m = 2000;
  int expectedPairs = 0;
  for (int r = 1; r <= lp.m; ++r) {
    const bool restated = r % 4 == 0;
    if (restated) ++expectedPairs;
    const int own = restated ? r - 1 : r;
    for (int j = 1; j <= lp.n; ++j) {
      const double a = 1.0 + j + (j == 1 + own % 5 ? 0.001 * own : 0.0);
      lp.entries.push_back({r, j, restated ? 2 * a : a});
    }
  }
  lp.colLower.assign(lp.n, 0);
  lp.colUpper.assign(lp.n, 1);
  lp.rowLower.assign(lp.m, -kInf);
  lp.rowUpper.assign(lp.m, 1);
  OncePassFixture f(lp, kPassNo);
  presolve::DuplicateSearchTally tally;
  presolve::findDuplicateRows(f.ctx, &tally);
  EXPECT_EQ(tally.pairsFound, expectedPairs);
  EXPECT_LE(tally.candidatesVisited, 2L * lp.m);
  // Row r - 1 goes into its restatement r.
  EXPECT_EQ(f.host.rowStatus(3), -19 - lp.n - 4);
  EXPECT_EQ(f.host.rowStatus(4), 0);
}

TEST(DuplicateRows, NothingFoundChangesNothingButTheLists) {
  LpData lp = proportionalPair();
  lp.entries[0].value = 3;  // 3x + 4y is no multiple of x + 2y
  OncePassFixture f(lp, kPassNo);
  const std::vector<double> lowerBefore = f.host.lower, upperBefore = f.host.upper;
  presolve::ROWDUP(f.ctx);
  EXPECT_EQ(f.host.elimCount, 0);
  EXPECT_EQ(f.host.lower, lowerBefore);
  EXPECT_EQ(f.host.upper, upperBefore);
  EXPECT_EQ(f.ctx.changedColCount, 0);
  EXPECT_TRUE(f.host.lines.empty());
}

}  // namespace

namespace {

TEST(BucketOfProportionalSet, MultiplesShareTheBucketOtherDirectionsDoNot) {
  using presolve::bucketOfProportionalSet;
  const int buckets = 1000003;
  std::vector<int> index{7, 3, 12};
  std::vector<int> reordered{12, 7, 3};
  const std::vector<double> base{0.1, 0.3, 0.7};  // by index 7, 3, 12
  auto bucket = [&](std::vector<int>& idx, std::vector<double> v) {
    return bucketOfProportionalSet(presolve::IntArray(idx.data()), presolve::RealArray(v.data()), 1,
                                   3, buckets);
  };
  const int h = bucket(index, base);
  for (double factor : {3.0, -1.0, 1e-7, -2.5e9})
    EXPECT_EQ(h, bucket(index, {factor * base[0], factor * base[1], factor * base[2]}))
        << "factor " << factor;
  EXPECT_EQ(h, bucket(reordered, {base[2], base[0], base[1]}));
  // A ratio one unit in the last place from a power of two.
  std::vector<int> pair{1, 2};
  auto bucket2 = [&](double a, double b) {
    std::vector<double> v{a, b};
    return bucketOfProportionalSet(presolve::IntArray(pair.data()), presolve::RealArray(v.data()),
                                   1, 2, buckets);
  };
  EXPECT_EQ(bucket2(1.0, 2.0), bucket2(1.0, std::nextafter(2.0, 0.0)));
  EXPECT_EQ(bucket2(1.0, 2.0), bucket2(1.0, std::nextafter(2.0, 3.0)));
  EXPECT_NE(bucket2(1.0, 2.0), bucket2(1.0, 2.001));
  EXPECT_NE(bucket2(1.0, 2.0), bucket2(1.0, -2.0));
}

TEST(BucketOfIndexSet, DependsOnTheSetOnlyAndStaysInRange) {
  std::vector<int> a{3, 17, 5, 1000000};
  std::vector<int> b{1000000, 5, 3, 17};
  for (int buckets : {1, 2, 7, 1000}) {
    const int ha = presolve::bucketOfIndexSet(presolve::IntArray(a.data()), 1, 4, buckets);
    EXPECT_EQ(ha, presolve::bucketOfIndexSet(presolve::IntArray(b.data()), 1, 4, buckets));
    EXPECT_GE(ha, 1);
    EXPECT_LE(ha, buckets);
  }
}

// Distinct triples of few indices: their index sums crowd into a few values.
std::vector<std::vector<int>> crowdedTriples(int indexCount, int tripleCount) {
  std::vector<std::vector<int>> triples;
  for (int i = 1; i <= indexCount && static_cast<int>(triples.size()) < tripleCount; ++i)
    for (int j = i + 1; j <= indexCount && static_cast<int>(triples.size()) < tripleCount; ++j)
      for (int k = j + 1; k <= indexCount && static_cast<int>(triples.size()) < tripleCount; ++k)
        triples.push_back({i, j, k});
  return triples;
}

TEST(DuplicateRows, ChainWorkStaysLinearWhenIndexSumsCrowd) {
  // 3000 rows over distinct triples of 60 columns: a plain index sum would give
  // them fewer than 180 buckets and about 25000 chain steps.
  LpData lp;
  lp.n = 60;
  const auto triples = crowdedTriples(lp.n, 3000);
  lp.m = static_cast<int>(triples.size());
  for (int r = 1; r <= lp.m; ++r)
    for (int c : triples[r - 1]) lp.entries.push_back({r, c, 1.0});
  lp.colLower.assign(lp.n, 0);
  lp.colUpper.assign(lp.n, 1);
  lp.rowLower.assign(lp.m, -kInf);
  lp.rowUpper.assign(lp.m, 2);
  OncePassFixture f(lp, kPassNo);
  presolve::DuplicateSearchTally tally;
  presolve::findDuplicateRows(f.ctx, &tally);
  EXPECT_EQ(tally.pairsFound, 0);
  EXPECT_EQ(tally.itemsHashed, lp.m);
  EXPECT_LE(tally.candidatesVisited, 2L * lp.m);
}

// Three rows over x alone: -6x <= 18, -1e-9 x <= 18003 written beside a shift
// of 1.8e10, and -18x >= 27 (x in [-3, -1.5]).  The bound -6x <= 18 moved
// onto the second row is 3e-9, far below what that row's side and shift
// resolve: stored there it would read 0, and moved on again through the
// multiple 1 / 1.8e10 it would cross the third row.  The first row keeps its
// bound, and nothing proves infeasibility.
TEST(DuplicateRows, BoundLostBesideALargeShiftIsNotMoved) {
  LpData lp;
  lp.m = 3;
  lp.n = 1;
  lp.entries = {{1, 1, -6}, {2, 1, -1e-9}, {3, 1, -18}};
  lp.colLower = {-kInf};
  lp.colUpper = {kInf};
  lp.rowLower = {-kInf, -kInf, 27};
  lp.rowUpper = {18, 18003 - 1.8e10, kInf};
  lp.rowShift = {0, 1.8e10, 0};
  OncePassFixture f(lp, kPassNo);
  presolve::ROWDUP(f.ctx);
  HostArrays& h = f.host;
  EXPECT_EQ(h.statusCode, 0);
  EXPECT_GT(h.rowStatus(1), -2);
  EXPECT_EQ(h.rowUpperOf(1), 18.0);
  EXPECT_GT(h.rowStatus(3), -2);
  EXPECT_EQ(h.rowLowerOf(3), 27.0);
}

}  // namespace
