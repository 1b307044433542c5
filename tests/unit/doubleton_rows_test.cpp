// DBLROW: the column of a two-entry equality whose bounds the other column's
// bounds imply becomes free; no bound ever moves onto the other column; the
// equality test, the skips and the infeasible stop.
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

// Row 1: x + 2y = 4 with x (three active entries) in [lowerX, upperX] and y
// (one entry) in [0, 1]; rows 2 and 3 only lengthen x.
LpData doubletonWithLongerX(double lowerX, double upperX) {
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 1}, {1, 2, 2}, {2, 1, 1}, {2, 3, 1}, {3, 1, 1}, {3, 3, -1}};
  lp.colLower = {lowerX, 0, 0};
  lp.colUpper = {upperX, 1, 5};
  lp.rowLower = {4, -kInf, -kInf};
  lp.rowUpper = {4, 8, 8};
  return lp;
}

// x in [2, 4] gives y = 2 - x / 2 exactly the range [0, 1].
LpData impliedDoubleton() { return doubletonWithLongerX(2, 4); }

bool isFree(HostArrays& h, int j) {
  return h.colLower(j) <= -h.params.infBound && h.colUpper(j) >= h.params.infBound;
}

auto inMode(int mode) {
  return [mode](HostArrays& h) { h.params.presolveMode = mode; };
}

TEST(DoubletonRows, ImpliedColumnIsFreedAndTheOtherKeepsItsBounds) {
  for (int mode : {0, 1, 2}) {
    OncePassFixture f(impliedDoubleton(), kPassNo, inMode(mode));
    presolve::DBLROW(f.ctx);
    HostArrays& h = f.host;
    EXPECT_EQ(h.statusCode, 0);
    EXPECT_EQ(h.colLower(2), -h.params.bigBound) << "mode " << mode;
    EXPECT_EQ(h.colUpper(2), h.params.bigBound) << "mode " << mode;
    EXPECT_EQ(h.colLower(1), 2.0) << "mode " << mode;
    EXPECT_EQ(h.colUpper(1), 4.0) << "mode " << mode;
    EXPECT_TRUE(h.hasLine("DBLROW:    1 free var. created")) << "mode " << mode;
    // No record: the row and both columns stay.
    EXPECT_EQ(h.elimCount, 0);
    EXPECT_EQ(h.rowStatus(1), 0);
    EXPECT_EQ(h.colStatus(2), 0);
  }
}

TEST(DoubletonRows, BoundsThatWouldHaveToMoveLeaveTheRowAlone) {
  // x + 2y = 4 with x in [0, 10]: freeing y would need x in [2, 4].  Moving
  // those bounds onto x would leave postsolve without the record it needs
  // for the duals, so nothing changes, in every mode.
  for (int mode : {0, 1, 2}) {
    OncePassFixture f(doubletonWithLongerX(0, 10), kPassNo, inMode(mode));
    const std::vector<double> lowerBefore = f.host.lower, upperBefore = f.host.upper;
    presolve::DBLROW(f.ctx);
    EXPECT_EQ(f.host.lower, lowerBefore) << "mode " << mode;
    EXPECT_EQ(f.host.upper, upperBefore) << "mode " << mode;
    EXPECT_EQ(f.host.statusCode, 0);
    EXPECT_TRUE(f.host.lines.empty());
  }
}

TEST(DoubletonRows, OwnBoundsWiderThanTheImpliedOnesAreDropped) {
  struct Case {
    double lowerY, upperY;
  };
  const Case cases[] = {{-1, 5}, {0, kInf}, {-kInf, 1}, {-0.5, 1}};
  for (const Case& c : cases) {
    LpData lp = impliedDoubleton();
    lp.colLower[1] = c.lowerY;
    lp.colUpper[1] = c.upperY;
    OncePassFixture f(lp, kPassNo);
    presolve::DBLROW(f.ctx);
    EXPECT_TRUE(isFree(f.host, 2)) << "y in [" << c.lowerY << ", " << c.upperY << "]";
    EXPECT_EQ(f.host.colLower(1), 2.0);
    EXPECT_EQ(f.host.colUpper(1), 4.0);
  }
}

TEST(DoubletonRows, TieFreesTheColumnStoredFirstInTheRow) {
  // x + 2y = 4 alone: y in [1.5, 2] gives x = 4 - 2y exactly x's [0, 1].
  LpData lp;
  lp.m = 1;
  lp.n = 2;
  lp.entries = {{1, 1, 1}, {1, 2, 2}};
  lp.colLower = {0, 1.5};
  lp.colUpper = {1, 2};
  lp.rowLower = {4};
  lp.rowUpper = {4};
  OncePassFixture f(lp, kPassNo);
  presolve::DBLROW(f.ctx);
  HostArrays& h = f.host;
  EXPECT_TRUE(isFree(h, 1));
  EXPECT_EQ(h.colLower(2), 1.5);
  EXPECT_EQ(h.colUpper(2), 2.0);
}

TEST(DoubletonRows, NegativeRatioComparesTheOppositeSides) {
  // x - y = 0 with x in [0, 3] (shorter): y in [1, 3] keeps x inside its bounds,
  // y in [1, 5] does not.
  struct Case {
    double upperY;
    bool freed;
  };
  for (const Case& c : {Case{3, true}, Case{5, false}}) {
    LpData lp;
    lp.m = 2;
    lp.n = 2;
    lp.entries = {{1, 1, 1}, {1, 2, -1}, {2, 2, 1}};
    lp.colLower = {0, 1};
    lp.colUpper = {3, c.upperY};
    lp.rowLower = {0, -kInf};
    lp.rowUpper = {0, 100};
    OncePassFixture f(lp, kPassNo);
    presolve::DBLROW(f.ctx);
    EXPECT_EQ(isFree(f.host, 1), c.freed) << "upper y " << c.upperY;
    EXPECT_EQ(f.host.colLower(2), 1.0);
    EXPECT_EQ(f.host.colUpper(2), c.upperY);
  }
}

TEST(DoubletonRows, RightHandSideIncludesTheShift) {
  // Row value x + 2y - shift = 1: with shift 3 this is the implied row
  // x + 2y = 4; without the shift x + 2y = 1 cannot meet x in [2, 4], y >= 0.
  struct Case {
    double shift;
    int statusCode;
    bool freed;
  };
  for (const Case& c : {Case{3, 0, true}, Case{0, 4, false}}) {
    LpData lp = impliedDoubleton();
    lp.rowLower[0] = lp.rowUpper[0] = 1;
    lp.rowShift = {c.shift, 0, 0};
    OncePassFixture f(lp, kPassNo);
    presolve::DBLROW(f.ctx);
    EXPECT_EQ(f.host.statusCode, c.statusCode) << "shift " << c.shift;
    EXPECT_EQ(isFree(f.host, 2), c.freed) << "shift " << c.shift;
  }
}

TEST(DoubletonRows, EqualityIsAWidthWithinFixTolerance) {
  struct Case {
    double width;
    bool treated;
  };
  // x + 2y in [1, 1 + width] with x in [-1, 1]: y = (1 - x) / 2 lies in [0, 1].
  const Case cases[] = {{0.0, true}, {1e-10, true}, {1e-9, false}};
  for (const Case& c : cases) {
    LpData lp = doubletonWithLongerX(-1, 1);
    lp.rowLower[0] = 1;
    lp.rowUpper[0] = 1 + c.width;
    OncePassFixture f(lp, kPassNo);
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
    OncePassFixture f(impliedDoubleton(), kPassNo, c.edit);
    const std::vector<double> lowerBefore = f.host.lower, upperBefore = f.host.upper;
    presolve::DBLROW(f.ctx);
    EXPECT_EQ(f.host.lower, lowerBefore) << c.what;
    EXPECT_EQ(f.host.upper, upperBefore) << c.what;
    EXPECT_TRUE(f.host.lines.empty()) << c.what;
  }
}

TEST(DoubletonRows, RowWithThreeEntriesIsLeftAlone) {
  LpData lp = impliedDoubleton();
  lp.entries.push_back({1, 3, 1});
  OncePassFixture f(lp, kPassNo);
  presolve::DBLROW(f.ctx);
  EXPECT_FALSE(isFree(f.host, 2));
}

TEST(DoubletonRows, ColumnFreedByAnEarlierRowIsNotUsedAgain) {
  // Row 1: x + y = 1, row 2: y + z = 1, row 3: x + z = 1, all columns in [0, 1]
  // and of equal length.  Row 1 frees x, row 2 frees y; row 3 then has the
  // free x and is skipped, so z keeps the bounds that carry the other two.
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 1}, {1, 2, 1}, {2, 2, 1}, {2, 3, 1}, {3, 1, 1}, {3, 3, 1}};
  lp.colLower = {0, 0, 0};
  lp.colUpper = {1, 1, 1};
  lp.rowLower = {1, 1, 1};
  lp.rowUpper = {1, 1, 1};
  OncePassFixture f(lp, kPassNo);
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
  OncePassFixture f(lp, kPassNo);
  presolve::DBLROW(f.ctx);
  HostArrays& h = f.host;
  EXPECT_EQ(h.statusCode, 4);
  EXPECT_EQ(f.ctx.queueCount, -(4 + 2));
  EXPECT_FALSE(isFree(h, 1));
  EXPECT_EQ(h.colLower(2), 0.0);  // nothing moved
  EXPECT_EQ(h.colUpper(2), 1.0);
  EXPECT_TRUE(h.hasLine("DBLROW:    1 free var. created"));
}

}  // namespace
