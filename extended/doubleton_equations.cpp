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
// Substitutions cascade within the round: a kept column may be kept again
// or substituted out later, and a row that a substitution leaves with two
// entries is looked at again.  The columns and rows are read as the
// substitutions left them (a column's replacement where it has one, a
// row's entries of such columns through `Columns::rowExtra`), and each
// removal records the two columns as it found them, for postsolve.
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

// The columns and rows as the substitutions so far left them.
struct Columns {
  explicit Columns(const WorkingLp& w)
      : work(w),
        rowExtra(static_cast<size_t>(w.lp.numRows)),
        mark(static_cast<size_t>(w.lp.numCols), -1) {}

  // Column c's entries in rows not removed.
  void column(int c, std::vector<int>& rows, std::vector<double>& values) const {
    rows.clear();
    values.clear();
    const int at = work.replacementOf[c];
    if (at >= 0) {
      const ColumnReplacement& column = work.replacements[static_cast<size_t>(at)];
      for (size_t e = 0; e < column.rows.size(); ++e)
        if (!work.rowRemoved[column.rows[e]]) {
          rows.push_back(column.rows[e]);
          values.push_back(column.values[e]);
        }
      return;
    }
    const LinearProgram& lp = work.lp;
    for (int p = lp.colStart[c]; p < lp.colStart[c + 1]; ++p)
      if (!work.rowRemoved[lp.rowIndex[p]]) {
        rows.push_back(lp.rowIndex[p]);
        values.push_back(lp.value[p]);
      }
  }

  // Row i's entries of columns not removed.
  void row(int i, std::vector<int>& cols, std::vector<double>& values) {
    cols.clear();
    values.clear();
    for (int q = work.rowStart[i]; q < work.rowStart[i + 1]; ++q) {
      const int c = work.rowCol[q];
      if (work.removed[c] || work.replacementOf[c] >= 0) continue;
      cols.push_back(c);
      values.push_back(work.rowValue[q]);
    }
    ++stamp;
    for (const int c : rowExtra[i]) {
      if (work.removed[c] || mark[c] == stamp) continue;
      mark[c] = stamp;
      const ColumnReplacement& column =
          work.replacements[static_cast<size_t>(work.replacementOf[c])];
      for (size_t e = 0; e < column.rows.size(); ++e)
        if (column.rows[e] == i) {
          cols.push_back(c);
          values.push_back(column.values[e]);
        }
    }
  }

  const WorkingLp& work;
  // Per row: the columns with a replacement that has an entry there.
  std::vector<std::vector<int>> rowExtra;
  std::vector<int> mark;
  int stamp = 0;
};

// Whether x_j can be substituted out of row r through x_k; fills `plan`.
// colJ/valJ and colK/valK are the two columns' entries.
bool planSubstitution(const WorkingLp& work, Columns& columns, int r, int j, int k, double a,
                      double b, double c, const std::vector<int>& colJ,
                      const std::vector<double>& valJ, const std::vector<int>& colK,
                      const std::vector<double>& valK, std::vector<double>& denseK,
                      std::vector<char>& inK, Plan& plan) {
  // The kept column's coefficient must not be far below the pivot either:
  // x_j's bounds reach x_k through a/b, its entries through b/a.
  if (std::fabs(a) < kPivotRatio * std::fabs(b) || std::fabs(b) < kPivotRatio * std::fabs(a))
    return false;
  if (static_cast<int>(colJ.size()) > kMaxColumnLength) return false;

  // The bounds on x_k that x_j's bounds imply.
  const double ratio = b / a;
  double impliedLower = -toolkit::kInfinity, impliedUpper = toolkit::kInfinity;
  for (const double bound : {work.colLower[j], work.colUpper[j]}) {
    if (!std::isfinite(bound)) continue;
    double value = (c - a * bound) / b;
    // What is left of an exact cancellation is rounding (a bound of 9e-16
    // for 0 led the next call's row activity check to a point 2e-5 worse).
    if (std::fabs(value) <=
        kCancelZero * std::max(std::fabs(c), std::fabs(a * bound)) / std::fabs(b))
      value = 0.0;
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
  for (size_t e = 0; e < colK.size(); ++e) {
    denseK[colK[e]] = valK[e];
    inK[colK[e]] = 1;
  }
  bool sound = true;
  std::vector<int> rowCols;
  std::vector<double> rowValues;
  for (size_t e = 0; e < colJ.size() && sound; ++e) {
    const int i = colJ[e];
    if (i == r) continue;
    const double old = denseK[i], shift = valJ[e] * ratio;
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
      columns.row(i, rowCols, rowValues);
      for (size_t q = 0; q < rowCols.size(); ++q)
        if (rowCols[q] != j && rowCols[q] != k) others = std::max(others, std::fabs(rowValues[q]));
      if (others < kRowScaleKept * scale) sound = false;
    }
    denseK[i] = value;
  }
  plan.rows.clear();
  plan.values.clear();
  if (sound) {
    for (const int i : colK)
      if (i != r && denseK[i] != 0.0) {
        plan.rows.push_back(i);
        plan.values.push_back(denseK[i]);
      }
    // Fill: x_j's rows where x_k had no entry.
    for (const int i : colJ)
      if (i != r && !inK[i] && denseK[i] != 0.0) {
        plan.rows.push_back(i);
        plan.values.push_back(denseK[i]);
      }
  }
  for (const int i : colK) denseK[i] = 0.0, inK[i] = 0;
  for (const int i : colJ) denseK[i] = 0.0;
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
  std::vector<double> denseK(static_cast<size_t>(m), 0.0);
  std::vector<char> inK(static_cast<size_t>(m), 0);
  if (work.replacementOf.empty()) work.replacementOf.assign(static_cast<size_t>(n), -1);
  Columns columns(work);
  Plan plan;
  std::vector<int> rowCols, colA, colB;
  std::vector<double> rowValues, valA, valB;
  // Rows to look at, the first on top; a substitution puts back the rows
  // it left with two entries.
  std::vector<int> pending;
  std::vector<char> isPending(static_cast<size_t>(m), 1);
  for (int r = m - 1; r >= 0; --r) pending.push_back(r);
  while (!pending.empty()) {
    const int r = pending.back();
    pending.pop_back();
    isPending[r] = 0;
    if (work.rowRemoved[r] || work.rowCount[r] != 2) continue;
    const double c = work.rowLower[r];
    if (c != work.rowUpper[r] || !std::isfinite(c)) continue;
    columns.row(r, rowCols, rowValues);
    if (rowCols.size() != 2 || rowValues[0] == 0.0 || rowValues[1] == 0.0) continue;
    bool eligible = true;
    for (const int j : rowCols)
      if (work.isInteger(j) || work.colLower[j] == work.colUpper[j]) eligible = false;
    if (!eligible) continue;
    columns.column(rowCols[0], colA, valA);
    columns.column(rowCols[1], colB, valB);
    // The shorter column goes first: less fill.
    const int first = colB.size() < colA.size() ? 1 : 0;
    bool planned = false;
    for (int t = 0; t < 2 && !planned; ++t) {
      const int x = t == 0 ? first : 1 - first;
      planned = x == 0
                    ? planSubstitution(work, columns, r, rowCols[0], rowCols[1], rowValues[0],
                                       rowValues[1], c, colA, valA, colB, valB, denseK, inK, plan)
                    : planSubstitution(work, columns, r, rowCols[1], rowCols[0], rowValues[1],
                                       rowValues[0], c, colB, valB, colA, valA, denseK, inK, plan);
    }
    if (!planned) continue;

    const int j = plan.j, k = plan.k;
    const double a = plan.a, b = plan.b;
    const bool jFirst = j == rowCols[0];
    const std::vector<int>& colJ = jFirst ? colA : colB;
    const std::vector<double>& valJ = jFirst ? valA : valB;
    const std::vector<int>& colK = jFirst ? colB : colA;
    const std::vector<double>& valK = jFirst ? valB : valA;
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
    removal.colRows = colJ;
    removal.colValues = valJ;
    removal.keptRows = colK;
    removal.keptValues = valK;
    work.removals.push_back(std::move(removal));

    for (size_t e = 0; e < colJ.size(); ++e) {
      const int i = colJ[e];
      --work.rowCount[i];
      if (i == r) continue;
      const double shift = valJ[e] * c / a;
      // A side that the shift cancels is 0, not the rounding left.
      for (double* side : {&work.rowLower[i], &work.rowUpper[i]})
        if (std::isfinite(*side)) {
          const double moved = *side - shift;
          *side = std::fabs(moved) <= kCancelZero * std::max(std::fabs(*side), std::fabs(shift))
                      ? 0.0
                      : moved;
        }
    }
    for (const int i : colK) --work.rowCount[i];
    for (const int i : plan.rows) {
      ++work.rowCount[i];
      columns.rowExtra[i].push_back(k);
    }
    work.objOffset += work.cost[j] * c / a;
    work.cost[k] -= work.cost[j] * b / a;
    work.colLower[k] = plan.lower;
    work.colUpper[k] = plan.upper;
    work.removed[j] = 1;
    work.rowRemoved[r] = 1;
    ColumnReplacement replacement;
    replacement.lower = plan.lower;
    replacement.upper = plan.upper;
    replacement.rows = plan.rows;
    replacement.values = plan.values;
    if (work.replacementOf[k] >= 0) {
      work.replacements[static_cast<size_t>(work.replacementOf[k])] = std::move(replacement);
    } else {
      work.replacementOf[k] = static_cast<int>(work.replacements.size());
      work.replacements.push_back(std::move(replacement));
    }
    ++counts.doubletonEquations;
    // Rows of x_k that are doubletons now.
    for (const int i : plan.rows)
      if (!isPending[i] && work.rowCount[i] == 2) {
        isPending[i] = 1;
        pending.push_back(i);
      }
  }
}

}  // namespace presolve::extended
