// Fuzz target of the C++ API: the bytes decode into a small LP (dimensions,
// entries, bounds, costs, integer marks, some of them invalid on purpose),
// the settings and a solution of the reduced LP; bytes past those choose a
// second presolve of the same LP with the reduced LP in original units
// and a reduction limit or the extended reductions, and a solution of its
// reduced LP.
// presolveProblem must either reject the input with std::invalid_argument
// and a message, or presolve it; postsolve must map any finite solution of
// the reduced LP to finite values of the right lengths, and (unless
// PRESOLVE_FUZZ_CHECK_FEASIBLE=0) on a well-scaled LP a feasible one to a
// feasible one with row activities A x, at any reduction limit and in either
// units.  Nothing else may happen.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "tools/toolkit/presolve_api.h"

namespace {

using presolve::toolkit::kInfinity;

constexpr double kValues[] = {0.0,  1.0,    -1.0, 2.0,  -3.0, 0.5, 7.25, -100.0,
                              1e-9, -1e-40, 1e6,  -1e8, 3.0,  4.0, -2.0, 1e-12};
constexpr double kBounds[] = {-kInfinity, -5.0, -1.0, 0.0, 0.0, 1.0,   2.0,  5.0,
                              kInfinity,  10.0, -2.5, 3.0, 1e9, -1e31, 1e31, 0.0};

double value(FuzzInput& in) {
  const int k = in.byte();
  if (k == 255) return std::numeric_limits<double>::quiet_NaN();
  if (k == 254) return kInfinity;
  return kValues[k % 16];
}

void checkFinite(const std::vector<double>& v, std::size_t length) {
  if (v.size() != length) std::abort();
  for (double x : v)
    if (!std::isfinite(x)) std::abort();
}

bool within(double x, double lower, double upper, double scale = 1.0) {
  const double slack = 1e-7 * (scale + std::fabs(x));
  return x >= lower - slack && x <= upper + slack;
}

// Whether `x` lies inside the bounds and rows of `lp`, with a margin a
// little tighter than the check on the original.
bool feasible(const presolve::toolkit::LinearProgram& lp, const std::vector<double>& x) {
  std::vector<double> activity(static_cast<std::size_t>(lp.numRows), 0.0),
      magnitude(static_cast<std::size_t>(lp.numRows), 1.0);
  for (int j = 0; j < lp.numCols; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      activity[lp.rowIndex[k]] += lp.value[k] * x[j];
      magnitude[lp.rowIndex[k]] += std::fabs(lp.value[k] * x[j]);
    }
  for (int r = 0; r < lp.numRows; ++r) {
    const double slack = 1e-10 * magnitude[r];
    if (activity[r] < lp.rowLower[r] - slack || activity[r] > lp.rowUpper[r] + slack) return false;
  }
  return true;
}

// Whether every value stays below the magnitude that presolve reads as
// infinite: a merged column's value at or past it is split as an infinite
// one, and with a big bound of 1e6 a solver's value of 2e6 is past the
// user's own infinity.
bool belowBigBound(const std::vector<double>& values, double bigBound) {
  for (double x : values)
    if (std::fabs(x) >= 0.9 * bigBound) return false;
  return true;
}

// Whether the feasibility of `lp` is a question of tolerances no more:
// entries between 1e-3 and 1e3 in magnitude (or 0) and every finite bound
// below the one presolve reads as infinite.  On others a reduction may
// leave a row of entries near 1e-20, which any tolerance reads as met.
bool wellScaled(const presolve::toolkit::LinearProgram& lp, double bigBound) {
  for (double a : lp.value)
    if (a != 0.0 && (std::fabs(a) < 1e-3 || std::fabs(a) > 1e3)) return false;
  auto finite = [bigBound](const std::vector<double>& bounds) {
    for (double b : bounds)
      if (std::isfinite(b) && std::fabs(b) >= 0.9 * bigBound) return false;
    return true;
  };
  return finite(lp.colLower) && finite(lp.colUpper) && finite(lp.rowLower) && finite(lp.rowUpper);
}

// The feasibility check; PRESOLVE_FUZZ_CHECK_FEASIBLE=0 leaves it out, so
// that the other checks can fuzz past a fault it keeps finding.
bool checkFeasibility() {
  static const bool on = [] {
    const char* text = std::getenv("PRESOLVE_FUZZ_CHECK_FEASIBLE");
    return text == nullptr || std::string(text) != "0";
  }();
  return on;
}

// Presolves `lp` and checks the outcome: a refusal with a message, or a
// status the input explains, and a postsolve that maps a solution of the
// reduced LP (its values read from `in`) to finite values of the original's
// lengths, and (on a well-scaled LP) a point inside the reduced LP to one
// inside the original whose row activities are A x.
void presolveAndRecover(const presolve::toolkit::LinearProgram& lp,
                        const presolve::toolkit::PresolveSettings& settings, FuzzInput& in) {
  presolve::toolkit::PresolveOutcome outcome;
  try {
    outcome = presolveProblem(lp, settings);
  } catch (const std::invalid_argument& e) {
    if (std::string(e.what()).empty()) std::abort();
    return;
  }
  // The API hands the library the capacities the aggregator asks for: every
  // stage finds its room there or skips itself, so out of space is a fault.
  // Status -2 stays right for input the library refuses, with its line.
  if (outcome.status == PRESOLVE_STATUS_NO_BLOCK_OR_SPACE) {
    bool refused = false;
    for (const std::string& line : outcome.messages)
      if (line.rfind("Invalid", 0) == 0 || line.rfind("Repeated", 0) == 0) refused = true;
    if (!refused) std::abort();
  }
  if (!outcome.hasReducedProblem()) {
    if (outcome.postsolver.valid()) std::abort();
    return;
  }
  if (outcome.postsolver.takesOriginalUnits() != settings.originalUnits) std::abort();
  const presolve::toolkit::LinearProgram& red = outcome.reduced;
  // Presolve may hand back an infeasible model with crossed bounds: it has no
  // solution to map back.
  for (int j = 0; j < red.numCols; ++j)
    if (red.colLower[j] > red.colUpper[j]) return;
  for (int r = 0; r < red.numRows; ++r)
    if (red.rowLower[r] > red.rowUpper[r]) return;
  presolve::toolkit::validateLinearProgram(red);
  // A solution of the reduced LP: values inside the bounds, any duals.
  presolve::toolkit::LpSolution s;
  for (int j = 0; j < red.numCols; ++j) {
    double x = kValues[in.below(16)];
    if (x < red.colLower[j]) x = red.colLower[j];
    if (x > red.colUpper[j]) x = red.colUpper[j];
    s.colValue.push_back(x);
    s.reducedCost.push_back(kValues[in.below(16)]);
  }
  for (int r = 0; r < red.numRows; ++r) s.rowDual.push_back(kValues[in.below(16)]);
  if (in.byte() & 1) {
    for (int j = 0; j < red.numCols; ++j) s.colBasic.push_back(in.byte() & 1);
    for (int r = 0; r < red.numRows; ++r) s.rowBasic.push_back(in.byte() & 1);
  }
  const presolve::toolkit::LpSolution full = outcome.postsolver.recover(s);
  const std::size_t n = static_cast<std::size_t>(lp.numCols),
                    m = static_cast<std::size_t>(lp.numRows);
  checkFinite(full.colValue, n);
  checkFinite(full.reducedCost, n);
  checkFinite(full.rowActivity, m);
  checkFinite(full.rowDual, m);
  // A point inside the reduced LP's bounds and rows maps to one inside the
  // original's (every reduction keeps the feasible set), with row
  // activities that are A x of its values.
  if (!checkFeasibility() || !wellScaled(lp, settings.bigBound) || !feasible(red, s.colValue) ||
      !belowBigBound(s.colValue, settings.bigBound))
    return;
  std::vector<double> activity(m, 0.0), magnitude(m, 1.0);
  for (int j = 0; j < lp.numCols; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      activity[lp.rowIndex[k]] += lp.value[k] * full.colValue[j];
      magnitude[lp.rowIndex[k]] += std::fabs(lp.value[k] * full.colValue[j]);
    }
  for (std::size_t r = 0; r < m; ++r)
    if (std::fabs(activity[r] - full.rowActivity[r]) > 1e-9 * magnitude[r]) std::abort();
  for (std::size_t j = 0; j < n; ++j)
    if (!within(full.colValue[j], lp.colLower[j], lp.colUpper[j])) std::abort();
  for (std::size_t r = 0; r < m; ++r)
    if (!within(activity[r], lp.rowLower[r], lp.rowUpper[r], magnitude[r])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  presolve::toolkit::LinearProgram lp;
  lp.numCols = in.below(10);
  lp.numRows = in.below(10);
  // Entries column by column; a row index may fall outside the range and a
  // column may repeat a row: the API must reject such programs.
  lp.colStart.assign(1, 0);
  for (int j = 0; j < lp.numCols; ++j) {
    const int count = in.below(5);
    for (int k = 0; k < count && lp.numRows > 0; ++k) {
      const int r = in.byte();
      lp.rowIndex.push_back(r >= 250 ? r - 252 + lp.numRows : r % lp.numRows);
      lp.value.push_back(value(in));
    }
    lp.colStart.push_back(static_cast<int>(lp.value.size()));
  }
  for (int j = 0; j < lp.numCols; ++j) {
    lp.colLower.push_back(kBounds[in.below(16)]);
    lp.colUpper.push_back(kBounds[in.below(16)]);
    lp.cost.push_back(value(in));
  }
  for (int r = 0; r < lp.numRows; ++r) {
    lp.rowLower.push_back(kBounds[in.below(16)]);
    lp.rowUpper.push_back(kBounds[in.below(16)]);
  }
  const int flags = in.byte();
  if (flags & 1)
    for (int j = 0; j < lp.numCols; ++j) lp.isInteger.push_back(in.byte() & 1);
  if (flags & 2) lp.objOffset = value(in);
  if (flags & 4 && !lp.cost.empty()) lp.cost.pop_back();  // mismatched length

  presolve::toolkit::PresolveSettings settings;
  // Bits that name no pass are refused before the library is called.
  settings.passMask = (in.byte() | (in.byte() << 8)) & presolve::toolkit::kDefinedPassBits;
  settings.mode = in.below(4);  // 3 is invalid
  settings.scaling = (in.byte() & 1) != 0;
  static const double kBigBounds[] = {1e30, 1e20, 1e6, -1.0};
  settings.bigBound = kBigBounds[in.below(4)];

  presolveAndRecover(lp, settings, in);
  // Bytes past those: the reduced LP handed back in the original's units
  // and a reduction limit, then a solution of that presolve's reduced LP.
  // A byte of 0 (the end of the input) adds nothing.
  const int more = in.byte();
  if (more == 0) return 0;
  settings.originalUnits = (more & 1) != 0;
  if (more & 4) {
    // The reductions beyond the library's passes, as the extended preset
    // runs them (a reduction limit is refused with them).
    settings.extendedReductions = true;
    settings.extendedRounds = 1 + ((more >> 3) & 1);
    settings.aggregatorRoom = 6;
    settings.eliminationFillLimit = (more & 16) ? 6.0 : 0.0;
  } else if (more & 2) {
    settings.maxReductions = in.below(24);
  }
  presolveAndRecover(lp, settings, in);
  return 0;
}
