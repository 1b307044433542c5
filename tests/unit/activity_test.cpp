// Activity bookkeeping and shared helpers of the reduction passes.
#include "reductions/activity.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "interface/messages.h"
#include "reductions/activity_check.h"
#include "reductions/passes.h"
#include "support/pass_harness.h"

using presolve::IntArray;
using presolve::RealArray;

namespace {

PresolveParams defaultBlock() {
  PresolveParams params{};
  presolve::setDefaults(params);
  return params;
}

// The key array is longer than the list because keys are looked up by item number: item 7 has its
// key in key[6].
TEST(HeapSortByKey, CountOneLeavesListUnchanged) {
  std::vector<int> list{7};
  std::vector<int> key(10, 0);
  presolve::heapSortByKey(1, IntArray(list.data()), IntArray(key.data()));
  EXPECT_EQ(list[0], 7);
}

TEST(HeapSortByKey, SortsItemsByKey) {
  std::vector<int> list{7, 8, 9};
  std::vector<int> key(10, 0);
  key[6] = 3;  // item 7
  key[7] = 1;  // item 8
  key[8] = 2;  // item 9
  presolve::heapSortByKey(3, IntArray(list.data()), IntArray(key.data()));
  EXPECT_EQ(list, (std::vector<int>{8, 9, 7}));
}

TEST(HeapSortByKey, OrderAmongEqualKeysIsTheHeapsOrder) {
  // Five items with equal keys: the procedure reverses the tail of the heap.
  std::vector<int> list{1, 2, 3, 4, 5};
  // With all keys at 4 the result is 2, 3, 4, 5, 1, so ties do not keep their input order. The
  // exact order is pinned here, and a sort that breaks ties differently would fail.
  std::vector<int> key(5, 4);
  presolve::heapSortByKey(5, IntArray(list.data()), IntArray(key.data()));
  EXPECT_EQ(list, (std::vector<int>{2, 3, 4, 5, 1}));
}

// One column with range 0 to 1e30 and coefficient -2: the largest activity is -2 * 0 = 0, and the
// smallest is unbounded, which raises minCount to 1. The second call, with -1 as its last
// argument, takes the contribution out again.
TEST(AccumulateActivity, NegativeCoefficientWithInfiniteUpper) {
  PresolveParams params = defaultBlock();
  std::vector<int> index{1};
  std::vector<double> value{-2.0};
  std::vector<int> maxCount(1, 0), minCount(1, 0);
  std::vector<double> maxSum(1, 0.0), minSum(1, 0.0);
  presolve::accumulateActivity(params, 1, 1, 1e30, 0.0, IntArray(index.data()),
                               RealArray(value.data()), IntArray(maxCount.data()),
                               RealArray(maxSum.data()), IntArray(minCount.data()),
                               RealArray(minSum.data()), 1);
  EXPECT_EQ(maxSum[0], 0.0);
  EXPECT_EQ(maxCount[0], 0);
  EXPECT_EQ(minCount[0], 1);
  presolve::accumulateActivity(params, 1, 1, 1e30, 0.0, IntArray(index.data()),
                               RealArray(value.data()), IntArray(maxCount.data()),
                               RealArray(maxSum.data()), IntArray(minCount.data()),
                               RealArray(minSum.data()), -1);
  EXPECT_EQ(minCount[0], 0);
}

TEST(UpdateActivity, InfiniteUpperToFinite) {
  PresolveParams params = defaultBlock();
  std::vector<int> index{1};
  std::vector<double> value{3.0};
  std::vector<int> maxCount{1}, minCount{0};
  std::vector<double> maxSum{0.0}, minSum{0.0};
  int direction = 1;
  presolve::updateActivity(params, 1, 1, 1e30, 5.0, IntArray(index.data()), RealArray(value.data()),
                           IntArray(maxCount.data()), RealArray(maxSum.data()),
                           IntArray(minCount.data()), RealArray(minSum.data()), direction);
  EXPECT_EQ(maxCount[0], 0);
  EXPECT_DOUBLE_EQ(maxSum[0], 15.0);
  EXPECT_EQ(direction, 1);
}

// A bound equal to infBound still counts as finite: its contribution 1 * infBound is taken from
// the sum and 2 is added, and the count stays 0. A test for infinity with >= instead of > would
// break this.
TEST(UpdateActivity, MagnitudeEqualToInfBoundIsFinite) {
  PresolveParams params = defaultBlock();
  std::vector<int> index{1};
  std::vector<double> value{1.0};
  std::vector<int> maxCount{0}, minCount{0};
  std::vector<double> maxSum{0.0}, minSum{0.0};
  int direction = 1;
  presolve::updateActivity(params, 1, 1, params.infBound, 2.0, IntArray(index.data()),
                           RealArray(value.data()), IntArray(maxCount.data()),
                           RealArray(maxSum.data()), IntArray(minCount.data()),
                           RealArray(minSum.data()), direction);
  EXPECT_EQ(maxCount[0], 0);
  EXPECT_DOUBLE_EQ(maxSum[0], 2.0 - params.infBound);
}

// One bound change on one entry, with the pairing the passes use: the
// largest-activity arrays as A and the smallest as B, direction +1 for an
// upper bound and -1 for a lower bound.
TEST(UpdateActivity, MovesEachContributionToTheRightSide) {
  struct Case {
    const char* what;
    double coefficient, oldBound, newBound;
    int direction;
    int maxCountChange, minCountChange;
    double maxSumChange, minSumChange;
  };
  // A positive coefficient ties the upper bound to the largest activity and the lower bound to the
  // smallest; a negative one swaps them. In the fourth case the lower bound becomes 1 with
  // coefficient -2, so the largest activity loses an infinite part and its sum changes by -2. In
  // the last, -1 * 4 becomes -1 * 2 and the smallest sum rises by 2.
  const Case cases[] = {
      {"upper from infinite", 3.0, 1e30, 5.0, 1, -1, 0, 15.0, 0.0},
      {"upper to infinite", 3.0, 5.0, 1e30, 1, 1, 0, -15.0, 0.0},
      {"lower from infinite", 3.0, -1e30, 2.0, -1, 0, -1, 0.0, 6.0},
      {"lower from infinite, negative coefficient", -2.0, -1e30, 1.0, -1, -1, 0, -2.0, 0.0},
      {"finite upper, negative coefficient", -1.0, 4.0, 2.0, 1, 0, 0, 0.0, 2.0},
  };
  PresolveParams params = defaultBlock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> index{1};
    std::vector<double> value{c.coefficient};
    // Counts start at 2 and sums at 1, so a routine that overwrote them instead of adjusting them
    // would be caught.
    std::vector<int> maxCount{2}, minCount{2};
    std::vector<double> maxSum{1.0}, minSum{1.0};
    int direction = c.direction;
    presolve::updateActivity(params, 1, 1, c.oldBound, c.newBound, IntArray(index.data()),
                             RealArray(value.data()), IntArray(maxCount.data()),
                             RealArray(maxSum.data()), IntArray(minCount.data()),
                             RealArray(minSum.data()), direction);
    EXPECT_EQ(maxCount[0], 2 + c.maxCountChange);
    EXPECT_EQ(minCount[0], 2 + c.minCountChange);
    EXPECT_DOUBLE_EQ(maxSum[0], 1.0 + c.maxSumChange);
    EXPECT_DOUBLE_EQ(minSum[0], 1.0 + c.minSumChange);
    EXPECT_EQ(direction, c.direction) << "bigBound keeps the direction of its side";
  }
}

TEST(RemoveFromFile, LastActiveEntryOnlyShortensThePart) {
  // Column 1 has one entry in row 1; row 1 holds columns 2 and 1 (1 last).
  std::vector<int> rowIndex{1};
  std::vector<double> colValue{4.0};
  std::vector<int> colIndex{2, 1};
  std::vector<double> rowValue{5.0, 4.0};
  std::vector<int> colBeg{1}, colEnd{1}, rowBeg{1}, rowEnd{2};
  std::vector<double> shift{10.0};
  // The value 2 and the flag true make the call also correct the row's shift, 10 - 4 * 2 = 2. The
  // index list stays as it was because the removed entry is already last.
  presolve::removeFromFile(
      1, IntArray(rowIndex.data()), RealArray(colValue.data()), IntArray(colIndex.data()),
      RealArray(rowValue.data()), IntArray(colBeg.data()), IntArray(colEnd.data()),
      IntArray(rowBeg.data()), IntArray(rowEnd.data()), RealArray(shift.data()), 2.0, true);
  EXPECT_EQ(rowEnd[0], 1);
  EXPECT_EQ(colIndex, (std::vector<int>{2, 1}));
  EXPECT_DOUBLE_EQ(shift[0], 2.0);
}

TEST(RemoveFromFile, EntryInsideThePartIsSwappedBehindIt) {
  std::vector<int> rowIndex{1};
  std::vector<double> colValue{4.0};
  std::vector<int> colIndex{1, 2, 3};
  std::vector<double> rowValue{4.0, 5.0, 6.0};
  std::vector<int> colBeg{1}, colEnd{1}, rowBeg{1}, rowEnd{3};
  std::vector<double> shift{0.0};
  // Column 1 is at the front of the part, so it trades places with column 3 at the end, and the
  // value moves with its index. The entry stays in storage just behind the new end, 2.
  presolve::removeFromFile(
      1, IntArray(rowIndex.data()), RealArray(colValue.data()), IntArray(colIndex.data()),
      RealArray(rowValue.data()), IntArray(colBeg.data()), IntArray(colEnd.data()),
      IntArray(rowBeg.data()), IntArray(rowEnd.data()), RealArray(shift.data()), 0.0, false);
  EXPECT_EQ(rowEnd[0], 2);
  EXPECT_EQ(colIndex, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(rowValue, (std::vector<double>{6.0, 5.0, 4.0}));
}

// Removal of many rows from one long column, in the orders that the passes
// produce: whatever the search starts from, every removal must leave the
// column exactly as the plain search from the front does.
TEST(RemoveFromFile, LongColumnEndsAsWithASearchFromTheFront) {
  constexpr int kRows = 40;
  struct Order {
    const char* name;
    std::vector<int> rows;  // rows removed, in this order
  };
  std::vector<Order> orders;
  Order ascending{"ascending", {}}, descending{"descending", {}}, everyOther{"every other", {}},
      everyOtherDown{"every other, descending", {}}, scattered{"scattered", {}};
  for (int r = 1; r <= kRows; ++r) ascending.rows.push_back(r);
  for (int r = kRows; r >= 1; --r) descending.rows.push_back(r);
  for (int r = 2; r <= kRows; r += 2) everyOther.rows.push_back(r);
  for (int r = kRows - 1; r >= 1; r -= 2) everyOtherDown.rows.push_back(r);
  // 17 and 40 have no common factor, so this gives every row exactly once: 1, 18, 35, 12 and so
  // on.
  for (int k = 0; k < kRows; ++k) scattered.rows.push_back(1 + (k * 17) % kRows);
  orders = {ascending, descending, everyOther, everyOtherDown, scattered};

  for (const Order& order : orders) {
    // Column 1 holds rows 1..kRows; each row r holds column 1 only.
    std::vector<int> reference(kRows);
    std::vector<double> referenceValue(kRows);
    for (int k = 0; k < kRows; ++k) {
      reference[k] = k + 1;
      referenceValue[k] = 0.5 * (k + 1);
    }
    int referenceEnd = kRows;
    for (int r : order.rows) {
      // Stops one short of the end: a row not found before that is the last active one, and it
      // only needs the end to move back.
      for (int q = 1; q < referenceEnd; ++q)
        if (reference[q - 1] == r) {
          std::swap(reference[q - 1], reference[referenceEnd - 1]);
          std::swap(referenceValue[q - 1], referenceValue[referenceEnd - 1]);
          break;
        }
      --referenceEnd;
    }
    // 0 passes an empty hint array; the others start inside the positions 1 to 40, before them and
    // beyond them, and must give the same result.
    for (const int hint : {0, 1, -7, 1000}) {
      std::vector<int> rowIndex(kRows);
      std::vector<double> colValue(kRows);
      for (int k = 0; k < kRows; ++k) {
        rowIndex[k] = k + 1;
        colValue[k] = 0.5 * (k + 1);
      }
      // The two files trade roles in the call: each row has one entry, so removing row r takes one
      // entry out of column 1, whose order is what the test compares.
      std::vector<int> colIndex(kRows, 1);
      std::vector<double> rowValue(kRows, 1.0);
      std::vector<int> colBeg{1}, colEnd{kRows}, rowBeg(kRows), rowEnd(kRows);
      for (int r = 1; r <= kRows; ++r) rowBeg[r - 1] = rowEnd[r - 1] = r;
      std::vector<double> shift(kRows, 0.0);
      // One hint cell serves all removals of an order, so each call gets whatever the call before
      // left in it.
      std::vector<int> lastFound{hint};
      for (int r : order.rows)
        presolve::removeFromFile(
            r, IntArray(colIndex.data()), RealArray(rowValue.data()), IntArray(rowIndex.data()),
            RealArray(colValue.data()), IntArray(rowBeg.data()), IntArray(rowEnd.data()),
            IntArray(colBeg.data()), IntArray(colEnd.data()), RealArray(shift.data()), 0.0, false,
            hint == 0 ? IntArray() : IntArray(lastFound.data()));
      EXPECT_EQ(colEnd[0], referenceEnd) << order.name;
      EXPECT_EQ(rowIndex, reference) << order.name << ", hint " << hint;
      EXPECT_EQ(colValue, referenceValue) << order.name << ", hint " << hint;
    }
  }
}

using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::PassHarness;

// Row 1 is 2 x1 - x2 and row 2 is 3 x2 + x3. Row 1 has smallest activity 2 * 0 - 2 = -2 and an
// unbounded largest one, since x2 has no lower bound; row 2 is unbounded on both sides, through x2
// below and x3 above.
LpData smallLp() {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, 2.0}, {1, 2, -1.0}, {2, 2, 3.0}, {2, 3, 1.0}};
  lp.colLower = {0.0, -kInf, 1.0};
  lp.colUpper = {4.0, 2.0, kInf};
  lp.rowLower = {-kInf, 0.0};
  lp.rowUpper = {5.0, kInf};
  return lp;
}

TEST(ActivityCheck, FreshBoundsMatch) {
  PassHarness h(smallLp());
  h.prepare();
  EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 0.0), 0);
}

TEST(ActivityCheck, NamesTheRowWhoseBoundsDrifted) {
  struct Spoil {
    const char* what;
    void (*apply)(presolve::ReductionContext&);
    int row;
  };
  // Each change concerns a single row: column 1 appears just in row 1, where an upper bound of 3
  // instead of 4 makes its part 6 instead of 8, and column 3 appears just in row 2.
  const Spoil spoils[] = {
      {"a count", [](presolve::ReductionContext& c) { c.maxInfCount[2] += 1; }, 2},
      {"a sum beyond rounding", [](presolve::ReductionContext& c) { c.minActivity[1] += 1e-3; }, 1},
      {"a column bound changed without an update",
       [](presolve::ReductionContext& c) { c.upper[1] = 3.0; }, 1},
      {"a removed column still in the row file",
       [](presolve::ReductionContext& c) { c.colStatus[3] = -5; }, 2},
  };
  for (const Spoil& spoil : spoils) {
    SCOPED_TRACE(spoil.what);
    PassHarness h(smallLp());
    h.prepare();
    spoil.apply(h.ctx);
    EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 1e-9), spoil.row);
  }
}

TEST(ActivityCheck, RoundingWithinToleranceIsAccepted) {
  PassHarness h(smallLp());
  h.prepare();
  // The finite part of this sum is 2 * 4 = 8, where doubles lie about 1.8e-15 apart, so 1e-14 does
  // change it and the tolerance is really used.
  h.ctx.maxActivity[1] += 1e-14;
  EXPECT_EQ(presolve::findInexactActivityRow(h.ctx, 1e-12), 0);
}

// A random LP built around a point x0 that lies on column bounds often, so
// that rows come out singleton, redundant, forcing or none of these.
struct RandomLp {
  LpData lp;
  std::vector<double> x0;  // a feasible point
};

RandomLp randomLp(unsigned seed) {
  std::mt19937 random(seed);
  // The raw generator output is reduced by hand: the standard fixes the sequence of mt19937 but
  // not that of the distributions, so a seed gives the same draws on each platform.
  auto pick = [&](int count) { return static_cast<int>(random() % static_cast<unsigned>(count)); };
  LpData lp;
  lp.m = 40;
  lp.n = 30;
  const double lowers[] = {0.0, -5.0, -kInf, 0.0, 1.5};
  const double uppers[] = {1.0, 5.0, kInf, kInf, 7.25};
  std::vector<double> x0(lp.n);
  for (int j = 0; j < lp.n; ++j) {
    const int kind = pick(5);
    lp.colLower.push_back(lowers[kind]);
    lp.colUpper.push_back(uppers[kind]);
    lp.cost.push_back(pick(7) - 3.0);
    // An infinite side is replaced for choosing x0: a free column uses -2 to 1, and one bounded
    // only below uses 0 to 3.
    const double lo = lowers[kind] > -kInf ? lowers[kind] : -2.0;
    const double hi = uppers[kind] < kInf ? uppers[kind] : lo + 3.0;
    // x0 lands at the low end, the high end or the middle, each about one time in three.
    x0[j] = pick(3) == 0 ? lo : (pick(2) == 0 ? hi : 0.5 * (lo + hi));
  }
  const double coefficients[] = {1.0, -1.0, 2.5, -0.3, 7.0, -4.0};
  for (int r = 1; r <= lp.m; ++r) {
    const int length = pick(3) == 0 ? 1 : 2 + pick(4);
    double activity = 0.0;
    std::vector<int> used;
    for (int e = 0; e < length; ++e) {
      const int j = 1 + pick(lp.n);
      bool seen = false;
      for (int u : used) seen = seen || u == j;
      // A repeated column is dropped, so a row can come out shorter than length, but the first
      // draw is kept and no row is empty.
      if (seen) continue;
      used.push_back(j);
      const double a = coefficients[pick(6)];
      lp.entries.push_back({r, j, a});
      activity += a * x0[j - 1];
    }
    const int kind = pick(4);
    // Kind 0 is an equation, 1 has no lower bound, 2 no upper bound, 3 has both. Finite bounds lie
    // 0, 1 or 2 away from the activity at x0, so x0 is feasible, and a distance of 0 makes the
    // bound tight there.
    lp.rowLower.push_back(kind == 1 ? -kInf : activity - (kind == 0 ? 0.0 : pick(3)));
    lp.rowUpper.push_back(kind == 2 ? kInf : activity + (kind == 0 ? 0.0 : pick(3)));
  }
  return RandomLp{lp, x0};
}

// After every pass of a sequence of removals, recomputing the activity bounds
// from scratch gives what the passes maintained.  The reductions are also
// sound: the feasible point x0 stays within the bounds of every column that
// remains and is the value of every column that was fixed.
TEST(ActivityInvariant, HoldsAcrossSequencesOfRemovals) {
  int removedTotal = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    for (int mode : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << mode);
      const RandomLp random = randomLp(seed);
      PassHarness h(random.lp, mode);
      h.prepare();
      for (int round = 0; round < 3 && *h.ctx.statusCode == 0; ++round) {
        h.queueSingletonRows(1);
        presolve::ROWSNG(h.ctx);
        // ASSERT ends the test at once, since a later pass would work from wrong bounds and only
        // blur where the drift began.
        ASSERT_EQ(presolve::findInexactActivityRow(h.ctx, 1e-9), 0);
        if (*h.ctx.statusCode != 0) break;
        h.queueAllRows(3);
        presolve::ROWACT(h.ctx);
        ASSERT_EQ(presolve::findInexactActivityRow(h.ctx, 1e-9), 0);
      }
      EXPECT_EQ(*h.ctx.statusCode, 0) << "the LP is feasible at x0";
      removedTotal += *h.ctx.elimCount;
      for (int j = 1; j <= h.ctx.n; ++j) {
        const double x = random.x0[j - 1];
        // A removed column keeps its fixed value in lower. The test lets a column be fixed only
        // where feasibility leaves one value, so it must be x0's; a fixing justified by cost alone
        // could miss x0.
        if (h.ctx.colStatus[j] <= -2) {
          EXPECT_NEAR(h.ctx.lower[j], x, 1e-9) << "column " << j;
        } else {
          // Tightened bounds may cut off only infeasible points, and x0 is feasible, so it must
          // still fit.
          EXPECT_LE(h.ctx.lower[j], x + 1e-9) << "column " << j;
          EXPECT_GE(h.ctx.upper[j], x - 1e-9) << "column " << j;
        }
      }
    }
  }
  // Guards against a test that passes because nothing was removed: over 40 seeds and 2 modes it
  // asks for more than 5 removals a run on average.
  EXPECT_GT(removedTotal, 400) << "the sequences removed something to check";
}

}  // namespace
