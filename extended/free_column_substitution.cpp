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
// removes (row r, column j, and entries that cancel) must leave the matrix
// smaller.  The rows are taken by their least Markowitz count, (row length
// - 1)·(column length - 1) over the columns that may go, and a row that a
// substitution changed goes back with its new count, so substitutions
// cascade within the round.  Rows and columns are capped in length, each
// row plans at most a few columns, and all work is bounded by a multiple
// of the nonzeros.
//
// Postsolve: x_j from row r, basic; the row's dual makes x_j's reduced cost
// zero, which leaves the reduced costs of r's other columns as the solver
// gave them (their cost and entries moved by the same multiple of x_j's);
// row r is nonbasic.
#include <algorithm>
#include <cmath>
#include <functional>
#include <queue>
#include <tuple>
#include <utility>

#include "extended/extended_stage.h"

namespace presolve::extended {

namespace {

// A pivot below this fraction of its row's largest entry is refused.
constexpr double kPivotRatio = 1e-2;
// Rows and columns longer than this are not substituted through.
constexpr int kMaxRowLength = 128;
constexpr int kMaxColumnLength = 32;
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
// Entries of the pivot row or column below this fraction of the pivot are
// refused.
constexpr double kEntryRatio = 1e-4;
// A row takes at most this multiple of the pivot row: x_j's entries above
// this multiple of the pivot are refused.
constexpr double kMaxMultiplier = 1e3;
// A nonzero row side below this fraction of its shift is refused.
constexpr double kSideKept = 1e-6;
// Nonzeros one substitution may add, net of what it removes: each one must
// remove at least one.  On Netlib this removed more in the end than
// allowing none (0) or a few (1, 2, 5): the next library call does better
// on what a substitution that fills in would have changed.
constexpr int kFillBudget = -1;
// Implied-free columns of one row planned at most.
constexpr int kMaxTries = 3;
// Entries read over the whole pass, per nonzero of the input.
constexpr double kWorkPerNonzero = 40.0;

using Entry = std::pair<int, double>;  // (row or column, value)

// Lists of entries, one per row or per column, in one pool: a list that
// outgrows its room moves to the end of the pool with twice as much.  (A
// vector per list cost more to build and free on large models than the
// whole pass otherwise.)
class Lists {
 public:
  // A list's entries; valid until an entry is added to any list.
  class Ref {
   public:
    Ref(const Lists& lists, int i) : lists_(&lists), i_(i) {}
    const Entry* begin() const { return lists_->pool_.data() + lists_->start_[i_]; }
    const Entry* end() const { return begin() + lists_->len_[i_]; }
    size_t size() const { return static_cast<size_t>(lists_->len_[i_]); }
    const Entry& operator[](size_t p) const { return begin()[p]; }

   private:
    const Lists* lists_;
    int i_;
  };

  // Room for counts[i] entries in list i, and some more.
  void init(const std::vector<int>& counts) {
    const size_t lists = counts.size();
    start_.resize(lists);
    len_.assign(lists, 0);
    cap_.resize(lists);
    size_t total = 0;
    for (size_t i = 0; i < lists; ++i) {
      start_[i] = total;
      cap_[i] = counts[i] + counts[i] / 4 + 1;
      total += static_cast<size_t>(cap_[i]);
    }
    pool_.resize(total);
  }
  Ref operator[](int i) const { return Ref(*this, i); }
  Entry& at(int i, size_t p) { return pool_[start_[i] + p]; }
  void push(int i, int index, double value) {
    if (len_[i] == cap_[i]) {
      const size_t moved = pool_.size();
      const int room = 2 * cap_[i] + 4;
      pool_.resize(moved + static_cast<size_t>(room));
      std::copy(pool_.begin() + static_cast<long>(start_[i]),
                pool_.begin() + static_cast<long>(start_[i]) + len_[i],
                pool_.begin() + static_cast<long>(moved));
      start_[i] = moved;
      cap_[i] = room;
    }
    pool_[start_[i] + static_cast<size_t>(len_[i]++)] = Entry(index, value);
  }
  void erase(int i, int index) {
    Entry* first = pool_.data() + start_[i];
    for (int p = 0; p < len_[i]; ++p)
      if (first[p].first == index) {
        first[p] = first[--len_[i]];
        return;
      }
  }
  void clear(int i) { len_[i] = 0; }
  // Drops the entries whose value is 0.
  void dropZeros(int i) {
    Entry* first = pool_.data() + start_[i];
    int kept = 0;
    for (int p = 0; p < len_[i]; ++p)
      if (first[p].second != 0.0) first[kept++] = first[p];
    len_[i] = kept;
  }

 private:
  std::vector<Entry> pool_;
  std::vector<size_t> start_;
  std::vector<int> len_, cap_;
};

// The matrix as the substitutions leave it, by columns and by rows, with
// the same entries in both.
struct Matrix {
  Lists cols, rows;
};

// One planned change: row i, column k, its new value (0: the entry goes).
struct Change {
  int row, col;
  double value;
};

// Visits column j's live entries (rows not removed): its replacement's or
// the input's.
template <typename Visit>
void forEachEntry(const WorkingLp& work, int j, Visit&& visit) {
  const int at = work.replacementOf[j];
  if (at >= 0) {
    const ColumnReplacement& column = work.replacements[static_cast<size_t>(at)];
    for (size_t e = 0; e < column.rows.size(); ++e)
      if (!work.rowRemoved[column.rows[e]]) visit(column.rows[e], column.values[e]);
  } else {
    const LinearProgram& lp = work.lp;
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p)
      if (!work.rowRemoved[lp.rowIndex[p]]) visit(lp.rowIndex[p], lp.value[p]);
  }
}

class Substitution {
 public:
  // colCount, rowCount: the live entries of each column and row.
  Substitution(WorkingLp& work, RoundCounts& counts, const std::vector<int>& colCount,
               const std::vector<int>& rowCount)
      : work_(work), counts_(counts) {
    const LinearProgram& lp = work.lp;
    const int m = lp.numRows, n = lp.numCols;
    matrix_.cols.init(colCount);
    matrix_.rows.init(rowCount);
    minAct_.assign(static_cast<size_t>(m), 0.0);
    maxAct_.assign(static_cast<size_t>(m), 0.0);
    minInf_.assign(static_cast<size_t>(m), 0);
    maxInf_.assign(static_cast<size_t>(m), 0);
    // The rows' activity bounds take their entries in the order of the
    // row lists (by column), as the lists are filled.
    for (int j = 0; j < n; ++j)
      if (!work.removed[j])
        forEachEntry(work, j, [&](int i, double a) {
          matrix_.cols.push(j, i, a);
          matrix_.rows.push(i, j, a);
          account(i, j, a, 1);
        });
    inRow_.assign(static_cast<size_t>(n), 0);
    inCol_.assign(static_cast<size_t>(m), 0);
    colPos_.assign(static_cast<size_t>(n), -1);
    rowPos_.assign(static_cast<size_t>(m), -1);
    changed_.assign(static_cast<size_t>(n), 0);
    workLeft_ = kWorkPerNonzero * static_cast<double>(lp.value.size()) + 1e5;
  }

  void run();

 private:
  bool refresh(int j);
  long markowitz(int r) const;
  void account(int i, int k, double a, int sign);
  void impliedBounds(int i, int j, double aij, bool exact, double& impliedLower,
                     double& impliedUpper);
  bool impliedFree(int j);
  bool plan(int r, int j, std::vector<Change>& changes, int& netFill);
  void apply(int r, int j, const std::vector<Change>& changes);
  void writeBack();

  WorkingLp& work_;
  RoundCounts& counts_;
  Matrix matrix_;
  // Per column: 1 + its place in the pivot row being planned, or 0; per
  // row: 1 + its place in the pivot column, or 0.
  std::vector<int> inRow_, inCol_;
  // Scratch positions: per column in a row, per row in a column; -1.
  std::vector<int> colPos_, rowPos_;
  std::vector<double> old_;
  // Per row: activity bounds over its entries' finite bound parts, and the
  // number of infinite ones.
  std::vector<double> minAct_, maxAct_;
  std::vector<int> minInf_, maxInf_;
  std::vector<char> changed_;  // per column: its entries changed
  std::vector<char> free_;     // per column: it may go (refresh)
  std::vector<int> seen_;      // per column: a stamp
  // apply's copies of the pivot row and column, and its changes by column.
  std::vector<Entry> rowR_, colJ_;
  std::vector<Change> byColumn_;
  double workLeft_;
};

// Adds (sign 1) or takes away (sign -1) the part of entry a of column k in
// row i's activity bounds.
void Substitution::account(int i, int k, double a, int sign) {
  const double lo = work_.colLower[k], up = work_.colUpper[k];
  const double forMin = a > 0 ? lo : up, forMax = a > 0 ? up : lo;
  if (std::isfinite(forMin))
    minAct_[i] += sign * a * forMin;
  else
    minInf_[i] += sign;
  if (std::isfinite(forMax))
    maxAct_[i] += sign * a * forMax;
  else
    maxInf_[i] += sign;
}

// The bounds on x_j (entry aij in row i) that row i implies through the
// other columns' bounds; `exact` sums the row afresh instead of taking the
// running activity bounds, which collect rounding as entries change.
void Substitution::impliedBounds(int i, int j, double aij, bool exact, double& impliedLower,
                                 double& impliedUpper) {
  double minAct = 0.0, maxAct = 0.0;
  int minInf = 0, maxInf = 0;
  if (exact) {
    const Lists::Ref row = matrix_.rows[i];
    workLeft_ -= static_cast<double>(row.size());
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
  } else {
    const double lo = work_.colLower[j], up = work_.colUpper[j];
    const double forMin = aij > 0 ? lo : up, forMax = aij > 0 ? up : lo;
    minAct = minAct_[i] - (std::isfinite(forMin) ? aij * forMin : 0.0);
    maxAct = maxAct_[i] - (std::isfinite(forMax) ? aij * forMax : 0.0);
    minInf = minInf_[i] - (std::isfinite(forMin) ? 0 : 1);
    maxInf = maxInf_[i] - (std::isfinite(forMax) ? 0 : 1);
  }
  // aij·x_j >= rowLower - maxAct and aij·x_j <= rowUpper - minAct.
  impliedLower = -toolkit::kInfinity;
  impliedUpper = toolkit::kInfinity;
  const double rowLower = work_.rowLower[i], rowUpper = work_.rowUpper[i];
  if (std::isfinite(rowLower) && maxInf == 0)
    (aij > 0 ? impliedLower : impliedUpper) = (rowLower - maxAct) / aij;
  if (std::isfinite(rowUpper) && minInf == 0)
    (aij > 0 ? impliedUpper : impliedLower) = (rowUpper - minAct) / aij;
}

// Whether x_j's bounds are implied: each finite bound by one of its rows,
// through the other columns' bounds.  The running activity bounds pick the
// rows, a fresh sum confirms.
bool Substitution::impliedFree(int j) {
  const double lower = work_.colLower[j], upper = work_.colUpper[j];
  bool lowerImplied = !std::isfinite(lower), upperImplied = !std::isfinite(upper);
  // Strictly: a bound dropped because a row implies it to within a
  // tolerance relaxes the program by that much, and a program infeasible
  // by less (CPLEX2 of the infeasible set) became feasible.
  auto holdsLower = [lower](double implied) { return implied >= lower; };
  auto holdsUpper = [upper](double implied) { return implied <= upper; };
  workLeft_ -= static_cast<double>(matrix_.cols[j].size());
  for (const auto& [i, aij] : matrix_.cols[j]) {
    if (lowerImplied && upperImplied) break;
    double impliedLower, impliedUpper;
    impliedBounds(i, j, aij, false, impliedLower, impliedUpper);
    // A margin for the rounding the running sums collect.
    const bool lowerHere = !lowerImplied && impliedLower > -toolkit::kInfinity &&
                           impliedLower >= lower - 1e-6 * (1.0 + std::fabs(lower));
    const bool upperHere = !upperImplied && impliedUpper < toolkit::kInfinity &&
                           impliedUpper <= upper + 1e-6 * (1.0 + std::fabs(upper));
    if (!lowerHere && !upperHere) continue;
    if (static_cast<int>(matrix_.rows[i].size()) > kMaxImplyingRowLength) continue;
    impliedBounds(i, j, aij, true, impliedLower, impliedUpper);
    if (lowerHere && holdsLower(impliedLower)) lowerImplied = true;
    if (upperHere && holdsUpper(impliedUpper)) upperImplied = true;
  }
  return lowerImplied && upperImplied;
}

// The changes that substituting x_j out through row r makes, whether they
// are sound, and the nonzeros they add less those they remove.  The
// entries that x_j's rows already have in r's columns are read by rows or
// by columns, whichever is shorter.
bool Substitution::plan(int r, int j, std::vector<Change>& changes, int& netFill) {
  changes.clear();
  const Lists::Ref rowR = matrix_.rows[r];
  const Lists::Ref colJ = matrix_.cols[j];
  double arj = 0.0;
  long byRows = 0, byCols = 0;
  for (const auto& [i, a] : colJ)
    if (i != r) byRows += static_cast<long>(matrix_.rows[i].size());
  for (const auto& [k, a] : rowR)
    if (k == j)
      arj = a;
    else
      byCols += static_cast<long>(matrix_.cols[k].size());
  // A row side far smaller than what the substitution moves it by would
  // live on only in the last digits of the moved side, below a solver's
  // tolerance (CPLEX2 of the infeasible set, infeasible by a side of 1e-7,
  // became feasible when a side of 1 was added to it).
  const double rhs = work_.rowLower[r];
  for (const auto& [i, aij] : colJ) {
    if (i == r) continue;
    const double shift = aij * rhs / arj;
    for (const double side : {work_.rowLower[i], work_.rowUpper[i]}) {
      if (!std::isfinite(side) || side == 0.0) continue;
      if (std::fabs(side) < kSideKept * std::fabs(shift)) return false;
      // A side that the shift cancels to a tiny remainder, as coefficients.
      const double moved = std::fabs(side - shift);
      const double scale = std::max(std::fabs(side), std::fabs(shift));
      if (moved > kCancelZero * scale && moved < kCancelRefuse * scale) return false;
    }
  }
  // Entries of r far below the pivot would reach x_j's rows as tiny
  // coefficients (6e-9 against a pivot of 5 left a row of 1e-9 entries,
  // which the next library call took for zeros).
  for (const auto& [k, a] : rowR)
    if (std::fabs(a) < kEntryRatio * std::fabs(arj)) return false;
  // Entries of x_j far below the pivot add tiny multiples of r to their
  // rows (0.00324 against a pivot of 8433 put an entry of 3e-6 next to
  // 10400), and entries far above it large ones (358 against 0.0029 added
  // 120,000 times a row of entries down to 2e-6 to another, and Clp found
  // the reduced LP infeasible).
  for (const auto& [i, a] : colJ)
    if (std::fabs(a) < kEntryRatio * std::fabs(arj) ||
        std::fabs(a) > kMaxMultiplier * std::fabs(arj))
      return false;
  const size_t p = colJ.size(), q = rowR.size();
  // Every pair of x_j's other rows and r's other columns has an entry
  // afterwards unless it cancels, which only an entry present before can
  // do; each row i has at most min(q, its length) - 1 of those.  A
  // substitution over the budget even if all of them were present and
  // cancelled is not worth reading.
  const long pairs = static_cast<long>(p - 1) * static_cast<long>(q - 1);
  long mostBefore = 0;
  for (const auto& [i, a] : colJ)
    if (i != r)
      mostBefore += std::min(static_cast<long>(q), static_cast<long>(matrix_.rows[i].size())) - 1;
  netFill = -static_cast<int>(q + p - 1);
  if (netFill + pairs - 2 * mostBefore > kFillBudget) return false;
  workLeft_ -= static_cast<double>(std::min(byRows, byCols) + static_cast<long>(p * q));
  // old_[a·q + b]: the entry of row colJ[a] in column rowR[b], NaN where none.
  // entriesBefore counts those of x_j's other rows in r's other columns.
  old_.assign(p * q, std::nan(""));
  for (size_t b = 0; b < q; ++b) inRow_[rowR[b].first] = static_cast<int>(b) + 1;
  for (size_t a = 0; a < p; ++a) inCol_[colJ[a].first] = static_cast<int>(a) + 1;
  long entriesBefore = 0;
  if (byRows <= byCols) {
    for (size_t a = 0; a < p; ++a)
      if (colJ[a].first != r)
        for (const auto& [k, v] : matrix_.rows[colJ[a].first])
          if (inRow_[k]) {
            old_[a * q + static_cast<size_t>(inRow_[k] - 1)] = v;
            entriesBefore += k != j;
          }
  } else {
    for (size_t b = 0; b < q; ++b)
      if (rowR[b].first != j)
        for (const auto& [i, v] : matrix_.cols[rowR[b].first])
          if (inCol_[i]) {
            old_[static_cast<size_t>(inCol_[i] - 1) * q + b] = v;
            entriesBefore += i != r;
          }
  }
  for (const auto& [i, a] : colJ) inCol_[i] = 0;
  // The same with the entries present: over the budget even if all of them
  // cancelled.
  if (netFill + pairs - 2 * entriesBefore > kFillBudget) {
    for (const auto& [k, v] : rowR) inRow_[k] = 0;
    return false;
  }
  bool sound = true;
  for (size_t a = 0; a < p && sound; ++a) {
    const auto [i, aij] = colJ[a];
    if (i == r) continue;
    const double factor = aij / arj;
    const size_t first = changes.size();
    bool cancelled = false;
    double cancelledScale = 0.0;
    for (size_t b = 0; b < q; ++b) {
      const auto [k, ark] = rowR[b];
      if (k == j) continue;
      const double existing = old_[a * q + b];
      const bool present = !std::isnan(existing);
      const double old = present ? existing : 0.0, shift = factor * ark;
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
      if (!present)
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
      workLeft_ -= static_cast<double>(matrix_.rows[i].size());
      for (const auto& [k, v] : matrix_.rows[i])
        if (k != j && !inRow_[k]) left = std::max(left, std::fabs(v));
      for (size_t c = first; c < changes.size(); ++c)
        left = std::max(left, std::fabs(changes[c].value));
      if (left < kRowScaleKept * cancelledScale) sound = false;
    }
  }
  for (const auto& [k, v] : rowR) inRow_[k] = 0;
  return sound;
}

void Substitution::apply(int r, int j, const std::vector<Change>& changes) {
  // Copies: the lists change below.
  const Lists::Ref rowList = matrix_.rows[r], colList = matrix_.cols[j];
  rowR_.assign(rowList.begin(), rowList.end());
  colJ_.assign(colList.begin(), colList.end());
  const std::vector<Entry>& rowR = rowR_;
  const std::vector<Entry>& colJ = colJ_;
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

  // Entries: x_j leaves its rows, row r its columns, then the changes,
  // row by row and column by column (each row's changes are contiguous,
  // in the order of r's columns).
  for (const auto& [i, a] : colJ) {
    account(i, j, a, -1);
    matrix_.rows.erase(i, j);
  }
  matrix_.cols.clear(j);
  for (const auto& [k, a] : rowR) {
    if (k == j) continue;
    matrix_.cols.erase(k, r);
    changed_[k] = 1;
  }
  matrix_.rows.clear(r);
  auto update = [](Lists& lists, int list, std::vector<int>& pos, const Change* first,
                   const Change* last, bool byRow) {
    const size_t size = lists[list].size();
    for (size_t p = 0; p < size; ++p) pos[lists[list][p].first] = static_cast<int>(p);
    for (const Change* ch = first; ch != last; ++ch) {
      const int index = byRow ? ch->col : ch->row;
      if (pos[index] >= 0)
        lists.at(list, static_cast<size_t>(pos[index])).second = ch->value;
      else if (ch->value != 0.0)
        lists.push(list, index, ch->value);
    }
    for (size_t p = 0; p < size; ++p) pos[lists[list][p].first] = -1;
    lists.dropZeros(list);
  };
  const size_t perRow = rowR.size() - 1;
  for (size_t start = 0; start < changes.size(); start += perRow) {
    const int i = changes[start].row;
    // The row's activity bounds: its old entries of r's columns out, the
    // new ones in.
    const Lists::Ref row = matrix_.rows[i];
    for (size_t at = 0; at < row.size(); ++at) colPos_[row[at].first] = static_cast<int>(at);
    for (size_t t = start; t < start + perRow; ++t) {
      const int at = colPos_[changes[t].col];
      if (at >= 0) account(i, changes[t].col, row[static_cast<size_t>(at)].second, -1);
      if (changes[t].value != 0.0) account(i, changes[t].col, changes[t].value, 1);
    }
    for (const Entry& e : row) colPos_[e.first] = -1;
    update(matrix_.rows, i, colPos_, &changes[start], &changes[start] + perRow, true);
  }
  std::vector<Change>& byColumn = byColumn_;
  byColumn.resize(changes.size());
  const size_t rows = perRow == 0 ? 0 : changes.size() / perRow;
  for (size_t a = 0; a < rows; ++a)
    for (size_t b = 0; b < perRow; ++b) byColumn[b * rows + a] = changes[a * perRow + b];
  for (size_t start = 0; start < byColumn.size(); start += rows)
    update(matrix_.cols, byColumn[start].col, rowPos_, &byColumn[start], &byColumn[start] + rows,
           false);
  work_.removed[j] = 1;
  work_.rowRemoved[r] = 1;
  ++counts_.freeColumnSubstitutions;
}

// Whether column j may go: continuous, without cost, implied free, and in
// 2 to kMaxColumnLength rows (column singletons are the library's: its next
// call takes them).  A column's cost would move onto every column of its
// row: the denser objective cost Clp's dual simplex far more iterations
// than the nonzeros saved (cre-d 7,333 -> 10,443, cre-b 10,137 -> 15,732;
// without such columns Netlib keeps 3,700 of the 16,000 nonzeros the
// substitutions remove, Kennington 6,000 of 24,000).  Kept up to date for
// every column whose rows change.
bool Substitution::refresh(int j) {
  const int colLen = static_cast<int>(matrix_.cols[j].size());
  const bool was = free_[j] != 0;
  free_[j] = !work_.removed[j] && !work_.isInteger(j) && work_.cost[j] == 0.0 && colLen >= 2 &&
             colLen <= kMaxColumnLength && impliedFree(j);
  return free_[j] && !was;
}

// The least Markowitz count, (row length - 1)·(column length - 1), of
// row r's columns that may go, or -1 where none may.
long Substitution::markowitz(int r) const {
  const Lists::Ref row = matrix_.rows[r];
  const int len = static_cast<int>(row.size());
  if (len < 2 || len > kMaxRowLength) return -1;
  double largest = 0.0;
  for (const auto& [k, a] : row) largest = std::max(largest, std::fabs(a));
  long least = -1;
  for (const auto& [j, a] : row) {
    if (!free_[j] || std::fabs(a) < kPivotRatio * largest) continue;
    const long count = static_cast<long>(len - 1) * (static_cast<long>(matrix_.cols[j].size()) - 1);
    if (least < 0 || count < least) least = count;
  }
  return least;
}

void Substitution::run() {
  const int m = work_.lp.numRows;
  // Equality rows by their least Markowitz count; a row that a
  // substitution changed goes back with its new count (the entries of an
  // older count are skipped by its version).
  using Item = std::tuple<long, int, int>;  // count, row, version
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  std::vector<int> version(static_cast<size_t>(m), 0);
  const int n = work_.lp.numCols;
  free_.assign(static_cast<size_t>(n), 0);
  seen_.assign(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j) refresh(j);
  std::vector<int> touched, refreshed;
  int stamp = 0;
  for (int r = 0; r < m; ++r) {
    if (!work_.isEqualityRow(r)) continue;
    const long count = markowitz(r);
    if (count >= 0) queue.emplace(count, r, 0);
  }
  std::vector<Change> changes, best;
  std::vector<std::pair<long, int>> candidates;
  bool any = false;
  while (!queue.empty() && workLeft_ > 0) {
    const auto [count, r, seen] = queue.top();
    queue.pop();
    if (seen != version[r] || work_.rowRemoved[r]) continue;
    // Column lengths change with other rows' substitutions.
    const long now = markowitz(r);
    if (now < 0) continue;
    if (now > count) {
      queue.emplace(now, r, version[r]);
      continue;
    }
    ++version[r];
    const Lists::Ref rowR = matrix_.rows[r];
    const int len = static_cast<int>(rowR.size());
    double largest = 0.0;
    for (const auto& [k, a] : rowR) largest = std::max(largest, std::fabs(a));
    // Columns of r that may go, by the fill they could make at most.
    candidates.clear();
    for (const auto& [j, a] : rowR) {
      if (!free_[j] || std::fabs(a) < kPivotRatio * largest) continue;
      const long colLen = static_cast<long>(matrix_.cols[j].size());
      candidates.emplace_back(static_cast<long>(len - 1) * (colLen - 1), j);
    }
    std::sort(candidates.begin(), candidates.end());
    // The few with the least Markowitz count are planned; the one that
    // fills least within the budget goes.
    int chosen = -1, bestFill = 0, tries = 0;
    for (const auto& [markowitz, j] : candidates) {
      if (tries == kMaxTries) break;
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
    // Rows whose entries change may allow another substitution, and so
    // may the columns in them (their rows' activity bounds moved) and r's
    // columns (one entry shorter).
    touched.clear();
    for (const auto& [i, a] : matrix_.cols[chosen])
      if (i != r) touched.push_back(i);
    refreshed.clear();
    for (const auto& [k, a] : rowR)
      if (k != chosen) refreshed.push_back(k);
    apply(r, chosen, best);
    any = true;
    ++stamp;
    for (const int k : refreshed) seen_[k] = stamp;
    for (const int i : touched)
      for (const auto& [k, a] : matrix_.rows[i])
        if (seen_[k] != stamp) {
          seen_[k] = stamp;
          refreshed.push_back(k);
        }
    for (const int k : refreshed) {
      if (!refresh(k)) continue;
      // Newly free: its equality rows may go through it now.
      for (const auto& [i, a] : matrix_.cols[k])
        if (work_.isEqualityRow(i)) touched.push_back(i);
    }
    for (const int i : touched) {
      if (!work_.isEqualityRow(i)) continue;
      const long c = markowitz(i);
      if (c >= 0) queue.emplace(c, i, ++version[i]);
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
    replacement.rows.reserve(matrix_.cols[k].size());
    replacement.values.reserve(matrix_.cols[k].size());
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
  // Nothing to build the matrix for without an equality row to go through.
  bool any = false;
  for (int r = 0; r < work.lp.numRows && !any; ++r)
    any = work.isEqualityRow(r) && work.rowCount[r] >= 2 && work.rowCount[r] <= kMaxRowLength;
  if (!any) return;
  const int m = work.lp.numRows, n = work.lp.numCols;
  if (work.replacementOf.empty()) work.replacementOf.assign(static_cast<size_t>(n), -1);
  std::vector<int> colCount(static_cast<size_t>(n), 0), rowCount(static_cast<size_t>(m), 0);
  for (int j = 0; j < n; ++j)
    if (!work.removed[j])
      forEachEntry(work, j, [&](int i, double) {
        ++colCount[j];
        ++rowCount[i];
      });
  // Nor without a column that may go in an equality row that may be
  // substituted through (the lengths are those the pass starts with).
  any = false;
  for (int j = 0; j < n && !any; ++j) {
    if (work.removed[j] || work.isInteger(j) || work.cost[j] != 0.0 || colCount[j] < 2 ||
        colCount[j] > kMaxColumnLength)
      continue;
    forEachEntry(work, j, [&](int i, double) {
      any = any || (rowCount[i] >= 2 && rowCount[i] <= kMaxRowLength && work.isEqualityRow(i));
    });
  }
  if (!any) return;
  Substitution(work, counts, colCount, rowCount).run();
}

}  // namespace presolve::extended
