// Elimination core, substitution: one elimination step (pivot column and
// pivot row to the eliminated blocks, update of the other rows with fill-in
// and cancellation, room management in both files) and the finish of the call.
#include <algorithm>
#include <cmath>
#include <utility>

#include "aggregator/elimination_core.h"
#include "reductions/activity.h"

namespace presolve {
namespace {

void unlinkColumn(EliminationCore& core, int j) {
  const int prev = core.colPrev[j];
  const int next = core.colNext[j];
  if (prev != 0)
    core.colNext[prev] = next;
  else
    core.firstCol = next;
  if (next != 0)
    core.colPrev[next] = prev;
  else
    core.lastCol = prev;
}

void appendColumn(EliminationCore& core, int j) {
  core.colPrev[j] = core.lastCol;
  core.colNext[j] = 0;
  if (core.lastCol != 0)
    core.colNext[core.lastCol] = j;
  else
    core.firstCol = j;
  core.lastCol = j;
}

void unlinkRow(EliminationCore& core, int i) {
  const int prev = core.rowPrev[i];
  const int next = core.rowNext[i];
  if (prev != 0)
    core.rowNext[prev] = next;
  else
    core.firstRow = next;
  if (next != 0)
    core.rowPrev[next] = prev;
  else
    core.lastRow = prev;
}

void appendRow(EliminationCore& core, int i) {
  core.rowPrev[i] = core.lastRow;
  core.rowNext[i] = 0;
  if (core.lastRow != 0)
    core.rowNext[core.lastRow] = i;
  else
    core.firstRow = i;
  core.lastRow = i;
}

// Position of column k in the first `length` places of row i's list, or 0.
int findInRow(const EliminationCore& core, int i, int k, int length) {
  const int first = core.rowBeg[i];
  for (int q = first; q < first + length; ++q)
    if (core.colIndex[q] == k) return q;
  return 0;
}

void pushIfDoubleton(EliminationCore& core, int i) {
  if (core.phase != EliminationPhase::Doubleton || !core.pushesAllowed) return;
  if (core.rowCount[i] != 2 || core.rowType[i] != 0 || core.stackMark[i] != 0) return;
  core.stack[++core.stackCount] = i;
  core.stackMark[i] = 1;
}

void takeOutOfBucket(EliminationCore& core, int k) {
  if (core.bucketNext[k] < 0) return;
  const int next = core.bucketNext[k];
  const int prev = core.bucketPrev[k];
  if (prev != 0)
    core.bucketNext[prev] = next;
  else
    core.bucketHead[core.colCount[k]] = next;
  if (next != 0) core.bucketPrev[next] = prev;
  core.bucketNext[k] = kBucketTakenOut;
}

// A replacement value that lost all but a fixTol fraction of the old one is 0.
double dropTiny(double updated, double old, double fixTol) {
  return std::fabs(updated) < std::fabs(old) * fixTol ? 0.0 : updated;
}

// Update of one column k of the pivot row (coefficient ark): cancellation and
// update of the entries in rows of the pivot column, room for the fill-in,
// the fill-in itself.  Returns false on a compression failure.
bool updatePivotRowColumn(EliminationCore& core, int j, int pivotPos, double rho, int k,
                          double ark) {
  const PresolveParams& params = *core.params;
  const int pivotCount = core.colCount[j];
  core.cost[k] = dropTiny(transferredCost(core.cost[k], ark * core.cost[j] * rho), core.cost[k],
                          params.fixTol);

  const int countBefore = core.colCount[k];
  int remaining = pivotCount - 1;
  // The last position of k's active part is the stale copy left by the pivot
  // row block; the valid entries stand before it.
  int q = core.colBeg[k];
  while (q < core.colBeg[k] + core.colCount[k] - 1) {
    const int i = core.rowIndex[q];
    if (core.rowMark[i] == 0) {
      ++q;
      continue;
    }
    const double aik = core.colValue[q];
    const double v = aik + ark * core.multiplier[i];
    const double tol = std::fabs(aik) < 1.0 ? params.fixTol : std::fabs(aik) * params.fixTol;
    --remaining;
    core.rowMark[i] = 0;
    if (std::fabs(v) >= tol) {
      core.colValue[q] = v;
      ++q;
      continue;
    }
    // Cancelled: out of row i's list and out of column k.
    const int oldRowCount = core.rowCount[i];
    core.rowCount[i] = oldRowCount - 1;
    if (core.rowCount[i] > 1) {
      const int slot = findInRow(core, i, k, oldRowCount - 1);
      if (slot == 0) {
        *core.statusCode = -2;
        return false;
      }
      core.colIndex[slot] = core.colIndex[core.rowBeg[i] + core.rowCount[i] - 1];
    }
    pushIfDoubleton(core, i);
    const int lastValid = core.colBeg[k] + core.colCount[k] - 2;
    core.rowIndex[q] = core.rowIndex[lastValid];
    core.colValue[q] = core.colValue[lastValid];
    --core.colCount[k];
  }
  const int validCount = core.colCount[k] - 1;
  core.oldCount[k] = validCount;

  // Room for the fill-in behind the valid entries.
  const int limit = core.colNext[k] != 0 ? core.colBeg[core.colNext[k]] : core.top;
  const int room = limit - core.colBeg[k] - core.colCount[k];
  if (remaining > room) {
    // numRows suffices for any column; the second term only matters for a
    // file with repeated entries, which must still not overrun the blocks.
    const int needed = std::max(params.numRows, validCount + remaining + 1);
    if (freeColumnSpace(core) < needed) {
      if (core.columnCompressions > 0) *core.statusCode = 1;
      CCOMPRESS(core, needed);
      ++core.columnCompressions;
      if (*core.statusCode < 0) return false;
    }
    if (core.lastCol != k) {
      const int dest = core.colBeg[core.lastCol] + core.colCount[core.lastCol];
      const int from = core.colBeg[k];
      for (int t = 0; t < validCount; ++t) {
        core.rowIndex[dest + t] = core.rowIndex[from + t];
        core.colValue[dest + t] = core.colValue[from + t];
      }
      core.colBeg[k] = dest;
      unlinkColumn(core, k);
      appendColumn(core, k);
    }
  }

  // Fill-in: rows of the pivot column that k does not hold.
  int write = core.colBeg[k] + validCount;
  for (int p = pivotPos + 1; p < pivotPos + pivotCount; ++p) {
    const int i = core.rowIndex[p];
    if (core.rowMark[i] == 0) {
      core.rowMark[i] = 1;
      continue;
    }
    core.rowIndex[write] = i;
    core.colValue[write] = ark * core.multiplier[i];
    ++write;
    ++core.fillCount[i];
  }
  core.colCount[k] = write - core.colBeg[k];
  core.activeEntries += core.colCount[k] - countBefore;
  return true;
}

}  // namespace

bool pivotHasRoom(EliminationCore& core, int j, int r) {
  const PresolveParams& params = *core.params;
  const int pivotCount = core.colCount[j];
  for (int t = 0; t < pivotCount; ++t) core.rowMark[core.rowIndex[core.colBeg[j] + t]] = 1;
  long long fill = 0;
  long long rowColumns = 0;  // entries of the columns of the pivot row, r's included
  for (int t = 0; t < core.rowCount[r]; ++t) {
    const int k = core.colIndex[core.rowBeg[r] + t];
    if (k == j) continue;
    int shared = 0;  // rows of the pivot column other than r that k holds
    for (int p = core.colBeg[k]; p < core.colBeg[k] + core.colCount[k]; ++p) {
      const int i = core.rowIndex[p];
      if (i != r && core.rowMark[i] != 0) ++shared;
    }
    fill += pivotCount - 1 - shared;
    rowColumns += core.colCount[k];
  }
  for (int t = 0; t < pivotCount; ++t) core.rowMark[core.rowIndex[core.colBeg[j] + t]] = 0;
  const long long blocks = core.workingCapacity + 1 - core.top;
  if (core.parkedEnd + 2 * (core.activeEntries + blocks + fill) > core.workingCapacity)
    return false;

  // Column file.  A column of the pivot row that outgrows its place moves to
  // the end of the active area with its fill-in, and needs max(numRows, its
  // new length + 1) free positions before it moves; the step may compress
  // the file once.  After a compression at any column the free space is at
  // least the compressed free space of the start, less the pivot row block
  // and the fill-in written so far, while the columns still to come take at
  // most their entries and fill-in: room for all the columns of the pivot
  // row with all the fill-in, plus the numRows reserve, means the one
  // compression is enough and no second one is called for.
  const long long columnReserve = std::max(params.numRows, 1);
  const long long compressedColumnFree = core.top - core.parkedEnd - 1 - core.activeEntries;
  if (compressedColumnFree < rowColumns + fill + columnReserve) return false;

  // Row file, the same way: each other row of the pivot column may move to
  // the end of the file with its new entries (its length less j's slot, which
  // it reuses, plus its fill-in) and needs max(numCols, that length + 1) free
  // positions first; the file may be compressed once, and the pivot row's
  // entries leave it.
  long long moved = 0;
  for (int t = 0; t < pivotCount; ++t) {
    const int i = core.rowIndex[core.colBeg[j] + t];
    if (i != r) moved += core.rowCount[i] - 1;
  }
  const long long rowNeeded = std::max(params.numCols, 1) + moved + fill;
  if (freeRowSpace(core) >= rowNeeded) return true;  // no compression at all
  long long live = 0;
  for (int i = core.firstRow; i != 0; i = core.rowNext[i]) live += core.rowCount[i];
  return core.rowFileCapacity - live + core.rowCount[r] >= rowNeeded;
}

bool stepRoomAvailable(EliminationCore& core, int j, int r) {
  // numTotal always covers the pivot column and row unless the files hold
  // repeated entries.
  const int needed = std::max(core.params->numTotal, core.colCount[j] + core.rowCount[r]);
  if (freeColumnSpace(core) >= needed) return true;
  // Without room the elimination simply ends here: nothing fails.
  CCOMPRESS(core, needed, false);
  if (*core.statusCode >= 0) return true;
  *core.statusCode = 0;
  core.outOfRoom = true;
  return false;
}

bool eliminationStep(EliminationCore& core, int j, int r, double a) {
  PresolveParams& params = *core.params;
  const double rho = 1.0 / a;
  core.columnCompressions = 0;
  core.rowCompressions = 0;

  // 1. Room for the pivot column and the pivot row block (numTotal always
  // covers both unless the files hold repeated entries).
  const int needed = std::max(params.numTotal, core.colCount[j] + core.rowCount[r]);
  if (freeColumnSpace(core) < needed) {
    CCOMPRESS(core, needed);
    if (*core.statusCode < 0) return false;
  }

  // 2. Out of the lists, into the record.
  core.activeEntries -= core.colCount[j];
  unlinkColumn(core, j);
  unlinkRow(core, r);
  ++params.numAggregated;
  core.pivotCols[params.numAggregated] = j;
  core.pivotRows[params.numAggregated] = r;
  *core.objConst += core.rowShift[r] * core.cost[j] * rho;

  // 3. Pivot column to the top; multipliers and right-hand sides of its rows.
  const int pivotCount = core.colCount[j];
  const int s = core.top - pivotCount;
  const int from = core.colBeg[j];
  int pivotPos = 0;
  for (int t = 0; t < pivotCount; ++t) {
    const int p = s + t;
    core.rowIndex[p] = core.rowIndex[from + t];
    core.colValue[p] = core.colValue[from + t];
    const int i = core.rowIndex[p];
    core.rowMark[i] = 1;
    if (i == r) {
      pivotPos = p;
      core.multiplier[r] = rho;
    } else {
      core.multiplier[i] = -core.colValue[p] * rho;
      const double old = core.rowShift[i];
      core.rowShift[i] = dropTiny(old + core.multiplier[i] * core.rowShift[r], old, params.fixTol);
    }
    // j's slot in row i takes the list's last entry; the count stays, and the
    // fill counter starts at -1 because that slot is reused.
    const int slot = findInRow(core, i, j, core.rowCount[i]);
    if (slot == 0) {  // the two files disagree: stop rather than corrupt them
      *core.statusCode = -2;
      return false;
    }
    core.colIndex[slot] = core.colIndex[core.rowBeg[i] + core.rowCount[i] - 1];
    core.fillCount[i] = -1;
  }
  if (pivotPos == 0) {
    *core.statusCode = -2;
    return false;
  }
  core.colBeg[j] = s;
  std::swap(core.rowIndex[s], core.rowIndex[pivotPos]);
  std::swap(core.colValue[s], core.colValue[pivotPos]);
  pivotPos = s;

  // 4. Row r now lists the other columns of the pivot row.
  --core.rowCount[r];
  const int rowLength = core.rowCount[r];
  if (core.phase == EliminationPhase::FreeColumns) {
    if (core.bucket > 1) --core.bucket;
    for (int t = 0; t < rowLength; ++t) takeOutOfBucket(core, core.colIndex[core.rowBeg[r] + t]);
  }

  // 5. Pivot row block below the pivot column; r's entry leaves each column,
  // the column's last entry taking its place (the count stays for now).
  const int blockStart = s - rowLength;
  for (int t = 0; t < rowLength; ++t) {
    const int k = core.colIndex[core.rowBeg[r] + t];
    const int first = core.colBeg[k];
    const int last = first + core.colCount[k] - 1;
    int found = 0;
    for (int p = first; p <= last; ++p) {
      if (core.rowIndex[p] == r) {
        found = p;
        break;
      }
    }
    if (found == 0) {
      *core.statusCode = -2;
      return false;
    }
    core.rowIndex[blockStart + t] = k;
    core.colValue[blockStart + t] = core.colValue[found];
    core.rowIndex[found] = core.rowIndex[last];
    core.colValue[found] = core.colValue[last];
  }
  core.rowBeg[r] = blockStart;
  core.top = blockStart;

  // 6. The columns of the pivot row.
  for (int t = 0; t < rowLength; ++t) {
    const int k = core.rowIndex[blockStart + t];
    if (!updatePivotRowColumn(core, j, pivotPos, rho, k, core.colValue[blockStart + t]))
      return false;
  }

  // 7. Room in the row file for the new entries of each row.
  for (int p = pivotPos + 1; p < pivotPos + pivotCount; ++p) {
    const int i = core.rowIndex[p];
    core.rowMark[i] = 0;
    const int limit =
        core.rowNext[i] != 0 ? core.rowBeg[core.rowNext[i]] : core.rowFileCapacity + 1;
    const int room = limit - (core.rowBeg[i] + core.rowCount[i] - 1) - 1;
    if (room < core.fillCount[i]) {
      const int rowNeeded = std::max(params.numCols, core.rowCount[i] + core.fillCount[i] + 1);
      if (freeRowSpace(core) < rowNeeded) {
        if (core.rowCompressions > 0) *core.statusCode = 1;
        RCOMPRESS(core, rowNeeded);
        ++core.rowCompressions;
        if (*core.statusCode < 0) return false;
      }
      if (core.lastRow != i) {
        const int dest = core.rowBeg[core.lastRow] + core.rowCount[core.lastRow];
        const int source = core.rowBeg[i];
        for (int t = 0; t < core.rowCount[i]; ++t)
          core.colIndex[dest + t] = core.colIndex[source + t];
        core.rowBeg[i] = dest;
        unlinkRow(core, i);
        appendRow(core, i);
      }
    }
    core.rowCount[i] += core.fillCount[i];
    core.fillIn += core.fillCount[i] + 1;
  }

  // 8. Rows of the pivot column that became two-entry equality rows.
  core.rowMark[r] = 0;
  for (int p = pivotPos + 1; p < pivotPos + pivotCount; ++p)
    pushIfDoubleton(core, core.rowIndex[p]);

  // 9. The new columns take the last places of each row's list.
  for (int p = pivotPos + 1; p < pivotPos + pivotCount; ++p) {
    const int i = core.rowIndex[p];
    core.fillCount[i] = core.rowBeg[i] + core.rowCount[i] - 1;
  }
  for (int t = 0; t < rowLength; ++t) {
    const int k = core.rowIndex[blockStart + t];
    const int first = core.colBeg[k];
    for (int p = first + core.oldCount[k]; p < first + core.colCount[k]; ++p) {
      const int i = core.rowIndex[p];
      core.colIndex[core.fillCount[i]] = k;
      --core.fillCount[i];
    }
  }

  // 10. Columns of the pivot row go back to the buckets with their new counts.
  if (core.phase == EliminationPhase::FreeColumns) {
    for (int t = 0; t < rowLength; ++t) {
      const int k = core.rowIndex[blockStart + t];
      const int count = core.colCount[k];
      if (count < 1) {
        core.bucketNext[k] = kBucketEmptied;
      } else if (core.bucketNext[k] == kBucketTakenOut && count <= core.m) {
        const int head = core.bucketHead[count];
        core.bucketNext[k] = head;
        core.bucketPrev[k] = 0;
        if (head != 0) core.bucketPrev[head] = k;
        core.bucketHead[count] = k;
        if (count < core.bucket) core.bucket = count;
      }
    }
  }

  // 11. Eliminated within this call; the driver writes the final code.
  core.colStatus[j] = -1;
  core.rowStatus[r] = -1;
  return true;
}

void finishElimination(EliminationCore& core) {
  RCOMPRESS(core, 0);
  // Active columns packed right below the eliminated blocks, last first.
  int pos = core.top;
  for (int k = core.lastCol; k != 0; k = core.colPrev[k]) {
    const int first = core.colBeg[k];
    for (int t = core.colCount[k] - 1; t >= 0; --t) {
      --pos;
      core.rowIndex[pos] = core.rowIndex[first + t];
      core.colValue[pos] = core.colValue[first + t];
    }
    core.colBeg[k] = pos;
  }
  core.top = pos;
  for (int j = 1; j <= core.n; ++j)
    if (isActive(core.colStatus[j])) core.colCount[j] = core.colBeg[j] + core.colCount[j] - 1;
  for (int i = 1; i <= core.m; ++i) core.rowCount[i] = core.rowBeg[i] + core.rowCount[i] - 1;
}

}  // namespace presolve
