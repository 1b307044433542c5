// The stages that the aggregator driver runs besides the elimination core:
// the dependent-row search (first) and the sparser (last).
#ifndef PRESOLVE_AGGREGATOR_AGGREGATOR_STAGES_H
#define PRESOLVE_AGGREGATOR_AGGREGATOR_STAGES_H

#include "interface/problem.h"

namespace presolve {

// Removes linearly dependent equality rows (rowType 0, active) with status
// -2 - removalCode; an inconsistent one gets status 3 and *statusCode 4.
// nnz: current length of the column file; the factor area is positions
// nnz + 1 .. workingCapacity of rowIndex/colValue.  When the factor area runs
// out, a line says so and the search stops: rows proven dependent by then are
// removed, the others stay; *statusCode stays 0.
void findDependentRows(ProblemArrays& p, int nnz, int workingCapacity, int removalCode);

// Adds multiples of equality rows to other rows to cancel nonzeros.  Expects
// the row file with values (rowValue after the column file) built by the
// aggregator driver; rebuilds the column file when anything changed.
void sparsifyRows(ProblemArrays& p, double stoppingRatio);

}  // namespace presolve

#endif
