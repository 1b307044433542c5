// The Clp bridge and the pipeline on tiny LPs: every verdict confirmed
// (optimal, infeasible, unbounded), programs without rows or columns, bounds
// that Clp would misread; the sparser's duals recomputed from the basis; and
// the basis-dual solve against a dense solve on random bases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/case_names.h"
#include "tests/e2e/dense_lp.h"
#include "tests/e2e/test_models.h"
#include "tools/toolkit/basis_duals.h"
#include "tools/toolkit/checker.h"
#include "tools/toolkit/clp_bridge.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/pipeline.h"
#include "tools/toolkit/presolve_api.h"

namespace presolve::toolkit {
namespace {

constexpr double kInf = kInfinity;

struct BridgeCase {
  const char* what;
  std::function<LinearProgram()> build;
  SolveStatus expected;
  double objective;        // when optimal
  const char* detailPart;  // when an error: part of the detail
};

class Bridge : public ::testing::TestWithParam<BridgeCase> {};

// The verdict, and its evidence on the program's own bounds: an optimum the
// checker accepts, a Farkas certificate, a point and a ray.
void expectConfirmedVerdict(const BridgeCase& c, const ClpOptions& options) {
  const LinearProgram lp = c.build();
  const SolveResult result = solveWithClp(lp, options);
  ASSERT_EQ(result.status, c.expected)
      << "got " << solveStatusText(result.status) << ": " << result.detail;
  if (c.expected == SolveStatus::kOptimal) {
    EXPECT_NEAR(result.objective, c.objective, 1e-9 * (1.0 + std::fabs(c.objective)));
    const CheckReport check = checkSolution(lp, result.solution, false);
    EXPECT_TRUE(isOptimalWithinTolerance(check))
        << "primal " << check.primalInfeasibility << " dual " << check.dualInfeasibility
        << " complementarity " << check.complementarity;
  }
  std::string why;
  if (c.expected == SolveStatus::kInfeasible) {
    EXPECT_TRUE(verifiesInfeasibility(lp, result.farkas, &why)) << why;
  }
  if (c.expected == SolveStatus::kUnbounded) {
    EXPECT_TRUE(checkerAcceptsPoint(lp, result.solution.colValue));
    EXPECT_TRUE(verifiesRay(lp, result.ray, &why)) << why;
  }
  if (c.detailPart != nullptr) {
    EXPECT_NE(result.detail.find(c.detailPart), std::string::npos) << result.detail;
  }
}

TEST_P(Bridge, ReportsOnlyConfirmedVerdicts) { expectConfirmedVerdict(GetParam(), ClpOptions()); }

// The solve of a reduced model: the first dual simplex on bounds tightened
// from the rows.  The verdicts and their evidence must still hold on the
// program's own bounds.
TEST_P(Bridge, ReportsOnlyConfirmedVerdictsOnTightenedBounds) {
  ClpOptions options;
  options.tightenBounds = true;
  expectConfirmedVerdict(GetParam(), options);
}

INSTANTIATE_TEST_SUITE_P(
    TinyLps, Bridge,
    ::testing::Values(
        // The dual simplex puts x at its artificial bound 1e10 and calls the
        // LP dual infeasible; the optimum lies beyond.
        BridgeCase{"optimum beyond the dual simplex's artificial bound",
                   [] { return denseLp({{1}}, {-kInf}, {1e14}, {-1}, {0}, {kInf}); },
                   SolveStatus::kOptimal, -1e14, nullptr},
        BridgeCase{"free column whose optimum lies beyond the artificial bound",
                   [] { return denseLp({{1}}, {1e11}, {kInf}, {1}, {-kInf}, {kInf}); },
                   SolveStatus::kOptimal, 1e11, nullptr},
        BridgeCase{"unbounded along a ray",
                   [] {
                     return denseLp({{1, -1}}, {-kInf}, {1}, {-1, 0}, {0, 0}, {kInf, kInf});
                   },
                   SolveStatus::kUnbounded, 0, nullptr},
        BridgeCase{"infeasible and with an unbounded direction",
                   [] {
                     return denseLp({{1, -1, 0}, {0, 0, 1}}, {-kInf, 1}, {1, kInf}, {-1, 0, 0},
                                    {0, 0, 0}, {kInf, kInf, 0});
                   },
                   SolveStatus::kInfeasible, 0, nullptr},
        BridgeCase{"infeasible rows",
                   [] {
                     return denseLp({{1, 1}}, {3}, {kInf}, {1, 1}, {0, 0}, {1, 1});
                   },
                   SolveStatus::kInfeasible, 0, nullptr},
        BridgeCase{"no columns, 0 within the row",
                   [] { return denseLp({{}}, {0}, {1}, {}, {}, {}); }, SolveStatus::kOptimal, 0,
                   nullptr},
        BridgeCase{"no columns, rounding noise on a bound",
                   [] { return denseLp({{}}, {-kInf}, {-1e-14}, {}, {}, {}); },
                   SolveStatus::kOptimal, 0, nullptr},
        BridgeCase{"no columns, 0 outside the row",
                   [] {
                     return denseLp({{}, {}}, {0, 1}, {1, 2}, {}, {}, {});
                   },
                   SolveStatus::kInfeasible, 0, nullptr},
        BridgeCase{"no rows and no columns",
                   [] {
                     LinearProgram lp = denseLp({}, {}, {}, {}, {}, {});
                     lp.objOffset = 2.5;
                     return lp;
                   },
                   SolveStatus::kOptimal, 2.5, nullptr},
        BridgeCase{"no rows",
                   [] {
                     return denseLp({}, {}, {}, {1, -1}, {1, 0}, {2, 3});
                   },
                   SolveStatus::kOptimal, -2, nullptr},
        BridgeCase{"no rows, unbounded", [] { return denseLp({}, {}, {}, {-1}, {0}, {kInf}); },
                   SolveStatus::kUnbounded, 0, nullptr},
        BridgeCase{"every column fixed",
                   [] {
                     return denseLp({{1, 1}}, {-kInf}, {3}, {1, 2}, {1, 2}, {1, 2});
                   },
                   SolveStatus::kOptimal, 5, nullptr},
        BridgeCase{"every column fixed, row violated",
                   [] {
                     return denseLp({{1, 1}}, {-kInf}, {2}, {1, 2}, {1, 2}, {1, 2});
                   },
                   SolveStatus::kInfeasible, 0, nullptr},
        BridgeCase{"column fixed at -1e300",
                   [] { return denseLp({{1}}, {-kInf}, {1}, {1}, {-1e300}, {-1e300}); },
                   SolveStatus::kError, 0, "upper bound"},
        BridgeCase{"lower bound 1e300",
                   [] { return denseLp({{1}}, {-kInf}, {kInf}, {1}, {1e300}, {kInf}); },
                   SolveStatus::kError, 0, "lower bound"},
        BridgeCase{"lower bound Clp takes as infinite",
                   [] { return denseLp({{1}}, {-kInf}, {kInf}, {1}, {5e28}, {kInf}); },
                   SolveStatus::kError, 0, "takes as +infinity"},
        BridgeCase{"lower bound -1e300 is minus infinity",
                   [] { return denseLp({{1}}, {2}, {kInf}, {1}, {-1e300}, {kInf}); },
                   SolveStatus::kOptimal, 2, nullptr},
        // The rows bound every column, the columns have no upper bound: the
        // tightening gives them one, the optimum has none to sit at.
        BridgeCase{"upper bounds implied by the rows only",
                   [] {
                     return denseLp({{1, 1, 0}, {0, 1, 2}}, {-kInf, 1}, {4, 6}, {-1, -2, 1},
                                    {0, 0, 0}, {kInf, kInf, kInf});
                   },
                   SolveStatus::kOptimal, -8, nullptr},
        // A free column whose bounds the rows imply, at its implied bound.
        BridgeCase{"free column between two rows",
                   [] {
                     return denseLp({{1, -1}, {1, 1}}, {-kInf, -kInf}, {1, 3}, {-1, 0}, {-kInf, 0},
                                    {kInf, kInf});
                   },
                   SolveStatus::kOptimal, -2, nullptr}),
    CaseNameFromWhat());

// Infeasible by 2e-8 (R10 wants C14 >= 3 + 5e-9, R16 with C15 >= 1 allows
// C14 <= 3) and, within the tolerances, unbounded along C9 = C12 = t,
// C6 = 4t.  Clp's dual simplex once ended "optimal" at -7e10 here, on its
// artificial bounds; its duals prove nothing.  Infeasible or unbounded are
// both defensible answers, optimal is not.
TEST(BridgeVerdicts, NoOptimumOnTheDualSimplexsArtificialBounds) {
  const LinearProgram lp = denseLp({{0, 0, 0, 5, -5, 0, 0},
                                    {3, 0, 0, 0, 0, -3, 0},
                                    {0, 0, 0, 0, 0, 4, 6},
                                    {0, 3, 0, 0, 0, 0, 2},
                                    {0, 1, 3, -6, -6, 0, 0}},
                                   {-kInf, -kInf, -kInf, 2, -71}, {-19, -1.5e-8, 18, kInf, kInf},
                                   {0, 13, 0, -36, 0, 0, 0}, {3, -kInf, -3, -kInf, -kInf, -kInf, 1},
                                   {kInf, kInf, kInf, kInf, kInf, kInf, kInf});
  const SolveResult result = solveWithClp(lp);
  EXPECT_NE(result.status, SolveStatus::kOptimal)
      << "objective " << result.objective << ": " << result.detail;
}

// min -2x - 3y, x + y <= 4, x + 3y <= 6, 0 <= x, y <= 3: optimum x = 3, y = 1 (objective -9).
LinearProgram twoRowLp() {
  return denseLp({{1, 1}, {1, 3}}, {-kInf, -kInf}, {4, 6}, {-2, -3}, {0, 0}, {3, 3});
}

TEST(BridgeFromBasis, CountsTheIterationsFromTheGivenBasis) {
  const LinearProgram lp = twoRowLp();
  const SolveResult optimum = solveWithClp(lp);
  ASSERT_EQ(optimum.status, SolveStatus::kOptimal);
  const SolveResult again = solveFromBasisWithClp(lp, optimum.solution);
  ASSERT_EQ(again.status, SolveStatus::kOptimal);
  EXPECT_EQ(again.iterations, 0);
  EXPECT_NEAR(again.objective, -9, 1e-9);

  // The slack basis at x = y = 0 is feasible but not optimal.
  LpSolution start;
  start.colValue = {0, 0};
  start.colBasic = {0, 0};
  start.rowBasic = {1, 1};
  const SolveResult cleaned = solveFromBasisWithClp(lp, start);
  ASSERT_EQ(cleaned.status, SolveStatus::kOptimal) << cleaned.detail;
  EXPECT_GT(cleaned.iterations, 0);
  EXPECT_NEAR(cleaned.objective, -9, 1e-9);
  EXPECT_TRUE(isOptimalWithinTolerance(checkSolution(lp, cleaned.solution, false)));
}

// ---------------------------------------------------------------- pipeline

std::string casesDir() { return std::string(PRESOLVE_TEST_DATA_DIR) + "/../cases"; }

struct PipelineCase {
  const char* what;
  std::function<LinearProgram()> build;
  int mask;
  int mode;
  const char* status;
  bool verified;
};

class Pipeline : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(Pipeline, EndsWithTheRightVerdict) {
  const PipelineCase& c = GetParam();
  PresolveSettings settings;
  settings.passMask = c.mask;
  settings.mode = c.mode;
  const PipelineReport report = runPipeline(c.build(), settings, PipelineOptions{});
  EXPECT_EQ(report.status, c.status) << report.error;
  EXPECT_EQ(report.verified, c.verified) << toText(report, true);
}

INSTANTIATE_TEST_SUITE_P(
    TinyLps, Pipeline,
    ::testing::Values(
        PipelineCase{"optimum beyond the artificial bound",
                     [] { return denseLp({{1}}, {-kInf}, {1e14}, {-1}, {0}, {kInf}); },
                     PRESOLVE_DEFAULT_MASK, 0, "optimal", true},
        PipelineCase{"no columns", [] { return denseLp({{}}, {0}, {1}, {}, {}, {}); },
                     PRESOLVE_DEFAULT_MASK, 0, "optimal", true},
        PipelineCase{"no columns, infeasible", [] { return denseLp({{}}, {1}, {2}, {}, {}, {}); },
                     PRESOLVE_DEFAULT_MASK, 0, "infeasible", false},
        PipelineCase{"every column fixed",
                     [] {
                       return denseLp({{1, 1}}, {-kInf}, {3}, {1, 2}, {1, 2}, {1, 2});
                     },
                     PRESOLVE_DEFAULT_MASK, 0, "optimal", true},
        // A column singleton whose cost drives it to an infinite bound:
        // presolve finds no dual solution; Clp's ray tells unbounded.
        PipelineCase{"unbounded",
                     [] {
                       return denseLp({{1, 1}}, {1}, {kInf}, {-1, 1}, {0, 0}, {kInf, kInf});
                     },
                     PRESOLVE_DEFAULT_MASK, 0, "unbounded", false},
        PipelineCase{"unbounded direction, infeasible rows",
                     [] {
                       return denseLp({{1, 1, 0}, {0, 1, 1}}, {1, 5}, {kInf, kInf}, {-1, 1, 0},
                                      {0, 0, 0}, {kInf, 1, 1});
                     },
                     PRESOLVE_DEFAULT_MASK, 0, "infeasible", false},
        PipelineCase{"unbounded direction, infeasible rows, no presolve",
                     [] {
                       return denseLp({{1, 1, 0}, {0, 1, 1}}, {1, 5}, {kInf, kInf}, {-1, 1, 0},
                                      {0, 0, 0}, {kInf, 1, 1});
                     },
                     0, 0, "infeasible", false},
        PipelineCase{"bound of 1e300",
                     [] { return denseLp({{1}}, {-kInf}, {1}, {1}, {-1e300}, {-1e300}); },
                     PRESOLVE_DEFAULT_MASK, 0, "error", false}),
    CaseNameFromWhat());

TEST(PipelineErrors, NameTheRefusedBound) {
  const PipelineReport report = runPipeline(denseLp({{1}}, {-kInf}, {kInf}, {1}, {1e300}, {kInf}),
                                            PresolveSettings{}, PipelineOptions{});
  EXPECT_EQ(report.status, "error");
  EXPECT_NE(report.error.find("column C0 has lower bound"), std::string::npos) << report.error;
}

// `presolve solve` solves the reduced model as Clp solves its own behind
// its presolve: the first dual simplex on column bounds tightened from the
// rows.  On cycle's reduced model (solver preset) that takes about 570
// iterations against 2,200 on the model's own bounds.
TEST(PipelineSolve, TightensTheReducedModelsBounds) {
  const std::string file = std::string(PRESOLVE_TEST_DATA_DIR) + "/netlib/cycle.mps.gz";
  LinearProgram lp;
  if (!loadModel(file, lp)) GTEST_SKIP() << "no model " << file;
  PresolveSettings settings;
  applyPreset("solver", settings);
  const PresolveOutcome out = presolveProblem(lp, settings);
  ASSERT_TRUE(out.hasReducedProblem()) << presolveStatusText(out.status);
  ClpOptions tightened;
  tightened.tightenBounds = true;
  const SolveResult plain = solveWithClp(out.reduced);
  const SolveResult fast = solveWithClp(out.reduced, tightened);
  ASSERT_EQ(plain.status, SolveStatus::kOptimal) << plain.detail;
  ASSERT_EQ(fast.status, SolveStatus::kOptimal) << fast.detail;
  EXPECT_LT(fast.iterations, plain.iterations);
  EXPECT_NEAR(fast.objective, plain.objective, 1e-6 * (1.0 + std::fabs(plain.objective)));
  // The point, duals and basis are those of the reduced model's own bounds.
  EXPECT_TRUE(isOptimalWithinTolerance(checkSolution(out.reduced, fast.solution, false)));
  const LpSolution back = out.postsolver.recover(fast.solution);
  EXPECT_TRUE(isOptimalWithinTolerance(checkSolution(lp, back, false)));

  PipelineOptions options;
  options.referenceSolve = false;
  options.measureWarmStart = false;
  const PipelineReport report = runPipeline(lp, settings, options);
  EXPECT_EQ(report.status, "optimal") << report.error;
  EXPECT_TRUE(report.verified) << toText(report, true);
  EXPECT_EQ(report.solveIterations, fast.iterations);
}

// The sparser subtracts twice E from L (L becomes z + w <= 4): the duals
// kt_pstsol gives back are those of the changed rows.
//   min x + y - z - 2w
//   E: x + 2y = 4
//   L: 2x + 4y + z + w <= 12
//   0 <= x, y, z, w <= 10
LinearProgram sparserLp() {
  LinearProgram lp = denseLp({{1, 2, 0, 0}, {2, 4, 1, 1}}, {4, -kInf}, {4, 12}, {1, 1, -1, -2},
                             {0, 0, 0, 0}, {10, 10, 10, 10});
  lp.name = "sparser";
  return lp;
}

// Runs presolve with the mask, solves the reduced LP, postsolves and
// compares the duals with Clp's on the original (both bases nondegenerate).
void expectExactDuals(const LinearProgram& lp, int mask) {
  PresolveSettings settings;
  settings.passMask = mask;
  const PresolveOutcome outcome = presolveProblem(lp, settings);
  ASSERT_TRUE(outcome.hasReducedProblem()) << presolveStatusText(outcome.status);
  ASSERT_TRUE(outcome.postsolver.recomputesDuals());
  const SolveResult reduced = solveWithClp(outcome.reduced);
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal);
  RecoveryNotes notes;
  const LpSolution original = outcome.postsolver.recover(reduced.solution, &notes);
  EXPECT_TRUE(notes.dualsRecomputed) << notes.dualsNote;
  const CheckReport check = checkSolution(lp, original, false);
  EXPECT_TRUE(isOptimalWithinTolerance(check))
      << "dual " << check.dualInfeasibility << " complementarity " << check.complementarity;
  const SolveResult direct = solveWithClp(lp);
  ASSERT_EQ(direct.status, SolveStatus::kOptimal);
  for (int r = 0; r < lp.numRows; ++r)
    EXPECT_NEAR(original.rowDual[r], direct.solution.rowDual[r], 1e-9) << lp.rowName(r);
  for (int j = 0; j < lp.numCols; ++j)
    EXPECT_NEAR(original.reducedCost[j], direct.solution.reducedCost[j], 1e-9) << lp.colName(j);
}

TEST(SparserDuals, HandBuiltLp) { expectExactDuals(sparserLp(), PRESOLVE_SPARSER); }

TEST(SparserDuals, WithTheDefaultPasses) {
  expectExactDuals(sparserLp(), PRESOLVE_DEFAULT_MASK | PRESOLVE_SPARSER);
}

TEST(SparserDuals, CaseFile) {
  const std::string file = casesDir() + "/sparser_dual.mps";
  LinearProgram lp;
  try {
    lp = readMpsFile(file);
  } catch (const std::exception&) {
    GTEST_SKIP() << "no case file " << file;
  }
  expectExactDuals(lp, PRESOLVE_SPARSER);
  PresolveSettings settings;
  settings.passMask = PRESOLVE_SPARSER;
  const PipelineReport report = runPipeline(lp, settings, PipelineOptions{});
  EXPECT_TRUE(report.verified) << toText(report, true);
  EXPECT_NE(toJson(report, true).find("\"duals_recomputed\":true"), std::string::npos);
}

// The command's reports say that the duals were recomputed.
TEST(SparserDuals, CommandReportsTheRecomputation) {
  const std::string file = casesDir() + "/sparser_dual.mps";
  if (std::FILE* probe = std::fopen(file.c_str(), "r")) {
    std::fclose(probe);
  } else {
    GTEST_SKIP() << "no case file " << file;
  }
  const std::string command =
      std::string("'") + PRESOLVE_CLI_PATH + "' solve '" + file + "' --mask 0x400 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  EXPECT_EQ(pclose(pipe), 0) << out;
  EXPECT_NE(out.find("row duals recomputed from the basis on the original"), std::string::npos)
      << out;
  EXPECT_NE(out.find("verified: yes"), std::string::npos) << out;
}

TEST(SparserDuals, NotRecomputedWithoutTheSparser) {
  const PresolveOutcome outcome = presolveProblem(sparserLp(), PresolveSettings{});
  EXPECT_FALSE(outcome.postsolver.recomputesDuals());
}

// On Netlib brandy with every pass in mode 1 the sparser's wrong duals lead
// postsolve to a basis that is not optimal on the original: the pipeline
// continues from it with Clp and reports the iterations.
TEST(SparserDuals, CleanupFromANonOptimalBasis) {
  const std::string file = std::string(PRESOLVE_TEST_DATA_DIR) + "/netlib/brandy.mps.gz";
  LinearProgram lp;
  if (!loadModel(file, lp)) GTEST_SKIP() << "no model " << file;
  PresolveSettings settings;
  settings.passMask = 0x17FF;
  settings.mode = 1;
  const PipelineReport report = runPipeline(lp, settings, PipelineOptions{});
  EXPECT_TRUE(report.dualsRecomputed) << report.dualsNote;
  EXPECT_GT(report.cleanupIterations, 0);
  EXPECT_TRUE(report.verified) << toText(report, true);
  EXPECT_NE(toText(report, true).find("cleanup on the original from the postsolved basis"),
            std::string::npos);
}

// ------------------------------------------------------------ basis duals

// Dense Gaussian elimination of B^T y = c_B; false when singular.
bool denseBasisDuals(const LinearProgram& lp, const std::vector<char>& colBasic,
                     const std::vector<char>& rowBasic, std::vector<double>& y) {
  const int m = lp.numRows;
  std::vector<std::vector<double>> a;  // one equation per basic item, m unknowns + rhs
  for (int j = 0; j < lp.numCols; ++j) {
    if (!colBasic[j]) continue;
    std::vector<double> eq(m + 1, 0.0);
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) eq[lp.rowIndex[k]] = lp.value[k];
    eq[m] = lp.cost[j];
    a.push_back(eq);
  }
  for (int r = 0; r < m; ++r) {
    if (!rowBasic[r]) continue;
    std::vector<double> eq(m + 1, 0.0);
    eq[r] = 1.0;
    a.push_back(eq);
  }
  for (int k = 0; k < m; ++k) {
    int best = k;
    for (int i = k + 1; i < m; ++i)
      if (std::fabs(a[i][k]) > std::fabs(a[best][k])) best = i;
    if (std::fabs(a[best][k]) < 1e-9) return false;
    std::swap(a[k], a[best]);
    for (int i = 0; i < m; ++i) {
      if (i == k) continue;
      const double f = a[i][k] / a[k][k];
      for (int c = k; c <= m; ++c) a[i][c] -= f * a[k][c];
    }
  }
  y.assign(m, 0.0);
  for (int r = 0; r < m; ++r) y[r] = a[r][m] / a[r][r];
  return true;
}

// A random sparse program with a dense block among its first rows (so that
// both the triangular peeling and the dense nucleus have work) and a random
// basis of m items.
void randomBasis(std::mt19937& rng, LinearProgram& lp, std::vector<char>& colBasic,
                 std::vector<char>& rowBasic) {
  std::uniform_int_distribution<int> size(1, 14);
  const int m = size(rng), n = size(rng) + 2;
  std::uniform_real_distribution<double> value(-3.0, 3.0), unit(0.0, 1.0);
  std::vector<std::vector<double>> rows(m, std::vector<double>(n, 0.0));
  const int block = std::min(m, 4);
  for (int r = 0; r < m; ++r)
    for (int j = 0; j < n; ++j)
      if ((r < block && j < block) || unit(rng) < 0.2) rows[r][j] = value(rng);
  std::vector<double> cost(n);
  for (double& c : cost) c = value(rng);
  lp = denseLp(rows, std::vector<double>(m, -kInf), std::vector<double>(m, 1.0), cost,
               std::vector<double>(n, 0.0), std::vector<double>(n, 1.0));
  std::vector<int> items(n + m);
  for (int i = 0; i < n + m; ++i) items[i] = i;
  std::shuffle(items.begin(), items.end(), rng);
  colBasic.assign(n, 0);
  rowBasic.assign(m, 0);
  for (int t = 0; t < m; ++t) {
    if (items[t] < n)
      colBasic[items[t]] = 1;
    else
      rowBasic[items[t] - n] = 1;
  }
}

TEST(BasisDuals, AgreeWithADenseSolveOnRandomBases) {
  std::mt19937 rng(12345);
  int compared = 0, withNucleus = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    LinearProgram lp;
    std::vector<char> colBasic, rowBasic;
    randomBasis(rng, lp, colBasic, rowBasic);
    std::vector<double> expected;
    const bool nonsingular = denseBasisDuals(lp, colBasic, rowBasic, expected);
    const BasisDualsResult result = basisRowDuals(lp, colBasic, rowBasic);
    if (!nonsingular) {
      // Nearly singular bases may still solve; exactly singular ones must not.
      continue;
    }
    ASSERT_TRUE(result.solved) << "trial " << trial << ": " << result.reason;
    ++compared;
    if (result.nucleusSize > 0) ++withNucleus;
    for (int r = 0; r < lp.numRows; ++r)
      ASSERT_NEAR(result.rowDual[r], expected[r], 1e-7 * (1.0 + std::fabs(expected[r])))
          << "trial " << trial << " row " << r;
    EXPECT_LT(result.residual, 1e-9);
  }
  EXPECT_GT(compared, 400);
  EXPECT_GT(withNucleus, 100);
}

TEST(BasisDuals, GiveUpCleanly) {
  // x0 and x1 have the same column: singular.
  LinearProgram lp =
      denseLp({{1, 1, 1}, {2, 2, 0}}, {-kInf, -kInf}, {1, 1}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1});
  BasisDualsResult result = basisRowDuals(lp, {1, 1, 0}, {0, 0});
  EXPECT_FALSE(result.solved);
  EXPECT_NE(result.reason.find("singular"), std::string::npos) << result.reason;

  result = basisRowDuals(lp, {1, 0, 0}, {0, 0});
  EXPECT_FALSE(result.solved);
  EXPECT_NE(result.reason.find("1 basic items for 2 rows"), std::string::npos) << result.reason;

  // A full 2x2 block has no singleton to peel: it is the nucleus, and with
  // a cap of 1 the solve gives up.
  LinearProgram dense = denseLp({{1, 2}, {3, 1}}, {-kInf, -kInf}, {1, 1}, {1, 1}, {0, 0}, {1, 1});
  result = basisRowDuals(dense, {1, 1}, {0, 0}, 1);
  EXPECT_FALSE(result.solved);
  EXPECT_NE(result.reason.find("nucleus"), std::string::npos) << result.reason;
  result = basisRowDuals(dense, {1, 1}, {0, 0});
  ASSERT_TRUE(result.solved) << result.reason;
  EXPECT_EQ(result.nucleusSize, 2);
  // y with 1 y0 + 3 y1 = 1, 2 y0 + y1 = 1.
  EXPECT_NEAR(result.rowDual[0], 0.4, 1e-12);
  EXPECT_NEAR(result.rowDual[1], 0.2, 1e-12);
}

}  // namespace
}  // namespace presolve::toolkit
