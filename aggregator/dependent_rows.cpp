// Dependent equality rows: not built yet (placeholder that changes nothing).
#include "aggregator/aggregator_stages.h"

namespace presolve {

void findDependentRows(ProblemArrays& p, int /*nnz*/, int /*workingCapacity*/,
                       int /*removalCode*/) {
  *p.statusCode = 0;
}

}  // namespace presolve
