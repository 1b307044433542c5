// Numbers a host may hand to presolveDriver that the presolve cannot work
// with (NaN, infinities, magnitudes at or beyond the infinity threshold),
// infinite bounds given as IEEE infinities, tiny entries after scaling and
// rows left without columns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/host_arrays.h"
#include "support/round_trip.h"
#include "support/solution_check.h"

namespace presolve_test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kIeeeInf = std::numeric_limits<double>::infinity();
constexpr double kBig = 1e30;          // the big bound of every case here
constexpr double kThreshold = 0.9e30;  // bounds at or beyond it are infinite

// min x1 + 2 x2 s.t. 1 <= x1 + x2 <= 4, x1 - x2 >= -2, 0 <= x <= 3.
LpData twoByTwo() {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 1.0}, {2, 1, 1.0}, {1, 2, 1.0}, {2, 2, -1.0}};
  lp.cost = {1.0, 2.0};
  lp.colLower = {0.0, 0.0};
  lp.colUpper = {3.0, 3.0};
  lp.rowLower = {1.0, -2.0};
  lp.rowUpper = {4.0, kInf};
  return lp;
}

enum class Field { Cost, ColLower, ColUpper, RowLower, RowUpper, Entry, Shift, ObjConst };

struct HostNumberCase {
  const char* name;
  Field field;
  double value;
  int status;        // expected statusCode of a refusal (0: accepted)
  const char* line;  // expected line of a refusal, or nullptr
};

void put(LpData& lp, Field field, double value) {
  switch (field) {
    case Field::Cost:
      lp.cost[1] = value;
      break;
    case Field::ColLower:
      lp.colLower[1] = value;
      break;
    case Field::ColUpper:
      lp.colUpper[1] = value;
      break;
    case Field::RowLower:
      lp.rowLower[1] = value;
      break;
    case Field::RowUpper:
      lp.rowUpper[1] = value;
      break;
    case Field::Entry:
      lp.entries[3].value = value;
      break;
    case Field::Shift:
      lp.rowShift = {0.0, value};
      break;
    case Field::ObjConst:
      lp.objConst = value;
      break;
  }
}

class HostNumbers : public ::testing::TestWithParam<HostNumberCase> {};

TEST_P(HostNumbers, RefusedWithALineOrTakenAsInfinite) {
  const HostNumberCase& c = GetParam();
  for (bool byAddress : {false, true}) {
    LpData lp = twoByTwo();
    put(lp, c.field, c.value);
    HostArrays h(lp);
    if (byAddress)
      h.presolveByAddress(PRESOLVE_DEFAULT_MASK, 0, 1, kBig);
    else
      h.presolve(PRESOLVE_DEFAULT_MASK, 0, 1, kBig);
    if (c.line != nullptr) {
      EXPECT_EQ(h.statusCode, c.status) << c.name << " by address " << byAddress;
      // The refusal is the only line: nothing ran.
      EXPECT_EQ(h.lines, std::vector<std::string>{c.line}) << c.name;
      EXPECT_EQ(h.elimCount, 0) << c.name;
      continue;
    }
    // Accepted (done, or everything removed): no NaN anywhere in what the
    // host gets back, infinite bounds stored as +-bigBound.
    EXPECT_TRUE(h.statusCode == 0 || h.statusCode == 2) << c.name << ": " << h.statusCode;
    EXPECT_FALSE(std::isnan(h.objConst)) << c.name;
    for (int i = 0; i < h.n + h.m; ++i) {
      EXPECT_FALSE(std::isnan(h.lower[i]) || std::isnan(h.upper[i])) << c.name << " item " << i;
      EXPECT_FALSE(std::isinf(h.lower[i]) || std::isinf(h.upper[i])) << c.name << " item " << i;
    }
  }
}

// The second column, the second row and the entry (2, 2) carry the value.
INSTANTIATE_TEST_SUITE_P(
    Table, HostNumbers,
    ::testing::Values(
        HostNumberCase{"NaNCost", Field::Cost, kNaN, -2, "Invalid number in the cost of column 2"},
        HostNumberCase{"InfCost", Field::Cost, kIeeeInf, -2,
                       "Invalid number in the cost of column 2"},
        HostNumberCase{"HugeCost", Field::Cost, -1e300, -2,
                       "Invalid number in the cost of column 2"},
        HostNumberCase{"CostAtThreshold", Field::Cost, kThreshold, -2,
                       "Invalid number in the cost of column 2"},
        HostNumberCase{"CostBelowThreshold", Field::Cost, 1e29, 0, nullptr},
        HostNumberCase{"NaNLower", Field::ColLower, kNaN, -2,
                       "Invalid number in the lower bound of column 2"},
        HostNumberCase{"MinusInfLower", Field::ColLower, -kIeeeInf, 0, nullptr},
        HostNumberCase{"MinusHugeLower", Field::ColLower, -1e300, 0, nullptr},
        HostNumberCase{"LowerAtMinusThreshold", Field::ColLower, -kThreshold, 0, nullptr},
        HostNumberCase{"PlusInfLower", Field::ColLower, kIeeeInf, -2,
                       "Invalid number in the lower bound of column 2"},
        HostNumberCase{"LowerAtThreshold", Field::ColLower, kThreshold, -2,
                       "Invalid number in the lower bound of column 2"},
        HostNumberCase{"NaNUpper", Field::ColUpper, kNaN, -2,
                       "Invalid number in the upper bound of column 2"},
        HostNumberCase{"InfUpper", Field::ColUpper, kIeeeInf, 0, nullptr},
        HostNumberCase{"HugeUpper", Field::ColUpper, 1e300, 0, nullptr},
        HostNumberCase{"MinusInfUpper", Field::ColUpper, -kIeeeInf, -2,
                       "Invalid number in the upper bound of column 2"},
        HostNumberCase{"NaNRowLower", Field::RowLower, kNaN, -2,
                       "Invalid number in the lower bound of row 2"},
        HostNumberCase{"MinusInfRowLower", Field::RowLower, -kIeeeInf, 0, nullptr},
        HostNumberCase{"NaNRowUpper", Field::RowUpper, kNaN, -2,
                       "Invalid number in the upper bound of row 2"},
        HostNumberCase{"InfRowUpper", Field::RowUpper, kIeeeInf, 0, nullptr},
        HostNumberCase{"MinusThresholdRowUpper", Field::RowUpper, -kThreshold, -2,
                       "Invalid number in the upper bound of row 2"},
        HostNumberCase{"NaNEntry", Field::Entry, kNaN, -2,
                       "Invalid number in the matrix, column 2"},
        HostNumberCase{"InfEntry", Field::Entry, -kIeeeInf, -2,
                       "Invalid number in the matrix, column 2"},
        HostNumberCase{"HugeEntry", Field::Entry, 1e300, -2,
                       "Invalid number in the matrix, column 2"},
        HostNumberCase{"EntryAtThreshold", Field::Entry, -kThreshold, -2,
                       "Invalid number in the matrix, column 2"},
        HostNumberCase{"NaNShift", Field::Shift, kNaN, -2, "Invalid number in the shift of row 2"},
        HostNumberCase{"InfShift", Field::Shift, kIeeeInf, -2,
                       "Invalid number in the shift of row 2"},
        HostNumberCase{"NaNObjConst", Field::ObjConst, kNaN, -2,
                       "Invalid number in the objective constant"},
        HostNumberCase{"InfObjConst", Field::ObjConst, -kIeeeInf, -2,
                       "Invalid number in the objective constant"}),
    [](const ::testing::TestParamInfo<HostNumberCase>& info) { return info.param.name; });

TEST(HostNumbers, BadBigBoundAndLayoutAreRefused) {
  for (double big : {kNaN, kIeeeInf, 0.0, -1.0, 1.1e150, 1e300}) {
    HostArrays h(twoByTwo());
    h.presolve(PRESOLVE_DEFAULT_MASK, 0, 0, big);
    EXPECT_EQ(h.statusCode, -2) << big;
    EXPECT_EQ(h.lines, std::vector<std::string>{"Invalid big bound"}) << big;
  }
  {
    HostArrays h(twoByTwo());
    h.rowIndex[3] = 3;  // row 3 of 2
    h.presolve(PRESOLVE_DEFAULT_MASK);
    EXPECT_EQ(h.statusCode, -2);
    EXPECT_EQ(h.lines, std::vector<std::string>{"Invalid row index in column 2"});
  }
  {
    HostArrays h(twoByTwo());
    h.rowIndex[3] = h.rowIndex[2];  // column 2 holds row 1 twice
    h.presolve(PRESOLVE_DEFAULT_MASK);
    EXPECT_EQ(h.statusCode, -2);
    EXPECT_EQ(h.lines, std::vector<std::string>{"Repeated row index in column 2"});
  }
}

// min x s.t. x >= -3 (a row), x <= 1, and a lower bound of -HUGE_VAL: the
// column is free below, not fixed (inf - inf), and postsolve gives x = -3.
TEST(HostNumbers, IeeeInfinityAsBoundIsInfinite) {
  LpData lp;
  lp.m = 1;
  lp.n = 1;
  lp.entries = {{1, 1, 1.0}};
  lp.cost = {1.0};
  lp.colLower = {-HUGE_VAL};
  lp.colUpper = {1.0};
  lp.rowLower = {-3.0};
  lp.rowUpper = {kInf};
  for (int mode : {0, 1, 2}) {
    for (int scaling : {0, 1}) {
      RoundTrip rt = roundTrip(lp, PRESOLVE_DEFAULT_MASK, mode, scaling);
      ASSERT_TRUE(rt.statusCode == 0 || rt.statusCode == 2) << rt.statusCode;
      ASSERT_TRUE(rt.solved);
      EXPECT_NEAR(rt.full.primal[0], -3.0, 1e-9) << mode << scaling;
      EXPECT_NEAR(objectiveOf(lp, rt.full), -3.0, 1e-9);
      LpData checked = lp;
      checked.colLower = {-kInf};
      EXPECT_TRUE(isOptimalFor(checked, rt.full));
    }
  }
  HostArrays h(lp);
  h.presolve(0);  // no passes: only the start checks
  EXPECT_EQ(h.colStatus(1), 0);
  EXPECT_EQ(h.colLower(1), -kBig);
  EXPECT_EQ(h.objConst, 0.0);
}

// Active parts after presolve: exactly the entries of active rows above
// zeroTol, each row once.
void expectSoundActiveParts(const HostArrays& h, const char* what) {
  for (int j = 1; j <= h.n; ++j) {
    if (h.status[j - 1] < -1) continue;
    int inPart = 0;
    std::vector<int> seen(h.m + 1, 0);
    for (int k = h.colBeg[j - 1]; k <= h.colEnd[j - 1]; ++k) {
      const int r = h.rowIndex[k - 1];
      EXPECT_GT(std::fabs(h.colValue[k - 1]), 1e-35) << what << " column " << j;
      EXPECT_GE(h.status[h.n + r - 1], -1) << what << " column " << j;
      EXPECT_EQ(seen[r]++, 0) << what << " column " << j << " row " << r;
      ++inPart;
    }
    int expected = 0;
    for (int k = h.colStart[j - 1]; k < h.colStart[j]; ++k)
      if (h.status[h.n + h.rowIndex[k - 1] - 1] >= -1 && std::fabs(h.colValue[k - 1]) > 1e-35)
        ++expected;
    EXPECT_EQ(inPart, expected) << what << " column " << j;
  }
}

// Column 1 holds 1e10 and 1e-26: the scaling counts only the large entry,
// the column factor of about 1e10 then makes the small one tiny (1e-36).
// Such an entry must leave the active part (and the row file that the
// aggregator reads), whichever stages run after the scaling.
TEST(TinyEntries, NeverInAnActivePartAfterScaling) {
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 1e10}, {2, 1, 1e-26}, {1, 2, 1.0}, {2, 2, 1.0},
                {3, 2, 3.0},  {2, 3, 2.0},   {3, 3, 1.0}};
  lp.cost = {1.0, -1.0, 2.0};
  lp.colLower = {0.0, 0.0, 0.0};
  lp.colUpper = {10.0, 10.0, 10.0};
  lp.rowLower = {1.0, -kInf, 2.0};
  lp.rowUpper = {kInf, 5.0, 2.0};
  // Typed columns leave the scaling until the end (their factors are taken
  // out and put back), which must not bring a tiny entry back either.
  for (int typed : {0, 1}) {
    lp.colType = {typed, 0, typed};
    for (int mask : {0x100, 0x500, 0x20, PRESOLVE_DEFAULT_MASK}) {
      for (int mode : {0, 1, 2}) {
        HostArrays h(lp, 10);
        h.presolve(mask, mode, 1);
        ASSERT_TRUE(h.statusCode == 0 || h.statusCode == 2) << mask;
        expectSoundActiveParts(h, "after presolve");
        RoundTrip rt = roundTrip(lp, mask, mode, 1);
        ASSERT_TRUE(rt.solved) << mask << " mode " << mode;
        EXPECT_TRUE(isOptimalFor(lp, rt.full)) << mask << " mode " << mode << " typed " << typed;
      }
    }
  }
}

// Rows whose columns all leave (here: fixed by their bounds at the start, so
// the row is empty from the first loop on) and whose bounds hold the value
// only up to rounding noise: they leave with a record, never stay in the
// reduced problem, in every mode, with and without scaling; one that cannot
// hold its value makes the problem infeasible.
TEST(EmptyRows, LeaveWithARecordOrProveInfeasibility) {
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.entries = {{1, 1, 0.1}, {2, 1, 1.0}, {1, 2, 0.2}, {3, 2, 1.0}, {3, 3, 1.0}};
  lp.cost = {1.0, 1.0, -1.0};
  lp.colLower = {1.0, 1.0, 0.0};
  lp.colUpper = {1.0, 1.0, 5.0};
  // Row 1 holds 0.1 + 0.2, 1.2e-14 above its upper bound 0.3 (rounding noise).
  lp.rowLower = {-kInf, 1.0, -kInf};
  lp.rowUpper = {0.3 - 1.2e-14, 1.0, 4.0};
  for (int mask : {PRESOLVE_DEFAULT_MASK, 0x100, 0x4}) {
    for (int mode : {0, 1, 2}) {
      for (int scaling : {0, 1}) {
        RoundTrip rt = roundTrip(lp, mask, mode, scaling);
        ASSERT_TRUE(rt.statusCode == 0 || rt.statusCode == 2)
            << mask << " " << mode << " " << scaling << ": " << rt.statusCode;
        for (int r : rt.rowMap) EXPECT_NE(r, 1) << mask << " " << mode << " " << scaling;
        ASSERT_TRUE(rt.solved);
        EXPECT_TRUE(isOptimalFor(lp, rt.full, 1e-9)) << mask << " " << mode << " " << scaling;
        EXPECT_NEAR(objectiveOf(lp, rt.full), 2.0 - 3.0, 1e-9);
      }
    }
  }
  lp.rowUpper[0] = 0.3 - 1e-6;  // beyond the tolerance
  for (int mode : {0, 1, 2}) {
    HostArrays h(lp);
    h.presolve(PRESOLVE_DEFAULT_MASK, mode, 1);
    EXPECT_EQ(h.statusCode, PRESOLVE_STATUS_PRIMAL_INFEASIBLE) << mode;
  }
}

}  // namespace
}  // namespace presolve_test
