// CHEPDU, pass 4 of the reduction loop: columns dominated by signs alone.
//
// When every row of a column is one-sided and moving the column one way never
// makes any of them harder to satisfy, a cost that does not oppose that move
// lets the column sit at its bound in that direction.  At an infinite bound a
// nonzero cost means the problem is unbounded; a zero cost lets the column
// satisfy all its rows, which then leave with it.
#include <cmath>

#include "interface/messages.h"
#include "interface/reduction_limit.h"
#include "reductions/activity.h"
#include "reductions/passes.h"

namespace presolve {

namespace {

// +1: the row has no finite upper side; -1: only an upper side; 0: both
// sides finite (the column cannot be moved freely in either direction).
int rowSide(const ReductionContext& ctx, int r) {
  if (ctx.rowUpper[r] > ctx.infBound()) return 1;
  if (ctx.rowLower[r] < -ctx.infBound()) return -1;
  return 0;
}

// Direction in which column j can move without hurting any of its rows
// (0 when it has no entry above epsTol); false when no such direction exists
// or the cost opposes it.
bool dominatedDirection(const ReductionContext& ctx, int j, int& direction) {
  direction = 0;
  for (int k = ctx.colBeg[j]; k <= ctx.colEnd[j]; ++k) {
    const double a = ctx.colValue[k];
    if (std::fabs(a) <= ctx.epsTol) continue;
    const int side = rowSide(ctx, ctx.rowIndex[k]);
    if (side == 0) return false;
    const int s = (a > 0 ? 1 : -1) * side;
    if (direction == 0) {
      direction = s;
      if (direction * ctx.cost[j] > 0) return false;
    } else if (s * direction < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

void CHEPDU(ReductionContext& ctx) {
  const PresolveParams& params = *ctx.params;
  const double infBound = ctx.infBound();
  const double epsTol = ctx.epsTol;
  long columnsRemoved = 0;
  long rowsRemoved = 0;

  while (ctx.queueCount >= 1) {
    // A reduction limit stops the pass between two reductions.
    if (reductionLimitReached(*ctx.elimCount)) break;
    const int j = ctx.takeFront();
    if (ctx.colStatus[j] <= -2) continue;  // guards a stale queue entry
    if ((ctx.colType[j] & 1) != 0) continue;
    int direction = 0;
    if (!dominatedDirection(ctx, j, direction)) continue;

    bool atUpper;
    if (direction > 0) {
      atUpper = true;
    } else if (direction < 0) {
      atUpper = false;
    } else if (ctx.cost[j] < 0) {
      atUpper = true;
    } else if (ctx.cost[j] > 0) {
      atUpper = false;
    } else {
      atUpper = !(ctx.upper[j] < infBound);
    }
    const double v = atUpper ? ctx.upper[j] : ctx.lower[j];
    // A bound at or beyond infBound is infinite, as everywhere else.
    const bool finiteTarget = std::fabs(v) < infBound;

    accumulateActivity(params, ctx.colBeg[j], ctx.colEnd[j], ctx.upper[j], ctx.lower[j],
                       ctx.rowIndex, ctx.colValue, ctx.maxInfCount, ctx.maxActivity,
                       ctx.minInfCount, ctx.minActivity, -1);
    ctx.pushElim(j);
    ctx.colStatus[j] = -2 - ctx.passNo;
    removeFromFile(j, ctx.rowIndex, ctx.colValue, ctx.colIndex, ctx.rowValue, ctx.colBeg,
                   ctx.colEnd, ctx.rowBeg, ctx.rowEnd, ctx.rowShift, finiteTarget ? v : 0.0, true,
                   ctx.dualUpper.as<int>());
    ++columnsRemoved;

    if (finiteTarget) {
      for (int k = ctx.colBeg[j]; k <= ctx.colEnd[j]; ++k) ctx.touchRow(ctx.rowIndex[k]);
      *ctx.objConst += v * ctx.cost[j];
      // Record: lower = the value; at the upper bound the old lower bound goes
      // to upper, so that the two entries are inverted.
      if (atUpper) ctx.upper[j] = ctx.lower[j];
      ctx.lower[j] = v;
      continue;
    }

    // A cost within the feasibility tolerance of zero is zero here: the cost
    // transfers of other passes leave residues like 1e-15 on costs that are
    // 0, and such a column does not make the problem unbounded.
    if (std::fabs(ctx.cost[j]) > params.feasTol) {
      ctx.stop(j, 3);
      break;
    }
    // Zero cost at an infinite bound: the column satisfies every row it has.
    for (int k = ctx.colBeg[j]; k <= ctx.colEnd[j]; ++k) {
      if (std::fabs(ctx.colValue[k]) <= epsTol) continue;
      const int r = ctx.rowIndex[k];
      ctx.pushElim(ctx.n + r);
      ctx.rowStatus[r] = -2 - ctx.passNo;
      removeFromFile(r, ctx.colIndex, ctx.rowValue, ctx.rowIndex, ctx.colValue, ctx.rowBeg,
                     ctx.rowEnd, ctx.colBeg, ctx.colEnd, ctx.rowShift, 0.0, false,
                     ctx.dwork1.as<int>());
      ++rowsRemoved;
      for (int p = ctx.rowBeg[r]; p <= ctx.rowEnd[r]; ++p) {
        const int c = ctx.colIndex[p];
        ctx.touchColumn(c);
        ctx.enqueue(c);
      }
    }
  }

  emitRemovalSummary(*ctx.params, "CHEPDU:", columnsRemoved, rowsRemoved);
}

}  // namespace presolve
