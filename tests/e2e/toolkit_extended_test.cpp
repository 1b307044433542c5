// The extended reductions: each one on a tiny program that shows it, solved
// with Clp after the reduction and mapped back; the solution must be optimal
// on the original with an optimal basis (Clp needs no iteration from it).
// Then the whole chain through the C++ API.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "extended/extended_stage.h"
#include "tests/e2e/dense_lp.h"
#include "tools/toolkit/checker.h"
#include "tools/toolkit/clp_bridge.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/presolve_api.h"

namespace presolve::toolkit {
namespace {

const double kInf = kInfinity;

struct ReductionCase {
  const char* what;
  LinearProgram lp;
  int dominated, signDominated, slacks;  // expected counts of the round
  int redundantRows = 0, redundantSides = 0;
};

// Solves the original directly and through `solve`, which returns a
// solution of the original; both must agree and the mapped one must be
// optimal with an optimal basis.
void expectOptimalOnOriginal(const LinearProgram& lp, const LpSolution& mapped) {
  const SolveResult direct = solveWithClp(lp);
  ASSERT_EQ(direct.status, SolveStatus::kOptimal) << direct.detail;
  const CheckReport check = checkSolution(lp, mapped, true);
  EXPECT_TRUE(isOptimalWithinTolerance(check))
      << "primal " << check.primalInfeasibility << " dual " << check.dualInfeasibility
      << " complementarity " << check.complementarity;
  EXPECT_TRUE(objectivesAgree(check.objective, direct.objective))
      << check.objective << " against " << direct.objective;
  EXPECT_EQ(check.basicCount, lp.numRows);
  EXPECT_EQ(check.warmStartIterations, 0);
}

class OneRound : public ::testing::TestWithParam<ReductionCase> {};

TEST_P(OneRound, RemovesAndPostsolvesExactly) {
  const ReductionCase& c = GetParam();
  const extended::Link link(c.lp);
  EXPECT_EQ(link.counts().dominatedColumns, c.dominated);
  EXPECT_EQ(link.counts().signDominated, c.signDominated);
  EXPECT_EQ(link.counts().equalitySlacks, c.slacks);
  EXPECT_EQ(link.counts().redundantRows, c.redundantRows);
  EXPECT_EQ(link.counts().redundantSides, c.redundantSides);
  EXPECT_EQ(link.output().numRows, c.lp.numRows - c.redundantRows);
  EXPECT_EQ(link.output().numCols, c.lp.numCols - c.dominated - c.signDominated - c.slacks);
  const SolveResult reduced = solveWithClp(link.output());
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal) << reduced.detail;
  expectOptimalOnOriginal(c.lp, link.recover(reduced.solution));
}

// Shorthand: dense rows, sides, costs, column bounds.
LinearProgram lpOf(const std::vector<std::vector<double>>& rows, const std::vector<double>& rl,
                   const std::vector<double>& ru, const std::vector<double>& cost,
                   const std::vector<double>& cl, const std::vector<double>& cu) {
  return denseLp(rows, rl, ru, cost, cl, cu);
}

INSTANTIATE_TEST_SUITE_P(
    Reductions, OneRound,
    ::testing::Values(
        // x1 is x0's column at a higher cost; x0 has no upper bound.
        ReductionCase{"parallel columns, different costs",
                      lpOf({{1, 1, 1}, {1, 1, -1}}, {4, -kInf}, {kInf, 2}, {2, 3, 1}, {0, 0, 0},
                           {kInf, 8, 3}),
                      1, 0, 0},
        // x1 = 2 x0 in two equality rows, cost 5 above 2 * 2.
        ReductionCase{"scaled parallel columns in equality rows",
                      lpOf({{1, 2, 1, 1}, {1, 2, -1, 1}}, {4, 1}, {4, 1}, {2, 5, 1, 1},
                           {0, 0, 0, 0}, {kInf, 3, 5, 5}),
                      1, 0, 0},
        // x1 gives the >= row as much as x0, takes more of the <= row and
        // costs more: x0 dominates it.
        ReductionCase{"dominated through the rows' sides",
                      lpOf({{1, 1, 1}, {1, 2, 0}, {0, 1, 1}}, {3, -kInf, -kInf}, {kInf, 6, 5},
                           {1, 1.5, 2}, {0, 0, 0}, {kInf, 4, 4}),
                      1, 0, 0},
        // Both columns lack a lower bound; x1 is the better one and goes to
        // its upper bound.  x2 costs, uses up the <= row and relaxes the >=
        // row: its reduced cost is >= 0 whatever the duals.
        ReductionCase{"fixed at the upper bound",
                      lpOf({{1, 1, 1}, {1, 1, -1}}, {-kInf, -4}, {6, kInf}, {-1, -2, 1},
                           {-kInf, -kInf, 0}, {10, 5, 4}),
                      1, 1, 0},
        // Two identical columns: one stands for both, never both removed.
        ReductionCase{"identical columns",
                      lpOf({{1, 1}, {1, 1}}, {3, -kInf}, {kInf, 10}, {1, 1}, {0, 0}, {kInf, kInf}),
                      1, 0, 0},
        // x2 costs and only uses up a <= row: its reduced cost is >= 0.
        ReductionCase{
            "known reduced-cost sign",
            lpOf({{1, 1, 1}, {1, -1, 0}}, {-kInf, 1}, {5, 1}, {-1, -1, 1}, {0, 0, 0}, {4, 4, 4}), 0,
            1, 0},
        // s is the bounded slack of the equality row, with a cost.
        ReductionCase{"equality slack with a cost",
                      lpOf({{1, 1, 2, 0}, {1, -1, 0, 1}}, {6, 0}, {6, 0}, {1, 3, 4, 0},
                           {0, 0, 0, -kInf}, {10, 10, 1, kInf}),
                      0, 0, 1},
        // A negative coefficient and no upper bound: the row becomes one-sided.
        ReductionCase{"equality slack, one-sided",
                      lpOf({{1, 2, -1}, {1, -1, 0}}, {4, -2}, {4, -2}, {1, 1, -0.5}, {0, 0, 1},
                           {10, 10, kInf}),
                      0, 0, 1},
        // x0 + x1 <= 1 bounds both columns by 1, so 2 x0 + 3 x1 <= 10
        // cannot bind; the first row stays, it proved the second redundant.
        ReductionCase{"redundant row through implied bounds",
                      lpOf({{1, 1}, {2, 3}, {1, -1}}, {-kInf, -kInf, -0.5}, {1, 10, kInf}, {-1, -2},
                           {0, 0}, {kInf, kInf}),
                      0, 0, 0, 1, 0},
        // The same with 2 x0 + 3 x1 in [-1, 4]: only its lower side goes.
        ReductionCase{"redundant row side",
                      lpOf({{1, 1}, {2, 3}, {1, -1}}, {-kInf, -1, -0.5}, {1, 4, kInf}, {-1, -2},
                           {0, 0}, {kInf, kInf}),
                      0, 0, 0, 0, 1}),
    [](const ::testing::TestParamInfo<ReductionCase>& param) {
      std::string name = param.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// A round without a basis in the reduced solution gives none back, and
// what it maps back is still the optimum.
TEST(OneRound, WithoutBasisGivesValuesAndDuals) {
  const LinearProgram lp = lpOf({{1, 1, 2, 0}, {1, -1, 0, 1}}, {6, 0}, {6, 0}, {1, 3, 4, 0},
                                {0, 0, 0, -kInf}, {10, 10, 1, kInf});
  const extended::Link link(lp);
  ASSERT_EQ(link.removed(), 1);
  SolveResult reduced = solveWithClp(link.output());
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal);
  reduced.solution.colBasic.clear();
  reduced.solution.rowBasic.clear();
  const LpSolution full = link.recover(reduced.solution);
  EXPECT_TRUE(full.colBasic.empty());
  const CheckReport check = checkSolution(lp, full, false);
  EXPECT_TRUE(isOptimalWithinTolerance(check));
}

// The slack is set from its row and kept within its bounds; a status that
// calls the row nonbasic does not move it to a bound when the row's activity
// lies inside (postsolve may derive such statuses from values).
TEST(OneRound, SlackFollowsTheRowNotItsStatus) {
  // r0: x0 + x1 + 2 s = 6, s in [0, 1]; r1: x0 - x1 = 0.
  const LinearProgram lp =
      lpOf({{1, 1, 2}, {1, -1, 0}}, {6, 0}, {6, 0}, {1, 1, 0}, {0, 0, 0}, {10, 10, 1});
  const extended::Link link(lp);
  ASSERT_EQ(link.counts().equalitySlacks, 1);
  ASSERT_EQ(link.output().numCols, 2);
  LpSolution reduced;
  reduced.colValue = {2.5, 2.5};  // r0's activity 5: s = 0.5
  reduced.reducedCost = {0, 0};
  reduced.rowDual = {0, 0};
  reduced.colBasic = {1, 1};
  reduced.rowBasic = {0, 0};
  const LpSolution full = link.recover(reduced);
  EXPECT_DOUBLE_EQ(full.colValue[2], 0.5);
  EXPECT_EQ(full.colBasic[2], 0);
  EXPECT_EQ(full.rowBasic[0], 0);
  EXPECT_LE(checkSolution(lp, full, false).primalInfeasibility, 1e-15);
  // A row activity just outside the reduced row's range: the slack stays
  // on its bound and the row keeps the residual.
  reduced.colValue = {2.0 - 1e-10, 2.0 - 1e-10};  // activity 2e-10 below 4: s = 1 + 1e-10
  const LpSolution clamped = link.recover(reduced);
  EXPECT_EQ(clamped.colValue[2], 1.0);
}

// Columns that the library's passes leave, with rows it cannot remove: a
// small transport-like program with a dominated route and an equality with
// a bounded slack.
LinearProgram chainLp() {
  //       x0  x1  x2  x3  x4  s
  // r0:    1   1   0   0   1  0   >= 3
  // r1:    0   0   1   1   1  0   >= 2
  // r2:    1   0   1   0   1  1   =  4
  // r3:    0   1   0   1   2  0   <= 6
  return lpOf({{1, 1, 0, 0, 1, 0}, {0, 0, 1, 1, 1, 0}, {1, 0, 1, 0, 1, 1}, {0, 1, 0, 1, 2, 0}},
              {3, 2, 4, -kInf}, {kInf, kInf, 4, 6}, {2, 3, 2.5, 1, 6, 0.5}, {0, 0, 0, 0, 0, 0},
              {kInf, kInf, kInf, kInf, 5, 3});
}

TEST(ExtendedSetting, ChainPostsolvesOntoTheOriginal) {
  const LinearProgram lp = chainLp();
  PresolveSettings settings;
  settings.extendedReductions = true;
  const PresolveOutcome out = presolveProblem(lp, settings);
  ASSERT_TRUE(out.hasReducedProblem());
  bool extendedRan = false;
  for (const std::string& line : out.messages)
    if (line.rfind("EXTEND: ", 0) == 0) extendedRan = true;
  EXPECT_TRUE(extendedRan);
  EXPECT_EQ(out.reducedColToOriginal.size(), static_cast<size_t>(out.reduced.numCols));
  EXPECT_EQ(out.reducedRowToOriginal.size(), static_cast<size_t>(out.reduced.numRows));
  LpSolution reduced;
  if (out.reduced.numCols > 0 || out.reduced.numRows > 0) {
    const SolveResult solved = solveWithClp(out.reduced);
    ASSERT_EQ(solved.status, SolveStatus::kOptimal) << solved.detail;
    reduced = solved.solution;
  }
  expectOptimalOnOriginal(lp, out.postsolver.recover(reduced));
}

// Without rounds and without scaling the stage is the library's call alone.
TEST(ExtendedSetting, NoRoundLeavesTheLibraryResult) {
  const LinearProgram lp = chainLp();
  PresolveSettings on, off;
  off.scaling = on.scaling = false;
  on.extendedReductions = true;
  on.extendedRounds = 0;
  const PresolveOutcome a = presolveProblem(lp, off), b = presolveProblem(lp, on);
  EXPECT_EQ(a.messages, b.messages);
  EXPECT_EQ(a.reduced.value, b.reduced.value);
  EXPECT_EQ(a.reduced.cost, b.reduced.cost);
  for (const std::string& line : a.messages) EXPECT_EQ(line.rfind("EXTEND", 0), std::string::npos);
}

TEST(ExtendedSetting, NegativeRoundsAreRejected) {
  PresolveSettings settings;
  settings.extendedReductions = true;
  settings.extendedRounds = -1;
  try {
    presolveProblem(chainLp(), settings);
    FAIL() << "accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "extended rounds must be 0 or more, got -1");
  }
}

// A first call whose elimination is withdrawn far over the limit (AGG: 41
// new nonzeros per eliminated variable against the preset's 6) has the call
// after the round run without it from the start; one just over the limit
// (SCAGR7: 7.2) lets that call try it again, since there it stays within
// the limit and removes more.  Either way the chain postsolves onto an
// optimum of the original.
struct WithdrawalCase {
  const char* model;
  bool staysWithdrawn;
};

class WithdrawnElimination : public ::testing::TestWithParam<WithdrawalCase> {};

TEST_P(WithdrawnElimination, StaysWithdrawnOnlyFarOverTheLimit) {
  const WithdrawalCase& c = GetParam();
  const std::string file = std::string(PRESOLVE_TEST_DATA_DIR) + "/netlib/" + c.model + ".mps.gz";
  LinearProgram lp;
  try {
    lp = readMpsFile(file);
  } catch (const std::exception&) {
    GTEST_SKIP() << "no model " << file;
  }
  PresolveSettings settings;
  applyPreset("extended", settings);
  const PresolveOutcome out = presolveProblem(lp, settings);
  ASSERT_TRUE(out.hasReducedProblem());
  EXPECT_TRUE(out.eliminationWithdrawn);
  EXPECT_EQ(out.fillIn > 9 * out.eliminated, c.staysWithdrawn);
  int rounds = 0, stays = 0;
  for (const std::string& line : out.messages) {
    if (line.rfind("EXTEND: ", 0) == 0 && line.find("dominated columns") != std::string::npos)
      ++rounds;
    if (line.rfind("EXTEND: the next calls run without the elimination", 0) == 0) ++stays;
  }
  EXPECT_EQ(rounds, 1);
  EXPECT_EQ(stays, c.staysWithdrawn ? 1 : 0);
  const SolveResult solved = solveWithClp(out.reduced);
  ASSERT_EQ(solved.status, SolveStatus::kOptimal) << solved.detail;
  expectOptimalOnOriginal(lp, out.postsolver.recover(solved.solution));
}

INSTANTIATE_TEST_SUITE_P(Netlib, WithdrawnElimination,
                         ::testing::Values(WithdrawalCase{"agg", true},
                                           WithdrawalCase{"scagr7", false}),
                         [](const ::testing::TestParamInfo<WithdrawalCase>& param) {
                           return std::string(param.param.model);
                         });

}  // namespace
}  // namespace presolve::toolkit
