/*
 * Finds an optimum by brute force over a model in which the row values are extra variables with
 * bounds of their own. solveTinyLp picks m basic items, puts the others at their bounds, and
 * leaves the rest to tryBasis, which solves for the basic values and the duals and accepts the
 * point only if it is within bounds and the dual signs fit. The solution is written only on
 * acceptance, so a false return leaves it as it was.
 */
#include "support/tiny_lp_solver.h"

#include <cmath>
#include <functional>

namespace presolve_test {

namespace {

constexpr double kInfinite = 0.9 * kInf;

// Solves the dense square system m x = b in place; false when singular.
bool solveDense(std::vector<std::vector<double>> m, std::vector<double>& b) {
  const int size = static_cast<int>(b.size());
  for (int c = 0; c < size; ++c) {
    int pivot = c;
    for (int r = c + 1; r < size; ++r)
      if (std::fabs(m[r][c]) > std::fabs(m[pivot][c])) pivot = r;
    // On false, b may already have been changed by earlier eliminations, while m is a copy and the
    // caller's matrix is untouched.
    if (std::fabs(m[pivot][c]) < 1e-12) return false;
    std::swap(m[pivot], m[c]);
    std::swap(b[pivot], b[c]);
    // Clears the column above the pivot as well as below it, so that only the diagonal is left and
    // the last loop can just divide.
    for (int r = 0; r < size; ++r) {
      if (r == c) continue;
      const double f = m[r][c] / m[c][c];
      if (f == 0.0) continue;
      for (int k = c; k < size; ++k) m[r][k] -= f * m[c][k];
      b[r] -= f * b[c];
    }
  }
  for (int r = 0; r < size; ++r) b[r] /= m[r][r];
  return true;
}

// Items 0..n-1 are columns, n..n+m-1 the row values s_r = A_r x - shift_r,
// so the constraints read A x - s = shift.
struct Model {
  int n, m;
  std::vector<std::vector<double>> matrix;  // m x (n + m): [A | -I]
  std::vector<double> cost, lower, upper, rhs;
};

Model modelOf(const LpData& lp) {
  Model md;
  md.n = lp.n;
  md.m = lp.m;
  const int items = lp.n + lp.m;
  md.matrix.assign(lp.m, std::vector<double>(items, 0.0));
  for (const Entry& e : lp.entries) md.matrix[e.row - 1][e.col - 1] += e.value;
  for (int r = 0; r < lp.m; ++r) md.matrix[r][lp.n + r] = -1.0;
  md.cost.assign(items, 0.0);
  md.lower.assign(items, 0.0);
  md.upper.assign(items, kInf);
  for (int j = 0; j < lp.n; ++j) {
    if (j < static_cast<int>(lp.cost.size())) md.cost[j] = lp.cost[j];
    if (j < static_cast<int>(lp.colLower.size())) md.lower[j] = lp.colLower[j];
    if (j < static_cast<int>(lp.colUpper.size())) md.upper[j] = lp.colUpper[j];
  }
  md.rhs.assign(lp.m, 0.0);
  for (int r = 0; r < lp.m; ++r) {
    md.lower[lp.n + r] = r < static_cast<int>(lp.rowLower.size()) ? lp.rowLower[r] : -kInf;
    md.upper[lp.n + r] = r < static_cast<int>(lp.rowUpper.size()) ? lp.rowUpper[r] : kInf;
    if (r < static_cast<int>(lp.rowShift.size())) md.rhs[r] = lp.rowShift[r];
  }
  return md;
}

bool finite(double bound) { return std::fabs(bound) < kInfinite; }

// With the basic set fixed and the nonbasic values placed, computes the
// basic values and the duals and tests optimality.
bool tryBasis(const Model& md, const std::vector<int>& basic, const std::vector<double>& value,
              FullSolution& out, double tol) {
  const int items = md.n + md.m;
  std::vector<double> x = value;
  std::vector<std::vector<double>> b(md.m, std::vector<double>(md.m, 0.0));
  std::vector<double> rhs = md.rhs;
  std::vector<bool> isBasic(items, false);
  for (int k = 0; k < md.m; ++k) isBasic[basic[k]] = true;
  for (int r = 0; r < md.m; ++r) {
    for (int k = 0; k < md.m; ++k) b[r][k] = md.matrix[r][basic[k]];
    // What the nonbasic items contribute moves to the right side; solveDense then turns rhs into
    // the basic values, in the order of basic.
    for (int i = 0; i < items; ++i)
      if (!isBasic[i]) rhs[r] -= md.matrix[r][i] * x[i];
  }
  if (!solveDense(b, rhs)) return false;
  for (int k = 0; k < md.m; ++k) {
    const int i = basic[k];
    x[i] = rhs[k];
    // The slack grows with the value: at x = 99 and tol 1e-9 it is 1e-7.
    const double scale = std::fabs(x[i]) + 1.0;
    if (finite(md.lower[i]) && x[i] < md.lower[i] - tol * scale) return false;
    if (finite(md.upper[i]) && x[i] > md.upper[i] + tol * scale) return false;
  }
  // Duals: B' y = c_B.
  std::vector<std::vector<double>> bt(md.m, std::vector<double>(md.m, 0.0));
  std::vector<double> y(md.m, 0.0);
  for (int k = 0; k < md.m; ++k) {
    for (int r = 0; r < md.m; ++r) bt[k][r] = md.matrix[r][basic[k]];
    y[k] = md.cost[basic[k]];
  }
  if (!solveDense(bt, y)) return false;
  std::vector<double> d(items, 0.0);
  for (int i = 0; i < items; ++i) {
    // For a row item the cost is 0 and its matrix column is -1 in its own row, so d comes out as y
    // of that row and one sign test serves both kinds.
    d[i] = md.cost[i];
    for (int r = 0; r < md.m; ++r) d[i] -= md.matrix[r][i] * y[r];
    if (isBasic[i]) continue;
    // Exact comparison works because placeNonbasic copied these values from the bounds.
    const bool atLower = finite(md.lower[i]) && x[i] == md.lower[i];
    const bool atUpper = finite(md.upper[i]) && x[i] == md.upper[i];
    const double dualTol = tol * (std::fabs(d[i]) + 1.0) * 100.0;
    if (!atLower && d[i] > dualTol) return false;
    if (!atUpper && d[i] < -dualTol) return false;
  }
  out.primal = x;
  out.rowDual = y;
  out.reducedCost.assign(d.begin(), d.begin() + md.n);
  out.basis.assign(items, 0);
  for (int k = 0; k < md.m; ++k) out.basis[basic[k]] = 1;
  return true;
}

}  // namespace

bool solveTinyLp(const LpData& lp, FullSolution& solution, double tol) {
  const Model md = modelOf(lp);
  const int items = md.n + md.m;
  // The search grows fast: 7 columns and 7 rows give 3432 basic sets, each with up to 2^7 = 128
  // placements.
  if (items > 14) return false;
  std::vector<int> basic;
  std::vector<double> value(items, 0.0);
  std::vector<bool> isBasic(items, false);

  // Places the nonbasic items one after the other, then tries the basis.
  std::function<bool(int)> placeNonbasic = [&](int i) -> bool {
    if (i == items) return tryBasis(md, basic, value, solution, tol);
    if (isBasic[i]) return placeNonbasic(i + 1);
    const bool lowerFinite = finite(md.lower[i]);
    const bool upperFinite = finite(md.upper[i]);
    if (lowerFinite) {
      value[i] = md.lower[i];
      if (placeNonbasic(i + 1)) return true;
    }
    // A fixed item has equal bounds and is placed once, which saves trying the same point twice.
    if (upperFinite && (!lowerFinite || md.upper[i] != md.lower[i])) {
      value[i] = md.upper[i];
      if (placeNonbasic(i + 1)) return true;
    }
    if (!lowerFinite && !upperFinite) {
      value[i] = 0.0;
      if (placeNonbasic(i + 1)) return true;
    }
    return false;
  };
  std::function<bool(int)> chooseBasic = [&](int from) -> bool {
    // Indices are taken in rising order, so no basic set comes up twice; with m = 0 the empty set
    // is tried at once.
    if (static_cast<int>(basic.size()) == md.m) return placeNonbasic(0);
    for (int i = from; i < items; ++i) {
      basic.push_back(i);
      isBasic[i] = true;
      if (chooseBasic(i + 1)) return true;
      // isBasic and basic are undone together, because placeNonbasic skips items by the one and
      // tryBasis builds its matrix from the other.
      isBasic[i] = false;
      basic.pop_back();
    }
    return false;
  };
  return chooseBasic(0);
}

}  // namespace presolve_test
