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

bool isEquality(const WorkingLp& work, int r) {
  return !work.rowRemoved[r] && work.rowLower[r] == work.rowUpper[r] &&
         std::isfinite(work.rowLower[r]);
}

void boundsThroughEqualities(const WorkingLp& work, const std::vector<int>& rows,
                             std::vector<double>& eqLo, std::vector<double>& eqUp) {
  for (const int r : rows) {
    const double rhs = work.rowLower[r];
    Activity low, high;
    double largest = 0.0;
    for (int p = work.rowStart[r]; p < work.rowStart[r + 1]; ++p) {
      const int j = work.rowCol[p];
      const double a = work.rowValue[p];
      largest = std::fmax(largest, std::fabs(a));
      addTerm(a, eqLo[j], eqUp[j], low, high);
    }
    if (low.infinite > 1 && high.infinite > 1) continue;
    for (int p = work.rowStart[r]; p < work.rowStart[r + 1]; ++p) {
      const int j = work.rowCol[p];
      const double a = work.rowValue[p];
      if (std::fabs(a) < kMinPivot * largest) continue;
      // The terms as the activities took them (a bound this loop
      // tightened leaves the others' rest looser, still valid).
      const double atMin = a > 0 ? eqLo[j] : eqUp[j], atMax = a > 0 ? eqUp[j] : eqLo[j];
      const double restMin = without(low, a * atMin, !std::isfinite(atMin));
      const double restMax = without(high, a * atMax, !std::isfinite(atMax));
      auto take = [&](double bound, bool isUpper) {
        if (!std::isfinite(bound) || std::fabs(bound) > kLargestBound) return;
        double& current = isUpper ? eqUp[j] : eqLo[j];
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
  std::vector<Activity> minAct(static_cast<size_t>(m)), maxAct(static_cast<size_t>(m));
  for (int j = 0; j < n; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      const int r = lp.rowIndex[k];
      addTerm(lp.value[k], lo[j], up[j], minAct[r], maxAct[r]);
    }
  // The tightest bound each row implies for each column, with the row.
  std::vector<double> impliedLo(static_cast<size_t>(n), -toolkit::kInfinity),
      impliedUp(static_cast<size_t>(n), toolkit::kInfinity);
  std::vector<int> loSource(static_cast<size_t>(n), -1), upSource(static_cast<size_t>(n), -1);
  // The same from equality rows alone, for the chains.
  std::vector<double> eqLo(lo), eqUp(up);
  std::vector<char> isSource(static_cast<size_t>(m), 0);
  std::vector<double> largest(static_cast<size_t>(m), 0.0);
  for (int r = 0; r < m; ++r) {
    isSource[r] = isEquality(work, r);
    for (int p = work.rowStart[r]; p < work.rowStart[r + 1]; ++p)
      largest[r] = std::fmax(largest[r], std::fabs(work.rowValue[p]));
  }
  for (int j = 0; j < n; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      const int r = lp.rowIndex[k];
      const double a = lp.value[k];
      const double atMin = a > 0 ? lo[j] : up[j], atMax = a > 0 ? up[j] : lo[j];
      auto take = [&](double bound, bool isUpper) {
        // Not through an entry below a thousandth of the row's largest:
        // x0 - 4e-9 x1 <= -8e-9 with x0 >= 0 implies x1 >= 2, but a solver
        // meets that row within its tolerance with x1 anywhere above -25,
        // and x1 >= 2 removed as redundant came back violated by 0.03.
        if (!std::isfinite(bound) || std::fabs(a) < kMinPivot * largest[r]) return;
        if (isSource[r] && std::fabs(bound) <= kLargestBound) {
          if (isUpper && bound < eqUp[j]) eqUp[j] = bound;
          if (!isUpper && bound > eqLo[j]) eqLo[j] = bound;
        }
        if (isUpper && bound < impliedUp[j]) {
          impliedUp[j] = bound;
          upSource[j] = r;
        } else if (!isUpper && bound > impliedLo[j]) {
          impliedLo[j] = bound;
          loSource[j] = r;
        }
      };
      if (std::isfinite(work.rowUpper[r])) {
        // a x_j <= upper - (the smallest activity of the rest)
        const double rest = without(minAct[r], a * atMin, !std::isfinite(atMin));
        if (std::isfinite(rest)) take((work.rowUpper[r] - rest) / a, a > 0);
      }
      if (std::isfinite(work.rowLower[r])) {
        const double rest = without(maxAct[r], a * atMax, !std::isfinite(atMax));
        if (std::isfinite(rest)) take((work.rowLower[r] - rest) / a, a < 0);
      }
    }

  // The second link: the equality rows of the columns that the first gave
  // a finite bound where their own is infinite.
  std::vector<int> chained;
  for (int j = 0; j < n; ++j) {
    if (!(std::isfinite(eqLo[j]) && !std::isfinite(lo[j])) &&
        !(std::isfinite(eqUp[j]) && !std::isfinite(up[j])))
      continue;
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      const int r = lp.rowIndex[k];
      if (isSource[r] == 1) {
        isSource[r] = 2;  // queued
        chained.push_back(r);
      }
    }
  }
  boundsThroughEqualities(work, chained, eqLo, eqUp);

  std::vector<RowState> state(static_cast<size_t>(m), kUntouched);
  std::vector<int> used;
  for (int r = 0; r < m; ++r) {
    if (work.rowRemoved[r] || state[r] != kUntouched) continue;
    const bool hasLower = std::isfinite(work.rowLower[r]);
    const bool hasUpper = std::isfinite(work.rowUpper[r]);
    if (!hasLower && !hasUpper) continue;  // a free row is the library's
    // The activity range with the implied bounds of the other rows.
    Activity low, high;
    used.clear();
    bool conflicting = false;
    for (int p = work.rowStart[r]; p < work.rowStart[r + 1]; ++p) {
      const int j = work.rowCol[p];
      const double a = work.rowValue[p];
      double l = lo[j], u = up[j];
      const int ls = loSource[j], us = upSource[j];
      if (ls >= 0 && ls != r && state[ls] != kChanged && impliedLo[j] > l) {
        l = impliedLo[j];
        used.push_back(ls);
      }
      if (us >= 0 && us != r && state[us] != kChanged && impliedUp[j] < u) {
        u = impliedUp[j];
        used.push_back(us);
      }
      l = std::fmax(l, eqLo[j]);
      u = std::fmin(u, eqUp[j]);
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
      work.removals.push_back(removal);
      ++counts.redundantRows;
    } else if (!equality && (upperRedundant || lowerRedundant)) {
      if (upperRedundant) work.rowUpper[r] = toolkit::kInfinity;
      if (lowerRedundant) work.rowLower[r] = -toolkit::kInfinity;
      ++counts.redundantSides;
    } else {
      continue;
    }
    state[r] = kChanged;
    for (int source : used) state[source] = kSource;
  }
}

}  // namespace presolve::extended
