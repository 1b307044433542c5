/* A brute-force solver for the tiny LPs of the consumer programs: tries
 * every vertex (every choice of numCols tight bounds and row sides) and
 * keeps the feasible one of least cost; among equally good ones, one whose
 * multipliers have the signs of an optimal dual.  Valid C99 and C++; sizes
 * up to TINY_LP_MAX_COLS columns.  Enough to solve whatever presolve leaves
 * of the consumers' LP without a real solver. */
#ifndef PRESOLVE_CONSUMER_TINY_LP_H
#define PRESOLVE_CONSUMER_TINY_LP_H

#include <math.h>
#include <stddef.h>

#define TINY_LP_MAX_COLS 8
#define TINY_LP_MAX_PLANES 64

/* Solves the n x n system a (augmented by its last column) in place by
 * Gauss-Jordan elimination with partial pivoting; 0 when singular. */
static int tiny_lp_equations(int n, double a[TINY_LP_MAX_COLS][TINY_LP_MAX_COLS + 1],
                             double *solution) {
  int i, j, k, p;
  for (k = 0; k < n; ++k) {
    p = k;
    for (i = k + 1; i < n; ++i)
      if (fabs(a[i][k]) > fabs(a[p][k])) p = i;
    if (fabs(a[p][k]) < 1e-12) return 0;
    for (j = 0; j <= n; ++j) {
      double t = a[k][j];
      a[k][j] = a[p][j];
      a[p][j] = t;
    }
    for (i = 0; i < n; ++i) {
      double f;
      if (i == k) continue;
      f = a[i][k] / a[k][k];
      for (j = k; j <= n; ++j) a[i][j] -= f * a[k][j];
    }
  }
  for (j = 0; j < n; ++j) solution[j] = a[j][n] / a[j][j];
  return 1;
}

/* Column-wise LP, 0-based, infinite bounds as +-INFINITY.  Returns 1 and the
 * optimal x when a feasible vertex exists, 0 otherwise; rowDual (numRows)
 * and reducedCost (numCols), when not null, receive the multipliers of the
 * vertex (d = cost - A^T y).  An LP without columns is solved by the empty
 * x, with duals 0. */
static int tiny_lp_solve(int numCols, int numRows, const int *colStart, const int *rowIndex,
                         const double *value, const double *colLower, const double *colUpper,
                         const double *cost, const double *rowLower, const double *rowUpper,
                         double *x, double *rowDual, double *reducedCost) {
  double plane[TINY_LP_MAX_PLANES][TINY_LP_MAX_COLS];
  double rhs[TINY_LP_MAX_PLANES];
  /* Per plane: the row it comes from (-1 for a bound), its column, and the
   * sign its multiplier must have at an optimum (1 lower side, -1 upper,
   * 0 either, for an equality). */
  int planeRow[TINY_LP_MAX_PLANES], planeCol[TINY_LP_MAX_PLANES], planeSign[TINY_LP_MAX_PLANES];
  int numPlanes = 0, choice[TINY_LP_MAX_COLS], found = 0, bestDualFeasible = 0, i, j, k, r;
  double best = INFINITY;
  if (rowDual != NULL)
    for (r = 0; r < numRows; ++r) rowDual[r] = 0.0;
  if (numCols == 0) return 1;
  if (numCols > TINY_LP_MAX_COLS) return 0;
  /* Hyperplanes: the finite bounds of the columns and the finite sides of the rows. */
  for (j = 0; j < numCols; ++j) {
    double bound[2];
    bound[0] = colLower[j];
    bound[1] = colUpper[j];
    for (i = 0; i < 2; ++i) {
      if (isinf(bound[i]) || numPlanes == TINY_LP_MAX_PLANES) continue;
      for (k = 0; k < numCols; ++k) plane[numPlanes][k] = k == j ? 1.0 : 0.0;
      planeRow[numPlanes] = -1;
      planeCol[numPlanes] = j;
      planeSign[numPlanes] = colLower[j] == colUpper[j] ? 0 : (i == 0 ? 1 : -1);
      rhs[numPlanes++] = bound[i];
    }
  }
  for (r = 0; r < numRows; ++r) {
    double side[2];
    side[0] = rowLower[r];
    side[1] = rowUpper[r];
    for (i = 0; i < 2; ++i) {
      if (isinf(side[i]) || numPlanes == TINY_LP_MAX_PLANES) continue;
      for (k = 0; k < numCols; ++k) plane[numPlanes][k] = 0.0;
      for (j = 0; j < numCols; ++j)
        for (k = colStart[j]; k < colStart[j + 1]; ++k)
          if (rowIndex[k] == r) plane[numPlanes][j] = value[k];
      planeRow[numPlanes] = r;
      planeCol[numPlanes] = -1;
      planeSign[numPlanes] = rowLower[r] == rowUpper[r] ? 0 : (i == 0 ? 1 : -1);
      rhs[numPlanes++] = side[i];
    }
  }
  if (numPlanes < numCols) return 0;
  for (i = 0; i < numCols; ++i) choice[i] = i;
  for (;;) {
    /* Solve the chosen planes as equations. */
    double a[TINY_LP_MAX_COLS][TINY_LP_MAX_COLS + 1], point[TINY_LP_MAX_COLS];
    for (i = 0; i < numCols; ++i) {
      for (k = 0; k < numCols; ++k) a[i][k] = plane[choice[i]][k];
      a[i][numCols] = rhs[choice[i]];
    }
    if (tiny_lp_equations(numCols, a, point)) {
      int feasible = 1, dualFeasible = 1;
      double objective = 0.0, lambda[TINY_LP_MAX_COLS];
      for (j = 0; j < numCols && feasible; ++j)
        feasible = point[j] >= colLower[j] - 1e-9 && point[j] <= colUpper[j] + 1e-9;
      for (r = 0; r < numRows && feasible; ++r) {
        double activity = 0.0;
        for (j = 0; j < numCols; ++j)
          for (k = colStart[j]; k < colStart[j + 1]; ++k)
            if (rowIndex[k] == r) activity += value[k] * point[j];
        feasible = activity >= rowLower[r] - 1e-9 && activity <= rowUpper[r] + 1e-9;
      }
      for (j = 0; j < numCols; ++j) objective += cost[j] * point[j];
      if (feasible) {
        /* cost = sum of lambda_i * plane_i over the chosen planes. */
        for (i = 0; i < numCols; ++i) {
          for (k = 0; k < numCols; ++k) a[i][k] = plane[choice[k]][i];
          a[i][numCols] = cost[i];
        }
        tiny_lp_equations(numCols, a, lambda);
        for (i = 0; i < numCols; ++i)
          if (lambda[i] * planeSign[choice[i]] < -1e-9) dualFeasible = 0;
      }
      if (feasible && (objective < best - 1e-9 ||
                       (objective <= best + 1e-9 && dualFeasible && !bestDualFeasible))) {
        best = objective;
        found = 1;
        bestDualFeasible = dualFeasible;
        for (j = 0; j < numCols; ++j) x[j] = point[j];
        if (rowDual != NULL)
          for (r = 0; r < numRows; ++r) rowDual[r] = 0.0;
        if (reducedCost != NULL)
          for (j = 0; j < numCols; ++j) reducedCost[j] = 0.0;
        for (i = 0; i < numCols; ++i) {
          const int q = choice[i];
          if (planeRow[q] >= 0 && rowDual != NULL) rowDual[planeRow[q]] = lambda[i];
          if (planeRow[q] < 0 && reducedCost != NULL) reducedCost[planeCol[q]] = lambda[i];
        }
      }
    }
    /* Next choice of numCols planes out of numPlanes. */
    i = numCols - 1;
    while (i >= 0 && choice[i] == numPlanes - numCols + i) --i;
    if (i < 0) break;
    ++choice[i];
    for (k = i + 1; k < numCols; ++k) choice[k] = choice[k - 1] + 1;
  }
  return found;
}

#endif
