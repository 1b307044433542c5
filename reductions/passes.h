// The passes of the reduction loop, each in its own source file.  Every pass
// works on the loop's context; on a stop it sets *statusCode and leaves the
// negated offending item in queueCount.
#ifndef PRESOLVE_REDUCTIONS_PASSES_H
#define PRESOLVE_REDUCTIONS_PASSES_H

#include "reductions/reduction_context.h"

namespace presolve {

void ROWSNG(ReductionContext& ctx);  // 1: row singletons
void COLSNG(ReductionContext& ctx);  // 2: column singletons
void ROWACT(ReductionContext& ctx);  // 3: row activity check
void CHEPDU(ReductionContext& ctx);  // 4: cheap dual check
// 5: dual check; sweepBudget is a fresh copy of dualSweeps, counted down.
void DUCHEK(ReductionContext& ctx, int& sweepBudget);
// 6: bound check; sweepBudget is a fresh copy of boundSweeps, counted down.
void BNDCHK(ReductionContext& ctx, int& sweepBudget);
void ROWDUP(ReductionContext& ctx);  // 7: duplicate rows
void DBLROW(ReductionContext& ctx);  // 8: doubleton rows
void COLDBL(ReductionContext& ctx);  // 7: duplicate columns

}  // namespace presolve

#endif
