// The calling thread's reduction limit (see reduction_limit.h).
#include "interface/reduction_limit.h"

namespace presolve {

namespace {
thread_local int currentLimit = -1;
}

void setReductionLimit(int limit) { currentLimit = limit < 0 ? -1 : limit; }

int reductionLimit() { return currentLimit; }

}  // namespace presolve
