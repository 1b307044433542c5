// Doubleton equations: an equality row r with two live entries,
// a·x_j + b·x_k = c.  x_j goes as x_j = (c - b·x_k)/a: x_k takes the bounds
// that x_j's bounds imply where they are tighter than its own (the
// library's aggregator only takes rows where they are not, and its
// elimination is withdrawn where the rest of it adds too much fill, so
// both kinds reach this pass), the cost c_k - c_j·b/a
// (the offset c_j·c/a), and in every other row i of x_j the coefficient
// a_ik - a_ij·b/a (an entry where x_k was absent); the row's sides move by
// a_ij·c/a.  Row r goes.  The matrix loses at least two entries: x_j's
// and x_k's in r, and every entry of x_j at most turns into one of x_k.
//
// Each column and row takes part in one substitution per round at most:
// the rows of x_j and x_k are left alone afterwards, so every substitution
// reads entries of the input, and the round's replacements stay exact.
#include <algorithm>
#include <cmath>

#include "extended/extended_stage.h"

namespace presolve::extended {

namespace {

// Pivots below this fraction of the row's other entry are refused, and so
// are kept entries below this fraction of the pivot.
constexpr double kPivotRatio = 1e-2;
// A column in more rows than this is not substituted out (fill).
constexpr int kMaxColumnLength = 64;
// A new coefficient this small against the terms it came from is taken as
// an exact cancellation; between this and kCancelRefuse the substitution
// is refused.
constexpr double kCancelZero = 1e-12;
constexpr double kCancelRefuse = 1e-6;
constexpr double kMaxCoefficient = 1e7;
// A row whose entries of x_j and x_k cancel keeps at least this fraction
// of their magnitude in its other entries.
constexpr double kRowScaleKept = 1e-3;
// Implied bounds larger than this are not worth moving.
constexpr double kMaxBound = 1e9;

bool closeTo(double a, double b) {
  return std::isfinite(b) && std::fabs(a - b) <= 1e-9 * (1.0 + std::fabs(b));
}

struct Plan {
  int j = -1, k = -1;
  double a = 0.0, b = 0.0;
  double lower = 0.0, upper = 0.0;  // x_k's new bounds
  bool lowerFromJ = false, upperFromJ = false;
  std::vector<int> rows;  // x_k's new column (input rows, r excluded)
  std::vector<double> values;
};

// Whether x_j can be substituted out of row r through x_k; fills `plan`.
bool planSubstitution(const WorkingLp& work, int r, int j, int k, double a, double b, double c,
                      std::vector<double>& denseK, Plan& plan) {
  const LinearProgram& lp = work.lp;
  // The kept column's coefficient must not be far below the pivot either:
  // x_j's bounds reach x_k through a/b, its entries through b/a.
  if (std::fabs(a) < kPivotRatio * std::fabs(b) || std::fabs(b) < kPivotRatio * std::fabs(a))
    return false;
  int length = 0;
  for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
    if (!work.rowRemoved[lp.rowIndex[p]]) ++length;
  if (length > kMaxColumnLength) return false;

  // The bounds on x_k that x_j's bounds imply.
  const double ratio = b / a;
  double impliedLower = -toolkit::kInfinity, impliedUpper = toolkit::kInfinity;
  for (const double bound : {work.colLower[j], work.colUpper[j]}) {
    if (!std::isfinite(bound)) continue;
    const double value = (c - a * bound) / b;
    // x_k falls as x_j rises when a/b > 0.
    const bool fromLower = bound == work.colLower[j];
    if ((ratio > 0) == fromLower)
      impliedUpper = value;
    else
      impliedLower = value;
  }
  plan.lower = work.colLower[k];
  plan.upper = work.colUpper[k];
  plan.lowerFromJ = plan.upperFromJ = false;
  if (std::isfinite(impliedLower) && impliedLower > plan.lower &&
      !closeTo(impliedLower, plan.lower)) {
    if (std::fabs(impliedLower) > kMaxBound) return false;
    plan.lower = impliedLower;
    plan.lowerFromJ = true;
  }
  if (std::isfinite(impliedUpper) && impliedUpper < plan.upper &&
      !closeTo(impliedUpper, plan.upper)) {
    if (std::fabs(impliedUpper) > kMaxBound) return false;
    plan.upper = impliedUpper;
    plan.upperFromJ = true;
  }
  // An empty or fixed range is left to the library.
  if (!(plan.lower < plan.upper) || closeTo(plan.lower, plan.upper)) return false;

  // x_k's new column: its entries, less a_ij·b/a where x_j has one.
  plan.rows.clear();
  plan.values.clear();
  for (int p = lp.colStart[k]; p < lp.colStart[k + 1]; ++p) denseK[lp.rowIndex[p]] = lp.value[p];
  bool sound = true;
  for (int p = lp.colStart[j]; p < lp.colStart[j + 1] && sound; ++p) {
    const int i = lp.rowIndex[p];
    if (i == r || work.rowRemoved[i]) continue;
    const double old = denseK[i], shift = lp.value[p] * ratio;
    double value = old - shift;
    const double scale = std::max(std::fabs(old), std::fabs(shift));
    if (std::fabs(value) <= kCancelZero * scale)
      value = 0.0;
    else if (std::fabs(value) < kCancelRefuse * scale || std::fabs(value) > kMaxCoefficient)
      sound = false;
    // Where x_k's entry vanishes, the row's other entries must keep its
    // scale: its sides would otherwise become the rounding left of
    // differences of much larger numbers.
    if (value == 0.0 && sound) {
      double others = 0.0;
      for (int q = work.rowStart[i]; q < work.rowStart[i + 1]; ++q) {
        const int col = work.rowCol[q];
        if (col != j && col != k && !work.removed[col])
          others = std::max(others, std::fabs(work.rowValue[q]));
      }
      if (others < kRowScaleKept * scale) sound = false;
    }
    denseK[i] = value;
  }
  if (sound) {
    for (int p = lp.colStart[k]; p < lp.colStart[k + 1]; ++p) {
      const int i = lp.rowIndex[p];
      if (i == r || work.rowRemoved[i]) continue;
      if (denseK[i] != 0.0) {
        plan.rows.push_back(i);
        plan.values.push_back(denseK[i]);
      }
      denseK[i] = 0.0;
    }
    // Fill: x_j's rows where x_k had no entry.
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) {
      const int i = lp.rowIndex[p];
      if (i == r || work.rowRemoved[i]) continue;
      if (denseK[i] != 0.0) {
        plan.rows.push_back(i);
        plan.values.push_back(denseK[i]);
      }
    }
  }
  for (int p = lp.colStart[k]; p < lp.colStart[k + 1]; ++p) denseK[lp.rowIndex[p]] = 0.0;
  for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) denseK[lp.rowIndex[p]] = 0.0;
  if (!sound) return false;
  plan.j = j;
  plan.k = k;
  plan.a = a;
  plan.b = b;
  return true;
}

}  // namespace

void substituteDoubletonEquations(WorkingLp& work, RoundCounts& counts) {
  const LinearProgram& lp = work.lp;
  const int m = lp.numRows, n = lp.numCols;
  std::vector<char> colTouched(static_cast<size_t>(n), 0), rowTouched(static_cast<size_t>(m), 0);
  std::vector<double> denseK(static_cast<size_t>(m), 0.0);
  if (work.replacementOf.empty()) work.replacementOf.assign(static_cast<size_t>(n), -1);
  Plan plan;
  for (int r = 0; r < m; ++r) {
    if (work.rowRemoved[r] || rowTouched[r] || work.rowCount[r] != 2) continue;
    const double c = work.rowLower[r];
    if (c != work.rowUpper[r] || !std::isfinite(c)) continue;
    int cols[2], at = 0;
    double coefs[2];
    for (int p = work.rowStart[r]; p < work.rowStart[r + 1] && at < 2; ++p) {
      const int j = work.rowCol[p];
      if (work.removed[j]) continue;
      cols[at] = j;
      coefs[at++] = work.rowValue[p];
    }
    if (at != 2 || coefs[0] == 0.0 || coefs[1] == 0.0) continue;
    bool eligible = true;
    for (const int j : cols)
      if (colTouched[j] || work.isInteger(j) || work.colLower[j] == work.colUpper[j])
        eligible = false;
    if (!eligible) continue;
    // The shorter column goes first: less fill.
    const int len0 = lp.colStart[cols[0] + 1] - lp.colStart[cols[0]];
    const int len1 = lp.colStart[cols[1] + 1] - lp.colStart[cols[1]];
    const int first = len1 < len0 ? 1 : 0;
    bool planned = false;
    for (int t = 0; t < 2 && !planned; ++t) {
      const int x = t == 0 ? first : 1 - first;
      planned =
          planSubstitution(work, r, cols[x], cols[1 - x], coefs[x], coefs[1 - x], c, denseK, plan);
    }
    if (!planned) continue;

    const int j = plan.j, k = plan.k;
    const double a = plan.a, b = plan.b;
    Removal removal;
    removal.kind = Removal::kDoubletonEquation;
    removal.col = j;
    removal.row = r;
    removal.cost = work.cost[j];
    removal.coef = a;
    removal.rhs = c;
    removal.lower = work.colLower[j];
    removal.upper = work.colUpper[j];
    removal.kept = k;
    removal.keptCoef = b;
    removal.keptCost = work.cost[k];
    removal.keptLower = plan.lower;
    removal.keptUpper = plan.upper;
    removal.lowerFromCol = plan.lowerFromJ;
    removal.upperFromCol = plan.upperFromJ;
    work.removals.push_back(removal);

    // The rows of x_j and x_k are read no more in this round.
    for (const int col : {j, k})
      for (int p = lp.colStart[col]; p < lp.colStart[col + 1]; ++p) rowTouched[lp.rowIndex[p]] = 1;
    colTouched[j] = colTouched[k] = 1;
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) {
      const int i = lp.rowIndex[p];
      if (i == r || work.rowRemoved[i]) continue;
      const double shift = lp.value[p] * c / a;
      if (std::isfinite(work.rowLower[i])) work.rowLower[i] -= shift;
      if (std::isfinite(work.rowUpper[i])) work.rowUpper[i] -= shift;
    }
    // Entries of each row: x_j's goes, x_k's may appear or vanish.
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) --work.rowCount[lp.rowIndex[p]];
    for (int p = lp.colStart[k]; p < lp.colStart[k + 1]; ++p) --work.rowCount[lp.rowIndex[p]];
    for (const int i : plan.rows) ++work.rowCount[i];
    work.objOffset += work.cost[j] * c / a;
    work.cost[k] -= work.cost[j] * b / a;
    work.colLower[k] = plan.lower;
    work.colUpper[k] = plan.upper;
    work.removed[j] = 1;
    work.rowRemoved[r] = 1;
    work.replacementOf[k] = static_cast<int>(work.replacements.size());
    ColumnReplacement replacement;
    replacement.lower = plan.lower;
    replacement.upper = plan.upper;
    replacement.rows = plan.rows;
    replacement.values = plan.values;
    work.replacements.push_back(std::move(replacement));
    ++counts.doubletonEquations;
  }
}

}  // namespace presolve::extended
