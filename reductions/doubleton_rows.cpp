// DBLROW: in an equality row with two active entries each column determines
// the other.  The bounds of the column with the shorter active part move onto
// the other column and the first column becomes free, ready to be eliminated
// through the row by the later passes.  The row itself stays.
//
// The pass leaves no record, so postsolve cannot tell a moved bound from the
// column's own: when the moved bound is active in the reduced solution, the
// dual values mapped back are wrong for the original problem.  In the
// conservative mode (0) no bound moves: a column is freed only where the
// other column's bounds already imply its own.
#include <cmath>

#include "interface/messages.h"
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
  // Mode 0 promises that no bound moves through a two-entry equality: the
  // reduced problem carries no bound that postsolve could not account for.
  const bool conservative = params.presolveMode == 0;
  long freed = 0;
  for (int r = 1; r <= c.m; ++r) {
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
    if (!(std::fabs(ae) > params.zeroTol) || !(std::fabs(ak) > params.zeroTol)) continue;

    // x_e = b - lambda * x_k
    const double lambda = ak / ae;
    const double b = (c.rowLower[r] + c.rowShift[r]) / ae;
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
    const bool tightens = lowerK > c.lower[k] || upperK < c.upper[k];
    if (tightens && conservative) {
      // The conservative mode transfers no bound through a two-entry
      // equality: k keeps its bounds, and e stays bounded unless k's bounds
      // already imply e's.  A crossing still proves the row infeasible.
      if (lowerK - upperK > (std::fabs(lowerK) + 1.0) * c.params->feasTol) {
        c.stop(c.n + r, 4);
        break;
      }
      continue;
    }
    c.lower[k] = lowerK;
    c.upper[k] = upperK;
    if (c.lower[k] - c.upper[k] > (std::fabs(c.lower[k]) + 1.0) * c.params->feasTol) {
      c.stop(c.n + r, 4);
      break;
    }
    ++freed;
    c.lower[e] = -params.bigBound;
    c.upper[e] = params.bigBound;
  }
  if (freed > 0) emitLine(params, "%s%5ld%s", "DBLROW:", freed, " free var. created");
}

}  // namespace presolve
