// The checker: measures a claimed solution against the original LP.
#ifndef PRESOLVE_TOOLS_CHECKER_H
#define PRESOLVE_TOOLS_CHECKER_H

#include "tools/toolkit/linear_program.h"

namespace presolve::toolkit {

// Measures on the original program (relative measures divide by 1 + |value|):
//  - primal: bound violations of x_j and of the row activities A x (computed
//    here from x, not taken from the solution), relative to 1 + |x_j| or
//    1 + |activity|;
//  - dual: the residual of d = c - A^T y relative to 1 + |c_j|, and the sign
//    violations of d_j and y_r against the bounds that exist (a column
//    without lower bound may not have d_j > 0, one without upper bound not
//    d_j < 0; rows likewise for y_r), relative to 1 + |d_j| or 1 + |y_r|;
//  - complementarity: for every column and row, |dual| times the distance
//    to the bound that the dual's sign points at, relative to 1 + |objective|;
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
