/*
 * Sets up by hand the state that postsolve starts from, so that kt_pstsol can be tested without a
 * presolve run. The constructor loads the LP with zero statuses and unit scale factors. A test
 * then records the reductions and the reduced model's solution, and run() makes the call and
 * copies out the full solution.
 */
#include "support/postsolve_record.h"

#include <algorithm>
#include <stdexcept>

#include "interface/messages.h"

namespace presolve_test {

PostsolveRecord::PostsolveRecord(const LpData& lp) : n(lp.n), m(lp.m) {
  presolve::setDefaults(params);
  params.numCols = n;
  params.numRows = m;
  params.numTotal = n + m;
  std::vector<Entry> entries = lp.entries;
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.col < b.col; });
  colStart_.assign(n + 1, 0);
  size_t e = 0;
  for (int j = 1; j <= n; ++j) {
    colStart_[j - 1] = static_cast<int>(rowIndex_.size()) + 1;
    for (; e < entries.size() && entries[e].col == j; ++e) {
      rowIndex_.push_back(entries[e].row);
      colValue_.push_back(entries[e].value);
    }
  }
  colStart_[n] = static_cast<int>(rowIndex_.size()) + 1;
  // This padding comes after the last column start is set, so it belongs to no column.
  rowIndex_.push_back(0);  // keeps data() valid for an empty matrix
  colValue_.push_back(0.0);
  const int items = n + m;
  lower_.assign(items, 0.0);
  upper_.assign(items, kInf);
  for (int j = 0; j < n; ++j) {
    if (j < static_cast<int>(lp.colLower.size())) lower_[j] = lp.colLower[j];
    if (j < static_cast<int>(lp.colUpper.size())) upper_[j] = lp.colUpper[j];
  }
  for (int r = 0; r < m; ++r) {
    lower_[n + r] = r < static_cast<int>(lp.rowLower.size()) ? lp.rowLower[r] : -kInf;
    upper_[n + r] = r < static_cast<int>(lp.rowUpper.size()) ? lp.rowUpper[r] : kInf;
  }
  // Sizes of at least one keep the pointers non-null when the LP has no rows or no columns.
  rowShift_ = lp.rowShift;
  rowShift_.resize(std::max(m, 1), 0.0);
  cost_ = lp.cost;
  cost_.resize(std::max(n, 1), 0.0);
  status_.assign(std::max(items, 1), 0);
  colRecord_.assign(std::max(n, 1), 0);
  scaleFactor_.assign(std::max(items, 1), 1.0);
  primal_.assign(std::max(items, 1), 0.0);
  rowDual_.assign(std::max(m, 1), 0.0);
  reducedCost_.assign(std::max(n, 1), 0.0);
}

// Returns a reference, so a test can overwrite the stored coefficient; the first match wins if a
// row appears twice in the column.
double& PostsolveRecord::storedValue(int j, int r) {
  for (int k = colStart_[j - 1]; k < colStart_[j]; ++k)
    if (rowIndex_[k - 1] == r) return colValue_[k - 1];
  throw std::out_of_range("no stored entry");
}

void PostsolveRecord::solvedColumn(int j, double value, double reducedCost, int basic) {
  primal(j) = value;
  // The parameter hides the accessor of the same name, hence the explicit this.
  this->reducedCost(j) = reducedCost;
  status(j) = basic;
}

void PostsolveRecord::solvedRow(int r, double dual, int basic) {
  rowDual(r) = dual;
  status(n + r) = basic;
}

FullSolution PostsolveRecord::run() {
  // Rows with status -1 or higher and a finite lower bound get that bound added to their shift:
  // shift 1 and lower bound 2 give 3. The sum stays in the record, so a second run() would add the
  // bound again.
  for (int r = 1; r <= m; ++r)
    if (status(n + r) >= -1 && rowLower(r) > -params.infBound) rowShift(r) += rowLower(r);
  const int items = std::max(n + m, 1);
  // An entry that the call leaves unwritten reads as -99 instead of a plausible zero.
  basis_.assign(items, -99);
  stackPos_.assign(items, -99);
  rowActivity_.assign(std::max(m, 1), -99.0);
  workValues_.assign(stack_.size() + 1, -99.0);
  // The extra zero keeps the copy non-empty; the count passed below leaves it out.
  std::vector<int> stack = stack_;
  stack.push_back(0);
  kt_pstsol(&params, colStart_.data(), rowIndex_.data(), colValue_.data(), status_.data(),
            status_.data() + n, colRecord_.data(), upper_.data(), lower_.data(), upper_.data() + n,
            lower_.data() + n, rowShift_.data(), cost_.data(), primal_.data(), rowDual_.data(),
            reducedCost_.data(), basis_.data(), stackPos_.data(), rowActivity_.data(),
            scaleFactor_.data(), scaled, stack.data(), static_cast<int>(stack_.size()),
            workValues_.data());
  FullSolution s;
  // Copying by n and m drops the padding slots of an empty dimension.
  s.primal.assign(primal_.begin(), primal_.begin() + n + m);
  s.rowDual.assign(rowDual_.begin(), rowDual_.begin() + m);
  s.reducedCost.assign(reducedCost_.begin(), reducedCost_.begin() + n);
  s.basis.assign(basis_.begin(), basis_.begin() + n + m);
  return s;
}

}  // namespace presolve_test
