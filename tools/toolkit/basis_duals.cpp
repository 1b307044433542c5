// B^T y = c_B by triangular peeling and a dense LU of the nucleus.
#include "tools/toolkit/basis_duals.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace presolve::toolkit {
namespace {

// One equation per basic column, one unknown per row whose slack is not
// basic.  An equation reads the column's entries in lp; the rows' lists of
// equations are built here.
class BasisSystem {
 public:
  // Keeps references to lp and rowBasic, so both must outlive the system.
  BasisSystem(const LinearProgram& lp, const std::vector<char>& colBasic,
              const std::vector<char>& rowBasic)
      : lp_(lp), rowBasic_(rowBasic) {
    for (int j = 0; j < lp.numCols; ++j)
      if (colBasic[j]) eqCol_.push_back(j);
    const int m = lp.numRows;
    // Counting sort into row lists: counts go one slot up, so the running sum turns them into
    // start offsets. Counts 2, 0, 1 give rowStart_ 0, 2, 2, 3. Explicit zeros are skipped in both
    // passes, or the offsets would not match the fill.
    rowStart_.assign(static_cast<size_t>(m) + 1, 0);
    for (int j : eqCol_)
      for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
        if (lp.value[k] != 0.0) ++rowStart_[lp.rowIndex[k] + 1];
    for (int r = 0; r < m; ++r) rowStart_[r + 1] += rowStart_[r];
    rowEq_.resize(static_cast<size_t>(rowStart_[m]));
    std::vector<int> fill(rowStart_.begin(), rowStart_.end() - 1);
    for (int e = 0; e < static_cast<int>(eqCol_.size()); ++e) {
      const int j = eqCol_[e];
      for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
        if (lp.value[k] != 0.0) rowEq_[fill[lp.rowIndex[k]]++] = e;
    }
  }

  int numEquations() const { return static_cast<int>(eqCol_.size()); }

  // Orders the solve; false with a reason when the basis is singular or the
  // nucleus too large.
  bool analyse(int nucleusCap, std::string& reason) {
    const int m = lp_.numRows, neq = numEquations();
    // Unknown state: 0 active, 1 solved (or a basic slack: y_r = 0).
    std::vector<char> unknownDone(m, 0);
    std::vector<char> eqDone(neq, 0);
    std::vector<int> eqCount(neq, 0), unkCount(m, 0);
    for (int r = 0; r < m; ++r) {
      // A basic slack fixes y_r = 0, so the row is no unknown and its entries do not count towards
      // any equation.
      if (rowBasic_[r]) {
        unknownDone[r] = 1;
        continue;
      }
      unkCount[r] = rowStart_[r + 1] - rowStart_[r];
      for (int p = rowStart_[r]; p < rowStart_[r + 1]; ++p) ++eqCount[rowEq_[p]];
    }
    std::vector<int> eqQueue, unkQueue;
    // A count of 0 is queued as well, so that an empty equation is met below and reported as
    // singular.
    for (int e = 0; e < neq; ++e)
      if (eqCount[e] <= 1) eqQueue.push_back(e);
    for (int r = 0; r < m; ++r)
      if (!unknownDone[r] && unkCount[r] <= 1) unkQueue.push_back(r);

    auto singular = [&reason](const std::string& what) {
      reason = "the basis is singular (" + what + ")";
      return false;
    };
    // Example: column A has 2 in row 0 and cost 4; column B has 1 in row 0, 3 in row 1 and cost 8.
    // A has one unknown and is pivoted on row 0, which leaves B with row 1 only. The solve then
    // gives y_0 = 4 / 2 = 2 and y_1 = (8 - 1 * 2) / 3 = 2.
    while (!eqQueue.empty() || !unkQueue.empty()) {
      if (!eqQueue.empty()) {
        const int e = eqQueue.back();
        eqQueue.pop_back();
        // An equation is queued again when its count falls from 1 to 0, so entries already handled
        // are passed over.
        if (eqDone[e]) continue;
        if (eqCount[e] == 0) return singular("column " + lp_.colName(eqCol_[e]) + " is dependent");
        const int j = eqCol_[e];
        int row = -1;
        for (int k = lp_.colStart[j]; k < lp_.colStart[j + 1]; ++k)
          if (lp_.value[k] != 0.0 && !unknownDone[lp_.rowIndex[k]]) row = lp_.rowIndex[k];
        eqDone[e] = 1;
        unknownDone[row] = 1;
        forward_.emplace_back(e, row);
        // Only equation counts change: e had no other open unknown, so no open unknown loses an
        // equation.
        for (int p = rowStart_[row]; p < rowStart_[row + 1]; ++p) {
          const int f = rowEq_[p];
          if (!eqDone[f] && --eqCount[f] <= 1) eqQueue.push_back(f);
        }
        continue;
      }
      const int r = unkQueue.back();
      unkQueue.pop_back();
      if (unknownDone[r]) continue;
      if (unkCount[r] == 0) return singular("row " + lp_.rowName(r) + " has no basic column");
      int eq = -1;
      for (int p = rowStart_[r]; p < rowStart_[r + 1]; ++p)
        if (!eqDone[rowEq_[p]]) eq = rowEq_[p];
      eqDone[eq] = 1;
      unknownDone[r] = 1;
      // The unknown occurs in no other open equation, so this equation can wait until its other
      // unknowns are known.
      back_.emplace_back(eq, r);
      const int j = eqCol_[eq];
      // The mirror of the forward step: removing the equation lowers the counts of its other open
      // unknowns, while no other open equation held r.
      for (int k = lp_.colStart[j]; k < lp_.colStart[j + 1]; ++k) {
        const int s = lp_.rowIndex[k];
        if (lp_.value[k] != 0.0 && !unknownDone[s] && --unkCount[s] <= 1) unkQueue.push_back(s);
      }
    }
    for (int e = 0; e < neq; ++e)
      if (!eqDone[e]) nucleusEq_.push_back(e);
    for (int r = 0; r < m; ++r)
      if (!unknownDone[r]) nucleusUnknown_.push_back(r);
    // Each pivot removes one equation and one unknown, so the two sizes agree here if they agreed
    // at the start.
    if (nucleusEq_.size() != nucleusUnknown_.size()) return singular("the nucleus is not square");
    const int size = static_cast<int>(nucleusEq_.size());
    // Tested before factorNucleus allocates its size * size matrix.
    if (size > nucleusCap) {
      reason = "the nucleus of the basis has order " + std::to_string(size) +
               ", above the dense limit " + std::to_string(nucleusCap);
      return false;
    }
    return factorNucleus(reason);
  }

  // y with B^T y = rhs (rhs per equation).
  std::vector<double> solve(const std::vector<double>& rhs) const {
    // The zeros are needed: basic slacks keep them as their value, and unknowns not yet solved add
    // nothing to the sums over whole columns.
    std::vector<double> y(static_cast<size_t>(lp_.numRows), 0.0);
    for (const auto& [e, r] : forward_) y[r] = pivotSolve(e, r, rhs[e], y);
    const size_t p = nucleusEq_.size();
    if (p > 0) {
      // Nucleus equations hold, besides their own unknowns, only ones solved in the forward pass;
      // dot moves those to the right-hand side.
      std::vector<double> z(p);
      for (size_t i = 0; i < p; ++i) z[i] = rhs[nucleusEq_[i]] - dot(nucleusEq_[i], y);
      // Forward substitution with L (unit diagonal), rows permuted.
      for (size_t i = 0; i < p; ++i) std::swap(z[i], z[perm_[i]]);
      for (size_t i = 0; i < p; ++i) {
        double sum = z[i];
        for (size_t k = 0; k < i; ++k) sum -= lu_[i * p + k] * z[k];
        z[i] = sum;
      }
      // Back substitution with U, whose diagonal holds the pivots.
      for (size_t i = p; i-- > 0;) {
        double sum = z[i];
        for (size_t k = i + 1; k < p; ++k) sum -= lu_[i * p + k] * z[k];
        z[i] = sum / lu_[i * p + i];
      }
      for (size_t i = 0; i < p; ++i) y[nucleusUnknown_[i]] = z[i];
    }
    // Last peeled, first solved: a back equation may hold nucleus unknowns and those peeled after
    // it, but none peeled before it.
    for (size_t t = back_.size(); t-- > 0;) {
      const auto [e, r] = back_[t];
      y[r] = pivotSolve(e, r, rhs[e], y);
    }
    return y;
  }

  // rhs_e - a_e . y per equation, accumulated in long double.
  std::vector<double> residual(const std::vector<double>& rhs, const std::vector<double>& y) const {
    std::vector<double> res(eqCol_.size());
    for (size_t e = 0; e < eqCol_.size(); ++e) {
      const int j = eqCol_[e];
      // The terms nearly cancel once y is close, so the wider type keeps digits that the
      // refinement step relies on.
      long double sum = rhs[e];
      for (int k = lp_.colStart[j]; k < lp_.colStart[j + 1]; ++k)
        sum -= static_cast<long double>(lp_.value[k]) * y[lp_.rowIndex[k]];
      res[e] = static_cast<double>(sum);
    }
    return res;
  }

  int nucleusSize() const { return static_cast<int>(nucleusEq_.size()); }
  int column(int e) const { return eqCol_[e]; }

 private:
  double dot(int e, const std::vector<double>& y) const {
    const int j = eqCol_[e];
    double sum = 0.0;
    for (int k = lp_.colStart[j]; k < lp_.colStart[j + 1]; ++k)
      sum += lp_.value[k] * y[lp_.rowIndex[k]];
    return sum;
  }

  // Solves equation e for unknown r, every other unknown of e being known.
  double pivotSolve(int e, int r, double rhs, const std::vector<double>& y) const {
    const int j = eqCol_[e];
    double sum = rhs, pivot = 0.0;
    for (int k = lp_.colStart[j]; k < lp_.colStart[j + 1]; ++k) {
      if (lp_.rowIndex[k] == r)
        pivot = lp_.value[k];
      else
        sum -= lp_.value[k] * y[lp_.rowIndex[k]];
    }
    return sum / pivot;
  }

  // Dense LU with partial pivoting of the nucleus: row i is nucleus equation
  // i, column c nucleus unknown c.
  bool factorNucleus(std::string& reason) {
    const size_t p = nucleusEq_.size();
    if (p == 0) return true;
    // Rows left at -1 are solved by peeling or have a basic slack; their entries stay out of the
    // matrix.
    std::vector<int> position(static_cast<size_t>(lp_.numRows), -1);
    for (size_t c = 0; c < p; ++c) position[nucleusUnknown_[c]] = static_cast<int>(c);
    lu_.assign(p * p, 0.0);
    double largest = 0.0;
    for (size_t i = 0; i < p; ++i) {
      const int j = eqCol_[nucleusEq_[i]];
      for (int k = lp_.colStart[j]; k < lp_.colStart[j + 1]; ++k) {
        const int c = position[lp_.rowIndex[k]];
        if (c >= 0) {
          lu_[i * p + static_cast<size_t>(c)] = lp_.value[k];
          largest = std::max(largest, std::fabs(lp_.value[k]));
        }
      }
    }
    perm_.resize(p);
    for (size_t k = 0; k < p; ++k) {
      size_t best = k;
      for (size_t i = k + 1; i < p; ++i)
        if (std::fabs(lu_[i * p + k]) > std::fabs(lu_[best * p + k])) best = i;
      perm_[k] = best;
      const double pivot = lu_[best * p + k];
      // Relative to the largest nucleus entry: with 4 as the largest, a pivot must exceed 4e-13.
      // The negated comparison also rejects a NaN.
      if (!(std::fabs(pivot) > 1e-13 * largest)) {
        reason = "the basis is singular (dense nucleus of order " + std::to_string(p) + ")";
        return false;
      }
      // Swaps whole rows, including the multipliers already stored in L, so that solve can apply
      // all interchanges before it substitutes.
      if (best != k)
        for (size_t c = 0; c < p; ++c) std::swap(lu_[k * p + c], lu_[best * p + c]);
      for (size_t i = k + 1; i < p; ++i) {
        // The multiplier overwrites the entry it eliminates, so L and U share lu_.
        double& factor = lu_[i * p + k];
        if (factor == 0.0) continue;
        factor /= pivot;
        const double* pivotRow = &lu_[k * p];
        double* row = &lu_[i * p];
        for (size_t c = k + 1; c < p; ++c) row[c] -= factor * pivotRow[c];
      }
    }
    return true;
  }

  const LinearProgram& lp_;
  const std::vector<char>& rowBasic_;
  std::vector<int> eqCol_;                           // equation -> basic column
  std::vector<int> rowStart_, rowEq_;                // row -> equations holding it
  // forward_ is solved in the order stored, back_ in reverse.
  std::vector<std::pair<int, int>> forward_, back_;  // (equation, unknown) pivots
  std::vector<int> nucleusEq_, nucleusUnknown_;
  std::vector<double> lu_;    // row-major p x p
  // perm_[k] is the row swapped with row k at step k; the swaps must be replayed in order, as this
  // is not a permutation table.
  std::vector<size_t> perm_;  // row interchanges of the LU
};

}  // namespace

BasisDualsResult basisRowDuals(const LinearProgram& lp, const std::vector<char>& colBasic,
                               const std::vector<char>& rowBasic, int nucleusCap) {
  BasisDualsResult result;
  if (colBasic.size() != static_cast<size_t>(lp.numCols) ||
      rowBasic.size() != static_cast<size_t>(lp.numRows)) {
    result.reason = "the basis does not match the program's size";
    return result;
  }
  // This count makes the system square: with 5 rows and 2 basic slacks, 3 unknowns remain for 3
  // basic columns.
  const long basic = std::count_if(colBasic.begin(), colBasic.end(), [](char b) { return b; }) +
                     std::count_if(rowBasic.begin(), rowBasic.end(), [](char b) { return b; });
  if (basic != lp.numRows) {
    result.reason = "the basis has " + std::to_string(basic) + " basic items for " +
                    std::to_string(lp.numRows) + " rows";
    return result;
  }
  BasisSystem system(lp, colBasic, rowBasic);
  if (!system.analyse(nucleusCap, result.reason)) return result;
  result.nucleusSize = system.nucleusSize();
  std::vector<double> rhs(static_cast<size_t>(system.numEquations()));
  for (int e = 0; e < system.numEquations(); ++e) rhs[e] = lp.cost[system.column(e)];
  std::vector<double> y = system.solve(rhs);
  // One step of iterative refinement.
  const std::vector<double> correction = system.solve(system.residual(rhs, y));
  // Rows with a basic slack have a correction of 0, so their duals stay exactly 0.
  for (size_t r = 0; r < y.size(); ++r) y[r] += correction[r];
  for (double v : system.residual(rhs, y))
    result.residual = std::max(result.residual, std::fabs(v));
  // Peeling accepts any nonzero pivot, so a tiny one can overflow y; the maximum above skips a
  // NaN, hence the test on y itself. On failure rowDual stays empty.
  for (double v : y)
    if (!std::isfinite(v)) {
      result.reason = "the basis is numerically singular (non-finite duals)";
      return result;
    }
  result.rowDual = std::move(y);
  result.solved = true;
  return result;
}

}  // namespace presolve::toolkit
