// Solve-time runs through each presolve, and HiGHS's presolve where the
// benchmark is built with it (PRESOLVE_HAVE_HIGHS).
#include "tools/bench/peers.h"

#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <CoinFinite.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tools/toolkit/checker.h"

#ifdef PRESOLVE_HAVE_HIGHS
#include <Highs.h>
#endif

namespace presolve::bench {

using toolkit::kInfinity;
using toolkit::LinearProgram;
using toolkit::LpSolution;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double toClp(double v) {
  if (v == kInfinity) return COIN_DBL_MAX;
  if (v == -kInfinity) return -COIN_DBL_MAX;
  return v;
}

// The solver every path runs: Clp's initialSolve with the dual simplex and
// its other defaults, Clp's presolve on or off.  initialSolve is the entry
// that the path through Clp's presolve must use; the same entry with the
// presolve off keeps the solver's settings the same on every path.
void dualSimplex(ClpSimplex& model, bool clpPresolve) {
  ClpSolve options;
  options.setSolveType(ClpSolve::useDual);
  options.setPresolveType(clpPresolve ? ClpSolve::presolveOn : ClpSolve::presolveOff);
  model.initialSolve(options);
}

// The solve of a presolved model, as Clp's initialSolve does it behind its
// own presolve: the column bounds are tightened first
// (ClpSimplex::tightenPrimalBounds, a little looser than the rows imply;
// Clp's log then says "Bounds were tightened N times"), the dual simplex
// runs on them, and the point is then taken back to the model's own bounds,
// where the primal simplex cleans up (no iterations so far: the tightened
// bounds are looser than any the optimum meets).  A dual simplex gains from
// finite bounds: on CYCLE behind our presolve 570 iterations instead of
// 2,203, on DEGEN3 1,937 instead of 2,957.  Running the reduced models of
// every presolve through this solve, and the model as given through the
// plain one, keeps each path the one its solver would take.  Returns the
// iterations of both solves.
int dualSimplexBehindPresolve(ClpSimplex& model) {
  const int n = model.numberColumns();
  const std::vector<double> lower(model.columnLower(), model.columnLower() + n);
  const std::vector<double> upper(model.columnUpper(), model.columnUpper() + n);
  auto restoreBounds = [&]() {
    std::copy(lower.begin(), lower.end(), model.columnLower());
    std::copy(upper.begin(), upper.end(), model.columnUpper());
  };
  if (model.tightenPrimalBounds() != 0) {
    // The rows contradict the bounds: the dual simplex on the model's own
    // bounds gives the verdict.
    restoreBounds();
    dualSimplex(model, false);
    return model.numberIterations();
  }
  dualSimplex(model, false);
  const int iterations = model.numberIterations();
  restoreBounds();
  if (model.status() != 0) {
    dualSimplex(model, false);
    return iterations + model.numberIterations();
  }
  model.primal(1);
  return iterations + model.numberIterations();
}

// Clp's status 0 is optimal; with a secondary status it is optimal in the
// scaled model only, which the runs here still count (Clp's own verdict).
bool optimal(const ClpSimplex& model) { return model.status() == 0; }

double originalObjective(const LinearProgram& lp, const std::vector<double>& x) {
  return toolkit::objectiveValue(lp, x);
}

}  // namespace

std::unique_ptr<ClpSimplex> clpModel(const LinearProgram& lp) {
  auto model = std::make_unique<ClpSimplex>();
  model->setLogLevel(0);
  std::vector<double> colLower(lp.colLower), colUpper(lp.colUpper), rowLower(lp.rowLower),
      rowUpper(lp.rowUpper);
  for (double& v : colLower) v = toClp(v);
  for (double& v : colUpper) v = toClp(v);
  for (double& v : rowLower) v = toClp(v);
  for (double& v : rowUpper) v = toClp(v);
  std::vector<CoinBigIndex> starts(lp.colStart.begin(), lp.colStart.end());
  model->loadProblem(lp.numCols, lp.numRows, starts.data(), lp.rowIndex.data(), lp.value.data(),
                     colLower.data(), colUpper.data(), lp.cost.data(), rowLower.data(),
                     rowUpper.data());
  model->setObjectiveOffset(-lp.objOffset);  // Clp subtracts its offset
  return model;
}

namespace {

// Clp's dual simplex on `lp` itself, its presolve on or off.
SolveRun solveWithClp(const LinearProgram& lp, bool clpPresolve) {
  SolveRun run;
  std::unique_ptr<ClpSimplex> model = clpModel(lp);
  const auto start = Clock::now();
  dualSimplex(*model, clpPresolve);
  run.seconds = run.solveSeconds = since(start);
  run.iterations = model->numberIterations();
  run.ok = optimal(*model);
  run.clpSecondaryStatus = model->secondaryStatus();
  if (!run.ok) run.note = "Clp status " + std::to_string(model->status());
  const double* x = model->primalColumnSolution();
  run.objective = originalObjective(lp, std::vector<double>(x, x + lp.numCols));
  return run;
}

}  // namespace

SolveRun solveOriginal(const LinearProgram& lp) {
  SolveRun run = solveWithClp(lp, false);
  run.size.reduced = true;
  run.size.rows = lp.numRows;
  run.size.cols = lp.numCols;
  run.size.nnz = lp.numNonzeros();
  return run;
}

SolveRun solveBehindClpPresolve(const LinearProgram& lp) { return solveWithClp(lp, true); }

SolveRun solveBehindOurs(const LinearProgram& lp, const toolkit::PresolveSettings& settings,
                         bool tightenBounds) {
  SolveRun run;
  const auto start = Clock::now();
  const toolkit::PresolveOutcome out = toolkit::presolveProblem(lp, settings);
  run.presolveSeconds = since(start);
  if (!out.hasReducedProblem()) {
    run.seconds = since(start);
    run.note = std::string("presolve: ") + toolkit::presolveStatusText(out.status);
    return run;
  }
  const LinearProgram& red = out.reduced;
  run.size.reduced = true;
  run.size.rows = red.numRows;
  run.size.cols = red.numCols;
  run.size.nnz = red.numNonzeros();
  LpSolution reduced;
  if (red.numCols > 0 && red.numRows > 0) {
    std::unique_ptr<ClpSimplex> model = clpModel(red);
    const auto solveStart = Clock::now();
    if (tightenBounds) {
      run.iterations = dualSimplexBehindPresolve(*model);
    } else {
      dualSimplex(*model, false);
      run.iterations = model->numberIterations();
    }
    run.solveSeconds = since(solveStart);
    run.clpSecondaryStatus = model->secondaryStatus();
    if (!optimal(*model)) {
      run.seconds = since(start);
      run.note = "Clp status " + std::to_string(model->status()) + " on the reduced model";
      return run;
    }
    const double* x = model->primalColumnSolution();
    const double* y = model->dualRowSolution();
    const double* d = model->dualColumnSolution();
    reduced.colValue.assign(x, x + red.numCols);
    reduced.rowDual.assign(y, y + red.numRows);
    reduced.reducedCost.assign(d, d + red.numCols);
    for (int j = 0; j < red.numCols; ++j)
      reduced.colBasic.push_back(model->getColumnStatus(j) == ClpSimplex::basic ? 1 : 0);
    for (int r = 0; r < red.numRows; ++r)
      reduced.rowBasic.push_back(model->getRowStatus(r) == ClpSimplex::basic ? 1 : 0);
  } else {
    // Nothing for a simplex to do: each column at its cheaper finite bound.
    for (int j = 0; j < red.numCols; ++j) {
      const double lo = red.colLower[j], up = red.colUpper[j];
      const double v = red.cost[j] >= 0 ? (std::isfinite(lo) ? lo : (std::isfinite(up) ? up : 0))
                                        : (std::isfinite(up) ? up : (std::isfinite(lo) ? lo : 0));
      reduced.colValue.push_back(v);
      reduced.reducedCost.push_back(red.cost[j]);
    }
    reduced.rowDual.assign(static_cast<size_t>(red.numRows), 0.0);
  }
  const auto postsolveStart = Clock::now();
  const LpSolution back = out.postsolver.recover(reduced);
  run.postsolveSeconds = since(postsolveStart);
  run.seconds = since(start);
  // Outside the time: a point that violates the original is no answer,
  // whatever its objective.
  const toolkit::CheckReport check = toolkit::checkSolution(lp, back, false);
  if (!(check.primalInfeasibility <= toolkit::kOptimalityTolerance)) {
    char text[96];
    std::snprintf(text, sizeof text, "the postsolved point violates the original by %.2e",
                  check.primalInfeasibility);
    run.note = text;
    return run;
  }
  run.ok = true;
  run.objective = originalObjective(lp, back.colValue);
  return run;
}

#ifdef PRESOLVE_HAVE_HIGHS

bool haveHighs() { return true; }

namespace {

// HiGHS's model of `lp`, its output off, one thread, its presolve on.
std::unique_ptr<Highs> highsModel(const LinearProgram& lp) {
  auto highs = std::make_unique<Highs>();
  highs->setOptionValue("output_flag", false);
  highs->setOptionValue("threads", 1);
  HighsLp model;
  model.num_col_ = lp.numCols;
  model.num_row_ = lp.numRows;
  model.offset_ = lp.objOffset;
  model.col_cost_ = lp.cost;
  model.col_lower_ = lp.colLower;
  model.col_upper_ = lp.colUpper;
  model.row_lower_ = lp.rowLower;
  model.row_upper_ = lp.rowUpper;
  model.a_matrix_.format_ = MatrixFormat::kColwise;
  model.a_matrix_.num_col_ = lp.numCols;
  model.a_matrix_.num_row_ = lp.numRows;
  model.a_matrix_.start_.assign(lp.colStart.begin(), lp.colStart.end());
  model.a_matrix_.index_.assign(lp.rowIndex.begin(), lp.rowIndex.end());
  model.a_matrix_.value_ = lp.value;
  if (highs->passModel(std::move(model)) == HighsStatus::kError)
    throw std::runtime_error("HiGHS refused the model");
  return highs;
}

bool presolvedSomething(const Highs& highs) {
  const HighsPresolveStatus status = highs.getModelPresolveStatus();
  return status == HighsPresolveStatus::kReduced || status == HighsPresolveStatus::kNotReduced;
}

}  // namespace

double timeHighsPresolve(const LinearProgram& lp, ReducedSize& size) {
  std::unique_ptr<Highs> highs = highsModel(lp);
  const auto start = Clock::now();
  highs->presolve();
  const double seconds = since(start);
  size = ReducedSize{};
  if (presolvedSomething(*highs)) {
    const HighsLp& red = highs->getPresolvedLp();
    size.reduced = true;
    size.rows = static_cast<int>(red.num_row_);
    size.cols = static_cast<int>(red.num_col_);
    size.nnz = static_cast<long>(red.a_matrix_.numNz());
  } else if (highs->getModelPresolveStatus() == HighsPresolveStatus::kReducedToEmpty) {
    size.reduced = true;
  }
  return seconds;
}

SolveRun solveBehindHighsPresolve(const LinearProgram& lp) {
  SolveRun run;
  std::unique_ptr<Highs> highs = highsModel(lp);
  const auto start = Clock::now();
  highs->presolve();
  if (!presolvedSomething(*highs)) {
    run.seconds = since(start);
    run.note = "HiGHS presolve status " +
               std::to_string(static_cast<int>(highs->getModelPresolveStatus()));
    return run;
  }
  HighsLp red = highs->getPresolvedLp();
  red.ensureColwise();
  LinearProgram reduced;
  reduced.numRows = static_cast<int>(red.num_row_);
  reduced.numCols = static_cast<int>(red.num_col_);
  reduced.colStart.assign(red.a_matrix_.start_.begin(), red.a_matrix_.start_.end());
  reduced.rowIndex.assign(red.a_matrix_.index_.begin(), red.a_matrix_.index_.end());
  reduced.value = red.a_matrix_.value_;
  reduced.cost = red.col_cost_;
  reduced.colLower = red.col_lower_;
  reduced.colUpper = red.col_upper_;
  reduced.rowLower = red.row_lower_;
  reduced.rowUpper = red.row_upper_;
  reduced.objOffset = red.offset_;
  if (red.sense_ == ObjSense::kMaximize)
    for (double& c : reduced.cost) c = -c;
  run.size.reduced = true;
  run.size.rows = reduced.numRows;
  run.size.cols = reduced.numCols;
  run.size.nnz = reduced.numNonzeros();
  std::unique_ptr<ClpSimplex> model = clpModel(reduced);
  const auto solveStart = Clock::now();
  run.iterations = dualSimplexBehindPresolve(*model);
  run.solveSeconds = since(solveStart);
  run.seconds = since(start);
  run.ok = optimal(*model);
  run.clpSecondaryStatus = model->secondaryStatus();
  if (!run.ok) run.note = "Clp status " + std::to_string(model->status());
  const double* x = model->primalColumnSolution();
  run.objective = toolkit::objectiveValue(reduced, std::vector<double>(x, x + reduced.numCols));
  return run;
}

#else

bool haveHighs() { return false; }

double timeHighsPresolve(const LinearProgram&, ReducedSize&) {
  throw std::runtime_error("the benchmark was built without HiGHS");
}

SolveRun solveBehindHighsPresolve(const LinearProgram&) {
  throw std::runtime_error("the benchmark was built without HiGHS");
}

#endif

}  // namespace presolve::bench
