// The C++ API: rejection of invalid input with its message, the reduced LP
// and its maps, and postsolve back to original units.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "tests/e2e/test_models.h"
#include "tools/toolkit/checker.h"
#include "tools/toolkit/clp_bridge.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/pipeline.h"
#include "tools/toolkit/presolve_api.h"

namespace presolve::toolkit {
namespace {

// minimise x0 + 2 x1 + 3 x2
//   r0: x0 + x1       >= 2
//   r1:      x1 + x2  <= 4
//   r2: x0 +      x2  in [1, 10]
//   0 <= x0 <= 4, 0 <= x1 <= 4, x2 = 1 (fixed)
LinearProgram smallLp() {
  LinearProgram lp;
  lp.name = "small";
  lp.numRows = 3;
  lp.numCols = 3;
  // Two entries per column, so column j owns positions 2j and 2j + 1 of rowIndex and value. The
  // rejection cases below rely on this layout: rowIndex[3] is the second entry of column 1,
  // value[4] the first of column 2, in row 1.
  lp.colStart = {0, 2, 4, 6};
  lp.rowIndex = {0, 2, 0, 1, 1, 2};
  lp.value = {1, 1, 1, 1, 1, 1};
  lp.colLower = {0, 0, 1};
  lp.colUpper = {4, 4, 1};
  lp.cost = {1, 2, 3};
  lp.rowLower = {2, -kInfinity, 1};
  lp.rowUpper = {kInfinity, 4, 10};
  // A nonzero offset makes a lost or doubly counted offset visible: it is part of the expected 3.5
  // of the reduced LP and 5.5 of the round trip.
  lp.objOffset = 0.5;
  return lp;
}

// One way to break a valid input: spoil changes a fresh smallLp() or default settings, and message
// is the whole text the exception must carry, not a part of it. The text in what is used to
// describe a case that was wrongly accepted.
struct RejectionCase {
  const char* what;
  std::function<void(LinearProgram&, PresolveSettings&)> spoil;
  const char* message;
};

class Rejection : public ::testing::TestWithParam<RejectionCase> {};

// The callback is installed before spoil runs and must stay silent: a line from it would mean that
// presolve had started on input it should have refused. An exception of another type is not caught
// here and fails the test through gtest.
TEST_P(Rejection, IsReportedBeforeTheLibraryRuns) {
  LinearProgram lp = smallLp();
  PresolveSettings settings;
  bool libraryTalked = false;
  settings.onMessage = [&libraryTalked](const char*) { libraryTalked = true; };
  GetParam().spoil(lp, settings);
  try {
    presolveProblem(lp, settings);
    FAIL() << "accepted: " << GetParam().what;
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), GetParam().message);
  }
  EXPECT_FALSE(libraryTalked);
}

// NaN compares false with everything, so a test such as lower > upper lets it through; the cases
// using it need a check of their own.
const double kNaN = std::nan("");

// smallLp() sets no names, so the expected messages use C and R with the 0-based index. No name
// generator is given, so gtest numbers the cases by position, and inserting one in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    InvalidInput, Rejection,
    ::testing::Values(
        RejectionCase{"row index out of range",
                      [](LinearProgram& lp, PresolveSettings&) { lp.rowIndex[3] = 3; },
                      "column C1 has row index 3 out of range 0..2"},
        RejectionCase{"negative row index",
                      [](LinearProgram& lp, PresolveSettings&) { lp.rowIndex[0] = -1; },
                      "column C0 has row index -1 out of range 0..2"},
        RejectionCase{"NaN coefficient",
                      [](LinearProgram& lp, PresolveSettings&) { lp.value[4] = kNaN; },
                      "column C2 has a non-finite coefficient in row R1"},
        RejectionCase{"NaN cost", [](LinearProgram& lp, PresolveSettings&) { lp.cost[1] = kNaN; },
                      "column C1 has a non-finite cost"},
        RejectionCase{"NaN bound",
                      [](LinearProgram& lp, PresolveSettings&) { lp.rowUpper[2] = kNaN; },
                      "row R2 has a NaN bound"},
        RejectionCase{"lower above upper",
                      [](LinearProgram& lp, PresolveSettings&) { lp.colLower[0] = 5; },
                      "column C0 has lower bound 5 above upper bound 4"},
        RejectionCase{"row lower above upper",
                      [](LinearProgram& lp, PresolveSettings&) { lp.rowLower[2] = 11; },
                      "row R2 has lower bound 11 above upper bound 10"},
        RejectionCase{"lower bound +infinity",
                      [](LinearProgram& lp, PresolveSettings&) {
                        // Both bounds move together: with the upper bound left at 4 the column
                        // would also have its lower bound above its upper one, and the case would
                        // no longer single out the infinite lower bound.
                        lp.colLower[1] = kInfinity;
                        lp.colUpper[1] = kInfinity;
                      },
                      "column C1 has lower bound +infinity"},
        RejectionCase{"upper bound -infinity",
                      [](LinearProgram& lp, PresolveSettings&) { lp.rowUpper[1] = -kInfinity; },
                      "row R1 has upper bound -infinity"},
        RejectionCase{"cost length",
                      [](LinearProgram& lp, PresolveSettings&) { lp.cost.pop_back(); },
                      "cost has 2 entries, expected 3"},
        RejectionCase{"row bound length",
                      [](LinearProgram& lp, PresolveSettings&) { lp.rowLower.push_back(0); },
                      "rowLower has 4 entries, expected 3"},
        RejectionCase{"value length",
                      [](LinearProgram& lp, PresolveSettings&) { lp.value.pop_back(); },
                      "rowIndex has 6 entries but value has 5"},
        RejectionCase{"column starts end",
                      [](LinearProgram& lp, PresolveSettings&) { lp.colStart[3] = 5; },
                      "colStart[numCols] is 5 but the matrix has 6 entries"},
        RejectionCase{"column starts decrease",
                      [](LinearProgram& lp, PresolveSettings&) { lp.colStart[1] = 5; },
                      "colStart decreases at column C1"},
        RejectionCase{"repeated entry",
                      [](LinearProgram& lp, PresolveSettings&) { lp.rowIndex[1] = 0; },
                      "column C0 has two entries in row R0"},
        RejectionCase{"names length",
                      [](LinearProgram& lp, PresolveSettings&) { lp.colNames = {"a"}; },
                      "colNames has 1 entries, expected 3"},
        RejectionCase{"infinite offset",
                      [](LinearProgram& lp, PresolveSettings&) { lp.objOffset = kInfinity; },
                      "objective offset is not finite"},
        RejectionCase{"presolve mode", [](LinearProgram&, PresolveSettings& s) { s.mode = 3; },
                      "presolve mode must be 0, 1 or 2, got 3"},
        RejectionCase{"negative pass mask",
                      [](LinearProgram&, PresolveSettings& s) { s.passMask = -1; },
                      "pass mask -1 has bits that name no pass (the passes are bits of 0x17ff)"},
        RejectionCase{"pass mask bit of no pass",
                      [](LinearProgram&, PresolveSettings& s) { s.passMask = 0x800; },
                      "pass mask 2048 has bits that name no pass (the passes are bits of 0x17ff)"},
        RejectionCase{"big bound", [](LinearProgram&, PresolveSettings& s) { s.bigBound = -1; },
                      "big bound must be positive and at most 1e150, got -1.000000"},
        RejectionCase{"aggregator room too small",
                      [](LinearProgram&, PresolveSettings& s) { s.aggregatorRoom = 1; },
                      "aggregator room must be between 2 and 64 times the nonzeros, got 1"},
        RejectionCase{"negative fill limit",
                      [](LinearProgram&, PresolveSettings& s) { s.eliminationFillLimit = -1; },
                      "elimination fill limit must be finite and not negative, got -1.000000"},
        RejectionCase{"aggregator room too large",
                      [](LinearProgram&, PresolveSettings& s) { s.aggregatorRoom = 65; },
                      "aggregator room must be between 2 and 64 times the nonzeros, got 65"}));

// The preset fields are first given values of the test's own, so that the comparison with a fresh
// PresolveSettings shows that applyPreset writes them. bigBound goes the other way: it must keep
// the caller's 1e20.
TEST(Presets, StartFromTheLibraryDefaultsAndRejectUnknownNames) {
  const PresolveSettings defaults;
  PresolveSettings s;
  s.passMask = 0x1;
  s.mode = 2;
  s.scaling = false;
  s.aggregatorRoom = 10;
  s.bigBound = 1e20;  // not a field that presets set
  applyPreset("library", s);
  EXPECT_EQ(s.passMask, defaults.passMask);
  EXPECT_EQ(s.mode, defaults.mode);
  EXPECT_EQ(s.scaling, defaults.scaling);
  EXPECT_EQ(s.aggregatorRoom, defaults.aggregatorRoom);
  EXPECT_EQ(s.bigBound, 1e20);
  // Going through presetNames() covers a newly added preset without a change here; its settings
  // must also pass the input checks of presolveProblem, not just be known by name.
  for (const std::string& name : presetNames()) {
    PresolveSettings p;
    EXPECT_NO_THROW(applyPreset(name, p)) << name;
    EXPECT_NO_THROW(presolveProblem(smallLp(), p)) << name;
  }
  // Mode 2 serves as a marker: after the exception it must still be there, so a failed applyPreset
  // leaves the caller's mode as it was.
  PresolveSettings untouched;
  untouched.mode = 2;
  try {
    applyPreset("fastest", untouched);
    FAIL() << "unknown preset accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "unknown preset 'fastest' (known: library, solver, extended)");
  }
  EXPECT_EQ(untouched.mode, 2);
}

// The aggregator's room: with the least room (3 times the nonzeros) its
// second call finds the first call's fill-in and parked entries and skips
// itself; with more room it runs, and the result still verifies.
TEST(AggregatorRoom, MoreRoomLetsTheSecondCallRunAndStillVerifies) {
  const std::string file = std::string(PRESOLVE_TEST_DATA_DIR) + "/netlib/scorpion.mps.gz";
  LinearProgram lp;
  if (!loadModel(file, lp)) GTEST_SKIP() << "no model " << file;
  // The skip is recognised by the library's message text, so rewording that line makes this return
  // false and breaks the test's first expectation.
  auto skips = [](const PresolveOutcome& out) {
    for (const std::string& line : out.messages)
      if (line.find("Aggregator skipped due to memory limit") != std::string::npos) return true;
    return false;
  };
  PresolveSettings tight;
  // The sparser is left out because the rows it changes leave no record from which postsolve could
  // give their duals back, and this test needs a verified solution.
  tight.passMask = 0x17FF & ~PRESOLVE_SPARSER;
  tight.mode = 1;
  // A copy that differs in the room alone, so that differences between the two outcomes can be put
  // down to it.
  PresolveSettings roomy = tight;
  roomy.aggregatorRoom = 8;
  const PresolveOutcome a = presolveProblem(lp, tight);
  ASSERT_TRUE(a.hasReducedProblem());
  EXPECT_TRUE(skips(a));
  PresolveOutcome b;
  // The pipeline also hands out its presolve outcome through the last argument, which saves a
  // second presolve to look at the messages and array size.
  const PipelineReport report = runPipeline(lp, roomy, PipelineOptions{}, &b);
  EXPECT_FALSE(skips(b));
  EXPECT_GT(b.arrayBytes, a.arrayBytes);
  // The second call has to pay off: the roomier run must end with strictly fewer nonzeros, not
  // merely run without the skip message.
  EXPECT_LT(report.reducedNnz, a.reduced.numNonzeros());
  EXPECT_TRUE(report.verified) << toText(report, true);
}

TEST(PassFlags, MaskRoundTripsAndDefaultsMatchTheLibrary) {
  EXPECT_EQ(PassFlags().toMask(), PRESOLVE_DEFAULT_MASK);
  // The masks cover no bit, the full set, single bits and a mixture. 0x17FF is bits 0 to 10 and
  // bit 12; bit 11 names no pass, which is why the rejection case above uses 0x800. 0x3A5 sets
  // bits 0, 2, 5, 7, 8 and 9.
  for (int mask : {0, 0x17FF, 0x1, 0x80, 0x1000, 0x3A5})
    EXPECT_EQ(PassFlags::fromMask(mask).toMask(), mask);
}

TEST(Presolve, ReducedLpFoldsShiftsAndMapsBack) {
  LinearProgram lp = smallLp();
  PresolveSettings settings;
  settings.passMask = 0;  // the driver alone: fixes x2, keeps every row
  // Without scaling the reduced numbers stay in original units and can be compared with values
  // worked out by hand.
  settings.scaling = false;
  const PresolveOutcome out = presolveProblem(lp, settings);
  ASSERT_EQ(out.status, PRESOLVE_STATUS_DONE);
  EXPECT_FALSE(out.messages.empty());
  // x2 fixed at 1 leaves; its entries move into the row bounds.
  EXPECT_EQ(out.reducedColToOriginal, (std::vector<int>{0, 1}));
  EXPECT_EQ(out.reducedRowToOriginal, (std::vector<int>{0, 1, 2}));
  const LinearProgram& red = out.reduced;
  EXPECT_EQ(red.numCols, 2);
  EXPECT_EQ(red.numRows, 3);
  // The fixed column's cost moves into the offset: 0.5 + 3 * 1 = 3.5.
  EXPECT_DOUBLE_EQ(red.objOffset, 3.5);
  // x2 has no entry in r0, so its lower side stays 2. In r1 the upper side becomes 4 - 1 = 3, and
  // in r2 the range [1, 10] becomes [0, 9]. Infinite sides must stay exactly infinite, whatever is
  // subtracted.
  EXPECT_EQ(red.rowLower[0], 2);
  EXPECT_EQ(red.rowUpper[0], kInfinity);
  EXPECT_EQ(red.rowLower[1], -kInfinity);
  EXPECT_DOUBLE_EQ(red.rowUpper[1], 3);
  EXPECT_DOUBLE_EQ(red.rowLower[2], 0);
  EXPECT_DOUBLE_EQ(red.rowUpper[2], 9);
  // Six entries less the two of x2.
  EXPECT_EQ(red.numNonzeros(), 4);
}

TEST(Presolve, PostsolveRejectsWrongLengthsAndNaN) {
  const PresolveOutcome out = presolveProblem(smallLp(), PresolveSettings());
  ASSERT_TRUE(out.postsolver.valid());
  const int cols = out.reduced.numCols, rows = out.reduced.numRows;
  // The solution is spoiled in one respect at a time and repaired before the next check, so that
  // an exception can be traced to the fault under test: first one dual too many, then a NaN value,
  // then half a basis.
  LpSolution s;
  s.colValue.assign(cols, 0.0);
  s.reducedCost.assign(cols, 0.0);
  s.rowDual.assign(rows + 1, 0.0);
  EXPECT_THROW(out.postsolver.recover(s), std::invalid_argument);
  s.rowDual.assign(rows, 0.0);
  // With the default settings presolve may leave no column at all, and then there is no value to
  // spoil.
  if (cols > 0) {
    s.colValue[0] = std::nan("");
    EXPECT_THROW(out.postsolver.recover(s), std::invalid_argument);
    s.colValue[0] = 0.0;
  }
  s.colBasic.assign(cols, 0);  // row part missing
  EXPECT_THROW(out.postsolver.recover(s), std::invalid_argument);
}

// A default-constructed outcome stands for a presolve that left nothing to solve. EXPECT_THROW
// also accepts derived types, so std::invalid_argument, which derives from std::logic_error, would
// pass here too.
TEST(Presolve, NoReducedProblemMeansNoPostsolver) {
  const PresolveOutcome out;
  EXPECT_FALSE(out.postsolver.valid());
  EXPECT_THROW(out.postsolver.recover(LpSolution()), std::logic_error);
}

// The whole round trip on a tiny LP, in each configuration.
class RoundTrip : public ::testing::TestWithParam<int> {};

// Parameter 0 runs the default settings, 1 all passes in mode 1, and 2 the defaults without
// scaling. The path is presolve, Clp on the reduced LP, recover, then a check against the
// untouched original, so an error in any of these steps shows up in original units.
TEST_P(RoundTrip, SolvesAndVerifiesOnTheOriginal) {
  const LinearProgram lp = smallLp();
  PresolveSettings settings;
  settings.scaling = GetParam() != 2;
  if (GetParam() == 1) {
    settings.passMask = 0x17FF;
    settings.mode = 1;
  }
  const PresolveOutcome out = presolveProblem(lp, settings);
  ASSERT_TRUE(out.hasReducedProblem());
  const SolveResult reduced = solveWithClp(out.reduced);
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal);
  const LpSolution original = out.postsolver.recover(reduced.solution);
  const CheckReport check = checkSolution(lp, original);
  EXPECT_TRUE(isOptimalWithinTolerance(check))
      << check.primalInfeasibility << " " << check.dualInfeasibility << " "
      << check.complementarity;
  // min x0 + 2 x1 with x0 + x1 >= 2: x0 = 2, x1 = 0; plus 3 x2 = 3 and the offset.
  EXPECT_NEAR(check.objective, 2.0 + 3.0 + 0.5, 1e-9);
  // x2 is fixed by its bounds, so its value has to come back from postsolve even where the reduced
  // LP no longer holds the column.
  EXPECT_NEAR(original.colValue[2], 1.0, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Configurations, RoundTrip, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace presolve::toolkit

namespace presolve::toolkit {
namespace {

TEST(Postsolve, WithoutBasisOneIsDerivedAndTheSolutionStillVerifies) {
  const LinearProgram lp = smallLp();
  const PresolveOutcome out = presolveProblem(lp, PresolveSettings());
  ASSERT_TRUE(out.hasReducedProblem());
  SolveResult reduced = solveWithClp(out.reduced);
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal);
  // Both halves of the basis are cleared: a column part without its row part is refused, as
  // PostsolveRejectsWrongLengthsAndNaN checks.
  reduced.solution.colBasic.clear();
  reduced.solution.rowBasic.clear();
  const LpSolution original = out.postsolver.recover(reduced.solution);
  // The derived basis has the original's size, 3 columns and 3 rows, not that of the reduced LP.
  EXPECT_EQ(original.colBasic.size(), 3u);
  EXPECT_EQ(original.rowBasic.size(), 3u);
  EXPECT_TRUE(isOptimalWithinTolerance(checkSolution(lp, original, false)));
}

// min x  s.t.  r0: x >= 1 (a singleton row), 0 <= x <= 10: in mode 1 the
// row becomes a bound and leaves, so the reduced LP has no row (it may have
// no column either); the postsolved answer is x = 1 with dual 1 on r0.
TEST(Postsolve, AProblemPresolveEmptiesOfRowsComesBackWhole) {
  LinearProgram lp;
  lp.numRows = 1;
  lp.numCols = 1;
  lp.colStart = {0, 1};
  lp.rowIndex = {0};
  lp.value = {1};
  lp.colLower = {0};
  lp.colUpper = {10};
  lp.cost = {1};
  lp.rowLower = {1};
  lp.rowUpper = {kInfinity};
  PresolveSettings settings;
  settings.mode = 1;
  const PresolveOutcome out = presolveProblem(lp, settings);
  ASSERT_TRUE(out.hasReducedProblem()) << out.status;
  EXPECT_EQ(out.reduced.numRows, 0);
  // An LP without rows, and perhaps without columns, must still come back from the solver as
  // optimal, or there would be nothing to recover from.
  const SolveResult reduced = solveWithClp(out.reduced);
  ASSERT_EQ(reduced.status, SolveStatus::kOptimal);
  const LpSolution original = out.postsolver.recover(reduced.solution);
  const CheckReport check = checkSolution(lp, original);
  EXPECT_TRUE(isOptimalWithinTolerance(check));
  EXPECT_NEAR(original.colValue[0], 1.0, 1e-12);
  // The dual follows from x = 1 lying strictly between its bounds 0 and 10: its reduced cost 1 - 1
  // * y must then be 0, so y = 1.
  EXPECT_NEAR(original.rowDual[0], 1.0, 1e-12);
  // One row means one basic variable. Zero warm start iterations mean that the recovered basis is
  // already optimal for the original, not merely of the right size.
  EXPECT_EQ(check.basicCount, 1);
  EXPECT_EQ(check.warmStartIterations, 0);
}

// The elimination's fill-in limit, on Kennington cre-a, where the
// elimination creates about seven new nonzeros per eliminated variable: over
// the limit the presolve runs again without it, and that result verifies;
// under the limit nothing changes.
TEST(EliminationFillLimit, WithdrawsAnEliminationThatFillsInAndStillVerifies) {
  const std::string file = std::string(PRESOLVE_TEST_DATA_DIR) + "/kennington/cre-a.mps.gz";
  LinearProgram lp;
  if (!loadModel(file, lp)) GTEST_SKIP() << "no model " << file;
  // Looks for the library's own line about eliminated rows and columns, so it tells what the
  // messages report; the counters eliminated and fillIn are checked separately.
  auto eliminates = [](const PresolveOutcome& out) {
    for (const std::string& line : out.messages)
      if (line.find("row/cols eliminated") != std::string::npos) return true;
    return false;
  };
  PresolveSettings plain;
  plain.mode = 1;
  plain.scaling = false;
  const PresolveOutcome without = presolveProblem(lp, plain);
  ASSERT_TRUE(without.hasReducedProblem());
  EXPECT_FALSE(without.eliminationWithdrawn);
  EXPECT_TRUE(eliminates(without));
  // Guards the division below, which needs at least one eliminated variable.
  ASSERT_GT(without.eliminated, 0);
  // The limits are derived from the measured ratio rather than written as constants, so the test
  // keeps its meaning if the ratio shifts. At 7 new nonzeros per elimination the loose limit would
  // be 8 and the strict one 3.5.
  const double perElimination = static_cast<double>(without.fillIn) / without.eliminated;

  PresolveSettings loose = plain;
  loose.eliminationFillLimit = perElimination + 1.0;
  std::vector<std::string> live;
  loose.onMessage = [&live](const char* line) { live.emplace_back(line); };
  const PresolveOutcome kept = presolveProblem(lp, loose);
  EXPECT_FALSE(kept.eliminationWithdrawn);
  // The callback must deliver the same lines in the same order as the outcome stores them, also
  // when a limit is set but not exceeded.
  EXPECT_EQ(live, kept.messages);
  EXPECT_EQ(kept.reduced.value, without.reduced.value);

  PresolveSettings strict = plain;
  strict.eliminationFillLimit = perElimination / 2.0;
  PresolveOutcome withdrawn;
  const PipelineReport report = runPipeline(lp, strict, PipelineOptions{}, &withdrawn);
  EXPECT_TRUE(withdrawn.eliminationWithdrawn);
  EXPECT_FALSE(eliminates(withdrawn));
  // The counters still describe the elimination that was tried, although its lines and its effect
  // are gone; a caller can thus see why it was withdrawn.
  EXPECT_EQ(withdrawn.eliminated, without.eliminated);
  EXPECT_EQ(withdrawn.fillIn, without.fillIn);
  EXPECT_TRUE(report.verified) << toText(report, true);
}

// The limit is judged inside the library call, which then goes on from the
// arrays as they were before the elimination: its outcome must be exactly
// that of the presolve with the elimination left out of the mask (reduced
// LP, maps, lines and what postsolve makes of a solution), in both modes
// the presets use and with the scaling at the end.
TEST(EliminationFillLimit, WithdrawnInsideTheCallIsThePresolveWithoutIt) {
  struct Case {
    const char* file;
    int mode;
    bool scaling;
  };
  const Case cases[] = {{"netlib/25fv47.mps.gz", 1, false},
                        {"netlib/degen3.mps.gz", 0, true},
                        {"netlib/pilot.mps.gz", 1, true},
                        {"kennington/cre-a.mps.gz", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = std::string(PRESOLVE_TEST_DATA_DIR) + "/" + c.file;
    LinearProgram lp;
    // GTEST_SKIP returns from the whole test, so the first model that cannot be read also ends the
    // loop for the entries after it.
    if (!loadModel(file, lp)) GTEST_SKIP() << "no model " << file;
    PresolveSettings limited;
    limited.mode = c.mode;
    limited.scaling = c.scaling;
    limited.aggregatorRoom = 6;
    // At a limit of 1 the elimination is withdrawn when it creates more than one new nonzero per
    // eliminated variable, which is what fillIn > eliminated confirms below.
    limited.eliminationFillLimit = 1.0;
    // Copied before the callback is installed, so the comparison run adds nothing to live.
    // Otherwise it differs only in the limit and in the elimination bit of the mask.
    PresolveSettings off = limited;
    off.eliminationFillLimit = 0.0;
    off.passMask &= ~PRESOLVE_ELIMINATION;
    // The host's live callback sees the lines the outcome keeps, not those
    // of the elimination taken back.
    std::vector<std::string> live;
    limited.onMessage = [&live](const char* line) { live.emplace_back(line); };
    const PresolveOutcome withdrawn = presolveProblem(lp, limited);
    const PresolveOutcome without = presolveProblem(lp, off);
    EXPECT_EQ(live, withdrawn.messages);
    // Checked first, because without a withdrawal the comparisons below would set two different
    // presolves against each other.
    ASSERT_TRUE(withdrawn.eliminationWithdrawn);
    EXPECT_GT(withdrawn.fillIn, withdrawn.eliminated);
    ASSERT_TRUE(withdrawn.hasReducedProblem());
    ASSERT_EQ(withdrawn.status, without.status);
    EXPECT_EQ(withdrawn.messages, without.messages);
    EXPECT_EQ(withdrawn.reducedColToOriginal, without.reducedColToOriginal);
    EXPECT_EQ(withdrawn.reducedRowToOriginal, without.reducedRowToOriginal);
    const LinearProgram& a = withdrawn.reduced;
    const LinearProgram& b = without.reduced;
    // The comparisons are exact, without a tolerance: going on from the restored arrays must
    // repeat the same arithmetic, so even a difference in the last digit means that something of
    // the elimination was left behind.
    EXPECT_EQ(a.colStart, b.colStart);
    EXPECT_EQ(a.rowIndex, b.rowIndex);
    EXPECT_EQ(a.value, b.value);
    EXPECT_EQ(a.cost, b.cost);
    EXPECT_EQ(a.colLower, b.colLower);
    EXPECT_EQ(a.colUpper, b.colUpper);
    EXPECT_EQ(a.rowLower, b.rowLower);
    EXPECT_EQ(a.rowUpper, b.rowUpper);
    EXPECT_EQ(a.objOffset, b.objOffset);
    // A made-up solution of the reduced LP goes through every postsolve rule.
    LpSolution made;
    // The solution need be neither feasible nor optimal, since the two recovered results are
    // compared with each other only. Reduced costs cycle through -0.5, -0.25, 0, 0.25, 0.5 and row
    // duals through -0.5, 0, 0.5, so both signs and zero occur once there are enough columns and
    // rows.
    for (int j = 0; j < a.numCols; ++j) {
      made.colValue.push_back(std::isfinite(a.colLower[j]) ? a.colLower[j] : 0.0);
      made.reducedCost.push_back(0.25 * (j % 5) - 0.5);
    }
    for (int r = 0; r < a.numRows; ++r) made.rowDual.push_back(0.5 * (r % 3) - 0.5);
    // No basis is supplied, so both postsolvers derive one, and the last two comparisons check
    // that they derive the same.
    const LpSolution x = withdrawn.postsolver.recover(made);
    const LpSolution y = without.postsolver.recover(made);
    EXPECT_EQ(x.colValue, y.colValue);
    EXPECT_EQ(x.rowDual, y.rowDual);
    EXPECT_EQ(x.reducedCost, y.reducedCost);
    EXPECT_EQ(x.colBasic, y.colBasic);
    EXPECT_EQ(x.rowBasic, y.rowBasic);
  }
}

}  // namespace
}  // namespace presolve::toolkit
