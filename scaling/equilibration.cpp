// Column and row equilibration: each active column, then each row, is divided
// by its largest magnitude among the entries between active items.
#include <cmath>

#include "interface/problem.h"
#include "scaling/scaling_passes.h"

namespace presolve {

// Divides the values in place and multiplies each divisor into factor, which must therefore
// already hold the scaling so far. Active entries 2 and -8 become 0.25 and -1, and the factor
// grows by 8.
void equilibrateColumns(const ScalingArrays& s) {
  const double zeroTol = s.params->zeroTol;
  IntArray rowStatus = s.status.from(s.n);
  for (int j = 1; j <= s.n; ++j) {
    if (!isActive(s.status[j])) continue;
    double largest = 0.0;
    for (int k = s.colStart[j]; k < s.colStart[j + 1]; ++k)
      if (isActive(rowStatus[s.rowIndex[k]]))
        largest = std::fmax(largest, std::fabs(s.colValue[k]));
    if (largest <= zeroTol) largest = 1.0;
    s.factor[j] *= largest;
    // Entries in removed rows are divided too, so the whole column matches its factor; they may
    // stay above 1 in magnitude.
    for (int k = s.colStart[j]; k < s.colStart[j + 1]; ++k) s.colValue[k] /= largest;
  }
}

void equilibrateRows(const ScalingArrays& s, RealArray rowMax) {
  const double zeroTol = s.params->zeroTol;
  IntArray rowStatus = s.status.from(s.n);
  RealArray rowFactor = s.factor.from(s.n);
  for (int r = 1; r <= s.m; ++r) rowMax[r] = 0.0;
  for (int j = 1; j <= s.n; ++j) {
    if (!isActive(s.status[j])) continue;
    for (int k = s.colStart[j]; k < s.colStart[j + 1]; ++k) {
      const int r = s.rowIndex[k];
      if (isActive(rowStatus[r])) rowMax[r] = std::fmax(rowMax[r], std::fabs(s.colValue[k]));
    }
  }
  for (int r = 1; r <= s.m; ++r) {
    // Removed rows were never accumulated, so their 0 becomes the divisor 1 here, which keeps the
    // division below defined for every entry, including those in inactive columns.
    if (rowMax[r] <= zeroTol) rowMax[r] = 1.0;
    rowFactor[r] *= rowMax[r];
  }
  for (int j = 1; j <= s.n; ++j)
    for (int k = s.colStart[j]; k < s.colStart[j + 1]; ++k) s.colValue[k] /= rowMax[s.rowIndex[k]];
}

}  // namespace presolve
