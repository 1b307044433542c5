// DBLROW: in an equality row with two active entries each column determines
// the other.  The bounds of the column with the shorter active part move onto
// the other column and the first column becomes free, ready to be eliminated
// through the row by the later passes.  The row itself stays.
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
    if (c.upper[e] < infBound) {
      const double t = (b - c.upper[e]) / lambda;
      if (lambda > 0 && t > c.lower[k]) c.lower[k] = t;
      if (lambda <= 0 && c.upper[k] > t) c.upper[k] = t;
    }
    if (c.lower[e] > -infBound) {
      const double t = (b - c.lower[e]) / lambda;
      if (lambda > 0 && c.upper[k] > t) c.upper[k] = t;
      if (lambda <= 0 && t > c.lower[k]) c.lower[k] = t;
    }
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
