// The duplicate-row and duplicate-column searches behind ROWDUP and COLDBL,
// with an optional tally of the work they do (used by the benchmark that
// watches for buckets that grow with the model).
#ifndef PRESOLVE_REDUCTIONS_DUPLICATE_SEARCH_H
#define PRESOLVE_REDUCTIONS_DUPLICATE_SEARCH_H

#include "reductions/reduction_context.h"

namespace presolve {

struct DuplicateSearchTally {
  long itemsHashed = 0;         // rows (or columns) put into buckets
  long candidatesVisited = 0;   // chain entries looked at
  long candidatesCompared = 0;  // candidates of equal length compared entry by entry
  long entriesCompared = 0;     // entries read in those comparisons
  long pairsFound = 0;          // duplicates accepted
};

// Bucket of a set of indices: a value in 1..bucketCount that depends only on
// the set, not on the order of its members.
int bucketOfIndexSet(IntArray index, int first, int last, int bucketCount);

// Bucket of a set of indices with values: a value in 1..bucketCount that
// depends only on the set and on the values up to a common factor (and on
// rounding far below any tolerance of the duplicate tests), so that rows or
// columns that are multiples of each other share it.
int bucketOfProportionalSet(IntArray index, RealArray value, int first, int last, int bucketCount);

// ROWDUP with an optional tally (null: no counting).
void findDuplicateRows(ReductionContext& ctx, DuplicateSearchTally* tally);

// COLDBL with an optional tally (null: no counting).
void findDuplicateColumns(ReductionContext& ctx, DuplicateSearchTally* tally);

}  // namespace presolve

#endif
