// The extended reductions: each one on a tiny program that shows it, solved
// with Clp after the reduction and mapped back; the solution must be optimal
// on the original with an optimal basis (Clp needs no iteration from it).
// Then the whole chain through the C++ API.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "extended/extended_stage.h"
#include "tests/e2e/case_names.h"
#include "tests/e2e/dense_lp.h"
#include "tests/e2e/test_models.h"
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
  int doubletons = 0;
  int parallel = 0;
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

// The link's postsolve of `reduced` without its basis: values and duals
// alone, still optimal on `lp`, and no basis made up.
void expectOptimalWithoutBasis(const LinearProgram& lp, const extended::Link& link,
                               const LpSolution& reduced) {
  LpSolution bare = reduced;
  bare.colBasic.clear();
  bare.rowBasic.clear();
  const LpSolution noBasis = link.recover(bare);
  EXPECT_TRUE(noBasis.colBasic.empty());
  const CheckReport check = checkSolution(lp, noBasis, false);
  EXPECT_TRUE(isOptimalWithinTolerance(check))
      << "primal " << check.primalInfeasibility << " dual " << check.dualInfeasibility
      << " complementarity " << check.complementarity;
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
  EXPECT_EQ(link.counts().doubletonEquations, c.doubletons);
  EXPECT_EQ(link.counts().parallelColumns, c.parallel);
  EXPECT_EQ(link.output().numRows, c.lp.numRows - c.redundantRows - c.doubletons);
  EXPECT_EQ(link.output().numCols,
            c.lp.numCols - c.dominated - c.signDominated - c.slacks - c.doubletons - c.parallel);
  const SolveResult reduced = solveWithClp(link.output());
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal) << reduced.detail;
  expectOptimalOnOriginal(c.lp, link.recover(reduced.solution));
  // A solution of another size is refused: the last round may have no
  // library call after it to check the lengths first.
  LpSolution shorter = reduced.solution;
  shorter.rowDual.push_back(0.0);
  EXPECT_THROW(link.recover(shorter), std::invalid_argument);
  shorter = reduced.solution;
  if (!shorter.colValue.empty()) {
    shorter.colValue.pop_back();
    EXPECT_THROW(link.recover(shorter), std::invalid_argument);
  }
}

// Shorthand: dense rows, sides, costs, column bounds.
LinearProgram lpOf(const std::vector<std::vector<double>>& rows, const std::vector<double>& rl,
                   const std::vector<double>& ru, const std::vector<double>& cost,
                   const std::vector<double>& cl, const std::vector<double>& cu) {
  return denseLp(rows, rl, ru, cost, cl, cu);
}

// The same program with the maximisation flag (costs as the minimisation
// form has them).
LinearProgram maximized(LinearProgram lp) {
  lp.maximize = true;
  return lp;
}

INSTANTIATE_TEST_SUITE_P(
    Reductions, OneRound,
    ::testing::Values(
        // x1 is x0's column at a higher cost; x0 has no upper bound.
        ReductionCase{"parallel columns, different costs",
                      lpOf({{1, 1, 1}, {1, 1, -1}}, {4, -kInf}, {kInf, 2}, {2, 3, 1}, {0, 0, 0},
                           {kInf, 8, 3}),
                      0, 0, 0, 0, 0, 0, 1},
        // x1 = 2 x0 in two equality rows, cost 5 above 2 * 2.
        ReductionCase{"scaled parallel columns in equality rows",
                      lpOf({{1, 2, 1, 1}, {1, 2, -1, 1}}, {4, 1}, {4, 1}, {2, 5, 1, 1},
                           {0, 0, 0, 0}, {kInf, 3, 5, 5}),
                      0, 0, 0, 0, 0, 0, 1},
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
                      0, 1, 0, 0, 0, 0, 1},
        // Two identical columns: one stands for both, never both removed.
        ReductionCase{"identical columns",
                      lpOf({{1, 1}, {1, 1}}, {3, -kInf}, {kInf, 10}, {1, 1}, {0, 0}, {kInf, kInf}),
                      0, 0, 0, 0, 0, 0, 1},
        // x2 costs and only uses up a <= row: its reduced cost is >= 0.
        // Then x0 - x1 = 1 takes x0 out, x1 gets the upper bound 3.
        ReductionCase{
            "known reduced-cost sign",
            lpOf({{1, 1, 1}, {1, -1, 0}}, {-kInf, 1}, {5, 1}, {-1, -1, 1}, {0, 0, 0}, {4, 4, 4}), 0,
            1, 0, 0, 0, 1},
        // s is the bounded slack of the equality row, with a cost.
        ReductionCase{"equality slack with a cost",
                      lpOf({{1, 1, 2, 0}, {1, -1, 0, 1}}, {6, 0}, {6, 0}, {1, 3, 4, 0},
                           {0, 0, 0, -kInf}, {10, 10, 1, kInf}),
                      0, 0, 1},
        // A negative coefficient and no upper bound: the row becomes one-sided.
        // Then x0 - x1 = -2 takes x0 out, x1 gets the lower bound 2.
        ReductionCase{"equality slack, one-sided",
                      lpOf({{1, 2, -1}, {1, -1, 0}}, {4, -2}, {4, -2}, {1, 1, -0.5}, {0, 0, 1},
                           {10, 10, kInf}),
                      0, 0, 1, 0, 0, 1},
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
                      0, 0, 0, 0, 1},
        // x2 <= x0 through r1 and x0 <= 4 through r0: x2 + x3 <= 10 cannot
        // bind with x3 <= 5, found through the chain of the two equality
        // rows (each alone bounds nothing).  Maximising x2 leaves x1, x4
        // and x5 at zero.  Then x1 and x5 are the equality rows' slacks, x3
        // (in no row left) goes to its upper bound and x4 is dominated.
        ReductionCase{"redundant row through a chain of equalities",
                      lpOf({{1, 1, 0, 0, 1, 0}, {-1, 0, 1, 0, 0, 1}, {0, 0, 1, 1, 0, 0}},
                           {4, 0, -kInf}, {4, 0, 10}, {0, 1, -1, -1, 0.5, 0}, {0, 0, 0, 0, 0, 0},
                           {kInf, kInf, kInf, 5, kInf, kInf}),
                      1, 1, 2, 1, 0},
        // s in [0, 5] is the slack of r0: -1 <= x0 + x1 + x2 <= 4, whose
        // lower side the columns' bounds meet, so r0 is a <= row.  x2 then
        // only uses up r0 and relaxes r1: its reduced cost is >= 0.
        ReductionCase{"equality slack leaves a side the columns meet",
                      lpOf({{1, 1, 1, 1}, {1, 2, -1, 0}}, {4, 1}, {4, kInf}, {1, 1, 0, 0},
                           {0, 0, 0, 0}, {10, 10, 10, 5}),
                      0, 1, 1, 0, 1},
        // x0 + x1 - s = 1, s in [0, 3]: 1 <= x0 + x1 <= 4, and the columns'
        // bounds reach 4 at most, so only the >= side stays (and x0 has a
        // known reduced-cost sign).  Both columns go to their upper bounds:
        // the row's activity is on the dropped side and s on its upper
        // bound, basic.
        ReductionCase{
            "equality slack at the side that was dropped",
            lpOf({{1, 1, -1}, {1, -1, 0}}, {1, -1}, {1, kInf}, {-1, -2, 0.5}, {0, 0, 0}, {2, 2, 3}),
            0, 1, 1, 0, 1},
        // Parallel columns (found by hashing, whatever the rows' sides).
        // x1 is x0's column at a higher cost in a ranged and a >= row.
        ReductionCase{
            "parallel columns in a ranged row",
            lpOf({{1, 1, 1}, {2, 2, -1}}, {2, 1}, {8, kInf}, {1, 1.5, -1}, {0, 0, 0}, {kInf, 3, 4}),
            0, 0, 0, 0, 0, 0, 1},
        // The same, maximising.
        ReductionCase{"parallel columns, maximisation",
                      maximized(lpOf({{1, 1, 1}, {2, 2, -1}}, {2, 1}, {8, kInf}, {1, 1.5, -1},
                                     {0, 0, 0}, {kInf, 3, 4})),
                      0, 0, 0, 0, 0, 0, 1},
        // x1 = -2 x0 in an equality and a >= row; x0 is free, so x1 goes to
        // its lower bound when c1 >= -2 c0 (-1 >= -2).  The equality is then
        // a doubleton that takes x0 out.
        ReductionCase{"parallel columns, negative factor, free partner",
                      lpOf({{1, -2, 1}, {1, -2, -1}}, {1, -2}, {kInf, -2}, {1, -1, 1},
                           {-kInf, 0, 0}, {kInf, 4, 5}),
                      0, 0, 0, 0, 0, 1, 1},
        // x1 is the cheaper one and bounded above; x0 has no lower bound:
        // x1 goes to its upper bound, where the original's optimum has it
        // (then the equality is a doubleton).
        ReductionCase{"parallel columns, fixed at an active upper bound",
                      lpOf({{1, 1, 1}, {1, 1, 2}}, {-kInf, 4}, {5, 4}, {-1, -2, 1}, {-kInf, 0, 0},
                           {10, 3, 10}),
                      0, 0, 0, 0, 0, 1, 1},
        // x1 = 2 x0 at the same cost per unit: a tie, and either column
        // carries the optimum; the other sits at zero with a zero reduced
        // cost.  x2 is then the slack of the equality row.
        ReductionCase{"parallel columns, equal cost per unit",
                      lpOf({{1, 2, 1, -1}, {1, 2, 0, 1}}, {2, 1}, {2, kInf}, {1, 2, 0.5, 0.25},
                           {0, 0, 0, 0}, {kInf, kInf, 10, 10}),
                      0, 0, 1, 0, 0, 0, 1},
        // The same tie with bounds of 1e11: fixing x0 at -1e11 would have
        // x1 take up 1e11 + 3 and the objective cancel terms of that size
        // (the optimum came back 20 off); a tie fixes nothing that far out.
        ReductionCase{
            "parallel columns, equal cost per unit, far bound",
            lpOf({{1, 1}, {1, 1}}, {3, -kInf}, {kInf, 10}, {1, 1}, {-1e11, 0}, {1e11, kInf}), 0, 0,
            0},
        // x0 dominates x1 (it fills the >= row as well and uses less of the
        // <= row) at the same cost: a tie again, and x1's lower bound is
        // -1e11.
        ReductionCase{
            "dominated at equal cost, far bound",
            lpOf({{1, 1}, {1, 2}}, {3, -kInf}, {kInf, 20}, {1, 1}, {0, -1e11}, {kInf, 1e11}), 0, 0,
            0},
        // x0 - 4e-9 x2 <= -8e-9 with x0 >= 0 implies x2 >= 2, which would
        // make -x2 <= -2 redundant; but a solver meets the first row within
        // its tolerance with x2 far below 2.  No bound through an entry a
        // thousandth of the row's largest or less: nothing goes.
        ReductionCase{"implied bound through a tiny entry",
                      lpOf({{0, 0, -1}, {-4, -2, 0}, {1, 0, -4e-9}, {0, 5, 0}},
                           {-kInf, -kInf, -4.000000008, -kInf}, {-2, 10, -8.0000002e-9, -20},
                           {0, 0, 0}, {0, -kInf, -kInf}, {kInf, kInf, kInf}),
                      0, 0, 0},
        // x0 is x1's column at a higher cost; x1 in turn is dominated by
        // x2, which fills the >= row as well and uses less of the <= row:
        // x0 leans on x1, which is fixed later on the strength of x2.
        ReductionCase{"parallel partner dominated later",
                      lpOf({{1, 1, 1}, {1, 1, 0.5}}, {3, -kInf}, {kInf, 10}, {3, 2, 1.5}, {0, 0, 0},
                           {kInf, kInf, kInf}),
                      1, 0, 0, 0, 0, 0, 1},
        // Not parallel enough: a partner bounded where it would have to
        // take over (x0 <= 5), one entry that differs, a factor of 1e4.
        ReductionCase{
            "parallel columns, partner bounded",
            lpOf({{1, 1, 1}, {1, 1, -1}}, {4, 1}, {4, 1}, {1, 2, 1}, {0, 0, 0}, {5, 3, 5}), 0, 0,
            0},
        ReductionCase{
            "nearly parallel columns",
            lpOf({{1, 1, 1}, {1, 1.001, -1}}, {4, 1}, {4, 1}, {1, 2, 1}, {0, 0, 0}, {kInf, 3, 5}),
            0, 0, 0},
        ReductionCase{
            "parallel columns, factor out of range",
            lpOf({{1, 1e4, 1}, {1, 1e4, -1}}, {4, 1}, {4, 1}, {1, 2e4, 1}, {0, 0, 0}, {kInf, 3, 5}),
            0, 0, 0}),
    CaseNameFromWhat());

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

// Doubleton equations whose substitution moves x_j's bounds onto x_k.  Each
// program is built so that Clp's optimum of the reduced one puts x_k where
// the case needs it: basic or at a bound of its own (x_j comes back basic),
// or at a bound that x_j gave it (x_j comes back nonbasic at its bound and
// x_k basic).
struct DoubletonCase {
  const char* what;
  LinearProgram lp;
  int removedCol, keptCol;
  bool keptAtBoundFromRemoved;
};

class Doubleton : public ::testing::TestWithParam<DoubletonCase> {};

TEST_P(Doubleton, SubstitutesAndPostsolvesExactly) {
  const DoubletonCase& c = GetParam();
  const extended::Link link(c.lp);
  ASSERT_EQ(link.counts().doubletonEquations, 1) << link.summary();
  EXPECT_EQ(link.removed(), 1) << link.summary();
  ASSERT_EQ(link.output().numRows, c.lp.numRows - 1);
  ASSERT_EQ(link.output().numCols, c.lp.numCols - 1);
  const SolveResult reduced = solveWithClp(link.output());
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal) << reduced.detail;
  const LpSolution full = link.recover(reduced.solution);
  expectOptimalOnOriginal(c.lp, full);
  const double removedValue = full.colValue[c.removedCol];
  if (c.keptAtBoundFromRemoved) {
    EXPECT_EQ(full.colBasic[c.removedCol], 0);
    EXPECT_EQ(full.colBasic[c.keptCol], 1);
    EXPECT_TRUE(removedValue == c.lp.colLower[c.removedCol] ||
                removedValue == c.lp.colUpper[c.removedCol])
        << removedValue;
  } else {
    EXPECT_EQ(full.colBasic[c.removedCol], 1);
  }
  // Without a basis: values and duals alone, still optimal.
  expectOptimalWithoutBasis(c.lp, link, reduced.solution);
}

INSTANTIATE_TEST_SUITE_P(
    Reductions, Doubleton,
    ::testing::Values(
        // r0: x0 + x1 = 4 with x0 in [0, 3] gives x1 [1, 4]; x1 + x2 >= 3
        // binds with x1 = 3 basic.  (x0 + x2 <= 6 keeps x0 from being the
        // equality's slack.)
        DoubletonCase{"kept column basic",
                      lpOf({{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, {4, 3, -kInf}, {4, kInf, 6},
                           {0, 1, 2}, {0, 0, 0}, {3, 10, 5}),
                      0, 1, false},
        // x0 in [0, 10], x1 in [0, 4]: x0 is implied free, no bound moves.
        DoubletonCase{"no bound moves",
                      lpOf({{1, 1, 0}, {0, 1, 1}, {1, 0, -1}}, {4, 3, -3}, {4, kInf, kInf},
                           {0, 1, 2}, {0, 0, 0}, {10, 4, 5}),
                      0, 1, false},
        // The same rows; -x1 pushes x1 to 4, the bound from x0 = 0.
        DoubletonCase{"kept column at a bound from the removed one",
                      lpOf({{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}, {4, 3, -kInf}, {4, kInf, 6},
                           {0, -1, 1}, {0, 0, 0}, {3, 10, 5}),
                      0, 1, true},
        // 2 x0 - x1 = 1, x0 in [0, 3]: x1 in [-1, 5] instead of [-5, 10];
        // maximising 0.1 x0 + x1 + x2 under x1 + x2 <= 8 puts x1 at 5, x0 at 3.
        DoubletonCase{"maximisation, negative coefficient",
                      maximized(lpOf({{2, -1, 0}, {0, 1, 1}, {1, 0, -1}}, {1, -kInf, -kInf},
                                     {1, 8, 2}, {0.1, 1, 1}, {0, -5, 0}, {3, 10, 4})),
                      0, 1, true},
        // x0 - x1 = 0 bounds the free x1 by [1, 3]; it goes to 1.
        DoubletonCase{"free kept column",
                      lpOf({{1, -1, 0}, {0, 1, 1}, {1, 0, 1}}, {0, 2, -kInf}, {0, kInf, 8},
                           {0, 2, 1}, {1, -kInf, 0}, {3, kInf, 10}),
                      0, 1, true},
        // x0 + x1 = 4 and x0 + x2 >= 2: x1 enters the second row
        // (-x1 + x2 >= -2); x1 + x3 >= 1 makes x1 the longer column.
        DoubletonCase{"fill where the kept column was absent",
                      lpOf({{1, 1, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}}, {4, 2, 1}, {4, kInf, kInf},
                           {1, 0, 2, 1}, {0, 0, 0, 0}, {3, 10, 10, 10}),
                      0, 1, false},
        // x0 + x1 = 4 in x0 + x1 + x2 >= 5: both entries cancel, x2 >= 1;
        // x1 goes to 4, the bound from x0 = 0.
        DoubletonCase{"entries that cancel",
                      lpOf({{1, 1, 0}, {1, 1, 1}, {0, 1, -1}}, {4, 5, -kInf}, {4, kInf, 3.5},
                           {0, -1, 1}, {0, 0, 0}, {3, 10, 5}),
                      0, 1, true}),
    CaseNameFromWhat());

// Substitutions cascade: x0 - x1 = 0 and x1 - 2 x2 = 0 leave x2 for three
// columns, with the bounds of all of them.  x2 is pushed up to the bound
// that x0 gave it through x1, to the one x1 gave it, or to its own.
TEST(Doubleton, ChainsWithinARound) {
  struct Bounds {
    double x0Upper, x1Upper;
    bool x0AtBound;
  };
  for (const Bounds& bounds :
       {Bounds{1.5, 10, true}, Bounds{10, 2.2, false}, Bounds{10, 10, false}}) {
    //            x0  x1  x2  x3
    // r0:         1  -1   0   0  = 0
    // r1:         0   1  -2   0  = 0
    // r2:         1   1   1   1 <= 6.5
    // r3:         0   0   1  -1 >= -4
    LinearProgram lp = lpOf({{1, -1, 0, 0}, {0, 1, -2, 0}, {1, 1, 1, 1}, {0, 0, 1, -1}},
                            {0, 0, -kInf, -4}, {0, 0, 6.5, kInf}, {0, 0, -3, -0.5}, {0, 0, 0, 0},
                            {bounds.x0Upper, bounds.x1Upper, 1.25, 10});
    const extended::Link link(lp);
    EXPECT_EQ(link.counts().doubletonEquations, 2) << link.summary();
    ASSERT_EQ(link.output().numCols, 2);
    const SolveResult reduced = solveWithClp(link.output());
    ASSERT_EQ(reduced.status, SolveStatus::kOptimal) << reduced.detail;
    const LpSolution full = link.recover(reduced.solution);
    expectOptimalOnOriginal(lp, full);
    EXPECT_EQ(full.colBasic[0] == 0, bounds.x0AtBound) << bounds.x0Upper;
  }
}

// A pivot far below the other entry is refused, and so is a kept entry far
// below the pivot (x_j's bounds would reach x_k magnified); so is a
// substitution whose new coefficient cancels to a tiny magnitude, or that
// leaves a row only entries far below the ones that cancelled.
TEST(Doubleton, RefusesIllConditionedSubstitutions) {
  // 1e-3 x0 + x1 = 1: neither column goes.
  const LinearProgram tiny = lpOf({{1e-3, 1, 0}, {0, 1, 1}, {1, 0, -1}}, {1, 3, -3},
                                  {1, kInf, kInf}, {0, 1, 2}, {0, 0, 0}, {10, 10, 5});
  EXPECT_EQ(extended::Link(tiny).counts().doubletonEquations, 0);
  // 0.05 x0 + x1 = 1 is fine either way.
  LinearProgram fine = tiny;
  fine.value[0] = 0.05;
  EXPECT_EQ(extended::Link(fine).counts().doubletonEquations, 1);
  // x0 - x1 = 0 and x0 + (-1 + 1e-8) x1 >= -1: either way the second row
  // keeps a coefficient of 1e-8.
  const LinearProgram cancel =
      lpOf({{1, -1}, {1, -1 + 1e-8}}, {0, -1}, {0, kInf}, {1, 1}, {0, 0}, {10, 10});
  EXPECT_EQ(extended::Link(cancel).counts().doubletonEquations, 0);
  // x0 + x1 = 1 and x0 + x1 + 1e-9 x2 = 1 + 1e-9: the second row would be
  // left with 1e-9 x2 alone.
  const LinearProgram scale = lpOf({{1, 1, 0}, {1, 1, 1e-9}, {0, 1, 1}}, {1, 1 + 1e-9, -kInf},
                                   {1, 1 + 1e-9, 5}, {1, 0.5, -1}, {0, 0, 0}, {10, 10, 10});
  EXPECT_EQ(extended::Link(scale).counts().doubletonEquations, 0);
  LinearProgram wide = scale;  // the same with 0.01 x2 is substituted
  wide.value[wide.colStart[2]] = 0.01;
  wide.rowLower[1] = wide.rowUpper[1] = 1.01;
  EXPECT_EQ(extended::Link(wide).counts().doubletonEquations, 1);
}

// What an exact cancellation leaves is rounding, and the next library call
// must not see it: 0.1 x0 + x1 = 0.3 with x0 <= 3 bounds x1 below by
// (0.3 - 0.1 * 3) / 1 = -5.6e-17 in floating point, and 3 x0 + x2 >= 9 moves
// to -30 x1 + x2 >= 9 - 3 * 0.3 / 0.1 = 1.8e-15.  Both are 0.  (A bound of
// 9e-16 for 0 left by a chain of these led the row activity check of the
// next call to an optimum 2e-5 worse.)
TEST(Doubleton, CancelledBoundsAndSidesAreZero) {
  //            x0  x1  x2
  // r0:       0.1   1   0  = 0.3
  // r1:         3   0   1 >= 9
  // r2:         0   1   1 <= 5
  const LinearProgram lp = lpOf({{0.1, 1, 0}, {3, 0, 1}, {0, 1, 1}}, {0.3, 9, -kInf},
                                {0.3, kInf, 5}, {0, 1, 1}, {0, -5, 0}, {3, 5, 10});
  const extended::Link link(lp);
  ASSERT_EQ(link.counts().doubletonEquations, 1) << link.summary();
  ASSERT_EQ(link.colMap(), (std::vector<int>{1, 2}));
  const LinearProgram& out = link.output();
  EXPECT_EQ(out.colLower[0], 0.0);
  EXPECT_EQ(out.colUpper[0], 0.3);
  ASSERT_EQ(link.rowMap(), (std::vector<int>{1, 2}));
  EXPECT_EQ(out.rowLower[0], 0.0);
  const SolveResult reduced = solveWithClp(out);
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal) << reduced.detail;
  expectOptimalOnOriginal(lp, link.recover(reduced.solution));
}

// The slack is set from its row and kept within its bounds; a status that
// calls the row nonbasic does not move it to a bound when the row's activity
// lies inside (postsolve may derive such statuses from values).
TEST(OneRound, SlackFollowsTheRowNotItsStatus) {
  // r0: x0 + x1 + 2 s = 6, s in [0, 1]; r1: x0 - x1 = 0, a doubleton
  // equation that substitutes x0 out (x1 stands for both).
  const LinearProgram lp =
      lpOf({{1, 1, 2}, {1, -1, 0}}, {6, 0}, {6, 0}, {1, 1, 0}, {0, 0, 0}, {10, 10, 1});
  const extended::Link link(lp);
  ASSERT_EQ(link.counts().equalitySlacks, 1);
  ASSERT_EQ(link.counts().doubletonEquations, 1);
  ASSERT_EQ(link.output().numCols, 1);
  ASSERT_EQ(link.output().numRows, 1);
  LpSolution reduced;
  reduced.colValue = {2.5};  // x0 = x1 = 2.5, r0's activity 5: s = 0.5
  reduced.reducedCost = {0};
  reduced.rowDual = {0};
  reduced.colBasic = {1};
  reduced.rowBasic = {0};
  const LpSolution full = link.recover(reduced);
  EXPECT_DOUBLE_EQ(full.colValue[0], 2.5);
  EXPECT_DOUBLE_EQ(full.colValue[2], 0.5);
  EXPECT_EQ(full.colBasic[2], 0);
  EXPECT_EQ(full.rowBasic[0], 0);
  EXPECT_LE(checkSolution(lp, full, false).primalInfeasibility, 1e-15);
  // A row activity just outside the reduced row's range: the slack stays
  // on its bound and the row keeps the residual.
  reduced.colValue = {2.0 - 1e-10};  // activity 2e-10 below 4: s = 1 + 1e-10
  const LpSolution clamped = link.recover(reduced);
  EXPECT_EQ(clamped.colValue[2], 1.0);
}

// A nonbasic slack sits on its bound when its row's terms cancel values
// far larger than the bound: here columns near 6.7e9 leave the slack's
// value 9.5e-7 off its bound of 0 by rounding alone, which a tolerance
// taken from the bound kept, and the column was nonbasic off its bounds.
TEST(OneRound, NonbasicSlackSitsOnItsBoundBesideCancellingTerms) {
  const double big = 1e10;
  //        x0  x1    x2  x3  x4 s=x5 x6  x7  x8  x9
  const LinearProgram lp =
      lpOf({{0, 0, -0.5, 0, 1, 0, -2, 0, 0, 4},
            {0, -1, -2, -1, 2, 0, 0, 0, 0, 0},
            {0, 0, -0.5, 0, -1, 0, 0, 2, 0, 0},
            {0, 0, -1, 1, 0, 1, 1, 0, -1, 0},
            {-2, -3, 0, 0, 1, 0, 0, 0, 0, 0}},
           {-10.75, -15, 2.25, 2.5, -kInf}, {-7.75, -12, 2.25, 2.5, -14},
           {0, 2, -1, 0, -4, 0, 0, -1, 0, 0.5}, {0, -kInf, -kInf, 0, -kInf, 0, 0, 0, 0, -kInf},
           {big, kInf, 3, kInf, 2, 4, big, 0, kInf, 3});
  const extended::Link link(lp);
  ASSERT_EQ(link.counts().equalitySlacks, 1) << link.summary();
  const SolveResult reduced = solveWithClp(link.output());
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal) << reduced.detail;
  const LpSolution full = link.recover(reduced.solution);
  for (int j = 0; j < lp.numCols; ++j) {
    if (full.colBasic[j]) continue;
    EXPECT_TRUE(full.colValue[j] == lp.colLower[j] || full.colValue[j] == lp.colUpper[j])
        << "column " << j << " nonbasic at " << full.colValue[j];
  }
  expectOptimalOnOriginal(lp, full);
}

// Implied-free columns substituted out through an equality row of three or
// more entries.  Every column has two entries or more (singletons are the
// library's), so that only this reduction applies; the substituted columns
// have no cost (a column with one is not substituted); `removedCol` must
// come back basic and the equality row nonbasic.
struct FreeColumnCase {
  const char* what;
  LinearProgram lp;
  int substitutions;
  std::vector<int> removedCols;
};

class FreeColumn : public ::testing::TestWithParam<FreeColumnCase> {};

TEST_P(FreeColumn, SubstitutesAndPostsolvesExactly) {
  const FreeColumnCase& c = GetParam();
  const extended::Link link(c.lp);
  ASSERT_EQ(link.counts().freeColumnSubstitutions, c.substitutions) << link.summary();
  EXPECT_EQ(link.removed(), c.substitutions) << link.summary();
  ASSERT_EQ(link.output().numRows, c.lp.numRows - c.substitutions);
  ASSERT_EQ(link.output().numCols, c.lp.numCols - c.substitutions);
  for (const int j : c.removedCols)
    EXPECT_EQ(std::count(link.colMap().begin(), link.colMap().end(), j), 0) << j;
  const SolveResult reduced = solveWithClp(link.output());
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal) << reduced.detail;
  const LpSolution full = link.recover(reduced.solution);
  expectOptimalOnOriginal(c.lp, full);
  for (const int j : c.removedCols) EXPECT_EQ(full.colBasic[j], 1) << j;
  expectOptimalWithoutBasis(c.lp, link, reduced.solution);
}

INSTANTIATE_TEST_SUITE_P(
    Reductions, FreeColumn,
    ::testing::Values(
        // r0: x0 + x1 + x2 = 4 takes the free x0 out; r1 gets -2 x1 and a
        // new entry -x2.
        FreeColumnCase{
            "free column, three entries, fill",
            lpOf({{1, 1, 1, 0}, {1, -1, 0, 1}, {0, 1, 1, 1}, {0, 0, 1, 1}}, {4, 1, -kInf, 1},
                 {4, kInf, 6, kInf}, {0, -1, 1, 2}, {-kInf, 0, 0, 0}, {kInf, 10, 10, 10}),
            1,
            {0}},
        // r0: x0 + x1 + x2 + x3 = 10 with x1..x3 in [0, 3] keeps x0 in
        // [1, 10], inside its own [0, 20].
        FreeColumnCase{"implied free by its own row, four entries",
                       lpOf({{1, 1, 1, 1}, {1, 0, 2, -1}, {0, 1, -1, 1}}, {10, -kInf, 1},
                            {10, 14, kInf}, {0, -1, 2, 0.5}, {0, 0, 0, 0}, {20, 3, 3, 3}),
                       1,
                       {0}},
        // x0 in [0, 5] is not bounded by r0 (x0 + x1 - x2 = 2), but by
        // x0 + x3 <= 4 and x0 - x3 >= 0.5 (x3 >= 0).
        FreeColumnCase{
            "implied free by other rows",
            lpOf({{1, 1, -1, 0}, {1, 0, 0, 1}, {1, 0, 0, -1}, {0, 1, 1, 1}}, {2, -kInf, 0.5, 1},
                 {2, 4, kInf, 7}, {0, 1, 1, 2}, {0, 0, 0, 0}, {5, 10, 10, 10}),
            1,
            {0}},
        // The first program maximised, with other costs.
        FreeColumnCase{"maximisation",
                       maximized(lpOf({{1, 1, 1, 0}, {1, -1, 0, 1}, {0, 1, 1, 1}, {0, 0, 1, 1}},
                                      {4, 1, -kInf, 1}, {4, kInf, 6, kInf}, {0, -2, 1, 1},
                                      {-kInf, 0, 0, 0}, {kInf, 10, 10, 10})),
                       1,
                       {0}},
        // Substituting the free x0 out of r0 would put x1..x3 into r1..r3
        // (nine new entries for seven removed): skipped.  x5 through r4
        // adds three entries to r5 and removes five: made.
        FreeColumnCase{
            "only the substitution that removes nonzeros",
            lpOf({{1, 1, 1, 1, 0, 0, 0},
                  {1, 0, 0, 0, 1, 0, 1},
                  {1, 0, 0, 0, -1, 0, 0},
                  {1, 0, 0, 0, 1, 0, 0},
                  {0, 1, -1, 1, 0, 1, 0},
                  {0, 0, 0, 0, 0, 1, 1}},
                 {4, -kInf, 1, 2, 1, -3}, {4, 8, kInf, kInf, 1, kInf}, {0, 2, 1, 3, 1, 0, 1},
                 {-kInf, 0, 0, 0, 0, -kInf, 0}, {kInf, 10, 10, 10, 10, kInf, 10}),
            1,
            {5}},
        // Two free columns, x0 through r0 and x3 through r1, share r2; the
        // second substitution reads r2 as the first left it.
        FreeColumnCase{"cascade through a shared row",
                       lpOf({{1, 1, 1, 0, 0}, {0, 1, 0, 1, 1}, {1, 0, 1, 1, 1}, {0, 1, 1, 0, 1}},
                            {4, 3, 2, -kInf}, {4, 3, kInf, 8}, {0, 2, -1, 0, -2},
                            {-kInf, 0, 0, -kInf, 0}, {kInf, 10, 10, kInf, 10}),
                       2,
                       {0, 3}}),
    CaseNameFromWhat());

// Substitutions that the numerics or the bounds refuse: a pivot below a
// hundredth of its row's largest entry; an entry of the row or of the
// column below 1e-4 of the pivot (it would reach the other rows as a tiny
// coefficient, or add a tiny multiple of the row to another); an entry of
// the column above 1000 times the pivot (as large a multiple); a new
// coefficient that cancels to 1e-8 of its terms; a row side of 1e-7 that
// the substitution would move by 4 (it would live on only in the last
// digits), or one that it cancels to 1e-8 (an exact cancellation is 0 and
// fine); a column whose bounds no row implies; and a column with a cost.
TEST(FreeColumn, RefusesUnsoundSubstitutions) {
  // x0 free; r0: pivot x0 + entry x1 + x2 = 4, r1: inOther x0 + (entry
  // inOther + cancel) x1 + inOther x2 >= side, r2 keeps the columns in two
  // rows.
  auto base = [](double pivot, double entry, double inOther, double cancel, double side) {
    return lpOf({{pivot, entry, 1}, {inOther, entry * inOther + cancel, inOther}, {0, 1, -1}},
                {4, side, -2}, {4, kInf, 2}, {0, 2, 1}, {-kInf, 0, 0}, {kInf, 10, 10});
  };
  struct Case {
    double pivot, entry, inOther, cancel, side;
    int substitutions;
  };
  for (const Case& c :
       {Case{1, 1, 1, 0.5, 1, 1}, Case{1e-3, 1, 1, 0.5, 1, 0}, Case{1, 1e-5, 1, 1, 1, 0},
        Case{1, 1e-3, 1, 1, 1, 1}, Case{1, 1, 1e-5, 0.5, 1, 0}, Case{1, 1, 1e-3, 0.5, 1e-3, 1},
        Case{1, 1, 1, 1e-8, 1, 0}, Case{1, 1, 1, 0.5, 1e-7, 0}, Case{1, 1, 1, 0.5, 1e-4, 1},
        Case{1, 1, 1, 0.5, 4 + 1e-8, 0}, Case{1, 1, 1, 0.5, 4, 1}, Case{1, 1, 500, 10, 1, 1},
        Case{1, 1, 2000, 10, 1, 0}})
    EXPECT_EQ(extended::Link(base(c.pivot, c.entry, c.inOther, c.cancel, c.side))
                  .counts()
                  .freeColumnSubstitutions,
              c.substitutions)
        << "pivot " << c.pivot << " entry " << c.entry << " in the other row " << c.inOther
        << " cancel " << c.cancel << " side " << c.side;
  LinearProgram bounded = base(1, 1, 1, 0.5, 1);
  bounded.colLower[0] = 0;  // r0 leaves x0 in [-16, 4], r1 in [-19, inf)
  EXPECT_EQ(extended::Link(bounded).counts().freeColumnSubstitutions, 0);
  LinearProgram costed = base(1, 1, 1, 0.5, 1);
  costed.cost[0] = 1;  // its cost would spread over r0's columns
  EXPECT_EQ(extended::Link(costed).counts().freeColumnSubstitutions, 0);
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

// The stage's lines reach the live callback as the library's do, in the
// order of the outcome's lines (the command line prints only the former).
TEST(ExtendedSetting, StageLinesReachTheCallback) {
  PresolveSettings settings;
  settings.extendedReductions = true;
  std::vector<std::string> live;
  settings.onMessage = [&live](const char* line) { live.emplace_back(line); };
  const PresolveOutcome out = presolveProblem(chainLp(), settings);
  EXPECT_EQ(live, out.messages);
  EXPECT_TRUE(std::any_of(live.begin(), live.end(),
                          [](const std::string& line) { return line.rfind("EXTEND: ", 0) == 0; }));
}

// The lines the API adds to the library's reach the callback too: the
// stage's line for a program it leaves alone, and the line of a verdict
// that was withdrawn (whose run's lines follow the first run's, so only the
// last lines are compared there).
TEST(ExtendedSetting, AddedLinesReachTheCallback) {
  struct Case {
    const char* what;
    LinearProgram lp;
    bool extended;
    bool allLinesEqual;
    const char* lastLine;  // its start
  };
  LinearProgram integer = chainLp();
  integer.isInteger.assign(static_cast<size_t>(integer.numCols), 0);
  integer.isInteger[1] = 1;
  const std::string here = __FILE__;
  const std::string falseVerdict = here.substr(0, here.find_last_of('/')) +
                                   "/fixtures/seed10433_elimination_false_infeasible.mps";
  const LinearProgram withdrawn = readMpsFile(falseVerdict);
  const Case cases[] = {
      {"integer columns", integer, true, true, "EXTEND: skipped"},
      {"verdict withdrawn", withdrawn, false, false, "Presolve found the program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PresolveSettings settings;
    settings.extendedReductions = c.extended;
    std::vector<std::string> live;
    settings.onMessage = [&live](const char* line) { live.emplace_back(line); };
    const PresolveOutcome out = presolveProblem(c.lp, settings);
    ASSERT_FALSE(live.empty());
    ASSERT_FALSE(out.messages.empty());
    EXPECT_EQ(live.back(), out.messages.back());
    EXPECT_EQ(out.messages.back().rfind(c.lastLine, 0), 0u) << out.messages.back();
    if (c.allLinesEqual) {
      EXPECT_EQ(live, out.messages);
    }
  }
}

// A host that throws from its callback (to cancel) ends presolveProblem
// with its exception at whichever line it throws, in the stage's later
// library calls as in the first; the stage does not take it for a failed
// call and go on.
TEST(ExtendedSetting, CallbackExceptionReachesTheHostAtEveryLine) {
  PresolveSettings settings;
  settings.extendedReductions = true;
  size_t total = 0;
  settings.onMessage = [&total](const char*) { ++total; };
  presolveProblem(chainLp(), settings);
  ASSERT_GT(total, 0u);
  for (size_t at = 1; at <= total; ++at) {
    SCOPED_TRACE("line " + std::to_string(at));
    size_t seen = 0;
    settings.onMessage = [&seen, at](const char*) {
      if (++seen == at) throw std::runtime_error("cancelled");
    };
    EXPECT_THROW(presolveProblem(chainLp(), settings), std::runtime_error);
  }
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

// The library call after a round runs where it may find something: after
// a round that substituted columns out (PILOT, TUFF: implied-free columns;
// SCAGR7: doubleton equations) unless it removed less than a 500th of the
// nonzeros, after one that only fixed columns and dropped rows or sides
// where it removed at least a twentieth and left a row of at most one
// entry (AGG, SCTAP1), not where it left none (FIT1P, STANDATA) nor below
// a twentieth (BOEING1, GROW7, SIERRA).  The call never runs the
// elimination again, whether the first call kept it (PILOT) or withdrew it
// (AGG, SCAGR7).  Either way the chain postsolves onto an optimum of the
// original.
struct CallAfterRoundCase {
  const char* model;
  bool callAfter;
};

class CallAfterRound : public ::testing::TestWithParam<CallAfterRoundCase> {};

TEST_P(CallAfterRound, RunsWhereTheRoundLeftItSomethingAndWithoutTheElimination) {
  const CallAfterRoundCase& c = GetParam();
  const std::string file = std::string(PRESOLVE_TEST_DATA_DIR) + "/netlib/" + c.model + ".mps.gz";
  LinearProgram lp;
  if (!loadModel(file, lp)) GTEST_SKIP() << "no model " << file;
  PresolveSettings settings;
  applyPreset("extended", settings);
  const PresolveOutcome out = presolveProblem(lp, settings);
  ASSERT_TRUE(out.hasReducedProblem());
  int rounds = 0, callsAfter = 0, eliminationsAfter = 0, noCall = 0;
  for (const std::string& line : out.messages) {
    if (line.rfind("EXTEND: ", 0) == 0 && line.find("dominated columns") != std::string::npos)
      ++rounds;
    if (rounds == 0) continue;
    if (line == "Process: presolv") ++callsAfter;
    if (line.find("row/cols eliminated") != std::string::npos) ++eliminationsAfter;
    if (line == "EXTEND: no further presolve call after this round") ++noCall;
  }
  EXPECT_EQ(rounds, 1);
  EXPECT_EQ(callsAfter, c.callAfter ? 1 : 0);
  EXPECT_EQ(noCall, c.callAfter ? 0 : 1);
  EXPECT_EQ(eliminationsAfter, 0);
  const SolveResult solved = solveWithClp(out.reduced);
  ASSERT_EQ(solved.status, SolveStatus::kOptimal) << solved.detail;
  expectOptimalOnOriginal(lp, out.postsolver.recover(solved.solution));
}

// A scaled chain (the extended reductions with the library's scaling)
// keeps the call after every round that removed a 500th of the nonzeros:
// BOEING1's round, which substitutes nothing, is followed by one there.
TEST(CallAfterRound, ScaledChainKeepsTheCallAfterASmallRound) {
  const std::string file = std::string(PRESOLVE_TEST_DATA_DIR) + "/netlib/boeing1.mps.gz";
  LinearProgram lp;
  if (!loadModel(file, lp)) GTEST_SKIP() << "no model " << file;
  PresolveSettings settings;
  settings.extendedReductions = true;
  const PresolveOutcome out = presolveProblem(lp, settings);
  ASSERT_TRUE(out.hasReducedProblem());
  EXPECT_EQ(std::count(out.messages.begin(), out.messages.end(),
                       "EXTEND: no further presolve call after this round"),
            0);
  const SolveResult solved = solveWithClp(out.reduced);
  ASSERT_EQ(solved.status, SolveStatus::kOptimal) << solved.detail;
  expectOptimalOnOriginal(lp, out.postsolver.recover(solved.solution));
}

INSTANTIATE_TEST_SUITE_P(
    Netlib, CallAfterRound,
    ::testing::Values(CallAfterRoundCase{"pilot", true}, CallAfterRoundCase{"tuff", true},
                      CallAfterRoundCase{"scagr7", true}, CallAfterRoundCase{"agg", true},
                      CallAfterRoundCase{"sctap1", true}, CallAfterRoundCase{"fit1p", false},
                      CallAfterRoundCase{"standata", false}, CallAfterRoundCase{"boeing1", false},
                      CallAfterRoundCase{"grow7", false}, CallAfterRoundCase{"sierra", false}),
    [](const ::testing::TestParamInfo<CallAfterRoundCase>& param) {
      return std::string(param.param.model);
    });

}  // namespace
}  // namespace presolve::toolkit
