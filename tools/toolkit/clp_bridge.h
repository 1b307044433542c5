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
// with primal and dual tolerances 1e-9.  Every verdict is confirmed before it
// is reported:
//  - "infeasible" or "unbounded" of the dual simplex (which meets them only
//    through its artificial bounds) is rechecked by the primal simplex from
//    where the dual stopped; "unbounded" needs a ray of the primal simplex
//    that is one on lp (descent, no row or bound runs out along it);
//  - "optimal" in Clp's scaled problem only (a secondary status) is
//    continued unscaled and accepted when Clp counts no unscaled primal or
//    dual infeasibility;
//  - anything else is solved again from scratch with the unscaled primal
//    simplex before kError is reported.
// A program without rows is solved directly (each column at its cheaper
// bound), one without columns too (optimal when every row admits 0).
// A program validateLinearProgram refuses, or with a bound that Clp would
// take as an infinity on the wrong side (lower >= 1e27, upper <= -1e27),
// ends as kError with the reason in `detail`.
SolveResult solveWithClp(const LinearProgram& lp);

// Solves `lp` with the primal simplex starting from `solution`'s basis and
// values (the warm-started cleanup of a postsolved solution whose basis is
// not optimal), with the confirmations of solveWithClp; `iterations` counts
// the simplex iterations from that basis.  Without a basis of lp's size it
// solves from scratch; where the run from the basis ends in anything but a
// trusted optimum, solveWithClp decides from scratch (its iterations are
// added).
SolveResult solveFromBasisWithClp(const LinearProgram& lp, const LpSolution& solution);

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
