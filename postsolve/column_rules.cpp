// Column rules of postsolve: fixed columns, columns of forcing rows, columns
// eliminated through a row, columns of the cheap dual check and merged
// columns; each is followed by the distribution of the column's value.
#include <cmath>
#include <initializer_list>
#include <utility>

#include "postsolve/postsolve_state.h"

namespace presolve {
namespace {

// C1: a column fixed at a value; passes that fixed it above its old lower
// bound left that bound in upper[j], so the pair is put back in order.
void undoFixedColumn(PostsolveState& s, int j) {
  const double value = s.lower[j];
  if (s.lower[j] > s.upper[j]) {
    s.lower[j] = s.upper[j];
    s.upper[j] = value;
  }
  s.primal[j] = value;
  s.reducedCost[j] = s.reducedCostOf(j);
  s.basisStatus[j] = 0;
}

// C2: a column fixed by a forcing row.  The first one met (the last pushed)
// opens the pending state that the forcing row closes.
void undoForcedColumn(PostsolveState& s, int j, int k) {
  s.primal[j] = s.lower[j];
  const double mu = s.forcingMultiplier;
  if (mu < s.zeroTol && mu > -s.zeroTol) {
    s.forcingMultiplier = s.upper[j];
    if (s.scaled > 0) s.forcingMultiplier /= s.scaleFactor[j];
    s.forcingEnd = k;
  }
  s.reducedCost[j] = s.reducedCostOf(j);
  s.basisStatus[j] = 0;
}

// After an elimination through a two-entry equality that carried column j's
// bounds over to the row's other column q (the column singleton pass and the
// aggregator's doubleton phase record q and the bounds carried as flags +
// 4 q; other eliminations record no flags).  A bound of q that came from j is
// active when j comes out at the bound of its own that gave it and q's
// reduced cost points at that bound; j's side is tested on j's bounds, which nothing rewrites after
// the elimination (q may have left later through a pass whose record now fills its slots).  A
// nonbasic q then becomes basic and j takes its place at that bound, and the
// row's dual takes q's reduced cost over, so that q's reduced cost is 0 and j
// carries the one that belongs to its bound: the bound of q that came from j
// does not exist in the full problem.  Otherwise j stays basic, which keeps
// the basis square.
void adjustTransferBasis(PostsolveState& s, int j, int r, double pivot) {
  const int word = s.colRecord[j];
  const int q = word / 4;
  const int flags = word % 4;
  if (flags == 0 || q < 1 || q > s.n || q == j) return;
  const double otherCoefficient = s.coefficientIn(q, r);
  if (otherCoefficient == 0.0) return;
  const double x = s.primal[j];
  const bool atLower =
      s.finiteLower(s.lower[j]) && std::fabs(x - s.lower[j]) <= 1e-9 * (1.0 + std::fabs(x));
  const bool atUpper =
      s.finiteUpper(s.upper[j]) && std::fabs(s.upper[j] - x) <= 1e-9 * (1.0 + std::fabs(x));
  // x_j = b - rho x_q: with rho > 0 j's upper bound gave q's lower (flag 1).
  const bool positive = otherCoefficient / pivot > 0.0;
  const bool lowerFromJ = (flags & 1) != 0 && (positive ? atUpper : atLower);
  const bool upperFromJ = (flags & 2) != 0 && (positive ? atLower : atUpper);
  // q's reduced cost names the bound it sits at; when that is q's own bound
  // (q may sit at both), it is valid in the full problem and stays.
  const double d = s.reducedCost[q];
  const bool fromJ = d > 0.0 ? lowerFromJ : (d < 0.0 ? upperFromJ : (lowerFromJ || upperFromJ));
  if (!fromJ || s.basisStatus[q] != 0) return;
  const double shift = d / otherCoefficient;
  s.rowDual[r] += shift;
  s.reducedCost[q] = 0.0;
  s.reducedCost[j] -= pivot * shift;
  s.basisStatus[q] = 1;
  s.basisStatus[j] = 0;
}

// C3: a column eliminated through the row that follows it on the stack.  The
// row's dual makes the column's reduced cost 0, and the row equation gives
// the column's value.  Returns false for a record without its pivot.
bool undoEliminatedColumn(PostsolveState& s, int j, int k) {
  if (k + 1 > s.elimCount || !s.isRowItem(s.elimList[k + 1])) return false;
  const int r = s.elimList[k + 1] - s.n;
  double pivot = 0.0;
  bool pivotFound = false;
  double rest = s.cost[j];
  for (int p = s.colStart[j]; p < s.colStart[j + 1]; ++p) {
    if (!pivotFound && s.rowIndex[p] == r) {
      pivot = s.colValue[p];
      pivotFound = true;
    } else {
      rest -= s.rowDual[s.rowIndex[p]] * s.colValue[p];
    }
  }
  if (pivot == 0.0) return false;
  s.rowDual[r] = rest / pivot;
  s.primal[j] = (s.rowShift[r] - s.rowActivity[r]) / pivot;
  s.reducedCost[j] = 0.0;
  s.basisStatus[j] = 1;
  s.basisStatus[s.n + r] = 0;
  if (s.finiteLower(s.rowLower[r])) {
    s.primal[s.n + r] = s.rowLower[r];
    s.rowShift[r] -= s.rowLower[r];
  } else {
    s.primal[s.n + r] = 0.0;
  }
  // The distribution of the column's value adds this back.
  s.rowShift[r] -= pivot * s.primal[j];
  adjustTransferBasis(s, j, r, pivot);
  return true;
}

// C4: a column of the cheap dual check.  With following rows (an infinite
// target) the value is the bound that those rows tightened last, and the row
// that tightened it last becomes nonbasic in place of the column.
void undoDominatedColumn(PostsolveState& s, int j, int k) {
  double lo = s.lower[j];
  double hi = s.upper[j];
  if (lo > hi) {
    s.lower[j] = hi;
    s.upper[j] = lo;
  }
  int side = 0;
  int last = 0;
  int end = k;
  for (int p = k + 1; p <= s.elimCount; ++p) {
    const int item = s.elimList[p];
    if (!s.isRowItem(item) || s.rowStatus[item - s.n] != -6) break;
    end = p;
    const int r = item - s.n;
    const double a = s.coefficientIn(j, r);
    s.workValues[p - k] = a;
    s.basisStatus[item] = 1;
    if (a == 0.0) continue;
    const double base = s.rowShift[r] - s.rowActivity[r];
    if (s.finiteLower(s.rowLower[r])) {
      const double t = (base + s.rowLower[r]) / a;
      if (a > 0.0 && t > lo) {
        lo = t;
        side = 1;
        last = r;
      }
      if (a < 0.0 && t < hi) {
        hi = t;
        side = 2;
        last = r;
      }
    }
    if (s.finiteUpper(s.rowUpper[r])) {
      const double t = (base + s.rowUpper[r]) / a;
      if (a > 0.0 && t < hi) {
        hi = t;
        side = 2;
        last = r;
      }
      if (a < 0.0 && t > lo) {
        lo = t;
        side = 1;
        last = r;
      }
    }
  }
  double value;
  if (side != 0) {
    value = side == 1 ? lo : hi;
    s.basisStatus[s.n + last] = 0;
    s.basisStatus[j] = 1;
  } else {
    value = lo;
    if (lo < -s.infBound) value = hi;
    if (value > s.infBound) value = 0.0;
    s.basisStatus[j] = 0;
  }
  s.primal[j] = value;
  s.reducedCost[j] = s.reducedCostOf(j);
  for (int p = k + 1; p <= end; ++p) {
    const int r = s.elimList[p] - s.n;
    const double a = s.workValues[p - k];
    s.primal[s.n + r] += a * value;
    s.rowShift[r] -= a * value;
  }
}

// A column's factor counts only when positive.
double columnFactor(const PostsolveState& s, int j) {
  const double f = s.scaleFactor[j];
  return f > 0.0 ? f : 1.0;
}

void takeColumnToUnscaled(PostsolveState& s, int j) {
  const double f = columnFactor(s, j);
  if (s.finiteLower(s.lower[j])) s.lower[j] /= f;
  if (s.finiteUpper(s.upper[j])) s.upper[j] /= f;
  s.cost[j] *= f;
  s.primal[j] /= f;
  s.reducedCost[j] *= f;
}

void takeColumnToScaled(PostsolveState& s, int j) {
  const double f = columnFactor(s, j);
  if (s.finiteLower(s.lower[j])) s.lower[j] *= f;
  if (s.finiteUpper(s.upper[j])) s.upper[j] *= f;
  s.cost[j] /= f;
  s.primal[j] *= f;
  s.reducedCost[j] /= f;
}

// What column j2's slots say about the merged column when column j is split
// off.  No pass moves a merge target's bounds after the merge, so the slots
// hold the merged bounds while j2 survives, and also after the rule of a pass
// that took j2 out at one of them has put its record back in order (a fixing,
// the cheap dual check) or left them alone (an elimination through a row).
// A forcing row leaves the value and the side of the row instead: the value
// then stands at the merged bound on that side (the one pushing the row's
// activity that way), and the other bound is unknown.
struct MergedColumn {
  double lower;
  double upper;
  bool forced;
};

MergedColumn mergedColumnOf(const PostsolveState& s, int j2) {
  MergedColumn merged{s.lower[j2], s.upper[j2], false};
  if (s.colStatus[j2] != -5 || !s.onStack(j2)) return merged;
  merged.forced = true;
  // The forcing row precedes the columns it fixed on the stack.
  int p = s.stackPos[j2] - 1;
  while (p >= 1 && s.isColumnItem(s.elimList[p]) && s.colStatus[s.elimList[p]] == -5) --p;
  const double a =
      p >= 1 && s.isRowItem(s.elimList[p]) ? s.coefficientIn(j2, s.elimList[p] - s.n) : 0.0;
  const double side = s.upper[j2];
  merged.lower = -s.bigBound;
  merged.upper = s.bigBound;
  if (side * a > 0.0) {
    merged.upper = s.lower[j2];
  } else if (side * a < 0.0) {
    merged.lower = s.lower[j2];
  }
  return merged;
}

// Bounds derived from the merged bounds that contradict the recorded ones by
// more than this (relative to the magnitudes involved) were moved after the
// merge; less is the solver's tolerance on the merged value.
constexpr double kContradiction = 1e-6;

// C5: column j was merged into column j2 as x_j2 + lambda x_j.  The merged
// value is split so that both parts keep their own bounds, and the bounds,
// costs and reduced costs of both columns are restored.
void undoMergedColumn(PostsolveState& s, int j, int j2) {
  const double lambda = s.cost[j];
  if (s.scaled > 0) {
    takeColumnToUnscaled(s, j2);
    takeColumnToUnscaled(s, j);
  }

  // Bounds of lambda x_j (partLower, partUpper) and of x_j2 (keptLower,
  // keptUpper).  Where lambda x_j is unbounded, j's slot holds x_j2's own
  // bound (record flags 4 and 8); otherwise x_j2's bound is the merged bound
  // minus the part's, unknown where the merged bound is.
  const int word = s.colRecord[j];
  const MergedColumn merged = mergedColumnOf(s, j2);
  const bool keptLowerRecorded = word == 4 || word == 12;
  const bool keptUpperRecorded = word == 8 || word == 12;
  double partLower, keptLower, partUpper, keptUpper;
  if (keptLowerRecorded) {
    partLower = -s.bigBound;
    keptLower = s.lower[j];
  } else {
    partLower = s.lower[j];
    keptLower = s.finiteLower(merged.lower) && s.finiteLower(s.lower[j]) ? merged.lower - s.lower[j]
                                                                         : -s.bigBound;
  }
  if (keptUpperRecorded) {
    partUpper = s.bigBound;
    keptUpper = s.upper[j];
  } else {
    partUpper = s.upper[j];
    keptUpper = s.finiteUpper(merged.upper) && s.finiteUpper(s.upper[j]) ? merged.upper - s.upper[j]
                                                                         : s.bigBound;
  }

  // The values of lambda x_j that keep both parts within their bounds form
  // the interval [low, high]; it is empty only when the merged value lies
  // outside the merged bounds.  mark: 0 when lambda x_j sits at a bound, 1
  // when x_j2 does, -1 when both parts are free.
  const double x2 = s.primal[j2];
  double low = partLower, high = partUpper;
  int lowMark = 0, highMark = 0;
  if (s.finiteUpper(keptUpper) && x2 - keptUpper > low) {
    low = x2 - keptUpper;
    lowMark = 1;
  }
  if (s.finiteLower(keptLower) && x2 - keptLower < high) {
    high = x2 - keptLower;
    highMark = 1;
  }
  // Rounding in the differences above: relative to the largest magnitude.
  double magnitudes = 1.0 + std::fabs(x2);
  for (double b : {partLower, partUpper, keptLower, keptUpper})
    if (std::fabs(b) < s.infBound) magnitudes = std::fmax(magnitudes, std::fabs(b));
  const double slack = 1e-12 * magnitudes;
  auto fits = [&](double v) { return v >= low - slack && v <= high + slack; };

  // The first choice: lambda x_j at a bound of its own, x_j2 taking the
  // rest; where x_j2 cannot, x_j2 at the bound it would cross.
  double part;
  int mark;
  if (s.finiteLower(partLower)) {
    part = partLower;
    mark = 0;
  } else if (s.finiteUpper(partUpper)) {
    part = partUpper;
    mark = 0;
  } else if (s.finiteLower(keptLower)) {
    part = x2 - keptLower;
    mark = 1;
  } else if (s.finiteUpper(keptUpper)) {
    part = x2 - keptUpper;
    mark = 1;
  } else {
    part = 0.0;
    mark = -1;
  }
  if (!fits(part)) {
    // An integer column goes into a continuous one only where lambda x_j has
    // a zero bound on each side on which x_j2 is bounded: staying at that
    // bound keeps x_j integral, so it is tried before x_j2's bounds.
    const bool zeroLower = s.finiteLower(partLower) && std::fabs(partLower) <= s.zeroTol;
    const bool zeroUpper = s.finiteUpper(partUpper) && std::fabs(partUpper) <= s.zeroTol;
    if (zeroLower && fits(partLower)) {
      part = partLower;
      mark = 0;
    } else if (zeroUpper && fits(partUpper)) {
      part = partUpper;
      mark = 0;
    } else {
      if (low > high + kContradiction * magnitudes) {
        // A bound of x_j2 derived from merged bounds that were moved after
        // the merge contradicts the ones the record holds exactly (the part's
        // bounds, x_j2's own bound under flag 4 or 8): only those count.
        low = partLower;
        high = partUpper;
        lowMark = highMark = 0;
        if (keptUpperRecorded && s.finiteUpper(keptUpper) && x2 - keptUpper > low) {
          low = x2 - keptUpper;
          lowMark = 1;
        }
        if (keptLowerRecorded && s.finiteLower(keptLower) && x2 - keptLower < high) {
          high = x2 - keptLower;
          highMark = 1;
        }
        // Still empty: lambda x_j keeps its own bounds and x_j2 takes the
        // difference.
        if (low > high + slack) {
          low = partLower;
          high = partUpper;
          lowMark = highMark = 0;
        }
      }
      if (low > high) {
        // The merged value lies outside the merged bounds by the solver's
        // tolerance: a part between the two ends shares the excess.
        std::swap(low, high);
        std::swap(lowMark, highMark);
      }
      if (part < low) {
        part = low;
        mark = lowMark;
      } else if (part > high) {
        part = high;
        mark = highMark;
      }
    }
  }

  if (merged.forced) {
    // j2 stays in the form of a forcing row's column, now at the merged bound
    // of the merges before this one: a column merged into j2 earlier is split
    // the same way.
    s.lower[j2] = x2 - part;
  } else {
    s.lower[j2] = keptLower;
    s.upper[j2] = keptUpper;
  }
  if (lambda < 0.0) {
    s.lower[j] = -partUpper;
    s.upper[j] = -partLower;
  } else {
    s.lower[j] = partLower;
    s.upper[j] = partUpper;
  }
  const double magnitude = std::fabs(lambda);
  if (s.finiteLower(s.lower[j])) s.lower[j] /= magnitude;
  if (s.finiteUpper(s.upper[j])) s.upper[j] /= magnitude;
  s.primal[j] = part / lambda;
  s.reducedCost[j] = lambda * s.reducedCost[j2];
  s.cost[j] = s.cost[j2] * lambda;
  s.primal[j2] = x2 - part;

  s.basisStatus[j] = s.basisStatus[j2];
  if (mark == 1) {
    s.basisStatus[j2] = 0;
  } else {
    s.basisStatus[j] = 0;
  }

  if (s.scaled > 0) {
    takeColumnToScaled(s, j2);
    takeColumnToScaled(s, j);
    part *= columnFactor(s, j2);
  }

  // Column j2's contribution so far stood for both parts; the distribution
  // of column j's value then adds its own part back.
  for (int p = s.colStart[j2]; p < s.colStart[j2 + 1]; ++p) {
    const int r = s.rowIndex[p];
    if (s.stackPos[j] < s.stackPos[s.n + r]) {
      s.rowShift[r] -= part * s.colValue[p];
    } else {
      s.rowActivity[r] -= part * s.colValue[p];
    }
  }
}

}  // namespace

void undoColumnRemoval(PostsolveState& s, int j, int k) {
  const long status = s.colStatus[j];
  const long mergePartner = -19 - status;
  bool handled = true;
  if (status == -3 || status == -7 || status == -8) {
    undoFixedColumn(s, j);
  } else if (status == -5) {
    undoForcedColumn(s, j, k);
  } else if (status == -4 || status == -10) {
    handled = undoEliminatedColumn(s, j, k);
  } else if (status == -6) {
    undoDominatedColumn(s, j, k);
  } else if (mergePartner >= 1 && mergePartner <= s.n && mergePartner != j) {
    const double lambda = s.cost[j];
    handled = lambda != 0.0;
    if (handled) undoMergedColumn(s, j, static_cast<int>(mergePartner));
  } else {
    handled = false;
  }
  if (handled) s.distributeColumnValue(j);
}

}  // namespace presolve
