// The calling thread's elimination fill-in limit (see fill_limit.h).
#include "interface/fill_limit.h"

#include <algorithm>
#include <cstring>

namespace presolve {

namespace {

// The problem arrays as they stood before the aggregator call.  Only the
// parts the state before it defines are kept: every item array, and the
// column file, its row file and colIndex up to twice the stored entries
// (the aggregator's working room beyond them holds nothing yet).
struct Saved {
  bool active = false;
  PresolveParams params{};
  int elimCount = 0, statusCode = 0, removedRows = 0;
  double objConst = 0.0;
};

struct FillLimitState {
  double limit = -1.0;
  bool withdrawn = false;
  bool noted = false;
  bool asked = false;  // the first aggregator call has been seen
  long eliminated = 0, fillIn = 0;
  unsigned char* copy = nullptr;  // the host's storage
  size_t copyBytes = 0;
  Saved saved;
};

thread_local FillLimitState state;

// Lengths of the parts kept of the column file and of colIndex.
int fileLength(int stored, int colFileCapacity) { return std::min(colFileCapacity, 2 * stored); }
int indexLength(int stored, int colIndexCapacity) { return std::min(colIndexCapacity, stored); }

// Every array of the call with the length the host gives it (1-based views:
// entries 1..length).
template <typename Visit>
void forEachArray(const ProblemArrays& p, Visit visit) {
  const int items = p.n + p.m;
  const int stored = p.params->numNonzeros;
  for (RealArray a : {p.lower, p.upper, p.dwork1, p.dwork2, p.dwork3, p.dwork4, p.dwork5, p.dwork6,
                      p.dwork7, p.dwork8, p.dualLower, p.dualUpper, p.stepScale, p.scaleFactor})
    visit(a, items);
  for (RealArray a : {p.cost, p.mergedUpper, p.mergedLower}) visit(a, p.n);
  visit(p.rowShift, p.m);
  visit(p.colValue, fileLength(stored, p.colFileCapacity));
  for (IntArray a : {p.colBeg, p.colEnd, p.status, p.queue, p.queueMark, p.changedCols, p.colMark,
                     p.iwork1, p.elimList, p.colType})
    visit(a, items);
  for (IntArray a : {p.colRecord, p.colCount}) visit(a, p.n);
  visit(p.colStart, p.n + 1);
  visit(p.rowType, p.m);
  visit(p.rowIndex, fileLength(stored, p.colFileCapacity));
  visit(p.colIndex, indexLength(stored, p.colIndexCapacity));
}

size_t partBytes(size_t elementSize, int length) {
  return length > 0 ? elementSize * static_cast<size_t>(length) : 0;
}

}  // namespace

size_t fillLimitCopyBytes(int n, int m, int nonzeros, int colFileCapacity, int colIndexCapacity) {
  const int items = n + m;
  const int file = fileLength(nonzeros, colFileCapacity);
  return partBytes(sizeof(double), 14 * items + 3 * n + m + file) +
         partBytes(sizeof(int), 10 * items + 2 * n + (n + 1) + m + file +
                                    indexLength(nonzeros, colIndexCapacity));
}

void setEliminationFillLimit(double limit, unsigned char* copy, size_t copyBytes) {
  state.limit = limit > 0.0 && copy != nullptr ? limit : -1.0;
  state.copy = copy;
  state.copyBytes = copyBytes;
  state.withdrawn = state.noted = state.asked = false;
  state.eliminated = state.fillIn = 0;
  state.saved = Saved();
}

bool eliminationWithdrawnByFillLimit(long& eliminated, long& fillIn) {
  eliminated = state.eliminated;
  fillIn = state.fillIn;
  return state.withdrawn;
}

void noteEliminationCounts(long eliminated, long fillIn) {
  if (!state.saved.active) return;
  state.noted = true;
  state.eliminated = eliminated;
  state.fillIn = fillIn;
}

bool saveBeforeElimination(const ProblemArrays& p, int mask) {
  const bool first = !state.asked;
  state.asked = true;
  if (state.limit <= 0.0 || !first) return false;
  // A mask of the elimination alone: without it the call has no pass at
  // all and never runs the reduction loop, the fixings or the removal of
  // empty rows that this call has run or will run; going back to the copy
  // cannot give that outcome (the host presolves again without it).
  if ((mask & PRESOLVE_ELIMINATION) == 0 ||
      (mask & (PRESOLVE_DEPENDENT_ROWS | PRESOLVE_SPARSER)) != 0 ||
      (mask & ~PRESOLVE_ELIMINATION) <= 0)
    return false;
  Saved& s = state.saved;
  // Copied as bytes: some double work arrays hold packed 32-bit counts.
  size_t total = 0;
  forEachArray(p, [&total](auto a, int length) {
    if (a) total += partBytes(sizeof(a[1]), length);
  });
  if (total > state.copyBytes) return false;
  size_t at = 0;
  forEachArray(p, [&at](auto a, int length) {
    if (!a || length <= 0) return;
    const size_t size = partBytes(sizeof(a[1]), length);
    std::memcpy(state.copy + at, a.data(), size);
    at += size;
  });
  s.params = *p.params;
  s.elimCount = *p.elimCount;
  s.statusCode = *p.statusCode;
  s.removedRows = *p.removedRows;
  s.objConst = *p.objConst;
  s.active = true;
  return true;
}

bool restoreIfOverFillLimit(ProblemArrays& p) {
  Saved& s = state.saved;
  if (!s.active) return false;
  s.active = false;
  // As the host judges the counts of the elimination's line.
  const bool over =
      state.noted && *p.statusCode == 0 && state.eliminated > 0 &&
      static_cast<double>(state.fillIn) > state.limit * static_cast<double>(state.eliminated);
  if (over) {
    *p.params = s.params;
    size_t at = 0;
    forEachArray(p, [&at](auto a, int length) {
      if (!a || length <= 0) return;
      const size_t size = partBytes(sizeof(a[1]), length);
      std::memcpy(a.data(), state.copy + at, size);
      at += size;
    });
    *p.elimCount = s.elimCount;
    *p.statusCode = s.statusCode;
    *p.removedRows = s.removedRows;
    *p.objConst = s.objConst;
    state.withdrawn = true;
  }
  return over;
}

}  // namespace presolve
