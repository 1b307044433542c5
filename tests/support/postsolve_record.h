// A hand-made postsolve input for tests: the full problem's column storage,
// bounds, shifts and costs, the record slots and stack a pass would leave,
// and the solver's answer for the surviving items.  run() calls kt_pstsol
// the way a host does and returns the full solution.
#ifndef PRESOLVE_TESTS_SUPPORT_POSTSOLVE_RECORD_H
#define PRESOLVE_TESTS_SUPPORT_POSTSOLVE_RECORD_H

#include <vector>

#include "presolve/presolve.h"
#include "support/host_arrays.h"
#include "support/solution_check.h"

namespace presolve_test {

class PostsolveRecord {
 public:
  // Copies the matrix, bounds, shifts and costs of the full problem; every
  // item starts surviving (status 0), every scale factor at 1.
  explicit PostsolveRecord(const LpData& lp);

  // 1-based accessors: items (column j = j, row r = n + r), rows, columns.
  int& status(int item) { return status_[item - 1]; }
  double& lower(int item) { return lower_[item - 1]; }
  double& upper(int item) { return upper_[item - 1]; }
  double& rowLower(int r) { return lower_[n + r - 1]; }
  double& rowUpper(int r) { return upper_[n + r - 1]; }
  double& rowShift(int r) { return rowShift_[r - 1]; }
  double& cost(int j) { return cost_[j - 1]; }
  int& colRecord(int j) { return colRecord_[j - 1]; }
  double& scaleFactor(int item) { return scaleFactor_[item - 1]; }
  double& primal(int item) { return primal_[item - 1]; }
  double& rowDual(int r) { return rowDual_[r - 1]; }
  double& reducedCost(int j) { return reducedCost_[j - 1]; }
  double& storedValue(int j, int r);  // the stored entry of column j in row r

  // Pushes items on the elimination stack in removal order.
  void push(std::initializer_list<int> items) { stack_.insert(stack_.end(), items); }

  // The solver's answer for a surviving column / row; basic goes into the
  // status entry as the host does.
  void solvedColumn(int j, double value, double reducedCost, int basic);
  void solvedRow(int r, double dual, int basic);

  // For every surviving row with a finite lower bound, folds that bound into
  // the shift (as the host hands it over) and calls kt_pstsol.
  FullSolution run();

  int n, m;
  int scaled = 0;
  PresolveParams params{};
  std::vector<int> colStart_, rowIndex_, status_, colRecord_, stack_, basis_, stackPos_;
  std::vector<double> colValue_, lower_, upper_, rowShift_, cost_, scaleFactor_;
  std::vector<double> primal_, rowDual_, reducedCost_, rowActivity_, workValues_;
};

}  // namespace presolve_test

#endif
