// Tiny linear programs for the toolkit's tests, written densely.
#ifndef PRESOLVE_TESTS_E2E_DENSE_LP_H
#define PRESOLVE_TESTS_E2E_DENSE_LP_H

#include <vector>

#include "tools/toolkit/linear_program.h"

namespace presolve::toolkit {

// A program from dense rows: rows[r][j] (0 = no entry).
inline LinearProgram denseLp(const std::vector<std::vector<double>>& rows,
                             const std::vector<double>& rowLower,
                             const std::vector<double>& rowUpper, const std::vector<double>& cost,
                             const std::vector<double>& colLower,
                             const std::vector<double>& colUpper) {
  LinearProgram lp;
  lp.name = "tiny";
  // The sizes come from rowLower and cost, so rows must hold at least that many rows, each with an
  // entry for every cost.
  lp.numRows = static_cast<int>(rowLower.size());
  lp.numCols = static_cast<int>(cost.size());
  // colStart begins with 0 and gains the running entry count after each column, ending with
  // numCols + 1 values. Rows {1, 0} and {2, 3} give colStart {0, 2, 3}, rowIndex {0, 1, 1} and
  // value {1, 2, 3}.
  lp.colStart.assign(1, 0);
  for (int j = 0; j < lp.numCols; ++j) {
    for (int r = 0; r < lp.numRows; ++r) {
      if (rows[r][j] == 0.0) continue;
      lp.rowIndex.push_back(r);
      lp.value.push_back(rows[r][j]);
    }
    lp.colStart.push_back(static_cast<int>(lp.value.size()));
  }
  lp.rowLower = rowLower;
  lp.rowUpper = rowUpper;
  lp.cost = cost;
  lp.colLower = colLower;
  lp.colUpper = colUpper;
  return lp;
}

}  // namespace presolve::toolkit

#endif
