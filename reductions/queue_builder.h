// The queue builder of the reduction loop: turns the changed lists into the
// candidate queue of the next pass and drops the items that every pass has
// seen since they last changed.
#ifndef PRESOLVE_REDUCTIONS_QUEUE_BUILDER_H
#define PRESOLVE_REDUCTIONS_QUEUE_BUILDER_H

#include "reductions/reduction_context.h"

namespace presolve {

// One kind of item as the queue builder sees it: its changed list with count
// and marks, its status, its active parts, and the index array of its own
// file (for each entry of one of its items, the item of the other kind).
struct ItemKind {
  IntArray list;
  int* count;
  IntArray mark;
  IntArray status;
  IntArray beg, end;
  IntArray index;
};

ItemKind rowKind(ReductionContext& c);
ItemKind columnKind(ReductionContext& c);

// Builds the queue of pass passNo over items of kind a: the listed a items,
// then the a items next to listed b items.  Items whose mark equals passNo
// (nobody touched them since this pass last ran) and removed items leave
// their list.  Passes 1 and 2 get singletons only.
void buildQueue(const ItemKind& a, const ItemKind& b, int passNo, IntArray queue, int* queueCount,
                IntArray queueMark, int& buildStamp);

}  // namespace presolve

#endif
