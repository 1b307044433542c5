// The dependent-row search: rows settled by column singletons and by the
// structural selection, the numeric factorization, the final test, the
// consistency check of the right-hand sides, the removal record and the
// out-of-space return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "aggregator/aggregator_stages.h"
#include "aggregator_state.h"

using presolve_test::AggregatorState;
using presolve_test::Entry;
using presolve_test::kInf;
using presolve_test::LpData;

namespace {

constexpr int kRemovalCode = 9;

// One row of a test model: its entries (column, value) and its bounds.
struct Row {
  std::vector<std::pair<int, double>> entries;
  double lower;
  double upper;
};

Row equality(std::vector<std::pair<int, double>> entries, double rhs) {
  return Row{std::move(entries), rhs, rhs};
}
Row atMost(std::vector<std::pair<int, double>> entries, double rhs) {
  return Row{std::move(entries), -kInf, rhs};
}

LpData model(int n, const std::vector<Row>& rows) {
  LpData lp;
  lp.n = n;
  lp.m = static_cast<int>(rows.size());
  lp.cost.assign(n, 1.0);
  lp.colLower.assign(n, -10.0);
  lp.colUpper.assign(n, 10.0);
  for (int r = 0; r < lp.m; ++r) {
    for (const auto& [col, value] : rows[r].entries) lp.entries.push_back({r + 1, col, value});
    lp.rowLower.push_back(rows[r].lower);
    lp.rowUpper.push_back(rows[r].upper);
  }
  return lp;
}

void run(AggregatorState& s) {
  s.h.lines.clear();
  presolve::findDependentRows(s.p, s.h.nnz, s.workingCapacity(), kRemovalCode);
}

std::string dependentLine(long count) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%7ld%s", count, " rows dependent");
  return buffer;
}

// The factor area (column file positions after nnz) holds no stored entry.
bool factorAreaUnused(const AggregatorState& s) {
  for (int q = s.h.nnz + 1; q <= s.h.colFileCapacity; ++q)
    if (s.h.rowIndex[q - 1] != 0) return false;
  return true;
}

// Every column keeps the same set of entries; entries of the removed rows sit
// right behind the active parts, and the active parts hold no removed row.
void expectRemovedRowsParked(AggregatorState& s, const std::vector<std::map<int, double>>& before) {
  for (int j = 1; j <= s.h.n; ++j) {
    EXPECT_EQ(s.storedColumn(j), before[j - 1]) << "column " << j;
    for (int q = s.h.colBeg[j - 1]; q <= s.h.colEnd[j - 1]; ++q)
      EXPECT_GE(s.h.rowStatus(s.h.rowIndex[q - 1]), -1) << "column " << j;
  }
}

std::vector<std::map<int, double>> storedColumns(const AggregatorState& s) {
  std::vector<std::map<int, double>> out;
  for (int j = 1; j <= s.h.n; ++j) out.push_back(s.storedColumn(j));
  return out;
}

TEST(DependentRows, ChainOfColumnSingletonsSettlesEveryRowWithoutArithmetic) {
  // x1 is only in row 1; once row 1 is settled x2 is only in row 2, then x3
  // and x4 only in row 3.
  AggregatorState s(
      model(4, {equality({{1, 1.0}, {2, 1.0}}, 1.0), equality({{2, 1.0}, {3, 1.0}, {4, 1.0}}, 2.0),
                equality({{3, 1.0}, {4, 2.0}}, 3.0)}));
  run(s);
  EXPECT_EQ(s.h.statusCode, 0);
  EXPECT_EQ(s.h.elimCount, 0);
  EXPECT_EQ(s.h.lines, std::vector<std::string>{dependentLine(0)});
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(s.h.rowStatus(r), 0);
  EXPECT_TRUE(factorAreaUnused(s));
}

TEST(DependentRows, NoCandidateRowReportsZero) {
  AggregatorState s(model(2, {atMost({{1, 1.0}, {2, 1.0}}, 1.0)}));
  run(s);
  EXPECT_EQ(s.h.statusCode, 0);
  EXPECT_EQ(s.h.lines, std::vector<std::string>{dependentLine(0)});
  EXPECT_EQ(s.h.rowStatus(1), 0);
}

TEST(DependentRows, TwoIdenticalRowsLoseTheFirst) {
  AggregatorState s(
      model(2, {equality({{1, 1.0}, {2, 1.0}}, 1.0), equality({{1, 1.0}, {2, 1.0}}, 1.0)}));
  const auto before = storedColumns(s);
  run(s);
  EXPECT_EQ(s.h.statusCode, 0);
  EXPECT_EQ(s.h.lines, std::vector<std::string>{dependentLine(1)});
  EXPECT_EQ(s.h.rowStatus(1), -11);
  EXPECT_EQ(s.h.rowStatus(2), 0);
  EXPECT_EQ(s.h.stack(), std::vector<int>{s.h.n + 1});
  expectRemovedRowsParked(s, before);
  // Row 1's entry is the first parked entry of each column.
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(s.h.colEnd[j - 1], s.h.colBeg[j - 1]);
    EXPECT_EQ(s.h.rowIndex[s.h.colEnd[j - 1]], 1);
  }
}

// x + y = 1 and 2x + 2y = rhs2: row 2 is accepted with pivot x, row 1 is
// dependent with remainder 1 - rhs2 / 2.
struct MultipleCase {
  double rhs2;
  int expectedStatus;
  int expectedCode;
  std::vector<std::string> expectedLines;
};

TEST(DependentRows, MultipleOfAnotherRow) {
  const std::vector<MultipleCase> cases = {
      {2.0, -11, 0, {dependentLine(1)}},
      {3.0,
       3,
       4,
       {dependentLine(1),
        "Inconsistent row:        1   RHS:  1.00000e+00   Expected RHS: -5.00000e-01",
        "Primal infeasibility detected"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rhs2);
    AggregatorState s(
        model(2, {equality({{1, 1.0}, {2, 1.0}}, 1.0), equality({{1, 2.0}, {2, 2.0}}, c.rhs2)}));
    run(s);
    EXPECT_EQ(s.h.statusCode, c.expectedCode);
    EXPECT_EQ(s.h.lines, c.expectedLines);
    EXPECT_EQ(s.h.rowStatus(1), c.expectedStatus);
    EXPECT_EQ(s.h.rowStatus(2), 0);
    // Removed and recorded also when inconsistent.
    EXPECT_EQ(s.h.stack(), std::vector<int>{s.h.n + 1});
    EXPECT_EQ(s.h.colEnd[0], s.h.colBeg[0]);
    // The right-hand side keeps the folded lower bound.
    EXPECT_DOUBLE_EQ(s.h.rowShift[0], 1.0);
  }
}

// Row 1 = row 2 + row 3 with large right-hand sides that cancel: the remainder
// eps is far above the feasibility term but below 0.5 * depRhsTol * mag.
struct RemainderCase {
  double big;
  double eps;
  int expectedCode;
};

TEST(DependentRows, RemainderToleranceGrowsWithAccumulatedMagnitude) {
  const std::vector<RemainderCase> cases = {
      {1e9, 1e-5, 0},  // passes only through the magnitude term (about 1e-3)
      {1e9, 1e-2, 4},  // too large even for the magnitude term
      {1.0, 1e-5, 4},  // small magnitudes: only the feasibility term applies
      {1.0, 1e-9, 0},  // within the feasibility term
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.big << " " << c.eps);
    AggregatorState s(
        model(3, {equality({{1, 1.0}, {2, 1.0}}, 1.0), equality({{1, 1.0}, {3, 1.0}}, c.big),
                  equality({{2, 1.0}, {3, -1.0}}, -c.big + 1.0 + c.eps)}));
    run(s);
    EXPECT_EQ(s.h.statusCode, c.expectedCode);
    EXPECT_EQ(s.h.rowStatus(1), c.expectedCode == 0 ? -11 : 3);
    EXPECT_EQ(s.h.rowStatus(2), 0);
    EXPECT_EQ(s.h.rowStatus(3), 0);
  }
}

TEST(DependentRows, InequalityAndRemovedRowsAreLeftAlone) {
  // Rows 2 and 3 equal row 1, but row 2 is an inequality and row 3 is removed.
  AggregatorState s(
      model(2, {equality({{1, 1.0}, {2, 1.0}}, 1.0), atMost({{1, 1.0}, {2, 1.0}}, 1.0),
                equality({{1, 1.0}, {2, 1.0}}, 1.0)}));
  s.h.rowStatus(3) = -5;
  // Rebuild the active parts without row 3, as the reduction loop would.
  {
    int mask = 0;
    presolve::ReductionContext ctx = presolve::makeReductionContext(s.p, mask);
    presolve::prepareReductionLoop(ctx);
  }
  run(s);
  EXPECT_EQ(s.h.statusCode, 0);
  EXPECT_EQ(s.h.lines, std::vector<std::string>{dependentLine(0)});
  EXPECT_EQ(s.h.rowStatus(1), 0);
  EXPECT_EQ(s.h.rowStatus(2), 0);
  EXPECT_EQ(s.h.rowStatus(3), -5);
}

TEST(DependentRows, EmptyEqualityRowIsDependent) {
  // Row 2 has no active entry (its column is removed): 0 = rhs.
  const std::vector<double> rhsCases = {0.0, 1.0};
  for (double rhs : rhsCases) {
    SCOPED_TRACE(rhs);
    AggregatorState s(model(2, {equality({{1, 1.0}}, 1.0), equality({{2, 1.0}}, rhs)}));
    s.h.colStatus(2) = -8;
    {
      int mask = 0;
      presolve::ReductionContext ctx = presolve::makeReductionContext(s.p, mask);
      presolve::prepareReductionLoop(ctx);
    }
    run(s);
    EXPECT_EQ(s.h.rowStatus(1), 0);
    EXPECT_EQ(s.h.rowStatus(2), rhs == 0.0 ? -11 : 3);
    EXPECT_EQ(s.h.statusCode, rhs == 0.0 ? 0 : 4);
  }
}

TEST(DependentRows, TinyEntryIsNoStructuralPivotButTheNumericPhaseFindsOne) {
  // Row 3 is accepted first (pivot x1) and consumes x3; row 2 is left with x2,
  // whose entry 1e-3 is below 1 % of that column's largest entry, so it gets no
  // structural pivot.  The numeric phase settles rows 1 and 2: all three rows
  // are independent.
  AggregatorState s(
      model(3, {equality({{1, 1.0}, {2, 1.0}}, 1.0), equality({{2, 1e-3}, {3, 1.0}}, 1.0),
                equality({{1, 1.0}, {3, 2.0}}, 1.0)}));
  run(s);
  EXPECT_EQ(s.h.statusCode, 0);
  EXPECT_EQ(s.h.lines, std::vector<std::string>{dependentLine(0)});
  EXPECT_EQ(s.h.elimCount, 0);
}

// Rows 1 and 2 identical: process(x2) of the numeric phase needs m positions
// of factor area from nnz + 1.
TEST(DependentRows, RunningOutOfFactorAreaRemovesNothing) {
  const LpData lp =
      model(2, {equality({{1, 1.0}, {2, 1.0}}, 1.0), equality({{1, 1.0}, {2, 1.0}}, 1.0)});
  struct CapacityCase {
    int extra;  // working capacity = nnz + extra
    int expectedCode;
  };
  // The check is capacity < m + fp with fp = nnz + 1 and m = 2.
  for (const CapacityCase c : {CapacityCase{0, -2}, CapacityCase{2, -2}, CapacityCase{3, 0}}) {
    SCOPED_TRACE(c.extra);
    AggregatorState s(lp);
    const auto before = storedColumns(s);
    presolve::findDependentRows(s.p, s.h.nnz, s.h.nnz + c.extra, kRemovalCode);
    EXPECT_EQ(s.h.statusCode, c.expectedCode);
    if (c.expectedCode == -2) {
      EXPECT_TRUE(s.h.lines.empty());
      EXPECT_EQ(s.h.elimCount, 0);
      EXPECT_EQ(s.h.rowStatus(1), 0);
      EXPECT_EQ(s.h.rowStatus(2), 0);
      // Entries reordered at most, never changed or lost.
      for (int j = 1; j <= 2; ++j) {
        EXPECT_EQ(s.storedColumn(j), before[j - 1]);
        EXPECT_EQ(s.activeColumn(j), before[j - 1]);
      }
    } else {
      EXPECT_EQ(s.h.rowStatus(1), -11);
    }
  }
}

// --- Random systems with known rank.

// Rank of a dense matrix by Gaussian elimination with partial pivoting.
int denseRank(std::vector<std::vector<double>> a, double tol = 1e-9) {
  int rank = 0;
  const int rows = static_cast<int>(a.size());
  const int cols = rows == 0 ? 0 : static_cast<int>(a[0].size());
  for (int c = 0; c < cols && rank < rows; ++c) {
    int best = rank;
    for (int r = rank + 1; r < rows; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[best][c])) best = r;
    if (std::fabs(a[best][c]) <= tol) continue;
    std::swap(a[best], a[rank]);
    for (int r = rank + 1; r < rows; ++r) {
      const double f = a[r][c] / a[rank][c];
      for (int k = c; k < cols; ++k) a[r][k] -= f * a[rank][k];
    }
    ++rank;
  }
  return rank;
}

TEST(DependentRows, DeferredColumnPivotInAnotherRowRetestsTheRow) {
  // Five rows in four columns: the numeric walk stops with columns deferred,
  // and the final test of row 1 finds a pivot for another row through one of
  // them before row 1 itself is found dependent.
  AggregatorState s(model(
      4, {equality({{3, 2.0}, {4, 2.0}}, 0.0), equality({{1, 1.0}, {3, 2.0}}, 0.0),
          equality({{1, -1.0}, {2, 1.0}, {4, -2.0}}, 0.0),
          equality({{2, -2.0}, {3, 2.0}, {4, 1.0}}, 0.0), equality({{1, 1.0}, {2, -1.0}}, 0.0)}));
  run(s);
  EXPECT_EQ(s.h.statusCode, 0);
  EXPECT_EQ(s.h.lines, std::vector<std::string>{dependentLine(1)});
  ASSERT_EQ(s.h.elimCount, 1);
  const int removed = s.h.stack()[0] - s.h.n;
  EXPECT_EQ(s.h.rowStatus(removed), -11);
  const std::vector<std::vector<double>> rows = {
      {0, 0, 2, 2}, {1, 0, 2, 0}, {-1, 1, 0, -2}, {0, -2, 2, 1}, {1, -1, 0, 0}};
  std::vector<std::vector<double>> kept;
  for (int r = 1; r <= 5; ++r)
    if (r != removed) kept.push_back(rows[r - 1]);
  EXPECT_EQ(denseRank(rows), 4);
  EXPECT_EQ(denseRank(kept), 4);
}

struct RandomSystem {
  LpData lp;
  std::vector<std::vector<double>> equalityRows;  // dense, by row index
  std::vector<int> equalityIndex;                 // 1-based row numbers
};

// base independent-looking sparse rows, plus rows that are sums of two or
// three of them; a few inequality rows; right-hand sides from one point.
RandomSystem randomSystem(unsigned seed, int n, int base, int combined, int inequalities) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> coef(-3, 3), col(1, n), pick(0, base - 1), len(2, 5);
  std::vector<std::vector<double>> rows;
  for (int b = 0; b < base; ++b) {
    std::vector<double> row(n, 0.0);
    const int count = len(gen);
    for (int e = 0; e < count; ++e) {
      int v = 0;
      while (v == 0) v = coef(gen);
      row[col(gen) - 1] = v;
    }
    rows.push_back(row);
  }
  for (int c = 0; c < combined; ++c) {
    std::vector<double> row(n, 0.0);
    const int parts = 2 + c % 2;
    for (int k = 0; k < parts; ++k) {
      const std::vector<double>& src = rows[pick(gen)];
      const double factor = k % 2 == 0 ? 1.0 : -2.0;
      for (int j = 0; j < n; ++j) row[j] += factor * src[j];
    }
    rows.push_back(row);
  }
  std::shuffle(rows.begin(), rows.end(), gen);
  std::vector<double> x0(n);
  for (auto& v : x0) v = coef(gen);
  RandomSystem out;
  std::vector<Row> all;
  for (const auto& row : rows) {
    Row r{{}, 0.0, 0.0};
    double rhs = 0.0;
    for (int j = 0; j < n; ++j) {
      if (row[j] == 0.0) continue;
      r.entries.push_back({j + 1, row[j]});
      rhs += row[j] * x0[j];
    }
    r.lower = r.upper = rhs;
    all.push_back(r);
  }
  for (int k = 0; k < inequalities; ++k) {
    const int at = static_cast<int>(gen() % (all.size() + 1));
    const int c = col(gen);
    all.insert(all.begin() + at, atMost({{c, 1.0}, {c % n + 1, 2.0}}, 5.0));
  }
  out.lp = model(n, all);
  for (int r = 0; r < static_cast<int>(all.size()); ++r) {
    if (all[r].lower != all[r].upper) continue;
    std::vector<double> dense(n, 0.0);
    for (const auto& [c, v] : all[r].entries) dense[c - 1] += v;
    out.equalityRows.push_back(dense);
    out.equalityIndex.push_back(r + 1);
  }
  return out;
}

TEST(DependentRows, RandomSystemsLoseExactlyTheirRankDeficit) {
  struct Shape {
    int n, base, combined, inequalities;
  };
  const std::vector<Shape> shapes = {{6, 4, 2, 1},    {12, 8, 4, 2},  {20, 15, 6, 3},
                                     {30, 12, 10, 0}, {40, 35, 8, 4}, {8, 6, 6, 0},
                                     {50, 20, 30, 0}, {25, 22, 12, 0}};
  for (unsigned seed = 1; seed <= 30; ++seed) {
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " n " << shape.n);
      RandomSystem sys =
          randomSystem(seed, shape.n, shape.base, shape.combined, shape.inequalities);
      AggregatorState s(sys.lp);
      const auto before = storedColumns(s);
      run(s);
      ASSERT_EQ(s.h.statusCode, 0);
      const int rank = denseRank(sys.equalityRows);
      const int removedExpected = static_cast<int>(sys.equalityRows.size()) - rank;
      ASSERT_EQ(s.h.lines.size(), 1u);
      EXPECT_EQ(s.h.lines[0], dependentLine(removedExpected));
      EXPECT_EQ(s.h.elimCount, removedExpected);
      // The rows that stay are independent.
      std::vector<std::vector<double>> kept;
      for (size_t e = 0; e < sys.equalityIndex.size(); ++e)
        if (s.h.rowStatus(sys.equalityIndex[e]) == 0) kept.push_back(sys.equalityRows[e]);
      EXPECT_EQ(denseRank(kept), static_cast<int>(kept.size()));
      // The record: removed rows in increasing order, status -11, entries parked.
      int previous = 0;
      for (int item : s.h.stack()) {
        EXPECT_GT(item, s.h.n + previous);
        previous = item - s.h.n;
        EXPECT_EQ(s.h.rowStatus(previous), -11);
      }
      expectRemovedRowsParked(s, before);

      // The same system with the first removed row's right-hand side moved
      // is inconsistent in that row only.
      if (removedExpected > 0) {
        const int victim = s.h.stack()[0] - s.h.n;
        LpData shifted = sys.lp;
        shifted.rowLower[victim - 1] += 1.0;
        shifted.rowUpper[victim - 1] += 1.0;
        AggregatorState t(shifted);
        run(t);
        EXPECT_EQ(t.h.statusCode, 4);
        EXPECT_EQ(t.h.rowStatus(victim), 3);
        EXPECT_EQ(t.h.elimCount, removedExpected);
        EXPECT_EQ(t.h.lines.back(), "Primal infeasibility detected");
      }
    }
  }
}

}  // namespace
