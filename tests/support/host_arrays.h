// A host for tests: owns every array that presolveDriver needs, sized for a
// small LP, with a callback that collects the library's lines.
#ifndef PRESOLVE_TESTS_SUPPORT_HOST_ARRAYS_H
#define PRESOLVE_TESTS_SUPPORT_HOST_ARRAYS_H

#include <string>
#include <utility>
#include <vector>

#include "presolve/presolve.h"

namespace presolve {
struct ProblemArrays;
struct ReductionContext;
}  // namespace presolve

namespace presolve_test {

constexpr double kInf = 1e30;

// One matrix entry, 1-based row and column.
struct Entry {
  int row;
  int col;
  double value;
};

// Problem data as a test writes it: 1-based, bounds at +-kInf are infinite.
struct LpData {
  int m = 0;
  int n = 0;
  std::vector<Entry> entries;              // grouped by column on load
  std::vector<double> cost;                // n
  std::vector<double> colLower, colUpper;  // n
  std::vector<double> rowLower, rowUpper;  // m
  std::vector<double> rowShift;            // m (0 if empty)
  std::vector<int> colType;                // n (0 if empty)
  double objConst = 0.0;
};

// An LpData from its parts, for tables of tiny LPs.
inline LpData makeLp(int m, int n, std::vector<Entry> entries, std::vector<double> cost,
                     std::vector<double> colLower, std::vector<double> colUpper,
                     std::vector<double> rowLower, std::vector<double> rowUpper,
                     std::vector<int> colType = {}) {
  LpData lp;
  lp.m = m;
  lp.n = n;
  lp.entries = std::move(entries);
  lp.cost = std::move(cost);
  lp.colLower = std::move(colLower);
  lp.colUpper = std::move(colUpper);
  lp.rowLower = std::move(rowLower);
  lp.rowUpper = std::move(rowUpper);
  lp.colType = std::move(colType);
  return lp;
}

class HostArrays {
 public:
  // capacityFactor: colFileCapacity = factor * nnz (and colIndex 2/3 of it).
  explicit HostArrays(const LpData& lp, int capacityFactor = 3);

  // Runs presolveDriver (or ifpres_cc) with the given settings; lines go to lines.
  void presolve(int passMask, int presolveMode = 0, int scalingFlag = 0, double bigBound = kInf);
  void presolveByAddress(int passMask, int presolveMode = 0, int scalingFlag = 0,
                         double bigBound = kInf);

  // Views for tests of internal operations.  The block is set up as the driver
  // would (defaults, dimensions, numNonzeros).
  presolve::ProblemArrays view();
  void setUpBlock(int presolveMode = 0);

  int m, n, nnz;
  int colFileCapacity, colIndexCapacity;
  std::vector<double> cost, rowShift, lower, upper;
  std::vector<double> dwork1, dwork2, dwork3, dwork4, dwork5, dwork6, dwork7, dwork8;
  std::vector<double> mergedUpper, mergedLower, dualLower, dualUpper, stepScale, scaleFactor;
  std::vector<double> colValue;
  std::vector<int> colRecord, rowType, colStart, colBeg, colEnd, status, queue, queueMark;
  std::vector<int> changedCols, colMark, iwork1, elimList, colType, colCount, rowIndex, colIndex;
  int nonzeros = 0, elimCount = 0, statusCode = 0, removedRows = 0;
  double objConst = 0.0;
  PresolveParams params{};
  std::vector<std::string> lines;

  // 1-based accessors.
  double& colLower(int j) { return lower[j - 1]; }
  double& colUpper(int j) { return upper[j - 1]; }
  double& rowLowerOf(int r) { return lower[n + r - 1]; }
  double& rowUpperOf(int r) { return upper[n + r - 1]; }
  int& colStatus(int j) { return status[j - 1]; }
  int& rowStatus(int r) { return status[n + r - 1]; }
  std::vector<int> stack() const {
    return std::vector<int>(elimList.begin(), elimList.begin() + elimCount);
  }
  bool hasLine(const std::string& line) const;
};

// Installs the collecting callback for this thread while alive.
void collectLinesInto(std::vector<std::string>* sink);
void collectingCallback(const char* line);

}  // namespace presolve_test

#endif
