// A generated family aimed at the extended reductions: tiny programs built
// from the shapes they look for (parallel and scaled copies of columns,
// singleton columns of equality rows, two-entry equality rows, free and
// implied-free columns, ranged and almost redundant rows, empty rows and
// columns, costs that tie), with small coefficients, so that the library's
// own scaled passes meet no wide magnitudes.  Each program goes
//  - through one extended round alone (extended::Link), Clp on its output,
//    its postsolve checked on the program (values, duals, an optimal basis),
//  - and through the C++ API in a list of settings (modes, masks, rounds,
//    scaling, room, fill limits, presets), the whole pipeline.
// The verdict on the program comes from Clp on it; a run that reports
// another verdict, or an optimum that is not optimal, fails.
//
//   extended_family [--seeds FIRST:LAST] [--save DIR] [--quiet]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "extended/extended_stage.h"
#include "tools/toolkit/checker.h"
#include "tools/toolkit/clp_bridge.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/pipeline.h"
#include "tools/toolkit/presolve_api.h"

namespace {

using presolve::toolkit::CheckReport;
using presolve::toolkit::kInfinity;
using presolve::toolkit::LinearProgram;
using presolve::toolkit::LpSolution;
using presolve::toolkit::PresolveSettings;
using presolve::toolkit::SolveResult;
using presolve::toolkit::SolveStatus;

// Each draw advances the same engine, so a seed stands for a program only as long as the draws
// keep their number and order: adding one in generate changes what follows it. The engine's
// sequence is fixed by the C++ standard but uniform_real_distribution is not, so another standard
// library may build other programs from the same seed.
struct Gen {
  std::mt19937_64 rng;
  explicit Gen(unsigned long long seed) : rng(seed) {}
  // Gives 0 to n - 1; n must be positive, since the remainder by zero is undefined.
  int pick(int n) { return static_cast<int>(rng() % static_cast<unsigned long long>(n)); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }
  // Never returns 0, which in the matrix means "no entry". Five of the twelve values are 1 or -1,
  // which makes equal and opposite coefficients frequent.
  double coef() {
    static const double values[] = {1, -1, 2, -2, 3, -3, 0.5, -0.5, 4, 1, 1, -1};
    return values[pick(12)];
  }
};

// Dense rows; 0 means no entry.
bool bigModels = false;

// Builds the matrix first, then adds the special shapes, then picks a point x within the column
// bounds and sets the row bounds around its activity. The order matters: x must be chosen after
// the last column is added, and the activities taken after the last change to a row. Small
// programs have 1 to 6 rows and 2 to 8 columns before the extra shapes, big ones 5 to 44 and 5 to
// 54.
LinearProgram generate(unsigned long long seed) {
  Gen g(seed);
  const int m = bigModels ? 5 + g.pick(40) : 1 + g.pick(6);
  int n = bigModels ? 5 + g.pick(50) : 2 + g.pick(7);
  const double density = bigModels ? 0.08 : 0.4;
  std::vector<std::vector<double>> a(static_cast<size_t>(m));
  for (auto& row : a) row.assign(static_cast<size_t>(n), 0.0);
  for (int r = 0; r < m; ++r)
    for (int j = 0; j < n; ++j)
      if (g.chance(density)) a[r][j] = g.coef();
  std::vector<double> cl(static_cast<size_t>(n)), cu(static_cast<size_t>(n)),
      c(static_cast<size_t>(n)), x(static_cast<size_t>(n));
  // Captures the vectors by reference, so it also serves columns appended later, once the vectors
  // have grown to hold index j. The default case takes three of the eight draws, so a lower bound
  // of 0 is the most common.
  auto bounds = [&](int j) {
    switch (g.pick(8)) {
      case 0:
        cl[j] = -kInfinity, cu[j] = kInfinity;
        break;
      case 1:
        // A huge but finite upper bound. The choice of x below treats it as if there were none, so
        // the activities stay small.
        cl[j] = 0, cu[j] = 1e10;
        break;
      case 2:
        cl[j] = -kInfinity, cu[j] = 2 + g.pick(3);
        break;
      case 3:
        cl[j] = -1 - g.pick(3), cu[j] = 1 + g.pick(4);
        break;
      case 4:
        // A fixed column at 0, 1 or 2.
        cl[j] = cu[j] = g.pick(3);
        break;
      default:
        cl[j] = 0, cu[j] = g.chance(0.5) ? kInfinity : 1 + g.pick(5);
        break;
    }
  };
  for (int j = 0; j < n; ++j) {
    bounds(j);
    c[j] = g.chance(0.3) ? 0.0 : g.coef() * (1 + g.pick(3));
  }
  // Shapes: copies (parallel columns), singletons of rows, two-entry rows.
  const int extra = bigModels ? g.pick(30) : g.pick(4);
  // Kinds are drawn independently, so later shapes can build on or overwrite earlier ones.
  for (int e = 0; e < extra; ++e) {
    const int kind = g.pick(3);
    if (kind == 0) {
      // Since n grows with each added column, the source can itself be a copy, which gives chains
      // of parallel columns.
      const int src = g.pick(n);
      const double alpha = g.chance(0.5) ? g.coef() : 1.0;
      for (int r = 0; r < m; ++r) a[r].push_back(alpha * a[r][src]);
      // The four vectors grow together with n before bounds(n - 1) and the cost write to the new
      // index; otherwise those writes would be out of range.
      cl.push_back(0), cu.push_back(0), c.push_back(0), x.push_back(0);
      ++n;
      bounds(n - 1);
      // Half of the copies cost exactly alpha times their source, so the two columns tie. With
      // alpha 2 and a source cost of 3, the copy costs 6; the other half are moved off the tie by
      // a nonzero amount.
      c[n - 1] = g.chance(0.5) ? alpha * c[src] : alpha * c[src] + g.coef();
    } else if (kind == 1) {
      // The new column has a single entry, in row r. The row's type is not known yet, so it
      // becomes a singleton of an equality row only if the draw further down makes it one.
      const int r = g.pick(m);
      for (int q = 0; q < m; ++q) a[q].push_back(q == r ? g.coef() : 0.0);
      cl.push_back(0), cu.push_back(0), c.push_back(0), x.push_back(0);
      ++n;
      bounds(n - 1);
      c[n - 1] = g.chance(0.5) ? 0.0 : g.coef();
    } else {
      // Make a row a two-entry row.
      const int r = g.pick(m);
      // Clears the row over all current columns, the appended ones included. This can leave a
      // column empty, or end the parallelism of an earlier copy, whose entry in this row is then
      // drawn afresh or gone.
      for (int j = 0; j < n; ++j) a[r][j] = 0.0;
      const int j1 = g.pick(n), j2 = g.pick(n);
      a[r][j1] = g.coef();
      // When both draws name the same column, the row keeps a single entry.
      if (j2 != j1) a[r][j2] = g.coef();
    }
  }
  // A point within the bounds plants feasibility.
  for (int j = 0; j < n; ++j) {
    // Missing bounds are replaced by a small window: a missing lower bound by -3, a missing or
    // huge upper bound by lo + 4. The point is then one of five evenly spaced positions, the ends
    // included. For (-inf, 2] and a draw of 2, x = -3 + 5 * 2 / 4 = -0.5.
    const double lo = std::isfinite(cl[j]) ? cl[j] : -3.0;
    const double hi = std::isfinite(cu[j]) && cu[j] < 1e6 ? cu[j] : lo + 4.0;
    x[j] = lo + (hi - lo) * g.pick(5) / 4.0;
    if (cl[j] == cu[j]) x[j] = cl[j];
  }
  std::vector<double> rl(static_cast<size_t>(m)), ru(static_cast<size_t>(m));
  for (int r = 0; r < m; ++r) {
    // Each case below keeps `act` within the row's bounds, so x satisfies all rows until the shift
    // after this loop.
    double act = 0.0;
    for (int j = 0; j < n; ++j) act += a[r][j] * x[j];
    switch (g.pick(6)) {
      case 0:
      case 1:
        rl[r] = ru[r] = act;
        break;
      case 2:
        rl[r] = -kInfinity, ru[r] = act + g.pick(3);
        break;
      case 3:
        // The slack is 0, 1 or 2; at 0 the row is tight at x.
        rl[r] = act - g.pick(3), ru[r] = kInfinity;
        break;
      case 4:
        // Two draws of 0 make both sides equal, so this case can also produce an equality row.
        rl[r] = act - g.pick(3), ru[r] = act + g.pick(3);
        break;
      default:
        // The upper bound is the activity itself or 1e-9 above it, which puts the row within
        // rounding distance of being tight at x.
        rl[r] = -kInfinity, ru[r] = act + 1e-9 * g.pick(2);
        break;
    }
  }
  // Some programs are made infeasible: an equality row moved off.
  if (g.chance(0.15)) {
    // The row can be of any type, and an infinite side stays infinite. The shifted row may still
    // be met by another point, so this draw does not settle the verdict; Clp's solve of the
    // program does.
    const int r = g.pick(m);
    rl[r] += 7, ru[r] += 7;
  }
  LinearProgram lp;
  lp.name = "family" + std::to_string(seed);
  lp.numRows = m;
  lp.numCols = n;
  // Zeros are dropped and rows are visited in rising order, so the indices within a column are
  // sorted. An empty column simply repeats the previous start.
  lp.colStart.assign(1, 0);
  for (int j = 0; j < n; ++j) {
    for (int r = 0; r < m; ++r)
      if (a[r][j] != 0.0) lp.rowIndex.push_back(r), lp.value.push_back(a[r][j]);
    lp.colStart.push_back(static_cast<int>(lp.value.size()));
  }
  lp.colLower = cl, lp.colUpper = cu, lp.cost = c, lp.rowLower = rl, lp.rowUpper = ru;
  lp.objOffset = g.chance(0.3) ? 5.0 : 0.0;
  // Only the direction flag is set; the costs keep their sign.
  lp.maximize = g.chance(0.2);
  return lp;
}

const char* statusOf(const SolveResult& r) { return presolve::toolkit::solveStatusText(r.status); }

// These switches are set while main parses its arguments and only read afterwards, which lets the
// threads of runThreads share the ones that generate and the judges use.
bool verbose = false;
bool chainCheck = false;
bool quietStops = true;
std::string chainConfig = "noscale";

void print(const char* what, const LinearProgram& lp) {
  std::printf("%s: %d rows, %d columns, offset %g%s\n", what, lp.numRows, lp.numCols, lp.objOffset,
              lp.maximize ? " (maximize)" : "");
  for (int j = 0; j < lp.numCols; ++j) {
    std::printf("  x%d [%g, %g] cost %g:", j, lp.colLower[j], lp.colUpper[j], lp.cost[j]);
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
      std::printf(" r%d:%g", lp.rowIndex[k], lp.value[k]);
    std::printf("\n");
  }
  for (int r = 0; r < lp.numRows; ++r)
    std::printf("  r%d [%g, %g]\n", r, lp.rowLower[r], lp.rowUpper[r]);
}

// Seventeen significant digits are enough to tell any two doubles apart. Basis flags and row
// activities are optional: missing flags print nothing, missing activities print as NaN.
void print(const char* what, const LpSolution& s) {
  std::printf("%s:\n", what);
  for (size_t j = 0; j < s.colValue.size(); ++j)
    std::printf("  x%zu = %.17g d %.17g%s\n", j, s.colValue[j], s.reducedCost[j],
                s.colBasic.empty() ? "" : (s.colBasic[j] ? " B" : " N"));
  for (size_t r = 0; r < s.rowDual.size(); ++r)
    std::printf("  r%zu act %.17g y %.17g%s\n", r, s.rowActivity.empty() ? NAN : s.rowActivity[r],
                s.rowDual[r], s.rowBasic.empty() ? "" : (s.rowBasic[r] ? " B" : " N"));
}

// Why `s` is no consistent basic solution of `lp`: a nonbasic item off its
// bounds, a basic one with a reduced cost or dual, the wrong count.
std::string basisFault(const LinearProgram& lp, const LpSolution& s) {
  // Without basis flags there is nothing to judge, and the empty string means no fault.
  if (s.colBasic.empty()) return "";
  char buf[200];
  int basic = 0;
  // True when a nonbasic value is at neither bound and, for a free item, not at 0. The tolerance
  // grows with the bound and with `scale`: at a bound of 1000 and scale 0 it is 1e-9 * 1001, about
  // 1e-6.
  auto off = [](double v, double lo, double up, double scale = 0.0) {
    const double tol = 1e-9 * (1.0 + scale);
    if (std::isfinite(lo) && std::fabs(v - lo) <= tol * (1 + std::fabs(lo))) return false;
    if (std::isfinite(up) && std::fabs(v - up) <= tol * (1 + std::fabs(up))) return false;
    if (!std::isfinite(lo) && !std::isfinite(up) && std::fabs(v) <= tol) return false;
    return true;
  };
  for (int j = 0; j < lp.numCols; ++j) {
    if (s.colBasic[j]) {
      ++basic;
      // A basic column must have a zero reduced cost. The tolerance follows the size of the
      // column's cost, so a cost of 99 allows 1e-7.
      if (std::fabs(s.reducedCost[j]) > 1e-9 * (1 + std::fabs(lp.cost[j]))) {
        std::snprintf(buf, sizeof buf, "basic column %d has d %.3g", j, s.reducedCost[j]);
        return buf;
      }
    } else if (off(s.colValue[j], lp.colLower[j], lp.colUpper[j])) {
      std::snprintf(buf, sizeof buf, "nonbasic column %d at %.17g off [%g, %g]", j, s.colValue[j],
                    lp.colLower[j], lp.colUpper[j]);
      return buf;
    }
  }
  // The size of the terms of each row's activity: rounding in it is
  // relative to them.
  std::vector<double> terms(static_cast<size_t>(lp.numRows), 0.0);
  for (int j = 0; j < lp.numCols; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
      terms[lp.rowIndex[k]] += std::fabs(lp.value[k] * s.colValue[j]);
  for (int r = 0; r < lp.numRows; ++r) {
    // The same rule as for columns, with the dual in place of the reduced cost. A nonbasic row can
    // only be tested if the solution carries activities.
    if (s.rowBasic[r]) {
      ++basic;
      if (std::fabs(s.rowDual[r]) > 1e-9) {
        std::snprintf(buf, sizeof buf, "basic row %d has y %.3g", r, s.rowDual[r]);
        return buf;
      }
    } else if (!s.rowActivity.empty() &&
               off(s.rowActivity[r], lp.rowLower[r], lp.rowUpper[r], terms[r])) {
      std::snprintf(buf, sizeof buf, "nonbasic row %d at %.17g off [%g, %g]", r, s.rowActivity[r],
                    lp.rowLower[r], lp.rowUpper[r]);
      return buf;
    }
  }
  // A basis has exactly as many members, columns and rows together, as the program has rows. This
  // is tested last, so a fault at a particular item is named first.
  if (basic != lp.numRows) {
    std::snprintf(buf, sizeof buf, "%d basic items for %d rows", basic, lp.numRows);
    return buf;
  }
  return "";
}

// The rank of the basis matrix of `s` (the basic columns, unit columns for
// the basic rows), by elimination with partial pivoting; pivots below 1e-9
// count as zero.
int basisRank(const LinearProgram& lp, const LpSolution& s) {
  // Each basic column is stored as one row of `a`, so the elimination runs on the transposed basis
  // matrix, which has the same rank. Both basis flag vectors must be filled, since they are
  // indexed without a test.
  const int m = lp.numRows;
  std::vector<std::vector<double>> a;  // one basic column per entry
  for (int j = 0; j < lp.numCols; ++j) {
    if (!s.colBasic[j]) continue;
    a.emplace_back(static_cast<size_t>(m), 0.0);
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
      a.back()[lp.rowIndex[k]] = lp.value[k];
  }
  for (int r = 0; r < m; ++r) {
    if (!s.rowBasic[r]) continue;
    a.emplace_back(static_cast<size_t>(m), 0.0);
    a.back()[r] = 1.0;
  }
  const int k = static_cast<int>(a.size());
  int rank = 0;
  for (int col = 0; col < m && rank < k; ++col) {
    int best = -1;
    // Starting from the threshold lets one comparison both reject small pivots and find the
    // largest remaining one.
    double bestValue = 1e-9;
    for (int i = rank; i < k; ++i)
      if (std::fabs(a[i][col]) > bestValue) bestValue = std::fabs(a[i][col]), best = i;
    // No usable pivot in this position: the rank stays as it is and the search goes on with the
    // next, so a full rank needs a pivot in each of the m positions.
    if (best < 0) continue;
    std::swap(a[rank], a[best]);
    for (int i = rank + 1; i < k; ++i) {
      const double f = a[i][col] / a[rank][col];
      if (f != 0.0)
        for (int q = col; q < m; ++q) a[i][q] -= f * a[rank][q];
    }
    ++rank;
  }
  return rank;
}

// One extended round alone.  Returns an empty string when it passes.
std::string judgeLink(const LinearProgram& lp, const SolveResult& reference) {
  // A link that removes nothing passes without a solve. Otherwise its output goes to Clp, the
  // answer is mapped back by recover, and the result is tested on the original program.
  const presolve::extended::Link link(lp);
  if (link.removed() == 0) return "";
  const SolveResult reduced = presolve::toolkit::solveWithClp(link.output());
  if (verbose) {
    print("original", lp);
    print("reference", reference.solution);
    std::printf("%s\n", link.summary().c_str());
    print("link output", link.output());
    print("output solution", reduced.solution);
    if (reduced.status == SolveStatus::kOptimal) print("recovered", link.recover(reduced.solution));
  }
  // For an original without an optimum, the output just must not have one. Infeasible against
  // unbounded is accepted, as are the solver's other statuses.
  if (reference.status != SolveStatus::kOptimal) {
    if (reduced.status == SolveStatus::kOptimal)
      return std::string("link: reduced optimal, original ") + statusOf(reference);
    return "";
  }
  if (reduced.status != SolveStatus::kOptimal)
    return std::string("link: reduced ") + statusOf(reduced) + ", original optimal";
  const LpSolution full = link.recover(reduced.solution);
  const CheckReport check = presolve::toolkit::checkSolution(lp, full, true);
  // The basis is judged where Clp's own answer on the output is an
  // optimal basis there (its nonbasic items on their bounds).
  const CheckReport outCheck =
      presolve::toolkit::checkSolution(link.output(), reduced.solution, true);
  const std::string outBasis = basisFault(link.output(), reduced.solution);
  // A basis that already fails on the output says nothing about recover, so in that case only the
  // values are judged.
  const bool judgeBasis = outCheck.warmStartIterations == 0 && outBasis.empty();
  const std::string fault = judgeBasis ? basisFault(lp, full) : "";
  char buf[400];
  if (!fault.empty()) return "link: basis: " + fault + " (" + link.summary() + ")";
  // The rank on the original is held against the link only if the output's basis has full rank, so
  // that a singular basis from Clp is not blamed on recover.
  if (judgeBasis && basisRank(link.output(), reduced.solution) == link.output().numRows &&
      basisRank(lp, full) < lp.numRows)
    return "link: singular basis, rank " + std::to_string(basisRank(lp, full)) + " of " +
           std::to_string(lp.numRows) + " (" + link.summary() + ")";
  // Feasibility, duality and the objective are tested in each case. The count of basic items and
  // the demand that a warm start need no iterations apply only when the basis is judged.
  if (!presolve::toolkit::isOptimalWithinTolerance(check) ||
      !presolve::toolkit::objectivesAgree(check.objective, reference.objective) ||
      (judgeBasis && (check.basicCount != lp.numRows || check.warmStartIterations != 0))) {
    std::snprintf(buf, sizeof buf,
                  "link: primal %.2e dual %.2e compl %.2e obj %.10g vs %.10g basic %d/%d warm %d "
                  "(%s)",
                  check.primalInfeasibility, check.dualInfeasibility, check.complementarity,
                  check.objective, reference.objective, check.basicCount, lp.numRows,
                  check.warmStartIterations, link.summary().c_str());
    return buf;
  }
  return "";
}

// `name` is a plain pointer, here to string literals. It labels the faults and is what --chain is
// matched against.
struct Config {
  const char* name;
  PresolveSettings settings;
};

// The list mixes extremes on purpose of coverage: pass masks down to 0, the three modes, fill
// values from 1e-9 to 1e300, and scaling on and off. Each entry made by `add` turns the extended
// reductions on.
std::vector<Config> configs() {
  std::vector<Config> list;
  auto add = [&](const char* name, int mask, int mode, bool scaling, int rounds, int room,
                 double fill) {
    Config c{name, PresolveSettings()};
    c.settings.passMask = mask;
    c.settings.mode = mode;
    c.settings.scaling = scaling;
    c.settings.extendedReductions = true;
    c.settings.extendedRounds = rounds;
    c.settings.aggregatorRoom = room;
    c.settings.eliminationFillLimit = fill;
    list.push_back(c);
  };
  add("default", 0x17F, 0, true, 2, 3, 0);
  add("noscale", 0x17F, 0, false, 2, 3, 0);
  add("mode1", 0x17F, 1, false, 1, 6, 6.5);
  add("mode2", 0x17F, 2, true, 2, 3, 0);
  add("mode2_noscale", 0x17F, 2, false, 5, 3, 0);
  add("mask0", 0, 0, false, 2, 3, 0);
  add("mask0_scaled", 0, 0, true, 2, 3, 0);
  add("mask100", 0x100, 0, false, 5, 3, 0);
  add("mask13ff", 0x13FF, 1, false, 2, 8, 0);
  add("mask1ff_mode2", 0x1FF, 2, true, 5, 20, 1e-9);
  add("rounds5_room20", 0x17F, 0, false, 5, 20, 1e300);
  add("fill_tiny", 0x17F, 1, false, 2, 3, 1e-9);
  add("units", 0x17F, 0, true, 2, 3, 0);
  // back() is the entry just added, so such an adjustment must directly follow its own `add`.
  list.back().settings.originalUnits = true;
  add("units_mode2", 0x1FF, 2, true, 5, 6, 1e-9);
  list.back().settings.originalUnits = true;
  add("bigbound_noconfirm", 0x17F, 1, false, 2, 3, 0);
  list.back().settings.bigBound = 1e15;
  list.back().settings.confirmVerdicts = false;
  // This entry bypasses `add`: its settings are the defaults changed by the preset alone, so it
  // follows any change made to the preset.
  Config preset{"preset_extended", PresolveSettings()};
  presolve::toolkit::applyPreset("extended", preset.settings);
  list.push_back(preset);
  return list;
}

// The API's steps one by one, printed.
void diagnoseApi(const LinearProgram& lp, const Config& c) {
  // Runs presolve again just for printing and returns nothing, so it cannot change the verdict of
  // judgeApi. It stops early where there is no reduced problem, or no optimum to recover from.
  const presolve::toolkit::PresolveOutcome out = presolve::toolkit::presolveProblem(lp, c.settings);
  std::printf("--- %s: status %d\n", c.name, out.status);
  for (const std::string& line : out.messages) std::printf("  | %s\n", line.c_str());
  if (!out.hasReducedProblem()) return;
  print("api reduced", out.reduced);
  const SolveResult solved = presolve::toolkit::solveWithClp(out.reduced);
  print("api reduced solution", solved.solution);
  if (solved.status != SolveStatus::kOptimal) return;
  const LpSolution full = out.postsolver.recover(solved.solution);
  print("api recovered", full);
  std::printf("basis: %s\n", basisFault(lp, full).c_str());
}

// The chain by hand (unscaled): library, link, library, ...; the basis is
// checked at every level on the way back.
void diagnoseChain(const LinearProgram& lp, const Config& c) {
  // The extended rounds are made explicitly below, so the inner library calls must not run their
  // own. Scaling is off too, which keeps all levels before the final scaled call in the original
  // units.
  PresolveSettings inner = c.settings;
  inner.extendedReductions = false;
  inner.scaling = false;
  // `levels` starts with the input and gains one program per step; `calls` and `links` keep what
  // is needed to undo each step.
  std::vector<LinearProgram> levels{lp};
  std::vector<presolve::toolkit::PresolveOutcome> calls;
  std::vector<std::unique_ptr<presolve::extended::Link>> links;
  presolve::toolkit::PresolveOutcome first = presolve::toolkit::presolveProblem(lp, inner);
  if (!first.hasReducedProblem()) return;
  // The reduced program is copied before the outcome is moved into `calls`; afterwards `first` no
  // longer holds it.
  levels.push_back(first.reduced);
  calls.push_back(std::move(first));
  // Elimination is left to the first library call; later calls in the chain run without it.
  inner.passMask &= ~PRESOLVE_ELIMINATION;
  for (int round = 0; round < c.settings.extendedRounds; ++round) {
    if (levels.back().numCols == 0) break;
    auto link = std::make_unique<presolve::extended::Link>(levels.back());
    if (link->removed() == 0) break;
    std::printf("chain round %d: %s\n", round, link->summary().c_str());
    levels.push_back(link->output());
    links.push_back(std::move(link));
    presolve::toolkit::PresolveOutcome next =
        presolve::toolkit::presolveProblem(levels.back(), inner);
    // Leaving here ends the chain on a link level, whereas the other two exits end it on a library
    // level.
    if (!next.hasReducedProblem()) break;
    levels.push_back(next.reduced);
    calls.push_back(std::move(next));
  }
  // A scaled chain ends with a scaled call without the combining stages.
  // It is treated as a link-less round: its level is a library level too,
  // so an empty link level stands before it.
  if (c.settings.scaling && levels.size() % 2 == 0) {
    PresolveSettings last = inner;
    last.scaling = true;
    last.passMask &= ~(PRESOLVE_ELIMINATION | PRESOLVE_DEPENDENT_ROWS | PRESOLVE_SPARSER);
    presolve::toolkit::PresolveOutcome next =
        presolve::toolkit::presolveProblem(levels.back(), last);
    if (next.hasReducedProblem()) {
      // The null link and the repeated level keep the alternation that the index arithmetic on the
      // way back relies on. With levels 0 and 1 present, the repeat becomes level 2 and the scaled
      // output level 3, which maps to calls[1].
      links.push_back(nullptr);
      levels.push_back(levels.back());
      levels.push_back(next.reduced);
      calls.push_back(std::move(next));
    }
  }
  for (size_t l = 0; verbose && l < levels.size(); ++l) {
    char name[40];
    std::snprintf(name, sizeof name, "level %zu", l);
    print(name, levels[l]);
  }
  LpSolution sol;
  // A program without rows and columns needs no solver; recovery then starts from an empty
  // solution.
  if (levels.back().numCols > 0 || levels.back().numRows > 0) {
    const SolveResult solved = presolve::toolkit::solveWithClp(levels.back());
    if (solved.status != SolveStatus::kOptimal) return;
    sol = solved.solution;
  }
  // Levels alternate call, link, call, ...: level 2i+1 is call i's output,
  // level 2i+2 link i's.
  for (size_t l = levels.size() - 1; l > 0; --l) {
    const bool fromCall = l % 2 == 1;
    // At the placeholder, levels l and l - 1 are the same program, so the solution carries over as
    // it is.
    if (!fromCall && !links[l / 2 - 1]) continue;
    sol = fromCall ? calls[l / 2].postsolver.recover(sol) : links[l / 2 - 1]->recover(sol);
    char name[60];
    std::snprintf(name, sizeof name, "recovered onto level %zu (%s)", l - 1,
                  fromCall ? "library" : "link");
    if (verbose) print(name, sol);
    const std::string fault = basisFault(levels[l - 1], sol);
    if (verbose) std::printf("basis on level %zu: %s\n", l - 1, fault.c_str());
    // Stops at the first fault met on the way back. Levels nearer the original are recovered from
    // this one and could merely inherit the fault, so they would not show which step caused it.
    if (!fault.empty()) {
      std::printf("  chain: first basis fault on level %zu, from the %s: %s\n", l - 1,
                  fromCall ? "library" : "link", fault.c_str());
      if (fromCall) {
        char file[80];
        std::snprintf(file, sizeof file, "/tmp/a16lvl/%s_level%zu.mps", lp.name.c_str(), l - 1);
        presolve::toolkit::writeMpsFile(levels[l - 1], file);
      } else {
        print("link input", levels[l - 1]);
        print("link output", levels[l]);
      }
      return;
    }
  }
}

// Judges in two parts: the basis that presolve and postsolve hand back around a direct Clp solve,
// then the verdict and values of the whole pipeline. An empty string means that both passed.
std::string judgeApi(const LinearProgram& lp, const SolveResult& reference, const Config& c) {
  {
    // The basis the API hands back must be a basis of the values.
    const presolve::toolkit::PresolveOutcome out =
        presolve::toolkit::presolveProblem(lp, c.settings);
    if (out.hasReducedProblem() && reference.status == SolveStatus::kOptimal) {
      LpSolution sol;
      // Stays true for an empty reduced problem, which is not solved; the postsolver then has to
      // build the full basis from an empty solution.
      bool ok = true;
      if (out.reduced.numCols > 0 || out.reduced.numRows > 0) {
        const SolveResult solved = presolve::toolkit::solveWithClp(out.reduced);
        // As in judgeLink, a basis that does not fit Clp's own values on the reduced program is
        // not held against the postsolver.
        ok = solved.status == SolveStatus::kOptimal &&
             basisFault(out.reduced, solved.solution).empty();
        sol = solved.solution;
      }
      if (ok) {
        const std::string fault = basisFault(lp, out.postsolver.recover(sol));
        if (!fault.empty()) return std::string(c.name) + ": basis: " + fault;
      }
    }
  }
  if (chainCheck && std::string(c.name) == chainConfig) diagnoseChain(lp, c);
  if (verbose) diagnoseApi(lp, c);
  presolve::toolkit::PipelineOptions options;
  // Requested because the verdict below counts warm start iterations as a fault.
  options.measureWarmStart = true;
  const presolve::toolkit::PipelineReport r =
      presolve::toolkit::runPipeline(lp, c.settings, options);
  char buf[400];
  if (reference.status == SolveStatus::kOptimal) {
    // Being optimal is not enough: the pipeline must have verified its answer, and the recovered
    // basis must need no further iterations.
    if (r.status != "optimal" || !r.verified || r.check.warmStartIterations != 0) {
      std::snprintf(buf, sizeof buf,
                    "%s: %s (%s) %s primal %.2e dual %.2e compl %.2e obj %.10g vs %.10g warm %d",
                    c.name, r.status.c_str(), r.statusSource.c_str(), r.error.c_str(),
                    r.check.primalInfeasibility, r.check.dualInfeasibility, r.check.complementarity,
                    r.objective, reference.objective, r.check.warmStartIterations);
      return buf;
    }
  } else if (reference.status == SolveStatus::kInfeasible) {
    // "Unbounded" is refused here only when the solver itself reported it. From another source it
    // passes, as do the remaining statuses.
    if (r.status == "optimal" || r.status == "error" ||
        (r.status == "unbounded" && r.statusSource == "solver"))
      return std::string(c.name) + ": " + r.status + " (" + r.statusSource + ") " + r.error +
             ", original infeasible";
  } else if (reference.status == SolveStatus::kUnbounded) {
    // Here the match must be exact: "infeasible" fails too.
    if (r.status != "unbounded")
      return std::string(c.name) + ": " + r.status + " (" + r.statusSource + ") " + r.error +
             ", original unbounded";
  }
  return "";
}

// Every configuration in its own thread at once, on the same programs, and
// one after the other: the outcomes must be the same.
int runThreads(unsigned long long first, unsigned long long last) {
  // Settings and programs are complete before a thread starts and are only read from then on, so
  // the threads can share them.
  const std::vector<Config> list = configs();
  std::vector<LinearProgram> models;
  for (unsigned long long seed = first; seed <= last; ++seed) models.push_back(generate(seed));
  // A digest of the outcome: `reduced` joins the matrix values, costs, lower row bounds and
  // objective offset in one vector, and stays empty when no reduced problem is left.
  struct Result {
    int status;
    std::vector<std::string> messages;
    std::vector<double> reduced;
  };
  auto run = [&](const Config& c, const LinearProgram& lp) {
    const presolve::toolkit::PresolveOutcome out =
        presolve::toolkit::presolveProblem(lp, c.settings);
    Result r{out.status, out.messages, {}};
    if (out.hasReducedProblem()) {
      r.reduced = out.reduced.value;
      r.reduced.insert(r.reduced.end(), out.reduced.cost.begin(), out.reduced.cost.end());
      r.reduced.insert(r.reduced.end(), out.reduced.rowLower.begin(), out.reduced.rowLower.end());
      r.reduced.push_back(out.reduced.objOffset);
    }
    return r;
  };
  // Both outer vectors have their full size from the start. Each thread appends only to the slot
  // of its own configuration, so the writes need no lock.
  std::vector<std::vector<Result>> sequential(list.size()), parallel(list.size());
  for (size_t c = 0; c < list.size(); ++c)
    for (const LinearProgram& lp : models) sequential[c].push_back(run(list[c], lp));
  std::vector<std::thread> threads;
  // `c` is captured by value because the loop goes on changing it while the threads run; by
  // reference, a thread could read another index. The vectors are captured by reference and
  // outlive the threads, which are joined below.
  for (size_t c = 0; c < list.size(); ++c)
    threads.emplace_back([&, c] {
      for (const LinearProgram& lp : models) parallel[c].push_back(run(list[c], lp));
    });
  for (std::thread& t : threads) t.join();
  int differ = 0;
  for (size_t c = 0; c < list.size(); ++c)
    for (size_t k = 0; k < models.size(); ++k) {
      const Result &a = sequential[c][k], &b = parallel[c][k];
      // Compares doubles with ==, so zeros of different sign count as equal, while a NaN in the
      // reduced data would count as a difference.
      if (a.status != b.status || a.messages != b.messages || a.reduced != b.reduced) {
        ++differ;
        std::printf("%s %s: threads differ\n", list[c].name, models[k].name.c_str());
      }
    }
  // Counts pairs of configuration and program: 16 configurations and the default 200 seeds make
  // 3200.
  std::printf("%zu passed, %d failed\n", list.size() * models.size() - differ, differ);
  return differ == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Both ends are included, so the default covers 200 seeds.
  unsigned long long first = 0, last = 199;
  std::string save;
  bool quiet = false;
  std::vector<std::string> models;
  bool threadsMode = false;
  // Options with a value also test that one follows. A trailing --seeds therefore matches no
  // branch and ends in the usage text with exit code 2.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seeds" && i + 1 < argc) {
      const std::string v = argv[++i];
      // "3:9" covers seven seeds; a plain "7" covers seed 7 alone.
      const size_t colon = v.find(':');
      first = std::stoull(v.substr(0, colon));
      last = colon == std::string::npos ? first : std::stoull(v.substr(colon + 1));
    } else if (arg == "--save" && i + 1 < argc) {
      save = argv[++i];
    } else if (arg == "--model" && i + 1 < argc) {
      models.push_back(argv[++i]);
    } else if (arg == "--chain" && i + 1 < argc) {
      chainCheck = true;
      chainConfig = argv[++i];
    } else if (arg == "--big") {
      bigModels = true;
    } else if (arg == "--threads") {
      threadsMode = true;
    } else if (arg == "--stops") {
      quietStops = false;
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else {
      std::fprintf(stderr, "usage: extended_family [--seeds FIRST:LAST] [--save DIR] [--quiet]\n");
      return 2;
    }
  }
  // Thread mode uses generated programs only and replaces the judging below; models named with
  // --model are not read.
  if (threadsMode) return runThreads(first, last);
  const std::vector<Config> list = configs();
  int failed = 0, passed = 0;
  // The range is counted with both ends, so LAST must not be below FIRST: the unsigned difference
  // would wrap around. If models are given, they replace the seeds.
  const unsigned long long count = models.empty() ? last - first + 1 : models.size();
  for (unsigned long long at = 0; at < count; ++at) {
    const unsigned long long seed = first + at;
    const LinearProgram lp =
        models.empty() ? generate(seed) : presolve::toolkit::readMpsFile(models[at]);
    const SolveResult reference = presolve::toolkit::solveWithClp(lp);
    // Without a reference verdict there is nothing to compare with, so the program counts neither
    // as passed nor as failed.
    if (reference.status == SolveStatus::kError) continue;
    std::vector<std::string> faults;
    // An exception becomes a fault of this program, so the configurations and programs after it
    // still run.
    try {
      const std::string f = judgeLink(lp, reference);
      if (!f.empty()) faults.push_back(f);
    } catch (const std::exception& e) {
      faults.push_back(std::string("link threw: ") + e.what());
    }
    // All configurations run even after a fault, so the report shows which settings share it.
    for (const Config& c : list) {
      try {
        const std::string f = judgeApi(lp, reference, c);
        if (!f.empty()) {
          // The same settings without the extended reductions: a fault of
          // the library's passes shows there too.
          Config base = c;
          base.settings.extendedReductions = false;
          faults.push_back(f + (judgeApi(lp, reference, base).empty() ? "" : " [also without]"));
        }
      } catch (const std::exception& e) {
        faults.push_back(std::string(c.name) + " threw: " + e.what());
      }
    }
    if (faults.empty()) {
      ++passed;
      continue;
    }
    ++failed;
    std::printf("%s (original %s):\n", lp.name.c_str(), statusOf(reference));
    for (const std::string& f : faults) std::printf("  %s\n", f.c_str());
    // A generated program keeps its seed in its name: seed 7 is saved as DIR/family7.mps, which
    // --model can load again.
    if (!save.empty()) presolve::toolkit::writeMpsFile(lp, save + "/" + lp.name + ".mps");
    if (!quiet) std::fflush(stdout);
  }
  std::printf("%d passed, %d failed\n", passed, failed);
  // The exit code is 0 only when no judged program had a fault; skipped programs do not affect it.
  return failed == 0 ? 0 : 1;
}
