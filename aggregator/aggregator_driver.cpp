// The aggregator: the memory gate, the dependent-row stage, the relayout of
// the column file for the elimination core, the rebuild after it with the
// postsolve record of every eliminated pair, the row file with values for the
// sparser, and the final check.
#include <algorithm>

#include "aggregator/aggregator_stages.h"
#include "aggregator/elimination_core.h"
#include "interface/fill_limit.h"
#include "interface/messages.h"
#include "interface/reduction_limit.h"
#include "interface/stages.h"

namespace presolve {
namespace {

constexpr int kEliminationCode = 8;
constexpr int kDependentRowCode = 9;
constexpr double kSparserStoppingRatio = 1e-4;

void copyEntry(ProblemArrays& p, int from, int to) {
  p.rowIndex[to] = p.rowIndex[from];
  p.colValue[to] = p.colValue[from];
}

// Parked entries of every column to the front (in column order), active parts
// of the active columns from nnz + 1 on.  Returns the end of the parked area.
int relayOutColumnFile(ProblemArrays& p, int nnz) {
  int tail = nnz + 1;
  int park = p.colStart[1];
  for (int j = 1; j <= p.n; ++j) {
    const int start = p.colStart[j];
    const int end = p.colStart[j + 1];  // read before colStart[j + 1] is rewritten
    p.colStart[j] = park;
    if (isActive(p.status[j])) {
      const int first = p.colBeg[j];
      const int last = p.colEnd[j];
      p.colBeg[j] = tail;
      for (int k = first; k <= last; ++k) copyEntry(p, k, tail++);
      p.colEnd[j] = tail - 1;
      // Anything stored in front of the active part is kept as parked too.
      for (int k = start; k < first; ++k) copyEntry(p, k, park++);
      for (int k = last + 1; k < end; ++k) copyEntry(p, k, park++);
    } else {
      for (int k = start; k < end; ++k) copyEntry(p, k, park++);
    }
  }
  p.colStart[p.n + 1] = park;
  // The core reads bound flags and type together: a value below 4 is continuous.
  for (int j = 1; j <= p.n; ++j) {
    if (!isActive(p.status[j])) continue;
    // A negative type counts as continuous; a huge one must not overflow.
    const int type = std::min(std::max(p.colType[j], 0), 1 << 28);
    p.colRecord[j] = (p.colRecord[j] & 3) + 4 * type;
  }
  return park;
}

// Rebuilds the column file from the core's layout: for every column its
// active part, then the entries of the pivot rows eliminated in this call,
// then its parked entries; and writes the record of the eliminated pairs.
// Returns false when the new file would overrun the active columns above it.
bool rebuildColumnFile(ProblemArrays& p, const EliminationCore& core) {
  PresolveParams& params = *p.params;
  const int n = p.n;
  IntArray rowBeg = p.rowBeg();
  IntArray rowEnd = p.rowEnd();
  IntArray start = p.dualUpper.as<int>();  // counts first, then new starts
  IntArray insert = p.iwork1;
  for (int j = 1; j <= n; ++j) {
    start[j] = p.colStart[j + 1] - p.colStart[j];
    if (isActive(p.status[j])) start[j] += p.colEnd[j] - p.colBeg[j] + 1;
  }
  const int pairs = params.numAggregated;
  for (int e = 1; e <= pairs; ++e) {
    const int r = core.pivotRows[e];
    for (int q = rowBeg[r]; q <= rowEnd[r]; ++q) ++start[p.rowIndex[q]];
  }
  // Counts into starts: start[j] becomes the first position of column j.
  int next = p.colStart[1];
  for (int j = 1; j <= n + 1; ++j) {
    const int count = j <= n ? start[j] : 0;
    start[j] = next;
    next += count;
  }
  if (start[n + 1] > core.top) {
    emitLine(params, "%s", "Ran out of REAL memory");
    *p.statusCode = -2;
    return false;
  }
  // Parked entries to the end of each new range, active parts to its front.
  // New ranges never start below the old ones, so going from the last column
  // down copies each entry before anything overwrites it.
  for (int j = n; j >= 1; --j) {
    int to = start[j + 1] - 1;
    for (int k = p.colStart[j + 1] - 1; k >= p.colStart[j]; --k) copyEntry(p, k, to--);
    insert[j] = start[j];
    if (isActive(p.status[j])) {
      for (int k = p.colBeg[j]; k <= p.colEnd[j]; ++k) copyEntry(p, k, insert[j]++);
    }
  }
  for (int j = 1; j <= n; ++j) {
    p.colStart[j] = p.colBeg[j] = start[j];
    p.colEnd[j] = insert[j] - 1;
  }
  p.colStart[n + 1] = start[n + 1];
  // Pivot rows become parked entries of their columns, between the active
  // part and the older parked entries, with the coefficients of the moment.
  for (int e = 1; e <= pairs; ++e) {
    const int r = core.pivotRows[e];
    for (int q = rowBeg[r]; q <= rowEnd[r]; ++q) {
      const int c = p.rowIndex[q];
      p.rowIndex[insert[c]] = r;
      p.colValue[insert[c]] = p.colValue[q];
      ++insert[c];
    }
  }
  IntArray rowStatus = p.rowStatus();
  for (int e = 1; e <= pairs; ++e) {
    const int j = core.pivotCols[e];
    const int r = core.pivotRows[e];
    p.elimList[++*p.elimCount] = j;
    p.status[j] = -2 - kEliminationCode;
    p.elimList[++*p.elimCount] = n + r;
    rowStatus[r] = -2 - kEliminationCode;
  }
  return true;
}

void runElimination(ProblemArrays& p, int workingCapacity) {
  PresolveParams& params = *p.params;
  const int parkedEnd = relayOutColumnFile(p, params.numNonzeros);
  EliminationCore core = makeEliminationCore(p, parkedEnd, workingCapacity);
  // An elimination that starts below the limit completes, as in the passes.
  if (reductionLimit() >= 0)
    core.pairLimit = std::max(0, (reductionLimit() - *p.elimCount + 1) / 2);
  eliminateVariables(core);
  if (*p.statusCode != 0) {
    // The compression lines show only at higher print levels; the host must
    // always learn why the presolve ends here.
    emitLine(params, "%s", "Elimination ran out of memory, presolve stopped");
    return;
  }
  if (!rebuildColumnFile(p, core)) return;
  emitLine(params, "%7ld%s%7ld%s", static_cast<long>(params.numAggregated),
           " row/cols eliminated, ", core.fillIn, " fill-in created.");
  noteEliminationCounts(params.numAggregated, core.fillIn);
  params.numNonzeros = p.colStart[p.n + 1] - 1;
}

// Row file with values from the active parts, for the sparser.
void buildRowFileWithValues(ProblemArrays& p) {
  IntArray rowBeg = p.rowBeg();
  IntArray rowEnd = p.rowEnd();
  RealArray rowValue = p.rowValue();
  for (int i = 1; i <= p.m; ++i) rowEnd[i] = rowBeg[i] - 1;
  for (int j = 1; j <= p.n; ++j) {
    if (!isActive(p.status[j])) continue;
    for (int k = p.colBeg[j]; k <= p.colEnd[j]; ++k) {
      const int i = p.rowIndex[k];
      const int q = ++rowEnd[i];
      p.colIndex[q] = j;
      rowValue[q] = p.colValue[k];
    }
  }
}

}  // namespace

void runAggregator(ProblemArrays& p, const ArrayDescriptor descriptors[3], int& mask) {
  PresolveParams& params = *p.params;
  params.numAggregated = 0;
  const long long nnz = params.numNonzeros;
  const long long rowIndexLength = descriptors[0].length;
  const long long colValueLength = descriptors[1].length;
  const long long colIndexLength = descriptors[2].length;
  const bool enoughMemory =
      rowIndexLength >= 3 * nnz && colValueLength >= 3 * nnz && colIndexLength >= 2 * nnz;
  if (!enoughMemory) {
    emitLine(params, "%s", "Aggregator skipped due to memory limit");
  } else {
    params.rowFileCapacity = descriptors[2].length;
    const int workingCapacity =
        static_cast<int>(rowIndexLength < colValueLength ? rowIndexLength : colValueLength);
    bool failed = false;
    if (mask & PRESOLVE_DEPENDENT_ROWS) {
      findDependentRows(p, params.numNonzeros, workingCapacity, kDependentRowCode);
      failed = *p.statusCode != 0;
    }
    if (!failed && (mask & PRESOLVE_ELIMINATION)) {
      runElimination(p, workingCapacity);
      failed = *p.statusCode != 0;
    }
    // The sparser leaves no record to count: past a reduction limit it
    // does not run.
    if (!failed && (mask & PRESOLVE_SPARSER) && !reductionLimitReached(*p.elimCount)) {
      if (colValueLength < 2LL * params.numNonzeros) {
        emitLine(params, "%s", "Sparser skipped due to memory limit");
      } else {
        buildRowFileWithValues(p);
        sparsifyRows(p, kSparserStoppingRatio);
        params.numNonzeros = p.colStart[p.n + 1] - 1;
      }
    }
  }
  if (rowIndexLength < params.numNonzeros || colValueLength < params.numNonzeros) {
    emitLine(params, "%s", "Memory error in aggregator");
    *p.statusCode = -2;
  }
}

}  // namespace presolve
