// DBLROW: in an equality row with two active entries each column determines
// the other.  The column with the shorter active part becomes free when the
// other column's bounds already imply its own bounds through the row; it is
// then ready to be eliminated through the row by the later passes.  The row
// and both columns stay.
//
// The pass leaves no record, so it never moves a bound onto the other
// column: postsolve could not tell a moved bound from the column's own, and
// when a moved bound is active in the reduced solution the duals mapped back
// would be wrong for the original problem.  Bounds that do need to move are
// left to the eliminations through two-entry rows, which record the move.
#include <algorithm>
#include <cmath>

#include "interface/messages.h"
#include "interface/reduction_limit.h"
#include "reductions/frozen_bounds.h"
#include "reductions/passes.h"

namespace presolve {

namespace {

bool hasFiniteBound(const ReductionContext& c, int j) {
  return c.upper[j] < c.infBound() || c.lower[j] > -c.infBound();
}

int activeLength(const ReductionContext& c, int j) { return c.colEnd[j] - c.colBeg[j]; }

}  // namespace

void DBLROW(ReductionContext& c) {
  PresolveParams& params = *c.params;
  const double infBound = params.infBound;
  long freed = 0;
  for (int r = 1; r <= c.m; ++r) {
    if (reductionLimitReached(*c.elimCount)) break;  // between two reductions
    if (c.rowStatus[r] <= -2 || c.rowBeg[r] + 1 != c.rowEnd[r]) continue;
    const double width = c.rowUpper[r] - c.rowLower[r];
    if (!(width < infBound) || width > (std::fabs(c.rowLower[r]) + 1.0) * params.fixTol) continue;
    // An equality pinned at an infinite value has no usable right-hand side.
    if (!(c.rowLower[r] > -infBound) || !(c.rowLower[r] < infBound)) continue;

    const int p1 = c.rowBeg[r];
    const int p2 = c.rowEnd[r];
    const bool firstIsFreed = activeLength(c, c.colIndex[p1]) <= activeLength(c, c.colIndex[p2]);
    const int e = firstIsFreed ? c.colIndex[p1] : c.colIndex[p2];
    const int k = firstIsFreed ? c.colIndex[p2] : c.colIndex[p1];
    const double ae = firstIsFreed ? c.rowValue[p1] : c.rowValue[p2];
    const double ak = firstIsFreed ? c.rowValue[p2] : c.rowValue[p1];
    if (!hasFiniteBound(c, e) || !hasFiniteBound(c, k)) continue;
    // A merge target keeps the bounds the merge gave it.
    if (boundsFrozen(c, e)) continue;
    if (!(std::fabs(ae) > params.zeroTol) || !(std::fabs(ak) > params.zeroTol)) continue;

    // x_e = b - lambda * x_k
    const double lambda = ak / ae;
    const double b = (c.rowLower[r] + c.rowShift[r]) / ae;
    // The range of x_k in which x_e keeps its own bounds.
    double lowerK = c.lower[k];
    double upperK = c.upper[k];
    if (c.upper[e] < infBound) {
      const double t = (b - c.upper[e]) / lambda;
      if (lambda > 0 && t > lowerK) lowerK = t;
      if (lambda <= 0 && upperK > t) upperK = t;
    }
    if (c.lower[e] > -infBound) {
      const double t = (b - c.lower[e]) / lambda;
      if (lambda > 0 && upperK > t) upperK = t;
      if (lambda <= 0 && t > lowerK) lowerK = t;
    }
    // A crossing proves the row infeasible only beyond the tolerance that the
    // range carries: the row's side and shift and e's bounds, held to their
    // own tolerances, over |ak|.  Within it the row and columns stay as they
    // are.  A range inside k's bounds that is not all of them would have to
    // move onto k.
    const double crossing = lowerK - upperK;
    if (crossing > (std::fabs(lowerK) + 1.0) * params.feasTol) {
      double boundE = 0.0;
      if (c.lower[e] > -infBound) boundE = std::fabs(c.lower[e]);
      if (c.upper[e] < infBound) boundE = std::max(boundE, std::fabs(c.upper[e]));
      const double carried = (std::fabs(c.rowLower[r]) + std::fabs(c.rowShift[r]) +
                              std::fabs(ae) * (boundE + 1.0) + 1.0) *
                             params.feasTol / std::fabs(ak);
      if (crossing <= (std::fabs(lowerK) + 1.0) * params.feasTol + carried) continue;
      c.stop(c.n + r, 4);
      break;
    }
    if (lowerK > c.lower[k] || upperK < c.upper[k]) continue;
    ++freed;
    c.lower[e] = -params.bigBound;
    c.upper[e] = params.bigBound;
  }
  if (freed > 0) emitLine(params, "%s%5ld%s", "DBLROW:", freed, " free var. created");
}

}  // namespace presolve
