// Merge targets keep their bounds.
//
// When the duplicate-column pass merges column j into column k, k stands for
// x_k + lambda * x_j and its bounds become the sums of both parts' bounds.
// The record in j's slots holds the bounds of lambda * x_j (and k's own bound
// only on a side where lambda * x_j is unbounded), so postsolve recovers k's
// own bounds as the merged bounds minus the part's.  That is exact only while
// k's slots still hold the merged bounds as the merge left them: from the
// merge on, nothing may tighten, relax, transfer or free k's bounds.  Taking
// k out at one of them (a fixing or a forcing row) keeps the split exact,
// since the value then stands at a merged bound that postsolve can tell.  A
// later merge of k itself into another column is the same mechanism again
// and undone first.  The subtraction itself rounds by the larger part's
// magnitude, so the duplicate-column pass does not merge two bounded parts
// whose magnitudes are so far apart that the smaller one's bounds would not
// survive it.
//
// Every step that moves a column's bounds asks boundsFrozen first.  The marks
// live in the column part of mergedLower, whose entries mean something to
// the host only for merged (removed) columns: for an active column the entry
// is 1.0 when the column is a merge target, 0.0 otherwise.  The reduction
// loop and the aggregator compute them from the statuses at their start; the
// duplicate-column pass sets them as it merges.
#ifndef PRESOLVE_REDUCTIONS_FROZEN_BOUNDS_H
#define PRESOLVE_REDUCTIONS_FROZEN_BOUNDS_H

#include "interface/one_based.h"
#include "reductions/reduction_context.h"

namespace presolve {

constexpr double kFrozenBoundsMark = 1.0;

// The column a merged column went into (status -19 - k), or 0.
inline int mergeTargetOf(int status, int n) {
  const long target = -19L - status;
  return target >= 1 && target <= n ? static_cast<int>(target) : 0;
}

// Recomputes the marks of all active columns from the statuses.
inline void markFrozenBounds(int n, const IntArray& colStatus, RealArray marks) {
  if (!marks) return;
  for (int j = 1; j <= n; ++j)
    if (colStatus[j] > -2) marks[j] = 0.0;
  for (int j = 1; j <= n; ++j) {
    const int k = mergeTargetOf(colStatus[j], n);
    if (k != 0 && colStatus[k] > -2) marks[k] = kFrozenBoundsMark;
  }
}

inline void freezeBounds(RealArray marks, int k) {
  if (marks) marks[k] = kFrozenBoundsMark;
}

// True when active column j is a merge target, whose bounds must stay.
inline bool boundsFrozen(const RealArray& marks, const IntArray& colStatus, int j) {
  return marks && colStatus[j] > -2 && marks[j] == kFrozenBoundsMark;
}

inline bool boundsFrozen(const ReductionContext& ctx, int j) {
  return boundsFrozen(ctx.mergedLower, ctx.colStatus, j);
}

}  // namespace presolve

#endif
