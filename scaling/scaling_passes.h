// The scaling methods: equilibration of columns and rows, geometric-mean
// passes and the least-squares scaling of Curtis and Reid.  Each works on the
// column storage, divides the stored values by the factors it finds and
// leaves them (multiplied into the ones already there, for equilibration) in
// the factor array of the call.
#ifndef PRESOLVE_SCALING_SCALING_PASSES_H
#define PRESOLVE_SCALING_SCALING_PASSES_H

#include "interface/one_based.h"
#include "presolve/presolve.h"

namespace presolve {

// The column storage and item data that every scaling method reads.
struct ScalingArrays {
  PresolveParams* params = nullptr;
  int n = 0;  // columns
  int m = 0;  // rows
  IntArray colStart, rowIndex;
  RealArray colValue;
  IntArray status;   // items: column j, row n + r
  RealArray factor;  // items: this call's factors (log factors while a method iterates)
};

// Column equilibration: every active column is divided by its largest
// magnitude in active rows, which multiplies its factor.
void equilibrateColumns(const ScalingArrays& s);

// Row equilibration: every row is divided by its largest magnitude over the
// active columns (rowMax: n + m scratch); removed columns' entries as well.
void equilibrateRows(const ScalingArrays& s, RealArray rowMax);

// Geometric-mean passes.  rowSums: n + m scratch; counts: n + m scratch;
// logValues: one slot per stored entry (position k of the column file).
void geometricMeanPasses(const ScalingArrays& s, const int& iterationLimit,
                         const double& targetDeviation, RealArray rowSums, IntArray counts,
                         RealArray logValues, const double& dropTol);

// Least-squares scaling (Curtis and Reid) by its conjugate-gradient recurrence,
// run for iterationLimit iterations.  Work arrays of n + m entries: previous
// iterate, residual, sums of logarithms; counts as above.
void leastSquaresScaling(const ScalingArrays& s, const int& iterationLimit,
                         const double& targetDeviation, RealArray previous, RealArray residual,
                         RealArray logSums, IntArray counts, const double& dropTol);

}  // namespace presolve

#endif
