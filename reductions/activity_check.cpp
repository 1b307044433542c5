// Recomputation of the row activity bounds from the row file, for the check of
// the invariant that the passes keep them exact.
#include "reductions/activity_check.h"

#include <cmath>

namespace presolve {

int findInexactActivityRow(const ReductionContext& c, double relTol) {
  const double infBound = c.params->infBound;
  for (int r = 1; r <= c.m; ++r) {
    if (c.rowStatus[r] <= -2) continue;
    int maxCount = 0;
    int minCount = 0;
    double maxSum = 0.0;
    double minSum = 0.0;
    double magnitude = 0.0;
    for (int p = c.rowBeg[r]; p <= c.rowEnd[r]; ++p) {
      const int k = c.colIndex[p];
      if (c.colStatus[k] <= -2) return r;
      const double a = c.rowValue[p];
      const double u = c.upper[k];
      const double l = c.lower[k];
      // The rules of accumulateActivity: the upper bound feeds the largest
      // activity for a positive coefficient, the smallest otherwise.
      int& countFromUpper = a > 0 ? maxCount : minCount;
      double& sumFromUpper = a > 0 ? maxSum : minSum;
      int& countFromLower = a > 0 ? minCount : maxCount;
      double& sumFromLower = a > 0 ? minSum : maxSum;
      if (u >= infBound) {
        ++countFromUpper;
      } else {
        sumFromUpper += a * u;
        magnitude += std::fabs(a * u);
      }
      if (l <= -infBound) {
        ++countFromLower;
      } else {
        sumFromLower += a * l;
        magnitude += std::fabs(a * l);
      }
    }
    const double tolerance = relTol * (magnitude + 1.0);
    if (maxCount != c.maxInfCount[r] || minCount != c.minInfCount[r]) return r;
    if (!(std::fabs(maxSum - c.maxActivity[r]) <= tolerance)) return r;
    if (!(std::fabs(minSum - c.minActivity[r]) <= tolerance)) return r;
  }
  return 0;
}

}  // namespace presolve
