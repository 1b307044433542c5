// ROWDUP: rows whose coefficients are proportional over the same columns.
// The tighter bound on each side moves onto the higher-numbered row of a pair
// and the lower-numbered row leaves; the columns that the removals leave with
// a single entry are listed for the column singleton pass.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "interface/reduction_limit.h"
#include "reductions/duplicate_search.h"
#include "reductions/passes.h"

namespace presolve {

namespace {

// Spreads an index over 64 bits (the splitmix64 finalizer).
unsigned long long spreadIndex(int index) {
  unsigned long long x = static_cast<unsigned long long>(index) + 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

// A plain sum of the indices would keep every set of a few members among a
// few rows inside a small range of buckets (a model with 25 rows has at most
// 25 * 26 / 2 sums for any number of columns), so chains would grow with the
// model.  Summing spread indices (modulo 2^64) keeps the value a function of
// the set alone while filling all buckets.
int bucketOfIndexSet(IntArray index, int first, int last, int bucketCount) {
  unsigned long long sum = 0;
  for (int p = first; p <= last; ++p) sum += spreadIndex(index[p]);
  return static_cast<int>(sum % static_cast<unsigned long long>(bucketCount)) + 1;
}

namespace {

// A code of v, equal for values within a few units of the last place of each
// other unless they straddle a step of 2^-26 relative: the sign, the exponent
// and the leading 26 bits of the mantissa, rounded.  Values just below and at
// a power of two get the same code.
unsigned long long shapeCode(double v) {
  if (v == 0.0) return 0;
  if (!std::isfinite(v)) return 1;
  constexpr long long kSteps = 1LL << 26;
  int exponent = 0;
  long long q;
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased != 0) {
    // A normal number: frexp's mantissa is (2^52 + fraction) / 2^53 and its
    // exponent biased - 1022; mantissa * 2^26 rounded half away from zero,
    // read off the bits (the same code, without frexp and llround).
    exponent = biased - 1022;
    q = static_cast<long long>(((bits & ((1ULL << 52) - 1)) + (1ULL << 52) + (1ULL << 26)) >> 27);
  } else {
    const double mantissa = std::frexp(std::fabs(v), &exponent);  // in [0.5, 1)
    q = std::llround(mantissa * static_cast<double>(kSteps));
  }
  if (q == kSteps) {
    q = kSteps / 2;
    ++exponent;
  }
  return static_cast<unsigned long long>(q) |
         (static_cast<unsigned long long>(exponent + 4096) << 27) | (v < 0 ? 1ULL << 41 : 0);
}

unsigned long long spreadCode(unsigned long long x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

}  // namespace

// Each entry contributes its index together with its value divided by the
// value of the entry with the smallest index, so the bucket depends on the set
// and on the direction of the coefficient vector, not on its length or sign,
// nor on the order of the entries.  Sets of many items with the same indices
// but different directions no longer share one chain.
int bucketOfProportionalSet(IntArray index, RealArray value, int first, int last, int bucketCount) {
  int pivot = first;
  for (int p = first + 1; p <= last; ++p)
    if (index[p] < index[pivot]) pivot = p;
  const double base = value[pivot];
  unsigned long long sum = 0;
  for (int p = first; p <= last; ++p)
    sum += spreadCode(spreadIndex(index[p]) + shapeCode(value[p] / base));
  return static_cast<int>(sum % static_cast<unsigned long long>(bucketCount)) + 1;
}

namespace {

// The relative rounding that a bound computed from a few sums may carry, and
// the share of a moved bound that rounding may reach before the bound is
// taken as lost.
constexpr double kRoundoff = 1e-12;
constexpr double kLostDigits = 1e-3;

struct RowDuplicateSearch {
  ReductionContext& c;
  DuplicateSearchTally* tally;
  // Work arrays lent by the loop.
  IntArray colStamp;      // last scattered row that has the column
  IntArray rowLink;       // next row of the same bucket
  IntArray bucketHead;    // first row of each bucket; afterwards compaction marks
  RealArray coefScatter;  // coefficients of the scattered row, by column
  IntArray bucketKept;    // each row's bucket from the chains (null: computed again)

  bool takesPart(int r) const { return c.rowStatus[r] > -2 && c.rowBeg[r] <= c.rowEnd[r]; }
  int length(int r) const { return c.rowEnd[r] - c.rowBeg[r] + 1; }
  int bucketOf(int r) const {
    return bucketOfProportionalSet(c.colIndex, c.rowValue, c.rowBeg[r], c.rowEnd[r], c.n + c.m);
  }

  // True when candidate r2 has the scattered row's columns and coefficients
  // proportional to them; ratio receives the scattered row's multiple of r2.
  bool isMultipleOfScattered(int r, int r2, double& ratio) {
    const int first = c.rowBeg[r2];
    const double firstValue = c.rowValue[first];
    if (colStamp[c.colIndex[first]] != r || std::fabs(firstValue) < c.params->zeroTol) {
      if (tally != nullptr) ++tally->entriesCompared;
      return false;
    }
    const double lambda = coefScatter[c.colIndex[first]] / firstValue;
    const double tolerance = (std::fabs(lambda) + 1.0) * c.epsTol;
    for (int p = first; p <= c.rowEnd[r2]; ++p) {
      if (tally != nullptr) ++tally->entriesCompared;
      const int col = c.colIndex[p];
      if (colStamp[col] != r) return false;
      if (!(std::fabs(coefScatter[col] / c.rowValue[p] - lambda) <= tolerance)) return false;
    }
    ratio = lambda;
    return true;
  }

  enum class Transfer { kMerged, kKept, kInfeasible };

  // Magnitude of row i's finite sides with its shift: the sides cancel the
  // shift, so both carry rounding and tolerance of this size.
  double sideMagnitude(int i) const {
    const double infBound = c.infBound();
    double side = 0.0;
    if (c.rowLower[i] > -infBound) side = std::fabs(c.rowLower[i]);
    if (c.rowUpper[i] < infBound) side = std::max(side, std::fabs(c.rowUpper[i]));
    return side + std::fabs(c.rowShift[i]);
  }

  // Moves the bounds that row r (= lambda * row r2) puts on row r2's activity
  // onto r2 and writes r's record.  Crossing bounds prove infeasibility only
  // beyond the rounding the sides and shifts of both rows may carry (r's over
  // |lambda|); within it the pair is kept as it is.  So is a pair whose moved
  // bound, divided by a small lambda or stored beside a large shift of r2,
  // would lose what it says to that rounding.
  Transfer transferBounds(int r, int r2, double lambda) {
    const double infBound = c.infBound();
    const double feasTol = c.params->feasTol;
    double lower2 = c.rowLower[r2];
    if (lower2 > -infBound) lower2 += c.rowShift[r2];
    double upper2 = c.rowUpper[r2];
    if (upper2 < infBound) upper2 += c.rowShift[r2];
    double lowerFromR = c.rowLower[r] > -infBound ? (c.rowLower[r] + c.rowShift[r]) / lambda
                                                  : (lambda < 0 ? -c.rowLower[r] : c.rowLower[r]);
    double upperFromR = c.rowUpper[r] < infBound ? (c.rowUpper[r] + c.rowShift[r]) / lambda
                                                 : (lambda < 0 ? -c.rowUpper[r] : c.rowUpper[r]);
    if (lambda < 0) std::swap(lowerFromR, upperFromR);

    const double roundoff =
        kRoundoff * (sideMagnitude(r) / std::fabs(lambda) + sideMagnitude(r2) + 1.0);
    const bool lowerMoves = lowerFromR > lower2;
    const bool upperMoves = upper2 > upperFromR;
    const double newLower = lowerMoves ? lowerFromR : lower2;
    const double newUpper = upperMoves ? upperFromR : upper2;
    if (newLower > -infBound && newLower - newUpper > (std::fabs(newLower) + 1.0) * feasTol)
      return newLower - newUpper > (std::fabs(newLower) + 1.0) * feasTol + roundoff
                 ? Transfer::kInfeasible
                 : Transfer::kKept;
    if ((lowerMoves && roundoff > kLostDigits * std::fabs(lowerFromR)) ||
        (upperMoves && roundoff > kLostDigits * std::fabs(upperFromR)))
      return Transfer::kKept;

    const double rowFactor = c.scaleFactor[c.n + r2];
    c.rowUpper[r] = rowFactor > 0 ? lambda / rowFactor : lambda;
    c.rowLower[r] = 0.0;
    if (lowerMoves) {
      c.rowLower[r] = 1.0;
      c.rowLower[r2] = lowerFromR - c.rowShift[r2];
    }
    if (upperMoves) {
      c.rowLower[r] += 2.0;
      c.rowUpper[r2] = upperFromR - c.rowShift[r2];
    }
    // Sides that cross within the tolerance meet; the side kept from r2 is
    // the more accurate one when only the other side came from r.
    if (newLower > -infBound && newLower > newUpper) {
      const double meet = lowerMoves == upperMoves ? 0.5 * (newLower + newUpper)
                                                   : (lowerMoves ? newUpper : newLower);
      c.rowLower[r2] = meet - c.rowShift[r2];
      c.rowUpper[r2] = meet - c.rowShift[r2];
    }
    return Transfer::kMerged;
  }

  // Takes the removed rows (elimList entries after firstRemoved) out of the
  // column storage in one sweep per column, then lists the columns left with
  // a single entry.
  void compactColumns(int firstRemoved) {
    for (int s = firstRemoved + 1; s <= *c.elimCount; ++s) {
      const int r = c.elimList[s] - c.n;
      for (int q = c.rowBeg[r]; q <= c.rowEnd[r]; ++q) {
        const int col = c.colIndex[q];
        if (bucketHead[col] < 0) continue;
        bucketHead[col] = -1;
        int k = c.colBeg[col];
        while (k <= c.colEnd[col]) {
          if (c.rowStatus[c.rowIndex[k]] <= -2) {
            const int e = c.colEnd[col];
            std::swap(c.rowIndex[k], c.rowIndex[e]);
            std::swap(c.colValue[k], c.colValue[e]);
            --c.colEnd[col];
          } else {
            ++k;
          }
        }
      }
    }
    for (int s = firstRemoved + 1; s <= *c.elimCount; ++s) {
      const int r = c.elimList[s] - c.n;
      for (int q = c.rowBeg[r]; q <= c.rowEnd[r]; ++q) {
        const int col = c.colIndex[q];
        if (c.colBeg[col] == c.colEnd[col] && c.colMark[col] < 0) {
          c.changedCols[++c.changedColCount] = col;
          c.colMark[col] = 1;
        }
      }
    }
  }

  void run() {
    const int n = c.n;
    const int m = c.m;
    c.changedColCount = 0;
    for (int j = 1; j <= n; ++j) {
      colStamp[j] = 0;
      c.colMark[j] = -1;
    }
    for (int h = 1; h <= n + m; ++h) bucketHead[h] = 0;

    // Chains in ascending row order.
    for (int r = m; r >= 1; --r) {
      if (!takesPart(r)) continue;
      if (tally != nullptr) ++tally->itemsHashed;
      const int h = bucketOf(r);
      if (bucketKept) bucketKept[r] = h;
      rowLink[r] = bucketHead[h];
      bucketHead[h] = r;
    }

    const int firstRemoved = *c.elimCount;
    long removed = 0;
    for (int r = 1; r <= m; ++r) {
      if (reductionLimitReached(*c.elimCount)) break;  // between two reductions
      if (!takesPart(r)) continue;
      for (int p = c.rowBeg[r]; p <= c.rowEnd[r]; ++p) {
        if (std::fabs(c.rowValue[p]) <= c.params->zeroTol) continue;
        coefScatter[c.colIndex[p]] = c.rowValue[p];
        colStamp[c.colIndex[p]] = r;
      }
      // The row's entries have not changed since its chain was built.
      const int h = bucketKept ? bucketKept[r] : bucketOf(r);
      bucketHead[h] = rowLink[bucketHead[h]];  // r heads its chain and leaves it

      const int rowLength = length(r);
      int partner = 0;
      double lambda = 0.0;
      for (int r2 = bucketHead[h]; r2 != 0; r2 = rowLink[r2]) {
        if (tally != nullptr) ++tally->candidatesVisited;
        if (r2 <= r || length(r2) != rowLength) continue;
        if (tally != nullptr) ++tally->candidatesCompared;
        if (isMultipleOfScattered(r, r2, lambda)) {
          partner = r2;
          break;
        }
      }
      if (partner == 0) continue;
      const Transfer transfer = transferBounds(r, partner, lambda);
      if (transfer == Transfer::kKept) continue;
      if (transfer == Transfer::kInfeasible) {
        c.rowStatus[partner] = 3;
        c.stop(n + r, 4);
        break;
      }
      if (tally != nullptr) ++tally->pairsFound;
      ++removed;
      c.pushElim(n + r);
      c.rowStatus[r] = -12 - n - c.passNo - partner;
    }

    if (removed > 0) {
      compactColumns(firstRemoved);
      emitRemovalSummary(*c.params, "ROWDUP:", 0, removed);
    }
  }
};

}  // namespace

void findDuplicateRows(ReductionContext& ctx, DuplicateSearchTally* tally) {
  RowDuplicateSearch search{ctx,           tally,      ctx.queue, ctx.queue.from(ctx.n),
                            ctx.queueMark, ctx.dwork2, ctx.iwork1};
  search.run();
}

void ROWDUP(ReductionContext& ctx) { findDuplicateRows(ctx, nullptr); }

}  // namespace presolve
