// One round of the extended reductions and its exact postsolve.
#include "extended/extended_stage.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace presolve::extended {

WorkingLp::WorkingLp(const LinearProgram& input)
    : lp(input),
      colLower(input.colLower),
      colUpper(input.colUpper),
      cost(input.cost),
      rowLower(input.rowLower),
      rowUpper(input.rowUpper),
      objOffset(input.objOffset),
      removed(static_cast<size_t>(input.numCols), 0),
      rowRemoved(static_cast<size_t>(input.numRows), 0) {
  const int m = input.numRows, n = input.numCols;
  rowCount.assign(static_cast<size_t>(m), 0);
  for (int k = 0; k < input.colStart[n]; ++k) ++rowCount[input.rowIndex[k]];
  // rowStart[r] starts at the end of row r and moves back as the entries
  // go in, last column first: each row's entries end up in column order,
  // without a second array of positions.
  rowStart.resize(static_cast<size_t>(m) + 1);
  rowStart[0] = 0;
  for (int r = 0; r < m; ++r) rowStart[r + 1] = rowStart[r] + rowCount[r];
  for (int r = 0; r < m; ++r) rowStart[r] = rowStart[r + 1];
  rowCol.resize(static_cast<size_t>(rowStart[m]));
  rowValue.resize(static_cast<size_t>(rowStart[m]));
  for (int j = n - 1; j >= 0; --j)
    for (int k = input.colStart[j + 1] - 1; k >= input.colStart[j]; --k) {
      const int p = --rowStart[input.rowIndex[k]];
      rowCol[p] = j;
      rowValue[p] = input.value[k];
    }
}

void WorkingLp::fixColumn(int j, double value) {
  removed[j] = 1;
  for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
    const int r = lp.rowIndex[k];
    const double part = lp.value[k] * value;
    if (std::isfinite(rowLower[r])) rowLower[r] -= part;
    if (std::isfinite(rowUpper[r])) rowUpper[r] -= part;
    --rowCount[r];
  }
  objOffset += cost[j] * value;
  Removal removal;
  removal.kind = Removal::kFixedColumn;
  removal.col = j;
  removal.value = value;
  removal.cost = cost[j];
  removals.push_back(removal);
}

namespace {

// How far a value that postsolve computed may lie from a bound and still be
// taken to sit on it: 1e-9 relative to the bound, or a few hundred units in
// the last place of `scale`, the size of the terms it was computed from
// (which may cancel values far larger than the bound).
double snapTolerance(double bound, double scale) {
  return std::fmax(1e-9 * (1.0 + std::fabs(bound)), 1e-13 * scale);
}

}  // namespace

Link::Link(const LinearProgram& input) {
  // Postsolve reads the matrix and the sizes of the input only.
  input_.numRows = input.numRows;
  input_.numCols = input.numCols;
  input_.colStart = input.colStart;
  input_.rowIndex = input.rowIndex;
  input_.value = input.value;
  WorkingLp work(input);
  dropRedundantRows(work, counts_);
  takeEqualitySlacks(work, counts_);
  fixParallelColumns(work, counts_);
  fixDominatedColumns(work, counts_);
  substituteDoubletonEquations(work, counts_);
  substituteFreeColumns(work, counts_);
  removals_ = std::move(work.removals);

  LinearProgram& out = output_;
  out.name = input.name;
  out.maximize = input.maximize;
  out.objOffset = work.objOffset;
  // The sizes are known before anything is written: rows and columns by
  // count, entries at most the input's (a replacement's by its length).
  const int m = input.numRows, n = input.numCols;
  int rows = 0, cols = 0;
  size_t entries = 0;
  for (int r = 0; r < m; ++r) rows += work.rowRemoved[r] ? 0 : 1;
  for (int j = 0; j < n; ++j) {
    if (work.removed[j]) continue;
    ++cols;
    const int replaced = work.replacementOf.empty() ? -1 : work.replacementOf[j];
    entries += replaced >= 0 ? work.replacements[static_cast<size_t>(replaced)].rows.size()
                             : static_cast<size_t>(input.colStart[j + 1] - input.colStart[j]);
  }
  std::vector<int> newRow(static_cast<size_t>(m), -1);
  // The maps keep room for the input's sizes, which memoryBytes() reports.
  rowMap_.reserve(static_cast<size_t>(m));
  rowMap_.resize(static_cast<size_t>(rows));
  out.rowLower.resize(static_cast<size_t>(rows));
  out.rowUpper.resize(static_cast<size_t>(rows));
  if (!input.rowNames.empty()) out.rowNames.reserve(static_cast<size_t>(rows));
  for (int r = 0, at = 0; r < m; ++r) {
    if (work.rowRemoved[r]) continue;
    newRow[r] = at;
    rowMap_[at] = r;
    out.rowLower[at] = work.rowLower[r];
    out.rowUpper[at] = work.rowUpper[r];
    if (!input.rowNames.empty()) out.rowNames.push_back(input.rowNames[r]);
    ++at;
  }
  out.numRows = rows;
  colMap_.reserve(static_cast<size_t>(n));
  colMap_.resize(static_cast<size_t>(cols));
  out.colStart.resize(static_cast<size_t>(cols) + 1);
  out.colLower.resize(static_cast<size_t>(cols));
  out.colUpper.resize(static_cast<size_t>(cols));
  out.cost.resize(static_cast<size_t>(cols));
  out.rowIndex.resize(entries);
  out.value.resize(entries);
  if (!input.isInteger.empty()) out.isInteger.resize(static_cast<size_t>(cols));
  if (!input.colNames.empty()) out.colNames.reserve(static_cast<size_t>(cols));
  out.colStart[0] = 0;
  int* rowIndex = out.rowIndex.data();
  double* value = out.value.data();
  size_t fill = 0;
  std::vector<std::pair<int, double>> sorted;
  for (int j = 0, c = 0; j < n; ++j) {
    if (work.removed[j]) continue;
    colMap_[c] = j;
    const int replaced = work.replacementOf.empty() ? -1 : work.replacementOf[j];
    if (replaced >= 0) {
      // A kept column of a substitution: its entries in row order, as the
      // input's are.
      const ColumnReplacement& column = work.replacements[static_cast<size_t>(replaced)];
      sorted.clear();
      for (size_t e = 0; e < column.rows.size(); ++e)
        if (newRow[column.rows[e]] >= 0)
          sorted.emplace_back(newRow[column.rows[e]], column.values[e]);
      std::sort(sorted.begin(), sorted.end());
      for (const auto& [r, v] : sorted) {
        rowIndex[fill] = r;
        value[fill++] = v;
      }
      out.colLower[c] = column.lower;
      out.colUpper[c] = column.upper;
    } else {
      for (int k = input.colStart[j]; k < input.colStart[j + 1]; ++k) {
        const int r = newRow[input.rowIndex[k]];
        if (r < 0) continue;
        rowIndex[fill] = r;
        value[fill++] = input.value[k];
      }
      out.colLower[c] = input.colLower[j];
      out.colUpper[c] = input.colUpper[j];
    }
    out.colStart[c + 1] = static_cast<int>(fill);
    out.cost[c] = work.cost[j];
    if (!input.isInteger.empty()) out.isInteger[c] = input.isInteger[j];
    if (!input.colNames.empty()) out.colNames.push_back(input.colNames[j]);
    ++c;
  }
  out.rowIndex.resize(fill);
  out.value.resize(fill);
  out.numCols = cols;
}

std::string Link::summary() const {
  std::ostringstream line;
  line << "EXTEND: " << counts_.dominatedColumns << " dominated columns, " << counts_.signDominated
       << " columns of known reduced-cost sign, " << counts_.equalitySlacks << " equality slacks, "
       << counts_.redundantRows << " redundant rows, " << counts_.redundantSides
       << " redundant row sides, " << counts_.doubletonEquations << " doubleton equations, "
       << counts_.parallelColumns << " parallel columns removed, "
       << counts_.freeColumnSubstitutions << " implied-free columns substituted";
  return line.str();
}

size_t Link::memoryBytes() const {
  size_t substitutions = 0;
  for (const Removal& rm : removals_)
    substitutions += (sizeof(int) + sizeof(double)) *
                     (rm.colRows.capacity() + rm.keptRows.capacity() + rm.rowCols.capacity());
  return sizeof(*this) + substitutions +
         sizeof(int) * (input_.colStart.capacity() + input_.rowIndex.capacity() +
                        colMap_.capacity() + rowMap_.capacity()) +
         sizeof(double) * input_.value.capacity() + sizeof(Removal) * removals_.capacity();
}

LpSolution Link::recover(const LpSolution& reduced) const {
  const int n = input_.numCols, m = input_.numRows;
  const bool haveBasis = !reduced.colBasic.empty() || !reduced.rowBasic.empty();
  // The last round may have no library call after it, whose postsolve
  // would check the lengths first.
  auto requireLength = [](const char* name, size_t actual, size_t expected) {
    if (actual != expected)
      throw std::invalid_argument(std::string(name) + " has " + std::to_string(actual) +
                                  " entries, the reduced LP needs " + std::to_string(expected));
  };
  requireLength("colValue", reduced.colValue.size(), colMap_.size());
  requireLength("reducedCost", reduced.reducedCost.size(), colMap_.size());
  requireLength("rowDual", reduced.rowDual.size(), rowMap_.size());
  if (haveBasis) {
    requireLength("colBasic", reduced.colBasic.size(), colMap_.size());
    requireLength("rowBasic", reduced.rowBasic.size(), rowMap_.size());
  }
  LpSolution full;
  full.colValue.assign(static_cast<size_t>(n), 0.0);
  full.reducedCost.assign(static_cast<size_t>(n), 0.0);
  // A removed row is basic with dual 0.
  full.rowDual.assign(static_cast<size_t>(m), 0.0);
  full.rowActivity.assign(static_cast<size_t>(m), 0.0);
  // Per row, the sum of the magnitudes of the terms in its activity: the
  // rounding in an activity is relative to them, not to the row's sides.
  std::vector<double> rowTerms(static_cast<size_t>(m), 0.0);
  if (haveBasis) {
    full.colBasic.assign(static_cast<size_t>(n), 0);
    full.rowBasic.assign(static_cast<size_t>(m), 1);
  }
  for (size_t c = 0; c < rowMap_.size(); ++c) {
    full.rowDual[rowMap_[c]] = reduced.rowDual[c];
    if (haveBasis) full.rowBasic[rowMap_[c]] = reduced.rowBasic[c];
  }
  for (size_t c = 0; c < colMap_.size(); ++c) {
    const int j = colMap_[c];
    full.colValue[j] = reduced.colValue[c];
    full.reducedCost[j] = reduced.reducedCost[c];
    if (haveBasis) full.colBasic[j] = reduced.colBasic[c];
    addColumn(j, full.colValue[j], full, rowTerms);
  }
  auto dualActivity = [&](int j) {
    double sum = 0.0;
    for (int k = input_.colStart[j]; k < input_.colStart[j + 1]; ++k)
      sum += input_.value[k] * full.rowDual[input_.rowIndex[k]];
    return sum;
  };
  for (auto it = removals_.rbegin(); it != removals_.rend(); ++it) {
    const Removal& rm = *it;
    const int j = rm.col;
    if (rm.kind == Removal::kRedundantRow) {
      // Basic with dual 0, set above; its activity comes from the columns.
    } else if (rm.kind == Removal::kDoubletonEquation) {
      recoverDoubleton(rm, haveBasis, full, rowTerms);
    } else if (rm.kind == Removal::kFreeColumnSubstitution) {
      recoverFreeColumn(rm, haveBasis, full, rowTerms);
    } else if (rm.kind == Removal::kFixedColumn) {
      full.colValue[j] = rm.value;
      full.reducedCost[j] = rm.cost - dualActivity(j);
      addColumn(j, rm.value, full, rowTerms);
      // colBasic[j] stays 0: nonbasic at its bound.
    } else {
      const int r = rm.row;
      // The row's dual carries the cost that was moved onto the row.
      full.rowDual[r] += rm.cost / rm.coef;
      // The slack closes the row.  It stays within its bounds, so that the
      // solver's own tolerance is left in the row, where it was, and is not
      // divided by the coefficient; a nonbasic slack within rounding of a
      // bound sits on it.  (The status alone does not place it: a status
      // that postsolve derived may call an item nonbasic away from its
      // bounds.)  Rounding is measured against the terms of the row's
      // activity, which may cancel far larger values than the bound.
      double value = (rm.rhs - full.rowActivity[r]) / rm.coef;
      value = std::fmax(rm.lower, std::fmin(rm.upper, value));
      if (haveBasis && !full.rowBasic[r]) {
        const double scale = std::fmax(std::fabs(rm.rhs), rowTerms[r]) / std::fabs(rm.coef);
        for (const double bound : {rm.lower, rm.upper})
          if (std::isfinite(bound) && std::fabs(value - bound) <= snapTolerance(bound, scale))
            value = bound;
      }
      full.colValue[j] = value;
      full.rowActivity[r] += rm.coef * value;
      rowTerms[r] += std::fabs(rm.coef * value);
      full.reducedCost[j] = rm.cost - rm.coef * full.rowDual[r];
      if (haveBasis) {
        // The slack stands where the row's own slack stood; the equality
        // row is nonbasic.
        full.colBasic[j] = full.rowBasic[r];
        full.rowBasic[r] = 0;
      }
    }
  }
  return full;
}

void Link::addColumn(int j, double x, LpSolution& full, std::vector<double>& rowTerms) const {
  for (int k = input_.colStart[j]; k < input_.colStart[j + 1]; ++k) {
    const double term = input_.value[k] * x;
    full.rowActivity[input_.rowIndex[k]] += term;
    rowTerms[input_.rowIndex[k]] += std::fabs(term);
  }
}

// Undoes a doubleton substitution.  x_j comes from the row.  Usually x_j
// is basic and the row's dual makes its reduced cost zero; x_k keeps its
// reduced cost, which the substitution left as it was.  When x_k is
// nonbasic at a bound that x_j's bound gave it, x_j sits at that bound:
// x_j goes nonbasic there and x_k basic, the row's dual makes x_k's reduced
// cost zero, and x_j's becomes -(a/b) times x_k's reduced one, of the sign
// its bound needs.
void Link::recoverDoubleton(const Removal& rm, bool haveBasis, LpSolution& full,
                            std::vector<double>& rowTerms) const {
  const int j = rm.col, k = rm.kept, r = rm.row;
  const double a = rm.coef, b = rm.keptCoef;
  const double xk = full.colValue[k], dk = full.reducedCost[k];
  auto near = [](double x, double bound, double tol) {
    return std::isfinite(bound) && std::fabs(x - bound) <= tol * (1.0 + std::fabs(bound));
  };
  bool boundFromCol = false;
  if (haveBasis) {
    if (!full.colBasic[k]) {
      // Nonbasic at the nearer of its bounds.
      const bool atLower = !std::isfinite(rm.keptUpper) ||
                           (std::isfinite(rm.keptLower) &&
                            std::fabs(xk - rm.keptLower) <= std::fabs(xk - rm.keptUpper));
      boundFromCol = atLower ? rm.lowerFromCol : rm.upperFromCol;
    }
  } else if (dk != 0.0) {
    boundFromCol = (rm.lowerFromCol && near(xk, rm.keptLower, 1e-7)) ||
                   (rm.upperFromCol && near(xk, rm.keptUpper, 1e-7));
  }
  // Duals of x_j's or x_k's other rows, through its column as the
  // substitution found it.
  auto otherRows = [&](const std::vector<int>& rows, const std::vector<double>& values) {
    double sum = 0.0;
    for (size_t e = 0; e < rows.size(); ++e)
      if (rows[e] != r) sum += values[e] * full.rowDual[rows[e]];
    return sum;
  };
  double xj = (rm.rhs - b * xk) / a;
  xj = std::fmax(rm.lower, std::fmin(rm.upper, xj));
  if (boundFromCol) {
    // Rounding in x_j is relative to the row's terms as well as the bound.
    const double scale = std::fmax(std::fabs(rm.rhs), std::fabs(b * xk)) / std::fabs(a);
    for (const double bound : {rm.lower, rm.upper})
      if (std::isfinite(bound) && std::fabs(xj - bound) <= snapTolerance(bound, scale)) xj = bound;
    full.rowDual[r] = (rm.keptCost - otherRows(rm.keptRows, rm.keptValues)) / b;
    full.reducedCost[k] = 0.0;
    full.reducedCost[j] = rm.cost - otherRows(rm.colRows, rm.colValues) - a * full.rowDual[r];
    if (haveBasis) {
      full.colBasic[k] = 1;
      full.colBasic[j] = 0;
    }
  } else {
    full.rowDual[r] = (rm.cost - otherRows(rm.colRows, rm.colValues)) / a;
    full.reducedCost[j] = 0.0;
    if (haveBasis) full.colBasic[j] = 1;
  }
  if (haveBasis) full.rowBasic[r] = 0;
  full.colValue[j] = xj;
  addColumn(j, xj, full, rowTerms);
}

// Undoes an implied-free substitution: x_j from its row (the other
// columns of the row are recovered already: they were live when it was
// made), basic; the row's dual makes x_j's reduced cost zero through its
// column as the substitution found it.  The reduced costs of the row's
// other columns need nothing: their costs and entries moved by the
// row's multiple, which the row's dual gives back.  x_j's value is not
// clamped to its bounds, which the row implies: moving it would leave the
// row's residual divided by the pivot.
void Link::recoverFreeColumn(const Removal& rm, bool haveBasis, LpSolution& full,
                             std::vector<double>& rowTerms) const {
  const int j = rm.col, r = rm.row;
  double activity = 0.0;
  for (size_t e = 0; e < rm.rowCols.size(); ++e)
    activity += rm.rowValues[e] * full.colValue[rm.rowCols[e]];
  const double xj = (rm.rhs - activity) / rm.coef;
  double others = 0.0;
  for (size_t e = 0; e < rm.colRows.size(); ++e)
    if (rm.colRows[e] != r) others += rm.colValues[e] * full.rowDual[rm.colRows[e]];
  full.rowDual[r] = (rm.cost - others) / rm.coef;
  full.reducedCost[j] = 0.0;
  full.colValue[j] = xj;
  if (haveBasis) {
    full.colBasic[j] = 1;
    full.rowBasic[r] = 0;
  }
  addColumn(j, xj, full, rowTerms);
}

}  // namespace presolve::extended
