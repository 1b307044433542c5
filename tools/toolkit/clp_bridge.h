// The bridge to Clp: solves a LinearProgram with Clp's simplex (Clp's own
// presolve off) and hands back values, duals, reduced costs and the basis;
// also measures how many iterations Clp needs from a given basis.
#ifndef PRESOLVE_TOOLS_CLP_BRIDGE_H
#define PRESOLVE_TOOLS_CLP_BRIDGE_H

#include <string>

#include "tools/toolkit/linear_program.h"

namespace presolve::toolkit {

enum class SolveStatus { kOptimal, kInfeasible, kUnbounded, kError };

// "optimal", "infeasible", "unbounded" or "error".
const char* solveStatusText(SolveStatus status);

struct SolveResult {
  SolveStatus status = SolveStatus::kError;
  std::string detail;      // Clp's status and secondary status, for reports
  double objective = 0.0;  // cost . x + objOffset (minimisation form)
  int iterations = 0;
  double seconds = 0.0;
  LpSolution solution;  // toolkit sign conventions (linear_program.h)
};

// Solves `lp` from scratch with Clp's dual simplex, without Clp's presolve,
// with primal and dual tolerances 1e-9.
// A program without rows is solved directly (each column at its cheaper bound).
SolveResult solveWithClp(const LinearProgram& lp);

// Whether any point satisfies the rows and bounds of lp: kOptimal when one
// does (the objective is ignored), kInfeasible when none does, kError when
// Clp gives no clear answer.  Uses the primal simplex, which is sure-footed
// on a problem without objective where the dual simplex can stall.
SolveStatus findFeasiblePointWithClp(const LinearProgram& lp);

// Loads `solution`'s basis (and values) into Clp on `lp`, runs the primal
// simplex and returns the number of iterations it needed: 0 when the basis
// was optimal.  Returns -1 when the solution has no basis or Clp fails.
int warmStartIterations(const LinearProgram& lp, const LpSolution& solution);

}  // namespace presolve::toolkit

#endif
