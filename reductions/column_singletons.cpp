// COLSNG, pass 2 of the reduction loop: implied free singleton columns.
//
// A column with one active entry whose bounds the row implies is written in
// terms of the row's other columns: the row is fixed at the side that the
// column's cost makes optimal, the cost moves onto the other columns, and the
// column leaves together with its row.  In a two-entry equality row a column
// with a binding bound first hands its bounds to the other column.
#include <algorithm>
#include <cmath>

#include "interface/messages.h"
#include "interface/reduction_limit.h"
#include "reductions/activity.h"
#include "reductions/frozen_bounds.h"
#include "reductions/passes.h"

namespace presolve {

namespace {

// Implied bounds of a singleton column (coefficient a > 0 after the sign
// change) from its row, without the column's own contribution.
struct ImpliedBounds {
  double lower;
  double upper;
};

ImpliedBounds impliedByRow(const ReductionContext& ctx, int r, double a, double lowerBound,
                           double upperBound) {
  const double infBound = ctx.infBound();
  // Smallest activity of the rest of the row minus the row's upper side.
  int minCount = ctx.minInfCount[r];
  double minRest = ctx.minActivity[r];
  if (lowerBound <= -infBound)
    --minCount;
  else
    minRest -= a * lowerBound;
  if (ctx.rowUpper[r] >= infBound)
    ++minCount;
  else
    minRest -= ctx.rowUpper[r];
  if (minCount > 0) minRest = -infBound;
  // Largest activity of the rest minus the row's lower side.
  int maxCount = ctx.maxInfCount[r];
  double maxRest = ctx.maxActivity[r];
  if (upperBound >= infBound)
    --maxCount;
  else
    maxRest -= a * upperBound;
  if (ctx.rowLower[r] <= -infBound)
    ++maxCount;
  else
    maxRest -= ctx.rowLower[r];
  if (maxCount > 0) maxRest = infBound;
  return {(ctx.rowShift[r] - maxRest) / a, (ctx.rowShift[r] - minRest) / a};
}

// True when the column's coefficient is so small against the largest of its
// row that eliminating through it would multiply the costs moved onto the
// other columns, and the errors of the value postsolve computes, by more than
// 1 / kPivotRatio.
constexpr double kPivotRatio = 1e-6;

// The largest magnitude of each row that a singleton column of the queue lies
// in is kept in the row part of dualLower (scratch between the passes), -1
// while not yet known.  A row whose singleton column stays keeps all its
// entries during the pass, and a row that loses one leaves with it, so one
// scan of a row serves every singleton column in it: a row with many
// singleton columns no longer costs its length once per column.
void forgetLargest(ReductionContext& ctx, int j) {
  if (ctx.colStatus[j] > -2 && ctx.colBeg[j] == ctx.colEnd[j])
    ctx.dualLower[ctx.rowIndex[ctx.colBeg[j]]] = -1.0;
}

bool tinyPivot(const ReductionContext& ctx, int r, double a) {
  double& largest = ctx.dualLower[r];
  if (largest < 0.0) {
    largest = 0.0;
    for (int p = ctx.rowBeg[r]; p <= ctx.rowEnd[r]; ++p)
      largest = std::max(largest, std::fabs(ctx.rowValue[p]));
  }
  return std::fabs(a) < kPivotRatio * largest;
}

enum class TransferResult { kTransferred, kColumnStays, kInfeasible };

// Two-entry equality row r through which column j (coefficient aj) is
// eliminated: column j's bounds are moved onto the other column q, so that the
// row implies them.  Records the moved bounds in colRecord[j].
TransferResult transferBounds(ReductionContext& ctx, int j, int r) {
  const PresolveParams& params = *ctx.params;
  const double infBound = ctx.infBound();
  const double feasTol = params.feasTol;
  const int first = ctx.rowBeg[r];
  const int jPos = ctx.colIndex[first] == j ? first : first + 1;
  const int qPos = jPos == first ? first + 1 : first;
  const int q = ctx.colIndex[qPos];
  const double aj = ctx.rowValue[jPos];
  const double aq = ctx.rowValue[qPos];
  if (std::fabs(aj) <= ctx.epsTol || std::fabs(aq) <= ctx.epsTol)
    return TransferResult::kColumnStays;
  // A merge target's bounds must stay as the merge left them.
  if (boundsFrozen(ctx, q)) return TransferResult::kColumnStays;
  // Through a coefficient of q far smaller than that of j, the row and j's
  // bounds, each held only to their tolerance, imply bounds of q that are
  // off by that tolerance over |aq|: such bounds are not moved.
  if (std::fabs(aq) < kPivotRatio * std::fabs(aj)) return TransferResult::kColumnStays;

  // x_j = b - lambda * x_q on the row.
  const double lambda = aq / aj;
  const double b = (ctx.rowLower[r] + ctx.rowShift[r]) / aj;
  accumulateActivity(params, ctx.colBeg[q], ctx.colEnd[q], ctx.upper[q], ctx.lower[q], ctx.rowIndex,
                     ctx.colValue, ctx.maxInfCount, ctx.maxActivity, ctx.minInfCount,
                     ctx.minActivity, -1);
  const double savedLower = ctx.lower[q];
  const double savedUpper = ctx.upper[q];
  int flags = 0;
  if (ctx.upper[j] < infBound) {
    const double t = (b - ctx.upper[j]) / lambda;
    if (lambda > 0 && t > ctx.lower[q]) {
      ctx.lower[q] = t;
      flags = 1;
    }
    if (lambda <= 0 && ctx.upper[q] > t) {
      ctx.upper[q] = t;
      flags = 2;
    }
  }
  if (ctx.lower[j] > -infBound) {
    const double t = (b - ctx.lower[j]) / lambda;
    if (lambda > 0 && ctx.upper[q] > t) {
      ctx.upper[q] = t;
      flags += 2;
    }
    if (lambda <= 0 && t > ctx.lower[q]) {
      ctx.lower[q] = t;
      flags += 1;
    }
  }
  const double crossing = ctx.lower[q] - ctx.upper[q];
  if (crossing > (std::fabs(ctx.lower[q]) + 1) * feasTol) {
    // The crossing proves infeasibility only beyond the tolerances the new
    // bounds carry: the row's side and shift and j's bound, over |aq|.  A
    // crossing within them may be rounding: q gets its bounds back and j
    // stays.
    const double jBound = std::max(ctx.lower[j] > -infBound ? std::fabs(ctx.lower[j]) : 0.0,
                                   ctx.upper[j] < infBound ? std::fabs(ctx.upper[j]) : 0.0);
    const double carried = (std::fabs(ctx.rowLower[r]) + std::fabs(ctx.rowShift[r]) +
                            std::fabs(aj) * (jBound + 1) + 1) *
                           feasTol / std::fabs(aq);
    if (crossing > (std::fabs(ctx.lower[q]) + 1) * feasTol + carried) {
      // The activity bounds stay without q's contribution: the presolve ends here.
      return TransferResult::kInfeasible;
    }
    ctx.lower[q] = savedLower;
    ctx.upper[q] = savedUpper;
    accumulateActivity(params, ctx.colBeg[q], ctx.colEnd[q], ctx.upper[q], ctx.lower[q],
                       ctx.rowIndex, ctx.colValue, ctx.maxInfCount, ctx.maxActivity,
                       ctx.minInfCount, ctx.minActivity, 1);
    return TransferResult::kColumnStays;
  }
  ctx.colRecord[j] = flags > 0 ? flags + 4 * q : 0;
  accumulateActivity(params, ctx.colBeg[q], ctx.colEnd[q], ctx.upper[q], ctx.lower[q], ctx.rowIndex,
                     ctx.colValue, ctx.maxInfCount, ctx.maxActivity, ctx.minInfCount,
                     ctx.minActivity, 1);
  return TransferResult::kTransferred;
}

}  // namespace

void COLSNG(ReductionContext& ctx) {
  const PresolveParams& params = *ctx.params;
  const double infBound = ctx.infBound();
  const double feasTol = params.feasTol;
  const double epsTol = ctx.epsTol;
  long columnsRemoved = 0;
  long rowsRemoved = 0;
  for (int p = 1; p <= ctx.queueCount; ++p) forgetLargest(ctx, ctx.queue[p]);

  while (ctx.queueCount >= 1) {
    // A reduction limit stops the pass between two reductions.
    if (reductionLimitReached(*ctx.elimCount)) break;
    const int j = ctx.takeFront();
    if (ctx.colStatus[j] <= -2) continue;  // guards a stale queue entry
    if (ctx.colBeg[j] != ctx.colEnd[j] || ctx.colType[j] > 0) continue;
    const int r = ctx.rowIndex[ctx.colBeg[j]];
    double a = ctx.colValue[ctx.colBeg[j]];
    double upperBound = ctx.upper[j];
    double lowerBound = ctx.lower[j];
    double c = ctx.cost[j];
    if (tinyPivot(ctx, r, a)) continue;
    if (a <= 0) {
      a = -a;
      upperBound = -ctx.lower[j];
      lowerBound = -ctx.upper[j];
      c = -c;
    }

    if (lowerBound > -infBound || upperBound < infBound) {
      const ImpliedBounds implied = impliedByRow(ctx, r, a, lowerBound, upperBound);
      const bool lowerBinding = lowerBound > -infBound &&
                                lowerBound - implied.lower > (std::fabs(lowerBound) + 1) * feasTol;
      const bool upperBinding = upperBound < infBound &&
                                implied.upper - upperBound > (std::fabs(upperBound) + 1) * feasTol;
      if (lowerBinding || upperBinding) {
        const double width = ctx.rowUpper[r] - ctx.rowLower[r];
        const bool twoEntryEquality = ctx.rowBeg[r] + 1 == ctx.rowEnd[r] && width <= infBound &&
                                      width <= (std::fabs(ctx.rowLower[r]) + 1) * feasTol &&
                                      params.presolveMode != 0;
        if (!twoEntryEquality) continue;
        const TransferResult result = transferBounds(ctx, j, r);
        if (result == TransferResult::kColumnStays) continue;
        if (result == TransferResult::kInfeasible) {
          ctx.stop(ctx.n + r, 4);
          break;
        }
      }
    }

    // Eliminate column j through row r: the row leaves at the side that the
    // cost ratio makes optimal.
    double rho = c / a;
    // A cost within the feasibility tolerance of zero (a residue of earlier
    // cost transfers) cannot push the row towards an infinite side.
    const bool negligibleCost = std::fabs(c) <= feasTol;
    if ((rho > epsTol && ctx.rowLower[r] <= -infBound && negligibleCost) ||
        (rho < -epsTol && ctx.rowUpper[r] >= infBound && negligibleCost))
      rho = 0.0;
    if (rho > epsTol) {
      if (ctx.rowLower[r] <= -infBound) {
        ctx.stop(j, 3);
        break;
      }
      ctx.rowShift[r] += ctx.rowLower[r];
      ctx.rowUpper[r] = ctx.rowLower[r];
    } else if (rho < -epsTol) {
      if (ctx.rowUpper[r] >= infBound) {
        ctx.stop(j, 3);
        break;
      }
      ctx.rowShift[r] += ctx.rowUpper[r];
      ctx.rowLower[r] = ctx.rowUpper[r];
    } else {
      if (ctx.rowUpper[r] < infBound) {
        ctx.rowLower[r] = ctx.rowUpper[r];
      } else if (ctx.rowLower[r] > -infBound) {
        ctx.rowUpper[r] = ctx.rowLower[r];
      } else {
        ctx.rowLower[r] = ctx.rowUpper[r] = 0.0;
      }
      ctx.rowShift[r] += ctx.rowLower[r];
    }

    ctx.pushElim(j);
    ctx.colStatus[j] = -2 - ctx.passNo;
    removeFromFile(j, ctx.rowIndex, ctx.colValue, ctx.colIndex, ctx.rowValue, ctx.colBeg,
                   ctx.colEnd, ctx.rowBeg, ctx.rowEnd, ctx.rowShift, 0.0, false);
    ++columnsRemoved;
    *ctx.objConst += rho * ctx.rowShift[r];

    ctx.pushElim(ctx.n + r);
    ctx.rowStatus[r] = -2 - ctx.passNo;
    removeFromFile(r, ctx.colIndex, ctx.rowValue, ctx.rowIndex, ctx.colValue, ctx.rowBeg,
                   ctx.rowEnd, ctx.colBeg, ctx.colEnd, ctx.cost, 0.0, false);
    ++rowsRemoved;

    for (int p = ctx.rowBeg[r]; p <= ctx.rowEnd[r]; ++p) {
      const int k = ctx.colIndex[p];
      // x_j's cost moves onto the row's other columns: cost[k] -= a_rk * rho.
      ctx.cost[k] = transferredCost(ctx.cost[k], ctx.rowValue[p] * rho);
      ctx.touchColumn(k);
      forgetLargest(ctx, k);
      if (ctx.colBeg[k] == ctx.colEnd[k]) ctx.enqueue(k);
    }
  }

  emitRemovalSummary(*ctx.params, "COLSNG:", columnsRemoved, rowsRemoved);
}

}  // namespace presolve
