// COLDBL: columns that are parallel in the whole problem (same rows,
// proportional coefficients, proportional costs).  Column j leaves and the
// kept column k stands for x_k + lambda * x_j, with bounds that add both
// parts' bounds; the record lets postsolve split the value again.
#include <cmath>
#include <limits>
#include <utility>

#include "interface/messages.h"
#include "interface/reduction_limit.h"
#include "reductions/duplicate_search.h"
#include "reductions/frozen_bounds.h"
#include "reductions/passes.h"

namespace presolve {

namespace {

constexpr int kFixedTypeFlag = 1;    // typed column the dual arguments leave alone
constexpr int kIntegerTypeFlag = 2;  // integer column
constexpr double kUnitRatioTol = 1e-8;
// Relative rounding of one sum or difference of doubles.
constexpr double kRoundingUnit = std::numeric_limits<double>::epsilon();

struct ColumnDuplicateSearch {
  ReductionContext& c;
  DuplicateSearchTally* tally;
  // Work arrays lent by the loop.
  IntArray rowStamp;      // last scattered column that has the row
  IntArray colLink;       // next column of the same bucket
  IntArray bucketHead;    // first column of each bucket; afterwards compaction marks
  RealArray coefScatter;  // coefficients of the scattered column, by row
  IntArray bucketKept;    // each column's bucket from the chains (null: computed again)

  bool isInteger(int j) const { return (c.colType[j] & kIntegerTypeFlag) != 0; }
  bool takesPart(int j) const {
    return c.colStatus[j] > -2 && c.colBeg[j] <= c.colEnd[j] &&
           (c.colType[j] & kFixedTypeFlag) == 0;
  }
  int length(int j) const { return c.colEnd[j] - c.colBeg[j] + 1; }
  int bucketOf(int j) const {
    return bucketOfProportionalSet(c.rowIndex, c.colValue, c.colBeg[j], c.colEnd[j], c.n + c.m);
  }
  double factorOf(int j) const { return c.scaleFactor[j] > 0 ? c.scaleFactor[j] : 1.0; }

  // The tests that do not depend on the coefficients.
  bool mayPair(int j, int k) const {
    if (c.colStatus[k] <= -2 || (c.colType[k] & kFixedTypeFlag) != 0) return false;
    if (length(k) != length(j)) return false;
    const bool integerJ = isInteger(j);
    const bool integerK = isInteger(k);
    if (!integerJ && integerK) return false;  // a continuous part never hides in an integer
    if (integerJ == integerK && k <= j) return false;
    return true;
  }

  // True when column j (scattered) is ratio times column k with proportional costs.
  bool isMultipleOfCandidate(int j, int k, double& ratio) {
    const int first = c.colBeg[k];
    const int firstRow = c.rowIndex[first];
    const double firstValue = c.colValue[first];
    if (tally != nullptr) ++tally->entriesCompared;
    if (rowStamp[firstRow] != j || std::fabs(firstValue) < c.params->zeroTol) return false;
    const double lambda = coefScatter[firstRow] / firstValue;
    if (std::fabs(c.cost[j] - lambda * c.cost[k]) >
        (std::fabs(c.cost[j]) + 1.0) * c.params->feasTol)
      return false;
    const double tolerance = (std::fabs(lambda) + 1.0) * c.epsTol;
    for (int p = first; p <= c.colEnd[k]; ++p) {
      if (tally != nullptr && p > first) ++tally->entriesCompared;
      const int r = c.rowIndex[p];
      if (rowStamp[r] != j) return false;
      if (!(std::fabs(coefScatter[r] / c.colValue[p] - lambda) <= tolerance)) return false;
    }
    ratio = lambda;
    return true;
  }

  // Bounds in unscaled units and the integrality conditions of an accepted
  // pair; merges j into k when they hold.
  bool tryMerge(int j, int k, double lambda) {
    const double infBound = c.infBound();
    const double bigBound = c.bigBound();
    const double sj = factorOf(j);
    const double sk = factorOf(k);
    const double ratio = lambda * sj / sk;
    const double lowerJ = c.lower[j] > -infBound ? c.lower[j] / sj : c.lower[j];
    const double upperJ = c.upper[j] < infBound ? c.upper[j] / sj : c.upper[j];
    const double lowerK = c.lower[k] > -infBound ? c.lower[k] / sk : c.lower[k];
    const double upperK = c.upper[k] < infBound ? c.upper[k] / sk : c.upper[k];
    // Bounds of ratio * x_j.
    double lo = c.lower[j] > -infBound ? ratio * lowerJ : (ratio <= 0 ? -lowerJ : lowerJ);
    double hi = c.upper[j] < infBound ? ratio * upperJ : (ratio <= 0 ? -upperJ : upperJ);
    if (ratio < 0) std::swap(lo, hi);
    const bool loFinite = lo > -infBound;
    const bool hiFinite = hi < infBound;
    const bool lowerKFinite = lowerK > -infBound;
    const bool upperKFinite = upperK < infBound;

    // Postsolve recovers x_k's own bounds as the merged bounds minus the
    // part's and splits the merged value by differences of the same size:
    // both carry the rounding of the larger part, which lands whole in x_k
    // and, divided by the ratio, in x_j.  Where both parts are bounded, the
    // merge must leave each column its own bounds to within the feasibility
    // tolerance, or the split can put x_k or x_j outside them by whole units.
    double partMagnitude = 0.0, keptMagnitude = 0.0;
    if (loFinite) partMagnitude = std::fmax(partMagnitude, std::fabs(lo));
    if (hiFinite) partMagnitude = std::fmax(partMagnitude, std::fabs(hi));
    if (lowerKFinite) keptMagnitude = std::fmax(keptMagnitude, std::fabs(lowerK));
    if (upperKFinite) keptMagnitude = std::fmax(keptMagnitude, std::fabs(upperK));
    if ((loFinite || hiFinite) && (lowerKFinite || upperKFinite)) {
      const double rounding = kRoundingUnit * (partMagnitude + keptMagnitude);
      const double feasTol = c.params->feasTol;
      if (rounding > feasTol * (1.0 + keptMagnitude) ||
          rounding > feasTol * (std::fabs(ratio) + partMagnitude))
        return false;
    }

    if (isInteger(j)) {
      if (isInteger(k)) {
        if (std::fabs(std::fabs(ratio) - 1.0) > kUnitRatioTol) return false;
      } else {
        // The split must be able to leave x_j at 0 whenever k is bounded.
        const double zeroTol = c.params->zeroTol;
        if (lowerKFinite && std::fabs(lo) > zeroTol) return false;
        if (upperKFinite && std::fabs(hi) > zeroTol) return false;
      }
    }

    if (c.scaleFactor[j] > 0) {
      for (int p = c.colStart[j]; p < c.colStart[j + 1]; ++p) c.colValue[p] *= sj;
      c.scaleFactor[j] = 1.0;
    }
    c.cost[j] = ratio;
    c.colRecord[j] = 0;
    if (!loFinite) {
      c.colRecord[j] = 4;
      c.lower[j] = lowerK;
    } else {
      c.lower[j] = lo;
    }
    if (!hiFinite) {
      c.colRecord[j] += 8;
      c.upper[j] = upperK;
    } else {
      c.upper[j] = hi;
    }
    c.lower[k] = lowerKFinite && loFinite ? (lowerK + lo) * sk : -bigBound;
    c.upper[k] = upperKFinite && hiFinite ? (upperK + hi) * sk : bigBound;
    c.mergedUpper[j] = c.upper[k] < infBound ? c.upper[k] / sk : c.upper[k];
    c.mergedLower[j] = c.lower[k] > -infBound ? c.lower[k] / sk : c.lower[k];
    c.pushElim(j);
    c.colStatus[j] = -12 - c.passNo - k;
    freezeBounds(c.mergedLower, k);
    return true;
  }

  // Takes the removed columns (elimList entries after firstRemoved, newest
  // first) out of the row storage in one sweep per row.
  void compactRows(int firstRemoved) {
    for (int s = *c.elimCount; s > firstRemoved; --s) {
      const int j = c.elimList[s];
      for (int q = c.colBeg[j]; q <= c.colEnd[j]; ++q) {
        const int r = c.rowIndex[q];
        if (bucketHead[r] < 0) continue;
        bucketHead[r] = -1;
        int p = c.rowBeg[r];
        while (p <= c.rowEnd[r]) {
          if (c.colStatus[c.colIndex[p]] <= -2) {
            const int e = c.rowEnd[r];
            std::swap(c.colIndex[p], c.colIndex[e]);
            std::swap(c.rowValue[p], c.rowValue[e]);
            --c.rowEnd[r];
          } else {
            ++p;
          }
        }
      }
    }
  }

  void run() {
    const int n = c.n;
    const int m = c.m;
    for (int r = 1; r <= m; ++r) rowStamp[r] = 0;
    for (int h = 1; h <= n + m; ++h) bucketHead[h] = 0;

    // Chains in ascending column order.
    int integerColumns = 0;
    for (int j = n; j >= 1; --j) {
      if (!takesPart(j)) continue;
      if (isInteger(j)) ++integerColumns;
      if (tally != nullptr) ++tally->itemsHashed;
      const int h = bucketOf(j);
      if (bucketKept) bucketKept[j] = h;
      colLink[j] = bucketHead[h];
      bucketHead[h] = j;
    }

    const int firstRemoved = *c.elimCount;
    long removed = 0;
    for (int j = 1; j <= n; ++j) {
      if (!takesPart(j)) continue;
      for (int p = c.colBeg[j]; p <= c.colEnd[j]; ++p) {
        if (std::fabs(c.colValue[p]) <= c.params->zeroTol) continue;
        coefScatter[c.rowIndex[p]] = c.colValue[p];
        rowStamp[c.rowIndex[p]] = j;
      }
      // The column's entries have not changed since its chain was built.
      const int h = bucketKept ? bucketKept[j] : bucketOf(j);
      // Without integer columns every pair has k > j, so j leaves its chain;
      // with them an integer column may go into an earlier continuous one.
      if (integerColumns == 0) bucketHead[h] = colLink[bucketHead[h]];

      for (int k = bucketHead[h]; k != 0; k = colLink[k]) {
        if (tally != nullptr) ++tally->candidatesVisited;
        if (!mayPair(j, k)) continue;
        if (tally != nullptr) ++tally->candidatesCompared;
        double lambda = 0.0;
        if (!isMultipleOfCandidate(j, k, lambda)) continue;
        if (reductionLimitReached(*c.elimCount)) break;  // between two reductions
        if (!tryMerge(j, k, lambda)) continue;
        if (tally != nullptr) ++tally->pairsFound;
        ++removed;
        break;
      }
    }

    if (removed > 0) {
      compactRows(firstRemoved);
      emitLine(*c.params, "%s%5ld%s", "COLDBL:", removed, " columns removed");
    }
  }
};

}  // namespace

void findDuplicateColumns(ReductionContext& ctx, DuplicateSearchTally* tally) {
  ColumnDuplicateSearch search{ctx,           tally,         ctx.queue, ctx.queue.from(ctx.m),
                               ctx.queueMark, ctx.dualLower, ctx.iwork1};
  search.run();
}

void COLDBL(ReductionContext& ctx) { findDuplicateColumns(ctx, nullptr); }

}  // namespace presolve
