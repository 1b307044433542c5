// Elimination core, choice of pivots: the doubleton phase (two-entry equality
// rows, with the bound transfer and the integrality rules), and the
// free-column phase (free and implied free continuous columns, fewest entries
// first, with a bound on the pivot row length from fillLimit).
#include <algorithm>
#include <cmath>
#include <utility>

#include "aggregator/elimination_core.h"
#include "interface/messages.h"
#include "reductions/activity.h"
#include "reductions/frozen_bounds.h"

namespace presolve {
namespace {

constexpr int kDoubletonColumnLimit = 250;
// A coefficient below this fraction of the largest one it is weighed against
// carries no bound: a bound passed through it is the rounding and the
// tolerances of the other terms divided by it, and can cut off the optimum
// or every feasible point.
constexpr double kTinyCoefficientRatio = 1e-3;

// x >= 0 counts as integral when it lies within about 1e-6 of an integer.
bool isIntegral(double x) { return x - std::floor(x + 1e-8) < 1e-6; }

void pushDoubleton(EliminationCore& core, int i) {
  core.stack[++core.stackCount] = i;
  core.stackMark[i] = 1;
}

// Finds row r's entry in the active part of column j and swaps it to the front.
// Returns its coefficient, or 0 when the column does not hold the row.
double bringRowToFront(EliminationCore& core, int j, int r) {
  const int first = core.colBeg[j];
  const int last = first + core.colCount[j] - 1;
  for (int p = first; p <= last; ++p) {
    if (core.rowIndex[p] != r) continue;
    std::swap(core.rowIndex[p], core.rowIndex[first]);
    std::swap(core.colValue[p], core.colValue[first]);
    return core.colValue[first];
  }
  return 0.0;
}

}  // namespace

bool linkActiveItems(EliminationCore& core) {
  core.firstCol = core.lastCol = 0;
  core.activeEntries = 0;
  for (int j = 1; j <= core.n; ++j) {
    if (!isActive(core.colStatus[j])) continue;
    core.colCount[j] = core.colCount[j] - core.colBeg[j] + 1;  // colEnd -> count
    core.activeEntries += core.colCount[j];
    core.colPrev[j] = core.lastCol;
    core.colNext[j] = 0;
    if (core.lastCol != 0)
      core.colNext[core.lastCol] = j;
    else
      core.firstCol = j;
    core.lastCol = j;
  }
  core.firstRow = core.lastRow = 0;
  for (int i = 1; i <= core.m; ++i) {
    core.stackMark[i] = 0;
    core.rowMark[i] = 0;
    if (!isActive(core.rowStatus[i])) {
      core.rowCount[i] = 0;
      continue;
    }
    core.rowCount[i] = core.rowCount[i] - core.rowBeg[i] + 1;  // rowEnd -> count
    core.rowPrev[i] = core.lastRow;
    core.rowNext[i] = 0;
    if (core.lastRow != 0)
      core.rowNext[core.lastRow] = i;
    else
      core.firstRow = i;
    core.lastRow = i;
  }
  return core.firstCol != 0 && core.firstRow != 0;
}

namespace {

// Chooses the column to substitute out of a two-entry row (e) and the one to
// keep (k).  Returns false when the row is rejected.
bool chooseDoubletonPivot(EliminationCore& core, int r, int j1, int j2, double a1, double a2,
                          int& e, int& k) {
  const PresolveParams& params = *core.params;
  const bool continuous1 = core.colType[j1] <= 0;
  const bool continuous2 = core.colType[j2] <= 0;
  bool firstOut;
  if (continuous1 && continuous2) {
    firstOut = std::fabs(a1) >= std::fabs(a2);
  } else if (continuous1 != continuous2) {
    firstOut = continuous1;
  } else {
    if ((core.colType[j1] & 2) == 0 && (core.colType[j2] & 2) == 0) return false;
    const double b = core.rowShift[r];
    const bool eligible1 = std::fabs(a1) > params.absPivotTol && (core.colType[j1] & 1) == 0 &&
                           isIntegral(std::fabs(b / a1)) && isIntegral(std::fabs(a2 / a1));
    const bool eligible2 = std::fabs(a2) > params.absPivotTol && (core.colType[j2] & 1) == 0 &&
                           isIntegral(std::fabs(b / a2)) && isIntegral(std::fabs(a1 / a2));
    if (eligible1 && eligible2) {
      firstOut = std::fabs(a1) >= std::fabs(a2);
    } else if (eligible1 || eligible2) {
      firstOut = eligible1;
    } else {
      return false;
    }
  }
  e = firstOut ? j1 : j2;
  k = firstOut ? j2 : j1;
  return true;
}

// Integer columns keep integral bounds after a transfer.
void roundIntegerBounds(const PresolveParams& params, double& l, double& u) {
  if (u < params.infBound) u = std::floor(u + integerRoundingSlack(u, params.feasTol));
  if (l > -params.infBound) l = std::ceil(l - integerRoundingSlack(l, params.feasTol));
}

// The doubleton phase.  Returns false when an elimination failed.
bool runDoubletonPhase(EliminationCore& core) {
  const PresolveParams& params = *core.params;
  core.stackCount = 0;
  for (int i = 1; i <= core.m; ++i) {
    if (core.rowStatus[i] >= 0 && core.rowCount[i] == 2 && core.rowType[i] == 0)
      pushDoubleton(core, i);
  }
  core.pushesAllowed = true;
  while (core.stackCount > 0) {
    if (core.pairLimit >= 0 && params.numAggregated >= core.pairLimit) return true;
    const int r = core.stack[core.stackCount--];
    // The row that empties the stack is the last one: what its elimination
    // would push is not pushed.
    if (core.stackCount == 0) core.pushesAllowed = false;
    if (core.rowCount[r] != 2 || !isActive(core.rowStatus[r]) || core.rowStatus[r] == -1) {
      core.stackMark[r] = 0;
      continue;
    }
    const int j1 = core.colIndex[core.rowBeg[r]];
    const int j2 = core.colIndex[core.rowBeg[r] + 1];
    const double a1 = bringRowToFront(core, j1, r);
    const double a2 = bringRowToFront(core, j2, r);
    // A rejected row keeps its mark and is never pushed again.
    if (core.colCount[j1] > kDoubletonColumnLimit || core.colCount[j2] > kDoubletonColumnLimit)
      continue;
    int e = 0, k = 0;
    // The transfer moves k's bounds, which a merge target must keep.
    if (!chooseDoubletonPivot(core, r, j1, j2, a1, a2, e, k) ||
        boundsFrozen(core.frozenMarks, core.colStatus, k))
      continue;
    const double ae = e == j1 ? a1 : a2;
    const double ak = e == j1 ? a2 : a1;
    if (!(std::fabs(ak) > params.zeroTol && std::fabs(ae) > params.absPivotTol &&
          std::fabs(ae) > params.relPivotTol * std::fabs(ak)))
      continue;
    // The transfer divides by ak / ae: a tiny ratio turns the rounding of the
    // row into bounds of k that may cross.
    if (std::fabs(ak) < kTinyCoefficientRatio * std::fabs(ae)) continue;
    // Out of room for the rebuild: the row is rejected like any other.
    if (!pivotHasRoom(core, e, r)) continue;
    // No room to start a step: the eliminations end, before the transfer.
    if (!stepRoomAvailable(core, e, r)) return false;
    if (!transferDoubletonBounds(core, r, e, k, ae, ak)) continue;
    if (!eliminationStep(core, e, r, ae)) return false;
  }
  return true;
}

// Activity bounds of the rows over the current column bounds; the row's own
// activity variable enters inequality rows with coefficient -1.
void computeActivityBounds(EliminationCore& core) {
  const PresolveParams& params = *core.params;
  for (int i = 1; i <= core.m; ++i) {
    if (core.rowStatus[i] < 0) continue;
    core.minActivity[i] = core.maxActivity[i] = 0.0;
    core.minInfCount[i] = core.maxInfCount[i] = 0;
    if (core.rowType[i] == 0) continue;
    if (core.rowUpper[i] > params.infBound)
      core.minInfCount[i] = 1;
    else
      core.minActivity[i] = -core.rowUpper[i];
    if (core.rowLower[i] < -params.infBound)
      core.maxInfCount[i] = 1;
    else
      core.maxActivity[i] = -core.rowLower[i];
  }
  for (int j = 1; j <= core.n; ++j) {
    if (core.colStatus[j] < 0) continue;
    const int flags =
        (core.lower[j] > -params.infBound ? 1 : 0) + (core.upper[j] <= params.infBound ? 2 : 0);
    core.colRecord[j] = (core.colRecord[j] & ~3) | flags;
    const int first = core.colBeg[j];
    accumulateActivity(params, first, first + core.colCount[j] - 1, core.upper[j], core.lower[j],
                       core.rowIndex, core.colValue, core.maxInfCount, core.maxActivity,
                       core.minInfCount, core.minActivity, 1);
  }
  for (int i = 1; i <= core.m; ++i) core.rowLargest[i] = 0.0;
  for (int j = 1; j <= core.n; ++j) {
    if (core.colStatus[j] < 0) continue;
    const int first = core.colBeg[j];
    for (int p = first; p < first + core.colCount[j]; ++p) {
      const int i = core.rowIndex[p];
      core.rowLargest[i] = std::max(core.rowLargest[i], std::fabs(core.colValue[p]));
    }
  }
}

// An implied free column's bounds must no longer help to imply those of
// other columns: its rows count them as infinite from now on.
void countBoundsAsInfinite(EliminationCore& core, int j) {
  const PresolveParams& params = *core.params;
  const int first = core.colBeg[j];
  for (int p = first; p < first + core.colCount[j]; ++p) {
    const int i = core.rowIndex[p];
    const double a = core.colValue[p];
    if (core.upper[j] < params.infBound) {
      if (a >= 0)
        ++core.maxInfCount[i];
      else
        ++core.minInfCount[i];
    }
    if (core.lower[j] > -params.infBound) {
      if (a > 0)
        ++core.minInfCount[i];
      else
        ++core.maxInfCount[i];
    }
  }
}

// Marks the columns whose finite bounds the rows imply (record 0).  Each
// column is declared free with the counts of that moment, in which every
// column declared free before it counts as unbounded; so no two columns
// are declared free each on the strength of the other's bound (x0 >= 0
// implied through x2 <= -5 and x2 <= -5 through x0 >= 0 would drop both
// bounds of an infeasible pair).
void findImpliedFreeColumns(EliminationCore& core) {
  const PresolveParams& params = *core.params;
  // First pass: bounds implied strictly are dropped at once; a column whose
  // remaining bounds are all matched within tolerance is negated for the
  // second.  A column left with no bound is implied free at once.
  for (int j = 1; j <= core.n; ++j) {
    if (core.colStatus[j] < 0 || core.colRecord[j] >= 4) continue;
    const int before = core.colRecord[j];
    int acc = before;
    const int first = core.colBeg[j];
    for (int p = first; p < first + core.colCount[j]; ++p)
      acc &= testImpliedBounds(core, core.rowIndex[p], j, core.colValue[p]);
    if (core.colRecord[j] > 0 && acc == 0)
      core.colRecord[j] = -core.colRecord[j];
    else if (before > 0 && core.colRecord[j] == 0)
      countBoundsAsInfinite(core, j);
  }
  // Second pass: the negated columns are tested again, all their bounds,
  // against the counts as they are now (a bound dropped in the first pass may
  // have leant on a column declared free since); a matched bound is dropped.
  for (int j = 1; j <= core.n; ++j) {
    if (core.colStatus[j] < 0 || core.colRecord[j] >= 0) continue;
    core.colRecord[j] =
        (core.lower[j] > -params.infBound ? 1 : 0) + (core.upper[j] <= params.infBound ? 2 : 0);
    const int first = core.colBeg[j];
    const int last = first + core.colCount[j] - 1;
    for (int p = first; p <= last; ++p) {
      const int out = testImpliedBounds(core, core.rowIndex[p], j, core.colValue[p]);
      if ((core.colRecord[j] & out) < core.colRecord[j]) core.colRecord[j] &= out;
    }
    if (core.colRecord[j] == 0) countBoundsAsInfinite(core, j);
  }
}

void insertIntoBucket(EliminationCore& core, int j) {
  const int c = core.colCount[j];
  const int head = core.bucketHead[c];
  core.bucketNext[j] = head;
  core.bucketPrev[j] = 0;
  if (head != 0) core.bucketPrev[head] = j;
  core.bucketHead[c] = j;
}

void setUpBuckets(EliminationCore& core) {
  for (int i = 1; i <= core.m; ++i) {
    core.bucketHead[i] = 0;
    core.rowMark[i] = 0;
    core.stackMark[i] = 0;
  }
  for (int j = 1; j <= core.n; ++j) {
    const int c = core.colCount[j];
    // A count above m would mean a column with two entries in one row; such a
    // column is not a candidate.
    if (core.colRecord[j] == 0 && c >= 1 && c <= core.m && core.colStatus[j] >= 0)
      insertIntoBucket(core, j);
    else
      core.bucketNext[j] = kBucketNever;
  }
  core.bucket = 1;
}

// Longest pivot row allowed for a column with c entries.
int rowLengthBound(const EliminationCore& core, int c) {
  const double fillLimit = core.params->fillLimit;
  const int numTotal = core.params->numTotal;
  double bound;
  if (fillLimit > 0) {
    if (c <= 1) return numTotal + 1;
    bound = std::trunc(fillLimit / (c - 1) + 2.0);
  } else {
    if (fillLimit + 1.0 >= c) return numTotal;
    bound = std::trunc((1.0 - fillLimit) * (c - 1) / (fillLimit + c - 1));
  }
  return bound > numTotal + 1.0 ? numTotal + 1 : static_cast<int>(bound);
}

// The free-column phase.  Returns false when an elimination failed.
bool runFreeColumnPhase(EliminationCore& core) {
  const PresolveParams& params = *core.params;
  computeActivityBounds(core);
  findImpliedFreeColumns(core);
  setUpBuckets(core);
  while (true) {
    // A reduction limit ends the eliminations between two of them.
    if (core.pairLimit >= 0 && params.numAggregated >= core.pairLimit) return true;
    while (core.bucket <= core.m && core.bucketHead[core.bucket] == 0) ++core.bucket;
    if (core.bucket > core.m) return true;
    const int j = core.bucketHead[core.bucket];
    const int c = core.colCount[j];
    const int lengthBound = rowLengthBound(core, c);
    const int first = core.colBeg[j];
    const int last = first + c - 1;
    double largest = 0.0;
    for (int p = first; p <= last; ++p) largest = std::fmax(largest, std::fabs(core.colValue[p]));
    const double threshold = std::fmax(params.relPivotTol * largest, params.absPivotTol);
    int bound = lengthBound;
    int bestRow = 0;
    double best = 0.0;
    for (int p = first; p <= last; ++p) {
      const int i = core.rowIndex[p];
      const double a = core.colValue[p];
      const int count = core.rowCount[i];
      if (core.rowType[i] == 0 && count <= bound && std::fabs(a) > threshold &&
          (count < bound || std::fabs(a) > std::fabs(best))) {
        bestRow = i;
        best = a;
        bound = c;
      }
    }
    // Out of its bucket; it comes back only when an elimination changes its count.
    core.bucketHead[core.bucket] = core.bucketNext[j];
    if (core.bucketNext[j] > 0) core.bucketPrev[core.bucketNext[j]] = 0;
    core.bucketNext[j] = kBucketTakenOut;
    // A pivot whose fill-in could not be rebuilt counts as no pivot.
    if (bestRow == 0 || !pivotHasRoom(core, j, bestRow)) continue;
    if (!stepRoomAvailable(core, j, bestRow)) return false;
    core.colRecord[j] &= ~3;
    if (!eliminationStep(core, j, bestRow, best)) return false;
  }
}

}  // namespace

EliminationCore makeEliminationCore(ProblemArrays& p, int parkedEnd, int workingCapacity) {
  EliminationCore c;
  c.params = p.params;
  c.n = p.n;
  c.m = p.m;
  c.colBeg = p.colBeg;
  c.colCount = p.colEnd;
  c.rowIndex = p.rowIndex;
  c.colValue = p.colValue;
  c.workingCapacity = workingCapacity;
  c.parkedEnd = parkedEnd;
  c.top = workingCapacity + 1;
  c.rowBeg = p.rowBeg();
  c.rowCount = p.rowEnd();
  c.colIndex = p.colIndex;
  c.rowFileCapacity = p.params->rowFileCapacity;
  c.colNext = p.queue;
  c.rowNext = p.queue.from(p.n);
  c.colPrev = p.queueMark;
  c.rowPrev = p.queueMark.from(p.n);
  c.colStatus = p.colStatus();
  c.rowStatus = p.rowStatus();
  c.colType = p.colType;
  c.colRecord = p.colRecord;
  c.rowType = p.rowType;
  c.upper = p.upper;
  c.lower = p.lower;
  c.rowUpper = p.rowUpper();
  c.rowLower = p.rowLower();
  c.rowShift = p.rowShift;
  c.cost = p.cost;
  c.objConst = p.objConst;
  c.statusCode = p.statusCode;
  c.stack = p.iwork1.from(p.n);
  c.oldCount = p.iwork1;
  c.frozenMarks = p.mergedLower;
  c.bucketNext = p.changedCols;
  c.bucketHead = p.changedCols.from(p.n);
  c.bucketPrev = p.colMark;
  c.rowMark = p.colMark.from(p.n);
  const IntArray packedInts = p.dualUpper.as<int>();
  c.stackMark = packedInts;
  c.fillCount = packedInts.from(p.m);
  c.multiplier = p.dwork8.from(p.n);
  c.rowLargest = p.dwork8.from(p.n);
  c.minActivity = p.dwork3.from(p.n);
  c.maxActivity = p.dwork4.from(p.n);
  c.minInfCount = p.dwork1.from(p.n).as<int>();
  c.maxInfCount = p.dwork2.from(p.n).as<int>();
  const IntArray record = p.dwork5.as<int>();
  c.pivotCols = record;
  c.pivotRows = record.from(p.n + p.m);
  return c;
}

void eliminateVariables(EliminationCore& core) {
  PresolveParams& params = *core.params;
  params.numAggregated = 0;
  core.fillIn = 0;
  core.top = core.workingCapacity + 1;
  if (!linkActiveItems(core)) {
    finishElimination(core);
    return;
  }
  core.outOfRoom = false;
  markFrozenBounds(core.n, core.colStatus, core.frozenMarks);
  core.phase = EliminationPhase::Doubleton;
  // A failed step returns at once; running out of starting room ends the
  // eliminations but still finishes the call.
  if (params.presolveMode != 0 && !runDoubletonPhase(core) && !core.outOfRoom) return;
  core.phase = EliminationPhase::DoubletonFinished;
  emitLine(params, "%7ld doubleton rows found", static_cast<long>(params.numAggregated));
  core.phase = EliminationPhase::FreeColumns;
  core.pushesAllowed = false;
  if (!core.outOfRoom && !runFreeColumnPhase(core) && !core.outOfRoom) return;
  finishElimination(core);
}

bool transferDoubletonBounds(EliminationCore& core, int r, int e, int k, double ae, double ak) {
  const double infBound = core.params->infBound;
  const bool integer = (core.colType[k] & 2) != 0;
  if (!(core.upper[e] < infBound) && !(core.lower[e] > -infBound)) {
    if (integer) roundIntegerBounds(*core.params, core.lower[k], core.upper[k]);
    core.colRecord[e] = 0;
    return true;
  }
  // x_e = q - rho * x_k
  const double rho = ak / ae;
  const double q = core.rowShift[r] / ae;
  double lower = core.lower[k], upper = core.upper[k];
  int flags = 0;
  if (core.upper[e] < infBound) {
    const double t = (q - core.upper[e]) / rho;
    if (rho > 0 && t > lower) {
      lower = t;
      flags = 1;
    }
    if (rho <= 0 && t < upper) {
      upper = t;
      flags = 2;
    }
  }
  if (core.lower[e] > -infBound) {
    const double t = (q - core.lower[e]) / rho;
    if (rho > 0 && t < upper) {
      upper = t;
      flags += 2;
    }
    if (rho <= 0 && t > lower) {
      lower = t;
      flags += 1;
    }
  }
  if (integer) roundIntegerBounds(*core.params, lower, upper);
  // Bounds that cross beyond the tolerance say the row cannot hold within
  // the two columns' bounds (for an integer column: at no integer between
  // them): eliminating it would hand the later passes a column they fix at
  // either bound, and postsolve a point that violates the eliminated
  // column's bound.  The row stays, for the solver to judge.
  if (lower - upper > core.params->feasTol * (1.0 + std::max(std::fabs(lower), std::fabs(upper))))
    return false;
  core.lower[k] = lower;
  core.upper[k] = upper;
  if (core.colRecord[k] == 0) core.colRecord[k] = 1;
  core.colRecord[e] = flags > 0 ? flags + 4 * k : 0;
  return true;
}

int testImpliedBounds(EliminationCore& core, int i, int j, double a) {
  const PresolveParams& params = *core.params;
  int out = 3;
  // A zero coefficient implies nothing (and must not be divided by).
  if (std::fabs(a) <= params.zeroTol) return out;
  // Nor does one that is tiny beside the row's largest: the solver keeps the
  // row only within its tolerance, and that slack divided by a tiny
  // coefficient lets the eliminated column leave the bound far behind.
  if (std::fabs(a) < kTinyCoefficientRatio * core.rowLargest[i]) return out;
  const double infBound = params.infBound;
  if (core.colRecord[j] & 2) {
    const bool positive = a > params.zeroTol;
    const double sum = positive ? core.minActivity[i] : core.maxActivity[i];
    const int infinite = positive ? core.minInfCount[i] : core.maxInfCount[i];
    const bool lowerInfinite = core.lower[j] < -infBound;
    const double ownLower = lowerInfinite ? 0.0 : core.lower[j];
    if (infinite == (lowerInfinite ? 1 : 0)) {
      const double t = (core.rowShift[i] - sum) / a + ownLower;
      const double tol = (std::fabs(t) + 1.0) * params.feasTol;
      if (std::fabs(core.upper[j] - t) < tol)
        out = 1;
      else if (t + tol < core.upper[j])
        core.colRecord[j] -= 2;
    }
  }
  if (core.colRecord[j] & 1) {
    const bool positive = a > params.zeroTol;
    const double sum = positive ? core.maxActivity[i] : core.minActivity[i];
    const int infinite = positive ? core.maxInfCount[i] : core.minInfCount[i];
    const bool upperInfinite = core.upper[j] > infBound;
    const double ownUpper = upperInfinite ? 0.0 : core.upper[j];
    if (infinite == (upperInfinite ? 1 : 0)) {
      const double t = (core.rowShift[i] - sum) / a + ownUpper;
      const double tol = (std::fabs(t) + 1.0) * params.feasTol;
      if (std::fabs(t - core.lower[j]) < tol)
        out -= 1;
      else if (core.lower[j] + tol < t)
        core.colRecord[j] -= 1;
    }
  }
  return out;
}

}  // namespace presolve
