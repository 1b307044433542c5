// Geometric-mean scaling: alternately sets every column's and every row's log
// factor to the mean log magnitude of the counted entries it divides, until
// the average deviation of the scaled entries from 1 stops falling.
#include <cmath>

#include "scaling/scaling_passes.h"
#include "scaling/scaling_storage.h"

namespace presolve {
namespace {

using scaling_detail::emitPassLine;
using scaling_detail::swapEntries;

constexpr const char* kPassFormat = "%s%2ld%s%16.9e";

struct GeometricState {
  const ScalingArrays& s;
  IntArray colCount, rowCount;  // N_j, M_r
  RealArray colLog, rowLog;     // gamma_j, rho_r (in the factor array)
  RealArray rowSum;             // W_r
  RealArray logValues;          // ln|a| of each counted entry, by position
  int total = 0;                // T
};

// Counted entries of column j come first: entries of removed rows and those
// at or below colmax * dropTol go behind them.  Returns sum of |ln|a||.
double prepareColumn(GeometricState& g, int j, double dropTol) {
  const ScalingArrays& s = g.s;
  IntArray rowStatus = s.status.from(s.n);
  const int last = s.colStart[j + 1] - 1;
  int end = last;
  double colmax = 0.0;
  for (int k = s.colStart[j]; k <= end;) {
    if (rowStatus[s.rowIndex[k]] <= -2) {
      swapEntries(s, k, end);
      --end;
    } else {
      colmax = std::fmax(colmax, std::fabs(s.colValue[k]));
      ++k;
    }
  }
  if (colmax < 1.0) colmax = 1.0;
  const double threshold = colmax * dropTol;
  double absLogSum = 0.0;
  for (int k = s.colStart[j]; k <= end;) {
    const double magnitude = std::fabs(s.colValue[k]);
    if (magnitude <= threshold) {
      swapEntries(s, k, end);
      g.logValues[end] = 0.0;
      --end;
    } else {
      const double logMagnitude = std::log(magnitude);
      g.logValues[k] = logMagnitude;
      ++g.colCount[j];
      ++g.rowCount[s.rowIndex[k]];
      ++g.total;
      absLogSum += std::fabs(logMagnitude);
      ++k;
    }
  }
  scaling_detail::keepActiveEntriesFirst(s, end + 1, last);
  return absLogSum;
}

// One pass: column step, then row step.  Returns the average deviation taken
// with the new column factors and the row factors from before the row step.
double runPass(GeometricState& g) {
  const ScalingArrays& s = g.s;
  for (int j = 1; j <= s.n; ++j) {
    if (!isActive(s.status[j]) || g.colCount[j] <= 0) continue;
    double sum = 0.0;
    const int first = s.colStart[j];
    for (int k = first; k < first + g.colCount[j]; ++k)
      sum += g.logValues[k] - g.rowLog[s.rowIndex[k]];
    g.colLog[j] = (1.0 / g.colCount[j]) * sum;
  }
  for (int r = 1; r <= s.m; ++r) g.rowSum[r] = 0.0;
  double deviation = 0.0;
  for (int j = 1; j <= s.n; ++j) {
    if (!isActive(s.status[j])) continue;
    const int first = s.colStart[j];
    for (int k = first; k < first + g.colCount[j]; ++k) {
      const int r = s.rowIndex[k];
      const double residual = g.logValues[k] - g.colLog[j];
      g.rowSum[r] += residual;
      deviation += std::fabs(residual - g.rowLog[r]);
    }
  }
  for (int r = 1; r <= s.m; ++r)
    if (g.rowCount[r] > 0) g.rowLog[r] = g.rowSum[r] / g.rowCount[r];
  return std::exp(deviation / g.total);
}

}  // namespace

void geometricMeanPasses(const ScalingArrays& s, const int& iterationLimit,
                         const double& targetDeviation, RealArray rowSums, IntArray counts,
                         RealArray logValues, const double& dropTol) {
  PresolveParams& params = *s.params;
  const int items = s.n + s.m;
  GeometricState g{
      s, counts, counts.from(s.n), s.factor, s.factor.from(s.n), rowSums.from(s.n), logValues, 0};
  for (int i = 1; i <= items; ++i) counts[i] = 0;
  double absLogSum = 0.0;
  for (int j = 1; j <= s.n; ++j)
    if (isActive(s.status[j])) absLogSum += prepareColumn(g, j, dropTol);
  for (int i = 1; i <= items; ++i) s.factor[i] = 0.0;

  const double startDeviation = g.total > 0 ? std::exp(absLogSum / g.total) : 1.0;
  if (g.total == 0 || !(startDeviation > targetDeviation)) {
    emitPassLine(params, kPassFormat, 0, 1.0);
  } else {
    // The first pass always runs; later ones only while the measure falls.
    emitPassLine(params, kPassFormat, 0, startDeviation);
    double deviation = runPass(g);
    int pass = 1;
    double previous = startDeviation;
    while (deviation > targetDeviation && pass < iterationLimit && deviation < previous) {
      emitPassLine(params, kPassFormat, pass, deviation);
      previous = deviation;
      deviation = runPass(g);
      ++pass;
    }
    emitPassLine(params, kPassFormat, pass, deviation);
  }
  for (int i = 1; i <= items; ++i) s.factor[i] = std::exp(s.factor[i]);
  scaling_detail::divideByFactors(s);
}

}  // namespace presolve
