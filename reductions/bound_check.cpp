// BNDCHK, pass 6 of the reduction loop: bound propagation through the rows.
//
// From each row's activity bounds the pass derives the bound that the row
// implies for each of its columns and tightens the column's bound when the
// implied one is tighter, queueing the column's rows again.  Columns whose
// bounds close up are fixed; the other tightened bounds are given back, kept
// or removed as the presolve mode says.  Every row is checked at the end.
//
// While the pass runs the activity bounds are kept in a converted form: the
// smallest activity of row r holds minActivity - rowUpper (one more infinite
// count instead when rowUpper is infinite), the largest maxActivity -
// rowLower, so that an implied bound needs only the row's shift.  The loop
// rebuilds the ordinary form at its next call.
#include <algorithm>
#include <cmath>
#include <vector>

#include "interface/messages.h"
#include "interface/reduction_limit.h"
#include "reductions/activity.h"
#include "reductions/frozen_bounds.h"
#include "reductions/passes.h"

namespace presolve {

namespace {

// Relative rounding error allowed for the sums behind an implied bound.
constexpr double kRoundoff = 1e-12;
// A bound is removed only where the rows imply it firmly: through a
// coefficient at least this fraction of the row's largest one ...
constexpr double kFirmCoefficient = 1e-3;
// ... and where the solver's tolerance on the row, carried over to the column
// through its coefficient, stays within this multiple of the column's own.
constexpr double kToleranceGrowth = 10.0;

class BoundCheck {
 public:
  BoundCheck(ReductionContext& ctx, int& sweepBudget)
      : ctx_(ctx),
        params_(*ctx.params),
        infBound_(ctx.infBound()),
        feasTol_(params_.feasTol),
        sweepBudget_(sweepBudget),
        savedUpper_(ctx.dwork4),
        savedLower_(ctx.dwork3),
        upperTightenings_(ctx.dwork1.as<int>()),
        lowerTightenings_(ctx.dwork2.as<int>()) {}

  void run();

 private:
  void orderRowsAndEntries();
  void convertRow(int r);
  void localRecompute(int c);
  void fullRecompute();
  bool impliedUpper(int c, int r, double a, double& t) const;
  bool impliedLower(int c, int r, double a, double& t) const;
  void relaxImpliedBounds();
  bool firmlyImplied(int r, double a, double bound) const;
  bool impliedByRows(int c, bool upperSide) const;
  void removeImpliedBounds();
  bool propagate();
  double rowMagnitude(int r) const;
  bool tightenEntry(int r, int c, double a, double rowScale);
  void requeueRows(int c, bool belowLimit);
  bool rowsFeasible();
  bool settleColumns();
  int dualReceiverRow(int j, double v) const;
  void fixColumn(int j, double v, int receiverRow);
  void restoreBoundsByMode(int j);
  bool integerColumn(int c) const { return (ctx_.colType[c] & 2) != 0; }
  // An implied bound t with this rounding error stays well inside the tolerance.
  bool reliable(double t, double error) const {
    return error <= 0.1 * (std::fabs(t) + 1) * feasTol_;
  }
  // A bound implied by a row crosses the column's other bound by crossing: a
  // proof of infeasibility only beyond the tolerance of the column's bound
  // (tau) and that of the row (its magnitude over |a|).  A smaller crossing
  // leaves the bound alone.
  bool crossesBeyondTolerance(double crossing, double tau, double a, double rowScale) const {
    return crossing > tau + (rowScale + 1) * feasTol_ / std::fabs(a);
  }

  ReductionContext& ctx_;
  const PresolveParams& params_;
  const double infBound_;
  const double feasTol_;
  int& sweepBudget_;
  RealArray savedUpper_, savedLower_;
  IntArray upperTightenings_, lowerTightenings_;
  int queuedByCurrentRow_ = 0;
  // Set when the propagation ended on a budget rather than on an empty queue.
  bool propagationCut_ = false;
  long columnsRemoved_ = 0;
  long boundsCounted_ = 0;  // singleton rows removed plus bounds kept or relaxed
  // Presolve mode 2: the columns whose lower / upper bound is to be removed
  // if the rows still imply it at the end.
  std::vector<int> lowerCandidates_, upperCandidates_;
};

// Short rows first, and within each row its short columns first.
void BoundCheck::orderRowsAndEntries() {
  ReductionContext& c = ctx_;
  c.queueCount = 0;
  for (int j = 1; j <= c.n; ++j) lowerTightenings_[j] = c.colEnd[j] - c.colBeg[j] + 1;
  for (int r = 1; r <= c.m; ++r) {
    if (c.rowStatus[r] <= -2) continue;
    const int first = c.rowBeg[r];
    const int length = c.rowEnd[r] - first + 1;
    if (length >= 2) {
      for (int p = first; p <= c.rowEnd[r]; ++p) savedUpper_[c.colIndex[p]] = c.rowValue[p];
      heapSortByKey(length, c.colIndex.from(first - 1), lowerTightenings_);
      for (int p = first; p <= c.rowEnd[r]; ++p) c.rowValue[p] = savedUpper_[c.colIndex[p]];
    }
    c.queue[++c.queueCount] = r;
    c.queueMark[r] = length;
  }
  if (c.queueCount >= 1) heapSortByKey(c.queueCount, c.queue, c.queueMark);
}

void BoundCheck::convertRow(int r) {
  if (ctx_.rowUpper[r] > infBound_)
    ++ctx_.minInfCount[r];
  else
    ctx_.minActivity[r] -= ctx_.rowUpper[r];
  if (ctx_.rowLower[r] < -infBound_)
    ++ctx_.maxInfCount[r];
  else
    ctx_.maxActivity[r] -= ctx_.rowLower[r];
}

// Exact activity bounds of the rows of column c, used where an incremental
// update would lose a bound that is tiny compared with its change.
void BoundCheck::localRecompute(int c) {
  ReductionContext& x = ctx_;
  for (int k = x.colBeg[c]; k <= x.colEnd[c]; ++k) {
    const int r = x.rowIndex[k];
    x.minActivity[r] = x.maxActivity[r] = 0.0;
    x.minInfCount[r] = x.maxInfCount[r] = 0;
    convertRow(r);
    for (int p = x.rowBeg[r]; p <= x.rowEnd[r]; ++p) {
      const int col = x.colIndex[p];
      const double a = x.rowValue[p];
      if (a == 0.0) continue;
      const double u = x.upper[col];
      const double l = x.lower[col];
      const bool upperInfinite = u >= infBound_;
      const bool lowerInfinite = l <= -infBound_;
      if (a > 0) {
        if (upperInfinite)
          ++x.maxInfCount[r];
        else
          x.maxActivity[r] += a * u;
        if (lowerInfinite)
          ++x.minInfCount[r];
        else
          x.minActivity[r] += a * l;
      } else {
        if (upperInfinite)
          ++x.minInfCount[r];
        else
          x.minActivity[r] += a * u;
        if (lowerInfinite)
          ++x.maxInfCount[r];
        else
          x.maxActivity[r] += a * l;
      }
    }
  }
}

void BoundCheck::fullRecompute() {
  ReductionContext& x = ctx_;
  for (int r = 1; r <= x.m; ++r) {
    x.minActivity[r] = x.maxActivity[r] = 0.0;
    x.minInfCount[r] = x.maxInfCount[r] = 0;
  }
  for (int j = 1; j <= x.n; ++j) {
    if (x.colStatus[j] <= -2) continue;
    accumulateActivity(params_, x.colBeg[j], x.colEnd[j], x.upper[j], x.lower[j], x.rowIndex,
                       x.colValue, x.maxInfCount, x.maxActivity, x.minInfCount, x.minActivity, 1);
  }
  for (int r = 1; r <= x.m; ++r) convertRow(r);
}

// Upper bound that row r implies for column c (coefficient a); false when the
// rest of the row has an infinite term.
bool BoundCheck::impliedUpper(int c, int r, double a, double& t) const {
  const double sum = a > 0 ? ctx_.minActivity[r] : ctx_.maxActivity[r];
  const int count = a > 0 ? ctx_.minInfCount[r] : ctx_.maxInfCount[r];
  const bool ownInfinite = ctx_.lower[c] < -infBound_;
  if (count != (ownInfinite ? 1 : 0)) return false;
  t = (ctx_.rowShift[r] - sum) / a + (ownInfinite ? 0.0 : ctx_.lower[c]);
  return std::fabs(t) < params_.impliedCap || ctx_.upper[c] < infBound_;
}

bool BoundCheck::impliedLower(int c, int r, double a, double& t) const {
  const double sum = a > 0 ? ctx_.maxActivity[r] : ctx_.minActivity[r];
  const int count = a > 0 ? ctx_.maxInfCount[r] : ctx_.minInfCount[r];
  const bool ownInfinite = ctx_.upper[c] > infBound_;
  if (count != (ownInfinite ? 1 : 0)) return false;
  t = (ctx_.rowShift[r] - sum) / a + (ownInfinite ? 0.0 : ctx_.upper[c]);
  return std::fabs(t) < params_.impliedCap || ctx_.lower[c] > -infBound_;
}

// Presolve mode 2: one sweep that removes the bounds the rows already imply.
void BoundCheck::relaxImpliedBounds() {
  ReductionContext& x = ctx_;
  for (int h = 1; h <= x.queueCount; ++h) {
    const int r = x.queue[h];
    const double rowScale = rowMagnitude(r);
    for (int p = x.rowBeg[r]; p <= x.rowEnd[r]; ++p) {
      const int c = x.colIndex[p];
      if (boundsFrozen(x, c)) continue;
      const double a = x.rowValue[p];
      const double error = kRoundoff * rowScale / std::fabs(a);
      double t = 0.0;
      if (impliedUpper(c, r, a, t) && reliable(t, error) &&
          std::fabs(x.upper[c] - t) < (std::fabs(t) + 1) * feasTol_ &&
          firmlyImplied(r, a, x.upper[c])) {
        int direction = 1;
        updateActivity(params_, x.colBeg[c], x.colEnd[c], x.upper[c], x.bigBound(), x.rowIndex,
                       x.colValue, x.maxInfCount, x.maxActivity, x.minInfCount, x.minActivity,
                       direction);
        x.upper[c] = x.bigBound();
      }
      if (impliedLower(c, r, a, t) && reliable(t, error) &&
          std::fabs(t - x.lower[c]) < (std::fabs(t) + 1) * feasTol_ &&
          firmlyImplied(r, a, x.lower[c])) {
        int direction = -1;
        updateActivity(params_, x.colBeg[c], x.colEnd[c], x.lower[c], -x.bigBound(), x.rowIndex,
                       x.colValue, x.maxInfCount, x.maxActivity, x.minInfCount, x.minActivity,
                       direction);
        x.lower[c] = -x.bigBound();
      }
    }
  }
}

// True when row r's implication of a column's bound (coefficient a) survives
// the solver's tolerance: a point that satisfies the row only within the
// tolerance must still satisfy the bound within about the column's own.
// Through a coefficient tiny against the rest of the row it does not.
bool BoundCheck::firmlyImplied(int r, double a, double bound) const {
  const ReductionContext& x = ctx_;
  double largest = 0.0;
  for (int p = x.rowBeg[r]; p <= x.rowEnd[r]; ++p)
    largest = std::max(largest, std::fabs(x.rowValue[p]));
  if (std::fabs(a) < kFirmCoefficient * largest) return false;
  return rowMagnitude(r) <= kToleranceGrowth * (std::fabs(bound) + 1) * std::fabs(a);
}

// True when some row of column c, with the bounds as they stand, implies the
// column's upper (lower) bound firmly.  The bounds already removed count as
// infinite in the activities, so an implication never rests on one of them.
bool BoundCheck::impliedByRows(int c, bool upperSide) const {
  const ReductionContext& x = ctx_;
  const double bound = upperSide ? x.upper[c] : x.lower[c];
  const double tol = (std::fabs(bound) + 1) * feasTol_;
  for (int k = x.colBeg[c]; k <= x.colEnd[c]; ++k) {
    const int r = x.rowIndex[k];
    const double a = x.colValue[k];
    if (x.rowStatus[r] <= -2 || a == 0.0) continue;
    double t = 0.0;
    if (!(upperSide ? impliedUpper(c, r, a, t) : impliedLower(c, r, a, t))) continue;
    if (upperSide ? t > bound + tol : t < bound - tol) continue;
    if (!reliable(t, kRoundoff * rowMagnitude(r) / std::fabs(a))) continue;
    if (firmlyImplied(r, a, bound)) return true;
  }
  return false;
}

// Presolve mode 2, after the propagation: the candidate bounds are back at
// their values from the start of the pass, and each is removed in turn only
// if the rows imply it with every bound removed before it counted as
// infinite.  A bound therefore never rests on one removed after it through a
// chain that leads back to itself: the sweep and the propagation judge each
// bound with the others still in place, and two bounds that imply each other
// would both go.
void BoundCheck::removeImpliedBounds() {
  ReductionContext& x = ctx_;
  if (lowerCandidates_.empty() && upperCandidates_.empty()) return;
  fullRecompute();
  for (const int j : lowerCandidates_) {
    if (!impliedByRows(j, false)) continue;
    int direction = -1;
    updateActivity(params_, x.colBeg[j], x.colEnd[j], x.lower[j], -x.bigBound(), x.rowIndex,
                   x.colValue, x.maxInfCount, x.maxActivity, x.minInfCount, x.minActivity,
                   direction);
    x.lower[j] = -x.bigBound();
  }
  for (const int j : upperCandidates_) {
    if (!impliedByRows(j, true)) continue;
    int direction = 1;
    updateActivity(params_, x.colBeg[j], x.colEnd[j], x.upper[j], x.bigBound(), x.rowIndex,
                   x.colValue, x.maxInfCount, x.maxActivity, x.minInfCount, x.minActivity,
                   direction);
    x.upper[j] = x.bigBound();
  }
}

// Queues the rows of column c again after a tightening, unless the column has
// reached the requeue limit (then the propagation counts as cut short).
void BoundCheck::requeueRows(int c, bool belowLimit) {
  ReductionContext& x = ctx_;
  for (int k = x.colBeg[c]; k <= x.colEnd[c]; ++k) {
    const int i = x.rowIndex[k];
    if (x.queueMark[i] != -1) continue;
    if (!belowLimit) {
      propagationCut_ = true;
      return;
    }
    x.queueCount = x.queueCount >= x.m ? 1 : x.queueCount + 1;
    x.queue[x.queueCount] = i;
    x.queueMark[i] = 1;
    ++queuedByCurrentRow_;
  }
}

// The magnitude of the terms that make up row r's activity bounds: the
// rounding error of an implied bound is about kRoundoff times this over the
// column's coefficient.
double BoundCheck::rowMagnitude(int r) const {
  const ReductionContext& x = ctx_;
  double scale = std::fabs(x.rowShift[r]);
  if (x.rowLower[r] > -infBound_) scale += std::fabs(x.rowLower[r]);
  if (x.rowUpper[r] < infBound_) scale += std::fabs(x.rowUpper[r]);
  for (int p = x.rowBeg[r]; p <= x.rowEnd[r]; ++p) {
    const int c = x.colIndex[p];
    double reach = 0.0;
    if (x.lower[c] > -infBound_) reach = std::fabs(x.lower[c]);
    if (x.upper[c] < infBound_) reach = std::max(reach, std::fabs(x.upper[c]));
    scale += std::fabs(x.rowValue[p]) * reach;
  }
  return scale;
}

// Tightens column c's bounds from row r.  Returns false when the bounds would
// cross; the caller recomputes the activities and tries once more.  An
// implied bound whose rounding error may reach the tolerance is not used:
// through a tiny coefficient the error is large, and a bound tightened by it
// could be wrong and make a feasible problem look infeasible further on.
bool BoundCheck::tightenEntry(int r, int c, double a, double rowScale) {
  ReductionContext& x = ctx_;
  const double epsTol = x.epsTol;
  const double error = kRoundoff * rowScale / std::fabs(a);
  double t = 0.0;
  if (impliedUpper(c, r, a, t) && reliable(t, error)) {
    const double tau = (std::fabs(t) + 1) * feasTol_;
    if (x.upper[c] - t > tau) {
      if (integerColumn(c)) t = std::floor(t + integerRoundingSlack(t, feasTol_));
      if (x.lower[c] - t > tau) return !crossesBeyondTolerance(x.lower[c] - t, tau, a, rowScale);
      // Counted only once the bound really moves: a crossing that the
      // recomputation dissolves must not mark the bound as tightened.
      ++upperTightenings_[c];
      if (t < x.lower[c]) t = x.lower[c];
      if (x.upper[c] < infBound_ && std::fabs(t) > epsTol &&
          (std::fabs(t - x.upper[c]) + 1) * epsTol >= std::fabs(t)) {
        x.upper[c] = t;
        localRecompute(c);
      } else {
        int direction = 1;
        updateActivity(params_, x.colBeg[c], x.colEnd[c], x.upper[c], t, x.rowIndex, x.colValue,
                       x.maxInfCount, x.maxActivity, x.minInfCount, x.minActivity, direction);
        x.upper[c] = t;
      }
      requeueRows(c, upperTightenings_[c] < x.requeueLimit);
    }
  }
  if (impliedLower(c, r, a, t) && reliable(t, error)) {
    const double tau = (std::fabs(t) + 1) * feasTol_;
    if (t - x.lower[c] > tau) {
      if (integerColumn(c)) t = std::ceil(t - integerRoundingSlack(t, feasTol_));
      if (t - x.upper[c] > tau) return !crossesBeyondTolerance(t - x.upper[c], tau, a, rowScale);
      ++lowerTightenings_[c];
      if (t > x.upper[c]) t = x.upper[c];
      if (x.lower[c] > -infBound_ && std::fabs(t) > epsTol &&
          (std::fabs(t - x.lower[c]) + 1) * epsTol >= std::fabs(t)) {
        x.lower[c] = t;
        localRecompute(c);
      } else {
        int direction = -1;
        updateActivity(params_, x.colBeg[c], x.colEnd[c], x.lower[c], t, x.rowIndex, x.colValue,
                       x.maxInfCount, x.maxActivity, x.minInfCount, x.minActivity, direction);
        x.lower[c] = t;
      }
      requeueRows(c, lowerTightenings_[c] < x.requeueLimit);
    }
  }
  return true;
}

// Propagation over the circular queue of rows (capacity m).  False on a
// primal infeasibility.
bool BoundCheck::propagate() {
  ReductionContext& x = ctx_;
  int head = 0;
  queuedByCurrentRow_ = 0;
  for (;;) {
    // A full queue also has its tail at the head: the counter tells them apart.
    if (head == x.queueCount && queuedByCurrentRow_ == 0) break;
    queuedByCurrentRow_ = 0;
    if (++head > x.m) {
      head = 1;
      if (--sweepBudget_ <= 0) {
        propagationCut_ = true;
        break;
      }
    }
    const int r = x.queue[head];
    x.queueMark[r] = -1;
    const double rowScale = rowMagnitude(r);
    for (int p = x.rowBeg[r]; p <= x.rowEnd[r]; ++p) {
      const int c = x.colIndex[p];
      const double a = x.rowValue[p];
      if (tightenEntry(r, c, a, rowScale)) continue;
      // Bounds that cross may be an artefact of the incremental sums.
      fullRecompute();
      if (!tightenEntry(r, c, a, rowScale)) {
        x.stop(c, 4);
        return false;
      }
    }
  }
  return true;
}

// Every row must still reach its sides.  A row that seems infeasible is
// checked once more against recomputed activities, so that rounding in the
// incremental sums cannot stop a feasible problem.
bool BoundCheck::rowsFeasible() {
  ReductionContext& x = ctx_;
  bool recomputed = false;
  for (int r = 1; r <= x.m; ++r) {
    if (x.rowStatus[r] <= -2) continue;
    const double tau = (std::fabs(x.rowShift[r]) + 1) * feasTol_;
    const bool infeasible = (x.maxInfCount[r] == 0 && x.maxActivity[r] - x.rowShift[r] < -tau) ||
                            (x.minInfCount[r] == 0 && x.rowShift[r] - x.minActivity[r] < -tau);
    if (!infeasible) continue;
    // Against exact sums, a miss within the tolerance of the terms the
    // activity adds up (large terms that cancel) proves nothing.
    if (recomputed) {
      const double miss = std::max(x.maxInfCount[r] == 0 ? x.rowShift[r] - x.maxActivity[r] : 0.0,
                                   x.minInfCount[r] == 0 ? x.minActivity[r] - x.rowShift[r] : 0.0);
      if (miss <= (rowMagnitude(r) + 1) * feasTol_) continue;
      x.stop(x.n + r, 4);
      return false;
    }
    fullRecompute();
    recomputed = true;
    r = 0;  // check every row again against the exact sums
  }
  return true;
}

// The singleton row of column j that receives the column's reduced cost in
// postsolve, or 0 for none.  A column whose bounds met without tightening
// needs no receiver (both of its bounds are active), and takes the first
// singleton row with it.  A column fixed through one tightened side sits at
// its other, original bound, where its reduced cost may have the wrong sign;
// only a singleton row that is tight at the fixed value on the tightened side
// can take it over (as its dual), so only such a row qualifies.  Returns -1
// when the column needs a receiver and has none.
int BoundCheck::dualReceiverRow(int j, double v) const {
  const ReductionContext& x = ctx_;
  const bool tightened = lowerTightenings_[j] > 0 || upperTightenings_[j] > 0;
  const bool upperSide = upperTightenings_[j] > 0;
  for (int k = x.colBeg[j]; k <= x.colEnd[j]; ++k) {
    const int r = x.rowIndex[k];
    if (x.rowStatus[r] <= -2 || x.rowBeg[r] != x.rowEnd[r]) continue;
    if (!tightened) return r;
    const double a = x.rowValue[x.rowBeg[r]];
    const double side = (a > 0) == upperSide ? x.rowUpper[r] : x.rowLower[r];
    if (std::fabs(side) >= infBound_) continue;
    const double boundFromRow = (side + x.rowShift[r]) / a;
    if (std::fabs(v - boundFromRow) <= (std::fabs(v) + 1) * feasTol_) return r;
  }
  return tightened ? -1 : 0;
}

void BoundCheck::fixColumn(int j, double v, int r) {
  ReductionContext& x = ctx_;
  if (r > 0) {
    // The singleton row leaves first and records which of the column's bounds
    // it set, for its dual in postsolve.
    ++boundsCounted_;
    x.pushElim(x.n + r);
    x.rowStatus[r] = -13 - j;
    const double a = x.rowValue[x.rowBeg[r]];
    removeFromFile(r, x.colIndex, x.rowValue, x.rowIndex, x.colValue, x.rowBeg, x.rowEnd, x.colBeg,
                   x.colEnd, x.rowShift, 0.0, false);
    const double s = x.scaleFactor[j] > 0 ? x.scaleFactor[j] : 1.0;
    x.rowLower[r] = x.lower[j] > savedLower_[j] ? a * s : 0.0;
    x.rowUpper[r] = x.upper[j] < savedUpper_[j] ? a * s : 0.0;
  }
  x.pushElim(j);
  ++columnsRemoved_;
  x.colStatus[j] = -2 - x.passNo;
  removeFromFile(j, x.rowIndex, x.colValue, x.colIndex, x.rowValue, x.colBeg, x.colEnd, x.rowBeg,
                 x.rowEnd, x.rowShift, v, true);
  *x.objConst += v * x.cost[j];
  if (lowerTightenings_[j] > 0) x.upper[j] = savedLower_[j];
  x.lower[j] = v;
}

void BoundCheck::restoreBoundsByMode(int j) {
  ReductionContext& x = ctx_;
  const double u = x.upper[j];
  switch (params_.presolveMode) {
    case 2: {
      // A tightened bound is implied by the rows only if the propagation
      // settled: on an infeasible problem a cycle of rows can keep pushing
      // bounds without ever crossing them, and dropping such a bound would make
      // the problem feasible.  When a budget cut the propagation short, the
      // tightened sides get their bounds back instead.
      const bool settled = !propagationCut_;
      const double impliedCap = params_.impliedCap;
      if (savedLower_[j] <= -infBound_) {
        x.lower[j] = -x.bigBound();
      } else if (lowerTightenings_[j] > 0) {
        const bool drop =
            settled && (upperTightenings_[j] > 0 || savedUpper_[j] > infBound_ || impliedCap > u ||
                        std::fabs(savedLower_[j]) > std::fabs(savedUpper_[j]));
        x.lower[j] = drop ? -x.bigBound() : savedLower_[j];
      }
      const double newLower = x.lower[j];
      if (savedUpper_[j] >= infBound_) {
        x.upper[j] = x.bigBound();
      } else if (upperTightenings_[j] > 0) {
        const bool drop = settled && (newLower < -infBound_ || newLower > -impliedCap ||
                                      std::fabs(savedUpper_[j]) > std::fabs(newLower));
        x.upper[j] = drop ? x.bigBound() : savedUpper_[j];
      }
      // The bounds given up here (or in the sweep) are candidates only: they
      // go back to their starting values until the rows confirm them.
      if (x.lower[j] < -infBound_ && savedLower_[j] > -infBound_) {
        lowerCandidates_.push_back(j);
        x.lower[j] = savedLower_[j];
      }
      if (x.upper[j] > infBound_ && savedUpper_[j] < infBound_) {
        upperCandidates_.push_back(j);
        x.upper[j] = savedUpper_[j];
      }
      break;
    }
    default:
      // Presolve mode 1 would keep the tightened bounds, but nothing records
      // which row implied them: when the reduced solution held a column at
      // such a bound with a nonzero reduced cost, postsolve could not hand
      // that reduced cost to the row, and the duals of the full problem would
      // be infeasible.  So mode 1 gives them back like mode 0.
      x.lower[j] = savedLower_[j];
      x.upper[j] = savedUpper_[j];
      break;
  }
}

bool BoundCheck::settleColumns() {
  ReductionContext& x = ctx_;
  for (int j = 1; j <= x.n; ++j) {
    if (x.colStatus[j] <= -2) continue;
    const double l = x.lower[j];
    const double u = x.upper[j];
    const double tau = (std::fabs(l) + 1) * feasTol_;
    if (l - u > tau) {
      x.stop(j, 4);
      return false;
    }
    // A merge target may use tightened bounds for the propagation, but it
    // leaves with the bounds it had: fixed only where those met, else with
    // them given back whatever the mode.
    if (boundsFrozen(x, j) && (lowerTightenings_[j] > 0 || upperTightenings_[j] > 0)) {
      x.lower[j] = savedLower_[j];
      x.upper[j] = savedUpper_[j];
      continue;
    }
    // Bounds that close up within rounding are fixed at their midpoint.
    // The tolerance relative to the bound reaches whole units at large
    // magnitudes (bounds -2000000003 and -1999999999 were taken as one and
    // the program became infeasible), so it is capped as the slack of the
    // integer rounding is.
    const double closeUp = std::fmin(tau, kMaxRoundingSlack);
    if (u - l < closeUp && (lowerTightenings_[j] == 0 || upperTightenings_[j] == 0)) {
      const double v = (l + u) * 0.5;
      const int receiver = dualReceiverRow(j, v);
      // Past a reduction limit the column keeps its bounds as the mode gives them.
      if (receiver >= 0 && !reductionLimitReached(*x.elimCount)) {
        fixColumn(j, v, receiver);
        continue;
      }
    }
    restoreBoundsByMode(j);
  }
  if (params_.presolveMode == 2) {
    removeImpliedBounds();
    for (int j = 1; j <= x.n; ++j) {
      if (x.colStatus[j] <= -2) continue;
      if (boundsFrozen(x, j) && (lowerTightenings_[j] > 0 || upperTightenings_[j] > 0)) continue;
      if (x.lower[j] < -infBound_) ++boundsCounted_;
      if (x.upper[j] > infBound_) ++boundsCounted_;
    }
  }
  return true;
}

void BoundCheck::run() {
  ReductionContext& x = ctx_;
  orderRowsAndEntries();
  for (int j = 1; j <= x.n; ++j) {
    upperTightenings_[j] = lowerTightenings_[j] = 0;
    savedUpper_[j] = x.upper[j];
    savedLower_[j] = x.lower[j];
  }
  for (int r = 1; r <= x.m; ++r) {
    convertRow(r);
    x.queueMark[r] = x.rowStatus[r] > -2 ? 1 : -2;
  }
  if (params_.presolveMode == 2) relaxImpliedBounds();
  if (propagate()) {
    x.queueCount = 0;
    if (rowsFeasible()) settleColumns();
  }
  emitLine(*x.params, "%s%5ld%s%5ld%s", "BNDCHK:", columnsRemoved_, " columns,", boundsCounted_,
           params_.presolveMode == 2 ? " bnds relaxed" : " bnds tightened");
}

}  // namespace

void BNDCHK(ReductionContext& ctx, int& sweepBudget) { BoundCheck(ctx, sweepBudget).run(); }

}  // namespace presolve
