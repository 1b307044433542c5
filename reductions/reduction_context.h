// The state that the reduction loop shares with its passes: views of the
// problem arrays under the names the passes use, the loop's work lists and
// candidate queue, the row activity bounds, and the scalars passed by address.
#ifndef PRESOLVE_REDUCTIONS_REDUCTION_CONTEXT_H
#define PRESOLVE_REDUCTIONS_REDUCTION_CONTEXT_H

#include "interface/problem.h"

namespace presolve {

struct ReductionContext {
  PresolveParams* params = nullptr;
  int n = 0;  // columns
  int m = 0;  // rows

  // Column file and row file.
  IntArray colStart, colBeg, colEnd, rowIndex;
  RealArray colValue;
  IntArray rowBeg, rowEnd, colIndex;
  RealArray rowValue;

  // Bounds, shifts, costs.
  RealArray upper, lower, rowUpper, rowLower, rowShift, cost;
  double* objConst = nullptr;

  // Items and record.
  IntArray colType, colStatus, rowStatus, colRecord, elimList;
  int* elimCount = nullptr;
  RealArray scaleFactor;

  // Work lists: changed columns and rows with their marks.
  IntArray changedCols, changedRows, colMark, rowMark;
  int changedColCount = 0;
  int changedRowCount = 0;

  // Candidate queue (rows of the dual check at queue[n + 1 ..]).
  IntArray queue, queueMark;
  int queueCount = 0;
  int rowQueueCount = 0;
  int buildStamp = 0;
  int passNo = 0;

  // Row activity bounds (row parts of dwork4, dwork3, dwork2, dwork1).
  RealArray maxActivity, minActivity;
  IntArray maxInfCount, minInfCount;

  // Scratch lent to the passes: column parts (entries 1..n) of these arrays.
  RealArray dwork1, dwork2, dwork3, dwork4;
  RealArray dualLower, dualUpper, mergedUpper, mergedLower;
  // Scratch of n + m entries that no pass keeps anything in (null in a
  // context made by hand: the passes then do without it).
  IntArray iwork1;

  // Scalars.
  double epsTol = 1e-15;
  int requeueLimit = 0;  // copy of boundSweeps taken at the start of the call
  int* mask = nullptr;
  int* statusCode = nullptr;

  // A stop: the pass leaves the negated item index here and sets the status.
  void stop(int item, int code) {
    queueCount = -item;
    *statusCode = code;
  }

  void pushElim(int item) { elimList[++*elimCount] = item; }

  // Puts column j on changedCols (if not listed) and marks it with passNo.
  void touchColumn(int j) {
    if (colMark[j] < 0) changedCols[++changedColCount] = j;
    colMark[j] = passNo;
  }
  // Puts row r on changedRows (if not listed) and marks it with passNo.
  void touchRow(int r) {
    if (rowMark[r] < 0) changedRows[++changedRowCount] = r;
    rowMark[r] = passNo;
  }
  // Appends item i to the candidate queue unless it is queued already.
  void enqueue(int i) {
    if (queueMark[i] >= 0) return;
    queueMark[i] = passNo;
    queue[++queueCount] = i;
  }
  // Takes the front entry of the queue, the last entry filling its place.
  int takeFront() {
    const int i = queue[1];
    queueMark[i] = -1;
    queue[1] = queue[queueCount];
    --queueCount;
    return i;
  }

  double infBound() const { return params->infBound; }
  double bigBound() const { return params->bigBound; }
};

// Builds the context over the driver's arrays (views only; no computation).
ReductionContext makeReductionContext(ProblemArrays& p, int& mask);

// Preparation of one loop call: resets statuses of active items to 0, lists
// every active item as changed, moves entries of removed rows and tiny entries
// behind each column's active part, builds the row file (increasing column
// order within each row) and computes the row activity bounds.
void prepareReductionLoop(ReductionContext& ctx);

// Emits a pass summary line "%s%5ld%s%5ld%s" when anything was removed.
void emitRemovalSummary(PresolveParams& params, const char* passName, long columnsRemoved,
                        long rowsRemoved);

}  // namespace presolve

#endif
