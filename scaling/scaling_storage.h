// Storage helpers shared by the iterative scaling methods: moving entries
// inside a column, keeping the active part of a column in front after a
// method has reordered it, dividing every stored value by the factors, and
// the "Pass" progress lines.
#ifndef PRESOLVE_SCALING_SCALING_STORAGE_H
#define PRESOLVE_SCALING_SCALING_STORAGE_H

#include <cmath>

#include "interface/messages.h"
#include "interface/problem.h"
#include "scaling/scaling_passes.h"

namespace presolve {
namespace scaling_detail {

inline void swapEntries(const ScalingArrays& s, int a, int b) {
  const int row = s.rowIndex[a];
  s.rowIndex[a] = s.rowIndex[b];
  s.rowIndex[b] = row;
  const double value = s.colValue[a];
  s.colValue[a] = s.colValue[b];
  s.colValue[b] = value;
}

// The methods move the entries they do not count (tiny ones and those of
// removed rows) behind the counted ones in one mixed group.  The column's
// active part must stay its first positions, so within positions
// first..last the entries of active rows above zeroTol are put in front of
// the parked ones.  Only uncounted entries move: no statistic changes.
inline void keepActiveEntriesFirst(const ScalingArrays& s, int first, int last) {
  const double zeroTol = s.params->zeroTol;
  IntArray rowStatus = s.status.from(s.n);
  int end = last;
  int k = first;
  while (k <= end) {
    if (isActive(rowStatus[s.rowIndex[k]]) && std::fabs(s.colValue[k]) > zeroTol) {
      ++k;
    } else {
      swapEntries(s, k, end);
      --end;
    }
  }
}

// Every stored entry of every column, removed ones included, becomes
// (a / F[j]) / F[n + r].
inline void divideByFactors(const ScalingArrays& s) {
  RealArray rowFactor = s.factor.from(s.n);
  for (int j = 1; j <= s.n; ++j) {
    const double columnFactor = s.factor[j];
    for (int k = s.colStart[j]; k < s.colStart[j + 1]; ++k)
      s.colValue[k] = (s.colValue[k] / columnFactor) / rowFactor[s.rowIndex[k]];
  }
}

inline void emitPassLine(PresolveParams& params, const char* format, int pass, double deviation) {
  emitLine(params, format, "Pass", static_cast<long>(pass), ". Average def.", deviation);
}

}  // namespace scaling_detail
}  // namespace presolve

#endif
