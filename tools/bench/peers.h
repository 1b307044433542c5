// The peers the benchmark measures the library against, and the solve-time
// runs: Clp's dual simplex with its defaults on a model as given, on the
// library's reduced model (presolve, solve, postsolve), behind Clp's own
// presolve, and behind HiGHS's presolve where HiGHS is built in.
#ifndef PRESOLVE_TOOLS_BENCH_PEERS_H
#define PRESOLVE_TOOLS_BENCH_PEERS_H

#include <memory>
#include <string>

#include "tools/toolkit/linear_program.h"
#include "tools/toolkit/presolve_api.h"

class ClpSimplex;

namespace presolve::bench {

// Sizes of one reduced model; `reduced` false when the presolve stopped
// (infeasible, unbounded, or HiGHS solved the model in presolve).
struct ReducedSize {
  bool reduced = false;
  int rows = 0, cols = 0;
  long nnz = 0;
};

// Clp's model of `lp` with Clp's defaults, its log off.
std::unique_ptr<ClpSimplex> clpModel(const toolkit::LinearProgram& lp);

// Whether the benchmark was built with HiGHS.
bool haveHighs();

// HiGHS's presolve alone (Highs::presolve, output off, one thread): seconds
// and the size of the presolved model.  Throws std::runtime_error without
// HiGHS.
double timeHighsPresolve(const toolkit::LinearProgram& lp, ReducedSize& size);

// One solve of a model, in the same units for every path: wall seconds of
// the whole path (presolve + solve + postsolve where there is a presolve),
// of the simplex alone, simplex iterations, and the objective on the
// original model (from the values mapped back where there is a presolve).
struct SolveRun {
  bool ok = false;  // the path ended optimal
  std::string note;
  double seconds = 0.0, solveSeconds = 0.0;
  // Our paths only: presolveProblem and Postsolver::recover alone (the rest
  // of `seconds` beyond them and the solve is loading the reduced model
  // into Clp and taking the solution out).
  double presolveSeconds = 0.0, postsolveSeconds = 0.0;
  // Clp's secondary status at the end of the solve: nonzero with an optimal
  // status means optimal in Clp's scaled model only (2: the unscaled model
  // has primal infeasibilities, 3: dual, 4: both), where the objective on
  // the original can differ by more than Clp's tolerances suggest.
  int clpSecondaryStatus = 0;
  int iterations = 0;
  double objective = 0.0;
  ReducedSize size;
};

// Clp's dual simplex with its defaults (its scaling on, its presolve off).
SolveRun solveOriginal(const toolkit::LinearProgram& lp);

// ClpSimplex::initialSolve with Clp's presolve on and the dual simplex:
// presolve, solve, postsolve and Clp's cleanup.
SolveRun solveBehindClpPresolve(const toolkit::LinearProgram& lp);

// presolveProblem with `settings`, Clp's dual simplex (defaults) on the
// reduced model, Postsolver::recover with the solver's basis.  With
// `tightenBounds` the solve is the one Clp's initialSolve runs behind its
// own presolve: the column bounds tightened (ClpSimplex::tightenPrimalBounds)
// for the dual simplex, then the primal simplex from its end on the model's
// own bounds; without, the plain dual simplex of the model as given.
SolveRun solveBehindOurs(const toolkit::LinearProgram& lp,
                         const toolkit::PresolveSettings& settings, bool tightenBounds = true);

// HiGHS's presolve, then Clp's dual simplex on HiGHS's presolved model, as
// Clp solves its own presolved model (the bound tightening above):
// `seconds` is the presolve plus that solve (HiGHS's postsolve is not
// run: the objective is the presolved model's plus its offset).
SolveRun solveBehindHighsPresolve(const toolkit::LinearProgram& lp);

}  // namespace presolve::bench

#endif
