// ROWSNG, pass 1 of the reduction loop: row singletons.  A row with a single
// active entry only bounds its column: its bounds become bounds of the column,
// the row leaves, and a column whose bounds then meet leaves with it.
#include <algorithm>
#include <cmath>

#include "interface/problem.h"
#include "interface/reduction_limit.h"
#include "reductions/activity.h"
#include "reductions/frozen_bounds.h"
#include "reductions/passes.h"

namespace presolve {
namespace {

// A coefficient below this fraction of the largest one in its column moves no
// bounds: the row's bounds divided by it carry the row's rounding (a shift
// that folded in terms far larger than what is left) and its tolerance into
// the column's bounds, enlarged by the same factor.
constexpr double kTinySingletonRatio = 1e-3;

bool tinyInItsColumn(const ReductionContext& c, int j, double a) {
  double largest = 0.0;
  for (int k = c.colBeg[j]; k <= c.colEnd[j]; ++k)
    largest = std::max(largest, std::fabs(c.colValue[k]));
  return std::fabs(a) < kTinySingletonRatio * largest;
}

// How far the bounds of column j may cross before the crossing is more than
// the tolerances of its sources: the row (its side and shift, divided by |a|)
// for a bound the row implies, the column's own bound otherwise.
double crossingSlack(const ReductionContext& c, int r, double a, bool lowerFromRow,
                     bool upperFromRow, double oldLower, double oldUpper) {
  const double feasTol = c.params->feasTol;
  const double infBound = c.params->infBound;
  const double shift = std::fabs(c.rowShift[r]);
  double slack = 0.0;
  // The side of the row that sets each bound of the column.
  const double sideForLower = a > 0 ? c.rowLower[r] : c.rowUpper[r];
  const double sideForUpper = a > 0 ? c.rowUpper[r] : c.rowLower[r];
  if (lowerFromRow && std::fabs(sideForLower) < infBound)
    slack += (std::fabs(sideForLower) + shift + 1.0) * feasTol / std::fabs(a);
  else if (oldLower > -infBound)
    slack += (std::fabs(oldLower) + 1.0) * feasTol;
  if (upperFromRow && std::fabs(sideForUpper) < infBound)
    slack += (std::fabs(sideForUpper) + shift + 1.0) * feasTol / std::fabs(a);
  else if (oldUpper < infBound)
    slack += (std::fabs(oldUpper) + 1.0) * feasTol;
  return slack;
}

}  // namespace

void ROWSNG(ReductionContext& c) {
  const PresolveParams& params = *c.params;
  const double infBound = params.infBound;
  const double feasTol = params.feasTol;
  long rowsRemoved = 0;
  long columnsRemoved = 0;
  while (c.queueCount >= 1) {
    // A reduction limit stops the pass between two reductions.
    if (reductionLimitReached(*c.elimCount)) break;
    const int r = c.takeFront();
    // The row may have become empty or gained entries since it was queued.
    if (c.rowBeg[r] != c.rowEnd[r]) continue;
    const int j = c.colIndex[c.rowBeg[r]];
    const double a = c.rowValue[c.rowBeg[r]];

    // Effective row bounds; an infinite bound stays as it is, without the shift.
    double rowUp = c.rowUpper[r];
    if (rowUp < infBound) rowUp += c.rowShift[r];
    double rowLo = c.rowLower[r];
    if (rowLo > -infBound) rowLo += c.rowShift[r];

    // The bounds the row implies for column j.
    double u, l;
    if (a > 0) {
      u = rowUp < infBound ? rowUp / a : rowUp;
      l = rowLo > -infBound ? rowLo / a : rowLo;
    } else {
      u = rowLo > -infBound ? rowLo / a : -rowLo;
      l = rowUp < infBound ? rowUp / a : -rowUp;
    }
    if ((c.colType[j] & 2) != 0) {
      // Integer column: round inwards, with the tolerance carrying a value
      // that is integral up to rounding to that integer.
      if (u < infBound) u = std::floor(u + integerRoundingSlack(u, feasTol));
      if (l > -infBound) l = std::ceil(l - integerRoundingSlack(l, feasTol));
    }

    const double oldLower = c.lower[j];
    const double oldUpper = c.upper[j];
    int tightenings = 0;
    if (l > oldLower)
      ++tightenings;
    else
      l = oldLower;
    if (oldUpper > u)
      ++tightenings;
    else
      u = oldUpper;
    // Bounds that cross beyond the tolerance prove infeasibility only beyond
    // what the row's own tolerance allows: a side that cancels a large shift
    // holds only up to the magnitude of both, and divided by a small
    // coefficient that becomes a large interval of the column.  A crossing
    // inside it may be the rounding of the data; the row then stays.
    if (l - u > (std::fabs(l) + 1.0) * feasTol &&
        l - u <= crossingSlack(c, r, a, l > oldLower, oldUpper > u, oldLower, oldUpper))
      continue;
    const bool fixed = (std::fabs(l) + 1.0) * c.epsTol > u - l;
    // The conservative mode keeps rows that merely tighten their column.
    if (tightenings > 0 && !fixed && params.presolveMode == 0) continue;
    // A merge target keeps its bounds, and a tiny coefficient moves none: a
    // row that would change them stays.
    if (tightenings > 0 && (boundsFrozen(c, j) || tinyInItsColumn(c, j, a))) continue;

    c.pushElim(c.n + r);
    ++rowsRemoved;
    c.rowStatus[r] = -12 - c.passNo - j;
    removeFromFile(r, c.colIndex, c.rowValue, c.rowIndex, c.colValue, c.rowBeg, c.rowEnd, c.colBeg,
                   c.colEnd, c.rowShift, 0.0, false);
    accumulateActivity(params, c.colBeg[j], c.colEnd[j], oldUpper, oldLower, c.rowIndex, c.colValue,
                       c.maxInfCount, c.maxActivity, c.minInfCount, c.minActivity, -1);

    // Record for postsolve: the coefficient in unscaled units on the side(s)
    // that this row set.
    const double s = c.scaleFactor[j] > 0 ? c.scaleFactor[j] : 1.0;
    c.rowLower[r] = l > oldLower ? a * s : 0.0;
    c.rowUpper[r] = oldUpper > u ? a * s : 0.0;
    c.lower[j] = l;
    c.upper[j] = u;

    if (fixed) {
      c.pushElim(j);
      ++columnsRemoved;
      c.colStatus[j] = -2 - c.passNo;
      removeFromFile(j, c.rowIndex, c.colValue, c.colIndex, c.rowValue, c.colBeg, c.colEnd,
                     c.rowBeg, c.rowEnd, c.rowShift, l, true);
      *c.objConst += l * c.cost[j];
      for (int k = c.colBeg[j]; k <= c.colEnd[j]; ++k) {
        const int i = c.rowIndex[k];
        if (c.rowBeg[i] == c.rowEnd[i]) c.enqueue(i);
      }
    } else {
      accumulateActivity(params, c.colBeg[j], c.colEnd[j], u, l, c.rowIndex, c.colValue,
                         c.maxInfCount, c.maxActivity, c.minInfCount, c.minActivity, 1);
    }

    if (l - u > (std::fabs(l) + 1.0) * feasTol) {
      c.stop(c.n + r, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
      break;
    }

    for (int k = c.colBeg[j]; k <= c.colEnd[j]; ++k) c.touchRow(c.rowIndex[k]);
    if (isActive(c.colStatus[j])) c.touchColumn(j);
  }
  emitRemovalSummary(*c.params, "ROWSNG:", columnsRemoved, rowsRemoved);
}

}  // namespace presolve
