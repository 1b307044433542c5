// The sparser: adds multiples of equality rows to rows that contain all their
// columns, cancelling at least one entry each time, in sweeps over the row
// file until a sweep gains too little; then rebuilds the column file once.
//
// Work arrays: colMark (column part: position of each column in the current
// row, later the fill pointer of the rebuild; row part: the row states).
#include <cmath>

#include "aggregator/aggregator_stages.h"
#include "aggregator/stage_statistics.h"
#include "interface/messages.h"

namespace presolve {

namespace {

// Values of state(i).
constexpr int kChangeable = 0;  // may be added to others and changed
constexpr int kUsed = 1;        // added to others and unchanged since
constexpr int kRemoved = 2;     // not in the problem

struct Sparser {
  PresolveParams& params;
  int n, m;
  IntArray colStart, colBeg, colEnd, rowIndex;
  RealArray colValue;
  IntArray rowBeg, rowEnd, colIndex;
  RealArray rowValue;
  IntArray colStatus, rowStatus, rowType;
  RealArray rowShift;
  IntArray position, state;
  SparserStatistics stats;

  explicit Sparser(ProblemArrays& p)
      : params(*p.params),
        n(p.n),
        m(p.m),
        colStart(p.colStart),
        colBeg(p.colBeg),
        colEnd(p.colEnd),
        rowIndex(p.rowIndex),
        colValue(p.colValue),
        rowBeg(p.rowBeg()),
        rowEnd(p.rowEnd()),
        colIndex(p.colIndex),
        rowValue(p.rowValue()),
        colStatus(p.colStatus()),
        rowStatus(p.rowStatus()),
        rowType(p.rowType),
        rowShift(p.rowShift),
        position(p.colMark),
        state(p.colMark.from(p.n)) {}

  int rowLen(int i) const { return rowEnd[i] - rowBeg[i]; }
  int colLen(int j) const { return colEnd[j] - colBeg[j]; }

  bool containsRow(int k, int i) const;
  bool findMultiplier(int k, double& mu) const;
  int addMultiple(int k, int i, double mu);
  int sweep();
  void rebuildColumnFile();
};

// True when every column of row i (marked in position) occurs in row k.
bool Sparser::containsRow(int k, int i) const {
  const int needed = rowLen(i) + 1;
  int found = 0;
  for (int q = rowBeg[k]; q <= rowEnd[k]; ++q) {
    if (position[colIndex[q]] > 0 && ++found == needed) return true;
    if (found + (rowEnd[k] - q) < needed) return false;
  }
  return false;
}

// The smallest |ratio| below 1 / relPivotTol; a later column has to beat the
// current choice by more than 0.01 %.
bool Sparser::findMultiplier(int k, double& mu) const {
  double bound = 1.0 / params.relPivotTol;
  bool found = false;
  for (int q = rowBeg[k]; q <= rowEnd[k]; ++q) {
    const int at = position[colIndex[q]];
    if (at <= 0) continue;
    const double ai = rowValue[at];
    if (std::fabs(ai) <= params.absPivotTol) continue;
    const double ratio = -rowValue[q] / ai;
    if (std::fabs(ratio) < bound) {
      mu = ratio;
      bound = 0.9999 * std::fabs(ratio);
      found = true;
    }
  }
  return found;
}

// Row k := row k + mu * row i; returns the number of entries that left row k.
int Sparser::addMultiple(int k, int i, double mu) {
  state[k] = kChangeable;
  const double oldShift = rowShift[k];
  double shift = oldShift + mu * rowShift[i];
  if (std::fabs(shift) < std::fabs(oldShift) * params.fixTol) shift = 0.0;
  rowShift[k] = shift;
  for (int q = rowBeg[k]; q <= rowEnd[k]; ++q) {
    const int at = position[colIndex[q]];
    if (at <= 0) continue;
    const double old = rowValue[q];
    double value = old + mu * rowValue[at];
    if (std::fabs(value) < std::fabs(old) * params.fixTol) value = 0.0;
    rowValue[q] = value;
  }
  // Entries that became zero leave the list: the last entry fills the place,
  // and the vacated last position keeps the removed column with value 0.
  int removed = 0;
  int last = rowEnd[k];
  int q = rowBeg[k];
  while (q <= last) {
    if (std::fabs(rowValue[q]) >= params.zeroTol) {
      ++q;
      continue;
    }
    const int c = colIndex[q];
    colIndex[q] = colIndex[last];
    rowValue[q] = rowValue[last];
    colIndex[last] = c;
    rowValue[last] = 0.0;
    --last;
    ++removed;
  }
  rowEnd[k] = last;
  return removed;
}

// One sweep over the equality rows; returns the number of entries removed.
int Sparser::sweep() {
  int removed = 0;
  for (int i = 1; i <= m; ++i) {
    if (state[i] >= kRemoved || rowType[i] != 0) continue;
    if (rowEnd[i] < rowBeg[i]) continue;
    int shortest = 0;
    for (int q = rowBeg[i]; q <= rowEnd[i]; ++q) {
      const int c = colIndex[q];
      position[c] = q;
      if (shortest == 0 || colLen(c) < colLen(shortest)) shortest = c;
    }
    for (int e = colBeg[shortest]; e <= colEnd[shortest]; ++e) {
      const int k = rowIndex[e];
      ++stats.partnersExamined;
      if (k == i || state[i] + state[k] >= 2 || rowLen(i) > rowLen(k)) continue;
      ++stats.subsetTests;
      if (!containsRow(k, i)) continue;
      double mu = 0.0;
      if (findMultiplier(k, mu)) {
        ++stats.rowsCombined;
        removed += addMultiple(k, i, mu);
      }
    }
    for (int q = rowBeg[i]; q <= rowEnd[i]; ++q) position[colIndex[q]] = 0;
    state[i] = kUsed;
  }
  return removed;
}

// The active parts are rewritten from the row file in row order, then every
// column's storage is moved down over the space the removed entries left.
void Sparser::rebuildColumnFile() {
  for (int j = 1; j <= n; ++j) position[j] = colBeg[j] - 1;
  for (int i = 1; i <= m; ++i) {
    if (!isActive(rowStatus[i])) continue;
    for (int q = rowBeg[i]; q <= rowEnd[i]; ++q) {
      const int c = colIndex[q];
      const int at = ++position[c];
      rowIndex[at] = i;
      colValue[at] = rowValue[q];
    }
  }
  int next = colStart[1];
  for (int j = 1; j <= n; ++j) {
    const int start = next;
    const int oldStart = colStart[j];
    const int oldEnd = colStart[j + 1] - 1;
    auto copy = [&](int from, int to) {
      for (int q = from; q <= to; ++q) {
        rowIndex[next] = rowIndex[q];
        colValue[next] = colValue[q];
        ++next;
      }
    };
    if (isActive(colStatus[j])) {
      copy(colBeg[j], position[j]);
      const int activeEnd = next - 1;
      copy(colEnd[j] + 1, oldEnd);
      colBeg[j] = start;
      colEnd[j] = activeEnd;
    } else {
      copy(oldStart, oldEnd);
      // A removed column keeps its recorded part (an eliminated column's
      // active part is its record) pointing at the same entries.
      if (colBeg[j] >= oldStart && colBeg[j] <= oldEnd) {
        colBeg[j] += start - oldStart;
        colEnd[j] += start - oldStart;
      }
    }
    colStart[j] = start;
  }
  colStart[n + 1] = next;
}

}  // namespace

void sparsifyRows(ProblemArrays& p, double stoppingRatio, SparserStatistics* statistics) {
  Sparser s(p);
  long remaining = 0;
  for (int i = 1; i <= p.m; ++i) {
    s.state[i] = p.rowStatus()[i] < -1 ? kRemoved : kChangeable;
    if (s.state[i] == kChangeable) remaining += s.rowLen(i) + 1;
  }
  for (int j = 1; j <= p.n; ++j) s.position[j] = 0;
  long total = 0;
  for (;;) {
    const long removed = s.sweep();
    ++s.stats.sweeps;
    remaining -= removed;
    total += removed;
    if (static_cast<double>(removed) / static_cast<double>(remaining + 1) <= stoppingRatio) break;
  }
  if (total > 0) s.rebuildColumnFile();
  emitLine(*p.params, "%7ld%s", total, " nonzeros eliminated");
  s.stats.nonzerosRemoved = total;
  if (statistics != nullptr) *statistics = s.stats;
}

void sparsifyRows(ProblemArrays& p, double stoppingRatio) {
  sparsifyRows(p, stoppingRatio, nullptr);
}

}  // namespace presolve
