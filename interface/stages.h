// The stages that the presolve driver runs in its cycle.  Each is defined in
// its own subsystem; the driver calls them at their places.
#ifndef PRESOLVE_INTERFACE_STAGES_H
#define PRESOLVE_INTERFACE_STAGES_H

#include "interface/problem.h"

namespace presolve {

// One call of the reduction loop (reductions/).  mask is the driver's copy of
// the pass mask; the outcome is in the arrays and *p.statusCode.
void runReductions(ProblemArrays& p, int& mask);

// One scaling step (scaling/) with the given method and iteration limit.
void runScaling(ProblemArrays& p, int method, int iterationLimit);

// One aggregator call (aggregator/).  descriptors: rowIndex, colValue, colIndex.
void runAggregator(ProblemArrays& p, const ArrayDescriptor descriptors[3], int& mask);

}  // namespace presolve

#endif
