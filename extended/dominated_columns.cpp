// Dominated columns.  Column k is fixed at one of its bounds when every
// optimal dual solution gives its reduced cost the sign that makes that
// bound optimal.  Write the column in the direction that leaves the bound:
// sk = +1 (fix at the lower bound, which must be finite) or -1 (fix at the
// upper bound); then sk·d_k must be >= 0.  The row duals have known signs:
// y_r <= 0 for a row with only an upper side, >= 0 for a row with only a
// lower side, free for an equality or ranged row.
//
// - Known sign: sk·d_k = sk·cost_k - sum_r sk·a_rk·y_r >= 0 when sk·cost_k
//   >= 0 and every term -sk·a_rk·y_r is >= 0 by the row's sign (no entry
//   in an equality or ranged row).
// - Through another column j that dominates it: j has an infinite bound in
//   direction sj (sj = +1: infinite upper bound, so sj·d_j >= 0 at any
//   optimum), and for some lambda > 0 the differences
//   D_r = sk·a_rk - lambda·sj·a_rj satisfy D_r >= 0 on rows with only an
//   upper side, <= 0 on rows with only a lower side, = 0 on the others,
//   and sk·cost_k >= lambda·sj·cost_j.  Then
//   sk·d_k = lambda·sj·d_j + (sk·cost_k - lambda·sj·cost_j) - sum_r D_r·y_r
//   >= 0.  This holds parallel columns with different costs and columns
//   that are worse than another in cost and in every row.
//
// Postsolve fixes the column nonbasic at its bound and computes d_k from
// the duals, which by the argument above has the right sign: the primal
// stays feasible, the basis keeps its size and matrix, and the solution
// stays optimal.  A column that served as the dominator is kept for the
// rest of the round, so that no two columns lean on each other.
#include <algorithm>
#include <cmath>

#include "extended/extended_stage.h"

namespace presolve::extended {

namespace {

enum RowSign { kUpperOnly, kLowerOnly, kBoth, kFree };

constexpr double kNoLimit = 1e300;
constexpr double kMinFactor = 1e-3, kMaxFactor = 1e3;

// Whether D_r (a difference of coefficients, or a coefficient) keeps
// -D_r·y_r >= 0 for every dual value y_r the row allows.  `scale` sizes the
// tolerance for the equality of D_r to zero.
bool signAllows(RowSign sign, double d, double scale) {
  const double tol = 1e-12 * (scale + 1.0);
  switch (sign) {
    case kUpperOnly:
      return d >= -tol;
    case kLowerOnly:
      return d <= tol;
    case kBoth:
      return std::fabs(d) <= tol;
    case kFree:
      return true;
  }
  return false;
}

// Row signatures: one of 64 bits per row, a column's signature the union of
// the bits of a set of its rows.  A set whose signature has a bit that
// another's lacks is not a subset of it; that rejects most pairs of columns
// without reading their entries.
using Signature = unsigned long long;
Signature rowBit(int r) {
  return Signature{1} << ((static_cast<unsigned long long>(r) * 0x9E3779B97F4A7C15ULL) >> 58);
}

// What the search reads of a column as a candidate partner, in one place:
// the signature of all its rows and, for each direction (index 0: +1,
// 1: -1), of the rows where its entry fails the row's sign when the
// dominated column has no entry there (unmatched); its cost and length, and
// the directions in which it can dominate (an infinite bound).  The
// dominated column's own rows where its entry fails the sign alone
// (lonely) must be rows of the partner, and the partner's unmatched rows
// rows of the dominated column.
struct Candidate {
  Signature rows = 0, unmatched[2] = {0, 0};
  double cost = 0.0;
  int length = 0;
  bool dominates[2] = {};  // infinite upper bound (+1), infinite lower bound (-1)
};

// The factor lambda > 0 with which column j (direction sj) dominates
// column k (direction sk), or 0 when there is none.  Every row and the
// costs bound lambda from one side (an equality or ranged row from both);
// the bounds must leave a positive value.  `scatter` holds k's
// coefficients by row; `seen` is left as it was found.  The caller has
// made the cheap tests (a zero cost of j against a negative one of k, the
// signatures).
double dominanceFactor(const WorkingLp& work, const std::vector<RowSign>& sign,
                       const std::vector<double>& scatter, std::vector<int>& seen, int k, int sk,
                       int j, int sj) {
  const LinearProgram& lp = work.lp;
  const double ck = sk * work.cost[k], cj = sj * work.cost[j];
  const int jb = lp.colStart[j], je = lp.colStart[j + 1];
  double lo = 0.0, hi = kNoLimit;
  // lambda*q <= p (atMost) is lambda <= p/q for q > 0 and lambda >= p/q
  // for q < 0; lambda*q >= p (atLeast) the other way round.
  // lo and hi are never NaN; a NaN ratio (a stored zero over a zero)
  // leaves them as they are, as fmin and fmax would, without the calls.
  auto lower = [&lo](double ratio) { lo = ratio > lo ? ratio : lo; };
  auto upper = [&hi](double ratio) { hi = ratio < hi ? ratio : hi; };
  auto bound = [&](double p, double q, bool atMost, bool atLeast) {
    const double ratio = p / q;
    if (atMost) {
      if (q > 0)
        upper(ratio);
      else
        lower(ratio);
    }
    if (atLeast) {
      if (q > 0)
        lower(ratio);
      else
        upper(ratio);
    }
  };
  if (cj != 0.0) bound(ck, cj, true, false);
  // The entries only narrow the interval: one the costs leave empty stays so.
  if (std::max(lo, kMinFactor) > std::min(hi, kMaxFactor) * (1.0 + 1e-12)) return 0.0;
  bool ok = true;
  for (int p = jb; p < je && ok; ++p) {
    const int r = lp.rowIndex[p];
    seen[r] = k;
    const double mine = sk * scatter[r], other = sj * lp.value[p];
    // D_r = mine - lambda*other: >= 0 (lambda*other <= mine) on a row with
    // only an upper side, <= 0 on one with only a lower side, 0 otherwise.
    switch (sign[r]) {
      case kUpperOnly:
        bound(mine, other, true, false);
        break;
      case kLowerOnly:
        bound(mine, other, false, true);
        break;
      case kBoth:
        if (mine == 0.0) ok = false;  // lambda*other = 0 has no positive root
        bound(mine, other, true, true);
        break;
      case kFree:
        break;
    }
  }
  for (int p = lp.colStart[k]; p < lp.colStart[k + 1] && ok; ++p) {
    const int r = lp.rowIndex[p];
    if (seen[r] == k) continue;
    ok = signAllows(sign[r], sk * lp.value[p], std::fabs(lp.value[p]));
  }
  for (int p = jb; p < je; ++p) seen[lp.rowIndex[p]] = -1;
  // k's reduced cost inherits lambda times the solver's error in j's: keep
  // lambda within [1e-3, 1e3].
  lo = std::max(lo, kMinFactor);
  hi = std::min(hi, kMaxFactor);
  if (!ok) return 0.0;
  // Equal bounds from an equality row meet up to rounding.
  if (lo > hi * (1.0 + 1e-12)) return 0.0;
  return std::min(std::max(1.0, lo), hi);
}

}  // namespace

void fixDominatedColumns(WorkingLp& work, RoundCounts& counts) {
  const LinearProgram& lp = work.lp;
  const int n = lp.numCols, m = lp.numRows;
  std::vector<RowSign> sign(static_cast<size_t>(m));
  for (int r = 0; r < m; ++r) {
    const bool lo = std::isfinite(work.rowLower[r]), up = std::isfinite(work.rowUpper[r]);
    // A removed row has dual 0.
    sign[r] = work.rowRemoved[r] ? kFree
              : lo && up         ? kBoth
              : lo               ? kLowerOnly
              : up               ? kUpperOnly
                                 : kFree;
  }
  std::vector<Candidate> candidate(static_cast<size_t>(n));
  std::vector<Signature> lonely[2];
  for (auto& l : lonely) l.assign(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j) {
    Candidate& c = candidate[j];
    c.cost = work.cost[j];
    c.length = lp.colStart[j + 1] - lp.colStart[j];
    c.dominates[0] = !std::isfinite(work.colUpper[j]);
    c.dominates[1] = !std::isfinite(work.colLower[j]);
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) {
      const int r = lp.rowIndex[p];
      const Signature bit = rowBit(r);
      c.rows |= bit;
      for (int t = 0; t < 2; ++t) {
        const double a = (t == 0 ? 1 : -1) * lp.value[p];
        // As the dominated column: alone in a row, its entry must have the
        // row's sign.
        if (!signAllows(sign[r], a, std::fabs(lp.value[p]))) lonely[t][j] |= bit;
        // As the partner, with the other's entry 0: lambda*a <= 0 on an
        // upper-only row, >= 0 on a lower-only row, = 0 on the others (no
        // positive root).
        const bool fails = sign[r] == kUpperOnly   ? a > 0.0
                           : sign[r] == kLowerOnly ? a < 0.0
                           : sign[r] == kBoth      ? true
                                                   : false;
        if (fails) c.unmatched[t] |= bit;
      }
    }
  }
  // Columns that can dominate (continuous, with an infinite bound), and the
  // last position of one in each row: the candidates after it only count
  // towards the limit per column, so the search of a row ends there.
  // Per column, what the scan of a row reads first, in one byte: kSkip for
  // a removed or integer column (a column fixed here is added as it goes),
  // kPartner for one that can dominate.
  constexpr char kSkip = 1, kPartner = 2;
  std::vector<char> flags(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j) {
    const bool integer = work.isInteger(j);
    flags[j] = static_cast<char>(
        (work.removed[j] || integer ? kSkip : 0) |
        (!integer && (candidate[j].dominates[0] || candidate[j].dominates[1]) ? kPartner : 0));
  }
  std::vector<int> lastPartner(static_cast<size_t>(m), -1);
  for (int r = 0; r < m; ++r)
    for (int q = work.rowStart[r]; q < work.rowStart[r + 1]; ++q)
      if (flags[work.rowCol[q]] & kPartner) lastPartner[r] = q;
  std::vector<char> kept(static_cast<size_t>(n), 0);
  std::vector<double> scatter(static_cast<size_t>(m), 0.0);
  std::vector<int> seen(static_cast<size_t>(m), -1);
  // The columns in the order of their shortest live row, which is where
  // the search of each looks for partners: consecutive columns read the
  // same candidates while these are in cache (on osa-30 a third of the
  // time of the column order).  Columns without a live row come last.
  std::vector<int> order(static_cast<size_t>(n));
  {
    std::vector<int> shortest(static_cast<size_t>(n)), start(static_cast<size_t>(m) + 2, 0);
    for (int j = 0; j < n; ++j) {
      int best = m;
      for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) {
        const int r = lp.rowIndex[p];
        if (!work.rowRemoved[r] && (best == m || work.rowCount[r] < work.rowCount[best])) best = r;
      }
      shortest[j] = best;
      ++start[best + 1];
    }
    for (int r = 0; r <= m; ++r) start[r + 1] += start[r];
    for (int j = 0; j < n; ++j) order[static_cast<size_t>(start[shortest[j]]++)] = j;
  }
  // The partner search is bounded: per column, and in total.
  const int kCandidatesPerColumn = 200;
  long long budget = 40LL * lp.colStart[n] + 2000000LL;

  for (int at = 0; at < n && budget > 0; ++at) {
    const int k = order[at];
    if ((flags[k] & kSkip) || kept[k]) continue;
    const int begin = lp.colStart[k], end = lp.colStart[k + 1];
    if (begin == end) continue;  // an empty column is the library's
    const bool lowFinite = std::isfinite(work.colLower[k]);
    const bool upFinite = std::isfinite(work.colUpper[k]);
    if (!lowFinite && !upFinite) continue;
    if (lowFinite && upFinite && work.colLower[k] == work.colUpper[k]) continue;
    int directions[2], numDirections = 0;
    if (lowFinite) directions[numDirections++] = 1;
    if (upFinite) directions[numDirections++] = -1;
    auto fix = [&](int sk) {
      work.fixColumn(k, sk > 0 ? work.colLower[k] : work.colUpper[k]);
      flags[k] |= kSkip;
    };

    // Known sign of the reduced cost.
    bool fixed = false;
    for (int t = 0; t < numDirections && !fixed; ++t) {
      const int sk = directions[t];
      if (sk * work.cost[k] < 0.0) continue;
      bool ok = true;
      for (int p = begin; p < end && ok; ++p)
        ok = signAllows(sign[lp.rowIndex[p]], sk * lp.value[p], std::fabs(lp.value[p]));
      if (ok) {
        fix(sk);
        ++counts.signDominated;
        fixed = true;
      }
    }
    if (fixed) continue;

    // A dominating column among those of k's shortest row.
    int pivotRow = -1;
    for (int p = begin; p < end; ++p) {
      const int r = lp.rowIndex[p];
      scatter[r] = lp.value[p];
      if (work.rowRemoved[r]) continue;
      if (pivotRow < 0 || work.rowCount[r] < work.rowCount[pivotRow]) pivotRow = r;
    }
    // Only removed rows (an empty column, the library's), or no partner.
    if (pivotRow >= 0) budget -= end - begin;
    if (pivotRow < 0 || lastPartner[pivotRow] < 0) {
      for (int p = begin; p < end; ++p) scatter[lp.rowIndex[p]] = 0.0;
      continue;
    }
    // What the cheap tests read of k, per direction t (absent directions
    // never pass and are never charged).
    const Signature rowsK = candidate[k].rows;
    Signature lonelyK[2] = {~Signature{0}, ~Signature{0}};
    int tried[2] = {0, 0}, negativeCost[2] = {0, 0};
    for (int t = 0; t < numDirections; ++t) {
      const int sk = directions[t];
      tried[t] = 1;
      lonelyK[t] = lonely[sk > 0 ? 0 : 1][k];
      negativeCost[t] = sk * work.cost[k] < 0.0;
    }
    int candidates = 0;
    for (int q = work.rowStart[pivotRow];
         q <= lastPartner[pivotRow] && !fixed && candidates < kCandidatesPerColumn; ++q) {
      const int j = work.rowCol[q];
      const char f = flags[j];
      if (j == k || (f & kSkip)) continue;
      ++candidates;
      if (!(f & kPartner)) continue;
      const Candidate& c = candidate[j];
      // Without a branch per pair: how many pairs the full search would
      // charge, and whether any could pass the cheap tests (a pair is a
      // direction u of j and t of k; the tests on u and on t are
      // separate).  Most candidates pass none and are charged here.
      const int costZero = c.cost == 0.0;
      const int charged0 = tried[0] & ~(costZero & negativeCost[0]) & 1;
      const int charged1 = tried[1] & ~(costZero & negativeCost[1]) & 1;
      const int dom0 = c.dominates[0], dom1 = c.dominates[1];
      const int pairs = (dom0 + dom1) * (charged0 + charged1);
      const int asK =
          (charged0 & ((lonelyK[0] & ~c.rows) == 0)) | (charged1 & ((lonelyK[1] & ~c.rows) == 0));
      const int asJ =
          (dom0 & ((c.unmatched[0] & ~rowsK) == 0)) | (dom1 & ((c.unmatched[1] & ~rowsK) == 0));
      const bool anyPasses = (asK & asJ) != 0;
      if (!anyPasses) {
        budget -= static_cast<long long>(pairs) * (c.length + (end - begin));
        continue;
      }
      // Directions as the full search tries them: the partner's +1 first.
      for (int u = 0; u < 2 && !fixed; ++u) {
        if (!c.dominates[u]) continue;
        const int sj = u == 0 ? 1 : -1;
        for (int t = 0; t < numDirections && !fixed; ++t) {
          const int sk = directions[t];
          // The cost test of dominanceFactor that comes before the budget
          // is charged; then the signatures, which reject most pairs
          // without their entries.  A rejected pair is charged all the
          // same, so that the search stops where the full scans would.
          if (c.cost == 0.0 && sk * work.cost[k] < 0.0) continue;
          budget -= c.length + (end - begin);
          if ((lonely[sk > 0 ? 0 : 1][k] & ~c.rows) != 0 ||
              (c.unmatched[u] & ~candidate[k].rows) != 0)
            continue;
          const double lambda = dominanceFactor(work, sign, scatter, seen, k, sk, j, sj);
          const double ck = sk * work.cost[k], cj = lambda * sj * work.cost[j];
          const bool tie = ck - cj <= 1e-12 * (std::fabs(ck) + std::fabs(cj));
          if (lambda > 0.0 && tie && !tieMayFixAt(sk > 0 ? work.colLower[k] : work.colUpper[k]))
            continue;
          if (lambda > 0.0) {
            fix(sk);
            kept[j] = 1;
            ++counts.dominatedColumns;
            fixed = true;
          }
        }
      }
    }
    for (int p = begin; p < end; ++p) scatter[lp.rowIndex[p]] = 0.0;
  }
}

}  // namespace presolve::extended
