// permuteInactiveRows: hands the reduced problem over to the host's solver.
// Drops tiny stored entries in place, keeps the active counts in step, checks
// the bounds of the surviving columns, marks surviving columns left without
// entries, and returns a row numbering with the surviving rows first.
#include "interface/messages.h"
#include "interface/one_based.h"
#include "presolve/presolve.h"

namespace presolve {
namespace {

bool isSurviving(int status) { return status >= -1; }

}  // namespace
}  // namespace presolve

extern "C" PRESOLVE_API void permuteInactiveRows(
    int numRows, int numCols, int* storageEnd, double dropTol, const double* costIn,
    const double* lowerIn, const double* upperIn, double* colValueIn, int* colStartIn,
    int* rowIndexIn, int* colCountIn, int* statusIn, int* retStatus, int* activeRows,
    int* activeCols, int* rowMapIn, double infLimit, PresolveParams* params) {
  using namespace presolve;
  *retStatus = 0;
  *activeRows = numRows;
  *activeCols = 0;
  if (params == nullptr) {
    *retStatus = -2;
    return;
  }
  const OneBased<const double> cost(costIn), lower(lowerIn), upper(upperIn);
  RealArray colValue(colValueIn);
  IntArray colStart(colStartIn), rowIndex(rowIndexIn), colCount(colCountIn), status(statusIn);
  IntArray rowMap(rowMapIn);

  // Compaction: a kept entry only ever moves towards the front.
  int pos = colStart[1];
  for (int j = 1; j <= numCols; ++j) {
    const int first = colStart[j];
    const int last = colStart[j + 1] - 1;  // not rewritten yet
    const int activeEnd = first + colCount[j] - 1;
    colStart[j] = pos;
    for (int k = first; k <= last; ++k) {
      if (colValue[k] > dropTol || colValue[k] < -dropTol) {
        colValue[pos] = colValue[k];
        rowIndex[pos] = rowIndex[k];
        ++pos;
      } else if (k <= activeEnd) {
        --colCount[j];
      }
    }
    if (!isSurviving(status[j])) continue;
    // A NaN bound is no bound of a column that can take a value.
    if (!(lower[j] <= upper[j] + dropTol)) {
      *retStatus = 4;
      emitLine(*params, "Inconsistent bounds on variable %ld", static_cast<long>(j));
      return;
    }
    ++*activeCols;
    if (colCount[j] == 0) {
      status[j] = PRESOLVE_EMPTIED_COLUMN;
      --*activeCols;
      if ((cost[j] > 0.0 && lower[j] <= -infLimit) || (cost[j] < 0.0 && upper[j] >= infLimit)) {
        *retStatus = -3;
        emitLine(*params, "%s", "Unbounded variable with all-zero column");
        return;
      }
    }
  }
  colStart[numCols + 1] = pos;
  *storageEnd = pos;

  // Surviving rows keep their order in front; removed rows fill the back.
  int front = 0;
  int back = numRows + 1;
  const IntArray rowStatus = status.from(numCols);
  for (int i = 1; i <= numRows; ++i) {
    if (isSurviving(rowStatus[i])) {
      rowMap[i] = ++front;
    } else {
      rowMap[i] = --back;
    }
  }
  *activeRows = front;
}
