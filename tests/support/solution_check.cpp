/*
 * Recomputes row values and reduced costs from the LP's own entries and compares them with what a
 * solution reports. The two public checks share the helpers for bounds, sums and largest terms,
 * and write each violation as a line to one text stream; verdict turns an empty stream into
 * success and other text into the failure message. So one run names all violations found, not just
 * the first. Tolerances on sums grow with the largest term, which allows for rounding when big
 * terms cancel.
 */
#include "support/solution_check.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tools/toolkit/checker_measure.h"

namespace presolve_test {

namespace {

constexpr double kInfinite = 0.9 * kInf;

struct Bounds {
  double lower, upper;
};

// The bound vectors may be shorter than n: a column past their end gets the default range 0 to
// kInf.
Bounds columnBounds(const LpData& lp, int j) {
  const double lower = j <= static_cast<int>(lp.colLower.size()) ? lp.colLower[j - 1] : 0.0;
  const double upper = j <= static_cast<int>(lp.colUpper.size()) ? lp.colUpper[j - 1] : kInf;
  return {lower, upper};
}

// A row past the end of its bound vectors is free on that side, unlike a column, whose missing
// lower bound is 0.
Bounds rowBounds(const LpData& lp, int r) {
  const double lower = r <= static_cast<int>(lp.rowLower.size()) ? lp.rowLower[r - 1] : -kInf;
  const double upper = r <= static_cast<int>(lp.rowUpper.size()) ? lp.rowUpper[r - 1] : kInf;
  return {lower, upper};
}

double rowShiftOf(const LpData& lp, int r) {
  return r <= static_cast<int>(lp.rowShift.size()) ? lp.rowShift[r - 1] : 0.0;
}

namespace measure = presolve::toolkit::measure;

// |a - b| within tol relative to b and to the largest term of the sum that
// gives b (the toolkit checker's measure).
bool near(double a, double b, double tol, double largestTerm = 0.0) {
  return std::fabs(a - b) <= tol * measure::boundDenominator(b, largestTerm);
}

// The largest |a_rj x_j| (and the shift) of every row value.
std::vector<double> rowTermsOf(const LpData& lp, const FullSolution& s) {
  // Terms 1e6 and -1e6 sum to 0, but the largest term stays 1e6, so a rounding error in the sum is
  // measured against 1e6 and not against 0.
  std::vector<measure::TermScale> terms(lp.m);
  for (const Entry& e : lp.entries) terms[e.row - 1].add(e.value * s.primal[e.col - 1]);
  std::vector<double> largest(lp.m);
  for (int r = 1; r <= lp.m; ++r) {
    terms[r - 1].add(rowShiftOf(lp, r));
    largest[r - 1] = terms[r - 1].largest();
  }
  return largest;
}

// The largest |c_j| or |a_rj y_r| of every reduced cost.
std::vector<double> costTermsOf(const LpData& lp, const FullSolution& s) {
  std::vector<measure::TermScale> terms(lp.n);
  for (int j = 1; j <= lp.n; ++j)
    terms[j - 1].add(j <= static_cast<int>(lp.cost.size()) ? lp.cost[j - 1] : 0.0);
  for (const Entry& e : lp.entries) terms[e.col - 1].add(e.value * s.rowDual[e.row - 1]);
  std::vector<double> largest(lp.n);
  for (int j = 0; j < lp.n; ++j) largest[j] = terms[j].largest();
  return largest;
}

// The row values A x - shift computed from the columns.
std::vector<double> rowValuesOf(const LpData& lp, const FullSolution& s) {
  std::vector<double> value(lp.m, 0.0);
  for (const Entry& e : lp.entries) value[e.row - 1] += e.value * s.primal[e.col - 1];
  for (int r = 1; r <= lp.m; ++r) value[r - 1] -= rowShiftOf(lp, r);
  return value;
}

std::vector<double> reducedCostsOf(const LpData& lp, const FullSolution& s) {
  std::vector<double> d(lp.n, 0.0);
  for (int j = 1; j <= lp.n; ++j)
    d[j - 1] = j <= static_cast<int>(lp.cost.size()) ? lp.cost[j - 1] : 0.0;
  for (const Entry& e : lp.entries) d[e.col - 1] -= e.value * s.rowDual[e.row - 1];
  return d;
}

// Sign conditions of one item with value x in [lower, upper] and reduced
// cost (or dual) d: d <= 0 unless at the lower bound, d >= 0 unless at the
// upper bound.  `valueTerm` is the largest term of x (0 for a column),
// `dualTerm` that of d (|d| for a row's dual).
void checkSign(std::ostringstream& out, const char* kind, int index, double x, Bounds b, double d,
               double tol, double valueTerm, double dualTerm) {
  // An infinite bound is never reached, so a free item fails with either sign of d beyond the
  // tolerance, while a fixed item counts as at both bounds and passes with any d.
  const bool atLower = b.lower > -kInfinite && near(x, b.lower, tol, valueTerm);
  const bool atUpper = b.upper < kInfinite && near(x, b.upper, tol, valueTerm);
  // With tol 1e-7, d = 3 and a largest term of 9 the limit is 1e-7 * 10 * (1 + 9) = 1e-5.
  const double dualTol = tol * 10.0 * (1.0 + std::max(std::fabs(d), dualTerm));
  if (!atLower && d > dualTol)
    out << kind << ' ' << index << ": positive " << d << " but value " << x << " above lower "
        << b.lower << "\n";
  if (!atUpper && d < -dualTol)
    out << kind << ' ' << index << ": negative " << d << " but value " << x << " below upper "
        << b.upper << "\n";
}

void checkWithin(std::ostringstream& out, const char* kind, int index, double x, Bounds b,
                 double tol, double largestTerm) {
  const double lower = b.lower > -kInfinite ? b.lower : -HUGE_VAL;
  const double upper = b.upper < kInfinite ? b.upper : HUGE_VAL;
  // Written as a negated <= so that a NaN violation is reported too; with > it would pass.
  if (!(measure::relativeBoundViolation(x, lower, upper, largestTerm) <= tol))
    out << kind << ' ' << index << ": value " << x << " outside [" << b.lower << ", " << b.upper
        << "]\n";
}

::testing::AssertionResult verdict(const std::ostringstream& out) {
  if (out.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << out.str();
}

}  // namespace

::testing::AssertionResult isOptimalFor(const LpData& lp, const FullSolution& s, double tol) {
  std::ostringstream out;
  const std::vector<double> rowValue = rowValuesOf(lp, s);
  const std::vector<double> rowTerm = rowTermsOf(lp, s);
  const std::vector<double> d = reducedCostsOf(lp, s);
  const std::vector<double> costTerm = costTermsOf(lp, s);
  for (int j = 1; j <= lp.n; ++j) {
    checkWithin(out, "column", j, s.primal[j - 1], columnBounds(lp, j), tol, 0.0);
    if (!near(s.reducedCost[j - 1], d[j - 1], tol * 10.0, costTerm[j - 1]))
      out << "column " << j << ": reduced cost " << s.reducedCost[j - 1] << ", c - A'y gives "
          << d[j - 1] << "\n";
    // The sign test takes the recomputed d, so a wrong reported reduced cost is named by the
    // comparison above and does not disturb this test.
    checkSign(out, "column", j, s.primal[j - 1], columnBounds(lp, j), d[j - 1], tol, 0.0,
              costTerm[j - 1]);
  }
  for (int r = 1; r <= lp.m; ++r) {
    const double reported = s.primal[lp.n + r - 1];
    if (!near(reported, rowValue[r - 1], tol, rowTerm[r - 1]))
      out << "row " << r << ": reported value " << reported << ", columns give " << rowValue[r - 1]
          << "\n";
    // Bounds and signs are tested on the value the columns give, not on the reported one, so a bad
    // report cannot hide a broken row.
    checkWithin(out, "row", r, rowValue[r - 1], rowBounds(lp, r), tol, rowTerm[r - 1]);
    checkSign(out, "row", r, rowValue[r - 1], rowBounds(lp, r), s.rowDual[r - 1], tol,
              rowTerm[r - 1], std::fabs(s.rowDual[r - 1]));
  }
  return verdict(out);
}

::testing::AssertionResult isConsistentBasis(const LpData& lp, const FullSolution& s, double tol) {
  std::ostringstream out;
  const std::vector<double> rowValue = rowValuesOf(lp, s);
  const std::vector<double> rowTerm = rowTermsOf(lp, s);
  int basic = 0;
  for (int i = 1; i <= lp.n + lp.m; ++i) {
    const bool isColumn = i <= lp.n;
    const int index = isColumn ? i : i - lp.n;
    const char* kind = isColumn ? "column" : "row";
    const double x = isColumn ? s.primal[i - 1] : rowValue[index - 1];
    const double d = isColumn ? s.reducedCost[i - 1] : s.rowDual[index - 1];
    const Bounds b = isColumn ? columnBounds(lp, index) : rowBounds(lp, index);
    if (s.basis[i - 1] == 1) {
      ++basic;
      // The limit is absolute here, 1e-6 for the default tol, and does not grow with the costs.
      if (std::fabs(d) > tol * 10.0)
        out << kind << ' ' << index << ": basic with nonzero " << d << "\n";
    } else if (s.basis[i - 1] == 0) {
      const double term = isColumn ? 0.0 : rowTerm[index - 1];
      const bool atLower = b.lower > -kInfinite && near(x, b.lower, tol, term);
      const bool atUpper = b.upper < kInfinite && near(x, b.upper, tol, term);
      // An item without finite bounds, row or column, has no bound to rest at, so 0 is the one
      // value accepted for it when nonbasic.
      const bool freeAtZero = b.lower <= -kInfinite && b.upper >= kInfinite && near(x, 0.0, tol);
      if (!atLower && !atUpper && !freeAtZero)
        out << kind << ' ' << index << ": nonbasic at " << x << " inside [" << b.lower << ", "
            << b.upper << "]\n";
    } else {
      // Only 0 and 1 are accepted, so an entry still holding a fill value such as -99 is reported.
      out << kind << ' ' << index << ": basis status " << s.basis[i - 1] << "\n";
    }
  }
  // A basis needs one basic item for each row; the items tested above can all be right one by one
  // while the count is wrong.
  if (basic != lp.m) out << basic << " basic items for " << lp.m << " rows\n";
  return verdict(out);
}

// Columns past the end of the cost vector cost nothing, and row values carry no cost.
double objectiveOf(const LpData& lp, const FullSolution& s) {
  double value = lp.objConst;
  for (int j = 1; j <= lp.n && j <= static_cast<int>(lp.cost.size()); ++j)
    value += lp.cost[j - 1] * s.primal[j - 1];
  return value;
}

}  // namespace presolve_test
