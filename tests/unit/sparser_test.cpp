// The sparser: which rows are combined, the multiplier rule, cancellation and
// the right-hand side, the stopping ratio, the column file rebuilt at the end
// and the summary line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "aggregator/aggregator_stages.h"
#include "aggregator_state.h"

using presolve_test::AggregatorState;
using presolve_test::kInf;
using presolve_test::LpData;

namespace {

constexpr double kStoppingRatio = 1e-4;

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

std::string summary(long total) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, "%7ld%s", total, " nonzeros eliminated");
  return buffer;
}

void run(AggregatorState& s, double ratio = kStoppingRatio) {
  s.h.lines.clear();
  presolve::sparsifyRows(s.p, ratio);
}

using Entries = std::map<int, double>;

// The column file is the transpose of the row file, and every column's active
// part starts its storage.
void expectFilesAgree(AggregatorState& s) {
  for (int j = 1; j <= s.h.n; ++j) {
    if (s.h.colStatus(j) < -1) continue;
    EXPECT_EQ(s.h.colBeg[j - 1], s.h.colStart[j - 1]);
    Entries fromRows;
    for (int r = 1; r <= s.h.m; ++r) {
      if (s.h.rowStatus(r) < -1) continue;
      const Entries row = s.rowEntries(r);
      auto it = row.find(j);
      if (it != row.end()) fromRows[r] = it->second;
    }
    EXPECT_EQ(s.activeColumn(j), fromRows) << "column " << j;
  }
}

TEST(Sparser, EqualityRowCancelsTwoEntriesOfAnInequality) {
  // x + y = 1 added with multiplier -1 to x + y + z <= 5 leaves z <= 4.
  AggregatorState s(
      model(3, {equality({{1, 1.0}, {2, 1.0}}, 1.0), atMost({{1, 1.0}, {2, 1.0}, {3, 1.0}}, 5.0)}));
  s.h.rowShift[1] = 0.5;
  run(s);
  EXPECT_EQ(s.h.lines, std::vector<std::string>{summary(2)});
  EXPECT_EQ(s.rowEntries(2), (Entries{{3, 1.0}}));
  EXPECT_EQ(s.rowEntries(1), (Entries{{1, 1.0}, {2, 1.0}}));
  EXPECT_DOUBLE_EQ(s.h.rowShift[1], 0.5 - 1.0);
  EXPECT_DOUBLE_EQ(s.h.rowShift[0], 1.0);
  // The column file now has 3 entries, compacted from the start.
  EXPECT_EQ(s.h.colStart[3], 4);
  EXPECT_EQ(s.activeColumn(1), (Entries{{1, 1.0}}));
  EXPECT_EQ(s.activeColumn(2), (Entries{{1, 1.0}}));
  EXPECT_EQ(s.activeColumn(3), (Entries{{2, 1.0}}));
  expectFilesAgree(s);
}

// Rows that must stay unchanged: the line reports 0 and the column file is
// not touched.
TEST(Sparser, RowsThatMayNotBeCombined) {
  struct Case {
    const char* name;
    std::vector<Row> rows;
    int removedRow;  // 0: none
  };
  const std::vector<Case> cases = {
      {"partner lacks a column",
       {equality({{1, 1.0}, {2, 1.0}, {4, 1.0}}, 1.0), atMost({{1, 1.0}, {2, 1.0}, {3, 1.0}}, 5.0)},
       0},
      {"multiplier at 1 / relPivotTol",
       {equality({{1, 1.0}, {2, 1.0}}, 1.0), atMost({{1, 100.0}, {2, 100.0}, {3, 1.0}}, 5.0)},
       0},
      {"pivot entries at absPivotTol",
       {equality({{1, 1e-4}, {2, 1e-4}}, 1.0), atMost({{1, 1e-4}, {2, 1e-4}, {3, 1.0}}, 5.0)},
       0},
      {"inequality rows are never added",
       {atMost({{1, 1.0}, {2, 1.0}}, 1.0), atMost({{1, 1.0}, {2, 1.0}, {3, 1.0}}, 5.0)},
       0},
      {"removed rows are never touched",
       {equality({{1, 1.0}, {2, 1.0}}, 1.0), atMost({{1, 1.0}, {2, 1.0}, {3, 1.0}}, 5.0)},
       2},
      {"shorter partner",
       {equality({{1, 1.0}, {2, 1.0}, {3, 1.0}}, 1.0), atMost({{1, 1.0}, {2, 1.0}}, 5.0)},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AggregatorState s(model(4, c.rows));
    if (c.removedRow != 0) {
      s.h.rowStatus(c.removedRow) = -5;
      int mask = 0;
      presolve::ReductionContext ctx = presolve::makeReductionContext(s.p, mask);
      presolve::prepareReductionLoop(ctx);
    }
    const std::vector<int> rowIndex = s.h.rowIndex, colStart = s.h.colStart;
    const std::vector<double> colValueBefore(s.h.colValue.begin(), s.h.colValue.begin() + s.h.nnz);
    const std::vector<double> shifts = s.h.rowShift;
    run(s);
    EXPECT_EQ(s.h.lines, std::vector<std::string>{summary(0)});
    EXPECT_EQ(s.h.rowIndex, rowIndex);
    EXPECT_EQ(s.h.colStart, colStart);
    EXPECT_EQ(std::vector<double>(s.h.colValue.begin(), s.h.colValue.begin() + s.h.nnz),
              colValueBefore);
    EXPECT_EQ(s.h.rowShift, shifts);
  }
}

// Multiplier rule: the smallest |ratio| below 1 / relPivotTol wins, and a
// later column has to beat the current choice by more than 0.01 %.
TEST(Sparser, MultiplierRule) {
  struct Case {
    double ax, ay;  // coefficients of x and y in the inequality
    Entries expected;
  };
  const std::vector<Case> cases = {
      {99.0, 99.0, {{3, 1.0}}},                 // just below the bound: both cancel
      {2.0, 1.9, {{1, 0.1}, {3, 1.0}}},         // y's ratio is smaller: y cancels
      {2.0, 1.9999, {{2, -0.0001}, {3, 1.0}}},  // within 0.01 %: the first (x) stays chosen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ax << " " << c.ay);
    AggregatorState s(model(
        3, {equality({{1, 1.0}, {2, 1.0}}, 1.0), atMost({{1, c.ax}, {2, c.ay}, {3, 1.0}}, 5.0)}));
    run(s);
    const Entries row = s.rowEntries(2);
    ASSERT_EQ(row.size(), c.expected.size());
    for (const auto& [col, value] : c.expected) {
      ASSERT_EQ(row.count(col), 1u) << col;
      EXPECT_NEAR(row.at(col), value, 1e-12) << col;
    }
    expectFilesAgree(s);
  }
}

TEST(Sparser, ChangedRowServesAgainInTheNextSweepUnlessTheRatioStops) {
  // Sweep 1: row 2 (y + z = 1) reduces row 1 (x + y + z = 1) to x = 0.
  // Sweep 2: row 1 (now x = 0) cancels x in row 3 (x + w <= 5).
  const LpData lp =
      model(4, {equality({{1, 1.0}, {2, 1.0}, {3, 1.0}}, 1.0), equality({{2, 1.0}, {3, 1.0}}, 1.0),
                atMost({{1, 1.0}, {4, 1.0}}, 5.0)});
  {
    AggregatorState s(lp);
    run(s);
    EXPECT_EQ(s.h.lines, std::vector<std::string>{summary(3)});
    EXPECT_EQ(s.rowEntries(1), (Entries{{1, 1.0}}));
    EXPECT_EQ(s.rowEntries(3), (Entries{{4, 1.0}}));
    EXPECT_DOUBLE_EQ(s.h.rowShift[0], 0.0);
    EXPECT_DOUBLE_EQ(s.h.rowShift[2], 0.0);
    expectFilesAgree(s);
  }
  {
    // 2 of 7 entries removed in sweep 1: 2 / (5 + 1) does not exceed 0.5.
    AggregatorState s(lp);
    run(s, 0.5);
    EXPECT_EQ(s.h.lines, std::vector<std::string>{summary(2)});
    EXPECT_EQ(s.rowEntries(3), (Entries{{1, 1.0}, {4, 1.0}}));
    expectFilesAgree(s);
  }
}

TEST(Sparser, RightHandSideCancellationIsExact) {
  // Row 2 = 2 * row 1 + z: the shift 2 - 2 * 1 drops to exactly 0.
  AggregatorState s(model(
      3, {equality({{1, 1.0}, {2, 3.0}}, 1.0), equality({{1, 2.0}, {2, 6.0}, {3, 1.0}}, 2.0)}));
  run(s);
  EXPECT_EQ(s.rowEntries(2), (Entries{{3, 1.0}}));
  EXPECT_EQ(s.h.rowShift[1], 0.0);
}

TEST(Sparser, RebuildKeepsParkedEntriesAndRecordsOfRemovedColumns) {
  // Column 4 is removed with its storage as record; column 3 has a parked
  // entry of the removed row 3.  Row 2 loses x and y, so the storage of the
  // later columns moves down.
  AggregatorState s(model(5, {equality({{1, 1.0}, {2, 1.0}}, 1.0),
                              atMost({{1, 1.0}, {2, 1.0}, {3, 1.0}, {5, 1.0}}, 5.0),
                              equality({{3, 7.0}, {4, 8.0}}, 1.0)}));
  s.h.rowStatus(3) = -11;
  s.h.colStatus(4) = -10;
  {
    int mask = 0;
    presolve::ReductionContext ctx = presolve::makeReductionContext(s.p, mask);
    presolve::prepareReductionLoop(ctx);
  }
  // An eliminated column's active part is its record.
  s.h.colBeg[3] = s.h.colStart[3];
  s.h.colEnd[3] = s.h.colStart[4] - 1;
  const Entries column3 = s.storedColumn(3), column4 = s.storedColumn(4);
  run(s);
  EXPECT_EQ(s.h.lines, std::vector<std::string>{summary(2)});
  EXPECT_EQ(s.h.colStart[5], s.h.nnz + 1 - 2);
  EXPECT_EQ(s.storedColumn(3), column3);
  EXPECT_EQ(s.activeColumn(3), (Entries{{2, 1.0}}));
  EXPECT_EQ(s.storedColumn(4), column4);
  EXPECT_EQ(s.activeColumn(4), column4);
  EXPECT_EQ(s.activeColumn(5), (Entries{{2, 1.0}}));
  expectFilesAgree(s);
}

// Random models: every row keeps its value at a point that satisfies the
// equality rows, the files agree, and the count of removed entries is right.
TEST(Sparser, RandomModelsKeepRowValuesOnTheEqualitySubspace) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    const int n = 8 + static_cast<int>(gen() % 20);
    const int m = 6 + static_cast<int>(gen() % 20);
    std::uniform_int_distribution<int> coef(-3, 3), col(1, n);
    std::vector<double> x0(n);
    for (auto& v : x0) v = coef(gen) + 0.5;
    std::vector<Row> rows;
    std::vector<std::map<int, double>> dense;
    for (int r = 0; r < m; ++r) {
      std::map<int, double> row;
      // Equality rows short, other rows long, so that subsets occur.
      const bool isEquality = gen() % 2 == 0;
      const int len =
          isEquality ? 1 + static_cast<int>(gen() % 3) : 3 + static_cast<int>(gen() % 6);
      for (int e = 0; e < len; ++e) {
        int v = 0;
        while (v == 0) v = coef(gen);
        row[col(gen)] = v;
      }
      double activity = 0.0;
      for (const auto& [c, v] : row) activity += v * x0[c - 1];
      Row out{{row.begin(), row.end()}, 0.0, 0.0};
      if (isEquality) {
        out.lower = out.upper = activity;
      } else {
        out.lower = -kInf;
        out.upper = activity + 1.0;
      }
      rows.push_back(out);
      dense.push_back(row);
    }
    AggregatorState s(model(n, rows));
    std::vector<double> valueBefore(m);
    for (int r = 1; r <= m; ++r) {
      double v = 0.0;
      for (const auto& [c, a] : s.rowEntries(r)) v += a * x0[c - 1];
      valueBefore[r - 1] = v - s.h.rowShift[r - 1];
    }
    run(s);
    ASSERT_EQ(s.h.lines.size(), 1u);
    long removed = 0;
    ASSERT_EQ(std::sscanf(s.h.lines[0].c_str(), "%ld", &removed), 1);
    EXPECT_EQ(s.h.colStart[n], s.h.nnz + 1 - removed);
    for (int r = 1; r <= m; ++r) {
      double v = 0.0;
      for (const auto& [c, a] : s.rowEntries(r)) v += a * x0[c - 1];
      EXPECT_NEAR(v - s.h.rowShift[r - 1], valueBefore[r - 1], 1e-9) << "row " << r;
    }
    expectFilesAgree(s);
  }
}

}  // namespace
