// Reductions that run on the reduced LP between two library presolve calls,
// so that what they remove cascades into the next call.  Each round is one
// link of a chain: it removes rows and columns, may change row bounds,
// costs and the objective offset, and the entries, bounds and cost of a
// column that a substitution keeps, and records what postsolve needs
// to map a solution of its output back onto its input exactly (values, row
// duals, reduced costs and a basis).
#ifndef PRESOLVE_EXTENDED_EXTENDED_STAGE_H
#define PRESOLVE_EXTENDED_EXTENDED_STAGE_H

#include <cmath>
#include <string>
#include <vector>

#include "tools/toolkit/linear_program.h"

namespace presolve::extended {

using toolkit::LinearProgram;
using toolkit::LpSolution;

// One removal, undone in the reverse order of the removals.
struct Removal {
  enum Kind {
    // Column `col` fixed at `value` (one of its bounds): nonbasic there,
    // its reduced cost computed from the row duals and `cost`.
    kFixedColumn,
    // Column `col`, the only entry of equality row `row` (coefficient
    // `coef`, right-hand side `rhs`), taken as the row's slack: the row
    // became an inequality, `cost`/`coef` times the row moved into the
    // costs of the row's other columns.
    kEqualitySlack,
    // Row `row` removed: the bounds that other rows imply for its columns
    // keep its activity within its sides.  Basic, dual 0.
    kRedundantRow,
    // Equality row `row`, coef·x_col + keptCoef·x_kept = rhs, removed with
    // column `col` substituted out: x_kept took the bounds that x_col's
    // bounds (`lower`, `upper`) imply where they are tighter than its own
    // (`keptLower`, `keptUpper` are the bounds it was given), the cost
    // `cost`·keptCoef/coef less and new coefficients in x_col's other rows.
    kDoubletonEquation,
    // Equality row `row` (right-hand side `rhs`) removed with column `col`
    // (coefficient `coef`, bounds `lower`, `upper` implied by the rows)
    // substituted out of its other rows: x_col = (rhs - the row's other
    // terms)/coef.  Basic in postsolve, the row's dual from its reduced
    // cost of zero.
    kFreeColumnSubstitution,
  };
  Kind kind = kFixedColumn;
  int col = -1;  // column of the input LP
  int row = -1;
  double value = 0.0;               // kFixedColumn: the value it was fixed at
  double cost = 0.0;                // the column's cost when it was removed
  double coef = 0.0;                // kEqualitySlack: the column's coefficient in `row`
  double rhs = 0.0;                 // kEqualitySlack: the row's right-hand side
  double lower = 0.0, upper = 0.0;  // kEqualitySlack, kDoubletonEquation: the column's bounds
  // kDoubletonEquation: the kept column, its coefficient in `row` and its
  // cost before the substitution, the bounds it was given and whether
  // each came from `col`'s bounds.
  int kept = -1;
  double keptCoef = 0.0, keptCost = 0.0;
  double keptLower = 0.0, keptUpper = 0.0;
  bool lowerFromCol = false, upperFromCol = false;
  // kDoubletonEquation: the entries of `col` and `kept` (rows of the
  // input) when the substitution took place.
  std::vector<int> colRows, keptRows;
  std::vector<double> colValues, keptValues;
  // kFreeColumnSubstitution: `col`'s entries (rows of the input, `row`
  // among them) in colRows/colValues, and the row's other entries
  // (columns of the input) when the substitution took place.
  std::vector<int> rowCols;
  std::vector<double> rowValues;
};

// A column whose entries and bounds a substitution changed: the output
// takes them from here instead of the input.  Rows are rows of the input.
struct ColumnReplacement {
  double lower = 0.0, upper = 0.0;
  std::vector<int> rows;
  std::vector<double> values;
};

// The columns and rows of the input LP as the reductions of one round see
// them; columns are only marked removed.  The matrix of the input stays as
// it is: a column that a substitution changed gets a replacement, and the
// substitutions run last in a round, so the other reductions never see one
// (the row-wise copy and the input's columns are those before them).
struct WorkingLp {
  explicit WorkingLp(const LinearProgram& input);

  const LinearProgram& lp;  // matrix and integrality of the input
  std::vector<double> colLower, colUpper, cost, rowLower, rowUpper;
  double objOffset = 0.0;
  std::vector<char> removed;     // per column
  std::vector<char> rowRemoved;  // per row
  // Row-wise copy of the matrix: row r's entries are rowStart[r] ..
  // rowStart[r+1]-1 of rowCol and rowValue.
  std::vector<int> rowStart, rowCol;
  std::vector<double> rowValue;
  std::vector<int> rowCount;  // entries of columns not removed
  std::vector<Removal> removals;
  std::vector<int> replacementOf;  // per column: index into `replacements`, or -1
  std::vector<ColumnReplacement> replacements;

  bool isInteger(int j) const { return !lp.isInteger.empty() && lp.isInteger[j] != 0; }
  // A live row with equal finite sides.
  bool isEqualityRow(int r) const {
    return !rowRemoved[r] && rowLower[r] == rowUpper[r] && std::isfinite(rowLower[r]);
  }
  // Removes column j at `value`: row bounds and the offset take its part.
  void fixColumn(int j, double value);
};

// Counts of one round, for the summary line.
struct RoundCounts {
  int dominatedColumns = 0;  // fixed through another column that dominates them
  int signDominated = 0;     // fixed because their reduced cost has a known sign
  int equalitySlacks = 0;
  int redundantRows = 0;            // removed: implied column bounds keep them satisfied
  int redundantSides = 0;           // one side of a row dropped for the same reason
  int doubletonEquations = 0;       // removed with a column substituted out
  int parallelColumns = 0;          // fixed through a parallel column that is cheaper
  int freeColumnSubstitutions = 0;  // equality rows removed with an implied-free column
  int total() const {
    return dominatedColumns + signDominated + equalitySlacks + redundantRows + redundantSides +
           doubletonEquations + parallelColumns + freeColumnSubstitutions;
  }
};

// Whether a column that another one takes over from at equal cost (a
// tie: the column could stand anywhere between its bounds at an optimum)
// may be fixed at `bound`.  Not at a bound beyond 1e6 in magnitude: the
// other column then takes up the difference, and the objective cancels
// terms of that size (bounds of 1e11 beside values of 10 leave an optimum
// off by 20 that every measure but the objective calls optimal).  With a
// strict advantage in cost every optimum has the column at its bound, and
// any bound goes.
inline bool tieMayFixAt(double bound) { return std::fabs(bound) <= 1e6; }

// The reductions, each in its own source.  They append to `work.removals`.
void dropRedundantRows(WorkingLp& work, RoundCounts& counts);
void takeEqualitySlacks(WorkingLp& work, RoundCounts& counts);
void fixParallelColumns(WorkingLp& work, RoundCounts& counts);
void fixDominatedColumns(WorkingLp& work, RoundCounts& counts);
// The substitutions run last: they leave replacements that the others do
// not read (the second reads the first's).
void substituteDoubletonEquations(WorkingLp& work, RoundCounts& counts);
void substituteFreeColumns(WorkingLp& work, RoundCounts& counts);

// One round: the reductions on `input`, the smaller LP (rows as in the
// input, the columns not removed in their order) and the record.
class Link {
 public:
  // Runs the reductions; removed() is 0 when they found nothing, and then
  // output() is a copy of the input.
  explicit Link(const LinearProgram& input);

  const LinearProgram& output() const { return output_; }
  int removed() const { return counts_.total(); }
  const RoundCounts& counts() const { return counts_; }
  std::string summary() const;
  // Output column -> input column, output row -> input row.
  const std::vector<int>& colMap() const { return colMap_; }
  const std::vector<int>& rowMap() const { return rowMap_; }

  // Maps a solution of output() (values, row duals, reduced costs, basis)
  // onto the input LP; without a basis it gives none (the library call
  // before it derives one from the values).
  LpSolution recover(const LpSolution& reduced) const;

  size_t memoryBytes() const;

 private:
  // Adds column j at value x to the row activities and to `rowTerms`, the
  // rows' sums of |term|.
  void addColumn(int j, double x, LpSolution& full, std::vector<double>& rowTerms) const;
  void recoverDoubleton(const Removal& rm, bool haveBasis, LpSolution& full,
                        std::vector<double>& rowTerms) const;
  void recoverFreeColumn(const Removal& rm, bool haveBasis, LpSolution& full,
                         std::vector<double>& rowTerms) const;

  LinearProgram input_;  // matrix and costs of the input, for postsolve
  LinearProgram output_;
  std::vector<int> colMap_, rowMap_;
  std::vector<Removal> removals_;
  RoundCounts counts_;
};

}  // namespace presolve::extended

#endif
