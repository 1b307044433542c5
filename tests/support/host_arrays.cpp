/*
 * Lays out a test's LP in the flat arrays of the presolve interface and runs the library on them
 * in place. The constructor sorts the entries by column, fills in missing bounds and packs the
 * column file with 1-based positions. Both run methods then pass pointers to the same arrays, so a
 * test reads the results from the host itself. Messages arrive through a per-thread sink, which is
 * set before the call and cleared after it.
 */
#include "support/host_arrays.h"

#include <algorithm>

namespace presolve_test {

namespace {
// The callback receives only the text, so it has to find its target list here; one pointer per
// thread keeps hosts on parallel threads apart.
thread_local std::vector<std::string>* lineSink = nullptr;
}

void collectLinesInto(std::vector<std::string>* sink) { lineSink = sink; }

void collectingCallback(const char* line) {
  if (lineSink != nullptr) lineSink->emplace_back(line);
}

HostArrays::HostArrays(const LpData& lp, int capacityFactor) : m(lp.m), n(lp.n) {
  std::vector<Entry> entries = lp.entries;
  // The stable sort keeps the test's own order of entries within a column.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.col < b.col; });
  nnz = static_cast<int>(entries.size());
  // The minimum of one slot keeps data() non-null for an empty matrix. With 4 entries and factor 3
  // the capacities are 12 and 24 / 3 = 8.
  colFileCapacity = std::max(1, capacityFactor * nnz);
  colIndexCapacity = std::max(1, (capacityFactor * nnz * 2) / 3);
  const int items = n + m;
  cost = lp.cost;
  cost.resize(n, 0.0);
  rowShift = lp.rowShift;
  rowShift.resize(m, 0.0);
  lower.assign(items, 0.0);
  upper.assign(items, 0.0);
  // A missing column bound defaults to 0 below or kInf above, while a row without bounds is free.
  // Row bounds follow the n column bounds.
  for (int j = 0; j < n; ++j) {
    lower[j] = j < static_cast<int>(lp.colLower.size()) ? lp.colLower[j] : 0.0;
    upper[j] = j < static_cast<int>(lp.colUpper.size()) ? lp.colUpper[j] : kInf;
  }
  for (int r = 0; r < m; ++r) {
    lower[n + r] = r < static_cast<int>(lp.rowLower.size()) ? lp.rowLower[r] : -kInf;
    upper[n + r] = r < static_cast<int>(lp.rowUpper.size()) ? lp.rowUpper[r] : kInf;
  }
  for (auto* v : {&dwork1, &dwork2, &dwork3, &dwork4, &dwork5, &dwork6, &dwork7, &dwork8,
                  &dualLower, &dualUpper, &stepScale, &scaleFactor})
    v->assign(items, 0.0);
  mergedUpper.assign(n + 1, 0.0);
  mergedLower.assign(n + 1, 0.0);
  colValue.assign(colFileCapacity, 0.0);
  rowIndex.assign(colFileCapacity, 0);
  colIndex.assign(colIndexCapacity, 0);
  colRecord.assign(n + 1, 0);
  rowType.assign(m + 1, 0);
  colStart.assign(n + 1, 0);
  for (auto* v :
       {&colBeg, &colEnd, &status, &queue, &queueMark, &changedCols, &colMark, &iwork1, &elimList})
    v->assign(items + 1, 0);
  colType = lp.colType;
  colType.resize(items, 0);
  colCount.assign(n + 1, 0);
  int pos = 1;
  size_t e = 0;
  // Column numbers must lie in 1..n, since an entry outside that range stops e from advancing.
  // Entries in columns 1, 1 and 3 with n = 3 give colStart 1, 3, 3, 4, so the empty column 2
  // starts where column 3 does.
  for (int j = 1; j <= n; ++j) {
    colStart[j - 1] = pos;
    while (e < entries.size() && entries[e].col == j) {
      rowIndex[pos - 1] = entries[e].row;
      colValue[pos - 1] = entries[e].value;
      ++pos;
      ++e;
    }
  }
  colStart[n] = pos;
  nonzeros = nnz;
  objConst = lp.objConst;
}

// Nothing but the lines is reset here, so a second call starts from whatever the first left in the
// arrays.
void HostArrays::presolve(int passMask, int presolveMode, int scalingFlag, double bigBound) {
  lines.clear();
  collectLinesInto(&lines);
  params.messageCallback = collectingCallback;
  presolveDriver(m, n, &nonzeros, colFileCapacity, colIndexCapacity, cost.data(), rowShift.data(),
                 lower.data(), upper.data(), dwork1.data(), dwork2.data(), dwork3.data(),
                 dwork4.data(), dwork5.data(), dwork6.data(), mergedUpper.data(), dwork7.data(),
                 mergedLower.data(), dualLower.data(), dualUpper.data(), dwork8.data(),
                 stepScale.data(), scaleFactor.data(), colValue.data(), colRecord.data(),
                 rowType.data(), colStart.data(), colBeg.data(), colEnd.data(), status.data(),
                 queue.data(), queueMark.data(), changedCols.data(), colMark.data(), iwork1.data(),
                 elimList.data(), colType.data(), colCount.data(), rowIndex.data(), colIndex.data(),
                 &elimCount, &statusCode, &objConst, bigBound, &removedRows, passMask, presolveMode,
                 scalingFlag, &params);
  // Detaching the sink keeps later messages on this thread from being written to a host that may
  // be gone.
  collectLinesInto(nullptr);
}

// Here the scalars go by address and the callback is the last argument, so params is not involved.
void HostArrays::presolveByAddress(int passMask, int presolveMode, int scalingFlag,
                                   double bigBound) {
  lines.clear();
  collectLinesInto(&lines);
  ifpres_cc(&m, &n, &nonzeros, &colFileCapacity, &colIndexCapacity, cost.data(), rowShift.data(),
            lower.data(), upper.data(), dwork1.data(), dwork2.data(), dwork3.data(), dwork4.data(),
            dwork5.data(), dwork6.data(), mergedUpper.data(), dwork7.data(), mergedLower.data(),
            dualLower.data(), dualUpper.data(), dwork8.data(), stepScale.data(), scaleFactor.data(),
            colValue.data(), colRecord.data(), rowType.data(), colStart.data(), colBeg.data(),
            colEnd.data(), status.data(), queue.data(), queueMark.data(), changedCols.data(),
            colMark.data(), iwork1.data(), elimList.data(), colType.data(), colCount.data(),
            rowIndex.data(), colIndex.data(), &elimCount, &statusCode, &objConst, &bigBound,
            &removedRows, &passMask, &presolveMode, &scalingFlag, collectingCallback);
  collectLinesInto(nullptr);
}

bool HostArrays::hasLine(const std::string& line) const {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace presolve_test
