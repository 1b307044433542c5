#include "support/solution_check.h"

#include <cmath>
#include <sstream>

namespace presolve_test {

namespace {

constexpr double kInfinite = 0.9 * kInf;

struct Bounds {
  double lower, upper;
};

Bounds columnBounds(const LpData& lp, int j) {
  const double lower = j <= static_cast<int>(lp.colLower.size()) ? lp.colLower[j - 1] : 0.0;
  const double upper = j <= static_cast<int>(lp.colUpper.size()) ? lp.colUpper[j - 1] : kInf;
  return {lower, upper};
}

Bounds rowBounds(const LpData& lp, int r) {
  const double lower = r <= static_cast<int>(lp.rowLower.size()) ? lp.rowLower[r - 1] : -kInf;
  const double upper = r <= static_cast<int>(lp.rowUpper.size()) ? lp.rowUpper[r - 1] : kInf;
  return {lower, upper};
}

double rowShiftOf(const LpData& lp, int r) {
  return r <= static_cast<int>(lp.rowShift.size()) ? lp.rowShift[r - 1] : 0.0;
}

bool near(double a, double b, double tol) { return std::fabs(a - b) <= tol * (std::fabs(b) + 1.0); }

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
// upper bound.
void checkSign(std::ostringstream& out, const char* kind, int index, double x, Bounds b, double d,
               double tol) {
  const bool atLower = b.lower > -kInfinite && near(x, b.lower, tol);
  const bool atUpper = b.upper < kInfinite && near(x, b.upper, tol);
  const double dualTol = tol * 10.0;
  if (!atLower && d > dualTol * (std::fabs(d) + 1.0))
    out << kind << ' ' << index << ": positive " << d << " but value " << x << " above lower "
        << b.lower << "\n";
  if (!atUpper && d < -dualTol * (std::fabs(d) + 1.0))
    out << kind << ' ' << index << ": negative " << d << " but value " << x << " below upper "
        << b.upper << "\n";
}

void checkWithin(std::ostringstream& out, const char* kind, int index, double x, Bounds b,
                 double tol) {
  if (b.lower > -kInfinite && x < b.lower - tol * (std::fabs(b.lower) + 1.0))
    out << kind << ' ' << index << ": value " << x << " below lower " << b.lower << "\n";
  if (b.upper < kInfinite && x > b.upper + tol * (std::fabs(b.upper) + 1.0))
    out << kind << ' ' << index << ": value " << x << " above upper " << b.upper << "\n";
}

::testing::AssertionResult verdict(const std::ostringstream& out) {
  if (out.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << out.str();
}

}  // namespace

::testing::AssertionResult isOptimalFor(const LpData& lp, const FullSolution& s, double tol) {
  std::ostringstream out;
  const std::vector<double> rowValue = rowValuesOf(lp, s);
  const std::vector<double> d = reducedCostsOf(lp, s);
  for (int j = 1; j <= lp.n; ++j) {
    checkWithin(out, "column", j, s.primal[j - 1], columnBounds(lp, j), tol);
    if (!near(s.reducedCost[j - 1], d[j - 1], tol * 10.0))
      out << "column " << j << ": reduced cost " << s.reducedCost[j - 1] << ", c - A'y gives "
          << d[j - 1] << "\n";
    checkSign(out, "column", j, s.primal[j - 1], columnBounds(lp, j), d[j - 1], tol);
  }
  for (int r = 1; r <= lp.m; ++r) {
    const double reported = s.primal[lp.n + r - 1];
    if (!near(reported, rowValue[r - 1], tol))
      out << "row " << r << ": reported value " << reported << ", columns give " << rowValue[r - 1]
          << "\n";
    checkWithin(out, "row", r, rowValue[r - 1], rowBounds(lp, r), tol);
    checkSign(out, "row", r, rowValue[r - 1], rowBounds(lp, r), s.rowDual[r - 1], tol);
  }
  return verdict(out);
}

::testing::AssertionResult isConsistentBasis(const LpData& lp, const FullSolution& s, double tol) {
  std::ostringstream out;
  const std::vector<double> rowValue = rowValuesOf(lp, s);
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
      if (std::fabs(d) > tol * 10.0)
        out << kind << ' ' << index << ": basic with nonzero " << d << "\n";
    } else if (s.basis[i - 1] == 0) {
      const bool atLower = b.lower > -kInfinite && near(x, b.lower, tol);
      const bool atUpper = b.upper < kInfinite && near(x, b.upper, tol);
      const bool freeAtZero = b.lower <= -kInfinite && b.upper >= kInfinite && near(x, 0.0, tol);
      if (!atLower && !atUpper && !freeAtZero)
        out << kind << ' ' << index << ": nonbasic at " << x << " inside [" << b.lower << ", "
            << b.upper << "]\n";
    } else {
      out << kind << ' ' << index << ": basis status " << s.basis[i - 1] << "\n";
    }
  }
  if (basic != lp.m) out << basic << " basic items for " << lp.m << " rows\n";
  return verdict(out);
}

double objectiveOf(const LpData& lp, const FullSolution& s) {
  double value = lp.objConst;
  for (int j = 1; j <= lp.n && j <= static_cast<int>(lp.cost.size()); ++j)
    value += lp.cost[j - 1] * s.primal[j - 1];
  return value;
}

}  // namespace presolve_test
