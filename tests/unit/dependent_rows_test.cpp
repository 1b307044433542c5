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

// Two blocks: rows 1 and 2 identical in x4, x5 (their factor column stores
// nothing), rows 3 to 6 dense in x1..x3 with row 6 = row 3 + row 4 (their
// factor columns store 3 and then 2 entries).  A factor area too small for
// the second block stops the search with a line: the first block's dependent
// row still leaves, the second block stays whole, and the presolve goes on.
TEST(DependentRows, FullFactorAreaStopsTheSearchWithWhatItFound) {
  const LpData lp =
      model(5, {equality({{4, 1.0}, {5, 1.0}}, 1.0), equality({{4, 1.0}, {5, 1.0}}, 1.0),
                equality({{1, 1.0}, {2, 1.0}, {3, 1.0}}, 3.0),
                equality({{1, 1.0}, {2, 2.0}, {3, 3.0}}, 6.0),
                equality({{1, 1.0}, {2, 4.0}, {3, 9.0}}, 14.0),
                equality({{1, 2.0}, {2, 3.0}, {3, 4.0}}, 9.0)});
  const std::string stopped = "Dependent row search stopped due to memory limit";
  struct CapacityCase {
    int extra;  // working capacity = nnz + extra
    bool stops;
    int dependent;
  };
  for (const CapacityCase c :
       {CapacityCase{0, true, 1}, CapacityCase{2, true, 1}, CapacityCase{4, true, 1},
        CapacityCase{5, false, 2}, CapacityCase{40, false, 2}}) {
    SCOPED_TRACE(c.extra);
    AggregatorState s(lp);
    const auto before = storedColumns(s);
    s.h.lines.clear();
    presolve::findDependentRows(s.p, s.h.nnz, s.h.nnz + c.extra, kRemovalCode);
    EXPECT_EQ(s.h.statusCode, 0);
    std::vector<std::string> expected;
    if (c.stops) expected.push_back(stopped);
    expected.push_back(dependentLine(c.dependent));
    EXPECT_EQ(s.h.lines, expected);
    ASSERT_EQ(s.h.elimCount, c.dependent);
    EXPECT_EQ(s.h.rowStatus(1), -11);
    EXPECT_EQ(s.h.rowStatus(2), 0);
    int removedFromSecondBlock = 0;
    for (int r = 3; r <= 6; ++r) removedFromSecondBlock += s.h.rowStatus(r) == -11 ? 1 : 0;
    EXPECT_EQ(removedFromSecondBlock, c.dependent - 1);
    expectRemovedRowsParked(s, before);
  }
}

// --- Mixed magnitudes: a nonsingular base matrix with rows and columns
// scaled by factors from 1e-6 to 1e6.  Whether a row is dependent does not
// depend on the units of rows and columns.

// Rows of D_r * B * D_c for the base B below.
std::vector<std::vector<double>> scaledBase(const std::vector<double>& rowScale,
                                            const std::vector<double>& colScale) {
  const std::vector<std::vector<double>> base = {
      {2, 1, 0, 0}, {1, 3, 1, 0}, {0, 1, 4, 1}, {1, 0, 1, 2}};
  std::vector<std::vector<double>> rows;
  for (size_t r = 0; r < base.size(); ++r) {
    std::vector<double> row;
    for (size_t c = 0; c < base[r].size(); ++c)
      row.push_back(rowScale[r] * base[r][c] * colScale[c]);
    rows.push_back(row);
  }
  return rows;
}

Row equalityThrough(const std::vector<double>& row, const std::vector<double>& x, double shift) {
  Row out{{}, 0.0, 0.0};
  double rhs = 0.0;
  for (size_t c = 0; c < row.size(); ++c) {
    if (row[c] == 0.0) continue;
    out.entries.push_back({static_cast<int>(c) + 1, row[c]});
    rhs += row[c] * x[c];
  }
  out.lower = out.upper = rhs + shift;
  return out;
}

struct MagnitudeCase {
  const char* name;
  std::vector<double> rowScale, colScale;
  // Weights of an extra row combined from the scaled rows (empty: none).
  std::vector<double> combination;
  double shift;  // added to the extra row's right-hand side
  int expectedCode;
  int expectedDependent;
};

TEST(DependentRows, VerdictDoesNotDependOnMagnitudes) {
  const std::vector<double> spread = {1e-6, 1e6, 1.0, 1e-3};
  const std::vector<double> colSpread = {1e3, 1e-6, 1e6, 1.0};
  const std::vector<MagnitudeCase> cases = {
      {"nonsingular, unit", {1, 1, 1, 1}, {1, 1, 1, 1}, {}, 0.0, 0, 0},
      {"nonsingular, rows 1e-6..1e6", spread, {1, 1, 1, 1}, {}, 0.0, 0, 0},
      {"nonsingular, rows and columns", spread, colSpread, {}, 0.0, 0, 0},
      {"dependent, rows and columns", spread, colSpread, {1e6, -1e-6, 3.0, 1e3}, 0.0, 0, 1},
      {"dependent, tiny weights", spread, colSpread, {1e-6, 0.0, 2e-12, 0.0}, 0.0, 0, 1},
      {"dependent and inconsistent", spread, colSpread, {1e6, -1e-6, 3.0, 1e3}, 1e3, 4, 1},
      // The row found dependent is row 1, whose entries are at most 2e-3: the
      // difference it inherits (1e-9) is beyond the feasibility tolerance in
      // its own units but within it in absolute terms.  That proves nothing
      // either way: the row stays for the solver to judge.
      {"difference only in the row's own units",
       spread,
       colSpread,
       {1e6, -1e-6, 3.0, 1e3},
       1e-3,
       0,
       0},
      {"inconsistent, tiny weights", spread, colSpread, {1e-6, 0.0, 2e-12, 0.0}, 1e-3, 4, 1},
      // The extra row's terms are about 1e-12: a difference of 1e-15 is within
      // the feasibility tolerance, so the row leaves as consistent.
      {"tiny row, tiny difference", spread, colSpread, {1e-6, 0.0, 2e-12, 0.0}, 1e-15, 0, 1},
  };
  const std::vector<double> x = {0.3, -1.7, 2.9, 0.11};
  for (const MagnitudeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows = scaledBase(c.rowScale, c.colScale);
    std::vector<Row> all;
    // The point in the columns' own units.
    std::vector<double> point;
    for (size_t j = 0; j < x.size(); ++j) point.push_back(x[j] / c.colScale[j]);
    for (const auto& row : rows) all.push_back(equalityThrough(row, point, 0.0));
    if (!c.combination.empty()) {
      std::vector<double> extra(4, 0.0);
      for (size_t r = 0; r < rows.size(); ++r)
        for (size_t k = 0; k < 4; ++k) extra[k] += c.combination[r] * rows[r][k];
      // Right-hand side from the point: consistent up to rounding.
      all.insert(all.begin() + 1, equalityThrough(extra, point, c.shift));
    }
    AggregatorState s(model(4, all));
    run(s);
    EXPECT_EQ(s.h.statusCode, c.expectedCode);
    EXPECT_EQ(s.h.lines.front(), dependentLine(c.expectedDependent));
    EXPECT_EQ(s.h.elimCount, c.expectedDependent);
    if (c.expectedCode == 4) {
      EXPECT_EQ(s.h.lines.back(), "Primal infeasibility detected");
    } else {
      EXPECT_EQ(s.h.lines.size(), 1u);
    }
  }
}

// A row that is nearly but not quite a combination of others (relative
// difference 1e-9 in one entry) whose right-hand side disagrees is not
// proof of infeasibility: the system is nonsingular.  It stays.
TEST(DependentRows, NearlyDependentInconsistentRowStays) {
  AggregatorState s(
      model(2, {equality({{1, 1.0}, {2, 1.0}}, 1.0), equality({{1, 1.0 + 1e-9}, {2, 1.0}}, 2.0)}));
  run(s);
  EXPECT_EQ(s.h.statusCode, 0);
  EXPECT_EQ(s.h.lines, std::vector<std::string>{dependentLine(0)});
  EXPECT_EQ(s.h.rowStatus(1), 0);
  EXPECT_EQ(s.h.rowStatus(2), 0);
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
  std::vector<std::vector<double>> equalityRows;  // dense and unscaled, by row index
  std::vector<int> equalityIndex;                 // 1-based row numbers
};

// base independent-looking sparse rows, plus rows that are sums of two or
// three of them; a few inequality rows; right-hand sides from one point.
// spread > 0: rows and columns are then multiplied by factors 10^u, u uniform
// in [-spread/2, spread/2], so that the entries range over about 10^-spread
// to 10^spread; equalityRows keep the unscaled integers, whose rank is exact.
RandomSystem randomSystem(unsigned seed, int n, int base, int combined, int inequalities,
                          double spread = 0.0) {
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
  std::uniform_real_distribution<double> exponent(-spread / 2, spread / 2);
  std::vector<double> colScale(n, 1.0);
  if (spread > 0.0)
    for (auto& f : colScale) f = std::pow(10.0, exponent(gen));
  RandomSystem out;
  std::vector<Row> all;
  std::vector<std::vector<double>> unscaled;  // parallel to all; empty for inequalities
  for (const auto& row : rows) {
    unscaled.push_back(row);
    const double rowScale = spread > 0.0 ? std::pow(10.0, exponent(gen)) : 1.0;
    Row r{{}, 0.0, 0.0};
    double rhs = 0.0;
    for (int j = 0; j < n; ++j) {
      if (row[j] == 0.0) continue;
      const double a = rowScale * row[j] * colScale[j];
      r.entries.push_back({j + 1, a});
      rhs += a * (x0[j] / colScale[j]);
    }
    r.lower = r.upper = rhs;
    all.push_back(r);
  }
  for (int k = 0; k < inequalities; ++k) {
    const int at = static_cast<int>(gen() % (all.size() + 1));
    const int c = col(gen);
    all.insert(all.begin() + at, atMost({{c, 1.0}, {c % n + 1, 2.0}}, 5.0));
    unscaled.insert(unscaled.begin() + at, std::vector<double>());
  }
  out.lp = model(n, all);
  for (int r = 0; r < static_cast<int>(all.size()); ++r) {
    if (all[r].lower != all[r].upper) continue;
    out.equalityRows.push_back(unscaled[r]);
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
  // Spread 0: integer entries; 18: entries from about 1e-9 to 1e9.
  for (const double spread : {0.0, 18.0})
    for (unsigned seed = 1; seed <= 30; ++seed) {
      for (const Shape& shape : shapes) {
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << " n " << shape.n << " spread " << spread);
        RandomSystem sys =
            randomSystem(seed, shape.n, shape.base, shape.combined, shape.inequalities, spread);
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
        // by a thousandth of the row's size is inconsistent in that row only.
        if (removedExpected > 0) {
          const int victim = s.h.stack()[0] - s.h.n;
          LpData shifted = sys.lp;
          double size = std::fabs(shifted.rowLower[victim - 1]) + 1.0;
          for (const Entry& e : shifted.entries)
            if (e.row == victim) size += std::fabs(e.value);
          shifted.rowLower[victim - 1] += 1e-3 * size;
          shifted.rowUpper[victim - 1] += 1e-3 * size;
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
