// A fill-in limit on the elimination of one presolve call, for hosts that
// would rather have the presolve without the elimination than one whose
// elimination fills in more than `limit` nonzeros per eliminated variable.
// With a limit set, the driver keeps a copy of the problem arrays before
// its first aggregator call; when that call's elimination goes over the
// limit, the arrays go back to the copy and the presolve ends as it would
// have without the elimination in its pass mask (the aggregator then has
// nothing else to run).  The outcome is that of the call without the
// elimination, at the cost of one reduction loop less than running the
// call again.  No limit unless the host's C++ API sets one; the limit
// belongs to the calling thread.  The host lends the storage of the copy,
// as it does every other work array: the library allocates nothing.
#ifndef PRESOLVE_INTERFACE_FILL_LIMIT_H
#define PRESOLVE_INTERFACE_FILL_LIMIT_H

#include <cstddef>

#include "interface/problem.h"

namespace presolve {

// The bytes the copy takes for a call with these sizes (nonzeros: the
// stored entries the call starts with).
size_t fillLimitCopyBytes(int n, int m, int nonzeros, int colFileCapacity, int colIndexCapacity);

// limit <= 0: none (the default).  `copy` holds `copyBytes` bytes for the
// next call (too few: the limit does not apply inside it).  Clears the last
// call's result.
void setEliminationFillLimit(double limit, unsigned char* copy = nullptr, size_t copyBytes = 0);

// Whether the last call of this thread withdrew its elimination, and the
// counts of that elimination.
bool eliminationWithdrawnByFillLimit(long& eliminated, long& fillIn);

// The elimination reports its counts (those of its line "row/cols
// eliminated, fill-in created").
void noteEliminationCounts(long eliminated, long fillIn);

// Driver side.  Before the aggregator call: whether the limit applies to
// it (a limit is set, this is the first aggregator call, the mask holds the
// elimination, no other aggregator stage and some other pass); then the
// arrays are copied.
bool saveBeforeElimination(const ProblemArrays& p, int mask);
// After it: when its elimination went over the limit, the arrays are
// restored and true is returned.  Releases the copy either way.
bool restoreIfOverFillLimit(ProblemArrays& p);

}  // namespace presolve

#endif
