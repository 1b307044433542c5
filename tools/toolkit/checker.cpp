// Primal and dual feasibility, complementarity and warm-start measures of a
// solution on the original program.
#include "tools/toolkit/checker.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "tools/toolkit/checker_measure.h"
#include "tools/toolkit/clp_bridge.h"

namespace presolve::toolkit {
namespace {

struct Measures {
  double relative = 0.0;
  double absolute = 0.0;
  // A violation and the denominator that makes it relative.
  void add(double violation, double denominator) {
    if (!(violation > 0.0)) {
      if (std::isnan(violation)) relative = absolute = kInfinity;
      return;
    }
    absolute = std::max(absolute, violation);
    relative = std::max(relative, violation / denominator);
  }
};

// A value against its bounds; `largestTerm` is the largest |a_rj x_j| of a
// row's activity (0 for a column).
void boundViolation(Measures& m, double value, double lower, double upper, double largestTerm) {
  if (std::isnan(value) || std::isnan(largestTerm)) {
    m.add(NAN, 1.0);
    return;
  }
  if (value < lower) m.add(lower - value, measure::boundDenominator(lower, largestTerm));
  if (value > upper) m.add(value - upper, measure::boundDenominator(upper, largestTerm));
}

// Sign condition and complementarity of one item with value v in [lo, up]
// and dual z (d_j for a column, y_r for a row; positive pushes to lo).
// `signScale` is the denominator of a sign violation, `objectiveScale` that
// of complementarity.
void dualOfItem(Measures& dual, Measures& comp, double v, double lo, double up, double z,
                double signScale, double objectiveScale) {
  if (std::isnan(z)) {
    dual.add(NAN, 1.0);
    return;
  }
  if (z > 0.0) {
    if (!std::isfinite(lo))
      dual.add(z, signScale);
    else
      comp.add(z * std::max(0.0, v - lo), objectiveScale);
  } else if (z < 0.0) {
    if (!std::isfinite(up))
      dual.add(-z, signScale);
    else
      comp.add(-z * std::max(0.0, up - v), objectiveScale);
  }
}

}  // namespace

bool isOptimalWithinTolerance(const CheckReport& r) {
  return r.primalInfeasibility <= kOptimalityTolerance &&
         r.dualInfeasibility <= kOptimalityTolerance && r.complementarity <= kOptimalityTolerance;
}

bool objectivesAgree(double a, double b) {
  return std::isfinite(a) && std::isfinite(b) &&
         std::fabs(a - b) <= kObjectiveTolerance * (1.0 + std::fabs(b));
}

CheckReport checkSolution(const LinearProgram& lp, const LpSolution& s, bool measureWarmStart) {
  const size_t n = static_cast<size_t>(lp.numCols), m = static_cast<size_t>(lp.numRows);
  if (s.colValue.size() != n || s.reducedCost.size() != n || s.rowDual.size() != m)
    throw std::invalid_argument(
        "solution lengths do not fit the program: " + std::to_string(s.colValue.size()) +
        " values, " + std::to_string(s.reducedCost.size()) + " reduced costs, " +
        std::to_string(s.rowDual.size()) + " duals for " + std::to_string(n) + " columns and " +
        std::to_string(m) + " rows");
  CheckReport report;
  report.objective = objectiveValue(lp, s.colValue);
  const std::vector<double> activity = rowActivities(lp, s.colValue);

  // The largest term of each row activity, each reduced cost and the
  // objective.
  std::vector<measure::TermScale> rowTerms(m), costTerms(n);
  measure::TermScale objectiveTerms;
  objectiveTerms.add(report.objective);
  for (size_t j = 0; j < n; ++j) {
    objectiveTerms.add(lp.cost[j] * s.colValue[j]);
    costTerms[j].add(lp.cost[j]);
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      const size_t r = static_cast<size_t>(lp.rowIndex[k]);
      rowTerms[r].add(lp.value[k] * s.colValue[j]);
      costTerms[j].add(lp.value[k] * s.rowDual[r]);
    }
  }
  const double objectiveScale = 1.0 + objectiveTerms.largest();

  Measures primal, dual, comp;
  for (size_t j = 0; j < n; ++j)
    boundViolation(primal, s.colValue[j], lp.colLower[j], lp.colUpper[j], 0.0);
  for (size_t r = 0; r < m; ++r)
    boundViolation(primal, activity[r], lp.rowLower[r], lp.rowUpper[r], rowTerms[r].largest());

  for (size_t j = 0; j < n; ++j) {
    double d = lp.cost[j];
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
      d -= lp.value[k] * s.rowDual[lp.rowIndex[k]];
    const double costScale = 1.0 + costTerms[j].largest();
    dual.add(std::fabs(d - s.reducedCost[j]), costScale);
    dualOfItem(dual, comp, s.colValue[j], lp.colLower[j], lp.colUpper[j], s.reducedCost[j],
               costScale, objectiveScale);
  }
  for (size_t r = 0; r < m; ++r)
    dualOfItem(dual, comp, activity[r], lp.rowLower[r], lp.rowUpper[r], s.rowDual[r],
               1.0 + std::fabs(s.rowDual[r]), objectiveScale);

  report.primalInfeasibility = primal.relative;
  report.absolutePrimal = primal.absolute;
  report.dualInfeasibility = dual.relative;
  report.absoluteDual = dual.absolute;
  report.complementarity = comp.relative;
  report.absoluteComplementarity = comp.absolute;
  if (s.colBasic.size() == n && s.rowBasic.size() == m) {
    report.basicCount = static_cast<int>(std::count(s.colBasic.begin(), s.colBasic.end(), 1) +
                                         std::count(s.rowBasic.begin(), s.rowBasic.end(), 1));
    if (measureWarmStart) report.warmStartIterations = warmStartIterations(lp, s);
  }
  return report;
}

}  // namespace presolve::toolkit
