// The bridge to Clp: solves a LinearProgram with Clp's simplex (Clp's own
// presolve off) and hands back values, duals, reduced costs and the basis;
// also measures how many iterations Clp needs from a given basis.
#ifndef PRESOLVE_TOOLS_CLP_BRIDGE_H
#define PRESOLVE_TOOLS_CLP_BRIDGE_H

#include <string>
#include <vector>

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
  // The evidence behind "infeasible": row multipliers y that
  // verifiesInfeasibility accepts on the program solved.
  std::vector<double> farkas;
  // The evidence behind "unbounded": solution.colValue is a point the
  // checker accepts and `ray` a direction that verifiesRay accepts.
  std::vector<double> ray;
};

// Whether row multipliers y prove lp infeasible (a Farkas certificate): with
// z = A^T y, the largest value of y.(A x) that the row bounds allow lies
// below the smallest value of z.x that the column bounds allow, for y or -y.
// The gap must exceed 1e-12 of the bounds it combines (the checker's
// measure: each row and column weighs |multiplier| * (1 + |bound|)), far
// above the rounding of the sums, so that a program infeasible by a margin
// below the checker's tolerance (cplex2) is still proven infeasible; a point
// the checker accepts on such a program is no optimum (runPipeline reports
// the disagreement).  With y scaled to a largest entry of 1, a multiplier of
// the sign of an infinite row bound is dropped when below 1e-9 (z is then
// computed without it), and a z_j of the sign of an infinite column bound is
// neglected when below 1e-9 of the terms it sums (at least 1e-9 absolute);
// each neglected |z_j|, times 1e10 (a value out of the simplex's reach),
// adds to the gap the contradiction must exceed.  `why` (optional) gets the
// reason of a refusal.
bool verifiesInfeasibility(const LinearProgram& lp, const std::vector<double>& y,
                           std::string* why = nullptr);

// Whether d is a direction of unboundedness of lp: c.d < 0, and along d no
// bound of a column or row runs out (d_j > 0 only for columns without upper
// bound, (A d)_r < 0 only for rows without lower bound, ...).  Measured
// after scaling d to a largest entry of 1 (entries below 1e-9 towards a
// finite bound dropped): each row's change relative to the sum of |a_rj d_j|
// it is made of (1e-9, at least 1e-9 absolute); the descent, without the
// entries below 1e-9, relative to sum |c_j d_j| (1e-9, at least 1e-9
// absolute).  `why` (optional) gets the reason of a refusal.
bool verifiesRay(const LinearProgram& lp, const std::vector<double>& d, std::string* why = nullptr);

// Whether the checker accepts x as a point of lp (its relative primal
// measure within kOptimalityTolerance).
bool checkerAcceptsPoint(const LinearProgram& lp, const std::vector<double>& x);

// How solveWithClp starts.
struct ClpOptions {
  // Run the first dual simplex on column bounds tightened from the rows
  // (ClpSimplex::tightenPrimalBounds, a little looser than the rows imply),
  // then take the point back to lp's own bounds and let the primal simplex
  // finish there: the solve Clp runs behind its own presolve.  A dual
  // simplex gains from finite bounds (Netlib's cycle behind the solver
  // preset: about 570 iterations instead of 2,200).  Only an optimum is
  // taken from that run; any other end, or rows that contradict the bounds,
  // and lp is solved as without the option, so every verdict and its
  // evidence come from lp's own bounds.  For reduced models; a model as
  // given is solved as Clp solves it with its presolve off.
  bool tightenBounds = false;
};

// Solves `lp` from scratch with Clp's dual simplex, without Clp's presolve,
// with primal and dual tolerances 1e-9 (`options` above).  Every verdict is confirmed before it
// is reported, and "infeasible" and "unbounded" carry their evidence:
//  - "infeasible" only with a Farkas certificate (Clp's infeasibility ray or
//    the duals of a phase-1 problem that minimises the row violations) that
//    verifiesInfeasibility accepts;
//  - "unbounded" only with a point the checker accepts (from Clp's run, the
//    phase-1 problem or a solve with zero objective) and a ray (Clp's, or
//    one of the problem min c.d over the recession cone, |d_j| <= 1) that
//    verifiesRay accepts;
//  - where neither can be confirmed, or a feasible LP without a ray has no
//    confirmed optimum after the other strategies (primal and dual simplex,
//    Clp's scaling on and off), kError with what was tried in `detail`.
// Before that, Clp's own verdict is checked:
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
SolveResult solveWithClp(const LinearProgram& lp, const ClpOptions& options = ClpOptions());

// Solves `lp` with the primal simplex starting from `solution`'s basis and
// values (the warm-started cleanup of a postsolved solution whose basis is
// not optimal), with the confirmations of solveWithClp; `iterations` counts
// the simplex iterations from that basis.  Without a basis of lp's size it
// solves from scratch; where the run from the basis ends in anything but a
// trusted optimum, solveWithClp decides from scratch (its iterations are
// added).
SolveResult solveFromBasisWithClp(const LinearProgram& lp, const LpSolution& solution);

// Whether any point satisfies the rows and bounds of lp (the objective is
// ignored): kOptimal when Clp finds a point the checker accepts, kInfeasible
// only with a Farkas certificate that verifiesInfeasibility accepts, kError
// when neither turns up (the phase-1 problem and a solve with zero
// objective, each with the primal and dual simplex, scaled and unscaled).
SolveStatus findFeasiblePointWithClp(const LinearProgram& lp);

// Loads `solution`'s basis (and values) into Clp on `lp`, runs the primal
// simplex and returns the number of iterations it needed: 0 when the basis
// was optimal.  Returns -1 when the solution has no basis or Clp fails.
int warmStartIterations(const LinearProgram& lp, const LpSolution& solution);

}  // namespace presolve::toolkit

#endif
