// Least-squares scaling of Curtis and Reid: log factors that minimise the sum
// of squared log magnitudes of the scaled counted entries, found by a fixed
// number of iterations of the method's conjugate-gradient recurrence.
#include <cmath>

#include "scaling/scaling_passes.h"
#include "scaling/scaling_storage.h"

namespace presolve {
namespace {

using scaling_detail::emitPassLine;
using scaling_detail::swapEntries;

constexpr const char* kPassFormat = "%s%2ld%s%12.6e";

// Once the recurrence has converged, its residual norms are rounding noise
// and their ratios meaningless: a coefficient whose denominator fell to this
// fraction of the starting norm is taken as zero, like one at zeroTol.
constexpr double kConvergedNormRatio = 1e-20;

struct LeastSquaresState {
  const ScalingArrays& s;
  IntArray colCount, rowCount;  // N_j, M_r
  RealArray colLog, rowLog;     // gamma_j, rho_r (in the factor array)
  RealArray colPrev, rowPrev;   // previous iterates
  RealArray colRes, rowRes;     // c_j, r_r
  RealArray colSum, rowSum;     // tau_j, sigma_r
  int total = 0;                // T
  double squareSum = 0.0;       // Q
};

// One sweep over column j: entries at or below colmax * dropTol and those of
// removed rows go behind the counted ones, which feed the sums.
void prepareColumn(LeastSquaresState& g, int j, double dropTol) {
  const ScalingArrays& s = g.s;
  IntArray rowStatus = s.status.from(s.n);
  const int last = s.colStart[j + 1] - 1;
  double colmax = 0.0;
  for (int k = s.colStart[j]; k <= last; ++k)
    if (isActive(rowStatus[s.rowIndex[k]])) colmax = std::fmax(colmax, std::fabs(s.colValue[k]));
  if (colmax < 1.0) colmax = 1.0;
  const double threshold = colmax * dropTol;
  int end = last;
  for (int k = s.colStart[j]; k <= end;) {
    const int r = s.rowIndex[k];
    const double magnitude = std::fabs(s.colValue[k]);
    if (magnitude <= threshold || rowStatus[r] <= -2) {
      swapEntries(s, k, end);
      --end;
    } else {
      const double logMagnitude = std::log(magnitude);
      g.colSum[j] += logMagnitude;
      g.rowSum[r] += logMagnitude;
      g.squareSum += logMagnitude * logMagnitude;
      ++g.colCount[j];
      ++g.rowCount[r];
      ++g.total;
      ++k;
    }
  }
  scaling_detail::keepActiveEntriesFirst(s, end + 1, last);
}

// Sum over the counted entries of column j of values[row] / M_row.
double rowTermSum(const LeastSquaresState& g, int j, RealArray values) {
  const ScalingArrays& s = g.s;
  double sum = 0.0;
  const int first = s.colStart[j];
  for (int k = first; k < first + g.colCount[j]; ++k) {
    const int r = s.rowIndex[k];
    sum += values[r] / g.rowCount[r];
  }
  return sum;
}

// delta = sum of c_j^2 / N_j over the columns with counted entries.
double columnResidualNorm(const LeastSquaresState& g) {
  double delta = 0.0;
  for (int j = 1; j <= g.s.n; ++j)
    if (g.colCount[j] > 0) delta += g.colRes[j] * g.colRes[j] / g.colCount[j];
  return delta;
}

}  // namespace

void leastSquaresScaling(const ScalingArrays& s, const int& iterationLimit,
                         const double& targetDeviation, RealArray previous, RealArray residual,
                         RealArray logSums, IntArray counts, const double& dropTol) {
  PresolveParams& params = *s.params;
  const double zeroTol = params.zeroTol;
  const int items = s.n + s.m;
  const int n = s.n;
  const int m = s.m;
  LeastSquaresState g{s,
                      counts,
                      counts.from(n),
                      s.factor,
                      s.factor.from(n),
                      previous,
                      previous.from(n),
                      residual,
                      residual.from(n),
                      logSums,
                      logSums.from(n),
                      0,
                      0.0};
  for (int i = 1; i <= items; ++i) {
    counts[i] = 0;
    logSums[i] = 0.0;
  }
  for (int j = 1; j <= n; ++j)
    if (isActive(s.status[j])) prepareColumn(g, j, dropTol);

  const double startDeviation = g.total > 0 ? std::exp(std::sqrt(g.squareSum) / g.total) : 1.0;
  emitPassLine(params, kPassFormat, 0, startDeviation);
  if (!(startDeviation > targetDeviation)) {
    for (int i = 1; i <= items; ++i) s.factor[i] = 1.0;
    return;
  }

  // Start: row factors from the row means, column residuals against them.
  for (int r = 1; r <= m; ++r) {
    g.rowLog[r] = g.rowCount[r] > 0 ? g.rowSum[r] / g.rowCount[r] : 0.0;
    g.rowRes[r] = 0.0;
  }
  for (int j = 1; j <= n; ++j) {
    if (isActive(s.status[j])) {
      double rowLogSum = 0.0;
      const int first = s.colStart[j];
      for (int k = first; k < first + g.colCount[j]; ++k) rowLogSum += g.rowLog[s.rowIndex[k]];
      g.colRes[j] = g.colSum[j] - rowLogSum;
    } else {
      g.colRes[j] = 0.0;
    }
    g.colLog[j] = 0.0;
  }
  double delta = columnResidualNorm(g);
  const double negligibleNorm = std::fmax(zeroTol, kConvergedNormRatio * delta);
  for (int i = 1; i <= items; ++i) previous[i] = s.factor[i];
  double e1 = 0.0, e2 = 0.0, q = 1.0;

  for (int iteration = 1; iteration <= iterationLimit; ++iteration) {
    for (int r = 1; r <= m; ++r) g.rowRes[r] *= e1;
    for (int j = 1; j <= n; ++j) {
      if (g.colCount[j] <= 0) continue;
      const double term = g.colRes[j] / g.colCount[j];
      const int first = s.colStart[j];
      for (int k = first; k < first + g.colCount[j]; ++k) g.rowRes[s.rowIndex[k]] += term;
    }
    double rowNorm = 0.0;
    for (int r = 1; r <= m; ++r) {
      g.rowRes[r] = -g.rowRes[r] / q;
      if (g.rowCount[r] > 0) rowNorm += g.rowRes[r] * g.rowRes[r] / g.rowCount[r];
    }
    const double e = std::fabs(delta) <= negligibleNorm ? 0.0 : q * rowNorm / delta;
    const double qColumn = 1.0 - e;
    for (int j = 1; j <= n; ++j) {
      if (g.colCount[j] <= 0) continue;
      const double before = g.colLog[j];
      g.colLog[j] =
          g.colLog[j] +
          ((g.colLog[j] - g.colPrev[j]) * e2 * e1 + g.colRes[j] / g.colCount[j]) / qColumn / q;
      g.colPrev[j] = before;
    }
    for (int j = 1; j <= n; ++j) {
      if (g.colCount[j] == 0) {
        g.colRes[j] = 0.0;
      } else {
        g.colRes[j] = -(e * g.colRes[j] + rowTermSum(g, j, g.rowRes)) / qColumn;
      }
    }
    delta = columnResidualNorm(g);
    const double eRow = std::fabs(rowNorm) <= negligibleNorm ? 0.0 : qColumn * delta / rowNorm;
    const double qRow = 1.0 - eRow;
    for (int r = 1; r <= m; ++r) {
      if (g.rowCount[r] <= 0) continue;
      const double before = g.rowLog[r];
      g.rowLog[r] =
          g.rowLog[r] +
          ((g.rowLog[r] - g.rowPrev[r]) * e1 * e + g.rowRes[r] / g.rowCount[r]) / qRow / qColumn;
      g.rowPrev[r] = before;
    }
    e2 = e;
    e1 = eRow;
    q = qRow;
  }
  // Closing column step (with no iteration: gamma_j = c_j / N_j).
  for (int j = 1; j <= n; ++j) {
    if (g.colCount[j] <= 0) continue;
    g.colLog[j] =
        g.colLog[j] + ((g.colLog[j] - g.colPrev[j]) * e2 * e1 + g.colRes[j] / g.colCount[j]) / q;
  }
  for (int i = 1; i <= items; ++i) s.factor[i] = counts[i] > 0 ? std::exp(s.factor[i]) : 1.0;
  scaling_detail::divideByFactors(s);

  double scaledSquareSum = 0.0;
  for (int j = 1; j <= n; ++j) {
    if (!isActive(s.status[j])) continue;
    const int first = s.colStart[j];
    for (int k = first; k < first + g.colCount[j]; ++k) {
      const double logMagnitude = std::log(std::fabs(s.colValue[k]));
      scaledSquareSum += logMagnitude * logMagnitude;
    }
  }
  emitPassLine(params, kPassFormat, iterationLimit, std::exp(std::sqrt(scaledSquareSum) / g.total));
}

}  // namespace presolve
