// Verdicts with evidence: "infeasible" only with a Farkas certificate that
// checks out on the program, "unbounded" only with a point the checker
// accepts and a ray that checks out, from the bridge and from the whole
// pipeline (presolve status 3 and 4 included); and the certificate checks
// refusing what proves nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/case_names.h"
#include "tests/e2e/dense_lp.h"
#include "tools/toolkit/checker.h"
#include "tools/toolkit/clp_bridge.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/pipeline.h"
#include "tools/toolkit/presolve_api.h"

namespace presolve::toolkit {
namespace {

constexpr double kInf = kInfinity;

// The generated model on which presolve finds no dual solution and Clp,
// solving the original, called it infeasible: it is unbounded (another
// solver finds objectives below -147.5).  Rows mix entries of 3e9 and 1e-9.
const std::string kSeed269 = [] {
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/')) + "/fixtures/seed269_unbounded_merges_mode0.mps";
}();

// Wide magnitudes in one row: 7e9 x0 - 7e9 x1 + 7e-9 x2 in [-1, 1] with
// min -x0 - x1: unbounded along (1, 1, 0), feasible at 0.
LinearProgram wideUnbounded() {
  return denseLp({{7e9, -7e9, 7e-9}, {1, 0, 7e-9}}, {-1, -kInf}, {1, kInf}, {-1, -1, 0}, {0, 0, 0},
                 {kInf, kInf, 1});
}

// x0 + x1 >= 3 with both in [0, 1]: infeasible, y = (1) proves it.
LinearProgram simpleInfeasible() { return denseLp({{1, 1}}, {3}, {kInf}, {0, 0}, {0, 0}, {1, 1}); }

// Primal infeasible and dual infeasible at once: x0 has cost -1 and no upper
// bound, but the rows cannot hold (x1 + x2 >= 5 with both in [0, 1]).
LinearProgram infeasibleWithUnboundedDirection() {
  return denseLp({{1, 1, 0}, {0, 1, 1}}, {1, 5}, {kInf, kInf}, {-1, 1, 0}, {0, 0, 0}, {kInf, 1, 1});
}

// The same with x0 in no row at all (Clp calls such LPs infeasible).
LinearProgram infeasibleWithEmptyUnboundedColumn() {
  return denseLp({{0, 1, 1}}, {5}, {kInf}, {-1, 0, 0}, {0, 0, 0}, {kInf, 1, 1});
}

// A column singleton whose cost drives it to an infinite bound: presolve
// finds no dual solution, and the rest is feasible.
LinearProgram singletonUnbounded() {
  return denseLp({{1, 1, 0}, {0, 1, 1}}, {1, -kInf}, {kInf, 4}, {-1, 1, 1}, {0, 0, 0},
                 {kInf, kInf, kInf});
}

// Feasible and bounded with wide magnitudes: min x1 with
// 7e9 x0 - 7e9 x1 + 7e-9 x2 = 0, x0 >= 1: optimum 1.
LinearProgram wideOptimal() {
  return denseLp({{7e9, -7e9, 7e-9}}, {0}, {0}, {0, 1, 0}, {1, 0, 0}, {kInf, kInf, 1});
}

// A cost of 1e-15 (what cancellation leaves of -11.673 + 9 * 1.297) on a
// column without lower bound: every ray descends by noise only, and the
// optimum with that cost at 0 is optimal on the program as given.
// x1 in no row, min x0 + 1e-15 x1 with x0 >= 1 and x1 <= 0: optimum 1.
LinearProgram noiseCostEmptyColumn() {
  return denseLp({{1, 0}}, {1}, {kInf}, {1, 1e-15}, {0, -kInf}, {kInf, 0});
}

// x1 in the row: x0 - x1 >= 1 holds all along x1 -> -inf; optimum 0.
LinearProgram noiseCostInRow() {
  return denseLp({{1, -1}}, {1}, {kInf}, {1, 1e-15}, {0, -kInf}, {kInf, kInf});
}

// The same with a cost of 1e-6: small, but a real descent.
LinearProgram smallCostEmptyColumn() {
  return denseLp({{1, 0}}, {1}, {kInf}, {1, -1e-6}, {0, 0}, {kInf, kInf});
}

// No rows at all (what presolve may hand over): min 1e-15 x0, x0 <= 0.
LinearProgram noiseCostWithoutRows() { return denseLp({}, {}, {}, {1e-15}, {-kInf}, {0}); }

void expectEvidence(const LinearProgram& lp, const SolveResult& result) {
  if (result.status == SolveStatus::kInfeasible) {
    std::string why;
    EXPECT_TRUE(verifiesInfeasibility(lp, result.farkas, &why)) << why;
  }
  if (result.status == SolveStatus::kUnbounded) {
    EXPECT_TRUE(checkerAcceptsPoint(lp, result.solution.colValue));
    std::string why;
    EXPECT_TRUE(verifiesRay(lp, result.ray, &why)) << why;
  }
}

struct VerdictCase {
  const char* what;
  std::function<LinearProgram()> build;
  SolveStatus expected;
  int mask;
  int mode;
  bool scaling;
  int presolveStatus;  // expected of presolve, -1: any
};

class Verdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, BridgeGivesTheVerdictWithItsEvidence) {
  const VerdictCase& c = GetParam();
  const LinearProgram lp = c.build();
  const SolveResult result = solveWithClp(lp);
  ASSERT_EQ(result.status, c.expected)
      << "got " << solveStatusText(result.status) << ": " << result.detail;
  expectEvidence(lp, result);
}

TEST_P(Verdicts, PipelineReportsOnlyWhatTheOriginalConfirms) {
  const VerdictCase& c = GetParam();
  const LinearProgram lp = c.build();
  PresolveSettings settings;
  settings.passMask = c.mask;
  settings.mode = c.mode;
  settings.scaling = c.scaling;
  for (const bool reference : {true, false}) {
    PipelineOptions options;
    options.referenceSolve = reference;
    options.measureWarmStart = false;
    const PipelineReport report = runPipeline(lp, settings, options);
    if (c.presolveStatus >= 0) {
      EXPECT_EQ(report.presolveStatus, c.presolveStatus);
    }
    EXPECT_EQ(report.status, solveStatusText(c.expected))
        << (reference ? "with" : "without") << " the reference solve: " << report.error << "\n"
        << toText(report, true);
  }
}

INSTANTIATE_TEST_SUITE_P(
    TinyLps, Verdicts,
    ::testing::Values(
        VerdictCase{"unbounded with entries 7e9 and 7e-9 in a row", wideUnbounded,
                    SolveStatus::kUnbounded, PRESOLVE_DEFAULT_MASK, 0, true, -1},
        VerdictCase{"unbounded with wide magnitudes, no presolve passes", wideUnbounded,
                    SolveStatus::kUnbounded, 0, 0, false, -1},
        VerdictCase{"optimal with wide magnitudes", wideOptimal, SolveStatus::kOptimal,
                    PRESOLVE_DEFAULT_MASK, 0, true, -1},
        VerdictCase{"infeasible, presolve finds it", simpleInfeasible, SolveStatus::kInfeasible,
                    PRESOLVE_DEFAULT_MASK, 0, true, PRESOLVE_STATUS_PRIMAL_INFEASIBLE},
        VerdictCase{"infeasible, the solver finds it", simpleInfeasible, SolveStatus::kInfeasible,
                    0, 0, true, -1},
        VerdictCase{"infeasible and dual infeasible", infeasibleWithUnboundedDirection,
                    SolveStatus::kInfeasible, PRESOLVE_DEFAULT_MASK, 0, true, -1},
        VerdictCase{"infeasible and dual infeasible, no presolve passes",
                    infeasibleWithUnboundedDirection, SolveStatus::kInfeasible, 0, 0, true, -1},
        VerdictCase{"infeasible with an empty unbounded column", infeasibleWithEmptyUnboundedColumn,
                    SolveStatus::kInfeasible, PRESOLVE_DEFAULT_MASK, 0, true, -1},
        VerdictCase{"presolve status 3 on a feasible unbounded model", singletonUnbounded,
                    SolveStatus::kUnbounded, PRESOLVE_DEFAULT_MASK, 0, true,
                    PRESOLVE_STATUS_DUAL_INFEASIBLE},
        VerdictCase{"generated model with presolve status 3 and wide rows",
                    [] { return readMpsFile(kSeed269); }, SolveStatus::kUnbounded, 0x1FF, 0, false,
                    PRESOLVE_STATUS_DUAL_INFEASIBLE},
        VerdictCase{"generated model, default settings", [] { return readMpsFile(kSeed269); },
                    SolveStatus::kUnbounded, PRESOLVE_DEFAULT_MASK, 0, true, -1},
        VerdictCase{"optimal with a noise cost on an empty column unbounded below",
                    noiseCostEmptyColumn, SolveStatus::kOptimal, 0, 0, false, -1},
        VerdictCase{"unbounded with a small real cost on an empty column", smallCostEmptyColumn,
                    SolveStatus::kUnbounded, 0, 0, false, -1},
        VerdictCase{"optimal with a noise cost, no rows", noiseCostWithoutRows,
                    SolveStatus::kOptimal, 0, 0, false, -1},
        VerdictCase{"optimal with a noise cost in a row, default settings", noiseCostInRow,
                    SolveStatus::kOptimal, PRESOLVE_DEFAULT_MASK, 0, true, -1}),
    CaseNameFromWhat());

TEST(Verdicts, GeneratedModelHasTheUnboundedObjectivesAnotherSolverFinds) {
  const LinearProgram lp = readMpsFile(kSeed269);
  const SolveResult result = solveWithClp(lp);
  ASSERT_EQ(result.status, SolveStatus::kUnbounded) << result.detail;
  // Along the ray from the point, the objective passes -147.5 and the point
  // stays one that the checker accepts.
  std::vector<double> x = result.solution.colValue;
  double slope = 0.0;
  for (int j = 0; j < lp.numCols; ++j) slope += lp.cost[j] * result.ray[j];
  ASSERT_LT(slope, 0.0);
  const double step = (objectiveValue(lp, x) + 200.0) / -slope;
  for (int j = 0; j < lp.numCols; ++j) x[j] += std::max(step, 0.0) * result.ray[j];
  EXPECT_LT(objectiveValue(lp, x), -147.5);
  EXPECT_TRUE(checkerAcceptsPoint(lp, x));
}

TEST(Verdicts, FeasibilitySearchKeepsUnboundedModelsFeasible) {
  EXPECT_EQ(findFeasiblePointWithClp(wideUnbounded()), SolveStatus::kOptimal);
  EXPECT_EQ(findFeasiblePointWithClp(readMpsFile(kSeed269)), SolveStatus::kOptimal);
  EXPECT_EQ(findFeasiblePointWithClp(simpleInfeasible()), SolveStatus::kInfeasible);
  EXPECT_EQ(findFeasiblePointWithClp(infeasibleWithEmptyUnboundedColumn()),
            SolveStatus::kInfeasible);
}

struct CertificateCase {
  const char* what;
  std::function<LinearProgram()> build;
  std::vector<double> y;
  bool valid;
};

class FarkasCheck : public ::testing::TestWithParam<CertificateCase> {};

TEST_P(FarkasCheck, AcceptsOnlyProofs) {
  const CertificateCase& c = GetParam();
  std::string why;
  EXPECT_EQ(verifiesInfeasibility(c.build(), c.y, &why), c.valid) << why;
  if (!c.valid) {
    EXPECT_FALSE(why.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, FarkasCheck,
    ::testing::Values(
        CertificateCase{"the proof", simpleInfeasible, {1}, true},
        CertificateCase{"the proof, other sign and scale", simpleInfeasible, {-1e-3}, true},
        CertificateCase{"zero", simpleInfeasible, {0}, false},
        CertificateCase{"wrong length", simpleInfeasible, {1, 0}, false},
        CertificateCase{"not finite", simpleInfeasible, {NAN}, false},
        // y = (0, 1) proves x1 + x2 >= 5 impossible; y = (1, 0) does not.
        CertificateCase{"the proof with a dual infeasible column",
                        infeasibleWithUnboundedDirection,
                        {0, 1},
                        true},
        CertificateCase{"a row that holds", infeasibleWithUnboundedDirection, {1, 0}, false},
        // Row 0 has no upper bound: its multiplier must not ask for one.
        CertificateCase{"the proof plus a multiplier on a row's infinite side",
                        infeasibleWithUnboundedDirection,
                        {-0.5, 1},
                        false},
        // x0 is free and 1e10 x0 >= 0, x0 + x1 >= 5 hold at x0 = 5.  The
        // multiplier 1e-10 on the first row is of the sign of its infinite
        // bound: dropped as noise, it leaves z_0 = -1 on the free column.
        // Ignoring it instead would "prove" infeasibility through the entry
        // 1e10.
        CertificateCase{"noise multiplying a wide entry",
                        [] {
                          return denseLp({{1e10, 0}, {1, 1}}, {0, 5}, {kInf, kInf}, {0, 0},
                                         {-kInf, 0}, {kInf, 1});
                        },
                        {1e-10, -1},
                        false},
        // 1e-9 x0 + x1 >= 1 + 1e-9 holds at x0 = 1, x1 = 1.  y = (1) leaves
        // z_0 = 1e-9 on x0 without upper bound, small enough to pass for
        // noise, but x0 = 1 closes the contradiction of 1e-9.
        CertificateCase{
            "noise on a column without bound that a small value closes",
            [] {
              return denseLp({{1e-9, 1}}, {1 + 1e-9}, {kInf}, {0, 0}, {0, 0}, {kInf, 1});
            },
            {1},
            false},
        CertificateCase{"a feasible model", wideOptimal, {1}, false},
        // x >= 1 + 1e-9 with x <= 1: infeasible by a margin the checker would
        // accept, but infeasible (cplex2 is such a model).
        CertificateCase{"a contradiction below the checker's tolerance",
                        [] { return denseLp({{1}}, {1 + 1e-9}, {kInf}, {0}, {0}, {1}); },
                        {1},
                        true},
        // x >= 1 + 4.4e-16: a contradiction of the size of rounding proves
        // nothing.
        CertificateCase{"a contradiction of rounding size",
                        [] { return denseLp({{1}}, {1 + 4e-16}, {kInf}, {0}, {0}, {1}); },
                        {1},
                        false}),
    CaseNameFromWhat());

struct RayCase {
  const char* what;
  std::function<LinearProgram()> build;
  std::vector<double> d;
  bool valid;
};

class RayCheck : public ::testing::TestWithParam<RayCase> {};

TEST_P(RayCheck, AcceptsOnlyRays) {
  const RayCase& c = GetParam();
  std::string why;
  EXPECT_EQ(verifiesRay(c.build(), c.d, &why), c.valid) << why;
  if (!c.valid) {
    EXPECT_FALSE(why.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rays, RayCheck,
    ::testing::Values(
        RayCase{"the ray", wideUnbounded, {1, 1, 0}, true},
        RayCase{"the ray, scaled", wideUnbounded, {1e-6, 1e-6, 0}, true},
        // 7e9 * 1e-6 = 7e3 of change in a row bounded on both sides.
        RayCase{"off by 1e-6 in a 7e9 row", wideUnbounded, {1, 1 - 1e-6, 0}, false},
        RayCase{"towards a finite bound", wideUnbounded, {1, 1, 1}, false},
        RayCase{"no descent", wideUnbounded, {-1, -1, 0}, false},
        // A free direction without cost whose descent comes from
        // an entry of noise size.
        RayCase{"descent from noise only",
                [] {
                  return denseLp({{1, 0}}, {-kInf}, {0}, {0, -18}, {-kInf, 0}, {kInf, kInf});
                },
                {-1, 4e-13},
                false},
        RayCase{"a column below its lower bound", wideUnbounded, {-1, 0, 0}, false},
        RayCase{"zero", wideUnbounded, {0, 0, 0}, false},
        RayCase{"wrong length", wideUnbounded, {1, 1}, false},
        RayCase{"of a bounded model", wideOptimal, {1, 1, 0}, false}),
    CaseNameFromWhat());

}  // namespace
}  // namespace presolve::toolkit

namespace presolve::toolkit {
namespace {

// A generated model, shrunk: the elimination makes two rows equal up to
// rounding whose sides differ by more, and the duplicate-row check calls
// the feasible model infeasible.  Presolve without the elimination and
// scaling does not, so the API returns that presolve instead.
const std::string kSeed10433 = [] {
  std::string here = __FILE__;
  return here.substr(0, here.find_last_of('/')) +
         "/fixtures/seed10433_elimination_false_infeasible.mps";
}();

TEST(ConfirmedVerdicts, AVerdictThePlainPresolveDoesNotReachIsWithdrawn) {
  const LinearProgram lp = readMpsFile(kSeed10433);
  PresolveSettings raw;
  raw.confirmVerdicts = false;
  EXPECT_EQ(presolveProblem(lp, raw).status, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);

  const PresolveOutcome out = presolveProblem(lp, PresolveSettings());
  ASSERT_EQ(out.status, PRESOLVE_STATUS_DONE);
  EXPECT_EQ(out.verdictWithdrawn, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
  EXPECT_NE(out.messages.back().find("but not without the elimination and scaling"),
            std::string::npos)
      << out.messages.back();
  const PipelineReport report = runPipeline(lp, PresolveSettings(), PipelineOptions());
  EXPECT_TRUE(report.verified) << report.error;
}

// A verdict the plain presolve reaches too stands, with the first run's
// record; a reduction limit leaves the run as the settings make it.
TEST(ConfirmedVerdicts, AVerdictThePlainPresolveReachesStands) {
  const LinearProgram lp = simpleInfeasible();
  const PresolveOutcome out = presolveProblem(lp, PresolveSettings());
  EXPECT_EQ(out.status, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
  EXPECT_EQ(out.verdictWithdrawn, 0);

  PresolveSettings limited;
  limited.maxReductions = 1000;
  const PresolveOutcome raw = presolveProblem(readMpsFile(kSeed10433), limited);
  EXPECT_EQ(raw.status, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
  EXPECT_EQ(raw.verdictWithdrawn, 0);
}

}  // namespace
}  // namespace presolve::toolkit

namespace presolve::toolkit {
namespace {

// 2 x0 + x1 = 0 with x0 in [1, 5] and x1 >= 0 cannot hold.  Eliminating the
// doubleton row carried x1's bound onto x0 as x0 <= 0, crossing x0's own;
// the dual check then fixed x0 at 1 and presolve ended "empty" with
// x1 = -2.  The row stays now, and the verdict is the solver's.
TEST(ConfirmedVerdicts, ADoubletonRowThatCannotHoldIsNotEliminated) {
  LinearProgram lp = denseLp({{-3, -1, 0}, {2, 1, 0}}, {-kInf, 0}, {kInf, 0}, {7.25, 1, -1},
                             {1, 0, -1}, {5, kInf, 1});
  for (const int mask : {0x108, 0x1159, PRESOLVE_DEFAULT_MASK})
    for (const bool integers : {false, true}) {
      lp.isInteger = integers ? std::vector<char>{1, 1, 0} : std::vector<char>{};
      PresolveSettings settings;
      settings.passMask = mask;
      settings.mode = 1;
      const PipelineReport report = runPipeline(lp, settings, PipelineOptions());
      EXPECT_EQ(report.status, "infeasible") << "mask " << mask << ": " << report.error;
      EXPECT_TRUE(report.error.empty()) << "mask " << mask << ": " << report.error;
    }
}

}  // namespace
}  // namespace presolve::toolkit

namespace presolve::toolkit {
namespace {

// x0 + x2/2 = -5 and x0 - 3 x1 + 7.25 x2 = -5 with x0, x1 >= 0 and
// x2 <= -5 cannot hold.  The second row implies x0 >= 0 through x2 <= -5,
// and the first implies x2 <= -5 through x0 >= 0: both columns were taken
// as implied free at once, each on the strength of the other's bound, and
// presolve ended "everything removed" with x0 = -5.  A column declared
// implied free no longer lends its bounds now, so one of the two keeps its
// bound and the verdict is the solver's.
TEST(ConfirmedVerdicts, TwoColumnsDoNotImplyEachOtherFree) {
  LinearProgram lp = denseLp({{1, 0, 0.5}, {1, -3, 7.25}}, {-5, -5}, {-5, -5}, {0, -1, 7.25},
                             {0, 0, -kInf}, {kInf, kInf, -5});
  for (const int mask : {0x112b, PRESOLVE_DEFAULT_MASK, 0x17ff})
    for (const int mode : {0, 1})
      for (const bool scaling : {false, true}) {
        PresolveSettings settings;
        settings.passMask = mask;
        settings.mode = mode;
        settings.scaling = scaling;
        const PipelineReport report = runPipeline(lp, settings, PipelineOptions());
        EXPECT_EQ(report.status, "infeasible") << "mask " << mask << " mode " << mode << " scaling "
                                               << scaling << ": " << report.error;
      }
}

}  // namespace
}  // namespace presolve::toolkit

namespace presolve::toolkit {
namespace {

// Integer columns get implied bounds rounded inwards with a slack for
// rounding.  A slack relative to the bound reached whole units near 3e8 and
// moved the bound past integers: the doubleton row's transfer gave x0 >=
// -333333337 instead of -333333334 (x1 then came back as 11, outside
// [-1, 2]), and the row singleton 3 x0 <= 999999999 gave x0 <= 333333336.
// Both optima are integral, so rounding must not move them.
TEST(ConfirmedVerdicts, IntegerBoundsAtLargeMagnitudesRoundToTheRightInteger) {
  struct Case {
    const char* name;
    LinearProgram lp;
    double objective;
  };
  const Case cases[] = {
      {"doubleton row", denseLp({{-3, -1}}, {1e9}, {1e9}, {4, -100}, {-kInf, -1}, {0, 2}),
       4.0 * -333333334.0 - 200.0},
      {"row singleton",
       denseLp({{3, 0}, {1, 1}}, {-kInf, 0}, {999999999, kInf}, {-1, 1}, {0, 0}, {kInf, kInf}),
       -333333333.0},
  };
  for (const Case& c : cases)
    for (const int mask : {0x1730, PRESOLVE_DEFAULT_MASK, 0x17ff})
      for (const int mode : {0, 1}) {
        LinearProgram lp = c.lp;
        lp.isInteger.assign(static_cast<size_t>(lp.numCols), 1);
        PresolveSettings settings;
        settings.passMask = mask;
        settings.mode = mode;
        settings.scaling = false;
        const PipelineReport report = runPipeline(lp, settings, PipelineOptions());
        EXPECT_TRUE(report.verified)
            << c.name << " mask " << mask << " mode " << mode << ": " << report.error;
        EXPECT_NEAR(report.objective, c.objective, 1e-9 * std::fabs(c.objective))
            << c.name << " mask " << mask << " mode " << mode;
      }
}

}  // namespace
}  // namespace presolve::toolkit

namespace presolve::toolkit {
namespace {

// 4 x0 + x1 / 2 = 10 with integer x0 <= 2 and x1 in [5, 10]: the transfer
// gives x0 in [1.25, 1.875], which rounds to [2, 1].  The crossing was
// checked before the rounding, so the row went, the dual check fixed x0 at
// 1 and presolve ended "everything removed" with x1 = 12.  The row stays
// now; the LP relaxation solves to its optimum through the reduced LP.
TEST(ConfirmedVerdicts, AnIntegerTransferWithNoIntegerBetweenItsBoundsKeepsTheRow) {
  LinearProgram lp = denseLp({{1, 0, 0.5}, {4, 0.5, 0}}, {-kInf, 10}, {10, 10}, {1, 0.5, 1},
                             {-kInf, 5, -1}, {2, 10, 10});
  lp.isInteger = {1, 1, 1};
  PresolveSettings settings;
  settings.passMask = 0x109;
  settings.mode = 1;
  const PipelineReport report = runPipeline(lp, settings, PipelineOptions());
  EXPECT_TRUE(report.verified) << report.error;
  EXPECT_NEAR(report.objective, 3.375, 1e-9);
}

}  // namespace
}  // namespace presolve::toolkit
