// Clp bridge: LinearProgram to ClpSimplex and back, status translation,
// basis hand-over for warm starts.
#include "tools/toolkit/clp_bridge.h"

#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <CoinFinite.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace presolve::toolkit {

const char* solveStatusText(SolveStatus status) {
  switch (status) {
    case SolveStatus::kOptimal:
      return "optimal";
    case SolveStatus::kInfeasible:
      return "infeasible";
    case SolveStatus::kUnbounded:
      return "unbounded";
    default:
      return "error";
  }
}

namespace {

constexpr double kClpTolerance = 1e-9;

double toClp(double v) {
  if (v == kInfinity) return COIN_DBL_MAX;
  if (v == -kInfinity) return -COIN_DBL_MAX;
  return v;
}

void loadInto(ClpSimplex& model, const LinearProgram& lp) {
  std::vector<double> colLower(lp.numCols), colUpper(lp.numCols);
  std::vector<double> rowLower(lp.numRows), rowUpper(lp.numRows);
  for (int j = 0; j < lp.numCols; ++j) {
    colLower[j] = toClp(lp.colLower[j]);
    colUpper[j] = toClp(lp.colUpper[j]);
  }
  for (int r = 0; r < lp.numRows; ++r) {
    rowLower[r] = toClp(lp.rowLower[r]);
    rowUpper[r] = toClp(lp.rowUpper[r]);
  }
  std::vector<CoinBigIndex> starts(lp.colStart.begin(), lp.colStart.end());
  model.loadProblem(lp.numCols, lp.numRows, starts.data(), lp.rowIndex.data(), lp.value.data(),
                    colLower.data(), colUpper.data(), lp.cost.data(), rowLower.data(),
                    rowUpper.data());
  // Clp reports c.x - offset.
  model.setObjectiveOffset(-lp.objOffset);
  model.setLogLevel(0);
  // Clp applies its tolerances (1e-7 by default) in its own scaled space;
  // the checker measures 1e-6 relative on the unscaled original, which
  // models such as cycle miss with the defaults.  Ask for a margin.
  model.setPrimalTolerance(kClpTolerance);
  model.setDualTolerance(kClpTolerance);
}

// Programs without rows: every column goes to the bound its cost prefers.
SolveResult solveWithoutRows(const LinearProgram& lp) {
  SolveResult result;
  result.status = SolveStatus::kOptimal;
  LpSolution& s = result.solution;
  s.colValue.assign(lp.numCols, 0.0);
  s.reducedCost = lp.cost;
  s.colBasic.assign(lp.numCols, 0);
  for (int j = 0; j < lp.numCols; ++j) {
    const double c = lp.cost[j], lo = lp.colLower[j], up = lp.colUpper[j];
    double x;
    if (c > 0)
      x = lo;
    else if (c < 0)
      x = up;
    else
      x = std::isfinite(lo) ? lo : (std::isfinite(up) ? up : 0.0);
    if (!std::isfinite(x)) {
      result.status = SolveStatus::kUnbounded;
      result.detail = "column " + lp.colName(j) + " is unbounded";
      x = 0.0;
    }
    s.colValue[j] = x;
  }
  result.objective = objectiveValue(lp, s.colValue);
  return result;
}

// An empty column whose cost drives it to an infinite bound (costs within
// Clp's dual tolerance count as zero, as they do for Clp).
bool isUnboundedEmptyColumn(const LinearProgram& lp, int j) {
  return lp.colStart[j] == lp.colStart[j + 1] &&
         ((lp.cost[j] < -kClpTolerance && lp.colUpper[j] == kInfinity) ||
          (lp.cost[j] > kClpTolerance && lp.colLower[j] == -kInfinity));
}

}  // namespace

SolveStatus findFeasiblePointWithClp(const LinearProgram& lp) {
  LinearProgram feasibility = lp;
  std::fill(feasibility.cost.begin(), feasibility.cost.end(), 0.0);
  if (lp.numRows == 0) {
    for (int j = 0; j < lp.numCols; ++j)
      if (lp.colLower[j] > lp.colUpper[j]) return SolveStatus::kInfeasible;
    return SolveStatus::kOptimal;
  }
  ClpSimplex model;
  loadInto(model, feasibility);
  ClpSolve options;
  options.setPresolveType(ClpSolve::presolveOff);
  options.setSolveType(ClpSolve::usePrimal);
  model.initialSolve(options);
  if (model.status() == 0 && model.secondaryStatus() != 0) {
    model.scaling(0);
    model.primal(1);
  }
  if (model.status() == 0 && model.secondaryStatus() == 0) return SolveStatus::kOptimal;
  if (model.status() == 1) return SolveStatus::kInfeasible;
  return SolveStatus::kError;
}

SolveResult solveWithClp(const LinearProgram& lp) {
  // Clp reports an LP with such a column as primal infeasible.  The LP is
  // unbounded exactly when the rest of it is feasible: solve it with those
  // costs at zero and tell which it is.
  for (int j = 0; j < lp.numCols && lp.numRows > 0; ++j) {
    if (!isUnboundedEmptyColumn(lp, j)) continue;
    LinearProgram rest = lp;
    for (int k = j; k < lp.numCols; ++k)
      if (isUnboundedEmptyColumn(lp, k)) rest.cost[k] = 0.0;
    SolveResult result = solveWithClp(rest);
    if (result.status == SolveStatus::kOptimal) {
      result.status = SolveStatus::kUnbounded;
      result.detail = "column " + lp.colName(j) + " is unbounded";
    }
    return result;
  }
  const auto start = std::chrono::steady_clock::now();
  if (lp.numRows == 0) {
    SolveResult result = solveWithoutRows(lp);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
  }
  ClpSimplex model;
  loadInto(model, lp);
  ClpSolve options;
  options.setPresolveType(ClpSolve::presolveOff);
  options.setSolveType(ClpSolve::useDual);
  model.initialSolve(options);
  // The dual simplex can call a feasible but unbounded LP infeasible (it
  // meets the dual infeasibility only through its artificial bounds).  The
  // primal simplex, continuing from where it stopped, finds the ray then;
  // any other answer of it keeps the infeasibility (on nearly infeasible
  // models such as cplex2 it may settle within its own tolerances).
  int status = model.status();
  if (status == 1) {
    model.primal(1);
    status = model.status() == 2 ? 2 : 1;
  }
  // Status 0 with a secondary status means "optimal" only in Clp's own
  // scaled problem: the unscaled point still violates bounds or rows.  Such
  // an answer must never pass for optimal; continue without Clp's scaling
  // from where it stopped, and keep only a clean answer.
  if (status == 0 && model.secondaryStatus() != 0) {
    model.scaling(0);
    model.primal(1);
    status = model.status();
    if (status == 0 && model.secondaryStatus() != 0) status = 4;
  }
  SolveResult result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.iterations = model.numberIterations();
  result.detail = "Clp status " + std::to_string(model.status()) + ", secondary " +
                  std::to_string(model.secondaryStatus());
  switch (status) {
    case 0:
      result.status = SolveStatus::kOptimal;
      break;
    case 1:
      result.status = SolveStatus::kInfeasible;
      break;
    case 2:
      result.status = SolveStatus::kUnbounded;
      break;
    default:
      result.status = SolveStatus::kError;
  }
  LpSolution& s = result.solution;
  const double* x = model.primalColumnSolution();
  const double* activity = model.primalRowSolution();
  const double* y = model.dualRowSolution();
  const double* d = model.dualColumnSolution();
  s.colValue.assign(x, x + lp.numCols);
  s.reducedCost.assign(d, d + lp.numCols);
  s.rowActivity.assign(activity, activity + lp.numRows);
  s.rowDual.assign(y, y + lp.numRows);
  s.colBasic.resize(lp.numCols);
  s.rowBasic.resize(lp.numRows);
  for (int j = 0; j < lp.numCols; ++j)
    s.colBasic[j] = model.getColumnStatus(j) == ClpSimplex::basic ? 1 : 0;
  for (int r = 0; r < lp.numRows; ++r)
    s.rowBasic[r] = model.getRowStatus(r) == ClpSimplex::basic ? 1 : 0;
  result.objective = objectiveValue(lp, s.colValue);
  return result;
}

namespace {

// Clp's status for a nonbasic item with value v in [lo, up].
ClpSimplex::Status nonbasicStatus(double v, double lo, double up) {
  const bool hasLower = std::isfinite(lo), hasUpper = std::isfinite(up);
  if (hasLower && hasUpper && lo == up) return ClpSimplex::isFixed;
  if (hasLower && hasUpper)
    return std::fabs(v - lo) <= std::fabs(up - v) ? ClpSimplex::atLowerBound
                                                  : ClpSimplex::atUpperBound;
  if (hasLower) return ClpSimplex::atLowerBound;
  if (hasUpper) return ClpSimplex::atUpperBound;
  return ClpSimplex::isFree;
}

}  // namespace

int warmStartIterations(const LinearProgram& lp, const LpSolution& solution) {
  if (solution.colBasic.size() != static_cast<size_t>(lp.numCols) ||
      solution.rowBasic.size() != static_cast<size_t>(lp.numRows) ||
      solution.colValue.size() != static_cast<size_t>(lp.numCols))
    return -1;
  if (lp.numRows == 0) return 0;
  ClpSimplex model;
  loadInto(model, lp);
  const std::vector<double> activity = rowActivities(lp, solution.colValue);
  model.createStatus();
  double* x = model.primalColumnSolution();
  double* rowValue = model.primalRowSolution();
  for (int j = 0; j < lp.numCols; ++j) {
    x[j] = solution.colValue[j];
    model.setColumnStatus(j, solution.colBasic[j]
                                 ? ClpSimplex::basic
                                 : nonbasicStatus(x[j], lp.colLower[j], lp.colUpper[j]));
  }
  for (int r = 0; r < lp.numRows; ++r) {
    rowValue[r] = activity[r];
    model.setRowStatus(r, solution.rowBasic[r]
                              ? ClpSimplex::basic
                              : nonbasicStatus(activity[r], lp.rowLower[r], lp.rowUpper[r]));
  }
  model.primal();
  if (model.status() != 0) return -1;
  return model.numberIterations();
}

}  // namespace presolve::toolkit
