// The presolve command line: JSON on standard output only, library lines and
// progress on standard error, the reduced LP written as MPS, and errors with
// nonzero exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

CliRun runCli(const std::string& arguments) {
  char dir[] = "/tmp/presolve_cli_XXXXXX";
  const std::string tmp = mkdtemp(dir);
  const std::string command = std::string("'") + PRESOLVE_CLI_PATH + "' " + arguments + " >'" +
                              tmp + "/out' 2>'" + tmp + "/err'";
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

TEST(Cli, SeveralFilesGiveOneObjectEachAndProgressOnStandardError) {
  const CliRun run = runCli("solve '" + kExample + "' '" + kExample + "' --json --no-scale");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.outLines().size(), 2u);
  EXPECT_NE(run.err.find("[1/2] "), std::string::npos);
  EXPECT_NE(run.err.find("[2/2] "), std::string::npos);
}

// A preset sets every field it names, wherever it stands; options after it
// override it.  Scaling shows in the library's lines ("Process: scaling").
TEST(Cli, PresetIsOverriddenByTheOptionsAfterIt) {
  struct Case {
    const char* options;
    bool scaled;
  };
  for (const Case& c :
       {Case{"", true}, Case{"--preset solver", false}, Case{"--no-scale --preset library", true},
        Case{"--preset library --no-scale", false},
        Case{"--preset solver --preset library", true}}) {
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

struct ErrorCase {
  const char* arguments;
  int exitCode;
  const char* message;
};

class CliErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CliErrors, GoToStandardErrorWithNonzeroExit) {
  const CliRun run = runCli(GetParam().arguments);
  EXPECT_EQ(run.exitCode, GetParam().exitCode);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(run.out.find('{'), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliErrors,
    ::testing::Values(ErrorCase{"/nonexistent/model.mps --json", 1, "/nonexistent/model.mps"},
                      ErrorCase{"solve /nonexistent/model.mps", 1, "cannot open file"},
                      ErrorCase{"", 2, "no input file"},
                      ErrorCase{"x.mps --bogus", 2, "unknown option --bogus"},
                      ErrorCase{"x.mps --mask 12abc", 2, "--mask needs an integer"},
                      ErrorCase{"x.mps --mode 3", 2, "--mode must be 0, 1 or 2"},
                      ErrorCase{"x.mps --big-bound -5", 2, "--big-bound must be positive"},
                      ErrorCase{"x.mps --mode", 2, "--mode needs a value"},
                      ErrorCase{"x.mps --preset fastest", 2, "unknown preset 'fastest'"},
                      ErrorCase{"x.mps --preset", 2, "--preset needs a value"},
                      ErrorCase{"a.mps b.mps -o out.mps", 2, "-o needs exactly one input file"}));

}  // namespace
}  // namespace presolve::toolkit
