// Redundant rows through implied column bounds.  A row's sides, with the
// bounds of every other column, bound each of its columns; such an implied
// bound may be tighter than the column's own.  A row whose activity range,
// computed with the tighter bounds, lies within its sides can go: every
// point that satisfies the rows that implied the bounds satisfies it.  Only
// one side within: that side goes (not for equality rows).  Equality rows
// also imply bounds in chains of two (see boundsThroughEqualities).  No row
// implies a bound through an entry below a thousandth of its largest one
// (a solver's tolerance on the row leaves that column far more room).
//
// Postsolve: a removed row is basic with dual 0 and its activity comes from
// the columns; a dropped side needs nothing (the row's dual already has the
// sign of the side that is left).  A row that implied a bound used here is
// kept and keeps both sides for the rest of the round, and a row that was
// removed or lost a side implies nothing after that, so that no two rows
// prove each other redundant.
#include <cmath>
#include <memory>

#include "extended/extended_stage.h"

namespace presolve::extended {

namespace {

// A finite sum and a count of infinite terms.
struct Activity {
  double sum = 0.0;
  int infinite = 0;
};

// Adds entry a of a column in [lower, upper] to a row's smallest and
// largest activity.
void addTerm(double a, double lower, double upper, Activity& low, Activity& high) {
  const double atMin = a > 0 ? lower : upper, atMax = a > 0 ? upper : lower;
  if (std::isfinite(atMin))
    low.sum += a * atMin;
  else
    ++low.infinite;
  if (std::isfinite(atMax))
    high.sum += a * atMax;
  else
    ++high.infinite;
}

// The activity without column j's term `term` (infinite when `termInfinite`).
double without(const Activity& a, double term, bool termInfinite) {
  if (termInfinite) return a.infinite == 1 ? a.sum : NAN;
  return a.infinite == 0 ? a.sum - term : NAN;
}

enum RowState : char { kUntouched, kSource, kChanged };

// What the pass keeps per row: the sides as the pass starts, the activity
// range over the columns' own bounds, the least entry that implies a bound
// and whether the row is an equality that chains start from (1, 2 once
// queued for the second link).
struct RowData {
  double lower, upper;
  Activity low, high;
  double minPivot;
  char source;
  RowState state;
};

// Per column: its bounds, the tightest bound each row implies with the row,
// and the same from equality rows alone.
struct ColumnData {
  double lower, upper;
  double impliedLo, impliedUp;
  double eqLo, eqUp;
  int loSource, upSource;
};

// Chains of equality rows: the bound one equality gives a column tightens
// the activity range of another equality it is in, and so the bounds of
// that row's columns (a flow through two balance rows).  dropRedundantRows
// takes the bounds that single equality rows imply (eqLo, eqUp) along with
// the others; this is the second link, over the equality rows of the
// columns that got a finite bound there.  The equality rows are the only
// sources: dropRedundantRows never removes one or drops its side, so the
// bounds hold for the rest of the round whatever the inequality rows
// become.  Pivots below a thousandth of the row's largest entry and bounds
// beyond 1e9 are not taken: rounding grows along a chain.
constexpr double kMinPivot = 1e-3, kLargestBound = 1e9;

void boundsThroughEqualities(const WorkingLp& work, const std::vector<int>& rows,
                             ColumnData* cols) {
  for (const int r : rows) {
    const double rhs = work.rowLower[r];
    Activity low, high;
    double largest = 0.0;
    for (int p = work.rowStart[r]; p < work.rowStart[r + 1]; ++p) {
      const ColumnData& c = cols[work.rowCol[p]];
      const double a = work.rowValue[p];
      const double size = std::fabs(a);  // matrix entries are finite
      if (size > largest) largest = size;
      addTerm(a, c.eqLo, c.eqUp, low, high);
    }
    if (low.infinite > 1 && high.infinite > 1) continue;
    const double minPivot = kMinPivot * largest;
    for (int p = work.rowStart[r]; p < work.rowStart[r + 1]; ++p) {
      ColumnData& c = cols[work.rowCol[p]];
      const double a = work.rowValue[p];
      if (std::fabs(a) < minPivot) continue;
      // The terms as the activities took them (a bound this loop
      // tightened leaves the others' rest looser, still valid).
      const double atMin = a > 0 ? c.eqLo : c.eqUp, atMax = a > 0 ? c.eqUp : c.eqLo;
      const double restMin = without(low, a * atMin, !std::isfinite(atMin));
      const double restMax = without(high, a * atMax, !std::isfinite(atMax));
      auto take = [&](double bound, bool isUpper) {
        if (!std::isfinite(bound) || std::fabs(bound) > kLargestBound) return;
        double& current = isUpper ? c.eqUp : c.eqLo;
        if (isUpper ? bound < current : bound > current) current = bound;
      };
      // a x_j = rhs - rest, the rest within [restMin, restMax].
      if (std::isfinite(restMin)) take((rhs - restMin) / a, a > 0);
      if (std::isfinite(restMax)) take((rhs - restMax) / a, a < 0);
    }
  }
}

}  // namespace

void dropRedundantRows(WorkingLp& work, RoundCounts& counts) {
  const LinearProgram& lp = work.lp;
  const int n = lp.numCols, m = lp.numRows;
  const std::vector<double>& lo = work.colLower;
  const std::vector<double>& up = work.colUpper;
  // Filled column by column in the pass over the columns below.
  const std::unique_ptr<ColumnData[]> cols(new ColumnData[static_cast<size_t>(n)]);
  // The row copy lists each row's entries by column, so the activities
  // take their terms in the order of the columns.
  std::vector<RowData> rows(static_cast<size_t>(m));
  for (int r = 0; r < m; ++r) {
    RowData& row = rows[r];
    row.lower = work.rowLower[r];
    row.upper = work.rowUpper[r];
    row.source = work.isEqualityRow(r);
    row.state = kUntouched;
    double largest = 0.0;
    for (int p = work.rowStart[r]; p < work.rowStart[r + 1]; ++p) {
      const int j = work.rowCol[p];
      const double a = work.rowValue[p];
      const double size = std::fabs(a);  // matrix entries are finite
      if (size > largest) largest = size;
      addTerm(a, lo[j], up[j], row.low, row.high);
    }
    row.minPivot = kMinPivot * largest;
  }
  // The tightest bound each row implies for each column, with the row, and
  // the same from equality rows alone, for the chains.
  for (int j = 0; j < n; ++j) {
    ColumnData& c = cols[j];
    c.lower = c.eqLo = lo[j];
    c.upper = c.eqUp = up[j];
    c.impliedLo = -toolkit::kInfinity;
    c.impliedUp = toolkit::kInfinity;
    c.loSource = c.upSource = -1;
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      const int r = lp.rowIndex[k];
      const RowData& row = rows[r];
      const double a = lp.value[k];
      // Not through an entry below a thousandth of the row's largest:
      // x0 - 4e-9 x1 <= -8e-9 with x0 >= 0 implies x1 >= 2, but a solver
      // meets that row within its tolerance with x1 anywhere above -25,
      // and x1 >= 2 removed as redundant came back violated by 0.03.
      if (std::fabs(a) < row.minPivot) continue;
      const double atMin = a > 0 ? c.lower : c.upper, atMax = a > 0 ? c.upper : c.lower;
      auto take = [&](double bound, bool isUpper) {
        if (!std::isfinite(bound)) return;
        if (row.source && std::fabs(bound) <= kLargestBound) {
          if (isUpper && bound < c.eqUp) c.eqUp = bound;
          if (!isUpper && bound > c.eqLo) c.eqLo = bound;
        }
        if (isUpper && bound < c.impliedUp) {
          c.impliedUp = bound;
          c.upSource = r;
        } else if (!isUpper && bound > c.impliedLo) {
          c.impliedLo = bound;
          c.loSource = r;
        }
      };
      if (std::isfinite(row.upper)) {
        // a x_j <= upper - (the smallest activity of the rest)
        const double rest = without(row.low, a * atMin, !std::isfinite(atMin));
        if (std::isfinite(rest)) take((row.upper - rest) / a, a > 0);
      }
      if (std::isfinite(row.lower)) {
        const double rest = without(row.high, a * atMax, !std::isfinite(atMax));
        if (std::isfinite(rest)) take((row.lower - rest) / a, a < 0);
      }
    }
  }

  // The second link: the equality rows of the columns that the first gave
  // a finite bound where their own is infinite.
  std::vector<int> chained;
  for (int j = 0; j < n; ++j) {
    const ColumnData& c = cols[j];
    if (!(std::isfinite(c.eqLo) && !std::isfinite(c.lower)) &&
        !(std::isfinite(c.eqUp) && !std::isfinite(c.upper)))
      continue;
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      const int r = lp.rowIndex[k];
      if (rows[r].source == 1) {
        rows[r].source = 2;  // queued
        chained.push_back(r);
      }
    }
  }
  boundsThroughEqualities(work, chained, cols.get());

  std::vector<int> used;
  for (int r = 0; r < m; ++r) {
    if (work.rowRemoved[r] || rows[r].state != kUntouched) continue;
    const bool hasLower = std::isfinite(work.rowLower[r]);
    const bool hasUpper = std::isfinite(work.rowUpper[r]);
    if (!hasLower && !hasUpper) continue;  // a free row is the library's
    // The activity range with the implied bounds of the other rows.
    Activity low, high;
    used.clear();
    bool conflicting = false;
    for (int p = work.rowStart[r]; p < work.rowStart[r + 1]; ++p) {
      const ColumnData& c = cols[work.rowCol[p]];
      const double a = work.rowValue[p];
      double l = c.lower, u = c.upper;
      const int ls = c.loSource, us = c.upSource;
      if (ls >= 0 && ls != r && rows[ls].state != kChanged && c.impliedLo > l) {
        l = c.impliedLo;
        used.push_back(ls);
      }
      if (us >= 0 && us != r && rows[us].state != kChanged && c.impliedUp < u) {
        u = c.impliedUp;
        used.push_back(us);
      }
      // No bound here is NaN, and the sign of a zero bound changes
      // neither the sums nor the comparison.
      if (c.eqLo > l) l = c.eqLo;
      if (c.eqUp < u) u = c.eqUp;
      if (l > u) conflicting = true;  // rounding, or an infeasibility: not ours to judge
      addTerm(a, l, u, low, high);
    }
    if (conflicting) continue;
    const bool upperRedundant =
        hasUpper && high.infinite == 0 &&
        high.sum <= work.rowUpper[r] - 1e-9 * (1.0 + std::fabs(work.rowUpper[r]));
    const bool lowerRedundant =
        hasLower && low.infinite == 0 &&
        low.sum >= work.rowLower[r] + 1e-9 * (1.0 + std::fabs(work.rowLower[r]));
    const bool equality = hasLower && hasUpper && work.rowLower[r] == work.rowUpper[r];
    if ((upperRedundant || !hasUpper) && (lowerRedundant || !hasLower)) {
      work.rowRemoved[r] = 1;
      Removal removal;
      removal.kind = Removal::kRedundantRow;
      removal.row = r;
      work.removals.push_back(std::move(removal));
      ++counts.redundantRows;
    } else if (!equality && (upperRedundant || lowerRedundant)) {
      if (upperRedundant) work.rowUpper[r] = toolkit::kInfinity;
      if (lowerRedundant) work.rowLower[r] = -toolkit::kInfinity;
      ++counts.redundantSides;
    } else {
      continue;
    }
    rows[r].state = kChanged;
    for (int source : used) rows[source].state = kSource;
  }
}

}  // namespace presolve::extended
