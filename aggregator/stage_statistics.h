// Counters of the dependent-row search and the sparser, for benchmarks and
// diagnostics: how much each phase settled and how much work it did.  The
// exported stages call the variants below with no counters.
#ifndef PRESOLVE_AGGREGATOR_STAGE_STATISTICS_H
#define PRESOLVE_AGGREGATOR_STAGE_STATISTICS_H

#include "interface/problem.h"

namespace presolve {

struct DependentRowStatistics {
  long candidates = 0;           // active equality rows
  long settledBySingletons = 0;  // rows with a column of their own
  long settledStructurally = 0;  // rows accepted by the structural selection
  long numericColumns = 0;       // columns factorized in the numeric phase
  long numericPivots = 0;        // rows accepted by the numeric phase
  long testedRows = 0;           // back substitutions of the final test
  long finalTestPivots = 0;      // rows accepted through a deferred column
  long dependent = 0;            // rows removed
  long factorEntries = 0;        // largest use of the factor area
};

struct SparserStatistics {
  long sweeps = 0;
  long partnersExamined = 0;  // rows of the shortest columns looked at
  long subsetTests = 0;       // counts over a partner row
  long rowsCombined = 0;      // additions of a multiple of a row
  long nonzerosRemoved = 0;
};

void findDependentRows(ProblemArrays& p, int nnz, int workingCapacity, int removalCode,
                       DependentRowStatistics* statistics);
void sparsifyRows(ProblemArrays& p, double stoppingRatio, SparserStatistics* statistics);

}  // namespace presolve

#endif
