// DUCHEK, pass 5 of the reduction loop: bounds on the row duals.
//
// Every row gets an interval for its dual value from its sides and from
// singleton columns with an infinite bound; the intervals are then tightened
// through the dual constraints of the columns.  A column whose reduced cost
// has a known sign over the whole dual box is fixed at the bound that sign
// makes optimal; an empty interval proves dual infeasibility; optionally a row
// whose dual is pinned leaves, its dual moved into the costs.
//
// Sign convention: the reduced cost of column j is cost[j] - sum_r a_rj y_r.
// A column with an infinite upper bound needs sum_r a_rj y_r <= cost[j], one
// with an infinite lower bound needs sum_r a_rj y_r >= cost[j].  The dual
// activity of a column (largest and smallest value of sum_r a_rj y_r over the
// box) is kept like the row activity bounds: a finite sum plus a count of
// infinite terms.  The count carries one more when the constraint that uses
// it does not exist (finite bound on that side) and one more for a flagged
// column, so that "count equals the row's own infinite term" asks whether the
// constraint exists and every other term is finite.
#include <cmath>

#include "interface/messages.h"
#include "interface/reduction_limit.h"
#include "reductions/activity.h"
#include "reductions/passes.h"

namespace presolve {

namespace {

// The pass's own names for the scratch that the loop lends it.
struct DualArrays {
  RealArray dualLower, dualUpper;       // per row
  IntArray maxDualCount, minDualCount;  // per column
  RealArray maxDualSum, minDualSum;     // per column
};

bool flagged(const ReductionContext& ctx, int j) { return (ctx.colType[j] & 3) != 0; }
bool keptColumn(const ReductionContext& ctx, int j) { return (ctx.colType[j] & 1) != 0; }
bool hasInfiniteBound(const ReductionContext& ctx, int j) {
  return ctx.upper[j] - ctx.lower[j] > ctx.infBound();
}

// Fixes column j at v (phases A and D) and records it for postsolve.
void fixColumn(ReductionContext& ctx, int j, double v, bool atUpper) {
  ctx.pushElim(j);
  ctx.colStatus[j] = -2 - ctx.passNo;
  removeFromFile(j, ctx.rowIndex, ctx.colValue, ctx.colIndex, ctx.rowValue, ctx.colBeg, ctx.colEnd,
                 ctx.rowBeg, ctx.rowEnd, ctx.rowShift, v, true);
  *ctx.objConst += v * ctx.cost[j];
  for (int k = ctx.colBeg[j]; k <= ctx.colEnd[j]; ++k) ctx.touchRow(ctx.rowIndex[k]);
  accumulateActivity(*ctx.params, ctx.colBeg[j], ctx.colEnd[j], ctx.upper[j], ctx.lower[j],
                     ctx.rowIndex, ctx.colValue, ctx.maxInfCount, ctx.maxActivity, ctx.minInfCount,
                     ctx.minActivity, -1);
  if (atUpper) ctx.upper[j] = ctx.lower[j];
  ctx.lower[j] = v;
}

// Appends the columns of row r that may move to an infinite bound to the
// circular queue of phase B (capacity n).
void requeueRow(ReductionContext& ctx, int r) {
  for (int p = ctx.rowBeg[r]; p <= ctx.rowEnd[r]; ++p) {
    const int c = ctx.colIndex[p];
    if (ctx.queueMark[c] != -1 || !hasInfiniteBound(ctx, c)) continue;
    ctx.queueCount = ctx.queueCount >= ctx.n ? 1 : ctx.queueCount + 1;
    ctx.queue[ctx.queueCount] = c;
    ctx.queueMark[c] = 1;
  }
}

// Phase B step for column j: bounds on the duals of its rows from its dual
// constraints.
void propagateColumn(ReductionContext& ctx, const DualArrays& d, int j) {
  const PresolveParams& params = *ctx.params;
  const double infBound = ctx.infBound();
  const double feasTol = params.feasTol;
  const double dualCap = params.dualCap;
  for (int k = ctx.colBeg[j]; k <= ctx.colEnd[j]; ++k) {
    const int r = ctx.rowIndex[k];
    const double a = ctx.colValue[k];
    const int first = ctx.rowBeg[r];
    const int last = ctx.rowEnd[r];
    {
      const double sum = a > 0 ? d.minDualSum[j] : d.maxDualSum[j];
      const int count = a > 0 ? d.minDualCount[j] : d.maxDualCount[j];
      const bool ownInfinite = d.dualLower[r] < -infBound;
      const double own = ownInfinite ? 0.0 : d.dualLower[r];
      if (count == (ownInfinite ? 1 : 0)) {
        const double t = (ctx.cost[j] - sum) / a + own;
        if (std::fabs(t) < dualCap && d.dualUpper[r] - t > (std::fabs(t) + 1) * feasTol) {
          int direction = 1;
          updateActivity(params, first, last, d.dualUpper[r], t, ctx.colIndex, ctx.rowValue,
                         d.maxDualCount, d.maxDualSum, d.minDualCount, d.minDualSum, direction);
          d.dualUpper[r] = t;
          requeueRow(ctx, r);
        }
      }
    }
    {
      const double sum = a > 0 ? d.maxDualSum[j] : d.minDualSum[j];
      const int count = a > 0 ? d.maxDualCount[j] : d.minDualCount[j];
      const bool ownInfinite = d.dualUpper[r] > infBound;
      const double own = ownInfinite ? 0.0 : d.dualUpper[r];
      if (count == (ownInfinite ? 1 : 0)) {
        const double t = (ctx.cost[j] - sum) / a + own;
        if (std::fabs(t) < dualCap && t - d.dualLower[r] > (std::fabs(t) + 1) * feasTol) {
          int direction = -1;
          updateActivity(params, first, last, d.dualLower[r], t, ctx.colIndex, ctx.rowValue,
                         d.maxDualCount, d.maxDualSum, d.minDualCount, d.minDualSum, direction);
          d.dualLower[r] = t;
          requeueRow(ctx, r);
        }
      }
    }
  }
}

// True when the activity bounds of row r lie within its sides: the row can
// leave without changing the feasible set.
bool rowImpliedByBounds(const ReductionContext& ctx, int r) {
  const double feasTol = ctx.params->feasTol;
  const double infBound = ctx.infBound();
  const double shift = ctx.rowShift[r];
  const double up = ctx.rowUpper[r];
  const double low = ctx.rowLower[r];
  const bool upperKept =
      up >= infBound ||
      (ctx.maxInfCount[r] == 0 && ctx.maxActivity[r] - shift <= up + (std::fabs(up) + 1) * feasTol);
  const bool lowerKept =
      low <= -infBound || (ctx.minInfCount[r] == 0 &&
                           ctx.minActivity[r] - shift >= low - (std::fabs(low) + 1) * feasTol);
  return upperKept && lowerKept;
}

}  // namespace

void DUCHEK(ReductionContext& ctx, int& sweepBudget) {
  const PresolveParams& params = *ctx.params;
  const int n = ctx.n;
  const int m = ctx.m;
  const double infBound = ctx.infBound();
  const double bigBound = ctx.bigBound();
  const double feasTol = params.feasTol;
  const double epsTol = ctx.epsTol;
  const DualArrays d{ctx.dualLower,        ctx.dualUpper, ctx.dwork4.as<int>(),
                     ctx.dwork3.as<int>(), ctx.dwork2,    ctx.dwork1};
  IntArray rowQueueMark = ctx.queueMark.from(n);
  long columnsRemoved = 0;
  long rowsRemoved = 0;

  // The loop's candidates are not used: every column is examined, and the
  // queue becomes this pass's work space.
  for (int p = 1; p <= ctx.queueCount; ++p) ctx.queueMark[ctx.queue[p]] = -1;
  ctx.queueCount = 0;
  ctx.rowQueueCount = 0;

  // Dual bounds from the row sides.
  for (int r = 1; r <= m; ++r) {
    if (ctx.rowStatus[r] <= -2) continue;
    d.dualLower[r] = ctx.rowUpper[r] > infBound ? 0.0 : -bigBound;
    d.dualUpper[r] = ctx.rowLower[r] < -infBound ? 0.0 : bigBound;
    rowQueueMark[r] = -1;
  }

  // Counts of the column constraints, and dual bounds from singleton columns.
  for (int j = 1; j <= n; ++j) {
    d.minDualCount[j] = ctx.upper[j] < infBound ? 1 : 0;
    d.maxDualCount[j] = ctx.lower[j] > -infBound ? 1 : 0;
    d.minDualSum[j] = d.maxDualSum[j] = 0.0;
    if (flagged(ctx, j)) {
      ++d.minDualCount[j];
      ++d.maxDualCount[j];
      continue;
    }
    if (ctx.colStatus[j] <= -2 || !hasInfiniteBound(ctx, j) || ctx.colBeg[j] != ctx.colEnd[j])
      continue;
    const int r = ctx.rowIndex[ctx.colBeg[j]];
    const double a = ctx.colValue[ctx.colBeg[j]];
    if (ctx.colType[n + r] > 0) continue;
    const double rho = ctx.cost[j] / a;
    if (ctx.upper[j] > infBound) {  // a y_r <= cost[j]
      if (a > 0) {
        if (rho < d.dualUpper[r]) d.dualUpper[r] = rho;
      } else if (rho > d.dualLower[r]) {
        d.dualLower[r] = rho;
      }
    }
    if (ctx.lower[j] < -infBound) {  // a y_r >= cost[j]
      if (a < 0) {
        if (rho < d.dualUpper[r]) d.dualUpper[r] = rho;
      } else if (rho > d.dualLower[r]) {
        d.dualLower[r] = rho;
      }
    }
  }

  // Dual activities of the columns over the box.
  for (int r = 1; r <= m; ++r) {
    if (ctx.rowStatus[r] <= -2) continue;
    accumulateActivity(params, ctx.rowBeg[r], ctx.rowEnd[r], d.dualUpper[r], d.dualLower[r],
                       ctx.colIndex, ctx.rowValue, d.maxDualCount, d.maxDualSum, d.minDualCount,
                       d.minDualSum, 1);
  }

  auto activeMultiEntry = [&](int j) {
    return ctx.colStatus[j] > -2 && ctx.colBeg[j] < ctx.colEnd[j];
  };

  // Phase A: fixing with the first dual bounds; a reduced cost within the
  // tolerance of zero is accepted, only finite targets are taken.
  for (int j = 1; j <= n; ++j) {
    if (activeMultiEntry(j) && !keptColumn(ctx, j) && hasInfiniteBound(ctx, j)) {
      ctx.queue[++ctx.queueCount] = j;
      ctx.queueMark[j] = 1;
    } else {
      ctx.queueMark[j] = -2;
    }
  }
  while (ctx.queueCount > 0) {
    const int j = ctx.queue[ctx.queueCount--];
    ctx.queueMark[j] = -2;
    if (ctx.colStatus[j] <= -2 || ctx.colBeg[j] == ctx.colEnd[j] || keptColumn(ctx, j)) continue;
    if (reductionLimitReached(*ctx.elimCount)) continue;  // a reduction limit is reached
    const double tau = (std::fabs(ctx.cost[j]) + 1) * feasTol;
    const bool upperFinite = ctx.upper[j] < infBound;
    const bool lowerFinite = ctx.lower[j] > -infBound;
    if (d.minDualCount[j] == (upperFinite ? 1 : 0) && ctx.cost[j] - d.minDualSum[j] < tau &&
        upperFinite) {
      fixColumn(ctx, j, ctx.upper[j], true);
      ++columnsRemoved;
    } else if (d.maxDualCount[j] == (lowerFinite ? 1 : 0) &&
               ctx.cost[j] - d.maxDualSum[j] >= -tau && lowerFinite) {
      fixColumn(ctx, j, ctx.lower[j], false);
      ++columnsRemoved;
    }
  }

  // Phase B: propagation of the dual bounds over a circular queue of columns.
  // Singleton and empty columns never enter it: their constraints gave their
  // rows' bounds directly (or, in a typed row, must give none).
  for (int j = 1; j <= n; ++j) {
    if (activeMultiEntry(j) && hasInfiniteBound(ctx, j)) {
      ctx.queue[++ctx.queueCount] = j;
      ctx.queueMark[j] = 1;
    } else {
      ctx.queueMark[j] = -2;
    }
  }
  if (sweepBudget > 0 && ctx.queueCount > 0) {
    int head = 0;
    for (;;) {
      if (++head > n) {
        head = 1;
        if (--sweepBudget <= 0) break;
      }
      const int j = ctx.queue[head];
      if (!keptColumn(ctx, j) && ctx.colStatus[j] > -2) propagateColumn(ctx, d, j);
      ctx.queueMark[j] = -1;
      if (ctx.queueCount == head) break;
    }
    // Columns still queued when the budget ran out become eligible again.
    for (int j = 1; j <= n; ++j) {
      if (ctx.queueMark[j] == 1) ctx.queueMark[j] = -1;
    }
  }
  ctx.queueCount = 0;

  // Phase C: empty dual intervals, and (on request) rows with a pinned dual.
  const bool removePinned = (*ctx.mask & PRESOLVE_PINNED_DUAL_ROWS) != 0;
  for (int r = 1; r <= m; ++r) {
    if (ctx.rowStatus[r] <= -2) continue;
    const double tau = (std::fabs(d.dualLower[r]) + 1) * feasTol;
    if (d.dualLower[r] - d.dualUpper[r] > tau) {
      ctx.stop(n + r, 3);
      emitRemovalSummary(*ctx.params, "DUCHEK:", columnsRemoved, rowsRemoved);
      return;
    }
    if (!removePinned || !(d.dualUpper[r] - d.dualLower[r] < tau)) continue;
    // Taking out a row whose dual is pinned at y means moving y times the row
    // into the costs and y * (rowShift + the side the row holds at every
    // optimum) into objConst.  That keeps the optimal value, but the reduced
    // problem may have further optimal points that break the row, and
    // postsolve could repair neither them nor the row's dual (it gives such a
    // row the dual 0).  So a row leaves only where its columns' bounds keep
    // it satisfied; such a row has 0 among its optimal duals, and it leaves
    // with y = 0 when its interval allows that, so that nothing moves.
    if (!rowImpliedByBounds(ctx, r) || d.dualLower[r] > tau || d.dualUpper[r] < -tau) continue;
    if (reductionLimitReached(*ctx.elimCount)) continue;  // a reduction limit is reached
    // The row's terms leave the dual activities of its columns.
    accumulateActivity(params, ctx.rowBeg[r], ctx.rowEnd[r], d.dualUpper[r], d.dualLower[r],
                       ctx.colIndex, ctx.rowValue, d.maxDualCount, d.maxDualSum, d.minDualCount,
                       d.minDualSum, -1);
    ctx.pushElim(n + r);
    ctx.rowStatus[r] = -2 - ctx.passNo;
    removeFromFile(r, ctx.colIndex, ctx.rowValue, ctx.rowIndex, ctx.colValue, ctx.rowBeg,
                   ctx.rowEnd, ctx.colBeg, ctx.colEnd, ctx.cost, 0.0, false);
    for (int p = ctx.rowBeg[r]; p <= ctx.rowEnd[r]; ++p) ctx.touchColumn(ctx.colIndex[p]);
    ++rowsRemoved;
  }

  // Phase D: fixing with the propagated bounds; the sign of the reduced cost
  // must be clear by more than the tolerance, and targets may be infinite.
  for (int j = 1; j <= n; ++j) {
    if (ctx.colStatus[j] <= -2 || keptColumn(ctx, j)) continue;
    const double tau = (std::fabs(ctx.cost[j]) + 1) * feasTol;
    const bool upperFinite = ctx.upper[j] < infBound;
    const bool lowerFinite = ctx.lower[j] > -infBound;
    bool atUpper;
    if (d.minDualCount[j] == (upperFinite ? 1 : 0) && ctx.cost[j] - d.minDualSum[j] < -tau) {
      atUpper = true;
    } else if (d.maxDualCount[j] == (lowerFinite ? 1 : 0) && ctx.cost[j] - d.maxDualSum[j] >= tau) {
      atUpper = false;
    } else {
      continue;
    }
    const double v = atUpper ? ctx.upper[j] : ctx.lower[j];
    if (std::fabs(v) >= infBound) {
      if (std::fabs(ctx.cost[j]) > epsTol) {
        ctx.stop(j, 3);
        break;
      }
      continue;
    }
    if (reductionLimitReached(*ctx.elimCount)) continue;  // a reduction limit is reached
    fixColumn(ctx, j, v, atUpper);
    ++columnsRemoved;
  }

  emitRemovalSummary(*ctx.params, "DUCHEK:", columnsRemoved, rowsRemoved);
}

}  // namespace presolve
