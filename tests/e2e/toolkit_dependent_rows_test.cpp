// The dependent-row stage inside whole presolves through the C++ API, solved
// with Clp and checked on the original: systems whose rows and columns span
// 1e-6 to 1e6, scaled and unscaled, and a system whose factor outgrows the
// column file the API hands over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/dense_lp.h"
#include "tools/toolkit/checker.h"
#include "tools/toolkit/clp_bridge.h"
#include "tools/toolkit/presolve_api.h"

namespace presolve::toolkit {
namespace {

// Equality rows given densely (one vector per row), with right-hand sides.
LinearProgram equalitySystem(const std::vector<std::vector<double>>& rows,
                             const std::vector<double>& rhs, const std::vector<double>& cost,
                             double lower, double upper) {
  const std::vector<double> colLower(cost.size(), lower), colUpper(cost.size(), upper);
  LinearProgram lp = denseLp(rows, rhs, rhs, cost, colLower, colUpper);
  lp.name = "dependent";
  return lp;
}

bool hasMessage(const PresolveOutcome& out, const std::string& text) {
  return std::find(out.messages.begin(), out.messages.end(), text) != out.messages.end();
}

// Solves the reduced LP with Clp, postsolves and checks the answer on the
// original (checker) and against Clp's own optimum of the original.
void expectVerified(const LinearProgram& lp, const PresolveOutcome& out) {
  ASSERT_TRUE(out.hasReducedProblem()) << out.status;
  const SolveResult reference = solveWithClp(lp);
  ASSERT_EQ(reference.status, SolveStatus::kOptimal);
  const SolveResult reduced = solveWithClp(out.reduced);
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal) << reduced.detail;
  const LpSolution original = out.postsolver.recover(reduced.solution);
  const CheckReport check = checkSolution(lp, original, false);
  EXPECT_TRUE(isOptimalWithinTolerance(check))
      << check.primalInfeasibility << " " << check.dualInfeasibility << " "
      << check.complementarity;
  EXPECT_NEAR(check.objective, reference.objective, 1e-7 * (1.0 + std::fabs(reference.objective)));
}

// The same for equality rows and free columns, whose optimum is a solution of
// A x = b with A^T y = c.  Where the units span twelve orders of magnitude
// the checker's relative measure reads the rounding of the products as dual
// infeasibility (Clp's own optimum of such an original reads 1e-5), so each
// residual is measured against the magnitudes of its own terms.
void expectSolvedSystem(const LinearProgram& lp, const PresolveOutcome& out) {
  ASSERT_TRUE(out.hasReducedProblem()) << out.status;
  const SolveResult reference = solveWithClp(lp);
  ASSERT_EQ(reference.status, SolveStatus::kOptimal);
  const SolveResult reduced = solveWithClp(out.reduced);
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal) << reduced.detail;
  const LpSolution x = out.postsolver.recover(reduced.solution);
  std::vector<double> activity(lp.numRows, 0.0), activitySize(lp.numRows, 0.0);
  double objective = 0.0;
  for (int j = 0; j < lp.numCols; ++j) {
    objective += lp.cost[j] * x.colValue[j];
    double dual = lp.cost[j], dualSize = std::fabs(lp.cost[j]);
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      const int r = lp.rowIndex[k];
      activity[r] += lp.value[k] * x.colValue[j];
      activitySize[r] += std::fabs(lp.value[k] * x.colValue[j]);
      dual -= lp.value[k] * x.rowDual[r];
      dualSize += std::fabs(lp.value[k] * x.rowDual[r]);
    }
    EXPECT_LE(std::fabs(dual), 1e-9 * dualSize) << "column " << j;
  }
  for (int r = 0; r < lp.numRows; ++r)
    EXPECT_LE(std::fabs(activity[r] - lp.rowLower[r]), 1e-9 * activitySize[r]) << "row " << r;
  EXPECT_NEAR(objective, reference.objective, 1e-7 * (1.0 + std::fabs(reference.objective)));
}

// D_r * B * D_c for a nonsingular 4x4 B, rows scaled by 1e-6..1e6 and
// columns by 1e-6..1e6; optionally a fifth row combined from the four.
struct MagnitudeCase {
  const char* name;
  std::vector<double> combination;  // empty: no fifth row
  double shift;                     // added to the fifth row's right-hand side
  int expectedStatus;
  const char* dependentLine;
};

class MixedMagnitudes : public ::testing::TestWithParam<bool> {};

TEST_P(MixedMagnitudes, VerdictAndSolutionDoNotDependOnUnits) {
  const bool scaling = GetParam();
  const std::vector<std::vector<double>> base = {
      {2, 1, 0, 0}, {1, 3, 1, 0}, {0, 1, 4, 1}, {1, 0, 1, 2}};
  const std::vector<double> rowScale = {1e-6, 1e6, 1.0, 1e-3};
  const std::vector<double> colScale = {1e3, 1e-6, 1e6, 1.0};
  const std::vector<double> x = {0.3, -1.7, 2.9, 0.11};  // the solution, before column scaling
  const std::vector<MagnitudeCase> cases = {
      {"nonsingular", {}, 0.0, PRESOLVE_STATUS_DONE, "      0 rows dependent"},
      {"dependent", {1e6, -1e-6, 3.0, 1e3}, 0.0, PRESOLVE_STATUS_DONE, "      1 rows dependent"},
      {"dependent, tiny weights",
       {1e-6, 0.0, 2e-12, 0.0},
       0.0,
       PRESOLVE_STATUS_DONE,
       "      1 rows dependent"},
      {"dependent and inconsistent",
       {1e6, -1e-6, 3.0, 1e3},
       1e3,
       PRESOLVE_STATUS_PRIMAL_INFEASIBLE,
       "      1 rows dependent"},
  };
  for (const MagnitudeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << (scaling ? ", scaled" : ", unscaled"));
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    for (size_t r = 0; r < base.size(); ++r) {
      std::vector<double> row;
      double b = 0.0;
      for (size_t k = 0; k < 4; ++k) {
        row.push_back(rowScale[r] * base[r][k] * colScale[k]);
        b += rowScale[r] * base[r][k] * x[k];
      }
      rows.push_back(row);
      rhs.push_back(b);
    }
    if (!c.combination.empty()) {
      std::vector<double> extra(4, 0.0);
      double b = c.shift;
      for (size_t r = 0; r < 4; ++r) {
        for (size_t k = 0; k < 4; ++k) extra[k] += c.combination[r] * rows[r][k];
        b += c.combination[r] * rhs[r];
      }
      rows.insert(rows.begin() + 1, extra);
      rhs.insert(rhs.begin() + 1, b);
    }
    const LinearProgram lp =
        equalitySystem(rows, rhs, {1.0, -2.0, 0.5, 3.0}, -kInfinity, kInfinity);
    PresolveSettings settings;
    settings.passMask = PRESOLVE_DEPENDENT_ROWS;
    settings.scaling = scaling;
    const PresolveOutcome out = presolveProblem(lp, settings);
    EXPECT_EQ(out.status, c.expectedStatus);
    EXPECT_TRUE(hasMessage(out, c.dependentLine));
    if (c.expectedStatus == PRESOLVE_STATUS_PRIMAL_INFEASIBLE) {
      EXPECT_EQ(findFeasiblePointWithClp(lp), SolveStatus::kInfeasible);
    } else {
      expectSolvedSystem(lp, out);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scaling, MixedMagnitudes, ::testing::Bool());

// 300 equality rows with eight random entries each over 330 columns, plus
// rows that are sums of two of them: the factor of the dependent-row search
// needs more than the 2 * nnz positions behind the column file that the API's
// 3 * nnz leave.  The search stops with its line, the presolve goes on with
// status 0, and the answer verifies.
LinearProgram sparseSystemWithBigFill(unsigned seed) {
  const int m = 300, n = 330, perRow = 8;
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> col(0, n - 1);
  std::uniform_real_distribution<double> value(0.5, 2.0), point(1.0, 9.0), price(-1.0, 1.0);
  std::vector<std::vector<double>> rows;
  for (int r = 0; r < m; ++r) {
    std::vector<double> row(n, 0.0);
    std::set<int> cols;
    while (static_cast<int>(cols.size()) < perRow) cols.insert(col(gen));
    for (int c : cols) row[c] = value(gen);
    rows.push_back(row);
  }
  for (int k = 0; k < 10; ++k) {
    std::vector<double> row(n, 0.0);
    for (int j = 0; j < n; ++j) row[j] = rows[3 * k][j] + rows[3 * k + 1][j];
    rows.push_back(row);
  }
  std::vector<double> x(n), cost(n);
  for (auto& v : x) v = point(gen);
  for (auto& v : cost) v = price(gen);
  std::vector<double> rhs;
  for (const auto& row : rows) {
    double b = 0.0;
    for (int j = 0; j < n; ++j) b += row[j] * x[j];
    rhs.push_back(b);
  }
  return equalitySystem(rows, rhs, cost, 0.0, 10.0);
}

TEST(DependentRowsCapacity, FactorOutgrowingTheColumnFileStopsTheSearchOnly) {
  const LinearProgram lp = sparseSystemWithBigFill(7);
  for (const int mask :
       {PRESOLVE_DEPENDENT_ROWS, PRESOLVE_DEFAULT_MASK | PRESOLVE_DEPENDENT_ROWS}) {
    for (const bool scaling : {false, true}) {
      SCOPED_TRACE(testing::Message() << "mask " << mask << " scaling " << scaling);
      PresolveSettings settings;
      settings.passMask = mask;
      settings.scaling = scaling;
      const PresolveOutcome out = presolveProblem(lp, settings);
      EXPECT_EQ(out.status, PRESOLVE_STATUS_DONE);
      if (mask == PRESOLVE_DEPENDENT_ROWS) {
        EXPECT_TRUE(hasMessage(out, "Dependent row search stopped due to memory limit"));
      }
      expectVerified(lp, out);
    }
  }
}

}  // namespace
}  // namespace presolve::toolkit
