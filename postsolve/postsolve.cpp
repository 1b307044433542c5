// kt_pstsol: maps a solution of the reduced problem back onto the full one.
// Prepares positions, row values and the items removed outside the stack,
// walks the elimination stack from its last entry to its first, and finishes
// the items that the driver removed before the passes.
#include "postsolve/postsolve_state.h"

namespace presolve {

double PostsolveState::reducedCostOf(int j) const {
  double value = cost[j];
  for (int k = colStart[j]; k < colStart[j + 1]; ++k) value -= rowDual[rowIndex[k]] * colValue[k];
  return value;
}

double PostsolveState::coefficientIn(int j, int r) const {
  for (int k = colStart[j]; k < colStart[j + 1]; ++k)
    if (rowIndex[k] == r) return colValue[k];
  return 0.0;
}

void PostsolveState::distributeColumnValue(int j) {
  const double value = primal[j];
  for (int k = colStart[j]; k < colStart[j + 1]; ++k) {
    const int r = rowIndex[k];
    if (stackPos[n + r] > stackPos[j]) {
      rowShift[r] += colValue[k] * value;
    } else {
      rowActivity[r] += colValue[k] * value;
    }
  }
}

namespace {

// Step 1: initial basis from the statuses and the stack position of every
// item (0 for an item the driver removed, elimCount + 1 for one not on the
// stack).
void assignPositions(PostsolveState& s) {
  for (int i = 1; i <= s.n + s.m; ++i) {
    const int status = i <= s.n ? s.colStatus[i] : s.rowStatus[i - s.n];
    s.basisStatus[i] = status;
    s.stackPos[i] = status == -3 ? 0 : s.elimCount + 1;
  }
  for (int k = 1; k <= s.elimCount; ++k) {
    const int item = s.elimList[k];
    if (item >= 1 && item <= s.n + s.m) s.stackPos[item] = k;
  }
}

// Step 2: surviving rows give back the lower bound folded into their shift;
// rows with a negative factor are taken with reversed sign; removed rows
// start with dual 0.
void prepareRows(PostsolveState& s) {
  for (int r = 1; r <= s.m; ++r) {
    s.rowActivity[r] = 0.0;
    if (!s.onStack(s.n + r) && s.finiteLower(s.rowLower[r])) s.rowShift[r] -= s.rowLower[r];
    if (s.scaleFactor[s.n + r] < 0.0) {
      s.rowShift[r] = -s.rowShift[r];
      s.rowDual[r] = -s.rowDual[r];
      const double lower = s.rowLower[r];
      s.rowLower[r] = -s.rowUpper[r];
      s.rowUpper[r] = -lower;
    }
    if (s.rowStatus[r] <= -2) s.rowDual[r] = 0.0;
  }
}

// Step 3: columns not on the stack; a driver-fixed column takes its stored
// value and gives its contribution back to the shifts it was folded into.
void addColumnsOffStack(PostsolveState& s) {
  for (int j = 1; j <= s.n; ++j) {
    if (s.onStack(j)) continue;
    if (s.stackPos[j] == 0 && s.colRecord[j] != 0) {
      s.primal[j] = s.lower[j];
      for (int k = s.colStart[j]; k < s.colStart[j + 1]; ++k)
        s.rowShift[s.rowIndex[k]] += s.colValue[k] * s.primal[j];
    }
    for (int k = s.colStart[j]; k < s.colStart[j + 1]; ++k)
      s.rowActivity[s.rowIndex[k]] += s.colValue[k] * s.primal[j];
  }
}

// Steps 4 and 7: the value of a row not on the stack.
void setRowValuesOffStack(PostsolveState& s, bool driverRemovedOnly) {
  for (int r = 1; r <= s.m; ++r) {
    const int pos = s.stackPos[s.n + r];
    if (driverRemovedOnly ? pos != 0 : s.onStack(s.n + r)) continue;
    s.primal[s.n + r] = s.rowActivity[r] - s.rowShift[r];
    if (driverRemovedOnly) s.basisStatus[s.n + r] = 1;
  }
}

// Step 5: items removed without a record.
void finishUnrecordedItems(PostsolveState& s) {
  for (int j = 1; j <= s.n; ++j) {
    if (s.colStatus[j] != -2) continue;
    s.reducedCost[j] = s.reducedCostOf(j);
    s.basisStatus[j] = 0;
  }
  for (int r = 1; r <= s.m; ++r)
    if (s.rowStatus[r] == -2) s.basisStatus[s.n + r] = 1;
}

// Step 6: the stack from the last removal to the first.
void walkStack(PostsolveState& s) {
  s.forcingMultiplier = 0.0;
  s.forcingEnd = 0;
  for (int k = s.elimCount; k >= 1; --k) {
    const int item = s.elimList[k];
    if (s.isColumnItem(item)) {
      undoColumnRemoval(s, item, k);
    } else if (s.isRowItem(item)) {
      undoRowRemoval(s, item - s.n, k);
    }
  }
}

// Step 7, columns: driver-fixed columns get their reduced cost from the
// final duals.
void finishDriverFixedColumns(PostsolveState& s) {
  for (int j = 1; j <= s.n; ++j) {
    if (s.stackPos[j] != 0) continue;
    s.reducedCost[j] = s.reducedCostOf(j);
    s.basisStatus[j] = 0;
  }
}

}  // namespace
}  // namespace presolve

extern "C" PRESOLVE_API void kt_pstsol(
    const PresolveParams* params, const int* colStart, const int* rowIndex, const double* colValue,
    const int* colStatus, const int* rowStatus, const int* colRecord, double* upper, double* lower,
    double* rowUpper, double* rowLower, double* rowShift, double* cost, double* primal,
    double* rowDual, double* reducedCost, int* basisStatus, int* stackPos, double* rowActivity,
    const double* scaleFactor, int scaled, const int* elimList, int elimCount, double* workValues) {
  using namespace presolve;
  if (params == nullptr) return;
  PostsolveState s;
  s.n = params->numCols;
  s.m = params->numRows;
  s.zeroTol = params->zeroTol;
  s.bigBound = params->bigBound;
  s.infBound = params->infBound;
  s.scaled = scaled;
  s.elimCount = elimCount > 0 ? elimCount : 0;
  s.colStart = ConstIntArray(colStart);
  s.rowIndex = ConstIntArray(rowIndex);
  s.colValue = ConstRealArray(colValue);
  s.colStatus = ConstIntArray(colStatus);
  s.rowStatus = ConstIntArray(rowStatus);
  s.colRecord = ConstIntArray(colRecord);
  s.elimList = ConstIntArray(elimList);
  s.scaleFactor = ConstRealArray(scaleFactor);
  s.upper = RealArray(upper);
  s.lower = RealArray(lower);
  s.rowUpper = RealArray(rowUpper);
  s.rowLower = RealArray(rowLower);
  s.rowShift = RealArray(rowShift);
  s.cost = RealArray(cost);
  s.primal = RealArray(primal);
  s.rowDual = RealArray(rowDual);
  s.reducedCost = RealArray(reducedCost);
  s.basisStatus = IntArray(basisStatus);
  s.stackPos = IntArray(stackPos);
  s.rowActivity = RealArray(rowActivity);
  s.workValues = RealArray(workValues);

  assignPositions(s);
  prepareRows(s);
  addColumnsOffStack(s);
  setRowValuesOffStack(s, false);
  finishUnrecordedItems(s);
  walkStack(s);
  finishDriverFixedColumns(s);
  setRowValuesOffStack(s, true);
}
