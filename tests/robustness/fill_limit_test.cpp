// The elimination's fill-in limit on generated models: where a call's
// elimination goes over the limit and is taken back inside the call, the
// outcome must be the presolve without the elimination in the mask, to the
// bit (status, lines, maps, reduced LP, and what postsolve makes of one
// solution of it), in every mode, with and without scaling, with the
// aggregator's room tight or wide and with two threads at different limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "random_lp.h"
#include "tools/toolkit/presolve_api.h"

namespace presolve::robustness {
namespace {

using toolkit::LinearProgram;
using toolkit::LpSolution;
using toolkit::PresolveOutcome;
using toolkit::PresolveSettings;

// A made-up solution of the reduced LP that goes through every postsolve
// rule (values at a bound, duals of both signs).
LpSolution madeUpSolution(const LinearProgram& a) {
  LpSolution made;
  for (int j = 0; j < a.numCols; ++j) {
    made.colValue.push_back(std::isfinite(a.colLower[j]) ? a.colLower[j] : 0.0);
    made.reducedCost.push_back(0.25 * (j % 5) - 0.5);
  }
  for (int r = 0; r < a.numRows; ++r) made.rowDual.push_back(0.5 * (r % 3) - 0.5);
  return made;
}

// Empty when both outcomes are the same, else what differs first.
std::string difference(const PresolveOutcome& x, const PresolveOutcome& y) {
  if (x.status != y.status) return "status";
  if (x.messages != y.messages) return "lines";
  if (!x.hasReducedProblem()) return "";
  if (x.reducedColToOriginal != y.reducedColToOriginal) return "column map";
  if (x.reducedRowToOriginal != y.reducedRowToOriginal) return "row map";
  const LinearProgram& a = x.reduced;
  const LinearProgram& b = y.reduced;
  if (a.colStart != b.colStart || a.rowIndex != b.rowIndex || a.value != b.value) return "matrix";
  if (a.cost != b.cost || a.objOffset != b.objOffset) return "objective";
  if (a.colLower != b.colLower || a.colUpper != b.colUpper) return "column bounds";
  if (a.rowLower != b.rowLower || a.rowUpper != b.rowUpper) return "row bounds";
  const LpSolution made = madeUpSolution(a);
  const LpSolution p = x.postsolver.recover(made);
  const LpSolution q = y.postsolver.recover(made);
  if (p.colValue != q.colValue) return "postsolved values";
  if (p.rowDual != q.rowDual || p.reducedCost != q.reducedCost) return "postsolved duals";
  if (p.colBasic != q.colBasic || p.rowBasic != q.rowBasic) return "postsolved basis";
  return "";
}

struct Config {
  int mask;
  int mode;
  bool scaling;
  int room;
  bool extended;
};

// Runs `config` on the seeds; counts the withdrawals, returns the failures.
std::vector<std::string> compareOnSeeds(const Config& c, int first, int last, double limit,
                                        int& withdrawals) {
  std::vector<std::string> failures;
  withdrawals = 0;
  const LpKind kinds[] = {LpKind::kFeasible, LpKind::kInfeasible, LpKind::kUnbounded};
  for (int seed = first; seed <= last; ++seed)
    for (LpKind kind : kinds) {
      const LinearProgram lp = generateRandomLp(static_cast<std::uint64_t>(seed), kind).lp;
      PresolveSettings limited;
      limited.passMask = c.mask;
      limited.mode = c.mode;
      limited.scaling = c.scaling;
      limited.aggregatorRoom = c.room;
      limited.extendedReductions = c.extended;
      limited.eliminationFillLimit = limit;
      PresolveSettings off = limited;
      off.eliminationFillLimit = 0.0;
      off.passMask &= ~PRESOLVE_ELIMINATION;
      const PresolveOutcome withdrawn = toolkit::presolveProblem(lp, limited);
      if (!withdrawn.eliminationWithdrawn) continue;
      ++withdrawals;
      const std::string d = difference(withdrawn, toolkit::presolveProblem(lp, off));
      if (!d.empty())
        failures.push_back("seed " + std::to_string(seed) + " " + lpKindText(kind) + ": " + d);
    }
  return failures;
}

// The seeds, 400000 to 400149 unless FILL_LIMIT_SEEDS_FIRST / _LAST say
// otherwise (a longer run by hand).
int seedFirst() {
  const char* e = std::getenv("FILL_LIMIT_SEEDS_FIRST");
  return e ? std::atoi(e) : 400000;
}
int seedLast() {
  const char* e = std::getenv("FILL_LIMIT_SEEDS_LAST");
  return e ? std::atoi(e) : 400149;
}

TEST(FillLimitOnGeneratedModels, WithdrawnIsThePresolveWithoutTheElimination) {
  const Config configs[] = {
      {PRESOLVE_DEFAULT_MASK, 0, true, 3, false},
      {PRESOLVE_DEFAULT_MASK, 1, false, 3, false},
      {PRESOLVE_DEFAULT_MASK, 2, true, 64, false},
      {0x17F, 1, false, 4, false},
      {0x1FF, 0, true, 6, false},
      {0x13FF, 1, false, 6, false},
      {0x7FF, 2, false, 6, false},
      {0x100, 0, true, 3, false},
  };
  for (const Config& c : configs) {
    SCOPED_TRACE("mask " + std::to_string(c.mask) + " mode " + std::to_string(c.mode) +
                 " scaling " + std::to_string(c.scaling) + " room " + std::to_string(c.room) +
                 " extended " + std::to_string(c.extended));
    int withdrawals = 0;
    const std::vector<std::string> failures =
        compareOnSeeds(c, seedFirst(), seedLast(), 1e-3, withdrawals);
    EXPECT_GT(withdrawals, 0);
    for (const std::string& f : failures) ADD_FAILURE() << f;
  }
}

// The limit belongs to the calling thread: two threads presolving the same
// models at once, one with a limit that withdraws every elimination with
// fill-in and one without a limit, each get what they get alone.
TEST(FillLimitOnGeneratedModels, TwoThreadsWithDifferentLimits) {
  std::vector<LinearProgram> models;
  for (int seed = 400000; seed < 400040; ++seed)
    models.push_back(generateRandomLp(static_cast<std::uint64_t>(seed), LpKind::kFeasible).lp);
  PresolveSettings strict;
  strict.aggregatorRoom = 6;
  strict.eliminationFillLimit = 1e-3;
  PresolveSettings loose = strict;
  loose.eliminationFillLimit = 0.0;
  auto runAll = [&models](const PresolveSettings& s, std::vector<PresolveOutcome>& out) {
    for (const LinearProgram& lp : models) out.push_back(toolkit::presolveProblem(lp, s));
  };
  std::vector<PresolveOutcome> strictAlone, looseAlone, strictBeside, looseBeside;
  runAll(strict, strictAlone);
  runAll(loose, looseAlone);
  std::thread a([&] { runAll(strict, strictBeside); });
  std::thread b([&] { runAll(loose, looseBeside); });
  a.join();
  b.join();
  int withdrawals = 0;
  for (size_t i = 0; i < models.size(); ++i) {
    SCOPED_TRACE("model " + std::to_string(i));
    withdrawals += strictAlone[i].eliminationWithdrawn ? 1 : 0;
    EXPECT_FALSE(looseBeside[i].eliminationWithdrawn);
    EXPECT_EQ(strictBeside[i].eliminationWithdrawn, strictAlone[i].eliminationWithdrawn);
    EXPECT_EQ(difference(strictBeside[i], strictAlone[i]), "");
    EXPECT_EQ(difference(looseBeside[i], looseAlone[i]), "");
  }
  EXPECT_GT(withdrawals, 0);
}

}  // namespace
}  // namespace presolve::robustness
