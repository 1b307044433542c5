// Activity bookkeeping and shared helpers of the reduction passes.
#include "reductions/activity.h"

#include <gtest/gtest.h>

#include <vector>

#include "interface/messages.h"

using presolve::IntArray;
using presolve::RealArray;

namespace {

PresolveParams defaultBlock() {
  PresolveParams params{};
  presolve::setDefaults(params);
  return params;
}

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
  std::vector<int> key(5, 4);
  presolve::heapSortByKey(5, IntArray(list.data()), IntArray(key.data()));
  EXPECT_EQ(list, (std::vector<int>{2, 3, 4, 5, 1}));
}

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

TEST(RemoveFromFile, LastActiveEntryOnlyShortensThePart) {
  // Column 1 has one entry in row 1; row 1 holds columns 2 and 1 (1 last).
  std::vector<int> rowIndex{1};
  std::vector<double> colValue{4.0};
  std::vector<int> colIndex{2, 1};
  std::vector<double> rowValue{5.0, 4.0};
  std::vector<int> colBeg{1}, colEnd{1}, rowBeg{1}, rowEnd{2};
  std::vector<double> shift{10.0};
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
  presolve::removeFromFile(
      1, IntArray(rowIndex.data()), RealArray(colValue.data()), IntArray(colIndex.data()),
      RealArray(rowValue.data()), IntArray(colBeg.data()), IntArray(colEnd.data()),
      IntArray(rowBeg.data()), IntArray(rowEnd.data()), RealArray(shift.data()), 0.0, false);
  EXPECT_EQ(rowEnd[0], 2);
  EXPECT_EQ(colIndex, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(rowValue, (std::vector<double>{6.0, 5.0, 4.0}));
}

}  // namespace
