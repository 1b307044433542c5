// Scaling step: equilibration, geometric-mean passes, least-squares scaling,
// the application of the factors and the driver's two scaling places.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "interface/problem.h"
#include "interface/stages.h"
#include "scaling/scaling_passes.h"
#include "support/host_arrays.h"

using presolve_test::Entry;
using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;

namespace {

// A small badly scaled problem: entries from 1e-4 to 1e5, every kind of bound.
LpData badlyScaled() {
  LpData lp;
  lp.m = 3;
  lp.n = 4;
  lp.entries = {{1, 1, 1e4},  {2, 1, 3.0},  {1, 2, -2e-3}, {3, 2, 5e2}, {2, 3, 7e-4},
                {3, 3, -1e5}, {1, 4, 0.25}, {2, 4, 40.0},  {3, 4, -6.0}};
  lp.cost = {1.0, -2e3, 0.5, 7.0};
  lp.colLower = {0.0, -kInf, -3.0, 1.0};
  lp.colUpper = {10.0, 5.0, kInf, 1e3};
  lp.rowLower = {-kInf, 2.0, -5e4};
  lp.rowUpper = {1e3, 2.0, kInf};
  lp.rowShift = {0.5, -1.0, 3e2};
  return lp;
}

// The same pattern with every entry of magnitude 1.
LpData unitEntries() {
  LpData lp = badlyScaled();
  for (Entry& e : lp.entries) e.value = e.value < 0 ? -1.0 : 1.0;
  return lp;
}

// Runs one scaling call on a host whose block is set up as the driver's.
void scale(HostArrays& h, int method, int limit) {
  presolve::ProblemArrays p = h.view();
  presolve::runScaling(p, method, limit);
}

HostArrays prepared(const LpData& lp) {
  HostArrays h(lp);
  h.setUpBlock();
  h.lines.clear();
  return h;
}

std::vector<std::string> passLines(const HostArrays& h) {
  std::vector<std::string> out;
  for (const std::string& line : h.lines)
    if (line.rfind("Pass", 0) == 0) out.push_back(line);
  return out;
}

double deviationOf(const std::string& passLine) {
  return std::stod(passLine.substr(passLine.find("def.") + 4));
}

int passNumberOf(const std::string& passLine) { return std::stoi(passLine.substr(4, 2)); }

// Largest magnitude of column j over active rows, and of row r over active columns.
double columnMax(HostArrays& h, int j) {
  double largest = 0.0;
  for (int k = h.colStart[j - 1]; k < h.colStart[j]; ++k)
    if (h.rowStatus(h.rowIndex[k - 1]) >= -1)
      largest = std::fmax(largest, std::fabs(h.colValue[k - 1]));
  return largest;
}

double rowMax(HostArrays& h, int r) {
  double largest = 0.0;
  for (int j = 1; j <= h.n; ++j) {
    if (h.colStatus(j) < -1) continue;
    for (int k = h.colStart[j - 1]; k < h.colStart[j]; ++k)
      if (h.rowIndex[k - 1] == r) largest = std::fmax(largest, std::fabs(h.colValue[k - 1]));
  }
  return largest;
}

// Value of entry (r, j), wherever it sits in column j's storage.
double entryOf(HostArrays& h, int r, int j) {
  for (int k = h.colStart[j - 1]; k < h.colStart[j]; ++k)
    if (h.rowIndex[k - 1] == r) return h.colValue[k - 1];
  ADD_FAILURE() << "no entry (" << r << ", " << j << ")";
  return 0.0;
}

const int kAllMethods[] = {1, 2, 3, 4, 5};

TEST(ScalingMethods, UnitEntriesKeepEveryFactorAtOne) {
  for (int method : kAllMethods) {
    SCOPED_TRACE("method " + std::to_string(method));
    const LpData lp = unitEntries();
    HostArrays h = prepared(lp);
    const std::vector<double> values = h.colValue;
    const std::vector<double> lower = h.lower, upper = h.upper, cost = h.cost;
    scale(h, method, 5);
    for (int i = 0; i < h.n + h.m; ++i) {
      EXPECT_EQ(h.stepScale[i], 1.0);
      EXPECT_EQ(h.scaleFactor[i], 1.0);
    }
    EXPECT_EQ(h.colValue, values);
    EXPECT_EQ(h.lower, lower);
    EXPECT_EQ(h.upper, upper);
    EXPECT_EQ(h.cost, cost);
    std::vector<std::string> expected{" ", "Process: scaling"};
    if (method == 2 || method == 4) expected.push_back("Pass 0. Average def. 1.000000000e+00");
    // "%12.6e" fills its field exactly: no blank after "def.".
    if (method == 3 || method == 5) expected.push_back("Pass 0. Average def.1.000000e+00");
    expected.push_back("Scaling done...");
    EXPECT_EQ(h.lines, expected);
  }
}

TEST(ScalingMethods, OtherMethodValuesOnlyEmitTheTwoLines) {
  for (int method : {0, -1, 6, 7, 256}) {
    SCOPED_TRACE("method " + std::to_string(method));
    HostArrays h = prepared(badlyScaled());
    const std::vector<double> values = h.colValue, lower = h.lower, upper = h.upper;
    const std::vector<double> cost = h.cost, shift = h.rowShift;
    scale(h, method, 5);
    EXPECT_EQ(h.lines, (std::vector<std::string>{" ", "Process: scaling", "Scaling done..."}));
    EXPECT_EQ(h.colValue, values);
    EXPECT_EQ(h.lower, lower);
    EXPECT_EQ(h.upper, upper);
    EXPECT_EQ(h.cost, cost);
    EXPECT_EQ(h.rowShift, shift);
    for (int i = 0; i < h.n + h.m; ++i) EXPECT_EQ(h.scaleFactor[i], 1.0);
  }
}

// Problems in which no entry is counted: the iterative methods report 1.0 and
// every factor stays 1.
TEST(ScalingMethods, NoCountedEntriesReportOne) {
  struct Case {
    const char* name;
    double entryValue;
    bool removeRows;
    bool removeColumns;
  };
  const Case cases[] = {
      {"every entry in a removed row", 3.0, true, false},
      {"every column removed", 3.0, false, true},
      {"every entry tiny", 1e-13, false, false},
  };
  for (const Case& c : cases) {
    for (int method : {4, 5}) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
      LpData lp = badlyScaled();
      for (Entry& e : lp.entries) e.value = c.entryValue;
      HostArrays h = prepared(lp);
      if (c.removeRows)
        for (int r = 1; r <= h.m; ++r) h.rowStatus(r) = -5;
      if (c.removeColumns)
        for (int j = 1; j <= h.n; ++j) h.colStatus(j) = -8;
      scale(h, method, 5);
      const std::vector<std::string> lines = passLines(h);
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(passNumberOf(lines[0]), 0);
      EXPECT_EQ(deviationOf(lines[0]), 1.0);
      EXPECT_EQ(lines.size(), 1u);
      for (int i = 0; i < h.n + h.m; ++i) EXPECT_EQ(h.stepScale[i], 1.0) << "item " << i + 1;
      for (double v : std::vector<double>(h.colValue.begin(), h.colValue.begin() + h.nnz))
        EXPECT_EQ(v, c.entryValue);
    }
  }
}

// Row 2 holds a single entry of column 1; whether it is counted shows in the
// factor of row 2 (1 exactly when it is not).
TEST(ScalingMethods, DropThresholdDecidesWhichEntriesCount) {
  const double dropTol = 1e-12;
  struct Case {
    const char* name;
    double largest;  // the other entry of column 1, in row 1
    double small;    // the entry in row 2
    bool counted;
  };
  const Case cases[] = {
      {"exactly at the threshold", 1e3, 1e3 * dropTol, false},
      {"just above the threshold", 1e3, std::nextafter(1e3 * dropTol, 1.0), true},
      {"largest below 1 uses 1 for the threshold", 0.5, 0.9 * dropTol, false},
      {"largest below 1, above the raised threshold", 0.5, 2.0 * dropTol, true},
  };
  for (const Case& c : cases) {
    for (int method : {2, 3, 4, 5}) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
      LpData lp;
      lp.m = 2;
      lp.n = 2;
      lp.entries = {{2, 1, c.small}, {1, 1, c.largest}, {1, 2, 1e-2}};
      HostArrays h = prepared(lp);
      scale(h, method, 5);
      const double rowTwoFactor = h.stepScale[h.n + 1];
      if (method == 4 || method == 5) {
        EXPECT_EQ(rowTwoFactor != 1.0, c.counted);
      }
      // Counted entries lead their column: the small one stays first only if counted.
      EXPECT_EQ(h.rowIndex[0], c.counted ? 2 : 1);
    }
  }
}

TEST(Equilibration, ColumnsGetLargestActiveMagnitudeOne) {
  HostArrays h = prepared(badlyScaled());
  h.rowStatus(3) = -5;  // its entries do not count for the column maxima
  h.colStatus(4) = -8;  // left alone
  presolve::ProblemArrays p = h.view();
  for (int i = 1; i <= h.n + h.m; ++i) p.stepScale[i] = 1.0;
  presolve::ScalingArrays s{p.params,   p.n,        p.m,      p.colStart,
                            p.rowIndex, p.colValue, p.status, p.stepScale};
  const std::vector<double> before = h.colValue;
  presolve::equilibrateColumns(s);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(columnMax(h, j), 1.0) << "column " << j;
  EXPECT_EQ(h.stepScale[0], 1e4);
  EXPECT_EQ(h.stepScale[1], 2e-3);  // 5e2 lies in the removed row
  EXPECT_EQ(h.stepScale[2], 7e-4);
  EXPECT_EQ(h.stepScale[3], 1.0);
  EXPECT_EQ(entryOf(h, 3, 2), 5e2 / 2e-3);  // removed row's entry divided as well
  for (int k = h.colStart[3]; k < h.colStart[4]; ++k) EXPECT_EQ(h.colValue[k - 1], before[k - 1]);
}

TEST(Equilibration, RowsEndWithLargestActiveMagnitudeOne) {
  for (int method : {1, 2, 3}) {
    SCOPED_TRACE("method " + std::to_string(method));
    LpData lp = badlyScaled();
    lp.m = 4;  // row 4 holds only an entry of the removed column
    lp.entries.push_back({4, 4, 9e3});
    lp.rowLower.push_back(-kInf);
    lp.rowUpper.push_back(1.0);
    lp.rowShift.push_back(0.0);
    HostArrays h = prepared(lp);
    h.colStatus(4) = -8;
    scale(h, method, 5);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(rowMax(h, r), 1.0) << "row " << r;
    EXPECT_EQ(h.stepScale[h.n + 3], 1.0);  // no active column in row 4
    EXPECT_EQ(h.stepScale[3], 1.0);        // removed column
  }
}

// The scaled problem is the original one in new units: x~_j = x_j * F_j,
// row r divided by F_(n+r).  Checked at a fixed point for every method.
TEST(ScalingMethods, ScaledProblemIsTheOriginalInNewUnits) {
  const double x[] = {2.0, -1.5, 0.75, 3.0};
  for (int method : kAllMethods) {
    SCOPED_TRACE("method " + std::to_string(method));
    const LpData lp = badlyScaled();
    HostArrays original(lp);
    HostArrays h = prepared(lp);
    scale(h, method, 5);
    for (int j = 1; j <= h.n; ++j) {
      const double f = h.stepScale[j - 1];
      EXPECT_GT(f, 0.0);
      EXPECT_EQ(h.scaleFactor[j - 1], f);
      EXPECT_NEAR(h.cost[j - 1] * (x[j - 1] * f), original.cost[j - 1] * x[j - 1],
                  1e-12 * std::fabs(original.cost[j - 1] * x[j - 1]));
      for (double* bound : {&h.colLower(j), &h.colUpper(j)}) {
        const double was = bound == &h.colLower(j) ? original.colLower(j) : original.colUpper(j);
        if (std::fabs(was) >= 0.9 * kInf) {
          EXPECT_EQ(*bound, was);
        } else {
          EXPECT_NEAR(*bound, was * f, 1e-12 * std::fabs(was * f));
        }
      }
    }
    for (int r = 1; r <= h.m; ++r) {
      const double f = h.stepScale[h.n + r - 1];
      EXPECT_GT(f, 0.0);
      double scaledActivity = 0.0, activity = 0.0;
      for (int j = 1; j <= h.n; ++j) {
        for (int k = h.colStart[j - 1]; k < h.colStart[j]; ++k)
          if (h.rowIndex[k - 1] == r)
            scaledActivity += h.colValue[k - 1] * x[j - 1] * h.stepScale[j - 1];
        for (int k = original.colStart[j - 1]; k < original.colStart[j]; ++k)
          if (original.rowIndex[k - 1] == r) activity += original.colValue[k - 1] * x[j - 1];
      }
      EXPECT_NEAR(scaledActivity * f, activity, 1e-10 * std::fabs(activity));
      EXPECT_NEAR(h.rowShift[r - 1] * f, original.rowShift[r - 1],
                  1e-12 * std::fabs(original.rowShift[r - 1]));
      for (double* bound : {&h.rowLowerOf(r), &h.rowUpperOf(r)}) {
        const double was =
            bound == &h.rowLowerOf(r) ? original.rowLowerOf(r) : original.rowUpperOf(r);
        if (std::fabs(was) >= 0.9 * kInf) {
          EXPECT_EQ(*bound, was);
        } else {
          EXPECT_NEAR(*bound * f, was, 1e-12 * std::fabs(was));
        }
      }
    }
  }
}

TEST(ScalingMethods, RemovedItemsKeepFactorOneAndTheirRecords) {
  for (int method : kAllMethods) {
    SCOPED_TRACE("method " + std::to_string(method));
    HostArrays original(badlyScaled());
    HostArrays h = prepared(badlyScaled());
    h.colStatus(2) = -10;
    h.rowStatus(1) = -5;
    scale(h, method, 5);
    EXPECT_EQ(h.stepScale[1], 1.0);
    EXPECT_EQ(h.stepScale[h.n], 1.0);
    EXPECT_EQ(h.cost[1], original.cost[1]);
    EXPECT_EQ(h.colUpper(2), original.colUpper(2));
    EXPECT_EQ(h.rowShift[0], original.rowShift[0]);
    EXPECT_EQ(h.rowUpperOf(1), original.rowUpperOf(1));
    // The removed column's entries follow the row factors ...
    EXPECT_DOUBLE_EQ(entryOf(h, 3, 2), original.colValue[3] / h.stepScale[h.n + 2]);
    // ... and the removed row's entries the column factors.
    EXPECT_DOUBLE_EQ(entryOf(h, 1, 1), 1e4 / h.stepScale[0]);
    EXPECT_DOUBLE_EQ(entryOf(h, 1, 4), 0.25 / h.stepScale[3]);
  }
}

TEST(ScalingMethods, TwoCallsMultiplyTheCumulativeFactors) {
  HostArrays h = prepared(badlyScaled());
  scale(h, 4, 5);
  const std::vector<double> first = h.stepScale;
  scale(h, 3, 5);
  bool secondChangedSomething = false;
  for (int i = 0; i < h.n + h.m; ++i) {
    EXPECT_EQ(h.scaleFactor[i], h.stepScale[i] * first[i]) << "item " << i + 1;
    if (h.stepScale[i] != 1.0) secondChangedSomething = true;
  }
  EXPECT_TRUE(secondChangedSomething);
}

TEST(GeometricPasses, PassLinesFollowTheStoppingRules) {
  for (int limit : {0, 1, 2, 5, 50}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    HostArrays h = prepared(badlyScaled());
    scale(h, 4, limit);
    const std::vector<std::string> lines = passLines(h);
    ASSERT_GE(lines.size(), 2u);  // pass 0 and the first pass always
    EXPECT_LE(lines.size(), static_cast<size_t>(std::max(limit, 1) + 1));
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(passNumberOf(lines[i]), static_cast<int>(i));
      EXPECT_EQ(lines[i].size(), std::string("Pass 0. Average def. 1.000000000e+00").size());
    }
    // Every line but the last reports a falling measure above 1 (equal ones
    // differ beyond the printed digits).
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
      EXPECT_LE(deviationOf(lines[i]), deviationOf(lines[i - 1]));
      EXPECT_GT(deviationOf(lines[i]), 1.0);
    }
    // Ending before the limit means the last pass did not improve, or reached 1.
    const int last = passNumberOf(lines.back());
    const double lastDeviation = deviationOf(lines.back());
    if (last < limit) {
      EXPECT_TRUE(lastDeviation <= 1.0 ||
                  lastDeviation >= deviationOf(lines[lines.size() - 2]) * (1 - 1e-8));
    }
  }
}

TEST(GeometricPasses, FactorsAreMeanLogsOfASinglePass) {
  // One column, two rows: the column step sets the column factor to the
  // geometric mean of its entries, the row step the rows to what is left.
  LpData lp;
  lp.m = 2;
  lp.n = 1;
  lp.entries = {{1, 1, 100.0}, {2, 1, 0.01}};
  HostArrays h = prepared(lp);
  scale(h, 4, 0);
  const std::vector<std::string> lines = passLines(h);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(passNumberOf(lines[1]), 1);
  EXPECT_NEAR(h.stepScale[0], 1.0, 1e-14);
  EXPECT_NEAR(h.stepScale[1], 100.0, 1e-12);
  EXPECT_NEAR(h.stepScale[2], 0.01, 1e-16);
  EXPECT_NEAR(h.colValue[0], 1.0, 1e-14);
  EXPECT_NEAR(h.colValue[1], 1.0, 1e-14);
  // Measure of pass 1 uses the row factors from before the row step.
  EXPECT_EQ(lines[0], "Pass 0. Average def. 1.000000000e+02");
  EXPECT_EQ(lines[1], "Pass 1. Average def. 1.000000000e+02");
}

TEST(LeastSquares, LimitZeroDoesOnlyTheClosingColumnStep) {
  LpData lp;
  lp.m = 2;
  lp.n = 2;
  lp.entries = {{1, 1, 100.0}, {2, 1, 10.0}, {2, 2, 1e-3}};
  HostArrays h = prepared(lp);
  scale(h, 5, 0);
  const std::vector<std::string> lines = passLines(h);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(passNumberOf(lines[0]), 0);
  EXPECT_EQ(passNumberOf(lines[1]), 0);
  // Row start: rho = mean log of the row; column: gamma = (tau - sum rho) / N.
  const double rho1 = std::log(100.0);
  const double rho2 = (std::log(10.0) + std::log(1e-3)) / 2;
  EXPECT_NEAR(h.stepScale[2], std::exp(rho1), 1e-10);
  EXPECT_NEAR(h.stepScale[3], std::exp(rho2), 1e-14);
  EXPECT_NEAR(std::log(h.stepScale[0]), (std::log(100.0) + std::log(10.0) - rho1 - rho2) / 2,
              1e-12);
  EXPECT_NEAR(std::log(h.stepScale[1]), std::log(1e-3) - rho2, 1e-12);
}

TEST(LeastSquares, RunsItsFixedNumberOfIterations) {
  for (int limit : {1, 3, 8}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    HostArrays h = prepared(badlyScaled());
    scale(h, 5, limit);
    const std::vector<std::string> lines = passLines(h);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(passNumberOf(lines[0]), 0);
    EXPECT_EQ(passNumberOf(lines[1]), limit);
    EXPECT_EQ(lines[1].size(), std::string("Pass 0. Average def.1.000000e+00").size());
    EXPECT_LT(deviationOf(lines[1]), deviationOf(lines[0]));
  }
}

// Run long enough, the recurrence reaches the least-squares optimum: the log
// magnitudes of the scaled counted entries sum to zero over every column and
// every row (the normal equations).  Past convergence it must stay finite.
TEST(LeastSquares, ConvergesToTheLeastSquaresOptimum) {
  for (int size : {2, 6, 12}) {
    SCOPED_TRACE("size " + std::to_string(size));
    LpData lp;
    lp.m = size;
    lp.n = size + 1;
    unsigned seed = 12345u + static_cast<unsigned>(size);
    auto next = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % 1000 / 1000.0;
    };
    for (int j = 1; j <= lp.n; ++j)
      for (int r = 1; r <= lp.m; ++r)
        if (r == j || r + 1 == j || next() < 0.4)
          lp.entries.push_back({r, j, (next() < 0.5 ? -1 : 1) * std::pow(10.0, 8 * next() - 4)});
    HostArrays h = prepared(lp);
    scale(h, 5, 60);
    std::vector<double> colSum(h.n + 1, 0.0), rowSum(h.m + 1, 0.0);
    for (int j = 1; j <= h.n; ++j) {
      for (int k = h.colStart[j - 1]; k < h.colStart[j]; ++k) {
        ASSERT_TRUE(std::isfinite(h.colValue[k - 1]));
        const double l = std::log(std::fabs(h.colValue[k - 1]));
        colSum[j] += l;
        rowSum[h.rowIndex[k - 1]] += l;
      }
    }
    for (int j = 1; j <= h.n; ++j) EXPECT_NEAR(colSum[j], 0.0, 1e-8) << "column " << j;
    for (int r = 1; r <= h.m; ++r) EXPECT_NEAR(rowSum[r], 0.0, 1e-8) << "row " << r;
  }
}

// The iterative methods move uncounted entries behind the counted ones; a
// column's active part (its first positions) must still hold exactly the
// entries of active rows above zeroTol, or the reduced matrix loses entries.
TEST(ScalingMethods, ActivePartStaysInFrontOfParkedEntries) {
  struct Case {
    const char* name;
    std::vector<Entry> column;  // active part first, then the parked entries
    int removedRow;
    int activeLength;
  };
  const Case cases[] = {
      {"tiny entry before a removed row's entry", {{1, 1, 7.0}, {2, 1, 1e-14}, {3, 1, 5.0}}, 3, 2},
      {"tiny entry before a stored zero", {{1, 1, 7.0}, {2, 1, 1e-14}, {3, 1, 0.0}}, 0, 2},
      {"removed row's entry between counted ones",
       {{1, 1, 7.0}, {2, 1, 300.0}, {4, 1, 1e-13}, {3, 1, 5.0}},
       3,
       3},
  };
  for (const Case& c : cases) {
    for (int method : {2, 3, 4, 5}) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
      LpData lp;
      lp.m = 4;
      lp.n = 2;
      lp.entries = c.column;
      lp.entries.push_back({1, 2, 1e3});
      lp.entries.push_back({2, 2, 1e-2});
      HostArrays h = prepared(lp);
      if (c.removedRow > 0) h.rowStatus(c.removedRow) = -5;
      scale(h, method, 5);
      const int length = static_cast<int>(c.column.size());
      for (int k = 1; k <= length; ++k) {
        const int row = h.rowIndex[k - 1];
        const bool activeEntry =
            h.rowStatus(row) >= -1 && std::fabs(h.colValue[k - 1]) > h.params.zeroTol;
        EXPECT_EQ(activeEntry, k <= c.activeLength) << "position " << k << " row " << row;
      }
    }
  }
}

// The driver: first scaling in the cycle, exemption of typed columns and
// their rescaling at the end, the switch and the space check.
TEST(DriverScaling, ScalingFlagSwitchesBothCallsOff) {
  HostArrays h(badlyScaled());
  h.presolve(0, 0, 0);
  EXPECT_FALSE(h.hasLine("Process: scaling"));
  for (double f : h.scaleFactor) EXPECT_EQ(f, 1.0);
}

TEST(DriverScaling, FirstCallScalesWithGeometricPassesAndEquilibration) {
  HostArrays h(badlyScaled());
  HostArrays reference = prepared(badlyScaled());
  scale(reference, 2, 5);
  h.presolve(0, 0, 1);
  int scalingLines = 0;
  for (const std::string& line : h.lines) scalingLines += line == "Process: scaling";
  EXPECT_EQ(scalingLines, 1);  // the final call's method is 0 by default
  EXPECT_EQ(h.scaleFactor, reference.scaleFactor);
  EXPECT_EQ(h.colValue, reference.colValue);
  EXPECT_EQ(h.cost, reference.cost);
}

TEST(DriverScaling, NotEnoughSpaceSkipsScaling) {
  HostArrays h(badlyScaled(), 1);  // colFileCapacity = nnz
  h.presolve(0, 0, 1);
  EXPECT_TRUE(h.hasLine("Not enough memory, scaling skipped"));
  EXPECT_FALSE(h.hasLine("Process: scaling"));
  for (double f : h.scaleFactor) EXPECT_EQ(f, 1.0);
}

TEST(DriverScaling, TypedColumnsEndScaledWithPositiveFactors) {
  LpData typed = badlyScaled();
  typed.colType = {0, 2, 0, 1};
  HostArrays h(typed);
  HostArrays plain(badlyScaled());
  h.presolve(0, 0, 1);
  plain.presolve(0, 0, 1);
  for (int i = 0; i < h.n + h.m; ++i) {
    EXPECT_GT(h.scaleFactor[i], 0.0);
    EXPECT_DOUBLE_EQ(h.scaleFactor[i], plain.scaleFactor[i]);
  }
  for (int j = 1; j <= h.n; ++j) {
    EXPECT_DOUBLE_EQ(h.cost[j - 1], plain.cost[j - 1]);
    EXPECT_DOUBLE_EQ(h.colLower(j), plain.colLower(j));
    EXPECT_DOUBLE_EQ(h.colUpper(j), plain.colUpper(j));
  }
  for (int k = 0; k < h.nnz; ++k) EXPECT_DOUBLE_EQ(h.colValue[k], plain.colValue[k]);
}

}  // namespace
