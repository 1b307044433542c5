// The problem arrays of one presolve call, grouped as views.
//
// The exported entry points take the host's arrays as a long positional list;
// inside the library they travel together in ProblemArrays.  Nothing here owns
// memory: every view points into the host's storage.
#ifndef PRESOLVE_INTERFACE_PROBLEM_H
#define PRESOLVE_INTERFACE_PROBLEM_H

#include "interface/one_based.h"
#include "presolve/presolve.h"

namespace presolve {

// Address, declared length and element size of one host array (the
// aggregator uses it to know how long rowIndex, colValue and colIndex are).
struct ArrayDescriptor {
  void* address;
  int length;
  int elementSize;
};

struct ProblemArrays {
  PresolveParams* params = nullptr;
  int m = 0;                 // rows
  int n = 0;                 // columns
  int colFileCapacity = 0;   // declared length of rowIndex and colValue
  int colIndexCapacity = 0;  // declared length of colIndex

  RealArray cost, rowShift, lower, upper;
  RealArray dwork1, dwork2, dwork3, dwork4, dwork5, dwork6, dwork7, dwork8;
  RealArray mergedUpper, mergedLower, dualLower, dualUpper;
  RealArray stepScale, scaleFactor, colValue;
  IntArray colRecord, rowType, colStart, colBeg, colEnd, status;
  IntArray queue, queueMark, changedCols, colMark, iwork1, elimList, colType, colCount;
  IntArray rowIndex, colIndex;

  int* elimCount = nullptr;
  int* statusCode = nullptr;
  double* objConst = nullptr;
  int* removedRows = nullptr;

  // Row parts of item arrays: entry r is entry n + r of the whole array.
  RealArray rowLower() const { return lower.from(n); }
  RealArray rowUpper() const { return upper.from(n); }
  IntArray colStatus() const { return status; }
  IntArray rowStatus() const { return status.from(n); }
  IntArray rowBeg() const { return colBeg.from(n); }
  IntArray rowEnd() const { return colEnd.from(n); }
  // The row file's values follow the column file in colValue.
  RealArray rowValue() const { return colValue.from(params->numNonzeros); }
};

// Binds the host's arrays, in the order presolveDriver takes them (without
// its scalar settings), as views.
ProblemArrays bindProblemArrays(
    PresolveParams* params, int m, int n, int colFileCapacity, int colIndexCapacity, double* cost,
    double* rowShift, double* lower, double* upper, double* dwork1, double* dwork2, double* dwork3,
    double* dwork4, double* dwork5, double* dwork6, double* mergedUpper, double* dwork7,
    double* mergedLower, double* dualLower, double* dualUpper, double* dwork8, double* stepScale,
    double* scaleFactor, double* colValue, int* colRecord, int* rowType, int* colStart, int* colBeg,
    int* colEnd, int* status, int* queue, int* queueMark, int* changedCols, int* colMark,
    int* iwork1, int* elimList, int* colType, int* colCount, int* rowIndex, int* colIndex,
    int* elimCount, int* statusCode, double* objConst, int* removedRows);

// An item is active while its status is -1 or above.
inline bool isActive(int status) { return status >= -1; }

}  // namespace presolve

#endif
