// COLDBL: not built yet (placeholder that changes nothing).
#include "reductions/passes.h"

namespace presolve {

void COLDBL(ReductionContext& ctx) { ctx.queueCount = 0; }

}  // namespace presolve
