// Row activity bookkeeping, removal of an item from the other file, and the
// indexed heap sort.
#include "reductions/activity.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace presolve {

void accumulateActivity(const PresolveParams& params, int first, int last, double u, double l,
                        IntArray index, RealArray value, IntArray maxCount, RealArray maxSum,
                        IntArray minCount, RealArray minSum, int sign) {
  const double infBound = params.infBound;
  const bool upperInfinite = u >= infBound;
  const bool lowerInfinite = l <= -infBound;
  for (int k = first; k <= last; ++k) {
    const double a = value[k];
    const int r = index[k];
    if (a > 0) {
      if (upperInfinite)
        maxCount[r] += sign;
      else
        maxSum[r] += (a * u) * sign;
      if (lowerInfinite)
        minCount[r] += sign;
      else
        minSum[r] += (a * l) * sign;
    } else {
      if (upperInfinite)
        minCount[r] += sign;
      else
        minSum[r] += (a * u) * sign;
      if (lowerInfinite)
        maxCount[r] += sign;
      else
        maxSum[r] += (a * l) * sign;
    }
  }
}

void updateActivity(const PresolveParams& params, int first, int last, double oldBound,
                    double newBound, IntArray index, RealArray value, IntArray countA,
                    RealArray sumA, IntArray countB, RealArray sumB, int& direction) {
  const double infBound = params.infBound;
  const bool oldInfinite = std::fabs(oldBound) > infBound;
  const bool newInfinite = std::fabs(newBound) > infBound;
  if (oldInfinite) {
    direction = oldBound > 0 ? 1 : -1;
    for (int k = first; k <= last; ++k) {
      if (direction * value[k] > 0)
        countA[index[k]] -= 1;
      else
        countB[index[k]] -= 1;
    }
  }
  if (newInfinite) {
    direction = newBound > 0 ? 1 : -1;
    for (int k = first; k <= last; ++k) {
      if (direction * value[k] > 0)
        countA[index[k]] += 1;
      else
        countB[index[k]] += 1;
    }
  }
  if (!oldInfinite || !newInfinite) {
    for (int k = first; k <= last; ++k) {
      const double a = value[k];
      const int r = index[k];
      RealArray& sum = direction * a > 0 ? sumA : sumB;
      if (!oldInfinite) sum[r] -= a * oldBound;
      if (!newInfinite) sum[r] += a * newBound;
    }
  }
}

void removeFromFile(int item, IntArray indexA, RealArray valueA, IntArray indexB, RealArray valueB,
                    IntArray begA, IntArray endA, IntArray begB, IntArray endB, RealArray shift,
                    double shiftValue, bool shiftFlag, IntArray lastFound) {
  const int first = begA[item];
  const int last = endA[item];
  for (int p = first; p <= last; ++p) {
    const int k = indexA[p];
    const int beg = begB[k];
    const int end = endB[k];
    // The item sits once in the active part of k, so any search finds the
    // same position.  The passes remove items in the order of their lists,
    // which mostly follows the storage order of a long column or row,
    // ascending or descending, with the items that stay gathering at one end:
    // the next item is then near one end or next to where the previous one
    // was found.  The search looks at all three places at once; from the front
    // alone, removing many rows from one long column cost its length per row.
    if (beg < end) {
      int near = beg;
      if (lastFound) near = std::min(std::max(lastFound[k], beg), end);
      int q = 0;
      for (int d = 0; beg + d <= end - d; ++d) {
        if (indexB[beg + d] == item) {
          q = beg + d;
        } else if (indexB[end - d] == item) {
          q = end - d;
        } else if (near + d <= end && indexB[near + d] == item) {
          q = near + d;
        } else if (near - d >= beg && indexB[near - d] == item) {
          q = near - d;
        } else {
          continue;
        }
        break;
      }
      if (q != 0) {
        if (lastFound) lastFound[k] = q;
        if (q != end) {
          std::swap(indexB[q], indexB[end]);
          std::swap(valueB[q], valueB[end]);
        }
      }
    }
    endB[k] = end - 1;
  }
  if (shiftFlag) {
    for (int p = first; p <= last; ++p) shift[indexA[p]] -= valueA[p] * shiftValue;
  }
}

double transferredCost(double oldCost, double moved) {
  constexpr double kCancellation = 1e-12;
  const double updated = oldCost - moved;
  return std::fabs(updated) <= kCancellation * (std::fabs(oldCost) + std::fabs(moved)) ? 0.0
                                                                                       : updated;
}

void heapSortByKey(int count, IntArray list, IntArray key) {
  int h = count / 2 + 1;
  int e = count;
  for (;;) {
    int t;
    if (h > 1) {
      --h;
      t = list[h];
    } else {
      t = list[e];
      list[e] = list[1];
      --e;
      if (e <= 1) {
        list[1] = t;
        return;
      }
    }
    // The keys are read once each into locals: list and key are separate
    // arrays, but the compiler cannot know that the stores into list leave
    // key alone, and read them again after every store.
    const int keyT = key[t];
    int i = h;
    int c = 2 * h;
    while (c <= e) {
      int item = list[c];
      int itemKey = key[item];
      if (c < e) {
        const int next = list[c + 1];
        const int nextKey = key[next];
        if (itemKey < nextKey) {
          ++c;
          item = next;
          itemKey = nextKey;
        }
      }
      if (keyT < itemKey) {
        list[i] = item;
        i = c;
        c = 2 * c;
      } else {
        break;
      }
    }
    list[i] = t;
  }
}

}  // namespace presolve
