// Test helpers for the dual and bound passes: a brute-force solver for LPs of
// a few columns (vertex enumeration inside a large box), the reduced problem
// that a presolve leaves, and random small LPs.  The passes are checked by
// comparing the optimal value of the reduced problem plus objConst with that
// of the original.
#ifndef PRESOLVE_TESTS_UNIT_TINY_LP_H
#define PRESOLVE_TESTS_UNIT_TINY_LP_H

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "interface/problem.h"
#include "reductions/activity.h"
#include "reductions/passes.h"
#include "support/host_arrays.h"

namespace tiny_lp {

using presolve_test::Entry;
using presolve_test::kInf;
using presolve_test::LpData;

enum class Outcome { kOptimal, kInfeasible, kUnbounded };

struct Solution {
  Outcome outcome = Outcome::kInfeasible;
  double value = 0.0;
};

inline const char* name(Outcome o) {
  return o == Outcome::kOptimal      ? "optimal"
         : o == Outcome::kInfeasible ? "infeasible"
                                     : "unbounded";
}

// A dense LP: min cost.x + constant s.t. lo <= x <= up, rowLo <= A x - shift <= rowUp.
struct DenseLp {
  int n = 0;
  std::vector<double> cost, lo, up;
  std::vector<std::vector<double>> rows;  // each of length n
  std::vector<double> rowLo, rowUp, shift;
  double constant = 0.0;
};

inline bool finite(double v) { return std::fabs(v) < 1e29; }

// Minimum over the vertices of {constraints} with |x_i| <= box.
inline bool solveInBox(const DenseLp& lp, double box, double& best) {
  const int n = lp.n;
  std::vector<std::vector<double>> g;  // g.x >= h
  std::vector<double> h;
  auto add = [&](std::vector<double> row, double rhs) {
    g.push_back(std::move(row));
    h.push_back(rhs);
  };
  for (int j = 0; j < n; ++j) {
    std::vector<double> e(n, 0.0);
    e[j] = 1.0;
    add(e, std::max(finite(lp.lo[j]) ? lp.lo[j] : -box, -box));
    e[j] = -1.0;
    add(e, -std::min(finite(lp.up[j]) ? lp.up[j] : box, box));
  }
  for (size_t r = 0; r < lp.rows.size(); ++r) {
    if (finite(lp.rowLo[r])) add(lp.rows[r], lp.rowLo[r] + lp.shift[r]);
    if (finite(lp.rowUp[r])) {
      std::vector<double> neg(n);
      for (int j = 0; j < n; ++j) neg[j] = -lp.rows[r][j];
      add(neg, -(lp.rowUp[r] + lp.shift[r]));
    }
  }
  const int k = static_cast<int>(g.size());
  bool found = false;
  best = 0.0;
  if (n == 0) {
    for (int i = 0; i < k; ++i)
      if (h[i] > 1e-7) return false;
    best = lp.constant;
    return true;
  }
  std::vector<int> pick(n);
  for (int i = 0; i < n; ++i) pick[i] = i;
  for (;;) {
    // Solve the system of the picked constraints as equalities.
    std::vector<std::vector<double>> a(n, std::vector<double>(n + 1));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) a[i][j] = g[pick[i]][j];
      a[i][n] = h[pick[i]];
    }
    bool singular = false;
    for (int c = 0; c < n && !singular; ++c) {
      int p = c;
      for (int i = c + 1; i < n; ++i)
        if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
      if (std::fabs(a[p][c]) < 1e-12) {
        singular = true;
        break;
      }
      std::swap(a[p], a[c]);
      for (int i = 0; i < n; ++i) {
        if (i == c) continue;
        const double f = a[i][c] / a[c][c];
        for (int j = c; j <= n; ++j) a[i][j] -= f * a[c][j];
      }
    }
    if (!singular) {
      std::vector<double> x(n);
      for (int i = 0; i < n; ++i) x[i] = a[i][n] / a[i][i];
      bool feasible = true;
      for (int i = 0; i < k && feasible; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += g[i][j] * x[j];
        if (s < h[i] - 1e-7 * (1 + std::fabs(h[i]))) feasible = false;
      }
      if (feasible) {
        double v = lp.constant;
        for (int j = 0; j < n; ++j) v += lp.cost[j] * x[j];
        if (!found || v < best) best = v;
        found = true;
      }
    }
    // Next combination.
    int i = n - 1;
    while (i >= 0 && pick[i] == k - n + i) --i;
    if (i < 0) break;
    ++pick[i];
    for (int j = i + 1; j < n; ++j) pick[j] = pick[j - 1] + 1;
  }
  return found;
}

// Optimal value, infeasibility or unboundedness (the optimum moves with the box).
inline Solution solve(const DenseLp& lp) {
  Solution s;
  double small = 0.0, large = 0.0;
  if (!solveInBox(lp, 1e3, small)) {
    s.outcome = Outcome::kInfeasible;
    return s;
  }
  solveInBox(lp, 1e4, large);
  if (large < small - 1e-6 * (1 + std::fabs(small))) {
    s.outcome = Outcome::kUnbounded;
    return s;
  }
  s.outcome = Outcome::kOptimal;
  s.value = small;
  return s;
}

inline DenseLp fromLpData(const LpData& d) {
  DenseLp lp;
  lp.n = d.n;
  lp.cost = d.cost;
  lp.cost.resize(d.n, 0.0);
  // Missing entries take the test host's defaults.
  lp.lo = d.colLower;
  lp.lo.resize(d.n, 0.0);
  lp.up = d.colUpper;
  lp.up.resize(d.n, kInf);
  lp.rows.assign(d.m, std::vector<double>(d.n, 0.0));
  for (const Entry& e : d.entries) lp.rows[e.row - 1][e.col - 1] += e.value;
  lp.rowLo = d.rowLower;
  lp.rowLo.resize(d.m, -kInf);
  lp.rowUp = d.rowUpper;
  lp.rowUp.resize(d.m, kInf);
  lp.shift = d.rowShift;
  lp.shift.resize(d.m, 0.0);
  lp.constant = d.objConst;
  return lp;
}

// The problem that remains after a presolve: active columns and rows, the
// active parts of the columns, the current bounds, costs, shifts and objConst.
inline DenseLp reducedProblem(const presolve_test::HostArrays& h) {
  DenseLp lp;
  std::vector<int> colOf(h.n, -1), rowOf(h.m, -1);
  for (int j = 0; j < h.n; ++j)
    if (h.status[j] >= -1) {
      colOf[j] = lp.n++;
      lp.cost.push_back(h.cost[j]);
      lp.lo.push_back(h.lower[j]);
      lp.up.push_back(h.upper[j]);
    }
  int rows = 0;
  for (int r = 0; r < h.m; ++r)
    if (h.status[h.n + r] >= -1) {
      rowOf[r] = rows++;
      lp.rowLo.push_back(h.lower[h.n + r]);
      lp.rowUp.push_back(h.upper[h.n + r]);
      lp.shift.push_back(h.rowShift[r]);
    }
  lp.rows.assign(rows, std::vector<double>(lp.n, 0.0));
  for (int j = 0; j < h.n; ++j) {
    if (colOf[j] < 0) continue;
    for (int k = h.colBeg[j]; k <= h.colEnd[j]; ++k) {
      const int r = h.rowIndex[k - 1] - 1;
      if (rowOf[r] >= 0) lp.rows[rowOf[r]][colOf[j]] += h.colValue[k - 1];
    }
  }
  lp.constant = h.objConst;
  return lp;
}

// Random LP with m rows and n columns and small integer data.
inline LpData randomLp(std::mt19937& rng, int m, int n) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  LpData lp;
  lp.m = m;
  lp.n = n;
  for (int j = 1; j <= n; ++j) {
    lp.cost.push_back(pick(-3, 3));
    const int lowKind = pick(0, 4);
    const double lo = lowKind == 0 ? -kInf : lowKind == 1 ? -2.0 : lowKind == 2 ? 1.0 : 0.0;
    const int upKind = pick(0, 4);
    double up = upKind <= 1 ? kInf : lo + pick(0, 4) + (finite(lo) ? 0.0 : 3.0);
    if (!finite(lo) && upKind > 1) up = pick(-1, 4);
    lp.colLower.push_back(lo);
    lp.colUpper.push_back(up);
    for (int r = 1; r <= m; ++r) {
      if (pick(0, 99) < 55) {
        int a = pick(-3, 3);
        if (a == 0) a = 1;
        lp.entries.push_back({r, j, static_cast<double>(a)});
      }
    }
  }
  for (int r = 1; r <= m; ++r) {
    const int kind = pick(0, 3);
    const double b = pick(-3, 6);
    lp.rowLower.push_back(kind == 1 ? -kInf : b);
    lp.rowUpper.push_back(kind == 0 ? kInf : kind == 3 ? b + pick(1, 4) : b);
    lp.rowShift.push_back(pick(0, 3) == 0 ? pick(-2, 2) : 0.0);
  }
  return lp;
}

// Recomputes the row activity bounds from the active parts and compares them
// with what the passes kept.  Returns a description of the first mismatch.
inline std::string activityMismatch(const presolve::ReductionContext& c) {
  const PresolveParams& params = *c.params;
  std::vector<double> maxSum(c.m + 1, 0.0), minSum(c.m + 1, 0.0);
  std::vector<int> maxCount(c.m + 1, 0), minCount(c.m + 1, 0);
  for (int j = 1; j <= c.n; ++j) {
    if (c.colStatus[j] <= -2) continue;
    presolve::accumulateActivity(
        params, c.colBeg[j], c.colEnd[j], c.upper[j], c.lower[j], c.rowIndex, c.colValue,
        presolve::IntArray(maxCount.data()), presolve::RealArray(maxSum.data()),
        presolve::IntArray(minCount.data()), presolve::RealArray(minSum.data()), 1);
  }
  for (int r = 1; r <= c.m; ++r) {
    if (c.rowStatus[r] <= -2) continue;
    const bool same = maxCount[r - 1] == c.maxInfCount[r] && minCount[r - 1] == c.minInfCount[r] &&
                      std::fabs(maxSum[r - 1] - c.maxActivity[r]) < 1e-9 &&
                      std::fabs(minSum[r - 1] - c.minActivity[r]) < 1e-9;
    if (!same) return "row " + std::to_string(r);
  }
  return "";
}

}  // namespace tiny_lp

#endif
