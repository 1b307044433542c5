// A limit on the reductions of one presolve call, for finding the reduction
// after which a result goes wrong.  It counts entries of the elimination
// stack; a pass looks at it only before it starts a reduction, so a limited
// presolve always stops between whole reductions and its record stays one
// that postsolve undoes exactly.  No limit unless the host's C++ API sets
// one; the limit belongs to the calling thread.
#ifndef PRESOLVE_INTERFACE_REDUCTION_LIMIT_H
#define PRESOLVE_INTERFACE_REDUCTION_LIMIT_H

namespace presolve {

// -1: no limit (the default).
void setReductionLimit(int limit);
int reductionLimit();

// Whether the stack holds the limit's number of entries: no further
// reduction may start.
inline bool reductionLimitReached(int elimCount) {
  const int limit = reductionLimit();
  return limit >= 0 && elimCount >= limit;
}

}  // namespace presolve

#endif
