// Validation and small computations on the toolkit's linear program.
#include "tools/toolkit/linear_program.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace presolve::toolkit {

// Falls back to "C" and the 0-based index when the model has no names: colName(3) gives "C3". An
// index out of range takes the same path, so an error message can pass any index.
std::string LinearProgram::colName(int j) const {
  if (j >= 0 && j < static_cast<int>(colNames.size())) return colNames[j];
  return "C" + std::to_string(j);
}

std::string LinearProgram::rowName(int r) const {
  if (r >= 0 && r < static_cast<int>(rowNames.size())) return rowNames[r];
  return "R" + std::to_string(r);
}

namespace {

// MPS readers and Clp take magnitudes from 1e30 on as infinite; a cost or a
// coefficient that large has no meaning (Clp aborts on such a cost).
constexpr double kHugeValue = 1e30;

[[noreturn]] void reject(const std::string& what) { throw std::invalid_argument(what); }

void requireLength(const char* name, size_t actual, size_t expected) {
  if (actual != expected) {
    std::ostringstream text;
    text << name << " has " << actual << " entries, expected " << expected;
    reject(text.str());
  }
}

void checkBounds(const LinearProgram& lp, bool isRow, int index, double lower, double upper) {
  const std::string item = isRow ? "row " + lp.rowName(index) : "column " + lp.colName(index);
  // Comes first because each comparison below is false for NaN and would let it through.
  if (std::isnan(lower) || std::isnan(upper)) reject(item + " has a NaN bound");
  if (lower == kInfinity) reject(item + " has lower bound +infinity");
  if (upper == -kInfinity) reject(item + " has upper bound -infinity");
  // Bounds from 1e30 on are infinite (to MPS readers and solvers alike): a
  // lower bound there is +infinity, an upper bound -infinity.
  if (lower >= kHugeValue || upper <= -kHugeValue) {
    std::ostringstream text;
    // When both bounds fail, the lower one is reported. A lower bound of 2e30 is refused, while
    // -2e30 passes, being infinite in the allowed direction.
    const bool lowerBad = lower >= kHugeValue;
    text << item << " has " << (lowerBad ? "lower bound " : "upper bound ")
         << (lowerBad ? lower : upper) << ", which is " << (lowerBad ? "+" : "-")
         << "infinity (bounds of magnitude 1e30 or more are infinite): no value satisfies it";
    reject(text.str());
  }
  if (lower > upper) {
    std::ostringstream text;
    // With the default six digits, a lower bound of 1.00000001 above an upper bound of 1 would
    // print as 1 above 1. Equal bounds pass: they fix the column or make the row an equation.
    text.precision(17);
    text << item << " has lower bound " << lower << " above upper bound " << upper;
    reject(text.str());
  }
}

}  // namespace

void validateLinearProgram(const LinearProgram& lp) {
  // Must precede the casts: -1 as size_t would become a huge length.
  if (lp.numRows < 0 || lp.numCols < 0) reject("negative number of rows or columns");
  const size_t n = static_cast<size_t>(lp.numCols);
  const size_t m = static_cast<size_t>(lp.numRows);
  // Array lengths are settled before any element is read, so the indexing below stays in range.
  // The extra entry means colStart[0] exists even with no columns.
  requireLength("colStart", lp.colStart.size(), n + 1);
  requireLength("colLower", lp.colLower.size(), n);
  requireLength("colUpper", lp.colUpper.size(), n);
  requireLength("cost", lp.cost.size(), n);
  requireLength("rowLower", lp.rowLower.size(), m);
  requireLength("rowUpper", lp.rowUpper.size(), m);
  if (!lp.isInteger.empty()) requireLength("isInteger", lp.isInteger.size(), n);
  if (!lp.colNames.empty()) requireLength("colNames", lp.colNames.size(), n);
  if (!lp.rowNames.empty()) requireLength("rowNames", lp.rowNames.size(), m);
  if (lp.rowIndex.size() != lp.value.size())
    reject("rowIndex has " + std::to_string(lp.rowIndex.size()) + " entries but value has " +
           std::to_string(lp.value.size()));
  if (lp.colStart[0] != 0) reject("colStart[0] must be 0");
  for (size_t j = 0; j < n; ++j)
    if (lp.colStart[j + 1] < lp.colStart[j])
      reject("colStart decreases at column " + lp.colName(static_cast<int>(j)));
  // After a start of 0 and no decrease, colStart[n] cannot be negative. Equality here keeps each k
  // of the loop below inside rowIndex and value.
  if (static_cast<size_t>(lp.colStart[n]) != lp.value.size())
    reject("colStart[numCols] is " + std::to_string(lp.colStart[n]) + " but the matrix has " +
           std::to_string(lp.value.size()) + " entries");
  if (!std::isfinite(lp.objOffset)) reject("objective offset is not finite");

  // Holds, per row, the last column seen with an entry there; -1 matches no column. This finds
  // repeats in unsorted columns without clearing anything between them: in column 2, rows 0, 3, 0
  // stop at the third entry, where lastColumnInRow[0] is already 2.
  std::vector<int> lastColumnInRow(m, -1);
  for (size_t j = 0; j < n; ++j) {
    const int col = static_cast<int>(j);
    if (!std::isfinite(lp.cost[j])) reject("column " + lp.colName(col) + " has a non-finite cost");
    if (std::fabs(lp.cost[j]) >= kHugeValue)
      reject("column " + lp.colName(col) + " has an infinite cost (magnitude 1e30 or more)");
    checkBounds(lp, false, col, lp.colLower[j], lp.colUpper[j]);
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      const int r = lp.rowIndex[k];
      // Has to come before r is used as an index into lastColumnInRow.
      if (r < 0 || static_cast<size_t>(r) >= m)
        reject("column " + lp.colName(col) + " has row index " + std::to_string(r) +
               " out of range 0.." + std::to_string(lp.numRows - 1));
      if (!std::isfinite(lp.value[k]))
        reject("column " + lp.colName(col) + " has a non-finite coefficient in row " +
               lp.rowName(r));
      if (std::fabs(lp.value[k]) >= kHugeValue)
        reject("column " + lp.colName(col) + " has an infinite coefficient in row " +
               lp.rowName(r) + " (magnitude 1e30 or more)");
      if (lastColumnInRow[r] == col)
        reject("column " + lp.colName(col) + " has two entries in row " + lp.rowName(r));
      lastColumnInRow[r] = col;
    }
  }
  for (size_t r = 0; r < m; ++r)
    checkBounds(lp, true, static_cast<int>(r), lp.rowLower[r], lp.rowUpper[r]);
}

// Goes column by column, as the matrix is stored: x[j] = 2 with coefficient 3 in row 1 adds 6 to
// activity[1]. Rows without entries stay 0. Nothing is checked here, so lp must be well formed and
// x must hold at least numCols values.
std::vector<double> rowActivities(const LinearProgram& lp, const std::vector<double>& x) {
  std::vector<double> activity(lp.numRows, 0.0);
  for (int j = 0; j < lp.numCols; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
      activity[lp.rowIndex[k]] += lp.value[k] * x[j];
  return activity;
}

// The value is in minimisation form whatever maximize says. With x all zero it is objOffset; x
// needs at least numCols values.
double objectiveValue(const LinearProgram& lp, const std::vector<double>& x) {
  double sum = lp.objOffset;
  for (int j = 0; j < lp.numCols; ++j) sum += lp.cost[j] * x[j];
  return sum;
}

}  // namespace presolve::toolkit
