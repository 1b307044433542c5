// Parallel columns with different costs.  Columns k and j are parallel when
// a_rk = alpha·a_rj in every row that is still there.  Write k in the
// direction that leaves the bound it is fixed at (sk = +1: its finite lower
// bound, -1: its finite upper bound) and let sj = sign(alpha)·sk.  When j's
// bound in direction sj is infinite, sj·d_j >= 0 at any optimum, and
//   sk·d_k = sk·(c_k - alpha·c_j) + |alpha|·sj·d_j,
// so sk·(c_k - alpha·c_j) >= 0 makes sk·d_k >= 0 whatever the duals: k at
// that bound is optimal, and j does the work k would have done at a cost no
// higher.  It is the dominated-column argument with every difference of
// coefficients zero, so the row sides play no part: equality, ranged and
// one-sided rows alike.
//
// The general search of dominated_columns.cpp finds such pairs too, but its
// partners come from a column's shortest row under a budget, and on models
// whose rows are all long (a total row, a benefit row in every column) the
// budget runs out long before it reaches them.  Parallel columns are found
// here by hashing instead: one pass over the matrix and a sort.
//
// Postsolve is that of any fixed column: nonbasic at its bound, d_k from
// the duals.  The partner j is left in the problem when k is fixed, and a
// removed column is no partner, so no two columns lean on each other.  j
// may still be fixed later in the round, by the general search or here,
// on the strength of a third column: it then goes to its finite bound,
// which is in direction sj (its bound in that direction is infinite), and
// its own argument gives sj·d_j >= 0, all that k's needs.  A substitution
// that takes j out or gives it a finite bound brings it back basic, or
// nonbasic with the reduced cost its bound needs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "extended/extended_stage.h"

namespace presolve::extended {

namespace {

constexpr double kMinRatio = 1e-3, kMaxRatio = 1e3;
// Columns a candidate is compared with, in order of promise.
constexpr int kPartnersPerColumn = 32;
// Subgroups kept apart within one bucket of the hash.
constexpr int kBasesPerHash = 4;

uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// A ratio of two entries rounded to 30 bits of its mantissa (about 9
// significant digits), as its bit pattern: ratios equal up to rounding
// mostly hash the same, and one that falls across a rounding boundary is
// only a pair not found.
uint64_t ratioKey(double ratio) {
  uint64_t bits = 0;
  std::memcpy(&bits, &ratio, sizeof bits);
  constexpr int kDropped = 22;
  bits += uint64_t{1} << (kDropped - 1);
  return bits & ~((uint64_t{1} << kDropped) - 1);
}

}  // namespace

void fixParallelColumns(WorkingLp& work, RoundCounts& counts) {
  const LinearProgram& lp = work.lp;
  const int n = lp.numCols, m = lp.numRows;
  // Per column: its first remaining entry (the scale), the number of
  // remaining entries and the hash of the entries over the scale.
  std::vector<double> scale(static_cast<size_t>(n), 0.0);
  std::vector<int> length(static_cast<size_t>(n), 0);
  std::vector<std::pair<uint64_t, int>> keyed;
  keyed.reserve(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    if (work.removed[j] || work.isInteger(j)) continue;
    if (work.colLower[j] == work.colUpper[j]) continue;  // the library's
    // The scale is the first remaining entry as the column stores them;
    // columns that store the same rows in another order are not found.
    uint64_t hash = 0;
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) {
      const int r = lp.rowIndex[p];
      if (work.rowRemoved[r] || lp.value[p] == 0.0) continue;
      if (length[j]++ == 0) scale[j] = lp.value[p];
      hash +=
          mix(static_cast<uint64_t>(r) * 0x2545F4914F6CDD1DULL ^ ratioKey(lp.value[p] / scale[j]));
    }
    if (length[j] == 0) continue;  // an empty column is the library's
    keyed.emplace_back(hash + mix(static_cast<uint64_t>(length[j])), j);
  }
  // Buckets by hash, chained: columns of equal hash share one (and a few
  // others may join them, which the check of the entries sorts out).
  size_t buckets = 1;
  while (buckets < 2 * keyed.size()) buckets <<= 1;
  std::vector<int> head(buckets, -1), nextInBucket(keyed.size(), -1);
  for (size_t i = keyed.size(); i-- > 0;) {
    const size_t b = static_cast<size_t>(keyed[i].first) & (buckets - 1);
    nextInBucket[i] = head[b];
    head[b] = static_cast<int>(i);
  }

  std::vector<double> scatter(static_cast<size_t>(m), 0.0);
  // Whether column j is alpha times column b in every remaining row, and
  // alpha; scatter holds b's entries.
  auto parallelTo = [&](int j, int b, double& alpha) {
    if (length[j] != length[b]) return false;
    alpha = scale[j] / scale[b];
    for (int p = lp.colStart[j]; p < lp.colStart[j + 1]; ++p) {
      const int r = lp.rowIndex[p];
      if (work.rowRemoved[r] || lp.value[p] == 0.0) continue;
      const double expected = alpha * scatter[r];
      if (scatter[r] == 0.0 ||
          std::fabs(lp.value[p] - expected) > 1e-12 * (std::fabs(lp.value[p]) + 1.0))
        return false;
    }
    return true;
  };
  auto spread = [&](int b, bool set) {
    for (int p = lp.colStart[b]; p < lp.colStart[b + 1]; ++p) {
      const int r = lp.rowIndex[p];
      if (!work.rowRemoved[r]) scatter[r] = set ? lp.value[p] : 0.0;
    }
  };

  // One group: columns parallel to a base column, with their factor
  // against it (a_j = factor_j·a_base).
  struct Member {
    int col;
    double factor;
    double unitCost;  // cost per unit of the base column
  };
  // Whether column k could go to a bound with column j taking over, as
  // far as their bounds and the sign of a_k / a_j tell.
  auto couldTakeOver = [&work, &scale](int k, int j) {
    const bool sameSign = (scale[k] > 0) == (scale[j] > 0);
    for (const int sk : {1, -1}) {
      if (!std::isfinite(sk > 0 ? work.colLower[k] : work.colUpper[k])) continue;
      const int sj = sameSign ? sk : -sk;
      if (!std::isfinite(sj > 0 ? work.colUpper[j] : work.colLower[j])) return true;
    }
    return false;
  };
  std::vector<Member> group;
  std::vector<std::vector<Member>> subgroups;
  int used = 0;  // subgroups in use (their vectors keep their room)
  std::vector<int> members;
  for (size_t bucket = 0; bucket < buckets; ++bucket) {
    if (head[bucket] < 0 || nextInBucket[static_cast<size_t>(head[bucket])] < 0) continue;
    members.clear();
    for (int i = head[bucket]; i >= 0; i = nextInBucket[static_cast<size_t>(i)])
      members.push_back(keyed[static_cast<size_t>(i)].second);
    // Most groups are pairs that no bound lets take over (x+ and x- of a
    // free quantity): those need no look at their entries.
    bool hopeless = members.size() <= 16;  // (a larger group is looked at anyway)
    for (size_t q = 0; q < members.size() && hopeless; ++q)
      for (size_t t = 0; t < members.size() && hopeless; ++t)
        if (q != t && couldTakeOver(members[q], members[t])) hopeless = false;
    if (hopeless) continue;
    // Split the group into columns parallel to a common base.
    used = 0;
    for (const int j : members) {
      bool placed = false;
      for (int u = 0; u < used && !placed; ++u) {
        std::vector<Member>& sub = subgroups[static_cast<size_t>(u)];
        const int b = sub.front().col;
        spread(b, true);
        double alpha = 0.0;
        const bool parallel = parallelTo(j, b, alpha);
        spread(b, false);
        if (parallel) {
          sub.push_back(Member{j, alpha, work.cost[j] / alpha});
          placed = true;
        }
      }
      if (!placed && used < kBasesPerHash) {
        if (static_cast<int>(subgroups.size()) == used) subgroups.emplace_back();
        std::vector<Member>& sub = subgroups[static_cast<size_t>(used++)];
        sub.clear();
        sub.push_back(Member{j, 1.0, work.cost[j]});
      }
    }

    for (int u = 0; u < used; ++u) {
      const std::vector<Member>& sub = subgroups[static_cast<size_t>(u)];
      if (sub.size() < 2) continue;
      group.assign(sub.begin(), sub.end());
      // The dearest per unit first as the column to fix, the cheapest first
      // as its partner.
      std::sort(group.begin(), group.end(),
                [](const Member& a, const Member& b) { return a.unitCost > b.unitCost; });
      for (const Member& mk : group) {
        const int k = mk.col;
        if (work.removed[k]) continue;
        const bool lowFinite = std::isfinite(work.colLower[k]);
        const bool upFinite = std::isfinite(work.colUpper[k]);
        if (!lowFinite && !upFinite) continue;
        int tried = 0;
        bool fixed = false;
        for (auto it = group.rbegin(); it != group.rend() && !fixed; ++it) {
          const int j = it->col;
          if (j == k || work.removed[j]) continue;
          if (++tried > kPartnersPerColumn) break;
          const double alpha = mk.factor / it->factor;  // a_k = alpha·a_j
          if (std::fabs(alpha) < kMinRatio || std::fabs(alpha) > kMaxRatio) continue;
          for (const int sk : {1, -1}) {
            if (!(sk > 0 ? lowFinite : upFinite)) continue;
            const int sj = alpha > 0 ? sk : -sk;
            if (std::isfinite(sj > 0 ? work.colUpper[j] : work.colLower[j])) continue;
            const double ck = work.cost[k], cj = alpha * work.cost[j];
            const double tol = 1e-12 * (std::fabs(ck) + std::fabs(cj));
            if (sk * (ck - cj) < -tol) continue;
            const double bound = sk > 0 ? work.colLower[k] : work.colUpper[k];
            if (sk * (ck - cj) <= tol && !tieMayFixAt(bound)) continue;
            work.fixColumn(k, bound);
            ++counts.parallelColumns;
            fixed = true;
            break;
          }
        }
      }
    }
  }
}

}  // namespace presolve::extended
