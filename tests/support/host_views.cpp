// The parts of the test host that reach into the library's internals: the
// parameter block set up as the driver would, and the arrays as views.
#include "interface/messages.h"
#include "interface/problem.h"
#include "support/host_arrays.h"

namespace presolve_test {

void HostArrays::setUpBlock(int presolveMode) {
  presolve::setDefaults(params);
  params.presolveMode = presolveMode;
  if (presolveMode == 1) params.impliedCap = params.infBound / 10.0;
  params.numCols = n;
  params.numRows = m;
  params.numTotal = n + m;
  params.numNonzeros = nnz;
  params.maxRounds = 4;
  params.messageCallback = collectingCallback;
  collectLinesInto(&lines);
  for (int i = 0; i < n + m; ++i) scaleFactor[i] = 1.0;
}

presolve::ProblemArrays HostArrays::view() {
  return presolve::bindProblemArrays(
      &params, m, n, colFileCapacity, colIndexCapacity, cost.data(), rowShift.data(), lower.data(),
      upper.data(), dwork1.data(), dwork2.data(), dwork3.data(), dwork4.data(), dwork5.data(),
      dwork6.data(), mergedUpper.data(), dwork7.data(), mergedLower.data(), dualLower.data(),
      dualUpper.data(), dwork8.data(), stepScale.data(), scaleFactor.data(), colValue.data(),
      colRecord.data(), rowType.data(), colStart.data(), colBeg.data(), colEnd.data(),
      status.data(), queue.data(), queueMark.data(), changedCols.data(), colMark.data(),
      iwork1.data(), elimList.data(), colType.data(), colCount.data(), rowIndex.data(),
      colIndex.data(), &elimCount, &statusCode, &objConst, &removedRows);
}

}  // namespace presolve_test
