// The scaling step: one call scales the current problem with one method,
// applies this call's factors to costs, bounds and row shifts, and folds them
// into the cumulative scale factors.
#include <cmath>

#include "interface/messages.h"
#include "interface/stages.h"
#include "scaling/scaling_passes.h"

namespace presolve {
namespace {

// Column j's variable is multiplied by F[j], row r is divided by F[n + r].
void applyFactors(ProblemArrays& p) {
  const double infBound = p.params->infBound;
  RealArray factor = p.stepScale;
  for (int j = 1; j <= p.n; ++j) {
    p.cost[j] = p.cost[j] / factor[j];
    if (p.upper[j] < infBound) p.upper[j] = p.upper[j] * factor[j];
    if (p.lower[j] > -infBound) p.lower[j] = p.lower[j] * factor[j];
  }
  RealArray rowFactor = factor.from(p.n);
  RealArray rowLower = p.rowLower();
  RealArray rowUpper = p.rowUpper();
  for (int r = 1; r <= p.m; ++r) {
    p.rowShift[r] = p.rowShift[r] / rowFactor[r];
    if (rowUpper[r] < infBound) rowUpper[r] = rowUpper[r] / rowFactor[r];
    if (rowLower[r] > -infBound) rowLower[r] = rowLower[r] / rowFactor[r];
  }
  for (int i = 1; i <= p.n + p.m; ++i) p.scaleFactor[i] = factor[i] * p.scaleFactor[i];
}

// A finite bound must stay finite.  Factors that would carry a finite bound
// or shift of a row, or a finite bound of a column, to or beyond a fraction
// of infBound (where every later step would read it as infinite, and drop
// the constraint it stands for) are moderated, and the stored entries that
// the passes already divided by the old factors are corrected.  Models with
// bounds far below infBound never meet this.
void keepBoundsFinite(ProblemArrays& p, RealArray correction) {
  const double infBound = p.params->infBound;
  const double limit = 1e-3 * infBound;
  RealArray factor = p.stepScale;
  bool corrected = false;
  for (int i = 1; i <= p.n + p.m; ++i) correction[i] = 1.0;
  for (int j = 1; j <= p.n; ++j) {
    double largest = 0.0;
    if (p.upper[j] < infBound) largest = std::fabs(p.upper[j]);
    if (p.lower[j] > -infBound) largest = std::fmax(largest, std::fabs(p.lower[j]));
    if (largest * factor[j] < limit) continue;
    const double moderated = limit / largest;  // below the old factor
    correction[j] = factor[j] / moderated;     // entries were divided by factor[j]
    factor[j] = moderated;
    corrected = true;
  }
  RealArray rowFactor = factor.from(p.n);
  RealArray rowCorrection = correction.from(p.n);
  RealArray rowLower = p.rowLower();
  RealArray rowUpper = p.rowUpper();
  for (int r = 1; r <= p.m; ++r) {
    double largest = std::fabs(p.rowShift[r]);
    if (rowUpper[r] < infBound) largest = std::fmax(largest, std::fabs(rowUpper[r]));
    if (rowLower[r] > -infBound) largest = std::fmax(largest, std::fabs(rowLower[r]));
    if (largest / rowFactor[r] < limit) continue;
    const double moderated = largest / limit;  // above the old factor
    rowCorrection[r] = rowFactor[r] / moderated;
    rowFactor[r] = moderated;
    corrected = true;
  }
  if (!corrected) return;
  for (int j = 1; j <= p.n; ++j)
    for (int k = p.colStart[j]; k < p.colStart[j + 1]; ++k)
      p.colValue[k] *= correction[j] * rowCorrection[p.rowIndex[k]];
}

}  // namespace

void runScaling(ProblemArrays& p, int method, int iterationLimit) {
  PresolveParams& params = *p.params;
  emitLine(params, "%s", " ");
  emitLine(params, "%s", "Process: scaling");
  for (int i = 1; i <= p.n + p.m; ++i) p.stepScale[i] = 1.0;
  // A stored entry at or below zeroTol counts as zero and stands behind its
  // column's active part.  Dividing it by small factors could lift it above
  // zeroTol, and the next reduction loop, which lays out the active parts
  // from the whole storage, would take it back, possibly beside a fill-in
  // entry of the same row.  Scaling keeps such entries at an exact zero.
  for (int k = 1; k < p.colStart[p.n + 1]; ++k)
    if (std::fabs(p.colValue[k]) <= params.zeroTol) p.colValue[k] = 0.0;

  ScalingArrays s;
  s.params = p.params;
  s.n = p.n;
  s.m = p.m;
  s.colStart = p.colStart;
  s.rowIndex = p.rowIndex;
  s.colValue = p.colValue;
  s.status = p.status;
  s.factor = p.stepScale;
  const double targetDeviation = 1.0;
  const int limit = iterationLimit;

  // The logarithms of the geometric passes live in the second half of the
  // value storage (colValue from numNonzeros + 1), which the caller checked.
  if (method == 2 || method == 4)
    geometricMeanPasses(s, limit, targetDeviation, p.dwork7, p.changedCols, p.rowValue(),
                        params.scaleDropTol);
  if (method == 3 || method == 5)
    leastSquaresScaling(s, limit, targetDeviation, p.dwork7, p.dwork1, p.dwork6, p.changedCols,
                        params.scaleDropTol);
  if (method >= 1 && method <= 3) {
    equilibrateColumns(s);
    equilibrateRows(s, p.dwork7);
  }
  // With any other method every factor is 1 and nothing changes.
  keepBoundsFinite(p, p.dwork7);
  applyFactors(p);
  emitLine(params, "%s", "Scaling done...");
}

}  // namespace presolve
