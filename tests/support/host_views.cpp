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
  using presolve::IntArray;
  using presolve::RealArray;
  presolve::ProblemArrays p;
  p.params = &params;
  p.m = m;
  p.n = n;
  p.colFileCapacity = colFileCapacity;
  p.colIndexCapacity = colIndexCapacity;
  p.cost = RealArray(cost.data());
  p.rowShift = RealArray(rowShift.data());
  p.lower = RealArray(lower.data());
  p.upper = RealArray(upper.data());
  p.dwork1 = RealArray(dwork1.data());
  p.dwork2 = RealArray(dwork2.data());
  p.dwork3 = RealArray(dwork3.data());
  p.dwork4 = RealArray(dwork4.data());
  p.dwork5 = RealArray(dwork5.data());
  p.dwork6 = RealArray(dwork6.data());
  p.dwork7 = RealArray(dwork7.data());
  p.dwork8 = RealArray(dwork8.data());
  p.mergedUpper = RealArray(mergedUpper.data());
  p.mergedLower = RealArray(mergedLower.data());
  p.dualLower = RealArray(dualLower.data());
  p.dualUpper = RealArray(dualUpper.data());
  p.stepScale = RealArray(stepScale.data());
  p.scaleFactor = RealArray(scaleFactor.data());
  p.colValue = RealArray(colValue.data());
  p.colRecord = IntArray(colRecord.data());
  p.rowType = IntArray(rowType.data());
  p.colStart = IntArray(colStart.data());
  p.colBeg = IntArray(colBeg.data());
  p.colEnd = IntArray(colEnd.data());
  p.status = IntArray(status.data());
  p.queue = IntArray(queue.data());
  p.queueMark = IntArray(queueMark.data());
  p.changedCols = IntArray(changedCols.data());
  p.colMark = IntArray(colMark.data());
  p.iwork1 = IntArray(iwork1.data());
  p.elimList = IntArray(elimList.data());
  p.colType = IntArray(colType.data());
  p.colCount = IntArray(colCount.data());
  p.rowIndex = IntArray(rowIndex.data());
  p.colIndex = IntArray(colIndex.data());
  p.elimCount = &elimCount;
  p.statusCode = &statusCode;
  p.objConst = &objConst;
  p.removedRows = &removedRows;
  return p;
}

}  // namespace presolve_test
