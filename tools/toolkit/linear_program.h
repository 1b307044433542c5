// The ordinary linear program that the toolkit passes around: 0-based,
// column-wise sparse matrix, infinite bounds as +-infinity.
#ifndef PRESOLVE_TOOLS_LINEAR_PROGRAM_H
#define PRESOLVE_TOOLS_LINEAR_PROGRAM_H

#include <limits>
#include <string>
#include <vector>

namespace presolve::toolkit {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// minimise   cost . x + objOffset
// subject to rowLower[r] <= sum_j a_rj x_j <= rowUpper[r]
//            colLower[j] <= x_j <= colUpper[j]
// Column j's entries are positions colStart[j] .. colStart[j+1]-1 of
// rowIndex and value.  Infinite bounds are -kInfinity / +kInfinity.
// A model read with OBJSENSE MAX is stored as the equivalent minimisation
// (costs and offset negated) with maximize set; every objective, dual and
// reduced cost of the toolkit refers to the minimisation form.
struct LinearProgram {
  std::string name;
  int numRows = 0;
  int numCols = 0;
  std::vector<int> colStart{0};  // numCols + 1 entries
  std::vector<int> rowIndex;
  std::vector<double> value;
  std::vector<double> colLower, colUpper, cost;  // numCols each
  std::vector<double> rowLower, rowUpper;        // numRows each
  double objOffset = 0.0;
  bool maximize = false;
  std::vector<char> isInteger;        // empty, or numCols marks (nonzero: integer)
  std::vector<std::string> colNames;  // empty, or numCols names
  std::vector<std::string> rowNames;  // empty, or numRows names

  long numNonzeros() const { return static_cast<long>(value.size()); }
  std::string colName(int j) const;
  std::string rowName(int r) const;
};

// A solution of a linear program in the sign conventions of the toolkit:
//  - rowActivity[r] = sum_j a_rj x_j;
//  - rowDual[r] = y_r, the multiplier of row r in the Lagrangian
//    cost.x - y.(A x - activity); for a minimisation y_r >= 0 when row r sits
//    at its lower bound and y_r <= 0 at its upper bound;
//  - reducedCost[j] = d_j = cost_j - sum_r a_rj y_r; d_j >= 0 at a lower
//    bound, d_j <= 0 at an upper bound, 0 for a basic column;
//  - colBasic / rowBasic: 1 basic, 0 nonbasic; empty when no basis is known.
struct LpSolution {
  std::vector<double> colValue;
  std::vector<double> rowActivity;
  std::vector<double> rowDual;
  std::vector<double> reducedCost;
  std::vector<char> colBasic;
  std::vector<char> rowBasic;
};

// Throws std::invalid_argument with a clear message when the program is not
// well formed: mismatched lengths, index out of range, repeated entry,
// NaN or infinite data, lower bound above upper bound.
void validateLinearProgram(const LinearProgram& lp);

// Computes A x for the program's matrix.
std::vector<double> rowActivities(const LinearProgram& lp, const std::vector<double>& x);

// cost . x + objOffset.
double objectiveValue(const LinearProgram& lp, const std::vector<double>& x);

}  // namespace presolve::toolkit

#endif
