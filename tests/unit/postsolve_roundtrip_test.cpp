// Round trips on real presolve output: small LPs go through presolve, the
// reduced problem is solved exactly, postsolve maps the answer back, and the
// result must be an optimal solution of the full problem with the same
// objective as the full problem's own optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/round_trip.h"
#include "support/solution_check.h"
#include "support/tiny_lp_solver.h"

using presolve_test::FullSolution;
using presolve_test::isConsistentBasis;
using presolve_test::isOptimalFor;
using presolve_test::kInf;
using presolve_test::LpData;
using presolve_test::objectiveOf;
using presolve_test::RoundTrip;
using presolve_test::roundTrip;
using presolve_test::solveTinyLp;

namespace {

struct Config {
  const char* name;
  int passMask, presolveMode, scalingFlag;
  // In modes 1 and 2 rare degenerate cases remain in which an item at a
  // bound that a removed row implied stays nonbasic with a zero reduced cost
  // or dual although that bound is not its own.
  bool basisConsistent;
  std::vector<const char*> kindsSeen;  // records the cases must exercise
};

// Left out, because their reductions cannot be undone from the record:
// doubleton rows (0x80) and the sparser (0x400) change the problem without a
// record, so the duals of the full problem are lost; rows with a pinned dual
// (0x1000) leave without their constraint and without their dual.  Modes 1
// and 2 keep or drop bounds without a record, so they run without the bound
// check (mode 1, kept bounds) and without duplicate columns (whose split
// needs the merged bounds as the merge left them).
const Config kConfigs[] = {
    {"default", PRESOLVE_DEFAULT_MASK, 0, 0, true, {"singleton row", "redundant or forcing row"}},
    {"default scaled",
     PRESOLVE_DEFAULT_MASK,
     0,
     1,
     true,
     {"singleton row", "redundant or forcing row"}},
    {"every reversible pass",
     0x037F,
     0,
     0,
     true,
     {"singleton row", "column fixed by a singleton row", "redundant or forcing row",
      "column of a forcing row", "duplicate row", "merged column", "column aggregated",
      "row aggregated"}},
    {"every reversible pass, scaled",
     0x037F,
     0,
     1,
     true,
     {"singleton row", "duplicate row", "merged column"}},
    {"mode 1 without bound check and duplicates",
     0x031F,
     1,
     0,
     false,
     {"singleton row", "column fixed by a singleton row", "column aggregated", "dependent row"}},
    {"mode 1 without bound check and duplicates, scaled", 0x031F, 1, 1, false, {"singleton row"}},
    {"mode 2 without duplicates", 0x033F, 2, 0, false, {"singleton row"}},
};

// A random LP of at most 9 items with the structures the passes look for:
// singleton rows and columns, equalities, fixed and free columns, rows and
// columns that are multiples of others, rows that combine others.
LpData randomLp(std::mt19937& rng) {
  auto pick = [&](std::initializer_list<double> values) {
    std::uniform_int_distribution<size_t> d(0, values.size() - 1);
    return *(values.begin() + d(rng));
  };
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };
  LpData lp;
  lp.m = std::uniform_int_distribution<int>(1, 4)(rng);
  lp.n = std::uniform_int_distribution<int>(1, 9 - lp.m > 5 ? 5 : 9 - lp.m)(rng);
  std::vector<std::vector<double>> a(lp.m, std::vector<double>(lp.n, 0.0));
  for (auto& row : a)
    for (double& v : row)
      if (chance(0.5)) v = pick({-2, -1, 1, 2, 3});
  lp.cost.resize(lp.n);
  for (double& c : lp.cost) c = pick({-3, -2, -1, 0, 1, 2, 3});
  if (lp.m >= 2 && chance(0.3)) {  // a multiple of another row
    const double f = pick({2, -1, 0.5});
    for (int j = 0; j < lp.n; ++j) a[lp.m - 1][j] = f * a[0][j];
  }
  if (lp.n >= 2 && chance(0.3)) {  // a multiple of another column, cost included
    const double f = pick({2, -1, 0.5, 1});
    for (int r = 0; r < lp.m; ++r) a[r][lp.n - 1] = f * a[r][0];
    lp.cost[lp.n - 1] = f * lp.cost[0];
  }
  // A combination of two other rows, an equality consistent with theirs
  // when both are equalities: a dependent row.
  const bool combine = lp.m >= 3 && chance(0.25);
  const double combineFactor = pick({1, -1, 2});
  if (combine)
    for (int j = 0; j < lp.n; ++j) a[lp.m - 1][j] = a[0][j] + combineFactor * a[1][j];
  for (int r = 0; r < lp.m; ++r)
    for (int j = 0; j < lp.n; ++j)
      if (a[r][j] != 0.0) lp.entries.push_back({r + 1, j + 1, a[r][j]});
  for (int j = 0; j < lp.n; ++j) {
    const double lower = pick({0, 0, -1, 1, -kInf});
    double upper = pick({1, 3, kInf, kInf});
    if (lower > -kInf) upper = chance(0.1) ? lower : (upper < kInf ? lower + upper : kInf);
    lp.colLower.push_back(lower);
    lp.colUpper.push_back(upper);
  }
  for (int r = 0; r < lp.m; ++r) {
    const double b = pick({-2, -1, 0, 1, 2, 4});
    switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
      case 0:
      case 1:
        lp.rowLower.push_back(b);
        lp.rowUpper.push_back(b);
        break;
      case 2:
        lp.rowLower.push_back(-kInf);
        lp.rowUpper.push_back(b);
        break;
      case 3:
        lp.rowLower.push_back(b);
        lp.rowUpper.push_back(kInf);
        break;
      case 4:
        lp.rowLower.push_back(b);
        lp.rowUpper.push_back(b + 2);
        break;
      default:
        lp.rowLower.push_back(-kInf);
        lp.rowUpper.push_back(kInf);
    }
    lp.rowShift.push_back(chance(0.2) ? pick({-1, 1}) : 0.0);
  }
  if (combine && lp.rowLower[0] == lp.rowUpper[0] && lp.rowLower[1] == lp.rowUpper[1]) {
    const int last = lp.m - 1;
    const double rhs = lp.rowLower[0] + lp.rowShift[0] +
                       combineFactor * (lp.rowLower[1] + lp.rowShift[1]) - lp.rowShift[last];
    lp.rowLower[last] = rhs;
    lp.rowUpper[last] = rhs;
  }
  return lp;
}

std::string describe(const LpData& lp) {
  std::ostringstream out;
  out << "m " << lp.m << " n " << lp.n << "\n";
  for (int r = 1; r <= lp.m; ++r) {
    out << "  r" << r << ": " << lp.rowLower[r - 1] << " <=";
    for (const auto& e : lp.entries)
      if (e.row == r) out << " " << e.value << " x" << e.col;
    out << " - " << lp.rowShift[r - 1] << " <= " << lp.rowUpper[r - 1] << "\n";
  }
  for (int j = 1; j <= lp.n; ++j)
    out << "  x" << j << " in [" << lp.colLower[j - 1] << ", " << lp.colUpper[j - 1] << "] cost "
        << lp.cost[j - 1] << "\n";
  return out.str();
}

// The kind of removal a stack entry records.
std::string kindOf(int status, bool isRow, int n) {
  if (!isRow) {
    switch (status) {
      case -3:
        return "column fixed by a singleton row";
      case -4:
        return "column singleton";
      case -5:
        return "column of a forcing row";
      case -6:
        return "column of the cheap dual check";
      case -7:
        return "column of the dual check";
      case -8:
        return "column fixed by the bound check or at the end";
      case -10:
        return "column aggregated";
      default:
        return status <= -20 ? "merged column" : "column " + std::to_string(status);
    }
  }
  switch (status) {
    case -4:
      return "row of a column singleton";
    case -5:
      return "redundant or forcing row";
    case -6:
      return "row of the cheap dual check";
    case -7:
      return "row with pinned dual";
    case -10:
      return "row aggregated";
    case -11:
      return "dependent row";
    default:
      if (status <= -14 && status >= -13 - n) return "singleton row";
      return status <= -20 - n ? "duplicate row" : "row " + std::to_string(status);
  }
}

double relativeGap(double a, double b) { return std::fabs(a - b) / (1.0 + std::fabs(b)); }

TEST(PostsolveRoundTrip, RandomSmallLpsComeBackOptimal) {
  for (const Config& config : kConfigs) {
    SCOPED_TRACE(config.name);
    std::mt19937 rng(20240601);
    int checked = 0, withRecord = 0;
    std::map<std::string, int> seen;
    for (int trial = 0; trial < 2000; ++trial) {
      const LpData lp = randomLp(rng);
      FullSolution optimum;
      if (!solveTinyLp(lp, optimum)) continue;
      const double best = objectiveOf(lp, optimum);
      const RoundTrip rt = roundTrip(lp, config.passMask, config.presolveMode, config.scalingFlag);
      SCOPED_TRACE(testing::Message() << "trial " << trial << "\n" << describe(lp));
      ASSERT_TRUE(rt.statusCode == 0 || rt.statusCode == 2) << "presolve status " << rt.statusCode;
      ASSERT_TRUE(rt.solved) << "reduced problem without optimum";
      EXPECT_LT(relativeGap(rt.reducedObjective, best), 1e-9);
      EXPECT_LT(relativeGap(objectiveOf(lp, rt.full), best), 1e-9);
      EXPECT_TRUE(isOptimalFor(lp, rt.full, 1e-8));
      if (config.basisConsistent) {
        EXPECT_TRUE(isConsistentBasis(lp, rt.full, 1e-8));
      }
      ++checked;
      if (rt.elimCount > 0) ++withRecord;
      for (size_t k = 0; k < rt.stackStatus.size(); ++k)
        ++seen[kindOf(rt.stackStatus[k], rt.stackItems[k] > lp.n, lp.n)];
      if (HasFailure()) return;
    }
    EXPECT_GT(checked, 500);
    EXPECT_GT(withRecord, 160);
    // The cases exercise the records of the passes these masks run.
    for (const char* kind : config.kindsSeen) EXPECT_GT(seen[kind], 5) << kind;
  }
}

}  // namespace
