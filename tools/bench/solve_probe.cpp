/*
 * Reads an LP from an MPS file and prints how fast Clp solves it as given, after Clp's own
 * presolve, and after the toolkit's presolve, with or without Clp's on top. Each timed run works
 * on a private copy of its model, so one run cannot warm-start the next. Environment variables
 * choose the runs: ONLY stops before the toolkit's presolve, OURSONLY skips straight to it, and
 * QUICK leaves out the later option sweeps.
 */
#include <ClpPresolve.hpp>
#include <ClpSimplex.hpp>
#include <ClpSolve.hpp>
#include <CoinFinite.hpp>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/bench/peers.h"
#include "tools/toolkit/model_io.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/presolve_api.h"

using namespace presolve;
using Clock = std::chrono::steady_clock;
static double since(Clock::time_point s) {
  return std::chrono::duration<double>(Clock::now() - s).count();
}

// Sorts columns and rows by which of their bounds are finite, counting anything at or beyond 1e30
// in magnitude as infinite. A column with bounds [0, 1e30] counts as lo, [0, 1] as box and [3, 3]
// as fixed.
static void stats(const char* tag, ClpSimplex& m) {
  int n = m.numberColumns(), r = m.numberRows();
  const double* cl = m.columnLower();
  const double* cu = m.columnUpper();
  const double* rl = m.rowLower();
  const double* ru = m.rowUpper();
  int fr = 0, lo = 0, up = 0, box = 0, fx = 0;
  for (int j = 0; j < n; ++j) {
    bool a = cl[j] > -1e30, b = cu[j] < 1e30;
    if (a && b) {
      if (cl[j] == cu[j])
        ++fx;
      else
        ++box;
    } else if (a)
      ++lo;
    else if (b)
      ++up;
    else
      ++fr;
  }
  int eq = 0, rng = 0, le = 0, ge = 0, rfree = 0;
  for (int i = 0; i < r; ++i) {
    bool a = rl[i] > -1e30, b = ru[i] < 1e30;
    if (a && b) {
      if (rl[i] == ru[i])
        ++eq;
      else
        ++rng;
    } else if (a)
      ++ge;
    else if (b)
      ++le;
    else
      ++rfree;
  }
  const CoinPackedMatrix* M = m.matrix();
  const double* v = M->getElements();
  // Explicitly stored zeros count in nz but not in the range, since a zero would hide the smallest
  // real coefficient. An empty matrix prints the starting values 1e300 and 0.
  long nz = M->getNumElements(), pm1 = 0;
  double mn = 1e300, mx = 0;
  for (long k = 0; k < nz; ++k) {
    double a = std::fabs(v[k]);
    if (a == 1.0) ++pm1;
    if (a > 0) {
      mn = std::min(mn, a);
      mx = std::max(mx, a);
    }
  }
  std::printf(
      "  %-10s rows %d cols %d nnz %ld | cols free %d lo %d up %d box %d fixed %d | rows eq %d rng "
      "%d le %d ge %d free %d | +-1 %.2f range %.1e..%.1e\n",
      tag, r, n, nz, fr, lo, up, box, fx, eq, rng, le, ge, rfree, double(pm1) / std::max(1L, nz),
      mn, mx);
}

// Solves in two timed phases: the dual on tightened bounds, then a primal cleanup on the real
// ones. The time includes saving, tightening and restoring the bounds, but not copying the model.
static void solveTight(const char* tag, ClpSimplex& m) {
  ClpSimplex c(m);
  c.setLogLevel(getenv("LOGLEVEL") ? atoi(getenv("LOGLEVEL")) : 0);
  auto s = Clock::now();
  // Saved before tightenPrimalBounds overwrites the bounds in the copy.
  std::vector<double> lo(c.columnLower(), c.columnLower() + c.numberColumns());
  std::vector<double> up(c.columnUpper(), c.columnUpper() + c.numberColumns());
  int inf = c.tightenPrimalBounds();
  ClpSolve o;
  o.setSolveType(ClpSolve::useDual);
  o.setPresolveType(ClpSolve::presolveOff);
  c.initialSolve(o);
  int it1 = c.numberIterations();
  double t1 = since(s);
  // The dual may have stopped with variables resting on tightened bounds that the model does not
  // have. With the real bounds back, primal(1) starts from the current values and repairs what is
  // left.
  std::copy(lo.begin(), lo.end(), c.columnLower());
  std::copy(up.begin(), up.end(), c.columnUpper());
  c.primal(1);
  double t = since(s);
  std::printf(
      "  %-28s %8.3fs %7d it (dual %d %.3fs, cleanup %d) %8.2f us/it obj %.10g st %d inf %d\n", tag,
      t, it1 + c.numberIterations(), it1, t1, c.numberIterations(),
      1e6 * t / std::max(1, it1 + c.numberIterations()), c.objectiveValue(), c.status(), inf);
}

// The value of how picks the run: 0 is the dual without Clp's presolve, 1 the dual with it, 2 a
// direct dual() call, and 3 the primal without presolve. Any other value solves nothing but still
// prints a line. A negative scale or pert keeps the setting copied from the model.
static void solve(const char* tag, ClpSimplex& m, int how, int scale = -1, int pert = -1) {
  ClpSimplex c(m);
  c.setLogLevel(getenv("LOGLEVEL") ? atoi(getenv("LOGLEVEL")) : 0);
  if (scale >= 0) c.scaling(scale);
  if (pert >= 0) c.setPerturbation(pert);
  // The clock starts after the copy and the option calls, so with how 1 the time covers Clp's
  // presolve as well as its simplex.
  auto s = Clock::now();
  if (how == 0) {
    ClpSolve o;
    o.setSolveType(ClpSolve::useDual);
    o.setPresolveType(ClpSolve::presolveOff);
    c.initialSolve(o);
  } else if (how == 1) {
    ClpSolve o;
    o.setSolveType(ClpSolve::useDual);
    o.setPresolveType(ClpSolve::presolveOn);
    c.initialSolve(o);
  } else if (how == 2) {
    c.dual();
  } else if (how == 3) {
    ClpSolve o;
    o.setSolveType(ClpSolve::usePrimal);
    o.setPresolveType(ClpSolve::presolveOff);
    c.initialSolve(o);
  }
  double t = since(s);
  std::printf(
      "  %-28s %8.3fs %7d it  %8.2f us/it  obj %.10g st %d/%d pinf %g (%d) dinf %g (%d) pert %d "
      "scale %d\n",
      tag, t, c.numberIterations(), 1e6 * t / std::max(1, c.numberIterations()), c.objectiveValue(),
      c.status(), c.secondaryStatus(), c.sumPrimalInfeasibilities(),
      c.numberPrimalInfeasibilities(), c.sumDualInfeasibilities(), c.numberDualInfeasibilities(),
      c.perturbation(), c.scalingFlag());
}

int main(int argc, char** argv) {
  std::string file = argv[1];
  std::string preset = argc > 2 ? argv[2] : "solver";
  toolkit::LinearProgram lp = toolkit::readMpsFile(file);
  std::printf("%s preset %s\n", lp.name.c_str(), preset.c_str());
  auto orig = bench::clpModel(lp);
  stats("original", *orig);
  if (getenv("OURSONLY")) goto ours_only;
  if (getenv("ONLY")) {
    int how = atoi(getenv("ONLY"));
    solve("orig", *orig, how);
    ClpPresolve p;
    ClpSimplex* red = p.presolvedModel(*orig, 1e-8, false, 5, true);
    solve("clpred", *red, how);
    return 0;
  }
  solve("orig initialSolve dual", *orig, 0);
  solve("orig initialSolve dual+pre", *orig, 1);
  solveTight("orig tightened", *orig);
  if (getenv("OURSONLY")) goto ours_only;
  {
    // The inner block ends the scope of p before the label, because C++ forbids a goto that enters
    // the scope of an initialized variable.
    ClpPresolve p;
    ClpSimplex* red = p.presolvedModel(*orig, 1e-8, false, 5, true);
    // Clp returns null when its presolve finds the problem infeasible. Otherwise the reduced model
    // belongs to the caller and is deleted here.
    if (red) {
      stats("clp-red", *red);
      solve("clpred initialSolve dual", *red, 0);
      solve("clpred dual()", *red, 2);
      solve("clpred initialSolve dual+pre", *red, 1);
      delete red;
    }
  }
ours_only:
  toolkit::PresolveSettings st;
  toolkit::applyPreset(preset, st);
  // Set after applyPreset so that the variable wins over the preset.
  if (getenv("ORIGUNITS")) st.originalUnits = true;
  auto out = toolkit::presolveProblem(lp, st);
  auto ours = bench::clpModel(out.reduced);
  if (getenv("OURSONLY")) {
    solve("ours initialSolve dual", *ours, 0);
    solve("ours dual()", *ours, 2);
    return 0;
  }
  stats("ours", *ours);
  solve("ours initialSolve dual", *ours, 0);
  solve("ours dual()", *ours, 2);
  solveTight("ours tightened", *ours);
  if (getenv("QUICK")) return 0;
  solve("ours initialSolve dual+pre", *ours, 1);
  {
    ClpPresolve p;
    ClpSimplex* red = p.presolvedModel(*ours, 1e-8, false, 5, true);
    if (red) {
      stats("ours+clp", *red);
      solve("ours+clp initialSolve dual", *red, 0);
      solve("ours+clp initialSolve dual+pre", *red, 1);
      delete red;
    }
  }
  // These runs repeat the plain dual and change one setting at a time, so each compares directly
  // with "ours initialSolve dual".
  solve("ours scale0", *ours, 0, 0);
  solve("ours scale1", *ours, 0, 1);
  solve("ours scale2", *ours, 0, 2);
  solve("ours scale4", *ours, 0, 4);
  solve("ours pert50", *ours, 0, -1, 50);
  solve("ours pert51", *ours, 0, -1, 51);
  solve("ours pert52", *ours, 0, -1, 52);
  solve("ours pert102", *ours, 0, -1, 102);
  if (getenv("PRIMAL")) solve("ours primal", *ours, 3);
  // The value of WRITE is the output path.
  if (getenv("WRITE")) {
    toolkit::writeMpsFile(out.reduced, std::string(getenv("WRITE")));
  }
  return 0;
}
