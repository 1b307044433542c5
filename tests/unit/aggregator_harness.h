// Test harness of the aggregator: a small LP prepared the way the presolve
// driver prepares it before an aggregator call, helpers to read the column
// file back, and an algebraic check that the eliminations kept the problem
// equivalent to the original one.
#ifndef PRESOLVE_TESTS_UNIT_AGGREGATOR_HARNESS_H
#define PRESOLVE_TESTS_UNIT_AGGREGATOR_HARNESS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "interface/problem.h"
#include "interface/stages.h"
#include "reductions/reduction_context.h"
#include "support/host_arrays.h"

namespace aggregator_test {

using presolve_test::Entry;
using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;

using ColumnEntries = std::vector<std::pair<int, double>>;  // (row, value)

class AggregatorRun {
 public:
  // The elimination step wants n + m free positions at its start, which tiny
  // problems only have with a generous column file.
  explicit AggregatorRun(const LpData& lp, int capacityFactor = 12)
      : original(lp), h(lp, capacityFactor) {}

  // Active parts and row file as the reduction loop leaves them, then the
  // driver's preparation: bound flags, row types, folded lower bounds.
  void prepare(int presolveMode = 0, int printLevel = 0) {
    h.setUpBlock(presolveMode);
    h.params.printLevel = printLevel;
    p = h.view();
    int loopMask = 0;
    presolve::ReductionContext ctx = presolve::makeReductionContext(p, loopMask);
    presolve::prepareReductionLoop(ctx);
    const double inf = h.params.infBound;
    for (int j = 1; j <= h.n; ++j) {
      if (!presolve::isActive(h.colStatus(j))) continue;
      h.colRecord[j - 1] = (h.colLower(j) > -inf ? 1 : 0) + (h.colUpper(j) < inf ? 2 : 0);
    }
    for (int r = 1; r <= h.m; ++r) {
      const double lo = h.rowLowerOf(r), up = h.rowUpperOf(r);
      if (up - lo < (std::fabs(lo) + 1.0) * h.params.fixTol) {
        h.rowType[r - 1] = 0;
        if (presolve::isActive(h.rowStatus(r))) h.rowShift[r - 1] += lo;
      } else {
        h.rowType[r - 1] = 1;
      }
    }
    elimCountBefore = h.elimCount;
  }

  void run(int mask) { run(mask, h.colFileCapacity, h.colFileCapacity, h.colIndexCapacity); }

  void run(int mask, int rowIndexLength, int colValueLength, int colIndexLength) {
    const presolve::ArrayDescriptor descriptors[3] = {
        {h.rowIndex.data(), rowIndexLength, 4},
        {h.colValue.data(), colValueLength, 8},
        {h.colIndex.data(), colIndexLength, 4},
    };
    maskAfter = mask;
    presolve::runAggregator(p, descriptors, maskAfter);
    if (!unfoldAfterRun) return;
    for (int r = 1; r <= h.m; ++r)
      if (h.rowType[r - 1] == 0 && presolve::isActive(h.rowStatus(r)))
        h.rowShift[r - 1] -= h.rowLowerOf(r);
  }

  int numAggregated() const { return h.params.numAggregated; }

  // Every stored entry of column j (its whole range), and its active part.
  ColumnEntries stored(int j) const {
    ColumnEntries out;
    for (int k = h.colStart[j - 1]; k < h.colStart[j]; ++k)
      out.emplace_back(h.rowIndex[k - 1], h.colValue[k - 1]);
    return out;
  }
  ColumnEntries active(int j) const {
    ColumnEntries out;
    for (int k = h.colBeg[j - 1]; k <= h.colEnd[j - 1]; ++k)
      out.emplace_back(h.rowIndex[k - 1], h.colValue[k - 1]);
    return out;
  }
  // Value of column j's entry in row r in the active part (0 if none).
  double activeValue(int j, int r) const {
    for (const auto& e : active(j))
      if (e.first == r) return e.second;
    return 0.0;
  }
  std::vector<int> rowList(int r) {
    IntArray rowBeg = p.rowBeg(), rowEnd = p.rowEnd();
    std::vector<int> out;
    for (int q = rowBeg[r]; q <= rowEnd[r]; ++q) out.push_back(h.colIndex[q - 1]);
    std::sort(out.begin(), out.end());
    return out;
  }

  LpData original;
  HostArrays h;
  presolve::ProblemArrays p;
  int maskAfter = 0;
  int elimCountBefore = 0;
  bool unfoldAfterRun = true;  // take the folded lower bounds out again, as the driver does

 private:
  using IntArray = presolve::IntArray;
};

// Structure of the column file and the row file after a successful call:
// ranges tile the file, active parts hold active rows, parked entries removed
// ones, eliminated columns start with their pivot entry, and every active
// row's list names exactly the active columns with an entry in it.
inline void expectConsistentFiles(AggregatorRun& run) {
  HostArrays& h = run.h;
  const int n = h.n, m = h.m;
  EXPECT_EQ(h.colStart[n] - 1, h.params.numNonzeros);
  std::vector<int> stackPos(n + m + 1, 0);
  for (int k = 1; k <= h.elimCount; ++k) stackPos[h.elimList[k - 1]] = k;
  std::map<int, std::vector<int>> rowsToCols;
  for (int j = 1; j <= n; ++j) {
    ASSERT_LE(h.colStart[j - 1], h.colStart[j]) << "column " << j;
    const bool alive = presolve::isActive(h.colStatus(j));
    const bool eliminated = h.colStatus(j) == -10;
    if (alive || eliminated) {
      EXPECT_EQ(h.colBeg[j - 1], h.colStart[j - 1]) << "column " << j;
      EXPECT_LE(h.colEnd[j - 1], h.colStart[j] - 1) << "column " << j;
    }
    if (alive) {
      for (const auto& e : run.active(j)) {
        EXPECT_TRUE(presolve::isActive(h.rowStatus(e.first))) << "column " << j;
        rowsToCols[e.first].push_back(j);
      }
      for (int k = h.colEnd[j - 1] + 1; k < h.colStart[j]; ++k) {
        if (std::fabs(h.colValue[k - 1]) <= h.params.zeroTol) continue;  // parked as zero
        EXPECT_FALSE(presolve::isActive(h.rowStatus(h.rowIndex[k - 1]))) << "column " << j;
      }
    }
    if (eliminated) {
      const int pos = stackPos[j];
      ASSERT_GT(pos, 0);
      ASSERT_LT(pos, h.elimCount);
      const int r = h.elimList[pos] - n;
      EXPECT_EQ(h.rowStatus(r), -10);
      ASSERT_FALSE(run.active(j).empty());
      EXPECT_EQ(run.active(j).front().first, r) << "pivot entry first, column " << j;
    }
  }
  for (int r = 1; r <= m; ++r) {
    if (!presolve::isActive(h.rowStatus(r))) continue;
    std::vector<int> expected = rowsToCols[r];
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(run.rowList(r), expected) << "row " << r;
  }
}

// Substitutes values back through the eliminated pairs (last first) from the
// given values of the surviving columns, then checks that every original row
// keeps its value (eliminated rows sit at their equality value) and that the
// objective is unchanged.
inline void expectEquivalentToOriginal(AggregatorRun& run, const std::vector<double>& survivors) {
  HostArrays& h = run.h;
  const LpData& lp = run.original;
  const int n = h.n, m = h.m;
  std::vector<double> x(n + 1, 0.0);
  for (int j = 1; j <= n; ++j) x[j] = survivors[j - 1];
  std::vector<int> stackPos(n + m + 1, h.elimCount + 1);
  for (int k = 1; k <= h.elimCount; ++k) stackPos[h.elimList[k - 1]] = k;
  for (int k = h.elimCount - 1; k >= 1; --k) {
    const int j = h.elimList[k - 1];
    if (j > n || h.colStatus(j) != -10) continue;
    const int r = h.elimList[k] - n;
    const double pivot = run.active(j).front().second;
    double sum = 0.0;
    for (int c = 1; c <= n; ++c) {
      if (c == j) continue;
      const bool later = presolve::isActive(h.colStatus(c)) || stackPos[c] > stackPos[n + r];
      if (!later) continue;
      for (const auto& e : run.stored(c))
        if (e.first == r) sum += e.second * x[c];
    }
    x[j] = (h.rowShift[r - 1] - sum) / pivot;
  }
  std::vector<double> originalValue(m + 1, 0.0), scale(m + 1, 1.0);
  for (int r = 1; r <= m; ++r)
    originalValue[r] = -(r <= static_cast<int>(lp.rowShift.size()) ? lp.rowShift[r - 1] : 0.0);
  for (const Entry& e : lp.entries) {
    originalValue[e.row] += e.value * x[e.col];
    scale[e.row] += std::fabs(e.value * x[e.col]);
  }
  for (int r = 1; r <= m; ++r) {
    const double tol = 1e-9 * (scale[r] + std::fabs(originalValue[r]));
    if (h.rowStatus(r) == -10) {
      EXPECT_NEAR(originalValue[r], h.rowLowerOf(r), tol) << "eliminated row " << r;
    } else if (presolve::isActive(h.rowStatus(r))) {
      double reduced = -h.rowShift[r - 1];
      for (int c = 1; c <= n; ++c)
        if (presolve::isActive(h.colStatus(c))) reduced += run.activeValue(c, r) * x[c];
      EXPECT_NEAR(originalValue[r], reduced, tol) << "row " << r;
    }
  }
  double originalObjective = lp.objConst, reducedObjective = h.objConst, objScale = 1.0;
  for (int j = 1; j <= n; ++j) {
    const double c = j <= static_cast<int>(lp.cost.size()) ? lp.cost[j - 1] : 0.0;
    originalObjective += c * x[j];
    objScale += std::fabs(c * x[j]);
    if (presolve::isActive(h.colStatus(j))) reducedObjective += h.cost[j - 1] * x[j];
  }
  EXPECT_NEAR(originalObjective, reducedObjective, 1e-9 * objScale);
}

}  // namespace aggregator_test

#endif
