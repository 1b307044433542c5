// DBLROW: bounds of one column of a two-entry equality moved onto the other,
// the freed column, the equality test, the skips and the infeasible stop.
#include <gtest/gtest.h>

#include <vector>

#include "once_pass_fixture.h"
#include "reductions/passes.h"

using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::OncePassFixture;

namespace {

constexpr int kPassNo = 8;

// Presolve modes 1 and 2 let bounds move through the row; mode 0 does not.
void boundsMayMove(HostArrays& h) { h.params.presolveMode = 1; }

// Row 1: x + 2y = 4 with x in [0, 10] (three active entries) and y in [0, 1]
// (one entry); rows 2 and 3 only lengthen x.
LpData doubletonWithLongerX() {
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 1}, {1, 2, 2}, {2, 1, 1}, {2, 3, 1}, {3, 1, 1}, {3, 3, -1}};
  lp.colLower = {0, 0, 0};
  lp.colUpper = {10, 1, 5};
  lp.rowLower = {4, -kInf, -kInf};
  lp.rowUpper = {4, 8, 8};
  return lp;
}

bool isFree(HostArrays& h, int j) {
  return h.colLower(j) <= -h.params.infBound && h.colUpper(j) >= h.params.infBound;
}

TEST(DoubletonRows, ShorterColumnIsFreedAndItsBoundsMoveToTheOther) {
  OncePassFixture f(doubletonWithLongerX(), kPassNo, boundsMayMove);
  presolve::DBLROW(f.ctx);
  HostArrays& h = f.host;
  EXPECT_EQ(h.statusCode, 0);
  EXPECT_EQ(h.colLower(2), -h.params.bigBound);
  EXPECT_EQ(h.colUpper(2), h.params.bigBound);
  EXPECT_EQ(h.colLower(1), 2.0);
  EXPECT_EQ(h.colUpper(1), 4.0);
  EXPECT_TRUE(h.hasLine("DBLROW:    1 free var. created"));
  // No record: the row and both columns stay.
  EXPECT_EQ(h.elimCount, 0);
  EXPECT_EQ(h.rowStatus(1), 0);
  EXPECT_EQ(h.colStatus(2), 0);
}

TEST(DoubletonRows, TieFreesTheColumnStoredFirstInTheRow) {
  // x + 2y = 4 alone: x in [0, 1] maps to y in [1.5, 2], inside y's [0, 5].
  LpData lp;
  lp.m = 1;
  lp.n = 2;
  lp.entries = {{1, 1, 1}, {1, 2, 2}};
  lp.colLower = {0, 0};
  lp.colUpper = {1, 5};
  lp.rowLower = {4};
  lp.rowUpper = {4};
  OncePassFixture f(lp, kPassNo, boundsMayMove);
  presolve::DBLROW(f.ctx);
  HostArrays& h = f.host;
  EXPECT_TRUE(isFree(h, 1));
  EXPECT_EQ(h.colLower(2), 1.5);
  EXPECT_EQ(h.colUpper(2), 2.0);
}

TEST(DoubletonRows, NegativeRatioSwapsTheSides) {
  // x - y = 0 with x in [0, 3] (shorter) and y in [1, 5]: y keeps [1, 3].
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1}, {1, 2, -1}, {2, 2, 1}};
  lp.colLower = {0, 1};
  lp.colUpper = {3, 5};
  lp.rowLower = {0, -kInf};
  lp.rowUpper = {0, 100};
  OncePassFixture f(lp, kPassNo, boundsMayMove);
  presolve::DBLROW(f.ctx);
  HostArrays& h = f.host;
  EXPECT_TRUE(isFree(h, 1));
  EXPECT_EQ(h.colLower(2), 1.0);
  EXPECT_EQ(h.colUpper(2), 3.0);
}

TEST(DoubletonRows, RightHandSideIncludesTheShift) {
  // Row value x + 2y - 3 = 1, i.e. x + 2y = 4 as in the first case.
  LpData lp = doubletonWithLongerX();
  lp.rowLower[0] = lp.rowUpper[0] = 1;
  lp.rowShift = {3, 0, 0};
  OncePassFixture f(lp, kPassNo, boundsMayMove);
  presolve::DBLROW(f.ctx);
  EXPECT_EQ(f.host.colLower(1), 2.0);
  EXPECT_EQ(f.host.colUpper(1), 4.0);
}

TEST(DoubletonRows, EqualityIsAWidthWithinFixTolerance) {
  struct Case {
    double width;
    bool treated;
  };
  const Case cases[] = {{0.0, true}, {1e-10, true}, {1e-9, false}};
  for (const Case& c : cases) {
    LpData lp = doubletonWithLongerX();
    lp.rowLower[0] = 1;
    lp.rowUpper[0] = 1 + c.width;
    OncePassFixture f(lp, kPassNo, boundsMayMove);
    presolve::DBLROW(f.ctx);
    EXPECT_EQ(isFree(f.host, 2), c.treated) << "width " << c.width;
  }
}

TEST(DoubletonRows, RowsThatAreNoTwoEntryEqualitiesAreLeftAlone) {
  struct Case {
    const char* what;
    void (*edit)(HostArrays&);
  };
  const Case cases[] = {
      {"free shorter column",
       [](HostArrays& h) {
         h.colLower(2) = -kInf;
         h.colUpper(2) = kInf;
       }},
      {"free longer column",
       [](HostArrays& h) {
         h.colLower(1) = -kInf;
         h.colUpper(1) = kInf;
       }},
      {"removed row", [](HostArrays& h) { h.rowStatus(1) = -5; }},
      {"inequality", [](HostArrays& h) { h.rowUpperOf(1) = 5; }},
      {"equality at an infinite value",
       [](HostArrays& h) { h.rowLowerOf(1) = h.rowUpperOf(1) = -kInf; }},
  };
  for (const Case& c : cases) {
    OncePassFixture f(doubletonWithLongerX(), kPassNo, [&](HostArrays& h) {
      boundsMayMove(h);
      c.edit(h);
    });
    const std::vector<double> lowerBefore = f.host.lower, upperBefore = f.host.upper;
    presolve::DBLROW(f.ctx);
    EXPECT_EQ(f.host.lower, lowerBefore) << c.what;
    EXPECT_EQ(f.host.upper, upperBefore) << c.what;
    EXPECT_TRUE(f.host.lines.empty()) << c.what;
  }
}

TEST(DoubletonRows, RowWithThreeEntriesIsLeftAlone) {
  LpData lp = doubletonWithLongerX();
  lp.entries.push_back({1, 3, 1});
  OncePassFixture f(lp, kPassNo, boundsMayMove);
  presolve::DBLROW(f.ctx);
  EXPECT_FALSE(isFree(f.host, 2));
}

TEST(DoubletonRows, ColumnFreedByAnEarlierRowIsNotUsedAgain) {
  // Row 1: x + y = 1, row 2: y + z = 1, row 3: x + z = 1, all columns in [0, 1]
  // and of equal length.  Row 1 frees x, row 2 frees y; row 3 then has the
  // free x and is skipped; z carries every bound.
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 1}, {1, 2, 1}, {2, 2, 1}, {2, 3, 1}, {3, 1, 1}, {3, 3, 1}};
  lp.colLower = {0, 0, 0};
  lp.colUpper = {1, 1, 1};
  lp.rowLower = {1, 1, 1};
  lp.rowUpper = {1, 1, 1};
  OncePassFixture f(lp, kPassNo, boundsMayMove);
  presolve::DBLROW(f.ctx);
  HostArrays& h = f.host;
  EXPECT_TRUE(isFree(h, 1));
  EXPECT_TRUE(isFree(h, 2));
  EXPECT_FALSE(isFree(h, 3));
  EXPECT_TRUE(h.hasLine("DBLROW:    2 free var. created"));
}

TEST(DoubletonRows, BoundsThatCannotMeetStopWithStatusFour) {
  // Row 1 frees a column; row 2, x + y = 10 with x, y in [0, 1], is infeasible.
  LpData lp;
  lp.m = 2;
  lp.n = 4;
  lp.entries = {{1, 3, 1}, {1, 4, 1}, {2, 1, 1}, {2, 2, 1}};
  lp.colLower = {0, 0, 0, 0};
  lp.colUpper = {1, 1, 1, 1};
  lp.rowLower = {1, 10};
  lp.rowUpper = {1, 10};
  OncePassFixture f(lp, kPassNo, boundsMayMove);
  presolve::DBLROW(f.ctx);
  HostArrays& h = f.host;
  EXPECT_EQ(h.statusCode, 4);
  EXPECT_EQ(f.ctx.queueCount, -(4 + 2));
  EXPECT_FALSE(isFree(h, 1));  // the stop comes before the column is freed
  EXPECT_TRUE(h.hasLine("DBLROW:    1 free var. created"));
}

}  // namespace

namespace {

TEST(DoubletonRows, BoundsMoveInModesOneAndTwo) {
  for (int mode : {1, 2}) {
    OncePassFixture f(doubletonWithLongerX(), kPassNo,
                      [mode](HostArrays& h) { h.params.presolveMode = mode; });
    presolve::DBLROW(f.ctx);
    EXPECT_TRUE(isFree(f.host, 2)) << "mode " << mode;
    EXPECT_EQ(f.host.colLower(1), 2.0) << "mode " << mode;
    EXPECT_EQ(f.host.colUpper(1), 4.0) << "mode " << mode;
  }
}

TEST(DoubletonRowsConservative, NoBoundMovesSoTheRowIsLeftAlone) {
  // x + 2y = 4: y in [0, 1] would need x in [2, 4], tighter than x's [0, 10].
  OncePassFixture f(doubletonWithLongerX(), kPassNo);
  const std::vector<double> lowerBefore = f.host.lower, upperBefore = f.host.upper;
  presolve::DBLROW(f.ctx);
  EXPECT_EQ(f.host.lower, lowerBefore);
  EXPECT_EQ(f.host.upper, upperBefore);
  EXPECT_EQ(f.host.statusCode, 0);
  EXPECT_TRUE(f.host.lines.empty());
}

TEST(DoubletonRowsConservative, ColumnWhoseBoundsAreImpliedIsFreed) {
  struct Case {
    double lowerY, upperY;
  };
  // x in [2, 4] gives y = 2 - x / 2 the range [0, 1]: y's own bounds add nothing.
  const Case cases[] = {{0, 1}, {-1, 5}, {0, kInf}, {-kInf, 1}};
  for (const Case& c : cases) {
    LpData lp = doubletonWithLongerX();
    lp.colLower = {2, c.lowerY, 0};
    lp.colUpper = {4, c.upperY, 5};
    OncePassFixture f(lp, kPassNo);
    presolve::DBLROW(f.ctx);
    HostArrays& h = f.host;
    EXPECT_TRUE(isFree(h, 2)) << "y in [" << c.lowerY << ", " << c.upperY << "]";
    EXPECT_EQ(h.colLower(1), 2.0);
    EXPECT_EQ(h.colUpper(1), 4.0);
    EXPECT_TRUE(h.hasLine("DBLROW:    1 free var. created"));
  }
}

TEST(DoubletonRowsConservative, RowThatMissesTheOtherColumnsBoundsStillStops) {
  LpData lp;
  lp.m = 1;
  lp.n = 2;
  lp.entries = {{1, 1, 1}, {1, 2, 1}};
  lp.colLower = {0, 0};
  lp.colUpper = {1, 1};
  lp.rowLower = {10};
  lp.rowUpper = {10};
  OncePassFixture f(lp, kPassNo);
  presolve::DBLROW(f.ctx);
  EXPECT_EQ(f.host.statusCode, 4);
  EXPECT_EQ(f.ctx.queueCount, -(2 + 1));
  EXPECT_EQ(f.host.colLower(2), 0.0);  // nothing moved
  EXPECT_EQ(f.host.colUpper(2), 1.0);
}

}  // namespace
