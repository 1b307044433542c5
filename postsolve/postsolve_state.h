// The arrays and the carried state of one postsolve call, and the rules that
// undo one stack entry each (row rules in row_rules.cpp, column rules in
// column_rules.cpp).
#ifndef PRESOLVE_POSTSOLVE_POSTSOLVE_STATE_H
#define PRESOLVE_POSTSOLVE_POSTSOLVE_STATE_H

#include "interface/one_based.h"
#include "presolve/presolve.h"

namespace presolve {

using ConstIntArray = OneBased<const int>;
using ConstRealArray = OneBased<const double>;

struct PostsolveState {
  int n = 0;  // columns
  int m = 0;  // rows
  double zeroTol = 0.0;
  double bigBound = 0.0;
  double infBound = 0.0;
  int scaled = 0;
  int elimCount = 0;

  // Column storage and the record (read only).
  ConstIntArray colStart, rowIndex;
  ConstRealArray colValue;
  ConstIntArray colStatus, rowStatus, colRecord, elimList;
  ConstRealArray scaleFactor;

  // Bounds, shifts and costs: record slots, partly rewritten.
  RealArray upper, lower, rowUpper, rowLower, rowShift, cost;

  // The solution being built.
  RealArray primal, rowDual, reducedCost;
  IntArray basisStatus;

  // Work.
  IntArray stackPos;
  RealArray rowActivity, workValues;

  // Pending forcing row: multiplier (0 when none) and the last stack position
  // of its columns.
  double forcingMultiplier = 0.0;
  int forcingEnd = 0;

  bool finiteLower(double value) const { return value > -infBound; }
  bool finiteUpper(double value) const { return value < infBound; }
  bool isRowItem(int item) const { return item > n && item <= n + m; }
  bool isColumnItem(int item) const { return item >= 1 && item <= n; }
  // An item on the stack has a position 1..elimCount.
  bool onStack(int item) const { return stackPos[item] >= 1 && stackPos[item] <= elimCount; }

  // cost[j] minus the duals of its rows, as they stand now, times its entries.
  double reducedCostOf(int j) const;
  // The first stored coefficient of column j in row r, 0 when there is none.
  double coefficientIn(int j, int r) const;
  // Hands column j's value to its rows: to the shift of rows that left after
  // it (or never left), to the activity of rows that left before it.
  void distributeColumnValue(int j);
};

// Row rules R1 to R4 for the row item n + r at stack position k.
void undoRowRemoval(PostsolveState& s, int r, int k);

// Column rules C1 to C5 for column j at stack position k, followed by the
// distribution of its value; does nothing for a status without a rule.
void undoColumnRemoval(PostsolveState& s, int j, int k);

}  // namespace presolve

#endif
