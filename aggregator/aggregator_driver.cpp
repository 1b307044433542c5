// Aggregator: not built yet (placeholder that changes nothing).
#include "interface/stages.h"

namespace presolve {

void runAggregator(ProblemArrays& p, const ArrayDescriptor* /*descriptors*/, int& /*mask*/) {
  p.params->numAggregated = 0;
}

}  // namespace presolve
