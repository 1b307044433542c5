// State of the elimination core and its operations: substitution of variables
// through equality rows (two-entry rows first, then free and implied free
// columns), the elimination step, and the compression of the column and row
// files that the step needs while entries are added and removed.
//
// While the core runs, colEnd and rowEnd hold the counts of the active parts
// (count(j), count(i)); the finish turns them back into end positions.  The
// column file is laid out as: parked area, active area, free space, and the
// eliminated blocks below `top` (one pivot row block plus pivot column each).
#ifndef PRESOLVE_AGGREGATOR_ELIMINATION_CORE_H
#define PRESOLVE_AGGREGATOR_ELIMINATION_CORE_H

#include "interface/problem.h"

namespace presolve {

// Bucket links of the free-column phase (a link >= 0 is the next column of the
// bucket, 0 ending it).
constexpr int kBucketTakenOut = -1;  // taken out, may come back on a count change
constexpr int kBucketNever = -2;     // never a candidate
constexpr int kBucketEmptied = -3;   // column became empty

enum class EliminationPhase { Doubleton, DoubletonFinished, FreeColumns };

struct EliminationCore {
  PresolveParams* params = nullptr;
  int n = 0;
  int m = 0;

  // Column file.  colCount aliases colEnd while the core runs.
  IntArray colBeg, colCount, rowIndex;
  RealArray colValue;
  int workingCapacity = 0;  // usable length of rowIndex and colValue
  // Eliminations allowed in this call under a reduction limit (each puts a
  // column and its row on the stack); -1: no limit.
  int pairLimit = -1;
  int parkedEnd = 0;  // end of the parked area (its entries lie below)
  int top = 0;        // lowest position of the eliminated blocks, past the end while none

  // Row file.  rowCount aliases rowEnd while the core runs.
  IntArray rowBeg, rowCount, colIndex;
  int rowFileCapacity = 0;

  // Active columns and rows, doubly linked in storage order (0 ends a list).
  IntArray colNext, colPrev, rowNext, rowPrev;
  int firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;

  // The problem.
  IntArray colStatus, rowStatus, colType, colRecord, rowType;
  RealArray upper, lower, rowUpper, rowLower, rowShift, cost;
  double* objConst = nullptr;
  int* statusCode = nullptr;

  // Doubleton stack with its in-stack marks; pushes stop once the row that
  // emptied the stack is being handled.
  IntArray stack, stackMark;
  int stackCount = 0;
  bool pushesAllowed = true;

  // Per-row work of one step: mark (row is in the pivot column), multiplier,
  // fill counter (reused as the write position of the row's new entries).
  IntArray rowMark, fillCount;
  RealArray multiplier;
  // Per column: number of entries of a pivot row column that are not fill-in.
  IntArray oldCount;
  // Per column: the marks of the merge targets, whose bounds stay (held in
  // mergedLower, see reductions/frozen_bounds.h).
  RealArray frozenMarks;

  // Candidate buckets of the free-column phase, by count (1..m).
  IntArray bucketHead, bucketNext, bucketPrev;
  int bucket = 1;

  // Activity bounds of the free-column phase (finite part and infinite count).
  RealArray minActivity, maxActivity;
  IntArray minInfCount, maxInfCount;
  // Per row, while the implied bounds are found (before any step of the
  // free-column phase, so it shares the multipliers' storage): the largest
  // magnitude among the row's active entries.
  RealArray rowLargest;

  EliminationPhase phase = EliminationPhase::Doubleton;

  // Record: pivot column and pivot row of the k-th elimination.
  IntArray pivotCols, pivotRows;
  long fillIn = 0;

  // Entries in the active parts of the listed columns.  With the blocks
  // (workingCapacity + 1 - top) it sizes the file that the driver rebuilds below
  // the repacked columns.
  long long activeEntries = 0;

  // Set when the column file cannot give an elimination step its starting
  // room: the eliminations end there and the call finishes normally.
  bool outOfRoom = false;

  // Compressions made so far within steps 6 and 7 of the current elimination.
  int columnCompressions = 0;
  int rowCompressions = 0;
};

// Builds the core over the driver's arrays.  Work arrays used: queue,
// queueMark, changedCols, colMark, iwork1, dwork5, dualUpper (as integers),
// dwork8, and the row parts of dwork1..dwork4 (activity bounds); the column
// part of mergedLower holds the marks of the merge targets.
EliminationCore makeEliminationCore(ProblemArrays& p, int parkedEnd, int workingCapacity);

// Links the active columns and rows in index order (the storage order of the
// relaid column file and of the row file) and turns end positions into
// counts.  Returns false when either list is empty.
bool linkActiveItems(EliminationCore& core);

// Runs both phases and the finish.  Sets params->numAggregated, core.fillIn
// and core.top (the lowest position of the repacked active columns).  On a
// failed compression *statusCode is -2 and the files are left mid-way.
void eliminateVariables(EliminationCore& core);

// Carries the bounds of column e over to column k through the two-entry
// equality row r (a_e x_e + a_k x_k = rowShift[r]).  Returns false, and
// changes nothing, when k's bounds would cross beyond the tolerance: the
// row cannot hold, and is not eliminated.
bool transferDoubletonBounds(EliminationCore& core, int r, int e, int k, double ae, double ak);

// Tests the finite bounds of column j against row i (coefficient a); clears
// the flag of a bound that the row implies strictly.  Returns 0..3: bit value
// 2 clear when the upper bound is matched within tolerance, 1 for the lower.
int testImpliedBounds(EliminationCore& core, int i, int j, double a);

// True when eliminating column j through row r, with all its fill-in, cannot
// run out of room part-way: the driver can still rebuild the column file
// below the repacked active columns and the eliminated blocks (end of parked
// area + 2 * (active entries + blocks) <= working capacity), and in each of
// the column file and the row file the step finds the room for every column
// or row it moves, with the reserve such a move needs, after at most one
// compression.  Cancellation is not counted.  False: the pivot is skipped.
bool pivotHasRoom(EliminationCore& core, int j, int r);

// The room an elimination step needs at its start (n + m free positions in
// the column file), compressing when needed.  When even the compressed file
// is short, nothing has been changed yet: sets outOfRoom, leaves *statusCode
// at 0 and returns false.
bool stepRoomAvailable(EliminationCore& core, int j, int r);

// One substitution: column j through row r with pivot a.  Returns false when
// the call must end (compression failure, *statusCode negative).
bool eliminationStep(EliminationCore& core, int j, int r, double a);

// The finish: row file compression, active columns packed below the blocks,
// counts turned back into end positions.
void finishElimination(EliminationCore& core);

// Closes the holes of the column file (walking the column list) and checks
// that `required` free positions remain; *statusCode > 0 on entry forces the
// failure.  Failure: *statusCode = -2, with a line (printLevel > 3) unless the
// caller handles the shortage itself (reportFailure false: it ends the step
// without failing, so a line about missing memory would be wrong).
void CCOMPRESS(EliminationCore& core, int required, bool reportFailure = true);
// The same for the row file.
void RCOMPRESS(EliminationCore& core, int required);

// Free space behind the last column (below top) and behind the last row.
int freeColumnSpace(const EliminationCore& core);
int freeRowSpace(const EliminationCore& core);

}  // namespace presolve

#endif
