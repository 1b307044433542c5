// Row activity bounds and the small operations that the passes share.
//
// The largest and smallest activity of a row are each kept as a finite sum
// plus a count of infinite contributions, so that a bound change costs one
// sweep over the changed item's entries.
#ifndef PRESOLVE_REDUCTIONS_ACTIVITY_H
#define PRESOLVE_REDUCTIONS_ACTIVITY_H

#include "interface/one_based.h"
#include "presolve/presolve.h"

namespace presolve {

// The largest slack a bound may be moved or matched by for rounding: a
// slack relative to the bound reaches whole units at large magnitudes.
constexpr double kMaxRoundingSlack = 1e-6;

// The slack with which an implied bound t of an integer column is rounded
// inwards (floor(t + slack) for an upper bound, ceil(t - slack) for a lower
// one): it carries a value that is integral up to rounding onto that
// integer.  Relative to |t| it would move the bound past integers at large
// magnitudes (an implied -333333333 became -333333330, and the eliminated
// column left its bounds by 9), so it never exceeds kMaxRoundingSlack.
inline double integerRoundingSlack(double t, double feasTol) {
  const double relative = ((t < 0 ? -t : t) + 1.0) * feasTol;
  return relative < kMaxRoundingSlack ? relative : kMaxRoundingSlack;
}

// Adds sign (+1 or -1) times the contributions of the entries first..last of
// index/value, with bounds u and l, to the four target arrays.  A bound at or
// beyond infBound counts as infinite.
void accumulateActivity(const PresolveParams& params, int first, int last, double u, double l,
                        IntArray index, RealArray value, IntArray maxCount, RealArray maxSum,
                        IntArray minCount, RealArray minSum, int sign);

// Adjusts the targets of entries first..last when one bound of their item
// changes from oldBound to newBound.  direction is +1 for an upper bound (A =
// largest-activity arrays), -1 for a lower bound; it is rewritten with the
// sign of an infinite value.  A magnitude strictly above infBound is infinite.
void updateActivity(const PresolveParams& params, int first, int last, double oldBound,
                    double newBound, IntArray index, RealArray value, IntArray countA,
                    RealArray sumA, IntArray countB, RealArray sumB, int& direction);

// Takes item i out of the other file: each of its entries moves behind the
// active part of the row (or column) it lies in.  With shiftFlag, also
// shift[indexA[p]] -= valueA[p] * shiftValue for every entry of i.
// lastFound, when given, is scratch with one entry per row (or column) of the
// other file, any content: where the previous search in it ended, the place
// the next search looks first.  It changes only the speed.
void removeFromFile(int item, IntArray indexA, RealArray valueA, IntArray indexB, RealArray valueB,
                    IntArray begA, IntArray endA, IntArray begB, IntArray endB, RealArray shift,
                    double shiftValue, bool shiftFlag, IntArray lastFound = IntArray());

// The cost of a column after cost moved onto it: oldCost - moved.  A result
// below the rounding of the two terms (a relative 1e-12 of their magnitudes)
// is the residue of a cancellation, not a cost, and becomes exactly 0: left
// in place, a cost of 1e-15 on a column without a finite bound in its
// direction makes a bounded problem look unbounded to the solver.  Dropping
// it changes the objective on any point by at most that residue times the
// column's value, and the reduced cost that postsolve recomputes from the
// stored costs by at most the residue.
double transferredCost(double oldCost, double moved);

// Heap sort of list[1..count] by increasing key[item] (not stable; the order
// among equal keys is part of the callers' behaviour).  count >= 1; list and
// key do not overlap.
void heapSortByKey(int count, IntArray list, IntArray key);

}  // namespace presolve

#endif
