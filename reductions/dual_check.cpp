// DUCHEK: not built yet (placeholder that changes nothing).
#include "reductions/passes.h"

namespace presolve {

void DUCHEK(ReductionContext& ctx, int& /*sweepBudget*/) { ctx.queueCount = 0; }

}  // namespace presolve
