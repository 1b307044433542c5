// Random sparse LPs for the robustness suite.  A feasible model is built
// around a planted optimal primal-dual pair (x*, y*, d*), so it is feasible
// and bounded by construction and its optimum c.x* is known; infeasible and
// unbounded models add a planted contradiction or ray to such a model.  Each
// model carries the structures the presolve passes look for: fixed columns,
// free rows, singleton rows and columns, forcing and redundant rows,
// dominated columns, implied free columns, two-entry equalities,
// proportional rows and columns, dependent equality rows, integer marks,
// tiny coefficients and infinite bounds on either side.  On top of those
// come the combinations that broke the library before: groups of duplicate
// columns (chains, both signs, integer pairs) whose merged column then meets
// a forcing row at either end, a singleton column that transfers bounds, a
// two-entry equality or a singleton row; rows whose columns all get fixed
// (so they are left without columns, their bounds at zero up to rounding);
// rows with magnitudes 1e-9 to 1e9; and equality blocks with entries 4e-6
// to 4e5, nonsingular or with a dependent row.
#ifndef PRESOLVE_TESTS_ROBUSTNESS_RANDOM_LP_H
#define PRESOLVE_TESTS_ROBUSTNESS_RANDOM_LP_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/toolkit/linear_program.h"

namespace presolve::robustness {

enum class LpKind { kFeasible, kInfeasible, kUnbounded };

// Which structures dominate: kMixed is the ordinary mix; kMerges builds a
// small model around one to three duplicate-column groups, mostly with
// forcing rows, rows left without columns beside them.
enum class Profile { kMixed, kMerges };

const char* lpKindText(LpKind kind);

// A reproducible stream of numbers: splitmix64, so that a seed gives the
// same model with every compiler and standard library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  // Uniform integer in [low, high].
  int between(int low, int high);
  // Uniform real in [0, 1).
  double unit();
  // True with probability p.
  bool chance(double p) { return unit() < p; }

 private:
  std::uint64_t state_;
};

struct GeneratedLp {
  toolkit::LinearProgram lp;
  LpKind kind = LpKind::kFeasible;
  // Feasible models: the planted optimum and its objective c.x* + offset.
  std::vector<double> optimalPoint;
  double optimalObjective = 0.0;
  // What was planted, e.g. "fixed 2, free rows 1, ..., infeasible: dependent row".
  std::string planted;
  // The combined structures present ("merge at upper end + forcing row",
  // "row without columns", ...), for summaries of failures by structure.
  std::vector<std::string> structures;
};

// The model of one seed.  The same seed, kind and profile always give the
// same model.
GeneratedLp generateRandomLp(std::uint64_t seed, LpKind kind, Profile profile = Profile::kMixed);

}  // namespace presolve::robustness

#endif
