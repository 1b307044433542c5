// Determinism and threads: the same input gives byte-identical output (the
// reduced problem, the elimination record, the scale factors and the
// messages) across runs, and two presolves of different models on two
// threads with separate arrays give exactly what they give one after the
// other.  Built also under ThreadSanitizer (scripts/tsan.sh).
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "random_lp.h"
#include "support/host_arrays.h"
#include "tools/toolkit/presolve_api.h"

namespace presolve::robustness {
namespace {

using presolve_test::HostArrays;
using presolve_test::LpData;
using toolkit::LinearProgram;

constexpr int kAllBits = 0x17FF;

// The generated program as the library's host arrays see it.
LpData toLpData(const LinearProgram& lp) {
  // Turns compressed columns into 1-based triplets. With colStart {0, 1, 2} and rowIndex {0, 0},
  // the two entries land at (1, 1) and (1, 2).
  LpData d;
  d.m = lp.numRows;
  d.n = lp.numCols;
  for (int j = 0; j < lp.numCols; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
      d.entries.push_back({lp.rowIndex[k] + 1, j + 1, lp.value[k]});
  // The toolkit and the host each have their own constant for infinity. Only an exact match is
  // exchanged; other values pass through unchanged.
  auto finite = [](double v) {
    return v == toolkit::kInfinity ? presolve_test::kInf
                                   : (v == -toolkit::kInfinity ? -presolve_test::kInf : v);
  };
  for (int j = 0; j < lp.numCols; ++j) {
    d.cost.push_back(lp.cost[j]);
    d.colLower.push_back(finite(lp.colLower[j]));
    d.colUpper.push_back(finite(lp.colUpper[j]));
    // An empty isInteger means that no column is integer, so emptiness is tested before indexing.
    // Integer columns get type 2, the others 0.
    d.colType.push_back(!lp.isInteger.empty() && lp.isInteger[j] ? 2 : 0);
  }
  for (int r = 0; r < lp.numRows; ++r) {
    d.rowLower.push_back(finite(lp.rowLower[r]));
    d.rowUpper.push_back(finite(lp.rowUpper[r]));
  }
  d.objConst = lp.objOffset;
  return d;
}

// Stricter than == on doubles: 0.0 and -0.0 differ here, while two NaNs with the same bits are
// equal. T must be trivially copyable and free of padding, whose bytes could differ between equal
// values.
template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  // memcmp must not see the null data() of an empty vector.
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Everything a presolve hands back to its host, compared bit for bit.
void expectSameOutput(const HostArrays& a, const HostArrays& b, const std::string& what) {
  // EXPECT rather than ASSERT lets one call report every field that differs, and `what` tells
  // which run it was.
  EXPECT_EQ(a.statusCode, b.statusCode) << what;
  EXPECT_EQ(a.elimCount, b.elimCount) << what;
  EXPECT_EQ(a.nonzeros, b.nonzeros) << what;
  EXPECT_EQ(a.removedRows, b.removedRows) << what;
  // Compared as bytes like the arrays, so a change of sign on a zero objective constant is noticed
  // too.
  EXPECT_EQ(std::memcmp(&a.objConst, &b.objConst, sizeof(double)), 0) << what;
  EXPECT_EQ(a.lines, b.lines) << what;
  EXPECT_TRUE(sameBytes(a.lower, b.lower)) << what << ": lower";
  EXPECT_TRUE(sameBytes(a.upper, b.upper)) << what << ": upper";
  EXPECT_TRUE(sameBytes(a.cost, b.cost)) << what << ": cost";
  EXPECT_TRUE(sameBytes(a.rowShift, b.rowShift)) << what << ": rowShift";
  EXPECT_TRUE(sameBytes(a.scaleFactor, b.scaleFactor)) << what << ": scaleFactor";
  EXPECT_TRUE(sameBytes(a.colValue, b.colValue)) << what << ": colValue";
  EXPECT_TRUE(sameBytes(a.rowIndex, b.rowIndex)) << what << ": rowIndex";
  EXPECT_TRUE(sameBytes(a.colStart, b.colStart)) << what << ": colStart";
  EXPECT_TRUE(sameBytes(a.colBeg, b.colBeg)) << what << ": colBeg";
  EXPECT_TRUE(sameBytes(a.colCount, b.colCount)) << what << ": colCount";
  EXPECT_TRUE(sameBytes(a.status, b.status)) << what << ": status";
  EXPECT_TRUE(sameBytes(a.colRecord, b.colRecord)) << what << ": colRecord";
  EXPECT_TRUE(a.stack() == b.stack()) << what << ": elimination stack";
}

// `scaling` is an int because HostArrays::presolve is given the number itself; presolveThroughApi
// reduces it to on or off.
struct Configuration {
  const char* name;
  int mask, mode, scaling;
};
const Configuration kConfigurations[] = {
    {"default", PRESOLVE_DEFAULT_MASK, 0, 1},
    {"all bits, mode 1", kAllBits, 1, 1},
    {"all bits, mode 2, no scaling", kAllBits, 2, 0},
};

// Both runs share one process but have separate arrays built from the same data. State left behind
// by the first call, or a read of uninitialised memory, can therefore show up as a difference. The
// 40 seeds and three configurations make 120 pairs.
TEST(Determinism, SameInputGivesByteIdenticalOutput) {
  for (std::uint64_t seed = 0; seed < 40; ++seed) {
    const LpData data = toLpData(generateRandomLp(seed, LpKind::kFeasible).lp);
    for (const Configuration& c : kConfigurations) {
      HostArrays first(data), second(data);
      first.presolve(c.mask, c.mode, c.scaling);
      second.presolve(c.mask, c.mode, c.scaling);
      expectSameOutput(first, second, "seed " + std::to_string(seed) + ", " + c.name);
    }
  }
}

// What the C++ API gives for one model: status, lines, reduced program and
// the postsolved values of a fixed reduced solution.
struct ApiResult {
  // `recovered` stays empty when presolve leaves no reduced problem; two empty solutions then
  // compare as equal.
  int status = 0;
  std::vector<std::string> messages;
  LinearProgram reduced;
  toolkit::LpSolution recovered;
};

ApiResult presolveThroughApi(const LinearProgram& lp, const Configuration& c) {
  toolkit::PresolveSettings settings;
  settings.passMask = c.mask;
  settings.mode = c.mode;
  settings.scaling = c.scaling != 0;
  toolkit::PresolveOutcome out = toolkit::presolveProblem(lp, settings);
  ApiResult r;
  r.status = out.status;
  r.messages = out.messages;
  r.reduced = out.reduced;
  if (out.hasReducedProblem()) {
    toolkit::LpSolution s;
    for (int j = 0; j < out.reduced.numCols; ++j) {
      const double lo = out.reduced.colLower[j], up = out.reduced.colUpper[j];
      // Takes the lower bound if there is one, else the upper bound, else 0: [2, 9] gives 2,
      // (-inf, 5] gives 5 and a free column 0. The point need not satisfy the rows or be optimal.
      // No solver is involved, so the result depends on presolve and postsolve alone.
      s.colValue.push_back(lo > -toolkit::kInfinity ? lo : (up < toolkit::kInfinity ? up : 0.0));
      // Constant nonzero reduced costs, and row duals below, give the dual side of postsolve
      // something to carry; zeros could hide a difference there.
      s.reducedCost.push_back(0.5);
    }
    s.rowDual.assign(out.reduced.numRows, 0.25);
    r.recovered = out.postsolver.recover(s);
  }
  return r;
}

// The arrays are compared as bytes, so a difference in the last bit of one value fails, even where
// it would be far below a solver's tolerance.
void expectSameApiResult(const ApiResult& a, const ApiResult& b, const std::string& what) {
  EXPECT_EQ(a.status, b.status) << what;
  EXPECT_EQ(a.messages, b.messages) << what;
  EXPECT_TRUE(sameBytes(a.reduced.value, b.reduced.value)) << what;
  EXPECT_TRUE(sameBytes(a.reduced.rowIndex, b.reduced.rowIndex)) << what;
  EXPECT_TRUE(sameBytes(a.reduced.colLower, b.reduced.colLower)) << what;
  EXPECT_TRUE(sameBytes(a.reduced.colUpper, b.reduced.colUpper)) << what;
  EXPECT_TRUE(sameBytes(a.reduced.rowLower, b.reduced.rowLower)) << what;
  EXPECT_TRUE(sameBytes(a.reduced.rowUpper, b.reduced.rowUpper)) << what;
  EXPECT_TRUE(sameBytes(a.reduced.cost, b.reduced.cost)) << what;
  EXPECT_TRUE(sameBytes(a.recovered.colValue, b.recovered.colValue)) << what;
  EXPECT_TRUE(sameBytes(a.recovered.rowDual, b.recovered.rowDual)) << what;
  EXPECT_TRUE(sameBytes(a.recovered.reducedCost, b.recovered.reducedCost)) << what;
  EXPECT_TRUE(sameBytes(a.recovered.colBasic, b.recovered.colBasic)) << what;
}

// Models large enough that the two threads overlap in the library.
std::vector<LinearProgram> threadModels() {
  std::vector<LinearProgram> models;
  // Seeds are tried in rising order, so each run picks the same models. The limit of 1000 ends the
  // search if too few programs are large enough; the test then asserts that it has at least two,
  // one for each thread.
  for (std::uint64_t seed = 0; models.size() < 6 && seed < 1000; ++seed) {
    GeneratedLp g = generateRandomLp(seed, LpKind::kFeasible);
    if (g.lp.numCols >= 40) models.push_back(std::move(g.lp));
  }
  return models;
}

// The sequential API results are computed before a thread starts, and the host results to compare
// with after both have ended, so neither reference runs beside another presolve.
TEST(Threads, TwoPresolvesAtOnceMatchSequentialRuns) {
  const std::vector<LinearProgram> models = threadModels();
  ASSERT_GE(models.size(), 2u);
  for (const Configuration& c : kConfigurations) {
    std::vector<ApiResult> sequential;
    for (const LinearProgram& lp : models) sequential.push_back(presolveThroughApi(lp, c));
    // Thread t runs every model of its parity several times, through the
    // C++ API and through the exported entry point with its own arrays.
    constexpr int kRounds = 5;
    // Both outer vectors get their two slots before the threads start, and thread t appends only
    // to slot t, so no lock is needed. The deque grows without moving the HostArrays already in
    // it.
    std::vector<std::vector<ApiResult>> apiResults(2);
    std::vector<std::deque<HostArrays>> hostResults(2);
    // With six models, thread 0 takes 0, 2, 4 and thread 1 takes 1, 3, 5, so the two never work on
    // the same model. Results are only stored here; the comparisons wait until both threads are
    // joined.
    auto work = [&](int t) {
      for (int round = 0; round < kRounds; ++round)
        for (size_t k = t; k < models.size(); k += 2) {
          apiResults[t].push_back(presolveThroughApi(models[k], c));
          hostResults[t].emplace_back(toLpData(models[k]));
          hostResults[t].back().presolve(c.mask, c.mode, c.scaling);
        }
    };
    std::thread one(work, 0), two(work, 1);
    one.join();
    two.join();
    for (int t = 0; t < 2; ++t) {
      // `at` counts results in the order `work` stored them, so these loops must keep the same
      // nesting. With six models, model 3 in round 2 of thread 1 is result 2 * 3 + 1 = 7.
      size_t at = 0;
      for (int round = 0; round < kRounds; ++round)
        for (size_t k = t; k < models.size(); k += 2, ++at) {
          const std::string what = std::string(c.name) + ", model " + std::to_string(k);
          expectSameApiResult(apiResults[t][at], sequential[k], what);
          HostArrays alone(toLpData(models[k]));
          alone.presolve(c.mask, c.mode, c.scaling);
          expectSameOutput(hostResults[t][at], alone, what);
        }
    }
  }
}

// Costs and coefficients that MPS readers and Clp take as infinite are
// refused by name before the library runs.
TEST(BadInput, InfiniteCostsAndCoefficientsAreRejectedByName) {
  // `onCost` selects what the bad value replaces: the cost of column 1 if true, else that column's
  // only coefficient.
  struct Case {
    bool onCost;
    double value;
    const char* message;
  };
  // The cases separate two messages. The toolkit's infinity is reported as non-finite, while
  // 1.7e308 is still a finite double and falls under the 1e30 rule. The value -1e30 shows that the
  // limit itself is refused and that the sign does not matter.
  const Case cases[] = {
      {true, toolkit::kInfinity, "column C1 has a non-finite cost"},
      {true, -1e30, "column C1 has an infinite cost (magnitude 1e30 or more)"},
      {true, 1.7e308, "column C1 has an infinite cost (magnitude 1e30 or more)"},
      {false, 1e31, "column C1 has an infinite coefficient in row R0 (magnitude 1e30 or more)"},
  };
  for (const Case& c : cases) {
    // A valid program with one row, x0 + 2 x1 <= 1, and both columns in [0, 1]. Just one number is
    // then replaced, so a rejection can only come from that number.
    LinearProgram lp;
    lp.numRows = 1;
    lp.numCols = 2;
    lp.colStart = {0, 1, 2};
    lp.rowIndex = {0, 0};
    lp.value = {1.0, 2.0};
    lp.colLower = {0.0, 0.0};
    lp.colUpper = {1.0, 1.0};
    lp.cost = {1.0, 1.0};
    lp.rowLower = {-toolkit::kInfinity};
    lp.rowUpper = {1.0};
    (c.onCost ? lp.cost[1] : lp.value[1]) = c.value;
    // Returning normally is a failure. An exception of another type is not caught here and fails
    // the test through gtest.
    try {
      toolkit::presolveProblem(lp, toolkit::PresolveSettings());
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

}  // namespace
}  // namespace presolve::robustness
