// The checker: each measure reacts to its own kind of fault on a tiny LP,
// and the warm start counts Clp's iterations from a given basis.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "tools/toolkit/checker.h"
#include "tools/toolkit/clp_bridge.h"
#include "tools/toolkit/pipeline.h"

namespace presolve::toolkit {
namespace {

// minimise x + 2 y  s.t.  r0: x + y >= 1,  0 <= x <= 3,  0 <= y <= 3.
// Optimum x = 1, y = 0, dual of r0 1, reduced costs d_x = 0, d_y = 1.
LinearProgram tinyLp() {
  LinearProgram lp;
  lp.numRows = 1;
  lp.numCols = 2;
  lp.colStart = {0, 1, 2};
  lp.rowIndex = {0, 0};
  lp.value = {1, 1};
  lp.colLower = {0, 0};
  lp.colUpper = {3, 3};
  lp.cost = {1, 2};
  lp.rowLower = {1};
  lp.rowUpper = {kInfinity};
  return lp;
}

LpSolution optimum() {
  LpSolution s;
  s.colValue = {1, 0};
  s.rowActivity = {1};
  s.rowDual = {1};
  s.reducedCost = {0, 1};
  s.colBasic = {1, 0};
  s.rowBasic = {0};
  return s;
}

struct FaultCase {
  const char* what;
  std::function<void(LpSolution&)> spoil;
  double primal, dual, complementarity;
};

class Measures : public ::testing::TestWithParam<FaultCase> {};

TEST_P(Measures, ReactToTheirOwnFault) {
  LpSolution s = optimum();
  GetParam().spoil(s);
  const CheckReport r = checkSolution(tinyLp(), s, false);
  EXPECT_NEAR(r.primalInfeasibility, GetParam().primal, 1e-12);
  EXPECT_NEAR(r.dualInfeasibility, GetParam().dual, 1e-12);
  EXPECT_NEAR(r.complementarity, GetParam().complementarity, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Measures,
    ::testing::Values(
        FaultCase{"optimal", [](LpSolution&) {}, 0, 0, 0},
        // Row activity 0.9 below its lower bound 1: 0.1 / (1 + max(|1|, 0.9)).
        FaultCase{"row violated", [](LpSolution& s) { s.colValue[0] = 0.9; }, 0.1 / 2.0, 0, 0},
        // y = -0.5 below its bound 0 (relative to 1 + |0|); the row still
        // holds, and a violated bound adds no complementarity of its own.
        FaultCase{"bound violated",
                  [](LpSolution& s) {
                    s.colValue = {1.5, -0.5};
                  },
                  0.5, 0, 0},
        // A negative dual on a row without upper bound: 1 / (1 + 1).
        FaultCase{"dual sign",
                  [](LpSolution& s) {
                    s.rowDual = {-1};
                    s.reducedCost = {2, 3};
                  },
                  0, 0.5, 2.0 / 2.0},
        // Claimed d_y 0.5 while c - A^T y gives 1: 0.5 / (1 + 2).
        FaultCase{"residual", [](LpSolution& s) { s.reducedCost[1] = 0.5; }, 0, 0.5 / 3.0, 0},
        // x = 2 leaves the row 1 above its bound while its dual is 1; the
        // objective and its largest term are 2: 1 / (1 + 2).
        FaultCase{"complementarity", [](LpSolution& s) { s.colValue[0] = 2; }, 0, 0, 1.0 / 3.0}));

// A column fixed at 9.25e9 by a singleton row, and equality rows with
// right-hand side 0 whose terms are about 1e10:
//   r0: x = 9.25e9,  r1: x - y = 0,  r2: 0.3 x - z = 0,  r3: y/3 - w/7 = 0,
//   min y + z + w (all columns free).
// One unit in the last place of 9.25e9 is 1.9e-6, so any rounding of the
// terms leaves an absolute row violation of that order.
LinearProgram largeTermsLp() {
  LinearProgram lp;
  lp.numRows = 4;
  lp.numCols = 4;
  lp.colStart = {0, 3, 5, 6, 7};
  lp.rowIndex = {0, 1, 2, 1, 3, 2, 3};
  lp.value = {1, 1, 0.3, -1, 1.0 / 3.0, -1, -1.0 / 7.0};
  lp.colLower.assign(4, -kInfinity);
  lp.colUpper.assign(4, kInfinity);
  lp.cost = {0, 1, 1, 1};
  lp.rowLower = {9.25e9, 0, 0, 0};
  lp.rowUpper = lp.rowLower;
  return lp;
}

TEST(Checker, RowsAreMeasuredAgainstTheirLargestTerm) {
  const LinearProgram lp = largeTermsLp();
  LpSolution s;
  // y one unit in the last place above x: r1's activity is -1.9e-6.
  const double x = 9.25e9, y = std::nextafter(x, HUGE_VAL);
  s.colValue = {x, y, 0.3 * x, 7.0 * (y / 3.0)};
  // The optimal duals (every column is free: d = 0), and d = c - A^T y.
  s.rowDual = {10.0 / 3.0 + 0.3, -10.0 / 3.0, -1, -7};
  s.reducedCost.assign(4, 0.0);
  for (int j = 0; j < 4; ++j) {
    double d = lp.cost[j];
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
      d -= lp.value[k] * s.rowDual[lp.rowIndex[k]];
    s.reducedCost[j] = d;
  }
  const CheckReport r = checkSolution(lp, s, false);
  EXPECT_GT(r.absolutePrimal, 1e-6);  // what 1 + |activity| would call relative
  EXPECT_LT(r.primalInfeasibility, 1e-15);
  EXPECT_TRUE(isOptimalWithinTolerance(r));

  // A real violation of a row with small terms still counts in full:
  // r0 relaxed to x = 1, r1 broken by 1e-3.
  LinearProgram small = lp;
  small.rowLower[0] = small.rowUpper[0] = 1;
  s.colValue = {1, 1 + 1e-3, 0.3, 7.0 * (1 + 1e-3) / 3.0};
  const CheckReport broken = checkSolution(small, s, false);
  EXPECT_NEAR(broken.primalInfeasibility, 1e-3 / (1 + (1 + 1e-3)), 1e-12);
}

TEST(Checker, ReducedCostsAreMeasuredAgainstTheirLargestTerm) {
  // min 1e10 x + 2e10 y  s.t.  r0: 1e10 x + 1e10 y >= 1,  x, y in [0, 3]:
  // x = 1e-10 with dual 1 gives d_x = 1e10 - 1e10 = 0, d_y = 1e10.
  LinearProgram lp = tinyLp();
  lp.value = {1e10, 1e10};
  lp.cost = {1e10, 2e10};
  LpSolution s = optimum();
  s.colValue = {1e-10, 0};
  s.reducedCost = {1e-5, 1e10};  // d_x off by 1e-5 against terms of 1e10
  const CheckReport r = checkSolution(lp, s, false);
  EXPECT_NEAR(r.absoluteDual, 1e-5, 1e-9);
  EXPECT_LT(r.dualInfeasibility, 1e-14);
  // The same absolute error on a reduced cost with terms of 1 is relative
  // 1e-5 / 2.
  LpSolution t = optimum();
  t.reducedCost[0] = 1e-5;
  EXPECT_NEAR(checkSolution(tinyLp(), t, false).dualInfeasibility, 1e-5 / 2, 1e-12);
}

TEST(Checker, ThePipelineJudgesBothSolvesAlike) {
  PresolveSettings settings;
  PipelineOptions options;
  options.measureWarmStart = false;
  const PipelineReport report = runPipeline(largeTermsLp(), settings, options);
  EXPECT_EQ(report.status, "optimal") << report.error;
  EXPECT_TRUE(report.referenceChecked);
  EXPECT_TRUE(report.referenceVerified)
      << "reference primal " << report.referenceCheck.primalInfeasibility << ", dual "
      << report.referenceCheck.dualInfeasibility;
  EXPECT_TRUE(report.verified) << "primal " << report.check.primalInfeasibility << ", dual "
                               << report.check.dualInfeasibility;
  const std::string json = toJson(report, true);
  EXPECT_NE(json.find("\"reference_verified\":true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"reference_primal_infeasibility\":"), std::string::npos) << json;
  EXPECT_NE(toText(report, true).find("reference on the original:"), std::string::npos);
}

TEST(Checker, NaNValuesAreInfinitelyBad) {
  LpSolution s = optimum();
  s.colValue[1] = std::nan("");
  s.rowDual[0] = std::nan("");
  const CheckReport r = checkSolution(tinyLp(), s, false);
  EXPECT_FALSE(isOptimalWithinTolerance(r));
  EXPECT_EQ(r.primalInfeasibility, kInfinity);
  EXPECT_EQ(r.dualInfeasibility, kInfinity);
}

TEST(Checker, RejectsSolutionsOfTheWrongSize) {
  LpSolution s = optimum();
  s.rowDual.push_back(0);
  EXPECT_THROW(checkSolution(tinyLp(), s), std::invalid_argument);
}

TEST(Checker, WarmStartFromTheOptimalBasisNeedsNoIteration) {
  const CheckReport r = checkSolution(tinyLp(), optimum(), true);
  EXPECT_EQ(r.basicCount, 1);
  EXPECT_EQ(r.warmStartIterations, 0);
  EXPECT_DOUBLE_EQ(r.objective, 1.0);
}

TEST(Checker, WarmStartFromTheSlackBasisNeedsIterations) {
  LpSolution s = optimum();
  s.colValue = {0, 0};
  s.colBasic = {0, 0};
  s.rowBasic = {1};
  EXPECT_GT(checkSolution(tinyLp(), s, true).warmStartIterations, 0);
}

TEST(Checker, WithoutBasisNothingIsCountedOrWarmStarted) {
  LpSolution s = optimum();
  s.colBasic.clear();
  s.rowBasic.clear();
  const CheckReport r = checkSolution(tinyLp(), s, true);
  EXPECT_EQ(r.basicCount, -1);
  EXPECT_EQ(r.warmStartIterations, -1);
}

TEST(Checker, ObjectiveAgreementIsRelative) {
  EXPECT_TRUE(objectivesAgree(1e6 + 5, 1e6));
  EXPECT_FALSE(objectivesAgree(1e6 + 20, 1e6));
  EXPECT_TRUE(objectivesAgree(1e-7, 0.0));
  EXPECT_FALSE(objectivesAgree(2e-5, 0.0));
  EXPECT_FALSE(objectivesAgree(std::nan(""), 0.0));
}

TEST(ClpBridge, SolvesAndReportsInTheToolkitsConventions) {
  const SolveResult r = solveWithClp(tinyLp());
  ASSERT_EQ(r.status, SolveStatus::kOptimal);
  EXPECT_NEAR(r.objective, 1.0, 1e-12);
  EXPECT_NEAR(r.solution.rowDual[0], 1.0, 1e-12);
  EXPECT_NEAR(r.solution.reducedCost[1], 1.0, 1e-12);
  EXPECT_EQ(r.solution.colBasic, (std::vector<char>{1, 0}));
  EXPECT_EQ(r.solution.rowBasic, (std::vector<char>{0}));
}

TEST(ClpBridge, ReportsInfeasibleAndUnbounded) {
  LinearProgram infeasible = tinyLp();
  infeasible.rowLower[0] = 7;  // x + y <= 6 at most
  EXPECT_EQ(solveWithClp(infeasible).status, SolveStatus::kInfeasible);
  LinearProgram unbounded = tinyLp();
  unbounded.cost = {-1, 2};
  unbounded.colUpper[0] = kInfinity;
  EXPECT_EQ(solveWithClp(unbounded).status, SolveStatus::kUnbounded);
}

TEST(ClpBridge, ProgramsWithoutRowsGoToTheirCheaperBounds) {
  LinearProgram lp;
  lp.numCols = 3;
  lp.colStart = {0, 0, 0, 0};
  lp.colLower = {1, -kInfinity, -2};
  lp.colUpper = {4, 5, kInfinity};
  lp.cost = {1, -1, 0};
  lp.objOffset = 0.25;
  const SolveResult r = solveWithClp(lp);
  ASSERT_EQ(r.status, SolveStatus::kOptimal);
  EXPECT_EQ(r.solution.colValue, (std::vector<double>{1, 5, -2}));
  EXPECT_DOUBLE_EQ(r.objective, 1 - 5 + 0.25);
  lp.cost[2] = -1;
  EXPECT_EQ(solveWithClp(lp).status, SolveStatus::kUnbounded);
}

}  // namespace
}  // namespace presolve::toolkit
