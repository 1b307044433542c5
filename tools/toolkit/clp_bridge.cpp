// Clp bridge: LinearProgram to ClpSimplex and back, status translation,
// basis hand-over for warm starts.
#include "tools/toolkit/clp_bridge.h"

#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <CoinFinite.hpp>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "tools/toolkit/checker.h"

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
// Clp takes bounds at or beyond this magnitude as infinite.
constexpr double kClpInfinite = 1e27;

double toClp(double v) {
  if (v >= kClpInfinite) return COIN_DBL_MAX;
  if (v <= -kClpInfinite) return -COIN_DBL_MAX;
  return v;
}

// The reason Clp cannot take lp (an invalid program, or a bound that Clp
// would read as an infinite one on the wrong side: a lower bound of 1e300
// makes Clp abort, a column fixed at -1e300 crashes it); empty when it can.
std::string unusableForClp(const LinearProgram& lp) {
  try {
    validateLinearProgram(lp);
  } catch (const std::invalid_argument& e) {
    return e.what();
  }
  auto check = [](const std::string& item, double lower, double upper) -> std::string {
    if (lower >= kClpInfinite)
      return item + " has lower bound " + std::to_string(lower) +
             ", which the solver takes as +infinity";
    if (upper <= -kClpInfinite)
      return item + " has upper bound " + std::to_string(upper) +
             ", which the solver takes as -infinity";
    return "";
  };
  for (int j = 0; j < lp.numCols; ++j) {
    std::string why = check("column " + lp.colName(j), lp.colLower[j], lp.colUpper[j]);
    if (!why.empty()) return why;
  }
  for (int r = 0; r < lp.numRows; ++r) {
    std::string why = check("row " + lp.rowName(r), lp.rowLower[r], lp.rowUpper[r]);
    if (!why.empty()) return why;
  }
  return "";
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
  // Clp can cycle on degenerate programs (a generated unbounded one ran for
  // hours in its primal simplex).  At this cap it stops with status 3, which
  // counts as no answer: the next strategy is tried, or the run ends with
  // an error instead of never.
  model.setMaximumIterations(20000 + 100 * (lp.numRows + lp.numCols));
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
      result.ray.assign(lp.numCols, 0.0);
      result.ray[j] = c < 0 ? 1.0 : -1.0;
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

namespace {

// Programs without columns: every row's activity is 0.
SolveResult solveWithoutColumns(const LinearProgram& lp) {
  SolveResult result;
  result.status = SolveStatus::kOptimal;
  result.detail = "no columns";
  LpSolution& s = result.solution;
  s.rowActivity.assign(lp.numRows, 0.0);
  s.rowDual.assign(lp.numRows, 0.0);
  s.rowBasic.assign(lp.numRows, 1);
  for (int r = 0; r < lp.numRows; ++r) {
    if (lp.rowLower[r] > kClpTolerance || lp.rowUpper[r] < -kClpTolerance) {
      result.status = SolveStatus::kInfeasible;
      result.detail = "row " + lp.rowName(r) + " has no columns and excludes 0";
      result.farkas.assign(lp.numRows, 0.0);
      result.farkas[r] = 1.0;
      break;
    }
  }
  result.objective = lp.objOffset;
  return result;
}

// Clp's infeasibility ray, when it has one, as a candidate certificate.
void keepInfeasibilityRay(ClpSimplex& model, const LinearProgram& lp, std::vector<double>& farkas) {
  double* ray = model.infeasibilityRay();
  if (ray != nullptr) farkas.assign(ray, ray + lp.numRows);
  delete[] ray;
}

// Whether Clp's unbounded ray is one: a direction of descent along which the
// rows and bounds of lp never run out (measured after scaling the ray to a
// largest entry of 1).
bool confirmsRay(const LinearProgram& lp, const double* ray) {
  if (ray == nullptr) return false;
  double largest = 0.0;
  for (int j = 0; j < lp.numCols; ++j) largest = std::max(largest, std::fabs(ray[j]));
  if (!(largest > 0.0) || !std::isfinite(largest)) return false;
  constexpr double kRayTolerance = 1e-7;
  double descent = 0.0;
  std::vector<double> direction(lp.numCols);
  for (int j = 0; j < lp.numCols; ++j) {
    const double v = ray[j] / largest;
    direction[j] = v;
    descent += lp.cost[j] * v;
    if (v > kRayTolerance && lp.colUpper[j] != kInfinity) return false;
    if (v < -kRayTolerance && lp.colLower[j] != -kInfinity) return false;
  }
  if (!(descent < -kRayTolerance)) return false;
  const std::vector<double> change = rowActivities(lp, direction);
  for (int r = 0; r < lp.numRows; ++r) {
    if (change[r] > kRayTolerance && lp.rowUpper[r] != kInfinity) return false;
    if (change[r] < -kRayTolerance && lp.rowLower[r] != -kInfinity) return false;
  }
  return true;
}

// Clp's status 0 with a secondary status: "optimal" in its scaled problem
// only.  The point is clean when, unscaled, Clp counts no infeasibility.
bool cleanUnscaled(const ClpSimplex& model) {
  return model.numberPrimalInfeasibilities() == 0 && model.numberDualInfeasibilities() == 0;
}

// An optimum of Clp's is trusted when the checker, with the measure every
// verdict here uses, finds its point feasible and its duals a proof of
// optimality, both within kTrustedViolation.  Clp's dual simplex can end
// "optimal" at a point on its artificial bounds of an unbounded LP (its duals
// then fail), or at a point that, unscaled, violates the LP far beyond its
// tolerance (the nearly infeasible cplex2: 6e-5).
constexpr double kTrustedViolation = 1e-7;

bool trustedOptimum(const ClpSimplex& model, const LinearProgram& lp) {
  LpSolution s;
  const double* x = model.primalColumnSolution();
  const double* y = model.dualRowSolution();
  const double* d = model.dualColumnSolution();
  s.colValue.assign(x, x + lp.numCols);
  s.rowDual.assign(y, y + lp.numRows);
  s.reducedCost.assign(d, d + lp.numCols);
  const CheckReport report = checkSolution(lp, s, false);
  return report.primalInfeasibility <= kTrustedViolation &&
         report.dualInfeasibility <= kTrustedViolation &&
         report.complementarity <= kTrustedViolation;
}

// The verdict of a finished Clp run, with every claim confirmed: 0 optimal
// (clean on the unscaled problem), 1 infeasible (the primal simplex agrees),
// 2 unbounded (with a ray that checks out), anything else: no trusted answer.
// `iterations` gains the iterations of every run here (Clp counts each run
// on its own).
int confirmedStatus(ClpSimplex& model, const LinearProgram& lp, int& iterations,
                    std::vector<double>* farkas = nullptr, std::vector<double>* rayOut = nullptr) {
  iterations += model.numberIterations();
  int status = model.status();
  if (status == 1 && farkas != nullptr) keepInfeasibilityRay(model, lp, *farkas);
  // The dual simplex meets a dual infeasibility or an unbounded primal only
  // through its artificial bounds on the variables: it can call a feasible
  // LP infeasible, or stop at a variable that merely reached the artificial
  // bound of 1e10 and call the LP unbounded.  The primal simplex, continuing
  // from where it stopped, decides; it gives a ray when the LP is unbounded.
  const bool dualFoundInfeasible = status == 1;
  if (status == 1 || status == 2) {
    model.primal(status == 1 ? 1 : 0);
    iterations += model.numberIterations();
    status = model.status();
  }
  // Status 0 with a secondary status means "optimal" only in Clp's own
  // scaled problem.  Continue without Clp's scaling from where it stopped.
  if (status == 0 && model.secondaryStatus() != 0) {
    model.scaling(0);
    model.primal(1);
    iterations += model.numberIterations();
    status = model.status();
    // Clp may still flag the run (secondary 3, 4 or 5: flagged variables,
    // unscaled infeasibilities) although, unscaled, it counts none: the
    // point is sound and the check on the original decides.
    if (status == 0 && model.secondaryStatus() != 0 && !cleanUnscaled(model)) status = 4;
  }
  // Clp may call a point optimal that, unscaled, violates lp far beyond its
  // tolerance (the nearly infeasible cplex2: 6e-5), or whose duals are no
  // proof (a point on the dual simplex's artificial bounds of an unbounded
  // LP).  Continue unscaled; what is still no trusted optimum is none, and
  // where the dual simplex found the LP infeasible, that verdict stands.
  if (status == 0 && !trustedOptimum(model, lp)) {
    model.scaling(0);
    model.primal(1);
    iterations += model.numberIterations();
    status = model.status();
    if (status == 0 && !trustedOptimum(model, lp)) status = 4;
    if (status != 0 && status != 2 && dualFoundInfeasible) status = 1;
  }
  if (status == 2) {
    double* ray = model.unboundedRay();
    const bool confirmed = model.numberPrimalInfeasibilities() == 0 && confirmsRay(lp, ray);
    if (confirmed && rayOut != nullptr) rayOut->assign(ray, ray + lp.numCols);
    delete[] ray;
    if (!confirmed) status = 4;
  }
  return status;
}

// What Clp's last run ended with, in words, where the confirmed `status`
// is no trusted answer, and its own codes for the record.
std::string verdictText(const ClpSimplex& model, int status) {
  std::string words;
  if (status == 0 || status == 1 || status == 2)
    words = status == 0 ? "optimal" : status == 1 ? "infeasible" : "unbounded";
  else if (model.status() == 0)
    words = "Clp's optimum fails the check on the program (violations beyond 1e-7)";
  else if (model.status() == 2)
    words = "Clp called the program unbounded, but its ray does not check out";
  else if (model.status() == 3)
    words = "Clp stopped at its iteration limit";
  else
    words = "Clp stopped on numerical difficulties";
  return words + " (Clp status " + std::to_string(model.status()) + ", secondary " +
         std::to_string(model.secondaryStatus()) + ")";
}

SolveResult resultFrom(const ClpSimplex& model, const LinearProgram& lp, int status) {
  SolveResult result;
  result.iterations = model.numberIterations();
  result.detail = verdictText(model, status);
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

// From scratch with the other strategy: the primal simplex without Clp's
// scaling.  Used when the dual simplex gave no trusted answer.
SolveResult solveAgainWithPrimal(const LinearProgram& lp, const std::string& firstDetail) {
  ClpSimplex model;
  loadInto(model, lp);
  model.scaling(0);
  ClpSolve options;
  options.setPresolveType(ClpSolve::presolveOff);
  options.setSolveType(ClpSolve::usePrimal);
  model.initialSolve(options);
  int iterations = 0;
  const int status = confirmedStatus(model, lp, iterations);
  SolveResult result = resultFrom(model, lp, status);
  result.iterations = iterations;
  result.detail = firstDetail + "; unscaled primal simplex from scratch: " + result.detail;
  return result;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

bool hasBasisFor(const LinearProgram& lp, const LpSolution& solution) {
  return solution.colBasic.size() == static_cast<size_t>(lp.numCols) &&
         solution.rowBasic.size() == static_cast<size_t>(lp.numRows) &&
         solution.colValue.size() == static_cast<size_t>(lp.numCols);
}

// Loads lp into model with solution's values and basis.
void loadWithBasis(ClpSimplex& model, const LinearProgram& lp, const LpSolution& solution) {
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
}

}  // namespace

namespace {

// Rounding noise, relative to the magnitudes summed: multipliers, ray
// entries and cancellations below it count as 0.
constexpr double kNoise = 1e-9;
// A Farkas certificate's contradiction must exceed this, relative to the
// bounds it combines: far above what rounding the sums can produce, far
// below any tolerance, so that a program infeasible by a small margin
// (cplex2: 1e-9 against bounds of size 75) is still proven infeasible.
constexpr double kCertificateTolerance = 1e-12;
// Values beyond this magnitude are out of reach of the simplex (its
// artificial bounds sit there): a certificate may neglect rounding noise on
// a column without bound only where such a value would be needed to close
// its contradiction.
constexpr double kBeyondReach = 1e10;

// The dual simplex on column bounds tightened from the rows, then the
// primal simplex from its end on the model's own bounds (ClpOptions::
// tightenBounds).  True when both ended optimal: `model` then holds the
// point and basis on its own bounds, and `iterations` gained the dual
// simplex's iterations (the primal simplex's are its last run's, which
// confirmedStatus counts).  False when the rows contradict the bounds or
// either run ended otherwise.
bool solvedOnTightenedBounds(ClpSimplex& model, int& iterations) {
  const int n = model.numberColumns();
  const std::vector<double> lower(model.columnLower(), model.columnLower() + n);
  const std::vector<double> upper(model.columnUpper(), model.columnUpper() + n);
  if (model.tightenPrimalBounds() != 0) return false;
  ClpSolve options;
  options.setPresolveType(ClpSolve::presolveOff);
  options.setSolveType(ClpSolve::useDual);
  model.initialSolve(options);
  iterations += model.numberIterations();
  if (model.status() != 0) return false;
  std::copy(lower.begin(), lower.end(), model.columnLower());
  std::copy(upper.begin(), upper.end(), model.columnUpper());
  model.primal(1);
  return model.status() == 0;
}

// The first solve of lp with Clp: the dual simplex, then the unscaled
// primal simplex where it gives no trusted answer.  Its "infeasible" and
// "unbounded" are Clp's claims; Clp's infeasibility and unbounded rays are
// kept in the result as candidates.  With options.tightenBounds a trusted
// optimum of the solve on tightened bounds comes first.
SolveResult solveUnsettled(const LinearProgram& lp, const ClpOptions& clpOptions) {
  // Clp reports an LP with such a column as primal infeasible.  The LP is
  // unbounded exactly when the rest of it is feasible: solve it with those
  // costs at zero and tell which it is.
  for (int j = 0; j < lp.numCols && lp.numRows > 0; ++j) {
    if (!isUnboundedEmptyColumn(lp, j)) continue;
    LinearProgram rest = lp;
    for (int k = j; k < lp.numCols; ++k)
      if (isUnboundedEmptyColumn(lp, k)) rest.cost[k] = 0.0;
    SolveResult result = solveUnsettled(rest, clpOptions);
    if (result.status == SolveStatus::kOptimal) {
      result.status = SolveStatus::kUnbounded;
      result.detail = "column " + lp.colName(j) + " is unbounded";
      result.ray.assign(lp.numCols, 0.0);
      result.ray[j] = lp.cost[j] < 0 ? 1.0 : -1.0;
    } else {
      result.ray.clear();
    }
    return result;
  }
  if (lp.numRows == 0 || lp.numCols == 0)
    return lp.numRows == 0 ? solveWithoutRows(lp) : solveWithoutColumns(lp);
  int iterations = 0;
  if (clpOptions.tightenBounds) {
    ClpSimplex tightened;
    loadInto(tightened, lp);
    if (solvedOnTightenedBounds(tightened, iterations) &&
        confirmedStatus(tightened, lp, iterations) == 0) {
      SolveResult result = resultFrom(tightened, lp, 0);
      result.iterations = iterations;
      return result;
    }
  }
  ClpSimplex model;
  loadInto(model, lp);
  ClpSolve options;
  options.setPresolveType(ClpSolve::presolveOff);
  options.setSolveType(ClpSolve::useDual);
  model.initialSolve(options);
  std::vector<double> farkas, ray;
  const int status = confirmedStatus(model, lp, iterations, &farkas, &ray);
  SolveResult result = resultFrom(model, lp, status);
  result.iterations = iterations;
  result.farkas = std::move(farkas);
  result.ray = std::move(ray);
  if (result.status == SolveStatus::kError) {
    std::vector<double> keptFarkas = std::move(result.farkas);
    result = solveAgainWithPrimal(lp, result.detail);
    result.iterations += iterations;
    if (result.farkas.empty()) result.farkas = std::move(keptFarkas);
  }
  return result;
}

// Solves `lp` with Clp from scratch, Clp's presolve off, with the given
// algorithm and scaling; returns Clp's status (after the confirmations of
// confirmedStatus) and leaves the model for its values.
int solveWith(ClpSimplex& model, const LinearProgram& lp, bool dual, bool scaled, int& iterations,
              std::vector<double>* farkas = nullptr, std::vector<double>* ray = nullptr) {
  loadInto(model, lp);
  if (!scaled) model.scaling(0);
  ClpSolve options;
  options.setPresolveType(ClpSolve::presolveOff);
  options.setSolveType(dual ? ClpSolve::useDual : ClpSolve::usePrimal);
  model.initialSolve(options);
  return confirmedStatus(model, lp, iterations, farkas, ray);
}

struct Strategy {
  bool dual;
  bool scaled;
  const char* name;
};
constexpr Strategy kStrategies[] = {{true, true, "dual simplex"},
                                    {false, false, "unscaled primal simplex"},
                                    {true, false, "unscaled dual simplex"},
                                    {false, true, "primal simplex"}};

// The phase-1 problem of lp: minimise the violations s+ + s- of the rows,
// rowLower <= A x + s+ - s- <= rowUpper, s >= 0, within the column bounds.
// It is feasible and bounded whenever lp's bounds are consistent; at its
// optimum the row duals are a Farkas certificate of lp when the optimum is
// positive, and x is a point of lp when it is 0.
LinearProgram phaseOneProblem(const LinearProgram& lp) {
  LinearProgram p = lp;
  p.name = lp.name + " (phase 1)";
  std::fill(p.cost.begin(), p.cost.end(), 0.0);
  p.objOffset = 0.0;
  p.isInteger.clear();
  p.colNames.clear();
  auto addSlack = [&p](int row, double sign) {
    p.rowIndex.push_back(row);
    p.value.push_back(sign);
    p.colStart.push_back(static_cast<int>(p.value.size()));
    p.colLower.push_back(0.0);
    p.colUpper.push_back(kInfinity);
    p.cost.push_back(1.0);
    ++p.numCols;
  };
  for (int r = 0; r < lp.numRows; ++r) {
    if (lp.rowLower[r] != -kInfinity) addSlack(r, 1.0);
    if (lp.rowUpper[r] != kInfinity) addSlack(r, -1.0);
  }
  return p;
}

// The problem whose optimum is a ray of lp: minimise c.d over the recession
// cone of lp's rows and bounds, with |d_j| <= 1.  Its optimum is below 0
// exactly when lp has a direction of unboundedness.
LinearProgram rayProblem(const LinearProgram& lp) {
  LinearProgram p = lp;
  p.name = lp.name + " (ray)";
  p.objOffset = 0.0;
  p.isInteger.clear();
  for (int j = 0; j < lp.numCols; ++j) {
    p.colLower[j] = lp.colLower[j] == -kInfinity ? -1.0 : 0.0;
    p.colUpper[j] = lp.colUpper[j] == kInfinity ? 1.0 : 0.0;
  }
  for (int r = 0; r < lp.numRows; ++r) {
    p.rowLower[r] = lp.rowLower[r] == -kInfinity ? -kInfinity : 0.0;
    p.rowUpper[r] = lp.rowUpper[r] == kInfinity ? kInfinity : 0.0;
  }
  return p;
}

// The bounds of lp's columns only, as a point: each column at a finite
// bound, or 0.
std::vector<double> pointWithinBounds(const LinearProgram& lp) {
  std::vector<double> x(lp.numCols, 0.0);
  for (int j = 0; j < lp.numCols; ++j) {
    if (lp.colLower[j] > 0.0)
      x[j] = lp.colLower[j];
    else if (lp.colUpper[j] < 0.0)
      x[j] = lp.colUpper[j];
  }
  return x;
}

// What the search for evidence found.
struct Evidence {
  std::vector<double> farkas;  // verified certificate, or empty
  std::vector<double> point;   // a point the checker accepts, or empty
  std::vector<double> ray;     // a verified ray, or empty
  bool noRay = false;          // the ray problem proved that no ray exists
  std::string trail;           // what was tried, for the report
};

void note(Evidence& e, const std::string& what) {
  if (!e.trail.empty()) e.trail += "; ";
  e.trail += what;
}

void offerFarkas(Evidence& e, const LinearProgram& lp, const std::vector<double>& y,
                 const char* source) {
  if (!e.farkas.empty() || y.size() != static_cast<size_t>(lp.numRows)) return;
  std::string why;
  if (verifiesInfeasibility(lp, y, &why))
    e.farkas = y;
  else
    note(e, std::string(source) + " certificate refused: " + why);
}

void offerPoint(Evidence& e, const LinearProgram& lp, const std::vector<double>& x) {
  if (e.point.empty() && x.size() == static_cast<size_t>(lp.numCols) && checkerAcceptsPoint(lp, x))
    e.point = x;
}

void offerRay(Evidence& e, const LinearProgram& lp, const std::vector<double>& d,
              const char* source) {
  if (!e.ray.empty() || d.size() != static_cast<size_t>(lp.numCols)) return;
  std::string why;
  if (verifiesRay(lp, d, &why))
    e.ray = d;
  else
    note(e, std::string(source) + " ray refused: " + why);
}

// Phase 1 with each strategy until a certificate turns up, or a point with
// violations within Clp's tolerance.  A certificate is looked for even where
// the point satisfies the checker: a program infeasible by a margin below
// the checker's tolerance (cplex2) is still infeasible.
void searchPhaseOne(Evidence& e, const LinearProgram& lp, int& iterations) {
  if (lp.numRows == 0) {
    offerPoint(e, lp, pointWithinBounds(lp));
    return;
  }
  const LinearProgram p = phaseOneProblem(lp);
  for (const Strategy& s : kStrategies) {
    ClpSimplex model;
    const int status = solveWith(model, p, s.dual, s.scaled, iterations);
    if (status != 0) {
      note(e, std::string("phase 1 with the ") + s.name + " ended with Clp status " +
                  std::to_string(model.status()));
      continue;
    }
    const double* x = model.primalColumnSolution();
    offerPoint(e, lp, std::vector<double>(x, x + lp.numCols));
    const double violations = model.objectiveValue();
    if (violations > 0.0) {
      const double* y = model.dualRowSolution();
      offerFarkas(e, lp, std::vector<double>(y, y + lp.numRows), "phase-1");
    }
    if (!e.farkas.empty() || (!e.point.empty() && violations <= kClpTolerance)) return;
  }
}

// A point with zero objective, with each strategy.
void searchPoint(Evidence& e, const LinearProgram& lp, int& iterations) {
  LinearProgram feasibility = lp;
  std::fill(feasibility.cost.begin(), feasibility.cost.end(), 0.0);
  for (const Strategy& s : kStrategies) {
    if (!e.point.empty() || !e.farkas.empty()) return;
    ClpSimplex model;
    std::vector<double> farkas;
    const int status = solveWith(model, feasibility, s.dual, s.scaled, iterations, &farkas);
    const double* x = model.primalColumnSolution();
    if (status == 0) offerPoint(e, lp, std::vector<double>(x, x + lp.numCols));
    if (status == 1) offerFarkas(e, lp, farkas, "infeasibility-ray");
  }
  if (e.point.empty() && e.farkas.empty())
    note(e, "no point the checker accepts from a solve with zero objective");
}

// A ray from the ray problem, with each strategy; noRay when it is solved
// to an optimum of 0 (no direction of descent).
void searchRay(Evidence& e, const LinearProgram& lp, int& iterations) {
  if (lp.numCols == 0) {
    e.noRay = true;
    return;
  }
  const LinearProgram p = rayProblem(lp);
  for (const Strategy& s : kStrategies) {
    if (!e.ray.empty()) return;
    ClpSimplex model;
    const int status = solveWith(model, p, s.dual, s.scaled, iterations);
    if (status != 0) continue;
    const double* d = model.primalColumnSolution();
    double largest = 0.0, descent = 0.0;
    for (int j = 0; j < lp.numCols; ++j) {
      largest = std::max(largest, std::fabs(lp.cost[j] * d[j]));
      descent += lp.cost[j] * d[j];
    }
    // The measure of verifiesRay: a descent of noise size is none.
    if (descent < -kNoise * std::max(1.0, largest))
      offerRay(e, lp, std::vector<double>(d, d + lp.numCols), "ray-problem");
    else
      e.noRay = true;
  }
}

// An optimum that the confirmations trust, with each strategy.
bool searchOptimum(SolveResult& result, const LinearProgram& lp, int& iterations) {
  if (lp.numCols == 0) {
    result = solveWithoutColumns(lp);
    result.status = SolveStatus::kOptimal;
    result.detail = "every row admits 0 within the checker's tolerance";
    return true;
  }
  for (const Strategy& s : kStrategies) {
    ClpSimplex model;
    const int status = solveWith(model, lp, s.dual, s.scaled, iterations);
    if (status != 0) continue;
    result = resultFrom(model, lp, status);
    result.detail = std::string("optimal with the ") + s.name;
    return true;
  }
  return false;
}

SolveResult settle(const LinearProgram& lp, SolveResult first);

// lp with the costs of rounding-noise size set to 0: those within kNoise of
// the largest cost, or of 1 where every cost is smaller (the measure
// verifiesRay applies to a descent).  False when lp has no such cost.
bool withoutNoiseCosts(const LinearProgram& lp, LinearProgram& cleaned) {
  double largest = 1.0;
  for (double c : lp.cost) largest = std::max(largest, std::fabs(c));
  cleaned = lp;
  bool changed = false;
  for (double& c : cleaned.cost) {
    if (c != 0.0 && std::fabs(c) <= kNoise * largest) {
      c = 0.0;
      changed = true;
    }
  }
  return changed;
}

// A feasible lp whose rays descend only by rounding noise (a cost of 1e-15
// left by cancellation on a column without bound) is bounded for any
// practical purpose.  Its optimum with the noise costs at 0 is accepted when
// the checker accepts it as optimal on lp as given.
bool optimumWithoutNoiseCosts(SolveResult& result, const LinearProgram& lp, int& iterations) {
  LinearProgram cleaned;
  if (!withoutNoiseCosts(lp, cleaned)) return false;
  SolveResult candidate = solveUnsettled(cleaned, ClpOptions());
  if (candidate.status != SolveStatus::kOptimal) candidate = settle(cleaned, std::move(candidate));
  iterations += candidate.iterations;
  if (candidate.status != SolveStatus::kOptimal) return false;
  try {
    if (!isOptimalWithinTolerance(checkSolution(lp, candidate.solution, false))) return false;
  } catch (const std::invalid_argument&) {
    return false;
  }
  result = std::move(candidate);
  result.objective = objectiveValue(lp, result.solution.colValue);
  result.detail = "optimal with the costs of rounding-noise size at 0 (" + result.detail + ")";
  return true;
}

// Turns Clp's claim `first` into a verdict with evidence, or kError.
SolveResult settle(const LinearProgram& lp, SolveResult first) {
  Evidence e;
  int iterations = first.iterations;
  note(e, std::string("Clp: ") + solveStatusText(first.status) +
              (first.detail.empty() ? "" : " (" + first.detail + ")"));
  offerFarkas(e, lp, first.farkas, "Clp's infeasibility-ray");
  if (first.status == SolveStatus::kUnbounded) {
    offerPoint(e, lp, first.solution.colValue);
    offerRay(e, lp, first.ray, "Clp's");
  }
  if (e.farkas.empty() && e.point.empty()) searchPhaseOne(e, lp, iterations);
  if (e.farkas.empty() && e.point.empty()) searchPoint(e, lp, iterations);
  SolveResult result;
  if (!e.farkas.empty()) {
    result = std::move(first);
    result.status = SolveStatus::kInfeasible;
    result.farkas = std::move(e.farkas);
    result.ray.clear();
    result.detail = "infeasible with a verified Farkas certificate; " + e.trail;
    result.iterations = iterations;
    return result;
  }
  if (e.point.empty()) {
    result = std::move(first);
    result.status = SolveStatus::kError;
    result.farkas.clear();
    result.ray.clear();
    result.detail =
        "could not decide (no Farkas certificate verifies and no point the checker "
        "accepts turned up; " +
        e.trail + ")";
    result.iterations = iterations;
    return result;
  }
  if (e.ray.empty()) searchRay(e, lp, iterations);
  if (!e.ray.empty()) {
    result = std::move(first);
    result.status = SolveStatus::kUnbounded;
    result.solution.colValue = e.point;
    result.solution.rowActivity = rowActivities(lp, e.point);
    result.ray = std::move(e.ray);
    result.farkas.clear();
    result.objective = objectiveValue(lp, e.point);
    result.detail = "unbounded with a feasible point and a verified ray; " + e.trail;
    result.iterations = iterations;
    return result;
  }
  // Feasible; bounded when the ray problem says so.  Then an optimum exists.
  if (e.noRay && searchOptimum(result, lp, iterations)) {
    result.detail += "; " + e.trail;
    result.iterations = iterations;
    return result;
  }
  if (optimumWithoutNoiseCosts(result, lp, iterations)) {
    result.detail += "; " + e.trail;
    result.iterations = iterations;
    return result;
  }
  result = std::move(first);
  result.status = SolveStatus::kError;
  result.farkas.clear();
  result.ray.clear();
  result.detail = std::string("could not decide (the model has a point the checker accepts, ") +
                  (e.noRay ? "no ray, but no optimum that Clp's duals confirm"
                           : "but no ray verifies and the ray problem is unsolved") +
                  "; " + e.trail + ")";
  result.iterations = iterations;
  return result;
}

}  // namespace

bool checkerAcceptsPoint(const LinearProgram& lp, const std::vector<double>& x) {
  if (x.size() != static_cast<size_t>(lp.numCols)) return false;
  LpSolution s;
  s.colValue = x;
  s.reducedCost = lp.cost;
  s.rowDual.assign(lp.numRows, 0.0);
  return checkSolution(lp, s, false).primalInfeasibility <= kOptimalityTolerance;
}

bool verifiesInfeasibility(const LinearProgram& lp, const std::vector<double>& multipliers,
                           std::string* why) {
  auto refuse = [why](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  if (multipliers.size() != static_cast<size_t>(lp.numRows))
    return refuse("the certificate has " + std::to_string(multipliers.size()) +
                  " multipliers for " + std::to_string(lp.numRows) + " rows");
  double largest = 0.0;
  for (double v : multipliers) {
    if (!std::isfinite(v)) return refuse("the certificate holds a value that is not finite");
    largest = std::max(largest, std::fabs(v));
  }
  if (!(largest > 0.0)) return refuse("the certificate is zero");
  std::string firstReason;
  for (const double sign : {1.0, -1.0}) {
    // y scaled to a largest entry of 1; noise on the wrong side of an
    // infinite row bound is dropped, anything more refuses this sign.
    std::vector<double> y(lp.numRows);
    std::string reason;
    long double rowMax = 0.0L, allowance = 0.0L;
    for (int r = 0; r < lp.numRows && reason.empty(); ++r) {
      double v = sign * multipliers[r] / largest;
      const double bound = v > 0.0 ? lp.rowUpper[r] : lp.rowLower[r];
      if (v != 0.0 && !std::isfinite(bound)) {
        if (std::fabs(v) > kNoise) {
          reason = "row " + lp.rowName(r) + " has a multiplier of the sign of its infinite bound";
          break;
        }
        v = 0.0;
      }
      y[r] = v;
      if (v != 0.0) {
        rowMax += static_cast<long double>(v) * bound;
        allowance += std::fabs(v) * (1.0 + std::fabs(bound));
      }
    }
    // z_j taken as 0 on a column without the bound it points at: the
    // certificate then only proves that no point with |x_j| <= kBeyondReach
    // on those columns exists, so their sum weighs kBeyondReach in the gap.
    long double colMin = 0.0L, unaccounted = 0.0L;
    for (int j = 0; j < lp.numCols && reason.empty(); ++j) {
      long double z = 0.0L, size = 0.0L;
      for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
        const long double term = static_cast<long double>(lp.value[k]) * y[lp.rowIndex[k]];
        z += term;
        size += std::fabs(term);
      }
      if (z == 0.0L) continue;
      const double bound = z > 0.0L ? lp.colLower[j] : lp.colUpper[j];
      if (!std::isfinite(bound)) {
        if (std::fabs(z) > kNoise * std::max(1.0L, size)) {
          char text[96];
          std::snprintf(text, sizeof text, " (%.3Le of terms summing to %.3Le in size)", z, size);
          reason =
              "column " + lp.colName(j) + " has y.A_j of the sign of its infinite bound" + text;
        }
        unaccounted += std::fabs(z);
        continue;
      }
      colMin += z * bound;
      allowance += std::fabs(z) * (1.0 + std::fabs(bound));
    }
    if (reason.empty()) {
      const long double gap = colMin - rowMax;
      const long double needed = kCertificateTolerance * allowance + kBeyondReach * unaccounted;
      if (gap > needed) return true;
      char text[160];
      std::snprintf(text, sizeof text, "the contradiction %.3Le does not exceed %.3Le", gap,
                    needed);
      reason = text;
    }
    firstReason += (firstReason.empty() ? "with y: " : ", with -y: ") + reason;
  }
  return refuse(firstReason);
}

bool verifiesRay(const LinearProgram& lp, const std::vector<double>& ray, std::string* why) {
  auto refuse = [why](const std::string& reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  if (ray.size() != static_cast<size_t>(lp.numCols))
    return refuse("the ray has " + std::to_string(ray.size()) + " entries for " +
                  std::to_string(lp.numCols) + " columns");
  double largest = 0.0;
  for (double v : ray) {
    if (!std::isfinite(v)) return refuse("the ray holds a value that is not finite");
    largest = std::max(largest, std::fabs(v));
  }
  if (!(largest > 0.0)) return refuse("the ray is zero");
  // d scaled to a largest entry of 1; noise towards a finite bound is
  // dropped, anything more refuses the ray.  Entries of noise size stay in
  // d (rows with wide entries may need them to cancel) but a descent must
  // come from the others.
  std::vector<double> d(lp.numCols);
  long double descent = 0.0L, descentSize = 0.0L;
  for (int j = 0; j < lp.numCols; ++j) {
    double v = ray[j] / largest;
    const double bound = v > 0.0 ? lp.colUpper[j] : lp.colLower[j];
    if (v != 0.0 && std::isfinite(bound)) {
      if (std::fabs(v) > kNoise)
        return refuse("column " + lp.colName(j) + " runs towards its finite bound");
      v = 0.0;
    }
    d[j] = v;
    if (std::fabs(v) <= kNoise) continue;
    descent += static_cast<long double>(lp.cost[j]) * v;
    descentSize += std::fabs(lp.cost[j] * v);
  }
  if (!(descent < -kNoise * std::max(1.0L, descentSize)))
    return refuse("the objective does not decrease along the ray");
  std::vector<long double> change(lp.numRows, 0.0L), size(lp.numRows, 0.0L);
  for (int j = 0; j < lp.numCols; ++j) {
    if (d[j] == 0.0) continue;
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      const long double term = static_cast<long double>(lp.value[k]) * d[j];
      change[lp.rowIndex[k]] += term;
      size[lp.rowIndex[k]] += std::fabs(term);
    }
  }
  for (int r = 0; r < lp.numRows; ++r) {
    const long double tolerance = kNoise * std::max(1.0L, size[r]);
    if (change[r] > tolerance && lp.rowUpper[r] != kInfinity)
      return refuse("row " + lp.rowName(r) + " runs towards its finite upper bound");
    if (change[r] < -tolerance && lp.rowLower[r] != -kInfinity)
      return refuse("row " + lp.rowName(r) + " runs towards its finite lower bound");
  }
  return true;
}

SolveStatus findFeasiblePointWithClp(const LinearProgram& lp) {
  if (!unusableForClp(lp).empty()) return SolveStatus::kError;
  LinearProgram feasibility = lp;
  std::fill(feasibility.cost.begin(), feasibility.cost.end(), 0.0);
  feasibility.objOffset = 0.0;
  Evidence e;
  int iterations = 0;
  if (lp.numCols == 0) {
    const SolveResult direct = solveWithoutColumns(feasibility);
    offerFarkas(e, lp, direct.farkas, "empty-row");
    offerPoint(e, lp, {});
  } else {
    searchPhaseOne(e, lp, iterations);
    if (e.farkas.empty() && e.point.empty()) searchPoint(e, lp, iterations);
  }
  if (!e.farkas.empty()) return SolveStatus::kInfeasible;
  if (!e.point.empty()) return SolveStatus::kOptimal;
  return SolveStatus::kError;
}

SolveResult solveWithClp(const LinearProgram& lp, const ClpOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const std::string unusable = unusableForClp(lp);
  if (!unusable.empty()) {
    SolveResult result;
    result.detail = unusable;
    return result;
  }
  SolveResult result = solveUnsettled(lp, options);
  if (result.status != SolveStatus::kOptimal) result = settle(lp, std::move(result));
  result.seconds = secondsSince(start);
  return result;
}

SolveResult solveFromBasisWithClp(const LinearProgram& lp, const LpSolution& solution) {
  const auto start = std::chrono::steady_clock::now();
  const std::string unusable = unusableForClp(lp);
  if (!unusable.empty() || !hasBasisFor(lp, solution) || lp.numRows == 0 || lp.numCols == 0) {
    SolveResult result = solveWithClp(lp);
    if (unusable.empty() && hasBasisFor(lp, solution))
      result.iterations = 0;  // nothing to iterate on
    return result;
  }
  ClpSimplex model;
  loadWithBasis(model, lp, solution);
  model.primal();
  int iterations = 0;
  const int status = confirmedStatus(model, lp, iterations);
  SolveResult result = resultFrom(model, lp, status);
  result.iterations = iterations;
  // From some bases Clp's primal simplex gives up at once (it called a
  // random LP with tiny entries infeasible after 0 iterations from a
  // feasible basis): anything but an optimum is rechecked from scratch.
  if (result.status != SolveStatus::kOptimal) {
    const std::string first = result.detail;
    result = solveWithClp(lp);
    result.iterations += iterations;
    result.detail = "from the basis: " + first + "; from scratch: " + result.detail;
  }
  result.seconds = secondsSince(start);
  return result;
}

int warmStartIterations(const LinearProgram& lp, const LpSolution& solution) {
  if (!hasBasisFor(lp, solution)) return -1;
  if (lp.numRows == 0 || lp.numCols == 0) return 0;
  if (!unusableForClp(lp).empty()) return -1;
  ClpSimplex model;
  loadWithBasis(model, lp, solution);
  model.primal();
  if (model.status() != 0) return -1;
  return model.numberIterations();
}

}  // namespace presolve::toolkit
