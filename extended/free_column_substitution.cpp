// Implied-free column substitution: a column x_j in an equality row r,
// sum_k a_rk·x_k = c, whose bounds the rows and the other columns' bounds
// imply (or that has none), leaves as x_j = (c - sum_{k≠j} a_rk·x_k)/a_rj.
// In every other row i of x_j each column k of r takes the coefficient
// a_ik - a_ij·a_rk/a_rj (an entry where it was absent), the row's sides
// move by a_ij·c/a_rj, and k's cost by -c_j·a_rk/a_rj (the offset
// c_j·c/a_rj).  Row r and x_j go.  Since x_j's bounds hold whatever the
// other columns do within theirs, dropping them changes nothing, and the
// reduced LP is the original one with x_j eliminated.
//
// Unlike the library's elimination, which is kept or withdrawn as a whole,
// each substitution is measured before it is made: the nonzeros it adds
// (entries of r's columns in x_j's rows where they had none) less those it
// removes (row r, column j, and entries that cancel) must not exceed a
// small budget.  The candidates are looked at shortest row first, and a row
// that a substitution changed is looked at again, so substitutions cascade
// within the round.  All work is bounded by a multiple of the nonzeros.
//
// Postsolve: x_j from row r, basic; the row's dual makes x_j's reduced cost
// zero, which leaves the reduced costs of r's other columns as the solver
// gave them (their cost and entries moved by the same multiple of x_j's);
// row r is nonbasic.
#include <algorithm>
#include <cmath>
#include <utility>

#include "extended/extended_stage.h"

namespace presolve::extended {

namespace {

// A pivot below this fraction of its row's largest entry is refused.
constexpr double kPivotRatio = 1e-2;
// Rows and columns longer than this are not substituted through.
constexpr int kMaxRowLength = 24;
constexpr int kMaxColumnLength = 24;
// Rows longer than this are not read to prove a column implied free.
constexpr int kMaxImplyingRowLength = 400;
// A new coefficient this small against the terms it came from is an exact
// cancellation; between this and kCancelRefuse the substitution is refused.
constexpr double kCancelZero = 1e-12;
constexpr double kCancelRefuse = 1e-6;
constexpr double kMaxCoefficient = 1e7;
// A row where an entry cancels keeps at least this fraction of the
// cancelled terms' magnitude in its other entries.
constexpr double kRowScaleKept = 1e-3;
// Nonzeros one substitution may add (net of what it removes).
constexpr int kFillBudget = 0;
// Implied-free columns of one row planned at most.
constexpr int kMaxTries = 3;
// Entries read over the whole pass, per nonzero of the input.
constexpr double kWorkPerNonzero = 40.0;

using Entry = std::pair<int, double>;  // (row or column, value)

bool closeTo(double a, double b) {
  return std::isfinite(b) && std::fabs(a - b) <= 1e-9 * (1.0 + std::fabs(b));
}

// The matrix as the substitutions leave it, by columns and by rows, with
// the same entries in both.
struct Matrix {
  std::vector<std::vector<Entry>> cols, rows;

  static void erase(std::vector<Entry>& list, int index) {
    for (size_t p = 0; p < list.size(); ++p)
      if (list[p].first == index) {
        list[p] = list.back();
        list.pop_back();
        return;
      }
  }
  static void set(std::vector<Entry>& list, int index, double value) {
    for (Entry& e : list)
      if (e.first == index) {
        e.second = value;
        return;
      }
    list.emplace_back(index, value);
  }
};

// One planned change: row i, column k, its new value (0: the entry goes).
struct Change {
  int row, col;
  double value;
};

class Substitution {
 public:
  Substitution(WorkingLp& work, RoundCounts& counts) : work_(work), counts_(counts) {
    const LinearProgram& lp = work.lp;
    const int m = lp.numRows, n = lp.numCols;
    matrix_.cols.resize(static_cast<size_t>(n));
    matrix_.rows.resize(static_cast<size_t>(m));
    if (work.replacementOf.empty()) work.replacementOf.assign(static_cast<size_t>(n), -1);
    for (int j = 0; j < n; ++j) {
      if (work.removed[j]) continue;
      std::vector<Entry>& col = matrix_.cols[j];
      const int at = work.replacementOf[j];
      if (at >= 0) {
        const ColumnReplacement& column = work.replacements[static_cast<size_t>(at)];
        for (size_t e = 0; e < column.rows.size(); ++e)
          if (!work.rowRemoved[column.rows[e]]) col.emplace_back(column.rows[e], column.values[e]);
      } else {
        for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
          if (!work.rowRemoved[lp.rowIndex[p]]) col.emplace_back(lp.rowIndex[p], lp.value[p]);
      }
      for (const Entry& e : col) matrix_.rows[e.first].emplace_back(j, e.second);
    }
    rowPos_.assign(static_cast<size_t>(n), -1);
    inRow_.assign(static_cast<size_t>(n), 0);
    changed_.assign(static_cast<size_t>(n), 0);
    workLeft_ = kWorkPerNonzero * static_cast<double>(lp.value.size()) + 1e5;
  }

  void run();

 private:
  bool impliedFree(int j);
  bool plan(int r, int j, std::vector<Change>& changes, int& netFill);
  void apply(int r, int j, const std::vector<Change>& changes);
  void writeBack();

  WorkingLp& work_;
  RoundCounts& counts_;
  Matrix matrix_;
  std::vector<int> rowPos_;    // per column: its position in the row scattered, or -1
  std::vector<char> inRow_;    // per column: an entry of the pivot row planned through
  std::vector<char> changed_;  // per column: its entries changed
  double workLeft_;
};

// Whether x_j's bounds are implied: each finite bound by one of its rows,
// through the other columns' bounds.
bool Substitution::impliedFree(int j) {
  const double lower = work_.colLower[j], upper = work_.colUpper[j];
  bool lowerImplied = !std::isfinite(lower), upperImplied = !std::isfinite(upper);
  for (const auto& [i, aij] : matrix_.cols[j]) {
    if (lowerImplied && upperImplied) break;
    const std::vector<Entry>& row = matrix_.rows[i];
    if (static_cast<int>(row.size()) > kMaxImplyingRowLength) continue;
    const double rowLower = work_.rowLower[i], rowUpper = work_.rowUpper[i];
    workLeft_ -= static_cast<double>(row.size());
    // Activity bounds of the row's other entries; infinite parts counted.
    double minAct = 0.0, maxAct = 0.0;
    int minInf = 0, maxInf = 0;
    for (const auto& [k, a] : row) {
      if (k == j) continue;
      const double lo = work_.colLower[k], up = work_.colUpper[k];
      const double forMin = a > 0 ? lo : up, forMax = a > 0 ? up : lo;
      if (std::isfinite(forMin))
        minAct += a * forMin;
      else
        ++minInf;
      if (std::isfinite(forMax))
        maxAct += a * forMax;
      else
        ++maxInf;
    }
    // a·x_j >= rowLower - maxAct and a·x_j <= rowUpper - minAct.
    double impliedLower = -toolkit::kInfinity, impliedUpper = toolkit::kInfinity;
    if (std::isfinite(rowLower) && maxInf == 0) {
      const double bound = (rowLower - maxAct) / aij;
      (aij > 0 ? impliedLower : impliedUpper) = bound;
    }
    if (std::isfinite(rowUpper) && minInf == 0) {
      const double bound = (rowUpper - minAct) / aij;
      (aij > 0 ? impliedUpper : impliedLower) = bound;
    }
    if (!lowerImplied && (impliedLower >= lower || closeTo(impliedLower, lower)))
      lowerImplied = true;
    if (!upperImplied && (impliedUpper <= upper || closeTo(impliedUpper, upper)))
      upperImplied = true;
  }
  return lowerImplied && upperImplied;
}

// The changes that substituting x_j out through row r makes, whether they
// are sound, and the nonzeros they add less those they remove.
bool Substitution::plan(int r, int j, std::vector<Change>& changes, int& netFill) {
  changes.clear();
  const std::vector<Entry>& rowR = matrix_.rows[r];
  double arj = 0.0;
  for (const auto& [k, a] : rowR)
    if (k == j) arj = a;
  netFill = -static_cast<int>(rowR.size() + matrix_.cols[j].size() - 1);
  for (const auto& [k, a] : rowR) inRow_[k] = 1;
  bool sound = true;
  for (const auto& [i, aij] : matrix_.cols[j]) {
    if (i == r) continue;
    const std::vector<Entry>& row = matrix_.rows[i];
    workLeft_ -= static_cast<double>(row.size() + rowR.size());
    for (size_t p = 0; p < row.size(); ++p) rowPos_[row[p].first] = static_cast<int>(p);
    const double factor = aij / arj;
    const size_t first = changes.size();
    bool cancelled = false;
    double cancelledScale = 0.0;
    for (const auto& [k, ark] : rowR) {
      if (k == j) continue;
      const int at = rowPos_[k];
      const double old = at >= 0 ? row[at].second : 0.0, shift = factor * ark;
      double value = old - shift;
      const double scale = std::max(std::fabs(old), std::fabs(shift));
      if (std::fabs(value) <= kCancelZero * scale) {
        value = 0.0;
        cancelled = true;
        cancelledScale = std::max(cancelledScale, scale);
      } else if (std::fabs(value) < kCancelRefuse * scale || std::fabs(value) > kMaxCoefficient) {
        sound = false;
        break;
      }
      if (at < 0)
        ++netFill;
      else if (value == 0.0)
        --netFill;
      changes.push_back(Change{i, k, value});
    }
    if (sound && cancelled) {
      // What is left of the row must keep the scale of what cancelled:
      // its sides would otherwise be rounding of differences of much
      // larger numbers.
      double left = 0.0;
      for (const auto& [k, a] : row)
        if (k != j && !inRow_[k]) left = std::max(left, std::fabs(a));
      for (size_t c = first; c < changes.size(); ++c)
        left = std::max(left, std::fabs(changes[c].value));
      if (left < kRowScaleKept * cancelledScale) sound = false;
    }
    for (const Entry& e : row) rowPos_[e.first] = -1;
    if (!sound) break;
  }
  for (const auto& [k, a] : rowR) inRow_[k] = 0;
  return sound;
}

void Substitution::apply(int r, int j, const std::vector<Change>& changes) {
  std::vector<Entry> rowR = matrix_.rows[r];
  std::vector<Entry> colJ = matrix_.cols[j];
  double arj = 0.0;
  for (const auto& [k, a] : rowR)
    if (k == j) arj = a;
  const double c = work_.rowLower[r];

  Removal removal;
  removal.kind = Removal::kFreeColumnSubstitution;
  removal.col = j;
  removal.row = r;
  removal.cost = work_.cost[j];
  removal.coef = arj;
  removal.rhs = c;
  removal.lower = work_.colLower[j];
  removal.upper = work_.colUpper[j];
  for (const auto& [i, a] : colJ) {
    removal.colRows.push_back(i);
    removal.colValues.push_back(a);
  }
  for (const auto& [k, a] : rowR) {
    if (k == j) continue;
    removal.rowCols.push_back(k);
    removal.rowValues.push_back(a);
  }
  work_.removals.push_back(std::move(removal));

  // Sides of x_j's other rows, costs and the offset.
  for (const auto& [i, aij] : colJ) {
    if (i == r) continue;
    const double shift = aij * c / arj;
    for (double* side : {&work_.rowLower[i], &work_.rowUpper[i]})
      if (std::isfinite(*side)) {
        const double moved = *side - shift;
        *side = std::fabs(moved) <= kCancelZero * std::max(std::fabs(*side), std::fabs(shift))
                    ? 0.0
                    : moved;
      }
  }
  const double cj = work_.cost[j];
  if (cj != 0.0) {
    work_.objOffset += cj * c / arj;
    for (const auto& [k, ark] : rowR)
      if (k != j) work_.cost[k] -= cj * ark / arj;
  }

  // Entries: x_j leaves its rows, row r its columns, then the changes.
  for (const auto& [i, a] : colJ) Matrix::erase(matrix_.rows[i], j);
  matrix_.cols[j].clear();
  for (const auto& [k, a] : rowR) {
    if (k == j) continue;
    Matrix::erase(matrix_.cols[k], r);
    changed_[k] = 1;
  }
  matrix_.rows[r].clear();
  for (const Change& ch : changes) {
    if (ch.value == 0.0) {
      Matrix::erase(matrix_.rows[ch.row], ch.col);
      Matrix::erase(matrix_.cols[ch.col], ch.row);
    } else {
      Matrix::set(matrix_.rows[ch.row], ch.col, ch.value);
      Matrix::set(matrix_.cols[ch.col], ch.row, ch.value);
    }
  }
  work_.removed[j] = 1;
  work_.rowRemoved[r] = 1;
  ++counts_.freeColumnSubstitutions;
}

void Substitution::run() {
  const int m = work_.lp.numRows;
  // Equality rows, shortest first; a row a substitution changed is looked
  // at again (pushed on top).
  std::vector<int> order;
  for (int r = 0; r < m; ++r) {
    if (work_.rowRemoved[r] || work_.rowLower[r] != work_.rowUpper[r] ||
        !std::isfinite(work_.rowLower[r]))
      continue;
    const int len = static_cast<int>(matrix_.rows[r].size());
    if (len >= 2 && len <= kMaxRowLength) order.push_back(r);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return matrix_.rows[a].size() > matrix_.rows[b].size(); });
  std::vector<int>& pending = order;  // the next row on top
  std::vector<char> isPending(static_cast<size_t>(m), 0);
  for (const int r : pending) isPending[r] = 1;
  std::vector<Change> changes, best;
  std::vector<std::pair<long, int>> candidates;
  bool any = false;
  while (!pending.empty() && workLeft_ > 0) {
    const int r = pending.back();
    pending.pop_back();
    isPending[r] = 0;
    if (work_.rowRemoved[r]) continue;
    const std::vector<Entry>& rowR = matrix_.rows[r];
    const int len = static_cast<int>(rowR.size());
    if (len < 2 || len > kMaxRowLength) continue;
    double largest = 0.0;
    for (const auto& [k, a] : rowR) largest = std::max(largest, std::fabs(a));
    // Columns of r that may go, by the fill they could make at most.
    candidates.clear();
    for (const auto& [j, a] : rowR) {
      if (work_.isInteger(j) || std::fabs(a) < kPivotRatio * largest) continue;
      const int colLen = static_cast<int>(matrix_.cols[j].size());
      // Column singletons are the library's (its next call takes them).
      if (colLen < 2 || colLen > kMaxColumnLength) continue;
      candidates.emplace_back(static_cast<long>(len - 1) * (colLen - 1), j);
    }
    std::sort(candidates.begin(), candidates.end());
    // The few with the least Markowitz count are planned; the one that
    // fills least within the budget goes.
    int chosen = -1, bestFill = 0, tries = 0;
    for (const auto& [markowitz, j] : candidates) {
      if (tries == kMaxTries) break;
      if (!impliedFree(j)) continue;
      ++tries;
      int netFill = 0;
      if (!plan(r, j, changes, netFill) || netFill > kFillBudget) continue;
      if (chosen < 0 || netFill < bestFill) {
        chosen = j;
        bestFill = netFill;
        best.swap(changes);
      }
    }
    if (chosen < 0) continue;
    // Rows whose entries change may allow another substitution.
    std::vector<int> touched;
    for (const auto& [i, a] : matrix_.cols[chosen])
      if (i != r) touched.push_back(i);
    apply(r, chosen, best);
    any = true;
    for (const int i : touched) {
      if (isPending[i] || work_.rowRemoved[i] || work_.rowLower[i] != work_.rowUpper[i]) continue;
      const int l = static_cast<int>(matrix_.rows[i].size());
      if (l < 2 || l > kMaxRowLength) continue;
      isPending[i] = 1;
      pending.push_back(i);
    }
  }
  if (any) writeBack();
}

// Every column whose entries changed takes a replacement with them; the
// rows' counts follow the matrix.
void Substitution::writeBack() {
  const int m = work_.lp.numRows, n = work_.lp.numCols;
  for (int k = 0; k < n; ++k) {
    if (!changed_[k] || work_.removed[k]) continue;
    ColumnReplacement replacement;
    replacement.lower = work_.colLower[k];
    replacement.upper = work_.colUpper[k];
    for (const auto& [i, a] : matrix_.cols[k]) {
      replacement.rows.push_back(i);
      replacement.values.push_back(a);
    }
    if (work_.replacementOf[k] >= 0) {
      work_.replacements[static_cast<size_t>(work_.replacementOf[k])] = std::move(replacement);
    } else {
      work_.replacementOf[k] = static_cast<int>(work_.replacements.size());
      work_.replacements.push_back(std::move(replacement));
    }
  }
  for (int i = 0; i < m; ++i)
    work_.rowCount[i] = work_.rowRemoved[i] ? 0 : static_cast<int>(matrix_.rows[i].size());
}

}  // namespace

void substituteFreeColumns(WorkingLp& work, RoundCounts& counts) {
  Substitution(work, counts).run();
}

}  // namespace presolve::extended
