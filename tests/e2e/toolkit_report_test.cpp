// The reduction report: every removed row and column of a real model by
// name, and infeasibility explanations whose arithmetic is checked on the
// original data.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/dense_lp.h"
#include "tools/toolkit/checker.h"
#include "tools/toolkit/clp_bridge.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/pipeline.h"
#include "tools/toolkit/presolve_api.h"

namespace presolve::toolkit {
namespace {

// Gives the full paths of the models in one folder of the test data. A folder that can't be opened
// gives an empty list, which the callers turn into a skipped test instead of a failure.
std::vector<std::string> modelFiles(const std::string& folder) {
  std::vector<std::string> files;
  const std::string dir = std::string(PRESOLVE_TEST_DATA_DIR) + "/" + folder;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return files;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // Finding .mps anywhere in the name takes in compressed models such as galenet.mps.gz as well
    // as plain ones, and passes over the . and .. entries.
    if (name.find(".mps") != std::string::npos) files.push_back(dir + "/" + name);
  }
  closedir(d);
  // readdir promises no order, so the sort is what makes every run go through the models in the
  // same sequence.
  std::sort(files.begin(), files.end());
  return files;
}

double coefficientOf(const LinearProgram& lp, int r, int j) {
  for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
    if (lp.rowIndex[k] == r) return lp.value[k];
  return 0.0;
}

// Absolute near zero and relative for large values: v = 0 allows 1e-6, v = 999 allows 1e-3.
double tolerance(double v) { return 1e-6 * (1.0 + std::fabs(v)); }

// A bound used in a proof is the column's own bound on the original, or the
// value an earlier step derived for that column and side.
::testing::AssertionResult boundHolds(const LinearProgram& lp, const StopExplanation& s,
                                      const ProofBound& b, size_t before) {
  // The range test must come first, since colName is asked for the index right after it. Index and
  // name must also agree, so that a proof readable by name speaks of the column whose numbers are
  // checked.
  if (b.column < 0 || b.column >= lp.numCols || lp.colName(b.column) != b.name)
    return ::testing::AssertionFailure() << "bound names no original column: " << b.name;
  // A negative step marks a bound taken straight from the original model. No arithmetic lies
  // between the two values, so they are compared exactly. An infinite bound can pass here;
  // sumOverRow turns it away later.
  if (b.step < 0) {
    const double own = b.upper ? lp.colUpper[b.column] : lp.colLower[b.column];
    if (own != b.value)
      return ::testing::AssertionFailure()
             << b.name << " has original bound " << own << ", not " << b.value;
    return ::testing::AssertionSuccess();
  }
  // A bound may rest on earlier steps alone, which rules out circular proofs. With before = 2,
  // steps 0 and 1 may be used; the final contradiction passes the number of steps and so may use
  // each of them.
  if (static_cast<size_t>(b.step) >= before)
    return ::testing::AssertionFailure() << "bound of " << b.name << " uses a later step";
  const ProofStep& st = s.steps[b.step];
  // The claimed value is compared with what the step states, not with what its row implies.
  // proofHolds checks that second part when it reaches the step itself.
  if (st.column != b.column || st.upper != b.upper || st.value != b.value)
    return ::testing::AssertionFailure()
           << "bound of " << b.name << " differs from step " << b.step;
  return ::testing::AssertionSuccess();
}

// The sum of a * bound over a row's terms, and whether each term takes the
// side that makes the sum smallest (wantMin) or largest.
::testing::AssertionResult sumOverRow(const LinearProgram& lp, const StopExplanation& s, int row,
                                      const std::vector<ProofBound>& bounds, int skipColumn,
                                      bool wantMin, size_t before, double& sum) {
  // Columns met in the proof are collected so that the loop at the end can find entries of the row
  // that the proof left out. A skipColumn of -1 matches no column, so then the whole row must be
  // covered.
  std::set<int> seen;
  sum = 0.0;
  for (const ProofBound& b : bounds) {
    auto ok = boundHolds(lp, s, b, before);
    if (!ok) return ok;
    const double a = coefficientOf(lp, row, b.column);
    if (a == 0.0)
      return ::testing::AssertionFailure() << b.name << " has no entry in row " << lp.rowName(row);
    // A negative coefficient swaps the sides. For -2x with x in [1, 5] the smallest term is -10,
    // at the upper bound 5, and the largest is -2, at the lower bound 1.
    const bool smallSideIsUpper = a < 0;
    if (b.upper != (wantMin ? smallSideIsUpper : !smallSideIsUpper))
      return ::testing::AssertionFailure() << b.name << " enters on the wrong side";
    // With an unbounded term the row has no finite extreme on that side, so nothing could be
    // concluded from the sum.
    if (!std::isfinite(b.value)) return ::testing::AssertionFailure() << "infinite term";
    sum += a * b.value;
    seen.insert(b.column);
  }
  // Every other entry of the row must be accounted for.
  for (int j = 0; j < lp.numCols; ++j)
    if (j != skipColumn && coefficientOf(lp, row, j) != 0.0 && !seen.count(j))
      return ::testing::AssertionFailure() << "row " << lp.rowName(row) << " entry of "
                                           << lp.colName(j) << " missing from the proof";
  return ::testing::AssertionSuccess();
}

// Checks every step and the final contradiction against the original LP.
::testing::AssertionResult proofHolds(const LinearProgram& lp, const StopExplanation& s) {
  // A stop without a proof fails here, so a caller that accepts unproven stops has to test proven
  // before calling.
  if (!s.proven) return ::testing::AssertionFailure() << "no proof: " << s.text;
  // The steps are checked in order, and each may lean on earlier ones only. By the time step k is
  // reached, the values it borrows have been checked, so the chain leads back to the original
  // bounds.
  for (size_t k = 0; k < s.steps.size(); ++k) {
    const ProofStep& st = s.steps[k];
    if (st.row < 0 || st.row >= lp.numRows || lp.rowName(st.row) != st.rowName)
      return ::testing::AssertionFailure() << "step " << k << " names no original row";
    const double a = coefficientOf(lp, st.row, st.column);
    if (a == 0.0) return ::testing::AssertionFailure() << "step " << k << ": no entry";
    // A step uses one side of its row, and an infinite side says nothing about the column.
    const double rb = st.fromRowUpper ? lp.rowUpper[st.row] : lp.rowLower[st.row];
    if (!std::isfinite(rb))
      return ::testing::AssertionFailure() << "step " << k << ": infinite side";
    double rest = 0.0;
    // The upper side of the row needs the smallest value the other terms can take, the lower side
    // the largest; only then does the result hold for every feasible point. The step's own column
    // is left out because it is the one being bounded.
    auto ok = sumOverRow(lp, s, st.row, st.premises, st.column, st.fromRowUpper, k, rest);
    if (!ok) return ok << " (step " << k << ")";
    // Dividing by a negative coefficient turns the inequality round. From -2x + y <= 4 with y >=
    // 0, rest is 0 and implied is -2, which is a lower bound on x although it comes from the row's
    // upper side.
    const double implied = (rb - rest) / a;
    // a x <= rb - rest (upper side) or a x >= rb - rest (lower side).
    const bool upper = st.fromRowUpper == (a > 0);
    if (upper != st.upper) return ::testing::AssertionFailure() << "step " << k << ": wrong side";
    // Slack is positive when the claim is weaker than what the row gives, which is still valid. If
    // the row gives x <= 40, claiming 41 has slack 1 and passes, while claiming 39 has slack -1
    // and fails.
    const double slack = upper ? st.value - implied : implied - st.value;
    if (slack < -tolerance(implied))
      return ::testing::AssertionFailure() << "step " << k << " claims " << st.value << " but row "
                                           << st.rowName << " gives " << implied;
  }
  if (s.kind == "row") {
    double sum = 0.0;
    // To show the activity stays below the row's lower bound, the largest possible sum must miss
    // it, so activityBelow asks for the maximum; the other case asks for the minimum. No column is
    // skipped, as the whole row takes part.
    auto ok = sumOverRow(lp, s, s.row, s.terms, -1, !s.activityBelow, s.steps.size(), sum);
    if (!ok) return ok;
    if (s.rowLower != lp.rowLower[s.row] || s.rowUpper != lp.rowUpper[s.row])
      return ::testing::AssertionFailure() << "row bounds differ from the original";
    // The miss must exceed a small relative margin, about 1.2e-7 for a bound of 120, so that
    // rounding in the sum can't pass for a contradiction. Written as a negated comparison, the
    // test also fails when the sum is NaN.
    if (s.activityBelow ? !(sum < s.rowLower - 1e-9 * (1 + std::fabs(s.rowLower)))
                        : !(sum > s.rowUpper + 1e-9 * (1 + std::fabs(s.rowUpper))))
      return ::testing::AssertionFailure()
             << "row " << s.rowName << " activity " << sum << " does not miss [" << s.rowLower
             << ", " << s.rowUpper << "]";
    return ::testing::AssertionSuccess();
  }
  if (s.kind == "column") {
    // In a column proof no row is summed at the end: both bounds of one column are shown to hold,
    // each original or derived by a step, and then to cross.
    auto lo = boundHolds(lp, s, s.lowerBound, s.steps.size());
    if (!lo) return lo;
    auto up = boundHolds(lp, s, s.upperBound, s.steps.size());
    if (!up) return up;
    // boundHolds accepts a bound of either side and of any column, so the proof could otherwise
    // pair two upper bounds or the bounds of two different columns.
    if (s.lowerBound.upper || !s.upperBound.upper || s.lowerBound.column != s.column ||
        s.upperBound.column != s.column)
      return ::testing::AssertionFailure() << "the crossing bounds are not of one column";
    // Equal bounds merely fix the column at one value, so only a strict crossing is a
    // contradiction.
    if (!(s.lowerBound.value > s.upperBound.value))
      return ::testing::AssertionFailure() << "bounds of " << s.columnName << " do not cross";
    return ::testing::AssertionSuccess();
  }
  // Kinds that do not show primal infeasibility, such as "unbounded", end up here and fail.
  return ::testing::AssertionFailure() << "unknown proof kind " << s.kind;
}

TEST(ReductionReport, NetlibReportListsExactlyTheRemovedItemsByName) {
  const std::vector<std::string> files = modelFiles("netlib");
  if (files.empty()) GTEST_SKIP() << "no Netlib models under " << PRESOLVE_TEST_DATA_DIR;
  int models = 0;
  for (const std::string& file : files) {
    const LinearProgram lp = readMpsFile(file);
    if (lp.numNonzeros() > 150000) continue;  // the largest add time, not cases
    const PresolveOutcome out = presolveProblem(lp, PresolveSettings());
    // A run that stopped early leaves no reduced problem to compare the report with. Such models,
    // like those over the size limit, don't count towards the minimum at the end.
    if (!out.hasReducedProblem()) continue;
    SCOPED_TRACE(file);
    ++models;
    const ReductionReport report = out.report(lp);
    // The expected names are built without the report: start from all names and strike out those
    // the index maps say survived. Rows and columns have separate sets because a row and a column
    // may share a name.
    std::set<std::string> removedRows, removedCols, expectRows, expectCols;
    for (int r = 0; r < lp.numRows; ++r) expectRows.insert(lp.rowName(r));
    for (int j = 0; j < lp.numCols; ++j) expectCols.insert(lp.colName(j));
    for (int r : out.reducedRowToOriginal) expectRows.erase(lp.rowName(r));
    for (int j : out.reducedColToOriginal) expectCols.erase(lp.colName(j));
    int lastOrder = 0;
    for (const ReductionEntry& e : report.entries) {
      // insert reports false in second when the name was already there, which catches an item
      // listed twice that the set alone would hide.
      EXPECT_TRUE((e.isRow ? removedRows : removedCols).insert(e.name).second)
          << e.name << " listed twice";
      EXPECT_EQ(e.name, e.isRow ? lp.rowName(e.index) : lp.colName(e.index));
      EXPECT_NE(e.pass, "unknown") << e.name << ": " << e.action;
      EXPECT_FALSE(e.action.empty());
      // Entries without a positive order are left out of the sequence test and do not move
      // lastOrder; the others must rise strictly.
      if (e.order > 0) {
        EXPECT_GT(e.order, lastOrder) << "entries out of the order of removal";
        lastOrder = e.order;
      }
      // In these two kinds a column or row leaves together with a row that is needed to recover
      // it, so the entry must name that row.
      if (e.kind == "eliminated" || e.kind == "singleton column") {
        EXPECT_TRUE(e.partnerIsRow && !e.partner.empty()) << e.name;
      }
    }
    EXPECT_EQ(static_cast<int>(removedRows.size()), lp.numRows - out.reduced.numRows);
    EXPECT_EQ(static_cast<int>(removedCols.size()), lp.numCols - out.reduced.numCols);
    EXPECT_EQ(removedRows, expectRows);
    EXPECT_EQ(removedCols, expectCols);
    EXPECT_EQ(report.reducedRows, out.reduced.numRows);
    EXPECT_EQ(report.reducedCols, out.reduced.numCols);
    // The totals per pass are a second account of the same removals and must add up to the same
    // differences in size.
    int rows = 0, cols = 0;
    long nonzeros = 0;
    for (const PassTotals& t : report.totals) {
      rows += t.rows;
      cols += t.columns;
      nonzeros += t.nonzeros;
    }
    EXPECT_EQ(rows, lp.numRows - out.reduced.numRows);
    EXPECT_EQ(cols, lp.numCols - out.reduced.numCols);
    // Every original nonzero in a removed row or column is counted once.
    long leaving = 0;
    // The || gives 0 or 1, so an entry whose row and column were both removed still adds one, not
    // two.
    for (int j = 0; j < lp.numCols; ++j)
      for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
        leaving +=
            removedCols.count(lp.colName(j)) || removedRows.count(lp.rowName(lp.rowIndex[k]));
    EXPECT_EQ(nonzeros, leaving);
  }
  // Guards against a pass that checked next to nothing: once the folder holds models, at least 51
  // must have got as far as the comparisons.
  EXPECT_GT(models, 50);
}

TEST(ReductionReport, EveryCaughtInfeasibilityIsProvenOnTheOriginal) {
  const std::vector<std::string> files = modelFiles("infeas");
  if (files.empty()) GTEST_SKIP() << "no infeasible models under " << PRESOLVE_TEST_DATA_DIR;
  int caught = 0;
  for (const std::string& file : files) {
    const LinearProgram lp = readMpsFile(file);
    const PresolveOutcome out = presolveProblem(lp, PresolveSettings());
    // Presolve need not detect every infeasible model, so one that goes through undetected is
    // passed over instead of failed.
    if (out.status != PRESOLVE_STATUS_PRIMAL_INFEASIBLE) continue;
    SCOPED_TRACE(file);
    ++caught;
    const ReductionReport report = out.report(lp);
    // An ASSERT, because the fields read below describe a stop and mean nothing without one.
    ASSERT_TRUE(report.stop.stopped);
    EXPECT_FALSE(report.stop.itemName.empty());
    EXPECT_NE(report.stop.pass, "");
    // proofHolds also fails on an unproven stop, so under the default settings each infeasibility
    // caught must come with a full proof.
    EXPECT_TRUE(proofHolds(lp, report.stop)) << report.stop.text;
  }
  EXPECT_GT(caught, 5);
}

// The same in other modes and masks: every proof given holds on the
// original; a stop without a proof says so rather than stating one.
struct ProofConfig {
  // Becomes the suffix of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  int mask;
  int mode;
  bool scaling;
};

// Holds no state; the class exists to hand a ProofConfig to each run of the test.
class InfeasibilityProofs : public ::testing::TestWithParam<ProofConfig> {};

TEST_P(InfeasibilityProofs, EveryProofGivenHoldsOnTheOriginal) {
  const std::vector<std::string> files = modelFiles("infeas");
  if (files.empty()) GTEST_SKIP() << "no infeasible models under " << PRESOLVE_TEST_DATA_DIR;
  PresolveSettings settings;
  settings.passMask = GetParam().mask;
  settings.mode = GetParam().mode;
  settings.scaling = GetParam().scaling;
  int caught = 0;
  for (const std::string& file : files) {
    const LinearProgram lp = readMpsFile(file);
    const PresolveOutcome out = presolveProblem(lp, settings);
    if (out.status != PRESOLVE_STATUS_PRIMAL_INFEASIBLE) continue;
    SCOPED_TRACE(file);
    ++caught;
    const ReductionReport report = out.report(lp);
    ASSERT_TRUE(report.stop.stopped);
    // Unlike the test with default settings, this one lets a stop go unproven as long as it has
    // some text. A proof that is given is held to the same checks.
    if (report.stop.proven) {
      EXPECT_TRUE(proofHolds(lp, report.stop)) << report.stop.text;
    } else {
      EXPECT_FALSE(report.stop.text.empty());
    }
  }
  // How many models are caught depends on the mask and mode, so one is enough here; zero would
  // mean that the configuration checked nothing.
  EXPECT_GT(caught, 0);
}

// The masks differ by single bits in places: 0x17FF and 0x13FF differ in 0x400, and 0x37F is 0x17F
// with 0x200 added.
const ProofConfig kProofConfigs[] = {
    {"mode1", 0x17F, 1, true},          {"mode2", 0x17F, 2, true},
    {"all_mode1", 0x17FF, 1, true},     {"nosparser_mode2", 0x13FF, 2, true},
    {"noscale_mode1", 0x1FF, 1, false}, {"dependent_rows", 0x37F, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Configs, InfeasibilityProofs, ::testing::ValuesIn(kProofConfigs),
                         [](const ::testing::TestParamInfo<ProofConfig>& param) {
                           return std::string(param.param.name);
                         });

// The issue's example: CAP needs 120, X1 is held to 40 by the singleton row
// LIM_1 and X2 to 60 by its bound.
LinearProgram capacityLp() {
  // The rows read X1 + X2 >= 120 and X1 <= 40. X1 has no upper bound of its own, so CAP_3 can't be
  // refuted from the original bounds alone: the proof needs a step that first draws 40 from LIM_1.
  LinearProgram lp = denseLp({{1, 1}, {1, 0}}, {120, -kInfinity}, {kInfinity, 40}, {1, 1}, {0, 0},
                             {kInfinity, 60});
  lp.rowNames = {"CAP_3", "LIM_1"};
  lp.colNames = {"X1", "X2"};
  return lp;
}

TEST(ReductionReport, InfeasibleRowNamesTheBoundsAndTheirRows) {
  const LinearProgram lp = capacityLp();
  const PresolveOutcome out = presolveProblem(lp, PresolveSettings());
  ASSERT_EQ(out.status, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
  const ReductionReport report = out.report(lp);
  const StopExplanation& s = report.stop;
  // The proof is checked before its details, so the expectations below describe an explanation
  // already known to hold.
  ASSERT_TRUE(proofHolds(lp, s)) << s.text;
  ASSERT_EQ(s.kind, "row");
  EXPECT_EQ(s.rowName, "CAP_3");
  EXPECT_TRUE(s.activityBelow);
  // 40 from X1 plus 60 from X2 is the most CAP_3 can reach, 20 short of the 120 it needs.
  EXPECT_DOUBLE_EQ(s.activity, 100.0);
  // One step is enough: the bound 60 on X2 is original and takes no step.
  ASSERT_EQ(s.steps.size(), 1u);
  EXPECT_EQ(s.steps[0].rowName, "LIM_1");
  EXPECT_EQ(s.steps[0].name, "X1");
  EXPECT_DOUBLE_EQ(s.steps[0].value, 40.0);
  EXPECT_NE(s.text.find("CAP_3"), std::string::npos);
  EXPECT_NE(s.text.find("set by row LIM_1"), std::string::npos);
  const std::string json = reportToJson(report);
  // The JSON gives the status as a number, 4 for this primal infeasible stop.
  EXPECT_NE(json.find("\"stop\":{\"status\":4"), std::string::npos);
}

TEST(ReductionReport, DualInfeasibleColumnIsNamedWithItsCost) {
  // min -z with z free above: nothing bounds it.
  LinearProgram lp = denseLp({{1, 1}}, {1}, {kInfinity}, {1, -1}, {0, 0}, {10, kInfinity});
  lp.colNames = {"Y", "Z"};
  lp.rowNames = {"R"};
  const PresolveOutcome out = presolveProblem(lp, PresolveSettings());
  ASSERT_EQ(out.status, PRESOLVE_STATUS_DUAL_INFEASIBLE);
  const ReductionReport report = out.report(lp);
  ASSERT_TRUE(report.stop.stopped);
  // The stop may be pinned on a row instead of the column; then only the presence of a text is
  // checked.
  if (!report.stop.itemIsRow) {
    EXPECT_EQ(report.stop.kind, "unbounded");
    EXPECT_EQ(report.stop.columnName, "Z");
    EXPECT_DOUBLE_EQ(report.stop.cost, -1.0);
  }
  EXPECT_FALSE(report.stop.text.empty());
}

// Small programs, each removing items in one known way.
struct KindCase {
  const char* label;
  LinearProgram lp;
  int mask;
  // An empty partner means that the entry must name none.
  std::string name, pass, kind, partner;
};

TEST(ReductionReport, EachKindOfReductionIsNamed) {
  // Takes the program by value and returns the named copy. Names are appended, so the program
  // passed in must not have any yet.
  auto named = [](LinearProgram lp) {
    for (int j = 0; j < lp.numCols; ++j) lp.colNames.push_back("x" + std::to_string(j));
    for (int r = 0; r < lp.numRows; ++r) lp.rowNames.push_back("r" + std::to_string(r));
    return lp;
  };
  const double inf = kInfinity;
  // Each mask turns on the pass under test. In the last case 2 x2 <= 4 caps x2 at 2, tighter than
  // its own bound of 5, so removing r1 has to leave a bound on x2 behind.
  const std::vector<KindCase> cases = {
      // x0 + x1 <= 0 with x >= 0: forcing row, both columns at 0.
      {"forcing",
       named(denseLp({{1, 1, 0}, {0, 1, 1}}, {-inf, 1}, {0, 4}, {1, 1, 1}, {0, 0, 0}, {5, 5, 5})),
       PRESOLVE_ROW_ACTIVITY, "r0", "ROWACT", "forcing", ""},
      // r1 = 2 r0: r0 goes as a duplicate of r1 with ratio 0.5.
      {"duplicate",
       named(denseLp({{1, 1, 1}, {2, 2, 2}, {1, -1, 0}}, {1, 1, -1}, {3, 8, 1}, {1, 2, 3},
                     {0, 0, 0}, {5, 5, 5})),
       PRESOLVE_DUPLICATES, "r0", "ROWDUP", "duplicate", "r1"},
      // r1 has one entry: its bounds go to x2.
      {"singleton row",
       named(denseLp({{1, 1, 1}, {0, 0, 2}}, {1, -inf}, {3, 4}, {1, 2, 3}, {0, 0, 0}, {5, 5, 5})),
       PRESOLVE_ROW_SINGLETONS, "r1", "ROWSNG", "singleton row", "x2"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.label);
    PresolveSettings settings;
    settings.passMask = c.mask;
    settings.scaling = false;
    settings.mode = 1;  // singleton rows that tighten a bound go in mode 1
    const PresolveOutcome out = presolveProblem(c.lp, settings);
    ASSERT_TRUE(out.hasReducedProblem());
    const ReductionReport report = out.report(c.lp);
    // Points into report.entries, so the report must stay alive and unchanged while found is used.
    const ReductionEntry* found = nullptr;
    for (const ReductionEntry& e : report.entries)
      if (e.name == c.name) found = &e;
    // Stops here before the pointer is followed; the CSV in the message shows what was reported
    // instead.
    ASSERT_NE(found, nullptr) << reportToCsv(report);
    EXPECT_EQ(found->pass, c.pass);
    EXPECT_EQ(found->kind, c.kind);
    EXPECT_EQ(found->partner, c.partner);
    if (c.kind == "duplicate") {
      EXPECT_DOUBLE_EQ(found->value, 0.5);  // r0 = 0.5 r1
    }
    if (c.kind == "forcing") {
      // The forcing row's columns follow it, fixed at 0, naming it.
      int fixed = 0;
      for (const ReductionEntry& e : report.entries)
        if (e.pass == "ROWACT" && !e.isRow) {
          EXPECT_EQ(e.partner, "r0");
          EXPECT_DOUBLE_EQ(e.value, 0.0);
          ++fixed;
        }
      // Row r0 holds x0 and x1; x2 is not in it and so must not be fixed by this pass.
      EXPECT_EQ(fixed, 2);
    }
    const std::string explained = explainItem(report, c.lp, c.name, true);
    EXPECT_NE(explained.find("\"pass\":\"" + c.pass + "\""), std::string::npos) << explained;
  }
}

TEST(ReductionReport, MismatchedProgramIsRejected) {
  const LinearProgram lp = capacityLp();
  const PresolveOutcome out = presolveProblem(lp, PresolveSettings());
  // One row and one column against two of each: a report can be made only with the program the
  // outcome came from.
  LinearProgram other = denseLp({{1}}, {0}, {1}, {1}, {0}, {1});
  EXPECT_THROW(out.report(other), std::invalid_argument);
  // An unknown name gives an empty string and no exception, and this works for a run that stopped
  // as infeasible too.
  EXPECT_EQ(explainItem(out.report(lp), lp, "NO_SUCH_ITEM", false), "");
}

std::string netlibFile(const std::string& model) {
  return std::string(PRESOLVE_TEST_DATA_DIR) + "/netlib/" + model + ".mps.gz";
}

bool haveFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f != nullptr) std::fclose(f);
  return f != nullptr;
}

// Presolve with the settings, Clp on the reduced LP, postsolve; `corrupt`
// may change the recovered solution (a planted fault), then the checker on
// the original decides.
bool solvesRight(const LinearProgram& lp, const PresolveSettings& settings,
                 const std::function<void(const PresolveOutcome&, LpSolution&)>& corrupt = {}) {
  const PresolveOutcome out = presolveProblem(lp, settings);
  // A run that ends without a reduced problem counts as wrong, since there is nothing to solve or
  // postsolve.
  if (!out.hasReducedProblem()) return false;
  LpSolution reduced;
  // When everything was removed there is nothing for Clp to solve, and postsolve rebuilds the
  // whole solution from an empty one.
  if (out.reduced.numCols > 0 || out.reduced.numRows > 0) {
    const SolveResult solved = solveWithClp(out.reduced);
    if (solved.status != SolveStatus::kOptimal) return false;
    reduced = solved.solution;
  }
  LpSolution original = out.postsolver.recover(reduced);
  // Calling an empty std::function throws, hence the test. The change is made after recovery, so
  // it uses the indices of the original columns.
  if (corrupt) corrupt(out, original);
  return isOptimalWithinTolerance(checkSolution(lp, original, false));
}

TEST(ReductionLimit, APrefixOfTheFullStackThatPostsolvesExactly) {
  for (const char* model : {"afiro", "sc50a", "adlittle", "blend"}) {
    const std::string file = netlibFile(model);
    if (!haveFile(file)) GTEST_SKIP() << "no " << file;
    SCOPED_TRACE(model);
    const LinearProgram lp = readMpsFile(file);
    PresolveSettings settings;
    settings.passMask = 0x17ff;  // every stage, the sparser too
    settings.mode = 1;
    const PresolveOutcome full = presolveProblem(lp, settings);
    ASSERT_TRUE(full.hasReducedProblem());
    // A reference into the record of full, which must therefore outlive the loop over the limits.
    const std::vector<int>& stack = full.record->elimList;
    ASSERT_GT(stack.size(), 4u);
    // No limit is the default: the same record.
    PresolveSettings unlimited = settings;
    // -1 stands for no limit and must give the same stack as leaving the field alone.
    unlimited.maxReductions = -1;
    EXPECT_EQ(presolveProblem(lp, unlimited).record->elimList, stack);
    const int size = static_cast<int>(stack.size());
    // The limits cover both ends and the middle: a stack of 10 entries is cut at 0, 1, 2, 3, 5, 9
    // and 10.
    for (int k : {0, 1, 2, size / 3, size / 2, size - 1, size}) {
      SCOPED_TRACE(k);
      PresolveSettings limited = settings;
      limited.maxReductions = k;
      const PresolveOutcome out = presolveProblem(lp, limited);
      ASSERT_TRUE(out.hasReducedProblem());
      const std::vector<int>& part = out.record->elimList;
      // At least k entries (a reduction that starts below the limit
      // finishes) unless the full run has fewer, and the same first k.
      ASSERT_GE(part.size(), static_cast<size_t>(std::min(k, size)));
      if (k == 0) {
        EXPECT_TRUE(part.empty());
      }
      // Only the first min(k, size) entries are compared. A reduction that runs past the limit may
      // leave more than k, and those extra entries are not checked against the full run.
      EXPECT_TRUE(std::equal(part.begin(), part.begin() + std::min(k, size), stack.begin()));
      // Each original row or column is either still in the reduced problem or listed in the
      // report, so the two counts must add up to the original size at every limit.
      EXPECT_EQ(static_cast<int>(out.reduced.numRows + out.reduced.numCols +
                                 out.report(lp).entries.size()),
                lp.numRows + lp.numCols);
      PipelineOptions options;
      // Only the verdict on the postsolved solution is needed, so the reference solve and the warm
      // start measurement are switched off.
      options.referenceSolve = false;
      options.measureWarmStart = false;
      EXPECT_TRUE(runPipeline(lp, limited, options).verified) << "limit " << k;
    }
  }
}

TEST(ReductionLimit, NegativeLimitsOtherThanNoneAreRejected) {
  const LinearProgram lp = capacityLp();
  PresolveSettings settings;
  // -1 is taken as "no limit", which makes -2 the nearest value that must be refused.
  settings.maxReductions = -2;
  EXPECT_THROW(presolveProblem(lp, settings), std::invalid_argument);
}

// A postsolve rule broken on purpose: the value of every column that one
// pass fixed comes back off by one.  Bisection must name the first
// reduction of that pass.
TEST(ReductionBisect, FindsAPlantedFaultInOnePassesPostsolve) {
  struct Planted {
    const char* model;
    const char* pass;
  };
  for (const Planted& planted :
       {Planted{"afiro", "DUCHEK"}, Planted{"blend", "COLSNG"}, Planted{"sc50a", "aggregator"}}) {
    const std::string file = netlibFile(planted.model);
    if (!haveFile(file)) GTEST_SKIP() << "no " << file;
    SCOPED_TRACE(planted.model);
    const LinearProgram lp = readMpsFile(file);
    const PresolveSettings settings;
    const PresolveOutcome full = presolveProblem(lp, settings);
    const ReductionReport fullReport = full.report(lp);
    const ReductionEntry* first = nullptr;
    // Entries come in order of removal, so the first match is the earliest reduction of the pass.
    // The conditions are the same as in broken below, so that both pick from the same entries.
    for (const ReductionEntry& e : fullReport.entries)
      if (!e.isRow && e.order > 0 && e.pass == planted.pass) {
        first = &e;
        break;
      }
    ASSERT_NE(first, nullptr) << "no column of " << planted.pass << " in " << planted.model;
    const std::string pass = planted.pass;
    // The report is made afresh from each limited run, so only columns that this run removed are
    // spoiled. Runs cut before the first such reduction stay right and later ones go wrong, which
    // gives bisection one boundary to find.
    auto broken = [&lp, &pass](const PresolveOutcome& out, LpSolution& sol) {
      for (const ReductionEntry& e : out.report(lp).entries)
        if (!e.isRow && e.order > 0 && e.pass == pass) sol.colValue[e.index] += 1.0;
    };
    // Without this check, a model that fails by itself would be blamed on the planted fault.
    ASSERT_TRUE(solvesRight(lp, settings)) << "the model must solve right without the fault";
    const BisectResult result = bisectReductions(
        lp, settings, [&](const PresolveSettings& s) { return solvesRight(lp, s, broken); });
    ASSERT_FALSE(result.fullRunPasses);
    // With no reductions the planted fault has no column to spoil, so the empty run must pass and
    // give bisection its good end.
    ASSERT_FALSE(result.failsWithoutReductions);
    // The search must narrow down to neighbouring limits, so that a single reduction lies between
    // good and bad.
    EXPECT_EQ(result.lastGood + 1, result.firstBad);
    bool named = false;
    // One reduction can put several entries on the report, so the expected name has to be among
    // the culprits, not the only one.
    for (const ReductionEntry& e : result.culprits) named |= e.name == first->name;
    EXPECT_TRUE(named) << result.text << "\nexpected " << first->name;
    EXPECT_NE(bisectToJson(result).find("\"culprits\":[{"), std::string::npos);
  }
}

TEST(ReductionBisect, NothingToFindWhenTheFullRunIsRight) {
  const std::string file = netlibFile("afiro");
  if (!haveFile(file)) GTEST_SKIP() << "no " << file;
  const LinearProgram lp = readMpsFile(file);
  const BisectResult result = bisectReductions(
      lp, PresolveSettings(), [&](const PresolveSettings& s) { return solvesRight(lp, s); });
  EXPECT_TRUE(result.fullRunPasses);
  // The full run is tried first, and when it passes the search ends there.
  EXPECT_EQ(result.runs, 1);
}

// The command line: --report as JSON (well formed, every removed item,
// the stop), --explain, and bisect.
struct CliResult {
  // Stays at -1 when the command did not exit normally.
  int exitCode = -1;
  std::string out, err;
};

// A file that is missing or empty gives an empty string, so a failure to write it shows up later
// in the parsing or the comparison.
std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both streams go to files in dir that the next run overwrites, which is why they are read into
// the result here. The arguments reach the shell as they are, so callers put their own quotes
// round paths.
CliResult runPresolve(const std::string& arguments, const std::string& dir) {
  const std::string command = std::string("'") + PRESOLVE_CLI_PATH + "' " + arguments + " >'" +
                              dir + "/out' 2>'" + dir + "/err'";
  CliResult run;
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so the code has to be unpacked before it
  // is compared with values such as 2 or 3.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = readAll(dir + "/out");
  run.err = readAll(dir + "/err");
  return run;
}

TEST(ReductionReportCli, JsonReportExplainAndBisect) {
  const std::string afiro = netlibFile("afiro");
  const std::string galenet = std::string(PRESOLVE_TEST_DATA_DIR) + "/infeas/galenet.mps.gz";
  if (!haveFile(afiro) || !haveFile(galenet)) GTEST_SKIP() << "no afiro or galenet";
  // mkdtemp writes the final name over the X characters, so it needs a writable array and not a
  // string literal.
  char pattern[] = "/tmp/presolve_report_XXXXXX";
  const std::string dir = mkdtemp(pattern);

  CliResult run = runPresolve("'" + afiro + "' --quiet --report '" + dir + "/r.json'", dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json report = nlohmann::json::parse(readAll(dir + "/r.json"));
  const LinearProgram lp = readMpsFile(afiro);
  const PresolveOutcome out = presolveProblem(lp, PresolveSettings());
  // The command line is compared with a run inside the test under default settings, so the two
  // must share the same defaults.
  EXPECT_EQ(
      report["removed"].size(),
      static_cast<size_t>(lp.numRows + lp.numCols - out.reduced.numRows - out.reduced.numCols));
  EXPECT_EQ(report["reduced"]["rows"], out.reduced.numRows);
  // Taking the name from the report itself keeps the test free of assumptions about which items
  // get removed.
  const std::string name = report["removed"][0]["name"];
  run = runPresolve("'" + afiro + "' --quiet --json --explain " + name, dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Other lines may come before the explanation. Cutting at the last opening brace works as long
  // as the explanation has no object nested inside it.
  const std::string lastLine = run.out.substr(run.out.rfind('{'));
  EXPECT_EQ(nlohmann::json::parse(lastLine)["name"], name);
  run = runPresolve("'" + afiro + "' --quiet --explain NO_SUCH_NAME", dir);
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("NO_SUCH_NAME"), std::string::npos);

  run = runPresolve("'" + galenet + "' --quiet --report '" + dir + "/g.json'", dir);
  const nlohmann::json stop = nlohmann::json::parse(readAll(dir + "/g.json"))["stop"];
  EXPECT_EQ(stop["status"], 4);
  EXPECT_TRUE(stop["proven"].get<bool>());
  // A row proof must list its terms; a proof by crossing column bounds may have none.
  EXPECT_FALSE(stop["terms"].empty() && stop["kind"] == "row");

  run = runPresolve("bisect '" + afiro + "' --json", dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(nlohmann::json::parse(run.out)["fullRunPasses"].get<bool>());
  // The setting accepts -1 as "no limit", but on the command line the same value is refused with
  // exit code 2.
  run = runPresolve("'" + afiro + "' --quiet --max-reductions -1", dir);
  EXPECT_EQ(run.exitCode, 2);
  std::system(("rm -rf '" + dir + "'").c_str());
}

// A run whose point passes the checker's relative measures but whose
// objective is far from the optimum is wrong for bisect as for solve: here
// scaling leaves x's cost below the solver's dual tolerance (-1e-4 instead
// of -1e14), with no reduction on the stack.
TEST(ReductionReportCli, BisectJudgesTheObjectiveAsSolveDoes) {
  char pattern[] = "/tmp/presolve_report_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  {
    // The inner block closes the stream, so the model is fully written before the command reads
    // it.
    std::ofstream model(dir + "/scale.mps");
    // Divided by 1e14 the rows read x + y >= 1e-4 and x - y >= -1e-4. Both allow x to rise to its
    // bound of 1e14, where the objective is -1e14, while x = 1e-4 with y = 0 is feasible too but
    // gives only -1e-4.
    model << "NAME SCALEBOUND\nROWS\n N obj\n G r1\n G r2\nCOLUMNS\n x obj -1 r1 1e14\n"
             " x r2 1e14\n y obj 0 r1 1e14\n y r2 -1e14\nRHS\n rhs r1 1e10 r2 -1e10\n"
             "BOUNDS\n UP bnd x 1e14\n UP bnd y 1\nENDATA\n";
  }
  const CliResult solve = runPresolve("solve '" + dir + "/scale.mps' --mask 0 --quiet", dir);
  if (solve.out.find("verified: no") == std::string::npos)
    GTEST_SKIP() << "the scaling fault is mended: " << solve.out;
  const CliResult run = runPresolve("bisect '" + dir + "/scale.mps' --mask 0 --json", dir);
  // Exit code 1 tells a full run judged wrong from the 0 of one that passes.
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  const nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_FALSE(result["fullRunPasses"].get<bool>());
  // Mask 0 makes no reductions, so the full run and the run without reductions fail alike, and no
  // reduction can be blamed.
  EXPECT_TRUE(result["failsWithoutReductions"].get<bool>());
  EXPECT_NE(run.err.find("Clp on the original"), std::string::npos) << run.err;
  std::system(("rm -rf '" + dir + "'").c_str());
}

// MPS lets a row and a column share a name: --explain names both, as one
// JSON object each under --json.
TEST(ReductionReportCli, ExplainANameOfARowAndAColumnGivesBoth) {
  char pattern[] = "/tmp/presolve_report_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  {
    std::ofstream model(dir + "/both.mps");
    // X is both the row X + Y >= 1 and a column with cost 1, so a lookup that stopped at its first
    // match would miss one of them.
    model << "NAME BOTH\nROWS\n N c\n G X\n L R2\nCOLUMNS\n X c 1 X 1\n X R2 1\n Y c 2 X 1\n"
             "RHS\n RHS X 1 R2 4\nENDATA\n";
  }
  const CliResult text = runPresolve("'" + dir + "/both.mps' --quiet --explain X", dir);
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("column X"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("row X"), std::string::npos) << text.out;
  const CliResult json = runPresolve("'" + dir + "/both.mps' --quiet --json --explain X", dir);
  EXPECT_EQ(json.exitCode, 0) << json.err;
  std::istringstream lines(json.out);
  std::string line;
  std::set<std::string> types;
  while (std::getline(lines, line)) {
    nlohmann::json object;
    ASSERT_NO_THROW(object = nlohmann::json::parse(line)) << line;
    // Lines of other kinds may be mixed in, so only objects with a type and the name X are
    // counted.
    if (object.contains("type") && object["name"] == "X") types.insert(object["type"]);
  }
  // Comparing whole sets fails on a missing type as well as on an unexpected one.
  EXPECT_EQ(types, (std::set<std::string>{"column", "row"})) << json.out;
  std::system(("rm -rf '" + dir + "'").c_str());
}

// Under --json every line on standard output is one JSON object, whatever
// else was asked for: the report on standard output comes as JSON too.
TEST(ReductionReportCli, JsonOutputStaysJsonWithTheReportOnStandardOutput) {
  const std::string afiro = netlibFile("afiro");
  const std::string sc50a = netlibFile("sc50a");
  if (!haveFile(afiro) || !haveFile(sc50a)) GTEST_SKIP() << "no afiro or sc50a";
  char pattern[] = "/tmp/presolve_report_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  struct Case {
    std::string arguments;
    size_t reports;  // lines holding a report
  };
  // A dash after --report sends the report to standard output. The last case names two models and
  // so expects two reports, one for each.
  const Case cases[] = {
      {"'" + afiro + "' --json --report -", 1},
      {"'" + afiro + "' --json --quiet --report - --explain X02", 1},
      {"solve '" + afiro + "' --json --quiet --no-reference --report -", 1},
      {"'" + afiro + "' '" + sc50a + "' --json --quiet --report -", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CliResult run = runPresolve(c.arguments, dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    size_t reports = 0;
    while (std::getline(lines, line)) {
      nlohmann::json object;
      ASSERT_NO_THROW(object = nlohmann::json::parse(line)) << line;
      // The "removed" list is what tells a report from the other objects on the stream.
      if (object.contains("removed")) ++reports;
    }
    EXPECT_EQ(reports, c.reports) << run.out;
  }
  // A model bisect cannot read: an error object, as presolve gives.
  const CliResult missing = runPresolve("bisect /nonexistent/model.mps --json", dir);
  // An unreadable model has its own exit code, 3, and the error still goes to standard output as
  // JSON that names the file.
  EXPECT_EQ(missing.exitCode, 3);
  nlohmann::json error;
  ASSERT_NO_THROW(error = nlohmann::json::parse(missing.out)) << missing.out;
  EXPECT_EQ(error["file"], "/nonexistent/model.mps");
  EXPECT_TRUE(error.contains("error"));
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace presolve::toolkit
