// ROWACT, pass 3 of the reduction loop: the row activity check.  A row whose
// bounds its activity can never violate is redundant and leaves; a row whose
// activity can meet a bound only with every column at the bound pushing that
// way is forcing and leaves with all its columns fixed there; a row whose
// bounds its activity can never meet proves the problem infeasible.
#include <algorithm>
#include <cmath>

#include "interface/messages.h"
#include "interface/problem.h"
#include "interface/reduction_limit.h"
#include "reductions/activity.h"
#include "reductions/passes.h"

namespace presolve {
namespace {

// Rebuilds the activity bounds of every row from the active columns, so that
// rounding accumulated by the incremental updates cannot end the presolve.
void recomputeActivity(ReductionContext& c) {
  const PresolveParams& params = *c.params;
  for (int r = 1; r <= c.m; ++r) {
    c.maxActivity[r] = c.minActivity[r] = 0.0;
    c.maxInfCount[r] = c.minInfCount[r] = 0;
  }
  for (int j = 1; j <= c.n; ++j) {
    if (!isActive(c.colStatus[j])) continue;
    accumulateActivity(params, c.colBeg[j], c.colEnd[j], c.upper[j], c.lower[j], c.rowIndex,
                       c.colValue, c.maxInfCount, c.maxActivity, c.minInfCount, c.minActivity, 1);
  }
}

// A row within the tolerance of forcing may still leave its columns a little
// room: slack / |a_k| for column k.  With a tiny coefficient that room is
// large, and fixing the column at its bound would cut off the optimum or
// every feasible point.  The row counts as forcing only when no slack is left
// or the room of every column is within the feasibility tolerance of the
// bound it would be fixed at.
bool forcingFixesSafely(const ReductionContext& c, int r, int side, double slack) {
  if (!(slack > 0.0)) return true;
  const double feasTol = c.params->feasTol;
  for (int p = c.rowBeg[r]; p <= c.rowEnd[r]; ++p) {
    const int k = c.colIndex[p];
    const double a = c.rowValue[p];
    const double value = side * a > 0 ? c.upper[k] : c.lower[k];
    if (slack > (std::fabs(value) + 1.0) * feasTol * std::fabs(a)) return false;
  }
  return true;
}

// The size of the numbers the row's verdict is computed from: its finite
// sides, its shift and each entry times the larger of its column's finite
// bounds.  Activity sums of large terms that cancel carry rounding and
// tolerance of this size, not of the small result.
double rowMagnitude(const ReductionContext& c, int r) {
  const double infBound = c.params->infBound;
  double scale = std::fabs(c.rowShift[r]);
  if (c.rowLower[r] > -infBound) scale += std::fabs(c.rowLower[r]);
  if (c.rowUpper[r] < infBound) scale += std::fabs(c.rowUpper[r]);
  for (int p = c.rowBeg[r]; p <= c.rowEnd[r]; ++p) {
    const int k = c.colIndex[p];
    double reach = 0.0;
    if (c.lower[k] > -infBound) reach = std::fabs(c.lower[k]);
    if (c.upper[k] < infBound) reach = std::max(reach, std::fabs(c.upper[k]));
    scale += std::fabs(c.rowValue[p]) * reach;
  }
  return scale;
}

}  // namespace

void ROWACT(ReductionContext& c) {
  PresolveParams& params = *c.params;
  const double infBound = params.infBound;
  const double feasTol = params.feasTol;
  // elimCount at the last recomputation; no recomputation yet.
  int recomputedAt = *c.elimCount - 1;
  long rowsRemoved = 0;
  long columnsRemoved = 0;
  // Where the last row removed from each column was found, and the last
  // column removed from each row (the column part of dwork1 and dualUpper,
  // scratch between the passes; any content serves).
  const IntArray lastFound = c.dwork1.as<int>();
  const IntArray rowLastFound = c.dualUpper.as<int>();
  while (c.queueCount >= 1) {
    // A reduction limit stops the pass between two reductions.
    if (reductionLimitReached(*c.elimCount)) break;
    const int r = c.takeFront();
    const double shift = c.rowShift[r];
    const double tau = (std::fabs(shift) + 1.0) * feasTol;
    double largest, smallest;
    bool infeasible = false;
    for (;;) {
      largest = c.maxInfCount[r] > 0 ? infBound : c.maxActivity[r] - shift;
      smallest = c.minInfCount[r] > 0 ? -infBound : c.minActivity[r] - shift;
      if (!(smallest - c.rowUpper[r] > tau || c.rowLower[r] - largest > tau)) break;
      if (recomputedAt == *c.elimCount) {
        infeasible = true;
        break;
      }
      recomputedAt = *c.elimCount;
      if (params.printLevel > 3) emitLine(params, "%s", "Rowcounts recomputed.");
      recomputeActivity(c);
    }
    if (infeasible) {
      // The activity misses a side by more than the shift's tolerance; it
      // proves infeasibility only when it also misses it by more than the
      // tolerance of the terms it sums.  Otherwise the row stays as it is.
      const double gap = std::max(smallest - c.rowUpper[r], c.rowLower[r] - largest);
      if (gap <= (rowMagnitude(c, r) + 1.0) * feasTol) continue;
      c.stop(c.n + r, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
      break;
    }

    // A row that is both redundant and forcing is treated as forcing.
    const bool redundant = c.rowLower[r] - smallest < tau && largest - c.rowUpper[r] < tau;
    int side = 0;  // -1: forced to its smallest activity, +1: to its largest
    if (c.rowUpper[r] - smallest < tau && forcingFixesSafely(c, r, -1, c.rowUpper[r] - smallest))
      side = -1;
    else if (largest - c.rowLower[r] < tau && forcingFixesSafely(c, r, 1, largest - c.rowLower[r]))
      side = 1;
    else if (!redundant)
      continue;

    c.pushElim(c.n + r);
    c.rowStatus[r] = -2 - c.passNo;
    removeFromFile(r, c.colIndex, c.rowValue, c.rowIndex, c.colValue, c.rowBeg, c.rowEnd, c.colBeg,
                   c.colEnd, c.rowShift, 0.0, false, lastFound);
    ++rowsRemoved;

    if (side == 0) {
      for (int p = c.rowBeg[r]; p <= c.rowEnd[r]; ++p) c.touchColumn(c.colIndex[p]);
      continue;
    }

    columnsRemoved += c.rowEnd[r] - c.rowBeg[r] + 1;
    for (int p = c.rowBeg[r]; p <= c.rowEnd[r]; ++p) {
      const int k = c.colIndex[p];
      const double a = c.rowValue[p];
      const double value = side * a > 0 ? c.upper[k] : c.lower[k];
      accumulateActivity(params, c.colBeg[k], c.colEnd[k], c.upper[k], c.lower[k], c.rowIndex,
                         c.colValue, c.maxInfCount, c.maxActivity, c.minInfCount, c.minActivity,
                         -1);
      *c.objConst += value * c.cost[k];
      c.pushElim(k);
      c.colStatus[k] = -2 - c.passNo;
      removeFromFile(k, c.rowIndex, c.colValue, c.colIndex, c.rowValue, c.colBeg, c.colEnd,
                     c.rowBeg, c.rowEnd, c.rowShift, value, true, rowLastFound);
      // Record for postsolve: the value, and the side of the row in unscaled units.
      c.lower[k] = value;
      c.upper[k] = c.scaleFactor[k] > 0 ? side * c.scaleFactor[k] : side;
      for (int q = c.colBeg[k]; q <= c.colEnd[k]; ++q) {
        const int i = c.rowIndex[q];
        c.touchRow(i);
        c.enqueue(i);
      }
    }
  }
  emitRemovalSummary(params, "ROWACT:", columnsRemoved, rowsRemoved);
}

}  // namespace presolve
