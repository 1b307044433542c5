// The checker: measures a claimed solution against the original LP.
#ifndef PRESOLVE_TOOLS_CHECKER_H
#define PRESOLVE_TOOLS_CHECKER_H

#include "tools/toolkit/linear_program.h"

namespace presolve::toolkit {

// Measures on the original program (the scales are those of
// checker_measure.h: a violation is divided by 1 + the magnitude of the
// bound or of the largest term of the sum it belongs to):
//  - primal: bound violations of x_j, relative to 1 + |bound|, and of the
//    row activities A x (computed here from x, not taken from the
//    solution), relative to 1 + max(|bound|, max_j |a_rj x_j|);
//  - dual: the residual of d = c - A^T y relative to
//    1 + max(|c_j|, max_r |a_rj y_r|), and the sign violations of d_j and
//    y_r against the bounds that exist (a column without lower bound may not
//    have d_j > 0, one without upper bound not d_j < 0; rows likewise for
//    y_r), relative to the same scale for d_j and to 1 + |y_r| for y_r;
//  - complementarity: for every column and row, |dual| times the distance
//    to the bound that the dual's sign points at, relative to
//    1 + max(|objective|, max_j |c_j x_j|);
//  - the objective cost.x + objOffset, the number of basic items, and the
//    iterations Clp needs warm-started from the solution's basis.
struct CheckReport {
  double primalInfeasibility = 0.0;  // relative
  double dualInfeasibility = 0.0;    // relative
  double complementarity = 0.0;      // relative
  double absolutePrimal = 0.0;
  double absoluteDual = 0.0;
  double absoluteComplementarity = 0.0;
  double objective = 0.0;
  int basicCount = -1;           // -1 without a basis
  int warmStartIterations = -1;  // -1 when not measured or Clp failed
};

// Throws std::invalid_argument when the solution's lengths do not fit.
CheckReport checkSolution(const LinearProgram& lp, const LpSolution& solution,
                          bool measureWarmStart = true);

// The verification thresholds.
constexpr double kOptimalityTolerance = 1e-6;
constexpr double kObjectiveTolerance = 1e-5;

// True when the three relative measures are within kOptimalityTolerance.
bool isOptimalWithinTolerance(const CheckReport& report);

// |a - b| <= kObjectiveTolerance * (1 + |b|).
bool objectivesAgree(double a, double b);

}  // namespace presolve::toolkit

#endif
