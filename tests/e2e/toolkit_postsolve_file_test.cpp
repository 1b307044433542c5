// Presolve for another solver: the reduced LP in the original's units, the
// postsolve file, the solution and basis files of other solvers, and
// `presolve postsolve` on the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/test_models.h"
#include "tools/toolkit/checker.h"
#include "tools/toolkit/clp_bridge.h"
#include "tools/toolkit/model_io.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/postsolve_file.h"
#include "tools/toolkit/presolve_api.h"
#include "tools/toolkit/solution_io.h"

namespace presolve::toolkit {
namespace {

const std::string kExample = std::string(PRESOLVE_EXAMPLES_DIR) + "/workshop.mps";
const std::string kNetlib = std::string(PRESOLVE_TEST_DATA_DIR) + "/netlib/";

// A model by file, or a skip when the data folder is absent.
class TempDir {
 public:
  TempDir() {
    char dir[] = "/tmp/presolve_files_XXXXXX";
    path_ = mkdtemp(dir);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void spill(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

PresolveSettings originalUnits() {
  PresolveSettings s;
  s.originalUnits = true;
  return s;
}

// ---- the reduced LP in original units ----

// The same presolve handed out scaled and unscaled: Clp finds the same
// optimum on both, and the unscaled one's solution postsolves to a verified
// solution of the original.  agg has rows whose shifted sides are finite
// where the original's are infinite; degen2 and scsd1 scale hard.
class OriginalUnits : public ::testing::TestWithParam<const char*> {};

TEST_P(OriginalUnits, SolveToTheSameOptimumAndPostsolveToAVerifiedSolution) {
  const std::string name = GetParam();
  const std::string file = name == "workshop" ? kExample : kNetlib + name + ".mps.gz";
  LinearProgram lp;
  if (!loadModel(file, lp)) GTEST_SKIP() << "no model " << file;
  const PresolveOutcome scaled = presolveProblem(lp, PresolveSettings());
  const PresolveOutcome plain = presolveProblem(lp, originalUnits());
  ASSERT_TRUE(plain.hasReducedProblem());
  ASSERT_TRUE(plain.postsolver.takesOriginalUnits());
  ASSERT_EQ(plain.reduced.numRows, scaled.reduced.numRows);
  ASSERT_EQ(plain.reduced.numCols, scaled.reduced.numCols);
  for (int r = 0; r < plain.reduced.numRows; ++r) {
    EXPECT_EQ(std::isfinite(plain.reduced.rowLower[r]), std::isfinite(scaled.reduced.rowLower[r]))
        << "row " << plain.reduced.rowName(r);
    EXPECT_EQ(std::isfinite(plain.reduced.rowUpper[r]), std::isfinite(scaled.reduced.rowUpper[r]))
        << "row " << plain.reduced.rowName(r);
  }
  const SolveResult a = solveWithClp(scaled.reduced), b = solveWithClp(plain.reduced);
  ASSERT_EQ(b.status, SolveStatus::kOptimal) << b.detail;
  EXPECT_TRUE(objectivesAgree(b.objective, a.objective)) << b.objective << " vs " << a.objective;
  const LpSolution original = plain.postsolver.recover(b.solution);
  const CheckReport check = checkSolution(lp, original, false);
  EXPECT_TRUE(isOptimalWithinTolerance(check))
      << check.primalInfeasibility << " " << check.dualInfeasibility << " "
      << check.complementarity;
}

INSTANTIATE_TEST_SUITE_P(Models, OriginalUnits,
                         ::testing::Values("workshop", "afiro", "agg", "degen2", "scsd1",
                                           "ganges"));

// The workshop's optimum has CHAIR = 40/3; solved in the library's units
// the reduced LP says 28.08 (a scaled value).
TEST(OriginalUnitsWorkshop, ReducedOptimumIsTheOriginalsPoint) {
  LinearProgram lp = readMpsFile(kExample);
  const PresolveOutcome out = presolveProblem(lp, originalUnits());
  const SolveResult r = solveWithClp(out.reduced);
  ASSERT_EQ(r.status, SolveStatus::kOptimal);
  for (int c = 0; c < out.reduced.numCols; ++c)
    if (out.reduced.colName(c) == "CHAIR") {
      EXPECT_NEAR(r.solution.colValue[c], 40.0 / 3.0, 1e-9);
    }
  // Coefficients presolve did not change are the model's own numbers.
  for (int c = 0; c < out.reduced.numCols; ++c)
    for (int k = out.reduced.colStart[c]; k < out.reduced.colStart[c + 1]; ++k)
      EXPECT_EQ(out.reduced.value[k], std::nearbyint(out.reduced.value[k]))
          << out.reduced.colName(c) << " in " << out.reduced.rowName(out.reduced.rowIndex[k]);
}

// An integer column keeps integral bounds and its mark, also where the
// library scaled it at the end (the "UI BOUND X1 92.17").
TEST(OriginalUnitsWorkshop, IntegerColumnsKeepIntegralBounds) {
  LinearProgram lp = readMpsFile(kExample);
  lp.isInteger.assign(lp.numCols, 0);
  for (int j = 0; j < lp.numCols; ++j)
    if (lp.colName(j) == "CHAIR" || lp.colName(j) == "TABLE") lp.isInteger[j] = 1;
  const PresolveOutcome out = presolveProblem(lp, originalUnits());
  int integers = 0;
  for (int c = 0; c < out.reduced.numCols; ++c) {
    if (!out.reduced.isInteger[c]) continue;
    ++integers;
    EXPECT_EQ(out.reduced.colLower[c], std::nearbyint(out.reduced.colLower[c]));
    EXPECT_EQ(out.reduced.colUpper[c], std::nearbyint(out.reduced.colUpper[c]));
  }
  EXPECT_EQ(integers, 2);
}

// ---- the postsolve file ----

struct Presolved {
  LinearProgram lp;
  PresolveOutcome outcome;
};

Presolved presolvedWorkshop() {
  Presolved p;
  p.lp = readMpsFile(kExample);
  p.outcome = presolveProblem(p.lp, originalUnits());
  return p;
}

TEST(PostsolveFile, RoundTripRecoversTheSameSolution) {
  const Presolved p = presolvedWorkshop();
  TempDir dir;
  writePostsolveFile(dir / "state", p.lp, p.outcome);
  const PostsolveFile file = readPostsolveFile(dir / "state");
  const PostsolveFileHeader& h = file.header;
  EXPECT_EQ(h.problem, "WORKSHOP");
  EXPECT_TRUE(h.maximize);
  EXPECT_EQ(h.originalFingerprint, fingerprint(p.lp));
  EXPECT_EQ(h.reducedFingerprint, fingerprint(p.outcome.reduced));
  EXPECT_EQ(h.originalColNames, p.lp.colNames);
  EXPECT_EQ(h.reducedColNames, p.outcome.reduced.colNames);
  EXPECT_EQ(h.reducedRowNames, p.outcome.reduced.rowNames);
  EXPECT_EQ(h.originalOffset, p.lp.objOffset);
  EXPECT_EQ(h.originalCost, p.lp.cost);
  EXPECT_TRUE(file.postsolver.takesOriginalUnits());
  const SolveResult r = solveWithClp(p.outcome.reduced);
  const LpSolution a = p.outcome.postsolver.recover(r.solution);
  const LpSolution b = file.postsolver.recover(r.solution);
  EXPECT_EQ(a.colValue, b.colValue);
  EXPECT_EQ(a.rowDual, b.rowDual);
  EXPECT_EQ(a.reducedCost, b.reducedCost);
  EXPECT_EQ(a.colBasic, b.colBasic);
}

// With the sparser in the mask the file also carries the original's matrix
// (the row duals are recomputed from the basis).
TEST(PostsolveFile, RoundTripWithTheSparser) {
  LinearProgram lp;
  if (!loadModel(kNetlib + "brandy.mps.gz", lp)) GTEST_SKIP() << "no model brandy";
  PresolveSettings s = originalUnits();
  s.passMask = 0x17FF;
  s.mode = 1;
  const PresolveOutcome out = presolveProblem(lp, s);
  const PostsolveFile file = decodePostsolveFile(encodePostsolveFile(lp, out), "memory");
  EXPECT_TRUE(file.postsolver.recomputesDuals());
  const SolveResult r = solveWithClp(out.reduced);
  EXPECT_EQ(out.postsolver.recover(r.solution).rowDual,
            file.postsolver.recover(r.solution).rowDual);
}

struct Damage {
  const char* name;
  void (*apply)(std::string&);
  const char* message;
};

const Damage kDamages[] = {
    {"empty", [](std::string& b) { b.clear(); }, "not a postsolve file"},
    {"magic", [](std::string& b) { b[0] = 'X'; }, "not a postsolve file"},
    {"version", [](std::string& b) { b[8] = 2; }, "postsolve file of version 2"},
    {"truncated", [](std::string& b) { b.resize(b.size() - 100); }, "truncated"},
    {"header only", [](std::string& b) { b.resize(20); }, "truncated"},
    {"payload byte", [](std::string& b) { b[b.size() / 2] ^= 0x10; }, "checksum mismatch"},
    {"checksum byte", [](std::string& b) { b[b.size() - 1] ^= 1; }, "checksum mismatch"},
};

// Bytes of a string, of a vector of strings and of a vector of numbers in
// the file's layout.
size_t textBytes(const std::string& t) { return 8 + t.size(); }
size_t textsBytes(const std::vector<std::string>& v) {
  size_t n = 8;
  for (const std::string& t : v) n += textBytes(t);
  return n;
}
template <typename T>
size_t numbersBytes(const std::vector<T>& v) {
  return 8 + v.size() * sizeof(T);
}

// Where the parameter block starts: after the fixed head and the header.
size_t parameterBlockAt(const std::string& bytes) {
  const PostsolveFileHeader h = decodePostsolveFile(bytes, "state.bin").header;
  return 24 + textBytes(h.problem) + 1 + 2 * 8 + 2 * 8 + 4 * 4 + textsBytes(h.originalColNames) +
         textsBytes(h.originalRowNames) + textsBytes(h.reducedColNames) +
         textsBytes(h.reducedRowNames) + numbersBytes(h.originalColLower) +
         numbersBytes(h.originalColUpper) + numbersBytes(h.originalRowLower) +
         numbersBytes(h.originalRowUpper) + numbersBytes(h.originalCost) +
         numbersBytes(h.splitRows) + textsBytes(h.splitRowNames);
}

// Writes the checksum of a changed file anew, as a file damaged in a way
// the checksum cannot see.
void rechecksum(std::string& b) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t k = 0; k + 8 < b.size(); ++k) {
    hash ^= static_cast<unsigned char>(b[k]);
    hash *= 1099511628211ull;
  }
  for (int k = 0; k < 8; ++k) b[b.size() - 8 + k] = static_cast<char>((hash >> (8 * k)) & 0xff);
}

// The parameter block's column or row count (its first two fields) no
// longer that of the postsolve state: kt_pstsol, which reads its dimensions
// there, would index past the arrays.
const Damage kConsistentDamages[] = {
    {"parameter block columns",
     [](std::string& b) {
       b[parameterBlockAt(b)] ^= 8;
       rechecksum(b);
     },
     "dimensions disagree"},
    {"parameter block rows",
     [](std::string& b) {
       b[parameterBlockAt(b) + 4] ^= 8;
       rechecksum(b);
     },
     "dimensions disagree"},
};

class PostsolveFileDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(PostsolveFileDamage, IsRefusedWithAClearMessage) {
  const Presolved p = presolvedWorkshop();
  std::string bytes = encodePostsolveFile(p.lp, p.outcome);
  GetParam().apply(bytes);
  try {
    decodePostsolveFile(bytes, "state.bin");
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind("state.bin: ", 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PostsolveFileDamage, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& param) {
                           std::string n = param.param.name;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });
INSTANTIATE_TEST_SUITE_P(Consistent, PostsolveFileDamage, ::testing::ValuesIn(kConsistentDamages),
                         [](const ::testing::TestParamInfo<Damage>& param) {
                           std::string n = param.param.name;
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

// A file whose checksum was made to match damaged fields (written by
// another program, or edited): the fields the basis solve walks are checked
// too.  The kept original's arrays are the last fields of the payload.
uint64_t fnv1a(const std::string& bytes, size_t end) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t k = 0; k < end; ++k) {
    hash ^= static_cast<unsigned char>(bytes[k]);
    hash *= 1099511628211ull;
  }
  return hash;
}

void putLittleEndian(std::string& bytes, size_t at, uint64_t value, int size) {
  for (int k = 0; k < size; ++k) bytes[at + k] = static_cast<char>(value >> (8 * k));
}

struct KeptMatrixDamage {
  const char* name;
  int column;  // the entry of the kept column starts overwritten
  int32_t value;
};

class CraftedPostsolveFile : public ::testing::TestWithParam<KeptMatrixDamage> {};

TEST_P(CraftedPostsolveFile, WithAMatchingChecksumIsStillRefused) {
  Presolved p;
  p.lp = readMpsFile(kExample);
  PresolveSettings s = originalUnits();
  s.passMask = 0x17FF;  // the sparser: the file keeps the original's matrix
  p.outcome = presolveProblem(p.lp, s);
  std::string bytes = encodePostsolveFile(p.lp, p.outcome);
  ASSERT_TRUE(decodePostsolveFile(bytes, "state.bin").postsolver.recomputesDuals());
  const size_t n = static_cast<size_t>(p.lp.numCols), nnz = p.lp.value.size();
  const size_t end = bytes.size() - 8;
  const size_t starts = end - (8 + 8 * n) - (8 + 8 * nnz) - (8 + 4 * nnz) - (8 + 4 * (n + 1)) + 8;
  putLittleEndian(bytes, starts + 4 * GetParam().column, static_cast<uint32_t>(GetParam().value),
                  4);
  putLittleEndian(bytes, end, fnv1a(bytes, end), 8);
  try {
    const PostsolveFile file = decodePostsolveFile(bytes, "state.bin");
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("corrupted"), std::string::npos) << e.what();
  }
}

const KeptMatrixDamage kKeptMatrixDamages[] = {
    {"first_start_not_zero", 0, 1},
    {"start_beyond_the_entries", 2, 1000000},
    {"negative_start", 3, -5},
};

INSTANTIATE_TEST_SUITE_P(Cases, CraftedPostsolveFile, ::testing::ValuesIn(kKeptMatrixDamages),
                         [](const ::testing::TestParamInfo<KeptMatrixDamage>& param) {
                           return std::string(param.param.name);
                         });

TEST(PostsolveFile, MissingFileIsNamed) {
  EXPECT_THROW(readPostsolveFile("/nonexistent/state"), std::runtime_error);
}

// ---- solution files ----

// A tiny maximisation: max x + y, r1: x + 2y <= 4, r2: x - y = 1, x, y >= 0.
SolutionModel tinyModel() {
  SolutionModel m;
  m.colNames = {"x", "y"};
  m.rowNames = {"r1", "r2"};
  m.colLower = {0, 0};
  m.colUpper = {kInfinity, kInfinity};
  m.rowLower = {-kInfinity, 1};
  m.rowUpper = {4, 1};
  m.maximize = true;
  return m;
}

// As HiGHS 1.15 writes it (rows in another order than the model's).
const char* const kHighsTiny =
    "Model status\nOptimal\n\n# Primal solution values\nFeasible\nObjective 3\n"
    "# Columns 2\nx 2\ny 1\n# Rows 2\nr2 1\nr1 4\n\n# Dual solution values\nFeasible\n"
    "# Columns 2\nx 0\ny 0\n# Rows 2\nr2 0.333333333333333\nr1 0.666666666666667\n\n"
    "# Basis\nHiGHS_basis_file v2\nValid\n# Columns 2\nx 1\ny 1\n# Rows 2\nr2 2\nr1 2\n";

TEST(SolutionFiles, HighsFileGivesValuesDualsInMinimisationFormAndBasis) {
  const SolutionRead r = readSolution(kHighsTiny, "tiny.sol", tinyModel());
  EXPECT_EQ(r.format, SolutionFormat::Highs);
  EXPECT_TRUE(r.hasDuals && r.hasBasis && r.hasObjective);
  EXPECT_EQ(r.objective, 3);
  EXPECT_EQ(r.status, "Optimal");
  EXPECT_EQ(r.solution.colValue, (std::vector<double>{2, 1}));
  EXPECT_EQ(r.solution.rowActivity, (std::vector<double>{4, 1}));
  // A maximisation's duals are negated into the minimisation form.
  EXPECT_DOUBLE_EQ(r.solution.rowDual[0], -0.666666666666667);
  EXPECT_DOUBLE_EQ(r.solution.rowDual[1], -0.333333333333333);
  EXPECT_EQ(r.solution.colBasic, (std::vector<char>{1, 1}));
  EXPECT_EQ(r.solution.rowBasic, (std::vector<char>{0, 0}));
}

const char* const kGlpkTiny =
    "c Problem:    TINY\nc\ns bas 2 2 f f 3\ni 1 u 4 0.666666666666667\n"
    "i 2 s 1 0.333333333333333\nj 1 b 2 0\nj 2 b 1 0\ne o f\n";

TEST(SolutionFiles, GlpkFileGivesValuesDualsAndBasisByPosition) {
  const SolutionRead r = readSolution(kGlpkTiny, "tiny.glp", tinyModel());
  EXPECT_EQ(r.format, SolutionFormat::Glpk);
  EXPECT_TRUE(r.hasDuals && r.hasBasis);
  EXPECT_EQ(r.solution.colValue, (std::vector<double>{2, 1}));
  EXPECT_DOUBLE_EQ(r.solution.rowDual[0], -0.666666666666667);
  EXPECT_EQ(r.solution.rowBasic, (std::vector<char>{0, 0}));
  EXPECT_EQ(r.objective, 3);
}

TEST(SolutionFiles, NameValueFileIsPrimalOnlyWithAnOptionalObjective) {
  const SolutionRead r =
      readSolution("# from my solver\nObjective: 3\ny 1\nx 2\n", "t.txt", tinyModel());
  EXPECT_EQ(r.format, SolutionFormat::NameValue);
  EXPECT_FALSE(r.hasDuals || r.hasBasis);
  EXPECT_TRUE(r.hasObjective);
  EXPECT_EQ(r.objective, 3);
  EXPECT_EQ(r.solution.colValue, (std::vector<double>{2, 1}));
  EXPECT_EQ(r.solution.rowDual, (std::vector<double>{0, 0}));
  const SolutionRead bare = readSolution("x 2\ny 1\n", "t.txt", tinyModel());
  EXPECT_FALSE(bare.hasObjective);
  // A comment's objective must be a number: NaN leaves it a comment.
  const SolutionRead nan = readSolution("# Objective nan\nx 2\ny 1\n", "t.txt", tinyModel());
  EXPECT_FALSE(nan.hasObjective);
}

struct BadSolution {
  const char* name;
  const char* text;
  const char* message;
};

const BadSolution kBadSolutions[] = {
    {"name_value_unknown", "x 2\nz 1\ny 1\n", "unknown column z"},
    {"name_value_missing", "x 2\n", "column y of the model is missing"},
    {"name_value_twice", "x 2\nx 2\ny 1\n", "column x given twice"},
    {"name_value_number", "x 2\ny one\n", "'one' is not a number"},
    {"highs_unknown_column",
     "Model status\nOptimal\n\n# Primal solution values\nFeasible\nObjective 3\n# Columns 2\n"
     "x 2\nw 1\n# Rows 2\nr1 4\nr2 1\n",
     "unknown column w"},
    {"highs_missing_row",
     "Model status\nOptimal\n\n# Primal solution values\nFeasible\nObjective 3\n# Columns 2\n"
     "x 2\ny 1\n# Rows 1\nr1 4\n",
     "row r2 of the model is missing"},
    {"highs_no_primal", "Model status\nInfeasible\n\n# Primal solution values\nNone\n",
     "no primal solution"},
    {"highs_ends_after_primal_status", "# Primal solution values\nFeasible\n", "ends early"},
    {"glpk_other_model", "s bas 3 2 f f 3\ne o f\n", "the solution has 3 rows and 2 columns"},
    {"glpk_missing_column", "s bas 2 2 f f 3\ni 1 u 4 1\ni 2 s 1 1\nj 1 b 2 0\ne o f\n",
     "column 2 (y) of the model is missing"},
    {"glpk_unended", "s bas 2 2 f f 3\ni 1 u 4 1\n", "ends before 'e o f'"},
    {"not_a_solution", "hello there my friend\n", "not a solution file"},
    {"empty_for_columns", "\n", "column x of the model is missing"},
    {"highs_basis_status",
     "Model status\nOptimal\n\n# Primal solution values\nFeasible\nObjective 3\n# Columns 2\n"
     "x 2\ny 1\n# Rows 2\nr1 4\nr2 1\n\n# Basis\nHiGHS_basis_file v2\nValid\n# Columns 2\n"
     "x 1\ny 7\n# Rows 2\nr1 0\nr2 0\n",
     "basis status 7 is not one of HiGHS's"},
    {"highs_nan_value",
     "Model status\nOptimal\n\n# Primal solution values\nFeasible\nObjective 3\n# Columns 2\n"
     "x nan\ny 1\n# Rows 2\nr1 4\nr2 1\n",
     "'nan' is not a number"},
    {"glpk_nan_value", "s bas 2 2 f f 3\ni 1 u 4 1\ni 2 s 1 1\nj 1 b nan 0\nj 2 b 1 0\ne o f\n",
     "'nan' is not a number"},
};

class SolutionFileErrors : public ::testing::TestWithParam<BadSolution> {};

TEST_P(SolutionFileErrors, AreRefusedNamingTheFault) {
  try {
    readSolution(GetParam().text, "bad.sol", tinyModel());
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    EXPECT_EQ(std::string(e.what()).rfind("bad.sol:", 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolutionFileErrors, ::testing::ValuesIn(kBadSolutions),
                         [](const ::testing::TestParamInfo<BadSolution>& param) {
                           return std::string(param.param.name);
                         });

// Each format written and read back gives the same solution, with duals
// and basis where the format carries them.
class SolutionRoundTrip : public ::testing::TestWithParam<SolutionFormat> {};

TEST_P(SolutionRoundTrip, WriteThenReadGivesTheSameSolution) {
  const SolutionModel m = tinyModel();
  const SolutionRead in = readSolution(kHighsTiny, "tiny.sol", m);
  const std::string text = writeSolution(GetParam(), m, in.solution, 3.0, true, true, "Optimal");
  const SolutionRead back = readSolution(text, "back", m);
  EXPECT_EQ(back.format, GetParam());
  EXPECT_EQ(back.solution.colValue, in.solution.colValue);
  EXPECT_EQ(back.objective, 3.0);
  if (GetParam() == SolutionFormat::NameValue) {
    EXPECT_FALSE(back.hasDuals);
    return;
  }
  EXPECT_EQ(back.solution.rowActivity, in.solution.rowActivity);
  EXPECT_EQ(back.solution.rowDual, in.solution.rowDual);
  EXPECT_EQ(back.solution.reducedCost, in.solution.reducedCost);
  EXPECT_EQ(back.solution.colBasic, in.solution.colBasic);
  EXPECT_EQ(back.solution.rowBasic, in.solution.rowBasic);
  // Primal only: no dual section, no basis.
  const SolutionRead primal =
      readSolution(writeSolution(GetParam(), m, in.solution, 3.0, false, false, ""), "p", m);
  EXPECT_FALSE(primal.hasDuals);
  EXPECT_FALSE(primal.hasBasis);
  EXPECT_EQ(primal.solution.colValue, in.solution.colValue);
}

INSTANTIATE_TEST_SUITE_P(Formats, SolutionRoundTrip,
                         ::testing::Values(SolutionFormat::Highs, SolutionFormat::Glpk,
                                           SolutionFormat::NameValue));

TEST(BasisFiles, RoundTripAndUnknownNames) {
  const SolutionModel m = tinyModel();
  const SolutionRead in = readSolution(kHighsTiny, "tiny.sol", m);
  const std::string text = writeBasis(m, in.solution, "TINY");
  EXPECT_NE(text.find(" XU x r1\n"), std::string::npos) << text;
  std::vector<char> cols, rows;
  readBasis(text, "tiny.bas", m, cols, rows);
  EXPECT_EQ(cols, in.solution.colBasic);
  EXPECT_EQ(rows, in.solution.rowBasic);
  try {
    readBasis("NAME T\n XU x q9\nENDATA\n", "bad.bas", m, cols, rows);
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("unknown row q9"), std::string::npos) << e.what();
  }
}

// ---- presolve postsolve on the command line ----

struct CliRun {
  int exitCode = -1;
  std::string out, err;
};

CliRun runCli(const std::string& arguments, const TempDir& dir) {
  const std::string command = std::string("'") + PRESOLVE_CLI_PATH + "' " + arguments + " >'" +
                              (dir / "stdout") + "' 2>'" + (dir / "stderr") + "'";
  CliRun run;
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = slurp(dir / "stdout");
  run.err = slurp(dir / "stderr");
  return run;
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The three steps with a solver in between (Clp here, through files): the
// reduced model read back from the .gz file is the one the state belongs
// to, and the postsolved solution verifies on the original in every format.
class PostsolveCommand : public ::testing::TestWithParam<SolutionFormat> {};

TEST_P(PostsolveCommand, ThreeStepsThroughFilesVerifyOnTheOriginal) {
  const std::string model = kNetlib + "adlittle.mps.gz";
  LinearProgram lp;
  if (!loadModel(model, lp)) GTEST_SKIP() << "no model " << model;
  TempDir dir;
  const CliRun pre = runCli(quoted(model) + " --quiet -o " + quoted(dir / "red.mps.gz") +
                                " --postsolve-file " + quoted(dir / "state"),
                            dir);
  ASSERT_EQ(pre.exitCode, 0) << pre.err;
  const std::string gz = slurp(dir / "red.mps.gz");
  ASSERT_GE(gz.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1f);  // gzip magic
  EXPECT_EQ(static_cast<unsigned char>(gz[1]), 0x8b);
  const LinearProgram reduced = readMpsFile(dir / "red.mps.gz");
  EXPECT_EQ(fingerprint(reduced), readPostsolveFile(dir / "state").header.reducedFingerprint);
  const SolveResult r = solveWithClp(reduced);
  ASSERT_EQ(r.status, SolveStatus::kOptimal);
  const SolutionModel rm = solutionModelOf(reduced);
  LpSolution s = r.solution;
  const bool duals = GetParam() != SolutionFormat::NameValue;
  writeSolutionFile(dir / "red.sol", GetParam(), rm, s,
                    reduced.maximize ? -r.objective : r.objective, duals, duals, "Optimal");
  const std::string basisOut = duals ? " --basis-out " + quoted(dir / "orig.bas") : "";
  const CliRun post =
      runCli("postsolve " + quoted(dir / "state") + " " + quoted(dir / "red.sol") + " -o " +
                 quoted(dir / "orig.sol") + " --original " + quoted(model) + " --json" + basisOut,
             dir);
  EXPECT_EQ(post.exitCode, 0) << post.out << post.err;
  EXPECT_NE(post.out.find("\"verified\":true"), std::string::npos) << post.out;
  EXPECT_NE(post.out.find(duals ? "\"duals\":true" : "\"duals\":false"), std::string::npos);
  // The written solution: every original column, the optimum's objective.
  const SolutionRead back = readSolutionFile(dir / "orig.sol", solutionModelOf(lp));
  EXPECT_EQ(back.format, GetParam());
  EXPECT_EQ(back.hasDuals, duals);
  ASSERT_TRUE(back.hasObjective);
  EXPECT_NEAR(back.objective, 2.2549496316e5, 1e-6 * 2.3e5);
  const CheckReport check = checkSolution(lp, back.solution, false);
  EXPECT_LE(check.primalInfeasibility, kOptimalityTolerance);
  EXPECT_NEAR(check.objective, back.objective, 1e-6 * 2.3e5);
  if (duals) {
    EXPECT_TRUE(isOptimalWithinTolerance(check));
  }
  if (!duals) {
    // Primal values alone give no basis to write.
    const CliRun refused =
        runCli("postsolve " + quoted(dir / "state") + " " + quoted(dir / "red.sol") + " -o " +
                   quoted(dir / "o2") + " --basis-out " + quoted(dir / "o2.bas"),
               dir);
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.err.find("--basis-out needs a basis"), std::string::npos) << refused.err;
    return;
  }
  // The basis written for the original is the one of the solution file.
  std::vector<char> cols, rows;
  readBasisFile(dir / "orig.bas", solutionModelOf(lp), cols, rows);
  EXPECT_EQ(cols, back.solution.colBasic);
  EXPECT_EQ(rows, back.solution.rowBasic);
}

INSTANTIATE_TEST_SUITE_P(Formats, PostsolveCommand,
                         ::testing::Values(SolutionFormat::Highs, SolutionFormat::Glpk,
                                           SolutionFormat::NameValue));

// Primal values alone: the postsolved primal values are those of the full
// solution and the objective the optimum.
TEST(PostsolveCommandPrimalOnly, GivesTheRightPrimalValuesAndObjective) {
  const std::string model = kNetlib + "afiro.mps.gz";
  LinearProgram lp;
  if (!loadModel(model, lp)) GTEST_SKIP() << "no model " << model;
  TempDir dir;
  ASSERT_EQ(runCli(quoted(model) + " --quiet -o " + quoted(dir / "red.mps") + " --postsolve-file " +
                       quoted(dir / "state"),
                   dir)
                .exitCode,
            0);
  const LinearProgram reduced = readMpsFile(dir / "red.mps");
  const SolveResult r = solveWithClp(reduced);
  const SolutionModel rm = solutionModelOf(reduced);
  writeSolutionFile(dir / "full.sol", SolutionFormat::Highs, rm, r.solution, r.objective, true,
                    true, "Optimal");
  std::string nameValue;
  for (int c = 0; c < reduced.numCols; ++c) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %.17g\n", reduced.colName(c).c_str(),
                  r.solution.colValue[c]);
    nameValue += line;
  }
  spill(dir / "primal.txt", nameValue);
  for (const char* in : {"full.sol", "primal.txt"}) {
    const CliRun run =
        runCli("postsolve " + quoted(dir / "state") + " " + quoted(dir / in) + " -o " +
                   quoted(dir / (std::string(in) + ".out")) + " --original " + quoted(model),
               dir);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("verified: yes"), std::string::npos) << run.out;
  }
  // The solution, or the state, from standard input (a solver piped in).
  for (const std::string& arguments :
       {quoted(dir / "state") + " - -o " + quoted(dir / "piped.out") + " < " +
            quoted(dir / "full.sol"),
        "- " + quoted(dir / "full.sol") + " -o " + quoted(dir / "piped.out") + " < " +
            quoted(dir / "state")}) {
    const CliRun piped =
        runCli("postsolve " + arguments.substr(0, arguments.find(" < ")) + " --original " +
                   quoted(model) + arguments.substr(arguments.find(" < ")),
               dir);
    EXPECT_EQ(piped.exitCode, 0) << arguments << ": " << piped.out << piped.err;
    EXPECT_NE(piped.out.find("verified: yes"), std::string::npos) << piped.out;
  }
  const SolutionModel om = solutionModelOf(lp);
  const SolutionRead full = readSolutionFile(dir / "full.sol.out", om);
  const SolutionRead primal = readSolutionFile(dir / "primal.txt.out", om);
  EXPECT_EQ(primal.format, SolutionFormat::NameValue);
  for (int j = 0; j < lp.numCols; ++j)
    EXPECT_NEAR(primal.solution.colValue[j], full.solution.colValue[j],
                1e-9 * (1 + std::fabs(full.solution.colValue[j])))
        << lp.colName(j);
  EXPECT_NEAR(primal.objective, -4.6475314286e2, 1e-8);
  EXPECT_NEAR(objectiveValue(lp, primal.solution.colValue), -4.6475314286e2, 1e-8);
}

// Presolve removes everything: the solvers' answers to the empty reduced
// model (HiGHS writes no values for it) postsolve to the original's optimum.
TEST(PostsolveCommandEmpty, NothingLeftToSolve) {
  TempDir dir;
  spill(dir / "tiny.mps",
        "NAME TINY\nROWS\n N obj\n G r1\nCOLUMNS\n x obj 1 r1 1\nRHS\n RHS r1 1\nENDATA\n");
  ASSERT_EQ(runCli(quoted(dir / "tiny.mps") + " --quiet -o " + quoted(dir / "red.mps") +
                       " --postsolve-file " + quoted(dir / "state"),
                   dir)
                .exitCode,
            0);
  spill(dir / "highs.sol",
        "Model status\nEmpty\n\n# Primal solution values\nNone\n\n# Dual solution values\nNone\n"
        "\n# Basis\nHiGHS_basis_file v2\nNone\n");
  spill(dir / "empty.txt", "");
  for (const char* in : {"highs.sol", "empty.txt"}) {
    const CliRun run =
        runCli("postsolve " + quoted(dir / "state") + " " + quoted(dir / in) + " -o " +
                   quoted(dir / "out") + " --original " + quoted(dir / "tiny.mps") + " --json",
               dir);
    EXPECT_EQ(run.exitCode, 0) << in << ": " << run.err;
    EXPECT_NE(run.out.find("\"objective\":1"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"verified\":true"), std::string::npos) << run.out;
  }
}

// The solver's status decides what the mapped values are: a solution the
// solver did not call optimal is said to be so, keeps its status in the
// file written, and does not end with exit 0 unless the check on the
// original verifies it.  min x + y, r1: x + y >= 1, presolved with no
// passes so that the reduced LP is the original.
struct StatusCase {
  const char* name;
  const char* solution;
  int exitCode;
  bool optimal;
  const char* written;  // the status line of the file written
};

const StatusCase kStatusCases[] = {
    {"highs_optimal",
     "Model status\nOptimal\n\n# Primal solution values\nFeasible\nObjective 1\n# Columns 2\n"
     "x 1\ny 0\n# Rows 1\nr1 1\n\n# Dual solution values\nNone\n",
     0, true, "Optimal"},
    {"highs_infeasible",
     "Model status\nInfeasible\n\n# Primal solution values\nInfeasible\nObjective 0\n"
     "# Columns 2\nx 0\ny 0\n# Rows 1\nr1 0\n\n# Dual solution values\nNone\n",
     1, false, "Infeasible"},
    {"highs_time_limit",
     "Model status\nTime limit reached\n\n# Primal solution values\nFeasible\nObjective 2\n"
     "# Columns 2\nx 1\ny 1\n# Rows 1\nr1 2\n\n# Dual solution values\nNone\n",
     1, false, "Time limit reached"},
    {"glpk_basic_optimal", "s bas 1 2 f f 1\ni 1 l 1 1\nj 1 b 1 0\nj 2 l 0 0\ne o f\n", 0, true,
     "s bas 1 2 f f 1"},
    {"glpk_basic_undefined", "s bas 1 2 u u 0\ni 1 b 0 0\nj 1 l 0 1\nj 2 l 0 1\ne o f\n", 1, false,
     "s bas 1 2 u u 0"},
    {"glpk_interior_infeasible", "s ipt 1 2 i 0\ni 1 0 0\nj 1 0 1\nj 2 0 1\ne o f\n", 1, false,
     "s ipt 1 2 i 0"},
    {"glpk_mip_no_feasible", "s mip 1 2 n 0\ni 1 0\nj 1 0\nj 2 0\ne o f\n", 1, false,
     "s mip 1 2 n 0"},
    {"name_value", "x 1\ny 0\n", 0, true, "objective 1"},
};

class PostsolveCommandStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(PostsolveCommandStatus, ANonOptimalSolveIsNeverDone) {
  TempDir dir;
  spill(dir / "tiny.mps",
        "NAME TINY\nROWS\n N obj\n G r1\nCOLUMNS\n x obj 1 r1 1\n y obj 1 r1 1\nRHS\n RHS r1 "
        "1\nENDATA\n");
  ASSERT_EQ(runCli(quoted(dir / "tiny.mps") + " --quiet --mask 0 --no-scale -o " +
                       quoted(dir / "red.mps") + " --postsolve-file " + quoted(dir / "state"),
                   dir)
                .exitCode,
            0);
  spill(dir / "red.sol", GetParam().solution);
  const CliRun run = runCli("postsolve " + quoted(dir / "state") + " " + quoted(dir / "red.sol") +
                                " -o " + quoted(dir / "out.sol") + " --json",
                            dir);
  EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.out << run.err;
  const nlohmann::json report = nlohmann::json::parse(run.out);
  EXPECT_EQ(report["solver_optimal"].get<bool>(), GetParam().optimal) << run.out;
  EXPECT_NE(slurp(dir / "out.sol").find(GetParam().written), std::string::npos)
      << slurp(dir / "out.sol");
  const CliRun text = runCli("postsolve " + quoted(dir / "state") + " " + quoted(dir / "red.sol") +
                                 " -o " + quoted(dir / "out.sol"),
                             dir);
  EXPECT_EQ(text.out.find("not an optimal solution") != std::string::npos, !GetParam().optimal)
      << text.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, PostsolveCommandStatus, ::testing::ValuesIn(kStatusCases),
                         [](const ::testing::TestParamInfo<StatusCase>& param) {
                           return std::string(param.param.name);
                         });

// With the sparser in the mask the state keeps the original's matrix (its
// row duals are recomputed from the basis, which need not be optimal on the
// original): the solution is checked on it without --original.  Without
// the sparser there is nothing to check on, and no verdict.
TEST(PostsolveCommandSparser, ChecksOnTheOriginalTheStateKeeps) {
  const std::string model = kNetlib + "afiro.mps.gz";
  LinearProgram lp;
  if (!loadModel(model, lp)) GTEST_SKIP() << "no model " << model;
  for (const char* mask : {"0x17ff", "0x17f"}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    ASSERT_EQ(runCli(quoted(model) + " --quiet --mode 1 --mask " + mask + " -o " +
                         quoted(dir / "red.mps") + " --postsolve-file " + quoted(dir / "state"),
                     dir)
                  .exitCode,
              0);
    const LinearProgram reduced = readMpsFile(dir / "red.mps");
    const SolveResult r = solveWithClp(reduced);
    ASSERT_EQ(r.status, SolveStatus::kOptimal);
    writeSolutionFile(dir / "red.sol", SolutionFormat::Highs, solutionModelOf(reduced), r.solution,
                      r.objective, true, true, "Optimal");
    const CliRun run = runCli("postsolve " + quoted(dir / "state") + " " + quoted(dir / "red.sol") +
                                  " -o " + quoted(dir / "orig.sol") + " --json",
                              dir);
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const bool sparser = std::string(mask) == "0x17ff";
    EXPECT_EQ(report.contains("verified"), sparser) << run.out;
    if (sparser) {
      EXPECT_TRUE(report["verified"].get<bool>()) << run.out;
      EXPECT_TRUE(report["duals_recomputed"].get<bool>()) << run.out;
      EXPECT_LE(report["dual_infeasibility"].get<double>(), kOptimalityTolerance);
    } else {
      EXPECT_TRUE(report["duals_recomputed"].is_null()) << run.out;
    }
  }
}

// A reduced model whose names repeat cannot have its solution matched by
// name (HiGHS renames such items c0, c1, ...): -o with --postsolve-file
// refuses it before writing either file.
TEST(PostsolveCommandErrors, RepeatedNamesInTheReducedModelAreRefused) {
  struct Case {
    const char* name;
    const char* model;
    const char* message;
  };
  const Case cases[] = {
      {"column",
       "NAME DUP\nROWS\n N c\n G R1\n L R2\nCOLUMNS\n X c 1 R1 1\n Y c 2 R1 1\n X R2 1\n"
       "RHS\n RHS R1 1 R2 4\nENDATA\n",
       "two columns named X"},
      {"row",
       "NAME DUP\nROWS\n N c\n G R1\n G R1\nCOLUMNS\n X c 1 R1 1\n Y c 2 R1 1\nRHS\n"
       " RHS R1 1\nENDATA\n",
       "two rows named R1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    spill(dir / "dup.mps", c.model);
    for (const char* out : {"red.mps", "red.lp"}) {
      const CliRun run = runCli(quoted(dir / "dup.mps") + " --quiet --mask 0 -o " +
                                    quoted(dir / out) + " --postsolve-file " + quoted(dir / "st"),
                                dir);
      EXPECT_EQ(run.exitCode, 3) << run.out << run.err;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_FALSE(std::ifstream(dir / out).good()) << out << " written";
      EXPECT_FALSE(std::ifstream(dir / "st").good()) << "state written";
    }
  }
}

// Files that do not belong together are refused with a message and exit 3.
TEST(PostsolveCommandErrors, MismatchedFilesAreRefused) {
  TempDir dir;
  ASSERT_EQ(runCli(quoted(kExample) + " --quiet -o " + quoted(dir / "red.mps") +
                       " --postsolve-file " + quoted(dir / "state"),
                   dir)
                .exitCode,
            0);
  spill(dir / "other.txt", "CHAIR 1\nTABLE 2\nSOFA 3\n");
  const CliRun unknown = runCli("postsolve " + quoted(dir / "state") + " " +
                                    quoted(dir / "other.txt") + " -o " + quoted(dir / "o"),
                                dir);
  EXPECT_EQ(unknown.exitCode, 3);
  EXPECT_NE(unknown.err.find("unknown column SOFA"), std::string::npos) << unknown.err;
  // The original given is another model.
  LinearProgram lp = readMpsFile(kExample);
  lp.cost[0] += 1;
  writeMpsFile(lp, dir / "changed.mps");
  spill(dir / "sol.txt", "");
  const CliRun wrong =
      runCli("postsolve " + quoted(dir / "state") + " " + quoted(dir / "sol.txt") + " -o " +
                 quoted(dir / "o") + " --original " + quoted(dir / "changed.mps") + " --json",
             dir);
  EXPECT_EQ(wrong.exitCode, 3);
  EXPECT_NE(wrong.err.find("is not the model"), std::string::npos) << wrong.err;
  EXPECT_NE(wrong.out.find("\"error\":"), std::string::npos) << wrong.out;
  // A damaged state file.
  std::string bytes = slurp(dir / "state");
  bytes[bytes.size() / 2] ^= 1;
  spill(dir / "state", bytes);
  const CliRun damaged = runCli("postsolve " + quoted(dir / "state") + " " +
                                    quoted(dir / "other.txt") + " -o " + quoted(dir / "o"),
                                dir);
  EXPECT_EQ(damaged.exitCode, 3);
  EXPECT_NE(damaged.err.find("checksum mismatch"), std::string::npos) << damaged.err;
  // Usage.
  EXPECT_EQ(runCli("postsolve " + quoted(dir / "state"), dir).exitCode, 2);
}

}  // namespace
}  // namespace presolve::toolkit

namespace presolve::toolkit {
namespace {

// ---- LP format ----

// max 3x + 2y - z + 5  s.t.  r1: x + y <= 4,  r2: x - z >= -2,  r3: y + z = 3;
// x integer in [0, 3], y free, z in [-inf, 10].
LinearProgram tinyLp() {
  LinearProgram lp;
  lp.name = "TINY";
  lp.numRows = 3;
  lp.numCols = 3;
  lp.colStart = {0, 2, 4, 6};
  lp.rowIndex = {0, 1, 0, 2, 1, 2};
  lp.value = {1, 1, 1, 1, -1, 1};
  lp.cost = {-3, -2, 1};  // minimisation form
  lp.objOffset = -5;
  lp.maximize = true;
  lp.colLower = {0, -kInfinity, -kInfinity};
  lp.colUpper = {3, kInfinity, 10};
  lp.rowLower = {-kInfinity, -2, 3};
  lp.rowUpper = {4, kInfinity, 3};
  lp.isInteger = {1, 0, 0};
  lp.colNames = {"x", "y", "z"};
  lp.rowNames = {"r1", "r2", "r3"};
  return lp;
}

TEST(LpFormat, WriteThenReadGivesTheSameProgram) {
  TempDir dir;
  const LinearProgram lp = tinyLp();
  for (const char* name : {"t.lp", "t.lp.gz"}) {
    writeModelFile(lp, dir / name);
    const LinearProgram back = readModelFile(dir / name);
    EXPECT_EQ(fingerprint(back), fingerprint(lp)) << name;
    EXPECT_TRUE(back.maximize);
    EXPECT_EQ(back.objOffset, -5);
    EXPECT_EQ(back.cost, lp.cost);
    EXPECT_EQ(back.colLower, lp.colLower);
    EXPECT_EQ(back.colUpper, lp.colUpper);
    EXPECT_EQ(back.rowLower, lp.rowLower);
    EXPECT_EQ(back.rowUpper, lp.rowUpper);
  }
  const std::string gz = slurp(dir / "t.lp.gz");
  EXPECT_EQ(static_cast<unsigned char>(gz[0]), 0x1f);
}

// A row may be called "obj" (or "obj_"): the objective's label steps aside,
// so that reading the file back does not take the row for the objective.
TEST(LpFormat, ARowNamedLikeTheObjectiveWritesAndReadsBack) {
  TempDir dir;
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{"obj", "r2", "r3"}, {"obj", "obj_", "r3"}}) {
    LinearProgram lp = tinyLp();
    lp.rowNames = names;
    writeLpFile(lp, dir / "o.lp");
    const LinearProgram back = readLpFile(dir / "o.lp");
    EXPECT_EQ(fingerprint(back), fingerprint(lp)) << names[1];
    EXPECT_EQ(back.rowNames, names);
  }
}

TEST(LpFormat, WhatItCannotHoldIsRefusedWithAMessage) {
  TempDir dir;
  LinearProgram ranged = tinyLp();
  ranged.rowLower[0] = 1;
  try {
    writeLpFile(ranged, dir / "r.lp");
    FAIL() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("row r1 has two different finite sides"),
              std::string::npos)
        << e.what();
  }
  // Asked to, the writer splits the ranged row instead and says so.
  std::vector<LpSplitRow> split;
  writeLpFile(ranged, dir / "s.lp", &split);
  ASSERT_EQ(split.size(), 1u);
  EXPECT_EQ(split[0].row, 0);
  EXPECT_EQ(split[0].upperName, "r1_up");
  const LinearProgram back = readLpFile(dir / "s.lp");
  ASSERT_EQ(back.numRows, 4);
  EXPECT_EQ(back.rowName(3), "r1_up");
  EXPECT_EQ(back.rowLower[0], 1);
  EXPECT_EQ(back.rowUpper[3], 4);
  // Names LP format cannot hold: a leading digit, and words of the format
  // itself (a column named Subject would read back as a section).
  for (const char* bad : {"2y", "Subject", "END", "free"}) {
    LinearProgram named = tinyLp();
    named.colNames[1] = bad;
    EXPECT_THROW(writeLpFile(named, dir / "n.lp"), std::runtime_error) << bad;
  }
  spill(dir / "bad.lp", "this is not\nan LP file\n");
  EXPECT_THROW(readLpFile(dir / "bad.lp"), std::runtime_error);
}

// What CoinLpIO reads but the program cannot hold (a coefficient of 1e30 or
// more is an infinite one) is refused naming the file, as any fault of it.
TEST(LpFormat, AnInvalidProgramIsRefusedNamingTheFile) {
  TempDir dir;
  const std::string path = dir / "huge.lp";
  spill(path, "Minimize\n obj: x\nSubject To\n c1: 1e31 x >= 1\nEnd\n");
  try {
    readLpFile(path);
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("infinite coefficient"), std::string::npos) << e.what();
  }
}

// CoinLpIO loops on some malformed files (a word that runs into "end"
// under Generals): the reader's child is stopped after its CPU seconds and
// the file is refused, named, instead of the read never ending.
TEST(LpFormat, AFileTheReaderLoopsOnIsRefusedInTime) {
  TempDir dir;
  const std::string path = dir / "loop.lp";
  spill(path, "Minimize\n obj: x\nSubject To\n c1: x >= 1\nGenerals\neeeeend\n");
  const char* before = std::getenv("PRESOLVE_MPS_READ_SECONDS");
  const std::string saved = before != nullptr ? before : "";
  setenv("PRESOLVE_MPS_READ_SECONDS", "1", 1);
  try {
    readLpFile(path);
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind(path, 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("ran out of its CPU time"), std::string::npos) << e.what();
  }
  if (before != nullptr)
    setenv("PRESOLVE_MPS_READ_SECONDS", saved.c_str(), 1);
  else
    unsetenv("PRESOLVE_MPS_READ_SECONDS");
}

// The workshop's reduced model has a ranged row (LABOUR), which LP format
// holds as two rows: a solution of the LP file, with its extra row,
// postsolves to a verified solution of the original, duals and basis too.
TEST(LpFormat, SplitRangedRowsFoldBackInPostsolve) {
  TempDir dir;
  ASSERT_EQ(runCli(quoted(kExample) + " --quiet -o " + quoted(dir / "red.lp") +
                       " --postsolve-file " + quoted(dir / "state"),
                   dir)
                .exitCode,
            0);
  EXPECT_EQ(readPostsolveFile(dir / "state").header.splitRowNames,
            std::vector<std::string>{"LABOUR_up"});
  const LinearProgram reduced = readLpFile(dir / "red.lp");
  const SolveResult r = solveWithClp(reduced);
  ASSERT_EQ(r.status, SolveStatus::kOptimal);
  EXPECT_NEAR(-r.objective, 2693.3333333333, 1e-8);
  for (SolutionFormat format : {SolutionFormat::Highs, SolutionFormat::Glpk}) {
    writeSolutionFile(dir / "red.sol", format, solutionModelOf(reduced), r.solution, -r.objective,
                      true, true, "Optimal");
    const CliRun post =
        runCli("postsolve " + quoted(dir / "state") + " " + quoted(dir / "red.sol") + " -o " +
                   quoted(dir / "orig.sol") + " --original " + quoted(kExample) + " --json",
               dir);
    EXPECT_EQ(post.exitCode, 0) << post.out << post.err;
    EXPECT_NE(post.out.find("\"verified\":true"), std::string::npos) << post.out;
    EXPECT_NE(post.out.find("\"basic_count\":7"), std::string::npos) << post.out;
  }
}

// The reduced model written as LP and solved: the same optimum as the MPS
// route, postsolved to a verified solution.
TEST(LpFormat, ReducedModelAsLpPostsolvesToAVerifiedSolution) {
  const std::string model = kNetlib + "afiro.mps.gz";
  LinearProgram lp;
  if (!loadModel(model, lp)) GTEST_SKIP() << "no model " << model;
  TempDir dir;
  ASSERT_EQ(runCli(quoted(model) + " --quiet -o " + quoted(dir / "red.lp") + " --postsolve-file " +
                       quoted(dir / "state"),
                   dir)
                .exitCode,
            0);
  const LinearProgram reduced = readLpFile(dir / "red.lp");
  const SolveResult r = solveWithClp(reduced);
  ASSERT_EQ(r.status, SolveStatus::kOptimal);
  EXPECT_NEAR(r.objective, -4.6475314286e2, 1e-7);
  writeSolutionFile(dir / "red.sol", SolutionFormat::Glpk, solutionModelOf(reduced), r.solution,
                    r.objective, true, true, "");
  const CliRun post = runCli("postsolve " + quoted(dir / "state") + " " + quoted(dir / "red.sol") +
                                 " -o " + quoted(dir / "orig.sol") + " --original " + quoted(model),
                             dir);
  EXPECT_EQ(post.exitCode, 0) << post.out << post.err;
  EXPECT_NE(post.out.find("verified: yes"), std::string::npos) << post.out;
}

}  // namespace
}  // namespace presolve::toolkit
