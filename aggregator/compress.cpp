// Compression of the column file and the row file of the elimination core:
// columns and rows that outgrew their place were moved to the end of their
// file; these close the holes they left so that the free space is contiguous.
#include "aggregator/elimination_core.h"
#include "interface/messages.h"

namespace presolve {
namespace {

// Moves count entries from position from to position to (to <= from, so a
// forward copy never overwrites an entry before it is read).
void moveColumnEntries(EliminationCore& core, int from, int to, int count) {
  for (int t = 0; t < count; ++t) {
    core.rowIndex[to + t] = core.rowIndex[from + t];
    core.colValue[to + t] = core.colValue[from + t];
  }
}

}  // namespace

int freeColumnSpace(const EliminationCore& core) {
  if (core.lastCol == 0) return core.top - (core.parkedEnd + 1);
  return core.top - core.colBeg[core.lastCol] - core.colCount[core.lastCol];
}

// Positions 1..rowFileCapacity hold the row file; the free ones are those
// behind the end of the last row.
int freeRowSpace(const EliminationCore& core) {
  if (core.lastRow == 0) return core.rowFileCapacity;
  return core.rowFileCapacity - (core.rowBeg[core.lastRow] + core.rowCount[core.lastRow] - 1);
}

void CCOMPRESS(EliminationCore& core, int required, bool reportFailure) {
  PresolveParams& params = *core.params;
  if (params.printLevel > 7) emitLine(params, "%s", "Compressing column file");
  int pos = core.parkedEnd + 1;
  for (int k = core.firstCol; k != 0; k = core.colNext[k]) {
    // List order is storage order, so a column never starts below pos.
    if (core.colBeg[k] != pos) {
      moveColumnEntries(core, core.colBeg[k], pos, core.colCount[k]);
      core.colBeg[k] = pos;
    }
    pos += core.colCount[k];
  }
  // Positions pos .. top - 1 are free, the count freeColumnSpace gives.
  const int freeSpace = core.top - pos;
  if (freeSpace < required || *core.statusCode > 0) {
    if (reportFailure && params.printLevel > 3)
      emitLine(params, "%s", "NOT ENOUGH MEMORY DETECTED IN SUBROUTINE CCOMPRESS");
    *core.statusCode = -2;
  }
}

void RCOMPRESS(EliminationCore& core, int required) {
  PresolveParams& params = *core.params;
  if (params.printLevel > 7) emitLine(params, "%s", "Compressing row file");
  int pos = 1;
  for (int i = core.firstRow; i != 0; i = core.rowNext[i]) {
    if (core.rowBeg[i] != pos) {
      const int from = core.rowBeg[i];
      for (int t = 0; t < core.rowCount[i]; ++t) core.colIndex[pos + t] = core.colIndex[from + t];
      core.rowBeg[i] = pos;
    }
    pos += core.rowCount[i];
  }
  // Positions pos .. rowFileCapacity are free, the count freeRowSpace gives:
  // a file of empty rows with capacity 0 is full, not short.
  const int freeSpace = core.rowFileCapacity - (pos - 1);
  if (freeSpace < required || *core.statusCode > 0) {
    *core.statusCode = -2;
    if (params.printLevel > 4)
      emitLine(params, "%s", "NOT ENOUGH MEMORY DETECTED IN SUBROUTINE RCOMPRESS");
  }
}

}  // namespace presolve
