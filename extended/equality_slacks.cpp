// Equality slacks: a continuous column s whose only entry is in equality row
// r, a·x + c_s·s = b with l <= s <= u, acts as the slack of that row.  The
// column goes; the row becomes b - c_s·u <= a·x <= b - c_s·l (sides swapped
// for a negative coefficient), and s's cost, written through the row as
// (cost_s / c_s)(b - a·x), moves onto the row's other columns and the
// objective offset.  Postsolve sets s from the row, adds cost_s / c_s to the
// row's dual (which leaves every other reduced cost as it was) and hands the
// row's basis status to s; the equality row itself is nonbasic.
#include <cmath>

#include "extended/extended_stage.h"

namespace presolve::extended {

namespace {

// A side of the new inequality that the bounds of its other columns meet
// already (a row of nonnegative entries and columns >= 0, where the slack
// had an upper bound) goes: it is the slack's bound, implied by the
// columns.  The row's dual then has the sign of the side that is left, and
// the slack computed from the row stays within the bound.
void dropImpliedSides(WorkingLp& work, int r, int slack, RoundCounts& counts) {
  double low = 0.0, high = 0.0;
  bool lowFinite = true, highFinite = true;
  for (int p = work.rowStart[r]; p < work.rowStart[r + 1]; ++p) {
    const int j = work.rowCol[p];
    if (j == slack || work.removed[j]) continue;
    const double a = work.rowValue[p];
    const double atMin = a > 0 ? work.colLower[j] : work.colUpper[j];
    const double atMax = a > 0 ? work.colUpper[j] : work.colLower[j];
    if (std::isfinite(atMin))
      low += a * atMin;
    else
      lowFinite = false;
    if (std::isfinite(atMax))
      high += a * atMax;
    else
      highFinite = false;
  }
  bool dropped = false;
  if (std::isfinite(work.rowLower[r]) && lowFinite && low >= work.rowLower[r]) {
    work.rowLower[r] = -toolkit::kInfinity;
    dropped = true;
  }
  if (std::isfinite(work.rowUpper[r]) && highFinite && high <= work.rowUpper[r]) {
    work.rowUpper[r] = toolkit::kInfinity;
    dropped = true;
  }
  if (dropped) ++counts.redundantSides;
}

}  // namespace

void takeEqualitySlacks(WorkingLp& work, RoundCounts& counts) {
  const LinearProgram& lp = work.lp;
  std::vector<char> rowTaken(static_cast<size_t>(lp.numRows), 0);
  for (int s = 0; s < lp.numCols; ++s) {
    if (work.removed[s] || work.isInteger(s)) continue;
    if (lp.colStart[s + 1] - lp.colStart[s] != 1) continue;
    const double lo = work.colLower[s], up = work.colUpper[s];
    // A free column singleton is the library's; a fixed one too.
    if (!std::isfinite(lo) && !std::isfinite(up)) continue;
    if (lo == up) continue;
    const int r = lp.rowIndex[lp.colStart[s]];
    const double coef = lp.value[lp.colStart[s]];
    const double rhs = work.rowLower[r];
    if (rowTaken[r] || work.rowRemoved[r] || rhs != work.rowUpper[r] || !std::isfinite(rhs))
      continue;
    if (work.rowCount[r] < 2) continue;
    // The cost moved onto the row is cost_s / coef times its entries: keep
    // away from coefficients that would blow it up.
    // (A plain comparison: rowMax is never NaN and a NaN entry leaves it
    // as fmax would.)
    double rowMax = 0.0;
    for (int p = work.rowStart[r]; p < work.rowStart[r + 1]; ++p)
      if (!work.removed[work.rowCol[p]]) {
        const double a = std::fabs(work.rowValue[p]);
        rowMax = a > rowMax ? a : rowMax;
      }
    if (std::fabs(coef) < 1e-3 * rowMax) continue;

    rowTaken[r] = 1;
    const double cs = work.cost[s];
    const double sideA = std::isfinite(up) ? rhs - coef * up : -coef * toolkit::kInfinity;
    const double sideB = std::isfinite(lo) ? rhs - coef * lo : coef * toolkit::kInfinity;
    work.rowLower[r] = std::fmin(sideA, sideB);
    work.rowUpper[r] = std::fmax(sideA, sideB);
    dropImpliedSides(work, r, s, counts);
    if (cs != 0.0) {
      const double ratio = cs / coef;
      for (int p = work.rowStart[r]; p < work.rowStart[r + 1]; ++p) {
        const int j = work.rowCol[p];
        if (j != s && !work.removed[j]) work.cost[j] -= ratio * work.rowValue[p];
      }
      work.objOffset += ratio * rhs;
    }
    work.removed[s] = 1;
    --work.rowCount[r];
    Removal removal;
    removal.kind = Removal::kEqualitySlack;
    removal.col = s;
    removal.row = r;
    removal.cost = cs;
    removal.coef = coef;
    removal.rhs = rhs;
    removal.lower = lo;
    removal.upper = up;
    work.removals.push_back(removal);
    ++counts.equalitySlacks;
  }
}

}  // namespace presolve::extended
