// Sparser: not built yet (placeholder that changes nothing).
#include "aggregator/aggregator_stages.h"

namespace presolve {

void sparsifyRows(ProblemArrays& /*p*/, double /*stoppingRatio*/) {}

}  // namespace presolve
