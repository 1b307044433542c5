// Binding of the host's arrays into the views the library works on.
#include "interface/problem.h"

namespace presolve {

// Gathers the host's positional arguments into one ProblemArrays value, which the stages then take
// by reference. No element is read or copied: each array becomes a one-based view of the same
// storage, so the host's memory must outlive the result. Neighbouring parameters often share a
// type, so two exchanged arguments compile silently and bind the wrong storage.
ProblemArrays bindProblemArrays(
    PresolveParams* params, int m, int n, int colFileCapacity, int colIndexCapacity, double* cost,
    double* rowShift, double* lower, double* upper, double* dwork1, double* dwork2, double* dwork3,
    double* dwork4, double* dwork5, double* dwork6, double* mergedUpper, double* dwork7,
    double* mergedLower, double* dualLower, double* dualUpper, double* dwork8, double* stepScale,
    double* scaleFactor, double* colValue, int* colRecord, int* rowType, int* colStart, int* colBeg,
    int* colEnd, int* status, int* queue, int* queueMark, int* changedCols, int* colMark,
    int* iwork1, int* elimList, int* colType, int* colCount, int* rowIndex, int* colIndex,
    int* elimCount, int* statusCode, double* objConst, int* removedRows) {
  ProblemArrays p;
  p.params = params;
  p.m = m;
  p.n = n;
  p.colFileCapacity = colFileCapacity;
  p.colIndexCapacity = colIndexCapacity;
  p.cost = RealArray(cost);
  p.rowShift = RealArray(rowShift);
  // Columns come first, then rows: with n = 3, rowLower()[2] is lower[5], the host's element at
  // offset 4.
  p.lower = RealArray(lower);
  p.upper = RealArray(upper);
  p.dwork1 = RealArray(dwork1);
  p.dwork2 = RealArray(dwork2);
  p.dwork3 = RealArray(dwork3);
  p.dwork4 = RealArray(dwork4);
  p.dwork5 = RealArray(dwork5);
  p.dwork6 = RealArray(dwork6);
  p.dwork7 = RealArray(dwork7);
  p.dwork8 = RealArray(dwork8);
  p.mergedUpper = RealArray(mergedUpper);
  p.mergedLower = RealArray(mergedLower);
  p.dualLower = RealArray(dualLower);
  p.dualUpper = RealArray(dualUpper);
  p.stepScale = RealArray(stepScale);
  p.scaleFactor = RealArray(scaleFactor);
  // rowValue() starts numNonzeros entries into this view, so with 100 nonzeros its first value is
  // colValue[101].
  p.colValue = RealArray(colValue);
  p.colRecord = IntArray(colRecord);
  p.rowType = IntArray(rowType);
  p.colStart = IntArray(colStart);
  p.colBeg = IntArray(colBeg);
  p.colEnd = IntArray(colEnd);
  p.status = IntArray(status);
  p.queue = IntArray(queue);
  p.queueMark = IntArray(queueMark);
  p.changedCols = IntArray(changedCols);
  p.colMark = IntArray(colMark);
  p.iwork1 = IntArray(iwork1);
  p.elimList = IntArray(elimList);
  p.colType = IntArray(colType);
  p.colCount = IntArray(colCount);
  p.rowIndex = IntArray(rowIndex);
  p.colIndex = IntArray(colIndex);
  // These last four stay plain pointers to single values, so what a stage writes through them
  // reaches the host directly.
  p.elimCount = elimCount;
  p.statusCode = statusCode;
  p.objConst = objConst;
  p.removedRows = removedRows;
  return p;
}

}  // namespace presolve
