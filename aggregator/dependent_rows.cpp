// Removal of linearly dependent equality rows: the candidate subsystem, rows
// settled by column singletons, the structural selection of a triangular set
// of independent rows, the numeric left-looking factorization of the rest, the
// final test of every open row against the factor, the consistency check of
// the right-hand sides and the removal.
//
// Work arrays (all free while the aggregator runs):
//   queueMark   columns: part start      rows: done
//   changedCols columns: part length     rows: row count
//   colMark     columns: initial length  rows: pattern mark
//   iwork1      columns: column state    rows: bucket link (next)
//   queue       columns: order           rows: pattern list
//   dwork5      as ints: sort keys (1..n), bucket link (previous) in the row
//               part, pivot list from n + m + 1
//   dualUpper   as ints: deferred list (1..n), bucket heads from n + m + 1
//   dwork8      rows: dense work column, later the right-hand side remainders
//   dualLower   rows: test vector, later the accumulated magnitudes
//   dwork6      rows: magnitudes that met in each entry of the dense column
//   dwork7      rows: largest entry of each candidate row
//
// Zero tests are relative to the magnitudes at hand, so that scaling a row or
// a column does not change a verdict: an entry of a factor column is zero when
// it is small beside the terms that were summed into it, and a row cancels a
// column when the sum is small beside the sum of the magnitudes of its terms.
// A value that cancelled to rounding noise (kRoundingNoise of its terms) is
// zero everywhere, so that noise never serves as a multiplier.
// A row is removed only when every column not holding a pivot cancels; when
// the factor area runs out, the search stops and the open rows it cannot
// settle stay in the problem.
#include <cmath>

#include "aggregator/aggregator_stages.h"
#include "aggregator/stage_statistics.h"
#include "interface/messages.h"
#include "interface/reduction_limit.h"
#include "reductions/activity.h"

namespace presolve {

namespace {

// Values of done(i).  Open rows are at or below kOpen; every value above it
// keeps the row out of the factor columns built from then on.
constexpr int kOpen = 0;
constexpr int kSettled = 1;
constexpr int kNoProbe = -1;
constexpr int kKept = 2;             // not proven dependent: stays in the problem
constexpr int kDependentExact = 3;   // dependent up to rounding
constexpr int kDependentNearly = 4;  // dependent within depZeroTol only

// A dependent row whose combination cancels every column to this relative
// level is dependent up to rounding; only such a row may prove infeasibility.
// A row that cancels only within depZeroTol is removed when its right-hand
// side agrees and is otherwise left to the solver.
constexpr double kExactDependency = 1e-11;

// A sum below this fraction of the magnitudes of its terms is rounding noise.
constexpr double kRoundingNoise = 1e-12;

// Relative pivot threshold of the factorization.
constexpr double kPivotRatio = 0.01;

// Values of the column state cdone(j).
constexpr int kColumnOpen = 0;
constexpr int kRejected = -1;
constexpr int kConsumed = 1;
constexpr int kPivotColumn = 2;

// A row outside every bucket has this previous link.
constexpr int kOutOfBucket = -1;

struct DependentRowSearch {
  PresolveParams& params;
  int n, m, nnz, capacity;
  IntArray colBeg, colEnd, rowIndex;
  RealArray colValue;
  IntArray rowBeg, rowEnd, colIndex;
  IntArray colStatus, rowStatus, rowType;
  RealArray rowShift;
  IntArray elimList;
  int* elimCount;
  int* statusCode;

  // Rows.
  IntArray done, rowCount, mark, bucketNext, bucketPrev, pattern;
  RealArray dense, test, denseMagnitude, rowLargest;
  // Columns.
  IntArray partStart, partCount, initialCount, colState, sortKey, order, pivots, deferred;
  IntArray bucketHead;

  int candidates = 0;  // C
  int accepted = 0;
  int pivotCount = 0;
  int deferredFirst = 1;
  int deferredLast = 0;
  int factorNext = 0;  // fp
  bool outOfRoom = false;
  DependentRowStatistics stats;

  DependentRowSearch(ProblemArrays& p, int nnzIn, int capacityIn)
      : params(*p.params),
        n(p.n),
        m(p.m),
        nnz(nnzIn),
        capacity(capacityIn),
        colBeg(p.colBeg),
        colEnd(p.colEnd),
        rowIndex(p.rowIndex),
        colValue(p.colValue),
        rowBeg(p.rowBeg()),
        rowEnd(p.rowEnd()),
        colIndex(p.colIndex),
        colStatus(p.colStatus()),
        rowStatus(p.rowStatus()),
        rowType(p.rowType),
        rowShift(p.rowShift),
        elimList(p.elimList),
        elimCount(p.elimCount),
        statusCode(p.statusCode),
        done(p.queueMark.from(p.n)),
        rowCount(p.changedCols.from(p.n)),
        mark(p.colMark.from(p.n)),
        bucketNext(p.iwork1.from(p.n)),
        bucketPrev(p.dwork5.as<int>().from(p.n)),
        pattern(p.queue.from(p.n)),
        dense(p.dwork8),
        test(p.dualLower),
        denseMagnitude(p.dwork6),
        rowLargest(p.dwork7),
        partStart(p.queueMark),
        partCount(p.changedCols),
        initialCount(p.colMark),
        colState(p.iwork1),
        sortKey(p.dwork5.as<int>()),
        order(p.queue),
        pivots(p.dwork5.as<int>().from(p.n + p.m)),
        deferred(p.dualUpper.as<int>()),
        bucketHead(p.dualUpper.as<int>().from(p.n + p.m)) {}

  int partEnd(int j) const { return partStart[j] + partCount[j] - 1; }
  int pivotRowOf(int t) const { return rowIndex[partStart[t]]; }
  double pivotValueOf(int t) const { return colValue[partStart[t]]; }

  void swapEntries(int a, int b) {
    const int r = rowIndex[a];
    const double v = colValue[a];
    rowIndex[a] = rowIndex[b];
    colValue[a] = colValue[b];
    rowIndex[b] = r;
    colValue[b] = v;
  }

  // Moves the entries first..last whose row has done == 0 to the front and
  // returns how many there are; counts them into rowCount when asked.
  int partitionOpenFirst(int first, int last, bool countRows) {
    int scan = first;
    int back = last;
    while (scan <= back) {
      const int r = rowIndex[scan];
      if (done[r] == kOpen) {
        if (countRows) ++rowCount[r];
        ++scan;
      } else {
        swapEntries(scan, back);
        --back;
      }
    }
    return scan - first;
  }

  // --- Buckets of open rows by row count (doubly linked, head insertion).
  void insertIntoBucket(int i, int bucket) {
    bucketPrev[i] = 0;
    bucketNext[i] = bucketHead[bucket];
    if (bucketHead[bucket] != 0) bucketPrev[bucketHead[bucket]] = i;
    bucketHead[bucket] = i;
  }
  void takeOutOfBucket(int i) {
    if (bucketPrev[i] == kOutOfBucket) return;
    const int next = bucketNext[i];
    if (bucketPrev[i] == 0)
      bucketHead[rowCount[i]] = next;
    else
      bucketNext[bucketPrev[i]] = next;
    if (next != 0) bucketPrev[next] = bucketPrev[i];
    bucketPrev[i] = kOutOfBucket;
  }

  void buildCandidateSubsystem();
  void settleByColumnSingletons();
  void selectStructurally();
  void factorizeNumerically();
  bool processColumn(int k, int& pivotRow);
  void restoreColumn(int k, int count);
  void reportOutOfRoom();
  bool isRelativeZero(double value, double magnitude) const;
  bool isRoundingNoise(double value, double magnitude) const;
  void testOpenRows();
  void removeDependentRows(int removalCode);
  double consistencyTolerance(int i, double magnitude) const;
  double infeasibilityTolerance(int i, double magnitude) const;
};

// Steps 1 and 2: candidates, their counts, columns partitioned so that the
// entries in candidate rows come first.
void DependentRowSearch::buildCandidateSubsystem() {
  candidates = 0;
  for (int i = 1; i <= m; ++i) {
    rowCount[i] = 0;
    const bool candidate = isActive(rowStatus[i]) && rowType[i] == 0;
    done[i] = candidate ? kOpen : kSettled;
    if (candidate) ++candidates;
  }
  for (int i = 1; i <= m; ++i) rowLargest[i] = 0.0;
  for (int j = 1; j <= n; ++j) {
    partStart[j] = colBeg[j];
    partCount[j] = isActive(colStatus[j]) ? partitionOpenFirst(colBeg[j], colEnd[j], true) : 0;
    colState[j] = kColumnOpen;
    initialCount[j] = partCount[j];
    for (int q = partStart[j]; q <= partEnd(j); ++q)
      rowLargest[rowIndex[q]] = std::fmax(rowLargest[rowIndex[q]], std::fabs(colValue[q]));
  }
}

// Steps 3 and 5: a row that holds a column no other open row holds is
// independent; it leaves the subsystem with its columns' counts.
void DependentRowSearch::settleByColumnSingletons() {
  int queueEnd = 0;
  for (int j = 1; j <= n; ++j)
    if (partCount[j] == 1) order[++queueEnd] = j;
  for (int front = 1; front <= queueEnd; ++front) {
    const int j = order[front];
    if (partCount[j] != 1) continue;
    int row = 0;
    for (int q = partStart[j]; q < partStart[j] + initialCount[j]; ++q) {
      if (done[rowIndex[q]] == kOpen) {
        row = rowIndex[q];
        break;
      }
    }
    if (row == 0) continue;
    --candidates;
    ++stats.settledBySingletons;
    colState[j] = kPivotColumn;
    done[row] = kSettled;
    for (int q = rowBeg[row]; q <= rowEnd[row]; ++q) {
      const int k = colIndex[q];
      if (--partCount[k] == 1) order[++queueEnd] = k;
    }
  }
  if (candidates == 0) return;
  for (int j = 1; j <= n; ++j) {
    if (colState[j] == kColumnOpen && partCount[j] != initialCount[j])
      partitionOpenFirst(partStart[j], partStart[j] + initialCount[j] - 1, false);
  }
}

// Steps 6 to 11: rows taken from the buckets fewest entries first; each gets
// the shortest acceptable column as pivot and consumes all its columns, so the
// accepted rows form a triangular system.
void DependentRowSearch::selectStructurally() {
  for (int b = 1; b <= n; ++b) bucketHead[b] = 0;
  int smallest = n + 1;
  for (int i = 1; i <= m; ++i) {
    bucketPrev[i] = kOutOfBucket;
    if (done[i] == kOpen && rowCount[i] > 0 && rowCount[i] <= n) {
      insertIntoBucket(i, rowCount[i]);
      if (rowCount[i] < smallest) smallest = rowCount[i];
    }
  }
  int b = smallest;
  while (b <= n) {
    if (bucketHead[b] == 0) {
      ++b;
      continue;
    }
    const int i = bucketHead[b];
    int pivotCol = 0;
    for (;;) {
      int best = 0;
      for (int q = rowBeg[i]; q <= rowEnd[i]; ++q) {
        const int k = colIndex[q];
        if (colState[k] == kColumnOpen && (best == 0 || partCount[k] < partCount[best])) best = k;
      }
      if (best == 0) break;
      double largest = 0.0;
      int at = 0;
      for (int q = partEnd(best); q >= partStart[best]; --q) {
        const double a = std::fabs(colValue[q]);
        if (a > largest) largest = a;
        if (at == 0 && rowIndex[q] == i) at = q;
      }
      const double threshold = std::fmax(0.01 * largest, params.absPivotTol);
      if (at != 0 && std::fabs(colValue[at]) >= threshold) {
        swapEntries(at, partStart[best]);
        pivotCol = best;
        break;
      }
      colState[best] = kRejected;
    }
    // Row i leaves its bucket whether or not it got a pivot: its columns are
    // consumed below, so it could never get one later.
    takeOutOfBucket(i);
    for (int q = rowBeg[i]; q <= rowEnd[i]; ++q) {
      const int k = colIndex[q];
      if (colState[k] > kColumnOpen) continue;
      colState[k] = kConsumed;
      for (int e = partStart[k]; e <= partEnd(k); ++e) {
        const int other = rowIndex[e];
        if (other == i || bucketPrev[other] == kOutOfBucket) continue;
        takeOutOfBucket(other);
        if (rowCount[other] > 1) {
          --rowCount[other];
          insertIntoBucket(other, rowCount[other]);
          if (rowCount[other] < b) b = rowCount[other];
        }
      }
    }
    if (pivotCol != 0) {
      ++accepted;
      ++stats.settledStructurally;
      done[i] = kSettled;
      colState[pivotCol] = kPivotColumn;
      pivots[++pivotCount] = pivotCol;
    }
  }
}

bool DependentRowSearch::isRoundingNoise(double value, double magnitude) const {
  const double a = std::fabs(value);
  return a <= params.zeroTol || a <= kRoundingNoise * magnitude;
}

bool DependentRowSearch::isRelativeZero(double value, double magnitude) const {
  const double a = std::fabs(value);
  return a <= params.zeroTol || a <= params.depZeroTol * magnitude;
}

// Discards the factor column just built from column k (it gave no pivot) and
// gives the column back its own entries (count: its part length before).
void DependentRowSearch::restoreColumn(int k, int count) {
  factorNext = partStart[k];
  partStart[k] = colBeg[k];
  partCount[k] = count;
}

void DependentRowSearch::reportOutOfRoom() {
  if (outOfRoom) return;
  outOfRoom = true;
  emitLine(params, "%s", "Dependent row search stopped due to memory limit");
}

// Step 17: builds the factor column of column k in the factor area.  Returns
// false, with nothing stored, when the factor area cannot hold it.  pivotRow
// is the row of the new pivot, 0 when the column gives none.  Beside each
// updated value w(q) it sums the magnitudes of the terms that met in it: an
// entry that cancelled to rounding noise is dropped (and gives no multiplier),
// and one within depZeroTol of them is no pivot.
bool DependentRowSearch::processColumn(int k, int& pivotRow) {
  pivotRow = 0;
  int patternCount = 0;
  for (int q = partStart[k]; q <= partEnd(k); ++q) {
    const int i = rowIndex[q];
    dense[i] = colValue[q];
    denseMagnitude[i] = std::fabs(colValue[q]);
    mark[i] = 1;
    pattern[++patternCount] = i;
    --rowCount[i];
  }
  for (int s = 1; s <= pivotCount; ++s) {
    const int t = pivots[s];
    const int pt = pivotRowOf(t);
    if (mark[pt] != 1) continue;
    if (isRoundingNoise(dense[pt], denseMagnitude[pt])) continue;
    const double mu = dense[pt] / pivotValueOf(t);
    for (int q = partStart[t] + 1; q <= partEnd(t); ++q) {
      const int r = rowIndex[q];
      const double d = mu * colValue[q];
      if (mark[r] == 1) {
        dense[r] -= d;
        denseMagnitude[r] += std::fabs(d);
      } else {
        dense[r] = -d;
        denseMagnitude[r] = std::fabs(d);
        mark[r] = 1;
        pattern[++patternCount] = r;
      }
    }
  }
  // Entries of open rows that are more than rounding noise.
  auto kept = [this](int r) {
    const double a = std::fabs(dense[r]);
    return done[r] <= kOpen && a > params.zeroTol && !isRoundingNoise(dense[r], denseMagnitude[r]);
  };
  int storeCount = 0;
  for (int s = 1; s <= patternCount; ++s)
    if (kept(pattern[s])) ++storeCount;
  if (static_cast<long long>(factorNext) + storeCount - 1 > capacity) {
    for (int s = 1; s <= patternCount; ++s) mark[pattern[s]] = 0;
    return false;
  }
  partStart[k] = factorNext;
  double largest = 0.0;
  for (int s = 1; s <= patternCount; ++s) {
    const int r = pattern[s];
    mark[r] = 0;
    if (!kept(r)) continue;
    const double w = dense[r];
    rowIndex[factorNext] = r;
    colValue[factorNext] = w;
    ++factorNext;
    if (!isRelativeZero(w, denseMagnitude[r]) && std::fabs(w) > largest) largest = std::fabs(w);
  }
  partCount[k] = factorNext - partStart[k];
  if (factorNext - nnz - 1 > stats.factorEntries) stats.factorEntries = factorNext - nnz - 1;
  if (largest == 0.0) return true;
  const double threshold = kPivotRatio * largest;
  int chosen = 0;
  for (int q = partStart[k]; q < factorNext; ++q) {
    const double a = std::fabs(colValue[q]);
    if (a < threshold || isRelativeZero(colValue[q], denseMagnitude[rowIndex[q]])) continue;
    if (chosen == 0) {
      chosen = q;
      continue;
    }
    const int count = rowCount[rowIndex[q]];
    const int chosenCount = rowCount[rowIndex[chosen]];
    if (count < chosenCount || (count == chosenCount && a > std::fabs(colValue[chosen])))
      chosen = q;
  }
  if (chosen == 0) return true;
  pivotRow = rowIndex[chosen];
  pivots[++pivotCount] = k;
  ++accepted;
  done[pivotRow] = kSettled;
  swapEntries(chosen, partStart[k]);
  return true;
}

// Steps 13 to 19: columns fewest open entries first, each probing one open
// row; the columns that give no pivot go to the deferred list, so that the
// final test checks every open row against them.  When the factor area runs
// out the walk stops; the rest of the columns are deferred.
void DependentRowSearch::factorizeNumerically() {
  for (int j = 1; j <= n; ++j) {
    order[j] = j;
    sortKey[j] = colState[j] == kPivotColumn || partCount[j] < 0 ? 0 : partCount[j];
  }
  if (n >= 1) heapSortByKey(n, order, sortKey);
  for (int i = 1; i <= m; ++i) {
    rowCount[i] = rowEnd[i] - rowBeg[i] + 1;
    mark[i] = 0;
  }
  int remaining = candidates - accepted;
  factorNext = nnz + 1;
  int next = 1;
  while (next <= n && sortKey[order[next]] == 0) ++next;
  while (next <= n && remaining > 0 && accepted < candidates) {
    const int k = order[next++];
    int probe = 0;
    for (int q = partStart[k]; q <= partEnd(k); ++q) {
      if (done[rowIndex[q]] == kOpen) {
        probe = rowIndex[q];
        break;
      }
    }
    if (probe == 0) {
      deferred[++deferredLast] = k;
      continue;
    }
    --remaining;
    int pivotRow = 0;
    ++stats.numericColumns;
    const int count = partCount[k];
    if (!processColumn(k, pivotRow)) {
      reportOutOfRoom();
      deferred[++deferredLast] = k;
      break;
    }
    if (pivotRow != 0) {
      ++stats.numericPivots;
    } else {
      done[probe] = kNoProbe;
      restoreColumn(k, count);
      deferred[++deferredLast] = k;
    }
  }
  while (next <= n) deferred[++deferredLast] = order[next++];
}

// Final test: every open row is combined with the pivot rows so that all
// pivot columns cancel.  A deferred column that does not cancel gives one
// more pivot; when it gives none (or there is no room for it) the row is not
// proven dependent and stays.  A row that cancels every deferred column is
// dependent.
void DependentRowSearch::testOpenRows() {
  for (int i = 1; i <= m; ++i) test[i] = 0.0;
  for (int i = 1; i <= m; ++i) {
    if (done[i] > kOpen) continue;
    for (;;) {
      ++stats.testedRows;
      test[i] = 1.0;
      for (int s = pivotCount; s >= 1; --s) {
        const int t = pivots[s];
        double sum = 0.0;
        double sumMagnitude = 0.0;
        for (int q = partStart[t] + 1; q <= partEnd(t); ++q) {
          const double term = test[rowIndex[q]] * colValue[q];
          sum += term;
          sumMagnitude += std::fabs(term);
        }
        test[pivotRowOf(t)] = isRoundingNoise(sum, sumMagnitude) ? 0.0 : -sum / pivotValueOf(t);
      }
      int pivotRow = 0;
      bool proven = true;
      double worst = 0.0;  // largest relative sum over the deferred columns
      for (int pos = deferredFirst; pos <= deferredLast; ++pos) {
        const int k = deferred[pos];
        double sum = 0.0;
        double scale = 0.0;
        for (int q = partStart[k]; q <= partEnd(k); ++q) {
          const double term = test[rowIndex[q]] * colValue[q];
          sum += term;
          scale += std::fabs(term);
        }
        if (isRelativeZero(sum, scale)) {
          if (scale > 0.0) worst = std::fmax(worst, std::fabs(sum) / scale);
          continue;
        }
        // Row i does not cancel column k.
        proven = false;
        if (outOfRoom) break;
        const int count = partCount[k];
        if (!processColumn(k, pivotRow)) {
          reportOutOfRoom();
          break;
        }
        if (pivotRow != 0) {
          ++stats.finalTestPivots;
          deferred[pos] = deferred[deferredFirst];
          ++deferredFirst;
        } else {
          restoreColumn(k, count);
        }
        break;
      }
      // The test vector is nonzero only on row i and the pivot rows.
      for (int s = 1; s <= pivotCount; ++s) test[pivotRowOf(pivots[s])] = 0.0;
      test[i] = 0.0;
      if (pivotRow == i) break;
      if (pivotRow != 0) continue;  // a pivot in another row: test row i again
      if (!proven)
        done[i] = kKept;
      else
        done[i] = worst <= kExactDependency ? kDependentExact : kDependentNearly;
      break;
    }
  }
}

// Steps 5 to 8 of the removal: the remainders of the right-hand sides, the
// line, the removal with its record and the parking of the entries.  A row
// dependent up to rounding whose right-hand side disagrees proves the problem
// infeasible; a row that is only nearly dependent is removed when its
// right-hand side agrees and kept otherwise.
void DependentRowSearch::removeDependentRows(int removalCode) {
  auto dependentRow = [this](int i) {
    return done[i] == kDependentExact || done[i] == kDependentNearly;
  };
  int dependent = 0;
  for (int i = 1; i <= m; ++i)
    if (dependentRow(i)) ++dependent;
  RealArray remainder = dense;
  RealArray magnitude = test;
  if (dependent > 0) {
    for (int i = 1; i <= m; ++i) {
      remainder[i] = rowShift[i];
      magnitude[i] = std::fabs(rowShift[i]);
    }
    // A remainder that cancelled to rounding noise is no multiplier.
    for (int s = 1; s <= pivotCount; ++s) {
      const int t = pivots[s];
      const double b = remainder[pivotRowOf(t)];
      if (isRoundingNoise(b, magnitude[pivotRowOf(t)])) continue;
      const double ratio = b / pivotValueOf(t);
      for (int q = partStart[t] + 1; q <= partEnd(t); ++q) {
        const double d = ratio * colValue[q];
        remainder[rowIndex[q]] -= d;
        magnitude[rowIndex[q]] += std::fabs(d);
      }
    }
    // A row whose right-hand side disagrees proves infeasibility only when it
    // is dependent up to rounding and the difference is beyond every
    // tolerance; otherwise it stays and the solver judges it.
    for (int i = 1; i <= m; ++i) {
      if (!dependentRow(i)) continue;
      const double difference = std::fabs(remainder[i]);
      if (difference <= consistencyTolerance(i, magnitude[i])) continue;
      if (done[i] == kDependentExact && difference > infeasibilityTolerance(i, magnitude[i]))
        continue;
      done[i] = kKept;
      --dependent;
    }
  }
  stats.dependent = dependent;
  emitLine(params, "%7ld%s", static_cast<long>(dependent), " rows dependent");
  if (dependent <= 0) return;
  for (int i = 1; i <= m; ++i) {
    if (!dependentRow(i)) continue;
    if (reductionLimitReached(*elimCount)) break;  // the rest stay, as rows kept
    elimList[++*elimCount] = n + i;
    rowStatus[i] = -2 - removalCode;
    if (std::fabs(remainder[i]) > consistencyTolerance(i, magnitude[i])) {
      emitLine(params, "Inconsistent row: %8ld   RHS: %12.5e   Expected RHS: %12.5e",
               static_cast<long>(i), rowShift[i], remainder[i]);
      rowStatus[i] = 3;
      *statusCode = 4;
    }
    for (int q = rowBeg[i]; q <= rowEnd[i]; ++q) {
      const int k = colIndex[q];
      for (int e = colBeg[k]; e <= colEnd[k]; ++e) {
        if (rowIndex[e] != i) continue;
        swapEntries(e, colEnd[k]);
        --colEnd[k];
        break;
      }
    }
  }
  if (*statusCode == 4) emitLine(params, "%s", "Primal infeasibility detected");
}

// The difference of right-hand sides up to which a dependent row leaves as
// consistent: the feasibility tolerance in the row's own units (its largest
// entry stands for a unit of the columns), or rounding in the remainder.
double DependentRowSearch::consistencyTolerance(int i, double magnitude) const {
  return std::fmax((std::fabs(rowShift[i]) + rowLargest[i]) * params.feasTol,
                   0.5 * params.depRhsTol * magnitude);
}

// The difference beyond which it proves infeasibility: also beyond the
// feasibility tolerance in absolute terms, so that a row of tiny entries
// never proves infeasibility through a difference that a solver accepts.
double DependentRowSearch::infeasibilityTolerance(int i, double magnitude) const {
  return std::fmax((std::fabs(rowShift[i]) + std::fmax(rowLargest[i], 1.0)) * params.feasTol,
                   0.5 * params.depRhsTol * magnitude);
}

}  // namespace

void findDependentRows(ProblemArrays& p, int nnz, int workingCapacity, int removalCode,
                       DependentRowStatistics* statistics) {
  *p.statusCode = 0;
  DependentRowSearch s(p, nnz, workingCapacity);
  s.buildCandidateSubsystem();
  s.stats.candidates = s.candidates;
  if (s.candidates > 0) s.settleByColumnSingletons();
  if (s.candidates > 0) {
    s.selectStructurally();
    if (s.accepted < s.candidates) {
      s.factorizeNumerically();
      if (s.accepted < s.candidates) s.testOpenRows();
    }
  }
  s.removeDependentRows(removalCode);
  if (statistics != nullptr) *statistics = s.stats;
}

void findDependentRows(ProblemArrays& p, int nnz, int workingCapacity, int removalCode) {
  findDependentRows(p, nnz, workingCapacity, removalCode, nullptr);
}

}  // namespace presolve
