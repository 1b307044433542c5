// A check of the invariant that the passes of the reduction loop rely on: the
// stored row activity bounds equal what the row's active entries and the
// current column bounds give.
#ifndef PRESOLVE_REDUCTIONS_ACTIVITY_CHECK_H
#define PRESOLVE_REDUCTIONS_ACTIVITY_CHECK_H

#include <cassert>

#include "reductions/reduction_context.h"

namespace presolve {

// Relative tolerance of the debug assertion: far above the rounding of the
// incremental updates, far below a contribution a pass forgot to move.
constexpr double kActivityCheckTol = 1e-6;

// Recomputes the activity bounds of every active row from its row-file
// entries and compares them with the stored ones: counts must match exactly,
// sums within relTol times (the sum of the magnitudes of the finite
// contributions + 1).  A row-file entry of a removed column is a mismatch as
// well.  Returns the first row that differs, 0 when all match.  Allocates
// nothing and changes nothing.
int findInexactActivityRow(const ReductionContext& c, double relTol);

}  // namespace presolve

// Debug builds check the invariant between passes; release builds do not.
#ifndef NDEBUG
#define PRESOLVE_ASSERT_ACTIVITY_EXACT(ctx) \
  assert(::presolve::findInexactActivityRow((ctx), ::presolve::kActivityCheckTol) == 0)
#else
#define PRESOLVE_ASSERT_ACTIVITY_EXACT(ctx) ((void)0)
#endif

#endif
