// A reduction loop context over a small hand-built LP, prepared as the loop
// prepares it, for running one pass directly; and the random-LP property
// check that compares a presolve restricted to some passes with the original.
#ifndef PRESOLVE_TESTS_UNIT_DUAL_PASS_HARNESS_H
#define PRESOLVE_TESTS_UNIT_DUAL_PASS_HARNESS_H

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "interface/problem.h"
#include "reductions/passes.h"
#include "reductions/reduction_context.h"
#include "support/host_arrays.h"
#include "support/solution_check.h"
#include "tiny_lp.h"

namespace dual_pass {

using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;

class PassHarness {
 public:
  PassHarness(const LpData& lp, int passNo, int presolveMode = 0, int mask = 0x3f)
      : host(lp), mask_(mask) {
    host.setUpBlock(presolveMode);
    arrays_ = host.view();
    ctx = presolve::makeReductionContext(arrays_, mask_);
    ctx.requeueLimit = host.params.boundSweeps;
    presolve::prepareReductionLoop(ctx);
    ctx.passNo = passNo;
  }

  // Queues every active column (only singletons when singletonsOnly).
  void queueColumns(bool singletonsOnly) {
    ctx.queueCount = 0;
    for (int j = 1; j <= ctx.n; ++j) {
      if (ctx.colStatus[j] <= -2) continue;
      if (singletonsOnly && ctx.colBeg[j] != ctx.colEnd[j]) continue;
      ctx.enqueue(j);
    }
  }

  int n() const { return ctx.n; }
  double rowLower(int r) { return host.rowLowerOf(r); }
  double rowUpper(int r) { return host.rowUpperOf(r); }
  double rowShift(int r) { return host.rowShift[r - 1]; }
  double cost(int j) { return host.cost[j - 1]; }
  double lower(int j) { return host.colLower(j); }
  double upper(int j) { return host.colUpper(j); }
  int colStatus(int j) { return host.colStatus(j); }
  int rowStatus(int r) { return host.rowStatus(r); }
  std::string activityMismatch() const { return tiny_lp::activityMismatch(ctx); }

  HostArrays host;
  presolve::ReductionContext ctx;

 private:
  presolve::ProblemArrays arrays_;
  int mask_;
};

// Postsolve of a presolve that removed every item: nothing comes from a
// solver, the whole solution is the record's.
inline presolve_test::FullSolution postsolveEmptied(HostArrays& h) {
  const int items = h.n + h.m;
  std::vector<double> primal(items, 0.0), rowDual(h.m + 1, 0.0), reducedCost(h.n + 1, 0.0);
  std::vector<double> rowActivity(h.m + 1, 0.0), workValues(h.elimCount + 1, 0.0);
  std::vector<int> basis(items, -99), stackPos(items, 0);
  kt_pstsol(&h.params, h.colStart.data(), h.rowIndex.data(), h.colValue.data(), h.status.data(),
            h.status.data() + h.n, h.colRecord.data(), h.upper.data(), h.lower.data(),
            h.upper.data() + h.n, h.lower.data() + h.n, h.rowShift.data(), h.cost.data(),
            primal.data(), rowDual.data(), reducedCost.data(), basis.data(), stackPos.data(),
            rowActivity.data(), h.scaleFactor.data(), 0, h.elimList.data(), h.elimCount,
            workValues.data());
  presolve_test::FullSolution s;
  s.primal = primal;
  s.rowDual.assign(rowDual.begin(), rowDual.begin() + h.m);
  s.reducedCost.assign(reducedCost.begin(), reducedCost.begin() + h.n);
  s.basis = basis;
  return s;
}

// Presolves random small LPs with the given mask and mode and checks the
// reduced problem against the original: equal optimal values (reduced plus
// objConst), infeasibility kept, stops only where the original has no
// optimum (status 3: infeasible or unbounded; status 4: infeasible).
// Where the presolve removed everything, the postsolved solution must be
// optimal for the original.  Returns the number of problems in which the
// presolve removed something; emptied counts those it emptied.
inline int checkRandomLps(int mask, int presolveMode, int problems, unsigned seed,
                          int* emptiedCount = nullptr) {
  std::mt19937 rng(seed);
  int reduced = 0;
  int emptied = 0;
  for (int i = 0; i < problems; ++i) {
    const int m = std::uniform_int_distribution<int>(1, 3)(rng);
    const int n = std::uniform_int_distribution<int>(1, 4)(rng);
    const LpData lp = tiny_lp::randomLp(rng, m, n);
    const tiny_lp::Solution original = tiny_lp::solve(tiny_lp::fromLpData(lp));
    HostArrays h(lp);
    h.presolve(mask, presolveMode);
    const std::string where = "problem " + std::to_string(i) + " (seed " + std::to_string(seed) +
                              "), original " + tiny_lp::name(original.outcome);
    if (h.elimCount > 0) ++reduced;
    if (h.statusCode == 3) {
      EXPECT_NE(original.outcome, tiny_lp::Outcome::kOptimal) << where;
      continue;
    }
    if (h.statusCode == 4) {
      EXPECT_EQ(original.outcome, tiny_lp::Outcome::kInfeasible) << where;
      continue;
    }
    EXPECT_TRUE(h.statusCode == 0 || h.statusCode == 2) << where << " status " << h.statusCode;
    if (h.statusCode == 2 && original.outcome == tiny_lp::Outcome::kOptimal) {
      // Everything left: postsolve alone must rebuild an optimal solution.
      const presolve_test::FullSolution full = postsolveEmptied(h);
      EXPECT_TRUE(presolve_test::isOptimalFor(lp, full, 1e-7)) << where;
      EXPECT_NEAR(presolve_test::objectiveOf(lp, full), original.value,
                  1e-6 * (1 + std::fabs(original.value)))
          << where;
      ++emptied;
    }
    const tiny_lp::Solution after = tiny_lp::solve(tiny_lp::reducedProblem(h));
    if (original.outcome == tiny_lp::Outcome::kUnbounded) {
      // Dual arguments assume that an optimum exists: without one they may
      // leave an infeasible problem ("infeasible or unbounded"), but never
      // one with a finite optimum.
      EXPECT_NE(after.outcome, tiny_lp::Outcome::kOptimal) << where;
      continue;
    }
    EXPECT_EQ(after.outcome, original.outcome) << where;
    if (original.outcome == tiny_lp::Outcome::kOptimal && after.outcome == original.outcome) {
      EXPECT_NEAR(after.value, original.value, 1e-6 * (1 + std::fabs(original.value))) << where;
    }
  }
  if (emptiedCount != nullptr) *emptiedCount = emptied;
  return reduced;
}

}  // namespace dual_pass

#endif
