// The benchmark model generators: sizes near the target, the structures they
// promise in every size, determinism, the name parser, and the whole
// pipeline (presolve, Clp, postsolve, check) on small generated models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tools/toolkit/lp_generator.h"
#include "tools/toolkit/pipeline.h"

namespace presolve::toolkit {
namespace {

// Counts of the structures a presolve works on.
struct Structure {
  // An equality row is not counted as ranged, since ranged needs two different finite sides; a
  // singleton row can be counted in either group as well.
  int equalityRows = 0, singletonRows = 0, rangedRows = 0;
  int freeCols = 0, singletonCols = 0, fixedCols = 0;
  // Both count the surplus lines only: three parallel columns add 2, not 3.
  int duplicateCols = 0, duplicateRows = 0;
};

// A line's entries divided by its first entry and rounded to ten digits, as
// a key: two lines with the same key are parallel.
using LineKey = std::vector<std::pair<int, double>>;

// Takes the line by value, as it sorts and rescales its own copy. Sorting by index makes the key
// independent of the order in which entries were added. Both {(0,2),(3,4)} and {(0,-1),(3,-2)}
// become {(0,1),(3,2)}, so multiples with a negative factor match too.
LineKey normalised(std::vector<std::pair<int, double>> line) {
  std::sort(line.begin(), line.end());
  const double first = line.empty() ? 1.0 : line.front().second;
  for (auto& e : line) {
    const double ratio = e.second / first;
    // The unit is the tenth significant digit of the ratio: for 250 the logarithm's floor is 2, so
    // the unit is 1e-7. Without this rounding, two parallel lines whose divisions differ in the
    // last bits would get different keys. The logarithm needs nonzero entries.
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(ratio))) - 9);
    e.second = std::round(ratio / unit) * unit;
  }
  return line;
}

// Groups the lines by their normalised key and counts those that repeat an earlier one. The
// rounded doubles serve as map keys, so parallel lines must agree exactly after rounding.
int parallelCount(const std::vector<std::vector<std::pair<int, double>>>& lines) {
  std::map<LineKey, int> seen;
  int parallel = 0;
  for (const auto& line : lines) {
    // A line with one entry normalises to (index, 1), so two singletons in the same place would
    // pass as parallel. They are counted separately as singletons, and empty lines have nothing to
    // compare.
    if (line.size() < 2) continue;
    // The post-increment yields 0 for the first line of a group, so a group of n lines adds n - 1.
    if (seen[normalised(line)]++ > 0) ++parallel;
  }
  return parallel;
}

// Makes one pass over the columns, which also builds the rows, then one over the rows; the row
// tests on entries need the first pass to be complete.
Structure structureOf(const LinearProgram& lp) {
  Structure s;
  // The matrix is stored by column, so the rows are gathered here by scattering each column's
  // entries into them.
  std::vector<std::vector<std::pair<int, double>>> rows(lp.numRows), cols(lp.numCols);
  for (int j = 0; j < lp.numCols; ++j) {
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      rows[lp.rowIndex[k]].push_back({j, lp.value[k]});
      cols[j].push_back({lp.rowIndex[k], lp.value[k]});
    }
    if (std::isinf(lp.colLower[j]) && std::isinf(lp.colUpper[j])) ++s.freeCols;
    // A free column does not match, as minus infinity and plus infinity differ.
    if (lp.colLower[j] == lp.colUpper[j]) ++s.fixedCols;
    if (lp.colStart[j + 1] - lp.colStart[j] == 1) ++s.singletonCols;
  }
  for (int r = 0; r < lp.numRows; ++r) {
    if (lp.rowLower[r] == lp.rowUpper[r]) ++s.equalityRows;
    if (std::isfinite(lp.rowLower[r]) && std::isfinite(lp.rowUpper[r]) &&
        lp.rowLower[r] < lp.rowUpper[r])
      ++s.rangedRows;
    if (rows[r].size() == 1) ++s.singletonRows;
  }
  s.duplicateCols = parallelCount(cols);
  s.duplicateRows = parallelCount(rows);
  return s;
}

struct SizeCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  GeneratedFamily family;
  long target;
};

class GeneratedModel : public ::testing::TestWithParam<SizeCase> {};

TEST_P(GeneratedModel, IsValidNearItsTargetAndHasEveryStructure) {
  const SizeCase& c = GetParam();
  const LinearProgram lp = generateLinearProgram({c.family, c.target, 1});
  EXPECT_NO_THROW(validateLinearProgram(lp));
  const double nnz = static_cast<double>(lp.numNonzeros());
  // The size may miss its target by a fifth below and three tenths above: for a target of 1000,
  // more than 800 and fewer than 1300 entries.
  EXPECT_GT(nnz, 0.8 * static_cast<double>(c.target));
  EXPECT_LT(nnz, 1.3 * static_cast<double>(c.target));
  const Structure s = structureOf(lp);
  EXPECT_GT(s.equalityRows, lp.numRows / 4) << "planning models have many equality rows";
  EXPECT_GT(s.freeCols, 0);
  EXPECT_GT(s.singletonCols, 0);
  EXPECT_GT(s.singletonRows, 0);
  EXPECT_GT(s.fixedCols, 0);
  EXPECT_GT(s.duplicateCols, 0);
  EXPECT_GT(s.duplicateRows, 0);
  // Only this family is held to having ranged rows; the planning family is not checked for them.
  if (c.family == GeneratedFamily::kMulticommodityFlow) {
    EXPECT_GT(s.rangedRows, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, GeneratedModel,
    ::testing::Values(SizeCase{"mcf_small", GeneratedFamily::kMulticommodityFlow, 1000},
                      SizeCase{"mcf_medium", GeneratedFamily::kMulticommodityFlow, 200000},
                      SizeCase{"prod_small", GeneratedFamily::kProductionPlanning, 1000},
                      SizeCase{"prod_medium", GeneratedFamily::kProductionPlanning, 200000}),
    [](const ::testing::TestParamInfo<SizeCase>& param) { return std::string(param.param.name); });

TEST(Generator, ParallelFamiliesRepeatOnePatternWithDuplicates) {
  // parrows: every row over the same five columns; parcols: every column over
  // the same five rows; both with restated items (duplicates) among them.
  const LinearProgram rows = generateLinearProgram({GeneratedFamily::kParallelRows, 20000, 1});
  const LinearProgram cols = generateLinearProgram({GeneratedFamily::kParallelColumns, 20000, 1});
  EXPECT_NO_THROW(validateLinearProgram(rows));
  EXPECT_NO_THROW(validateLinearProgram(cols));
  EXPECT_EQ(rows.numCols, 5);
  // With five columns and no entry repeated, an average of five entries a row means that each row
  // is full, which is what makes the pattern one and the same.
  EXPECT_EQ(rows.numNonzeros(), 5L * rows.numRows);
  EXPECT_EQ(cols.numRows, 5);
  EXPECT_EQ(cols.numNonzeros(), 5L * cols.numCols);
  const Structure r = structureOf(rows), c = structureOf(cols);
  // Rows over one pattern are not parallel by themselves: their coefficients must be proportional
  // too. More than a tenth of the rows must be such repeats.
  EXPECT_GT(r.duplicateRows, rows.numRows / 10);
  EXPECT_GT(c.duplicateCols, cols.numCols / 10);
}

// Compares numbers exactly, without tolerance, since the same seed must reproduce the same values.
// Names, integer marks and the objective constant are not compared.
bool samePrograms(const LinearProgram& a, const LinearProgram& b) {
  return a.numRows == b.numRows && a.numCols == b.numCols && a.colStart == b.colStart &&
         a.rowIndex == b.rowIndex && a.value == b.value && a.colLower == b.colLower &&
         a.colUpper == b.colUpper && a.cost == b.cost && a.rowLower == b.rowLower &&
         a.rowUpper == b.rowUpper;
}

TEST(Generator, SameSeedSameModelOtherSeedOtherModel) {
  for (GeneratedFamily family :
       {GeneratedFamily::kMulticommodityFlow, GeneratedFamily::kProductionPlanning,
        GeneratedFamily::kParallelRows, GeneratedFamily::kParallelColumns}) {
    // The first two models come from separate calls with equal options, so state carried over from
    // one call to the next would show as a difference. The third changes the seed alone, which
    // catches a generator that ignores it.
    const LinearProgram a = generateLinearProgram({family, 5000, 3});
    const LinearProgram b = generateLinearProgram({family, 5000, 3});
    const LinearProgram c = generateLinearProgram({family, 5000, 4});
    EXPECT_TRUE(samePrograms(a, b)) << generatedFamilyName(family);
    EXPECT_FALSE(samePrograms(a, c)) << generatedFamilyName(family);
  }
}

TEST(Generator, RejectsSizesOutsideTheLibrarysRange) {
  EXPECT_THROW(generateLinearProgram({GeneratedFamily::kMulticommodityFlow, 999, 1}),
               std::invalid_argument);
  EXPECT_THROW(generateLinearProgram({GeneratedFamily::kProductionPlanning, 1000000000L, 1}),
               std::invalid_argument);
}

struct NameCase {
  const char* text;
  bool valid;
  // This and the two fields below are compared only when the name is valid; a refused name must
  // leave an error text instead.
  GeneratedFamily family;
  long target;
  std::uint64_t seed;
};

TEST(Generator, ParsesModelNames) {
  // A name is family:size with an optional :seed, which is 1 when left out. The size may be
  // written with an exponent, and 1.5e4 is accepted because it comes to the whole number 15000.
  const NameCase cases[] = {
      {"mcf:1e6", true, GeneratedFamily::kMulticommodityFlow, 1000000, 1},
      {"prod:25000:7", true, GeneratedFamily::kProductionPlanning, 25000, 7},
      {"mcf:1.5e4", true, GeneratedFamily::kMulticommodityFlow, 15000, 1},
      {"parrows:1e5", true, GeneratedFamily::kParallelRows, 100000, 1},
      {"parcols:2e4:3", true, GeneratedFamily::kParallelColumns, 20000, 3},
      {"parrow:1e5", false, {}, 0, 0},
      {"mcf", false, {}, 0, 0},
      {"lp:1e6", false, {}, 0, 0},
      {"mcf:", false, {}, 0, 0},
      {"mcf:12x", false, {}, 0, 0},
      {"mcf:1.5", false, {}, 0, 0},
      {"mcf:10", false, {}, 0, 0},
      {"mcf:1e12", false, {}, 0, 0},
      {"mcf:1e4:", false, {}, 0, 0},
      {"mcf:1e4:-3", false, {}, 0, 0},
  };
  for (const NameCase& c : cases) {
    // Fresh options and error text for each case, so that a result left by an earlier name cannot
    // make a later one pass.
    GeneratorOptions options;
    std::string error;
    const bool ok = parseGeneratedModelName(c.text, &options, &error);
    EXPECT_EQ(ok, c.valid) << c.text;
    if (ok) {
      EXPECT_EQ(options.family, c.family) << c.text;
      EXPECT_EQ(options.targetNonzeros, c.target) << c.text;
      EXPECT_EQ(options.seed, c.seed) << c.text;
    } else {
      EXPECT_FALSE(error.empty()) << c.text;
    }
  }
}

// Presolve, Clp on the reduced model, postsolve and the check on the
// original, in the library's default configuration, with every pass in mode
// 1, and without the aggregator (the API then hands the library smaller
// files): the generated models are feasible, bounded and come back verified.
struct PipelineCase {
  // A name for parseGeneratedModelName: mcf:8000:2 asks for about 8000 nonzeros with seed 2.
  const char* model;
  int mask;
  int mode;
};

class GeneratedPipeline : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(GeneratedPipeline, EndsVerified) {
  GeneratorOptions options;
  // No error text is asked for here, so the parser is given a null pointer. The assertion ends the
  // test, as a model from unparsed options would prove nothing.
  ASSERT_TRUE(parseGeneratedModelName(GetParam().model, &options, nullptr));
  const LinearProgram lp = generateLinearProgram(options);
  PresolveSettings settings;
  settings.passMask = GetParam().mask;
  settings.mode = GetParam().mode;
  // The message callback fills this by reference, so it has to outlive the run of the pipeline.
  std::vector<std::string> shortOfRoom;
  settings.onMessage = [&shortOfRoom](const char* line) {
    if (std::string(line).find("memory") != std::string::npos) shortOfRoom.push_back(line);
  };
  PipelineOptions pipeline;
  pipeline.measureWarmStart = false;
  const PipelineReport report = runPipeline(lp, settings, pipeline);
  EXPECT_EQ(report.status, "optimal") << report.error;
  EXPECT_TRUE(report.verified) << "primal " << report.check.primalInfeasibility << ", dual "
                               << report.check.dualInfeasibility << ", objective "
                               << report.objective << " vs " << report.referenceObjective;
  // parcols has five rows, and only columns go.
  if (std::string(GetParam().model).rfind("parcols", 0) == 0)
    EXPECT_LT(report.reducedCols, report.cols);
  else
    EXPECT_LT(report.reducedRows, report.rows);
  // With the aggregator the column file grows by fill-in, and the API's
  // 3 * nnz may leave the second aggregator call out; without it nothing
  // grows, and the trimmed files must do.
  if ((GetParam().mask & 0x700) == 0) {
    // The message after the check is evaluated only when the check fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(shortOfRoom.empty()) << shortOfRoom.front();
  }
}

// 383 is 0x17F, which has bit 0x100 in common with 0x700, and 0x17FF has all three bits. Only the
// cases with masks 0xFF and 0x10FF therefore reach the check on memory messages.
INSTANTIATE_TEST_SUITE_P(
    Models, GeneratedPipeline,
    ::testing::Values(PipelineCase{"mcf:8000:2", 383, 0}, PipelineCase{"mcf:8000:2", 0x17FF, 1},
                      PipelineCase{"prod:8000:2", 383, 0}, PipelineCase{"prod:8000:2", 0x17FF, 1},
                      PipelineCase{"mcf:8000:2", 0xFF, 0}, PipelineCase{"prod:8000:2", 0x10FF, 1},
                      PipelineCase{"parrows:8000:2", 383, 0},
                      PipelineCase{"parrows:8000:2", 0x17FF, 1},
                      PipelineCase{"parcols:8000:2", 383, 0},
                      PipelineCase{"parcols:8000:2", 0x17FF, 1}));

}  // namespace
}  // namespace presolve::toolkit
