// Round trips of small LPs in which two parallel columns are merged and a
// later step would move the bounds of the column they were merged into: a
// forcing row at either end of the merged bounds, a column-singleton bound
// transfer, doubleton rows, singleton rows and the bound check in modes 1
// and 2, a chain of merges, a negative ratio, infinite sides and integer
// columns.  Postsolve
// must split the merged value so that both columns keep their own bounds
// (and integer columns their integrality), whatever happened afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/host_arrays.h"
#include "support/round_trip.h"
#include "support/solution_check.h"
#include "support/tiny_lp_solver.h"

using presolve_test::Entry;
using presolve_test::FullSolution;
using presolve_test::isOptimalFor;
using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::makeLp;
using presolve_test::objectiveOf;
using presolve_test::RoundTrip;
using presolve_test::roundTrip;
using presolve_test::solveTinyLp;

namespace {

constexpr int kDefaultMask = 383;
constexpr int kInteger = 2;
// Every pass but the sparser, which leaves no record for the duals.
constexpr int kAllButSparser = 0x13FF & ~0x400;

// Columns A, B (parallel, merged A into B), F free, W in [-1, 0], U in
// [-10, 10]; rows r1: A + B + F >= 0.7, r2: A + B + U <= 4, r3: F - W = 0.
// Once the aggregator has substituted F, r1 forces the merged column to
// its upper end.  sign -1 negates A (ratio -1).
LpData forcedUpperLp(double sign, double upperA) {
  return makeLp(3, 5,
                {{1, 1, sign},
                 {2, 1, sign},
                 {1, 2, 1},
                 {2, 2, 1},
                 {1, 3, 1},
                 {3, 3, 1},
                 {3, 4, -1},
                 {2, 5, 1}},
                {-sign, -1, 0, 0, -1}, {sign > 0 ? 0.0 : -upperA, 0, -kInf, -1, -10},
                {sign > 0 ? upperA : 0.0, 0.5, kInf, 0, 10}, {0.7, -kInf, 0}, {kInf, 4, 0});
}

// The chain: A, B and C are parallel; A goes into B and B into C, then r1
// forces C to its merged upper end.
LpData chainLp() {
  return makeLp(3, 6,
                {{1, 1, 1},
                 {2, 1, 1},
                 {1, 2, 1},
                 {2, 2, 1},
                 {1, 3, 2},
                 {2, 3, 2},
                 {1, 4, 1},
                 {3, 4, 1},
                 {3, 5, -1},
                 {2, 6, 1}},
                {-1, -1, -2, 0, 0, -1}, {0, 0, 0, -kInf, -1, -10}, {0.2, 0.5, 0.1, kInf, 0, 10},
                {0.9, -kInf, 0}, {kInf, 4, 0});
}

// Columns V in [0, 1], A, B (parallel, A into B), W, U in [-10, 10]; rows
// r1: A + B + W <= 0.4, r2: A + B + U >= -4, r3: W - V = 0.  Once W is
// substituted, r1 forces the merged column to its lower end.
LpData forcedLowerLp(double upperA) {
  return makeLp(
      3, 5,
      {{3, 1, -1}, {1, 2, 1}, {2, 2, 1}, {1, 3, 1}, {2, 3, 1}, {1, 4, 1}, {3, 4, 1}, {2, 5, 1}},
      {0, 1, 1, 0, 1}, {0, 0.1, 0.3, -10, -10}, {1, upperA, 0.5, 10, 10}, {-kInf, -4, 0},
      {0.4, kInf, 0});
}

// Integer J, K (parallel, J into K) and Q: r1: J + K - Q = 0; A free and B
// in [0, 5]: r2: A + B = 1.  Doubleton rows run in the later loop.
LpData doubletonLp(double signJ) {
  return makeLp(2, 5, {{1, 1, signJ}, {1, 2, 1}, {1, 3, -1}, {2, 4, 1}, {2, 5, 1}},
                {0, 0, -1, 1, 0}, {signJ > 0 ? 0.0 : -1.0, 0, 0, -kInf, 0},
                {signJ > 0 ? 1.0 : 0.0, 1, 2, kInf, 5}, {0, 1}, {0, 1},
                {kInteger, kInteger, kInteger, 0, 0});
}

// r1: 2 S + J + K = 8 with J, K parallel; a later loop finds S a singleton
// in a two-entry equality and would transfer its bounds onto K.
LpData singletonTransferLp() {
  return makeLp(3, 6,
                {{1, 1, 2},
                 {1, 2, 1},
                 {1, 3, 1},
                 {2, 4, 1},
                 {3, 4, 1},
                 {2, 5, 1},
                 {3, 5, 1},
                 {2, 6, 1},
                 {3, 6, -1}},
                {1, 0, 0, 0, 1, 1}, {1, 0, 0, -kInf, 0, 0}, {100, 10, 10, kInf, 5, 5}, {8, 1, 0},
                {8, 1, 0});
}

// C1 = 2 C2 over r3, the rest keeps a later loop busy (mode 1 keeps the
// bounds that singleton rows and transfers give).
LpData modeOneLp() {
  return makeLp(
      3, 6, {{1, 1, -6}, {3, 2, 2.46}, {3, 3, 1.23}, {3, 4, -2}, {2, 5, -1}, {3, 5, 2}, {1, 6, -2}},
      {2, 1.84, 0.92, 3, 2, 4}, {0, 0, 0, 0, 0, -103}, {2, 100, 103, 101, 103, 100},
      {-kInf, -2, 10}, {-58, -2, 10});
}

// A random model with a chain C6 -> C12 -> C24 (columns 1 -> 3 -> 6): the
// second split has an interval of one point, which rounding must not empty.
LpData roundingChainLp() {
  return makeLp(4, 6,
                {{2, 1, 0.969},
                 {3, 2, 5.361},
                 {2, 3, 1.58},
                 {1, 4, 2.63},
                 {3, 4, 5.119},
                 {2, 5, 4.434},
                 {4, 5, 5.265},
                 {1, 6, -3.779},
                 {2, 6, -4.553}},
                {-1.938, -10.722, -3.16, -2.348, 0, -2.231},
                {-4.316, -kInf, -kInf, -kInf, -kInf, 3.631}, {2.684, kInf, 7.209, kInf, kInf, kInf},
                {16.581367, -kInf, -kInf, 29.756904}, {kInf, 18.176238, 12.630356, kInf});
}

// An integer column J in [-5, 0] parallel to a continuous K <= 10 with
// ratio 2 (J's column is twice K's); r1 pins the merged value at 3.7.  J
// can only come back integral at 0.
LpData integerIntoContinuousLp() {
  return makeLp(2, 3, {{1, 1, 2}, {2, 1, 4}, {1, 2, 1}, {2, 2, 2}, {2, 3, 1}}, {0, 0, -1},
                {-5, -kInf, 0}, {0, 10, 1}, {3.7, -kInf}, {3.7, 10}, {kInteger, 0, 0});
}

struct MergedCase {
  const char* what;
  LpData lp;
  int mask, mode, scaling;
  int merged, target;  // the merge expected (column merged into target)
  int targetStatus;    // how the target leaves later; 1: not checked
};

std::vector<MergedCase> mergedCases() {
  return {
      {"forcing row at the merged upper end", forcedUpperLp(1, 0.2), kDefaultMask, 0, 1, 1, 2, -5},
      {"forcing row at the merged upper end, unscaled", forcedUpperLp(1, 0.2), kDefaultMask, 0, 0,
       1, 2, -5},
      {"forcing row at the merged upper end, negative ratio", forcedUpperLp(-1, 0.2), kDefaultMask,
       0, 1, 1, 2, -5},
      {"forcing row at the merged lower end", forcedLowerLp(0.2), kDefaultMask, 0, 1, 2, 3, -5},
      {"forcing row at the merged lower end, part unbounded above", forcedLowerLp(kInf),
       kDefaultMask, 0, 1, 2, 3, -5},
      {"chain of two merges forced at the upper end", chainLp(), kDefaultMask, 0, 1, 1, 2, -22},
      {"doubleton rows in the later loop, integer pair", doubletonLp(1), 0x1C0, 0, 0, 1, 2, 1},
      {"doubleton rows in the later loop, integer pair with ratio -1", doubletonLp(-1), 0x1C0, 0, 0,
       1, 2, 1},
      {"column-singleton transfer in the later loop", singletonTransferLp(), 0x142, 1, 0, 2, 3, 1},
      {"mode 1 keeping what singleton rows give", modeOneLp(), 0x142, 1, 0, 2, 3, 1},
      {"mode 1, default passes", modeOneLp(), kDefaultMask, 1, 1, 2, 3, 1},
      {"chain of merges on a random model", roundingChainLp(), kDefaultMask, 0, 0, 1, 3, -25},
      {"integer column into a continuous one", integerIntoContinuousLp(), 0x40, 0, 0, 1, 2, 1},
  };
}

int stackIndexOf(const RoundTrip& rt, int item) {
  for (size_t k = 0; k < rt.stackItems.size(); ++k)
    if (rt.stackItems[k] == item) return static_cast<int>(k);
  return -1;
}

double relativeGap(double a, double b) { return std::fabs(a - b) / (1.0 + std::fabs(b)); }

// The round trip must give an optimum of the full problem with every
// integer column at an integer.
void expectOptimalRoundTrip(const LpData& lp, int mask, int mode, int scaling, RoundTrip& rt) {
  FullSolution optimum;
  ASSERT_TRUE(solveTinyLp(lp, optimum)) << "the test problem has no optimum";
  rt = roundTrip(lp, mask, mode, scaling);
  ASSERT_TRUE(rt.statusCode == 0 || rt.statusCode == 2) << "presolve status " << rt.statusCode;
  ASSERT_TRUE(rt.solved) << "the reduced problem has no optimum";
  EXPECT_LT(relativeGap(objectiveOf(lp, rt.full), objectiveOf(lp, optimum)), 1e-9);
  EXPECT_TRUE(isOptimalFor(lp, rt.full, 1e-8));
  for (int j = 1; j <= lp.n; ++j) {
    if (lp.colType.empty() || (lp.colType[j - 1] & kInteger) == 0) continue;
    const double x = rt.full.primal[j - 1];
    EXPECT_NEAR(x, std::round(x), 1e-9) << "integer column " << j;
  }
}

TEST(MergedColumnsRoundTrip, LaterStepsLeaveTheSplitExact) {
  for (const MergedCase& c : mergedCases()) {
    SCOPED_TRACE(c.what);
    RoundTrip rt;
    expectOptimalRoundTrip(c.lp, c.mask, c.mode, c.scaling, rt);
    if (HasFatalFailure()) return;
    const int k = stackIndexOf(rt, c.merged);
    ASSERT_GE(k, 0) << "column " << c.merged << " was not removed";
    EXPECT_EQ(rt.stackStatus[k], -19 - c.target) << "column " << c.merged << " was not merged";
    if (c.targetStatus != 1) {
      const int t = stackIndexOf(rt, c.target);
      ASSERT_GE(t, 0) << "the target did not leave";
      EXPECT_GT(t, k);
      EXPECT_EQ(rt.stackStatus[t], c.targetStatus);
    }
  }
}

// Every case through every mode, with and without scaling, with its own
// mask and the default one: whatever the later steps do, the round trip
// stays optimal.
TEST(MergedColumnsRoundTrip, EveryModeAndScaling) {
  for (const MergedCase& c : mergedCases()) {
    for (int mask : {c.mask, kDefaultMask, kAllButSparser}) {
      for (int mode : {0, 1, 2}) {
        for (int scaling : {0, 1}) {
          SCOPED_TRACE(testing::Message() << c.what << ", mask " << mask << ", mode " << mode
                                          << ", scaling " << scaling);
          RoundTrip rt;
          expectOptimalRoundTrip(c.lp, mask, mode, scaling, rt);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

// Two parallel columns J and K whose bounded parts differ in magnitude by
// far more than the rounding of their sum leaves room for: J's column is
// ratio times K's over rows r1 (>= rhs) and r2 (twice r1, with a slack
// column), the
// costs are proportional with the cost of K positive, so the merged value
// goes to r1's bound.  With a huge ratio K's bounds [2, 7] are lost in a
// merged range of the size of ratio * J's.
LpData farApartLp(double entryJ, double entryK, double lowerJ, double upperJ, double lowerK,
                  double upperK, double rhs) {
  const double ratio = entryJ / entryK;
  return makeLp(
      2, 3, {{1, 1, entryJ}, {2, 1, 2 * entryJ}, {1, 2, entryK}, {2, 2, 2 * entryK}, {2, 3, 1}},
      {ratio, 1, 0}, {lowerJ, lowerK, 0}, {upperJ, upperK, 1}, {rhs, -kInf}, {kInf, 2 * rhs + 1});
}

struct FarApartCase {
  const char* what;
  LpData lp;
};

std::vector<FarApartCase> farApartCases() {
  return {
      // The outside review's model: ratio -7e15, J in [-2, 3], K in [2, 7].
      {"huge negative ratio, the part dwarfs the kept column",
       farApartLp(-7e9, 1e-6, -2, 3, 2, 7, 13999985995.999996)},
      {"huge positive ratio, the part dwarfs the kept column",
       farApartLp(3e9, 1e-7, -2, 3, 2, 7, -5.9999999e16 * 1e-7)},
  };
}

// Such a pair stays unmerged; the round trip is optimal with every column
// within its own bounds.
TEST(MergedColumnsRoundTrip, PartsTooFarApartAreNotMerged) {
  for (const FarApartCase& c : farApartCases()) {
    for (int mask : {0x40, kDefaultMask, kAllButSparser}) {
      for (int scaling : {0, 1}) {
        SCOPED_TRACE(testing::Message() << c.what << ", mask " << mask << ", scaling " << scaling);
        RoundTrip rt;
        expectOptimalRoundTrip(c.lp, mask, 0, scaling, rt);
        if (HasFatalFailure()) return;
        const int k = stackIndexOf(rt, 1);
        if (k >= 0) {
          EXPECT_NE(rt.stackStatus[k], -21) << "J was merged into K";
        }
      }
    }
  }
}

}  // namespace
