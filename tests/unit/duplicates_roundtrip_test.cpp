// Round trips through presolve, an exact solve of the reduced problem and
// postsolve for duplicate rows, duplicate columns and doubleton rows: the
// moved dual of a duplicate row, the split of a merged column within both
// columns' bounds, and the freed columns of doubleton rows must all give an
// optimal solution of the full problem.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_arrays.h"
#include "support/round_trip.h"
#include "support/solution_check.h"
#include "support/tiny_lp_solver.h"

using presolve_test::Entry;
using presolve_test::FullSolution;
using presolve_test::HostArrays;
using presolve_test::isOptimalFor;
using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::objectiveOf;
using presolve_test::RoundTrip;
using presolve_test::roundTrip;
using presolve_test::solveTinyLp;

namespace {

double relativeGap(double a, double b) { return std::fabs(a - b) / (1.0 + std::fabs(b)); }

// Index of item i on the stack, -1 when it is not there.
int stackIndexOf(const RoundTrip& rt, int item) {
  for (size_t k = 0; k < rt.stackItems.size(); ++k)
    if (rt.stackItems[k] == item) return static_cast<int>(k);
  return -1;
}

std::string describe(const LpData& lp) {
  std::ostringstream out;
  out << "m " << lp.m << " n " << lp.n << "\n";
  for (int r = 1; r <= lp.m; ++r) {
    out << "  r" << r << ": " << lp.rowLower[r - 1] << " <=";
    for (const Entry& e : lp.entries)
      if (e.row == r) out << " " << e.value << " x" << e.col;
    out << " <= " << lp.rowUpper[r - 1] << "\n";
  }
  for (int j = 1; j <= lp.n; ++j)
    out << "  x" << j << " in [" << lp.colLower[j - 1] << ", " << lp.colUpper[j - 1] << "] cost "
        << lp.cost[j - 1] << "\n";
  return out.str();
}

// Solves lp directly and through the round trip; the postsolved solution
// must be optimal for lp with the same objective.
RoundTrip expectOptimalRoundTrip(const LpData& lp, int mask, int mode, int scaling) {
  FullSolution optimum;
  EXPECT_TRUE(solveTinyLp(lp, optimum)) << "the test problem has no optimum";
  const RoundTrip rt = roundTrip(lp, mask, mode, scaling);
  EXPECT_EQ(rt.statusCode == 0 || rt.statusCode == 2, true) << "status " << rt.statusCode;
  EXPECT_TRUE(rt.solved);
  if (!rt.solved) return rt;
  EXPECT_LT(relativeGap(objectiveOf(lp, rt.full), objectiveOf(lp, optimum)), 1e-9);
  EXPECT_TRUE(isOptimalFor(lp, rt.full, 1e-8));
  return rt;
}

// Rows 1 and 2 are proportional, row 3 keeps the columns from being parallel.
struct DuplicateRowCase {
  const char* what;
  double lambda;          // row 1 = lambda * row 2
  double lower1, upper1;  // row 1's bounds
  double lower2, upper2;  // row 2's bounds
  double costX, costY;
  bool dualMoves;
};

LpData duplicateRowLp(const DuplicateRowCase& c) {
  LpData lp;
  lp.m = 3;
  lp.n = 2;
  lp.entries = {
      {1, 1, c.lambda * 1}, {1, 2, c.lambda * 2}, {2, 1, 1}, {2, 2, 2}, {3, 1, 1}, {3, 2, -1}};
  lp.cost = {c.costX, c.costY};
  lp.colLower = {0, 0};
  lp.colUpper = {10, 10};
  lp.rowLower = {c.lower1, c.lower2, -5};
  lp.rowUpper = {c.upper1, c.upper2, 5};
  return lp;
}

TEST(DuplicatesRoundTrip, DuplicateRowTakesOverTheDualOfTheSideItTightened) {
  const DuplicateRowCase cases[] = {
      // x + 2y >= 2 from row 1 (2x + 4y >= 4) is tighter than row 2's >= 1.
      {"lower side, positive ratio", 2, 4, kInf, 1, kInf, 1, 1, true},
      // -x - 2y <= -4 is x + 2y >= 4: row 1 = -1 * row 2 tightens the lower side.
      {"lower side, negative ratio", -1, -kInf, -4, 1, 20, 1, 1, true},
      // x + 2y <= 3 from row 1 (0.5x + y <= 1.5); maximising binds the upper side.
      {"upper side, positive ratio", 0.5, -kInf, 1.5, -kInf, 8, -1, -1, true},
      // -x - 2y >= -3 is x + 2y <= 3.
      {"upper side, negative ratio", -1, -3, kInf, -kInf, 8, -1, -1, true},
      // Row 1 is tighter on both sides; the optimum binds the lower one.
      {"both sides", 2, 4, 12, 0, 20, 1, 1, true},
      // Row 2 is the tighter one: the dual stays with it.
      {"kept row tighter", 2, 2, kInf, 2, kInf, 1, 1, false},
  };
  for (const DuplicateRowCase& c : cases) {
    for (int scaling : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.what << (scaling ? ", scaled" : ""));
      const LpData lp = duplicateRowLp(c);
      const RoundTrip rt = expectOptimalRoundTrip(lp, PRESOLVE_DUPLICATES, 0, scaling);
      const int k = stackIndexOf(rt, lp.n + 1);
      ASSERT_GE(k, 0) << "row 1 was not removed";
      EXPECT_EQ(rt.stackStatus[k], -19 - lp.n - 2);
      EXPECT_EQ(rt.full.rowDual[0] != 0.0, c.dualMoves) << "dual " << rt.full.rowDual[0];
      if (c.dualMoves) {
        EXPECT_EQ(rt.full.rowDual[1], 0.0);
      }
    }
  }
}

// Columns 1 and 2 are parallel (column 1 = lambda * column 2, costs too);
// column 3 keeps the rows from being proportional.
struct MergedColumnCase {
  const char* what;
  double lambda;
  double lower1, upper1, lower2, upper2;
  double cost2;  // cost of column 2; column 1 costs lambda times as much
};

LpData mergedColumnLp(const MergedColumnCase& c) {
  LpData lp;
  lp.m = 2;
  lp.n = 3;
  lp.entries = {{1, 1, c.lambda}, {2, 1, 2 * c.lambda}, {1, 2, 1}, {2, 2, 2}, {1, 3, 1}};
  lp.cost = {c.lambda * c.cost2, c.cost2, -1};
  lp.colLower = {c.lower1, c.lower2, 0};
  lp.colUpper = {c.upper1, c.upper2, 1};
  // x2 + lambda x1 (the merged value) lies in [1, 3] through row 1 and x3.
  lp.rowLower = {1, -kInf};
  lp.rowUpper = {4, 6};
  return lp;
}

TEST(DuplicatesRoundTrip, MergedColumnSplitsWithinBothColumnsBounds) {
  const MergedColumnCase cases[] = {
      {"both bounded, minimise", 0.5, 0, 1, 0, 2, 1},
      {"both bounded, maximise", 0.5, 0, 1, 0, 2, -1},
      {"negative ratio", -2, 0, 1, 0, 5, 1},
      {"negative ratio, maximise", -2, 0, 1, 0, 5, -1},
      {"merged column free", 2, -kInf, kInf, 0, 1, -1},
      {"kept column free", 1, 0, 1, -kInf, kInf, 1},
      {"upper bound of the merged part infinite", 1, 0.5, kInf, 0, 0.25, 1},
      {"lower bound of the merged part infinite", -1, 0, kInf, -1, 3, -1},
      {"kept part must take the rest", 1, 0, 0.5, 0, 3, -1},
  };
  for (const MergedColumnCase& c : cases) {
    for (int scaling : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.what << (scaling ? ", scaled" : ""));
      const LpData lp = mergedColumnLp(c);
      const RoundTrip rt = expectOptimalRoundTrip(lp, PRESOLVE_DUPLICATES, 0, scaling);
      const int k = stackIndexOf(rt, 1);
      ASSERT_GE(k, 0) << "column 1 was not merged";
      EXPECT_EQ(rt.stackStatus[k], -19 - 2);
    }
  }
}

// Random tiny LPs rich in the structures of the three passes: rows that are
// multiples of others, columns that are multiples of others (costs too), and
// equality rows with two entries.
LpData randomDuplicatesLp(std::mt19937& rng) {
  auto pick = [&](std::initializer_list<double> values) {
    std::uniform_int_distribution<size_t> d(0, values.size() - 1);
    return *(values.begin() + d(rng));
  };
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  LpData lp;
  lp.m = std::uniform_int_distribution<int>(2, 4)(rng);
  lp.n = std::uniform_int_distribution<int>(2, 9 - lp.m > 5 ? 5 : 9 - lp.m)(rng);
  std::vector<std::vector<double>> a(lp.m, std::vector<double>(lp.n, 0.0));
  for (auto& row : a)
    for (double& v : row)
      if (chance(0.5)) v = pick({-2, -1, 1, 2, 3});
  lp.cost.resize(lp.n);
  for (double& c : lp.cost) c = pick({-3, -2, -1, 0, 1, 2, 3});
  std::vector<bool> equality(lp.m, false);
  if (chance(0.5)) {  // an equality with two entries
    const int r = std::uniform_int_distribution<int>(0, lp.m - 1)(rng);
    for (double& v : a[r]) v = 0.0;
    a[r][0] = pick({1, -1, 2});
    a[r][lp.n - 1] = pick({1, -2, 0.5, 3});
    equality[r] = true;
  }
  if (chance(0.5)) {  // a multiple of another row
    const double f = pick({2, -1, 0.5, -3});
    for (int j = 0; j < lp.n; ++j) a[lp.m - 1][j] = f * a[0][j];
  }
  if (chance(0.5)) {  // a multiple of another column, cost included
    const double f = pick({2, -1, 0.5, 1, -3});
    for (int r = 0; r < lp.m; ++r) a[r][lp.n - 1] = f * a[r][0];
    lp.cost[lp.n - 1] = f * lp.cost[0];
  }
  for (int r = 0; r < lp.m; ++r)
    for (int j = 0; j < lp.n; ++j)
      if (a[r][j] != 0.0) lp.entries.push_back({r + 1, j + 1, a[r][j]});
  for (int j = 0; j < lp.n; ++j) {
    const double lower = pick({0, 0, -1, 1, -kInf});
    double upper = pick({1, 3, kInf, kInf});
    if (lower > -kInf) upper = upper < kInf ? lower + upper : kInf;
    lp.colLower.push_back(lower);
    lp.colUpper.push_back(upper);
  }
  for (int r = 0; r < lp.m; ++r) {
    const double b = pick({-2, -1, 0, 1, 2, 4});
    const int kind = equality[r] ? 0 : std::uniform_int_distribution<int>(0, 4)(rng);
    lp.rowLower.push_back(kind == 2 ? -kInf : b);
    lp.rowUpper.push_back(kind == 0 || kind == 1 ? b : (kind == 3 ? kInf : b + 2));
  }
  return lp;
}

struct RandomConfig {
  const char* name;
  int passMask, presolveMode, scalingFlag;
};

TEST(DuplicatesRoundTrip, RandomLpsComeBackOptimal) {
  const int reversible = 0x037F;  // every pass whose removals postsolve undoes
  const RandomConfig configs[] = {
      {"duplicates only", PRESOLVE_DUPLICATES, 0, 0},
      {"duplicates and doubleton rows, scaled", PRESOLVE_DUPLICATES | PRESOLVE_DOUBLETON_ROWS, 0,
       1},
      {"every reversible pass and doubleton rows", reversible | PRESOLVE_DOUBLETON_ROWS, 0, 0},
      {"every reversible pass and doubleton rows, scaled", reversible | PRESOLVE_DOUBLETON_ROWS, 0,
       1},
      {"mode 1 with doubleton rows", 0x031F | PRESOLVE_DOUBLETON_ROWS, 1, 0},
      {"mode 2 with doubleton rows", 0x033F | PRESOLVE_DOUBLETON_ROWS, 2, 0},
      // Later passes in modes 1 and 2 would move the bounds of a column that
      // another was merged into.
      {"mode 1, every reversible pass and doubleton rows", reversible | PRESOLVE_DOUBLETON_ROWS, 1,
       0},
      {"mode 2, every reversible pass and doubleton rows, scaled",
       reversible | PRESOLVE_DOUBLETON_ROWS, 2, 1},
  };
  for (const RandomConfig& config : configs) {
    SCOPED_TRACE(config.name);
    std::mt19937 rng(20261222);
    int checked = 0, duplicateRows = 0, mergedColumns = 0, freedColumns = 0;
    for (int trial = 0; trial < 1500; ++trial) {
      const LpData lp = randomDuplicatesLp(rng);
      FullSolution optimum;
      if (!solveTinyLp(lp, optimum)) continue;
      const RoundTrip rt = roundTrip(lp, config.passMask, config.presolveMode, config.scalingFlag);
      SCOPED_TRACE(testing::Message() << "trial " << trial << "\n" << describe(lp));
      ASSERT_TRUE(rt.statusCode == 0 || rt.statusCode == 2) << "presolve status " << rt.statusCode;
      ASSERT_TRUE(rt.solved) << "reduced problem without optimum";
      EXPECT_LT(relativeGap(objectiveOf(lp, rt.full), objectiveOf(lp, optimum)), 1e-9);
      EXPECT_TRUE(isOptimalFor(lp, rt.full, 1e-8));
      if (HasFailure()) return;
      ++checked;
      for (size_t k = 0; k < rt.stackStatus.size(); ++k) {
        const bool isRow = rt.stackItems[k] > lp.n;
        if (isRow && rt.stackStatus[k] <= -20 - lp.n) ++duplicateRows;
        if (!isRow && rt.stackStatus[k] <= -20) ++mergedColumns;
      }
      if ((config.passMask & PRESOLVE_DOUBLETON_ROWS) != 0) {
        HostArrays h(lp);
        h.presolve(config.passMask, config.presolveMode, config.scalingFlag);
        for (const std::string& line : h.lines)
          if (line.rfind("DBLROW:", 0) == 0) ++freedColumns;
      }
    }
    std::printf("[ %s ] %d checked, %d duplicate rows, %d merged columns, %d freeing lines\n",
                config.name, checked, duplicateRows, mergedColumns, freedColumns);
    EXPECT_GT(checked, 300);
    if ((config.passMask & PRESOLVE_DUPLICATES) != 0) {
      EXPECT_GT(duplicateRows, 20);
      EXPECT_GT(mergedColumns, 20);
    }
    if ((config.passMask & PRESOLVE_DOUBLETON_ROWS) != 0) {
      // The column singleton and dual passes take many two-entry rows away
      // before the doubleton-row pass sees them.
      const int dualPasses = PRESOLVE_COL_SINGLETONS | PRESOLVE_CHEAP_DUAL | PRESOLVE_DUAL_CHECK;
      EXPECT_GT(freedColumns, (config.passMask & dualPasses) != 0 ? 5 : 20);
    }
  }
}

}  // namespace
