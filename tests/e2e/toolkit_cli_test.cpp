// The presolve command line: JSON on standard output only, library lines and
// progress on standard error, the reduced LP written as MPS, errors with
// nonzero exit codes; every malformed option refused with a message naming
// it; named passes; --version; standard input; the exit codes of solve; the
// JSON objects parsed back; the progress lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "presolve/presolve.h"
#include "tools/cli/progress.h"
#include "tools/toolkit/command_line.h"
#include "tools/toolkit/json_report.h"
#include "tools/toolkit/mps_io.h"

namespace presolve::toolkit {
namespace {

struct CliRun {
  int exitCode = -1;
  std::string out, err;
  std::vector<std::string> outLines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
  }
};

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program with `arguments` (shell words); `input` is what its
// standard input reads (a file, or /dev/null).
CliRun runCli(const std::string& arguments, const std::string& input = "/dev/null") {
  char dir[] = "/tmp/presolve_cli_XXXXXX";
  const std::string tmp = mkdtemp(dir);
  const std::string command = std::string("'") + PRESOLVE_CLI_PATH + "' " + arguments + " <'" +
                              input + "' >'" + tmp + "/out' 2>'" + tmp + "/err'";
  CliRun run;
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = slurp(tmp + "/out");
  run.err = slurp(tmp + "/err");
  std::system(("rm -rf '" + tmp + "'").c_str());
  return run;
}

const std::string kExample = std::string(PRESOLVE_EXAMPLES_DIR) + "/workshop.mps";

bool hasField(const std::string& json, const std::string& field) {
  return json.find("\"" + field + "\":") != std::string::npos;
}

TEST(Cli, SolveJsonIsOneLineWithEveryFieldAndVerifiesTheExample) {
  const CliRun run = runCli("solve '" + kExample + "' --json");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = run.outLines();
  ASSERT_EQ(lines.size(), 1u) << run.out;
  const std::string& json = lines[0];
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.back(), '}');
  for (const char* field : {"problem",
                            "rows",
                            "cols",
                            "nnz",
                            "presolve_status",
                            "reduced_rows",
                            "reduced_cols",
                            "reduced_nnz",
                            "presolve_seconds",
                            "status",
                            "objective",
                            "reference_objective",
                            "solve_seconds",
                            "postsolve_seconds",
                            "primal_infeasibility",
                            "dual_infeasibility",
                            "complementarity",
                            "basic_count",
                            "warm_start_iterations",
                            "verified"})
    EXPECT_TRUE(hasField(json, field)) << field;
  EXPECT_NE(json.find("\"problem\":\"WORKSHOP\""), std::string::npos);
  EXPECT_NE(json.find("\"status\":\"optimal\""), std::string::npos);
  EXPECT_NE(json.find("\"verified\":true"), std::string::npos) << json;
  EXPECT_NE(json.find("\"objective\":2693.33333333"), std::string::npos) << json;
  // The library's lines went to standard error.
  EXPECT_NE(run.err.find("Number of rows       :"), std::string::npos);
}

TEST(Cli, PresolveJsonHasNoSolveFields) {
  const CliRun run = runCli("'" + kExample + "' --json --quiet");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.outLines().size(), 1u);
  EXPECT_TRUE(hasField(run.out, "reduced_nnz"));
  EXPECT_FALSE(hasField(run.out, "status"));
  EXPECT_FALSE(hasField(run.out, "verified"));
  EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST(Cli, PresolveTextShowsLibraryLinesAndSummary) {
  const CliRun run = runCli("'" + kExample + "' --mask 0x17f --mode 0");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Process: presolv"), std::string::npos);
  EXPECT_NE(run.out.find("Number of columns    :"), std::string::npos);
  EXPECT_NE(run.out.find("nonzeros"), std::string::npos);
  EXPECT_NE(run.out.find("presolve status 0"), std::string::npos);
}

// Progress lines go to standard error with several files, and never under
// --json or --quiet, where standard error carries only the library's lines
// (or nothing).
TEST(Cli, SeveralFilesGiveOneObjectEachAndProgressOnlyInText) {
  const std::string two = "'" + kExample + "' '" + kExample + "'";
  const CliRun json = runCli("solve " + two + " --json --no-scale");
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.outLines().size(), 2u);
  EXPECT_EQ(json.err.find("[1/2] "), std::string::npos) << json.err;
  const CliRun text = runCli("solve " + two + " --no-scale");
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.err.find("[1/2] " + kExample), std::string::npos) << text.err;
  EXPECT_NE(text.err.find("[2/2] " + kExample), std::string::npos) << text.err;
  EXPECT_EQ(text.out.find("[1/2]"), std::string::npos);
  const CliRun quiet = runCli("solve " + two + " --quiet");
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_TRUE(quiet.err.empty()) << quiet.err;
}

// A preset sets every field it names; the options given override it,
// wherever they stand.  Scaling shows in the library's lines ("Process:
// scaling").
TEST(Cli, PresetIsOverriddenByTheOptionsGiven) {
  struct Case {
    const char* options;
    bool scaled;
  };
  for (const Case& c :
       {Case{"", true}, Case{"--preset solver", false}, Case{"--no-scale --preset library", false},
        Case{"--preset library --no-scale", false}, Case{"--preset library", true}}) {
    const CliRun run = runCli("'" + kExample + "' " + c.options);
    ASSERT_EQ(run.exitCode, 0) << c.options << ": " << run.err;
    EXPECT_EQ(run.out.find("Process: scaling") != std::string::npos, c.scaled) << c.options;
  }
  const CliRun solved = runCli("solve '" + kExample + "' --preset solver --json --quiet");
  ASSERT_EQ(solved.exitCode, 0) << solved.err;
  EXPECT_NE(solved.out.find("\"verified\":true"), std::string::npos) << solved.out;
}

TEST(Cli, WritesTheReducedLpAsMps) {
  char dir[] = "/tmp/presolve_out_XXXXXX";
  const std::string tmp = mkdtemp(dir);
  const std::string out = tmp + "/reduced.mps";
  const CliRun run = runCli("'" + kExample + "' --json --quiet -o '" + out + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const LinearProgram reduced = readMpsFile(out);
  EXPECT_NE(run.out.find("\"reduced_rows\":" + std::to_string(reduced.numRows) + ","),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\"reduced_cols\":" + std::to_string(reduced.numCols) + ","),
            std::string::npos);
  EXPECT_TRUE(reduced.maximize);
  std::system(("rm -rf '" + tmp + "'").c_str());
}

// The reduction report describes one library call: after the extended
// reductions (they act on the example) --report and --explain end with exit
// 3 and the reason, not with an uncaught exception.
TEST(Cli, ReportAfterTheExtendedReductionsIsRefusedWithAMessage) {
  for (const std::string options : {"--report -", "--report /dev/null", "--explain CHAIR"}) {
    const CliRun run = runCli("'" + kExample + "' --quiet --preset extended " + options);
    EXPECT_EQ(run.exitCode, 3) << options << ": " << run.err;
    EXPECT_NE(run.err.find("extended reductions"), std::string::npos) << options << ": " << run.err;
  }
}

// Nor can a postsolve file hold their record: exit 3, and the reduced LP
// is not left behind without the state that maps its solution back.
TEST(Cli, PostsolveFileAfterTheExtendedReductionsLeavesNoReducedLp) {
  char dir[] = "/tmp/presolve_ext_state_XXXXXX";
  const std::string tmp = mkdtemp(dir);
  const CliRun run = runCli("'" + kExample + "' --quiet --preset extended -o '" + tmp +
                            "/out.mps' --postsolve-file '" + tmp + "/state'");
  EXPECT_EQ(run.exitCode, 3) << run.err;
  EXPECT_NE(run.err.find("extended reductions"), std::string::npos) << run.err;
  EXPECT_FALSE(std::ifstream(tmp + "/out.mps").good());
  EXPECT_FALSE(std::ifstream(tmp + "/state").good());
  std::system(("rm -rf '" + tmp + "'").c_str());
}

// x + y >= 10 with x, y <= 1: the row activity check proves it infeasible.
TEST(Cli, InfeasibilityFoundByPresolveIsReportedAndLeavesNothingToWrite) {
  char dir[] = "/tmp/presolve_inf_XXXXXX";
  const std::string tmp = mkdtemp(dir);
  const std::string model = tmp + "/infeasible.mps";
  std::ofstream(model) << "NAME          INFEAS\n"
                          "ROWS\n"
                          " N  OBJ\n"
                          " G  SUM\n"
                          "COLUMNS\n"
                          "    X         OBJ             1.0   SUM             1.0\n"
                          "    Y         OBJ             1.0   SUM             1.0\n"
                          "RHS\n"
                          "    RHS       SUM            10.0\n"
                          "BOUNDS\n"
                          " UP BND       X               1.0\n"
                          " UP BND       Y               1.0\n"
                          "ENDATA\n";
  const CliRun solved = runCli("solve '" + model + "' --json --quiet");
  EXPECT_EQ(solved.exitCode, 0) << solved.err;
  EXPECT_NE(solved.out.find("\"presolve_status\":4"), std::string::npos) << solved.out;
  EXPECT_NE(solved.out.find("\"reduced_rows\":null"), std::string::npos);
  EXPECT_NE(solved.out.find("\"status\":\"infeasible\""), std::string::npos);
  EXPECT_NE(solved.out.find("\"verified\":false"), std::string::npos);
  const CliRun written = runCli("'" + model + "' --quiet -o '" + tmp + "/out.mps'");
  EXPECT_EQ(written.exitCode, 1);
  EXPECT_NE(written.err.find("no reduced problem to write"), std::string::npos) << written.err;
  std::system(("rm -rf '" + tmp + "'").c_str());
}

using nlohmann::json;

// A temporary directory, removed with everything in it.
struct TempDir {
  std::string path;
  TempDir() {
    char dir[] = "/tmp/presolve_cli_case_XXXXXX";
    path = mkdtemp(dir);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(path + "/" + name) << text;
    return path + "/" + name;
  }
};

// Every malformed word on the command line: exit 2, a message on standard
// error that names the option (or says what is missing), nothing on
// standard output.  The model file is never read, so it need not exist.
struct UsageCase {
  const char* arguments;
  const char* message;
};

class CliUsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageErrors, AreRefusedWithExitTwoAndAMessageNamingTheOption) {
  const CliRun run = runCli(GetParam().arguments);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageErrors,
    ::testing::Values(
        UsageCase{"", "no input file"}, UsageCase{"solve", "no input file"},
        UsageCase{"x.mps --bogus", "unknown option --bogus"},
        UsageCase{"solve x.mps --bogus", "unknown option --bogus"},
        UsageCase{"x.mps --mask 12abc", "--mask needs an integer, got '12abc'"},
        UsageCase{"x.mps --mask -5", "--mask must not be negative"},
        UsageCase{"x.mps --mask=-1", "--mask must not be negative"},
        UsageCase{"x.mps --mask 0xFFFFFF", "--mask 0xFFFFFF: bits 0xffe800 name no pass"},
        UsageCase{"x.mps --mask 0x800", "--mask 0x800: bits 0x800 name no pass"},
        UsageCase{"x.mps --mask 0x2000", "--mask 0x2000: bits 0x2000 name no pass"},
        UsageCase{"x.mps --mask 99999999999", "--mask needs an integer"},
        UsageCase{"x.mps --mode 3", "--mode must be 0, 1 or 2, got 3"},
        UsageCase{"x.mps --mode -1", "--mode must be 0, 1 or 2, got -1"},
        UsageCase{"x.mps --mode one", "--mode needs an integer"},
        UsageCase{"x.mps --mode", "--mode needs a value"},
        UsageCase{"x.mps --big-bound 1", "--big-bound must be at least 1e10"},
        UsageCase{"x.mps --big-bound 9.9e9", "--big-bound must be at least 1e10"},
        UsageCase{"x.mps --big-bound -5", "--big-bound must be at least 1e10"},
        UsageCase{"x.mps --big-bound inf", "--big-bound must be at least 1e10 and at most 1e150"},
        UsageCase{"x.mps --big-bound 1e200", "--big-bound must be at least 1e10 and at most 1e150"},
        UsageCase{"x.mps --big-bound nan", "--big-bound needs a number"},
        UsageCase{"x.mps --big-bound 1e30x", "--big-bound needs a number"},
        UsageCase{"x.mps --passes rowsng,bogus", "--passes: unknown pass 'bogus'"},
        UsageCase{"x.mps --passes rowsng,", "--passes: empty pass name"},
        UsageCase{"x.mps --disable nosuch", "--disable: unknown pass 'nosuch'"},
        UsageCase{"x.mps --mask 3 --passes rowsng", "--mask and --passes exclude each other"},
        UsageCase{"a.mps b.mps -o out.mps", "-o needs exactly one input file"},
        UsageCase{"x.mps --no-reference", "--no-reference applies to solve only"},
        UsageCase{"- -", "- (standard input) can be read only once"},
        UsageCase{"x.mps --preset fastest", "--preset: unknown preset 'fastest'"},
        UsageCase{"x.mps --preset", "--preset needs a value"},
        UsageCase{"x.mps --preset solver --preset library", "--preset may be given only once"},
        // An empty value is no value, not the option left out.
        UsageCase{"x.mps --mask ''", "--mask needs a value"},
        UsageCase{"x.mps --mode=", "--mode needs a value"},
        UsageCase{"x.mps --big-bound ''", "--big-bound needs a value"},
        UsageCase{"x.mps --passes ''", "--passes needs a value"},
        UsageCase{"x.mps --disable ''", "--disable needs a value"},
        UsageCase{"x.mps -o ''", "-o needs a value"},
        UsageCase{"x.mps --explain ''", "--explain needs a value"},
        UsageCase{"x.mps --report ''", "--report needs a value"},
        // A second value is a repeat, not a missing value.
        UsageCase{"x.mps --mode 1 --mode 2", "--mode may be given only once"},
        UsageCase{"x.mps --mask 1 --mask 1", "--mask may be given only once"},
        UsageCase{"x.mps -o a.mps -o b.mps", "-o may be given only once"},
        UsageCase{"postsolve s x -o a -o b", "-o may be given only once"},
        UsageCase{"bisect x.mps --mode 1 --mode 1", "--mode may be given only once"},
        // The extended reductions take no reduction limit, and bisect needs one.
        UsageCase{"x.mps --preset extended --max-reductions 3",
                  "--max-reductions applies without the extended reductions only"},
        UsageCase{"solve x.mps --preset extended --max-reductions 0",
                  "--max-reductions applies without the extended reductions only"},
        UsageCase{"bisect x.mps --preset extended",
                  "bisect runs without the extended reductions only"},
        UsageCase{"postsolve - - -o a", "- (standard input) can be read only once"},
        UsageCase{"postsolve s x -o -", "-o and --basis-out need a file name"}));

// Inputs that cannot be read and outputs that cannot be written: exit 3,
// the file named on standard error, and with --json an error object on
// standard output instead of silence.
TEST(Cli, UnreadableModelsExitThreeWithAnErrorObject) {
  const CliRun text = runCli("solve /nonexistent/model.mps");
  EXPECT_EQ(text.exitCode, 3);
  EXPECT_NE(text.err.find("/nonexistent/model.mps: cannot open file"), std::string::npos)
      << text.err;
  EXPECT_TRUE(text.out.empty()) << text.out;

  // One bad file among good ones: the others are still done, one object
  // each, in order.
  const CliRun listed = runCli("/nonexistent/model.mps '" + kExample + "' --json --quiet");
  EXPECT_EQ(listed.exitCode, 3);
  const std::vector<std::string> lines = listed.outLines();
  ASSERT_EQ(lines.size(), 2u) << listed.out;
  const json error = json::parse(lines[0]);
  EXPECT_EQ(error.size(), 2u) << lines[0];
  EXPECT_EQ(error.at("file"), "/nonexistent/model.mps");
  EXPECT_NE(error.at("error").get<std::string>().find("cannot open file"), std::string::npos);
  EXPECT_EQ(json::parse(lines[1]).at("file"), kExample);

  TempDir dir;
  const std::string bad = dir.write("bad.mps", "NAME X\nROWS\n N OBJ\nCOLUMNZ\nENDATA\n");
  const CliRun malformed = runCli("solve '" + bad + "' --json");
  EXPECT_EQ(malformed.exitCode, 3);
  EXPECT_NE(json::parse(malformed.out).at("error").get<std::string>().find("COLUMNZ"),
            std::string::npos)
      << malformed.out;

  const CliRun unwritable = runCli("'" + kExample + "' --quiet -o /nonexistent/dir/out.mps");
  EXPECT_EQ(unwritable.exitCode, 3);
  EXPECT_NE(unwritable.err.find("/nonexistent/dir/out.mps"), std::string::npos) << unwritable.err;
}

// min -x + y, x + y >= 1, x <= 2e10: optimal at x = 2e10.  A big bound of
// 1e10 makes the library read x's bound as infinite, so presolve calls the
// model dual infeasible, which Clp on the original contradicts: the run
// ends, but not verified.
const char* const kLargeBoundModel =
    "NAME          BIGB\n"
    "ROWS\n"
    " N  OBJ\n"
    " G  R1\n"
    "COLUMNS\n"
    "    X         OBJ            -1.0   R1              1.0\n"
    "    Y         OBJ             1.0   R1              1.0\n"
    "RHS\n"
    "    RHS       R1              1.0\n"
    "BOUNDS\n"
    " UP BND       X               2e10\n"
    "ENDATA\n";

TEST(Cli, SolveExitsZeroWhenVerifiedAndOneWhenNot) {
  TempDir dir;
  const std::string model = dir.write("big.mps", kLargeBoundModel);
  const CliRun verified = runCli("solve '" + model + "' --quiet");
  EXPECT_EQ(verified.exitCode, 0) << verified.out << verified.err;
  EXPECT_NE(verified.out.find("verified: yes"), std::string::npos) << verified.out;

  const CliRun notVerified = runCli("solve '" + model + "' --quiet --big-bound 1e10");
  EXPECT_EQ(notVerified.exitCode, 1) << notVerified.out << notVerified.err;
  EXPECT_NE(notVerified.out.find("verified: no"), std::string::npos) << notVerified.out;
  EXPECT_NE(notVerified.err.find("--big-bound 1e10"), std::string::npos) << notVerified.err;

  // The worst model decides: one verified and one not give 1.
  const CliRun both = runCli("solve '" + kExample + "' '" + model + "' --quiet --big-bound 1e10");
  EXPECT_EQ(both.exitCode, 1) << both.err;
}

// Options before and after the command word, and between the files.
TEST(Cli, OptionsMayStandBeforeOrAfterTheCommand) {
  for (const std::string& arguments :
       {"--quiet solve '" + kExample + "' --json", "--json --quiet solve '" + kExample + "'",
        "solve --quiet '" + kExample + "' --json", "solve '" + kExample + "' --quiet --json"}) {
    const CliRun run = runCli(arguments);
    ASSERT_EQ(run.exitCode, 0) << arguments << "\n" << run.err;
    const json object = json::parse(run.out);
    EXPECT_EQ(object.at("verified"), true) << arguments;
    EXPECT_EQ(object.at("file"), kExample);
    EXPECT_TRUE(run.err.empty()) << arguments << "\n" << run.err;
  }
}

TEST(Cli, VersionPrintsTheLibrarysVersionAndBuildDate) {
  const CliRun run = runCli("--version");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, std::string("presolve ") + presolve_version + " (library built " +
                         presolve_build_date + ")\n");
  const CliRun help = runCli("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--version"), std::string::npos);
}

// The help lists every pass bit with its name and the three modes.
TEST(Cli, HelpListsThePassBitsNamesAndModes) {
  const CliRun run = runCli("--help");
  ASSERT_EQ(run.exitCode, 0);
  for (const PassName& pass : passNames()) {
    char bit[16];
    std::snprintf(bit, sizeof bit, "0x%04x", static_cast<unsigned>(pass.bit));
    const size_t at = run.out.find(bit);
    ASSERT_NE(at, std::string::npos) << bit;
    EXPECT_NE(run.out.find(pass.name, at), std::string::npos) << pass.name;
  }
  for (const char* mode :
       {"  0  conservative", "  1  tightened bounds stay", "  2  bounds implied"})
    EXPECT_NE(run.out.find(mode), std::string::npos) << mode;
  EXPECT_NE(run.out.find("Exit codes:"), std::string::npos);
}

// "-" reads the model from standard input, plain or gzip, and gives the same
// result as the file.
TEST(Cli, DashReadsTheModelFromStandardInput) {
  const CliRun fromFile = runCli("solve '" + kExample + "' --json --quiet");
  const CliRun fromStdin = runCli("solve - --json --quiet", kExample);
  ASSERT_EQ(fromStdin.exitCode, 0) << fromStdin.err;
  const json a = json::parse(fromFile.out), b = json::parse(fromStdin.out);
  EXPECT_EQ(b.at("file"), "-");
  EXPECT_EQ(b.at("problem"), "WORKSHOP");
  EXPECT_EQ(b.at("objective"), a.at("objective"));
  EXPECT_EQ(b.at("reduced_nnz"), a.at("reduced_nnz"));

  TempDir dir;
  ASSERT_EQ(std::system(("gzip -c '" + kExample + "' > '" + dir.path + "/w.gz'").c_str()), 0);
  const CliRun gzipped = runCli("- --json --quiet", dir.path + "/w.gz");
  ASSERT_EQ(gzipped.exitCode, 0) << gzipped.err;
  EXPECT_EQ(json::parse(gzipped.out).at("reduced_nnz"), a.at("reduced_nnz"));

  const CliRun empty = runCli("- --quiet");
  EXPECT_EQ(empty.exitCode, 3);
  EXPECT_NE(empty.err.find("standard input"), std::string::npos) << empty.err;
  const std::string bad = dir.write("bad.mps", "NAME X\nROWS\n N OBJ\nCOLUMNZ\nENDATA\n");
  const CliRun malformed = runCli("- --quiet", bad);
  EXPECT_EQ(malformed.exitCode, 3);
  EXPECT_NE(malformed.err.find("standard input: not a valid MPS file: line 4"), std::string::npos)
      << malformed.err;
  EXPECT_EQ(malformed.err.find("presolve_stdin_"), std::string::npos) << malformed.err;
}

// The fields of a presolve object that do not depend on timing.
json untimed(const std::string& line) {
  json object = json::parse(line);
  for (const char* timed : {"presolve_seconds", "passes"}) object.erase(timed);
  return object;
}

// Named passes select exactly the bits of the mask they name.
TEST(Cli, NamedPassesGiveTheSameRunAsTheirMask) {
  const std::string model = std::string(PRESOLVE_TEST_DATA_DIR) + "/netlib/afiro.mps.gz";
  if (!std::ifstream(model).good()) GTEST_SKIP() << "no model " << model;
  const struct {
    const char* names;
    const char* mask;
  } cases[] = {{"--passes default", "--mask 383"},
               {"--passes all", "--mask 0x17ff"},
               {"--passes none", "--mask 0"},
               {"--passes rowact,bndchk", "--mask 0x24"},
               {"--passes ROWSNG,chepdu,elimination", "--mask 0x109"},
               {"--passes rowdup", "--mask 0x40"},
               {"--disable elimination", "--mask 0x7f"},
               {"--disable chepdu,duchek --disable bndchk", "--mask 0x147"},
               {"--passes all --disable sparser,pinned_dual_rows", "--mask 0x3ff"}};
  for (const auto& c : cases) {
    const CliRun named = runCli("'" + model + "' --json --quiet " + c.names);
    const CliRun masked = runCli("'" + model + "' --json --quiet " + c.mask);
    ASSERT_EQ(named.exitCode, 0) << c.names << ": " << named.err;
    ASSERT_EQ(masked.exitCode, 0) << c.mask << ": " << masked.err;
    EXPECT_EQ(untimed(named.out), untimed(masked.out)) << c.names << " vs " << c.mask;
  }
  // And they change the run: the default removes more than row activity alone.
  const json all = json::parse(runCli("'" + model + "' --json --quiet").out);
  const json few = json::parse(runCli("'" + model + "' --json --quiet --passes rowact").out);
  EXPECT_LT(all.at("reduced_nnz").get<long>(), few.at("reduced_nnz").get<long>());
}

// The JSON object parsed back: the file, the report's fields with their
// types, the summary lines as pass events with nondecreasing times, and
// totals that add them up.
TEST(Cli, JsonObjectsCarryFileReportAndPassCounts) {
  const std::string model = std::string(PRESOLVE_TEST_DATA_DIR) + "/netlib/afiro.mps.gz";
  if (!std::ifstream(model).good()) GTEST_SKIP() << "no model " << model;
  const CliRun run = runCli("solve '" + model + "' --json");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const json object = json::parse(run.out);
  EXPECT_EQ(nlohmann::ordered_json::parse(run.out).begin().key(), "file");
  EXPECT_EQ(object.at("file"), model);
  EXPECT_EQ(object.at("problem"), "AFIRO");
  EXPECT_TRUE(object.at("rows").is_number_integer());
  EXPECT_TRUE(object.at("objective").is_number_float());
  EXPECT_TRUE(object.at("duals_recomputed").is_null());
  EXPECT_EQ(object.at("verified"), true);
  const json& passes = object.at("passes");
  ASSERT_TRUE(passes.is_array());
  ASSERT_FALSE(passes.empty());
  double last = 0.0;
  json sums = json::object();
  for (const json& event : passes) {
    ASSERT_TRUE(event.at("pass").is_string()) << event;
    const double ms = event.at("ms").get<double>();
    EXPECT_GE(ms, last) << event;
    last = ms;
    json& sum = sums[event.at("pass").get<std::string>()];
    for (const auto& field : event.items())
      if (field.key() != "pass" && field.key() != "ms")
        sum[field.key()] = (sum.contains(field.key()) ? sum[field.key()].get<long>() : 0L) +
                           field.value().get<long>();
  }
  EXPECT_EQ(object.at("pass_totals"), sums);
  // Every summary line on standard error became one event.
  long summaryLines = 0;
  std::istringstream lines(run.err);
  for (std::string line; std::getline(lines, line);)
    if (!passSummary(line).is_null()) ++summaryLines;
  EXPECT_EQ(summaryLines, static_cast<long>(passes.size()));
  // The columns and rows the passes report removed cannot exceed what went.
  long columns = 0;
  for (const auto& total : object.at("pass_totals").items())
    if (total.key() != "bndchk") columns += total.value().value("columns", 0L);
  EXPECT_GT(columns, 0);
  EXPECT_LE(columns, object.at("cols").get<long>());
}

// Each summary line of the library, read into its counts.
TEST(JsonReport, SummaryLinesGiveThePassAndItsCounts) {
  const struct {
    const char* line;
    const char* expected;  // JSON, or "null"
  } cases[] = {
      {"ROWSNG:    3 columns,   12 rows removed", R"({"pass":"rowsng","columns":3,"rows":12})"},
      {"COLSNG:    1 columns,    1 rows removed", R"({"pass":"colsng","columns":1,"rows":1})"},
      {"ROWACT:    0 columns,    4 rows removed", R"({"pass":"rowact","columns":0,"rows":4})"},
      {"CHEPDU:    4 columns,    0 rows removed", R"({"pass":"chepdu","columns":4,"rows":0})"},
      {"DUCHEK:12345 columns,99999 rows removed",
       R"({"pass":"duchek","columns":12345,"rows":99999})"},
      {"ROWDUP:    0 columns,    7 rows removed", R"({"pass":"rowdup","columns":0,"rows":7})"},
      {"BNDCHK:    2 columns,    5 bnds tightened",
       R"({"pass":"bndchk","columns":2,"bounds_tightened":5})"},
      {"BNDCHK:    0 columns,    3 bnds relaxed",
       R"({"pass":"bndchk","columns":0,"bounds_relaxed":3})"},
      {"DBLROW:    6 free var. created", R"({"pass":"dblrow","free_columns":6})"},
      {"COLDBL:    2 columns removed", R"({"pass":"coldbl","columns":2})"},
      {"      0 doubleton rows found", R"({"pass":"elimination","doubleton_rows":0})"},
      {"      8 row/cols eliminated,      29 fill-in created.",
       R"({"pass":"elimination","eliminated":8,"fill_in":29})"},
      {"      3 rows dependent", R"({"pass":"dependent_rows","rows":3})"},
      {"     40 nonzeros eliminated", R"({"pass":"sparser","nonzeros":40})"},
      {"Process: presolv", "null"},
      {"Number of rows       :      15", "null"},
      {"ROWSNG:    3 columns,   12 rows removed and more", "null"},
      {"ROWSNG: x", "null"},
      {"", "null"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(json(passSummary(c.line)), json::parse(c.expected)) << "'" << c.line << "'";
}

// Strings the library never writes still come out as valid JSON.
TEST(JsonReport, WritesAnyTextAsValidJson) {
  const std::string text = std::string("quote \" backslash \\ tab \t nl \n bell \x07 ") + "\xff";
  const std::string line = jsonLine(errorObject(text, "e"));
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const json back = json::parse(line);
  EXPECT_EQ(back.at("file").get<std::string>().substr(0, 34), text.substr(0, 34));
  EXPECT_TRUE(jsonNumber(NAN).is_null());
  EXPECT_TRUE(jsonNumber(INFINITY).is_null());
  EXPECT_EQ(json::parse(jsonLine(Json{{"x", 0.1}})).at("x").get<double>(), 0.1);
}

// Every name maps to its bit and back; the aliases and group names too.
TEST(CommandLine, PassNamesAndMaskAgree) {
  int all = 0;
  for (const PassName& pass : passNames()) {
    EXPECT_EQ(passBits("--passes", pass.name), pass.bit);
    EXPECT_EQ(passListOf(pass.bit), pass.name);
    all |= pass.bit;
  }
  EXPECT_EQ(all, kDefinedPassBits);
  EXPECT_EQ(passBitsOfList("--passes", passListOf(PRESOLVE_DEFAULT_MASK)), PRESOLVE_DEFAULT_MASK);
  EXPECT_EQ(passBits("--passes", "COLDBL"), PRESOLVE_DUPLICATES);
  EXPECT_EQ(passListOf(0), "none");
  EXPECT_EQ(parseMask("--mask", "0x17ff"), kDefinedPassBits);
  EXPECT_THROW(parseMask("--mask", "0x1800"), UsageError);
  EXPECT_EQ(parseBigBound("--big-bound", "1e10"), 1e10);
  EXPECT_EQ(parseBigBound("--big-bound", "1e150"), 1e150);
}

// The progress lines, with the threshold at zero so that no test waits: a
// line per model when there are several, then each stage with its time.
TEST(CliProgress, ShowsModelsAndStagesOnlyWhenEnabled) {
  TempDir dir;
  const std::string path = dir.path + "/progress";
  {
    std::FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    {
      cli::Progress progress(true, 2, out, std::chrono::milliseconds(0));
      progress.beginModel(0, "a.mps");
      progress.stage("presolve");
      progress.endModel();
      progress.beginModel(1, "b.mps");
      progress.stage("solve of the reduced LP with Clp");
      progress.endModel();
    }
    std::fclose(out);
  }
  const std::string text = slurp(path);
  EXPECT_NE(text.find("[1/2] a.mps\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[1/2] a.mps: presolve ("), std::string::npos) << text;
  EXPECT_NE(text.find("[2/2] b.mps\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[2/2] b.mps: solve of the reduced LP with Clp ("), std::string::npos)
      << text;
  EXPECT_EQ(text.find("b.mps: presolve"), std::string::npos) << text;

  std::FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  {
    cli::Progress off(false, 2, out, std::chrono::milliseconds(0));
    off.beginModel(0, "a.mps");
    off.stage("presolve");
    off.endModel();
  }
  std::fclose(out);
  EXPECT_TRUE(slurp(path).empty());
}

}  // namespace
}  // namespace presolve::toolkit
