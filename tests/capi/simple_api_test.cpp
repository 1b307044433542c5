// The simple C interface as a host sees it: sessions, error codes and
// messages, calls out of order, malformed input, a presolve/solve/postsolve
// round trip checked on the original LP, and no exception escaping, even
// when memory runs out.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "../consumer/tiny_lp.h"
#include "presolve/presolve_simple.h"

namespace {

// Runs whole sessions of the C interface and checks the codes, messages and solutions that come
// back. A typical test loads the fixture Lp, presolves, copies out the reduced LP, solves that
// with a tiny solver, postsolves and compares with the known optimum; others spoil the data or the
// order of calls and expect a refusal. expectOptimal checks a primal-dual pair from the LP data
// alone, without trusting the solver. allocationsLeft is shared by the whole process: the replaced
// operator new counts it down, so the memory test has to lift the limit before helpers or
// assertions allocate.
std::atomic<long> allocationsLeft{-1};  // -1: no limit

}  // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Every C++ allocation of the process, the libraries' included, goes through
// these; with a limit set, the allocation after the last allowed one fails.
void* operator new(std::size_t size) {
  // fetch_sub returns the old value. With a limit of 2, two allocations see 2 and 1 and pass, and
  // the third sees 0 and throws. That leaves the counter at -1, which means no limit, so exactly
  // one allocation fails and code that handles the failure can allocate again.
  if (allocationsLeft.load() >= 0 && allocationsLeft.fetch_sub(1) <= 0) throw std::bad_alloc();
  // One byte is asked for in place of none, because malloc(0) may return null and would look like
  // exhausted memory.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Goes through the scalar form, so arrays draw on the same allowance.
void* operator new[](std::size_t size) { return operator new(size); }
// The delete forms must match the malloc in operator new, hence free in each of them.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

// A true IEEE infinity, handed to the interface as a bound that is absent.
constexpr double kInf = std::numeric_limits<double>::infinity();

// minimise  -3 x0 - 2 x1 - 4 x2 + x3 + x4 + 2 x5 + 1
// s.t.  r0: x0 + x1 + 2 x2 + x5 <= 4;  r1: 2 x0 + x2 + x3 >= 1;
//       r2: x0 + 2 x1 + x2 <= 5;       r3: 1 <= x4 <= 3;
//       0 <= x0 <= 3, x1 >= 0, 0 <= x2 <= 1, 0 <= x3 <= 10, x4 free, x5 = 1.
// Optimum x = (3, 0, 0, 0, 1, 1), objective -5; presolve leaves part of it.
struct Lp {
  int numCols = 6, numRows = 4;
  // Compressed columns, counted from 0: column j owns positions colStart[j] to colStart[j + 1] -
  // 1. Column 1 owns positions 3 and 4, which hold 1 in row 0 and 2 in row 2.
  std::vector<int> colStart{0, 3, 5, 8, 9, 10, 11};
  std::vector<int> rowIndex{0, 1, 2, 0, 2, 0, 1, 2, 1, 3, 0};
  std::vector<double> value{1, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1};
  std::vector<double> colLower{0, 0, 0, 0, -kInf, 1};
  std::vector<double> colUpper{3, kInf, 1, 10, kInf, 1};
  std::vector<double> cost{-3, -2, -4, 1, 1, 2};
  // Part of the expected objective: -3 * 3 + 1 * 1 + 2 * 1 + 1 = -5 at the optimum.
  double objOffset = 1.0;
  std::vector<double> rowLower{-kInf, 1, -kInf, 1};
  std::vector<double> rowUpper{4, kInf, 5, 3};
};

const std::vector<double> kOptimum{3, 0, 0, 0, 1, 1};

// Returns the code unchecked, so that tests can use it for refusals and for a null session as
// well.
int load(PresolveSimple* p, const Lp& lp) {
  return presolve_simple_load_lp(p, lp.numCols, lp.numRows, lp.colStart.data(), lp.rowIndex.data(),
                                 lp.value.data(), lp.colLower.data(), lp.colUpper.data(),
                                 lp.cost.data(), lp.objOffset, lp.rowLower.data(),
                                 lp.rowUpper.data());
}

// The reduced LP of the session.
Lp reducedLp(PresolveSimple* p) {
  // Starts out with the fixture's values, all of which are overwritten below. The sizes are
  // fetched first because the caller owns the arrays and must size them. The checks are EXPECT,
  // since gtest's ASSERT macros cannot be used in a function that returns a value.
  Lp red;
  int nnz = 0;
  EXPECT_EQ(presolve_simple_get_reduced_size(p, &red.numCols, &red.numRows, &nnz),
            PRESOLVE_SIMPLE_OK);
  // One more start than columns, for the end of the last one. The fill of -1 is no valid start or
  // row index, so an element left unwritten does not pass for data.
  red.colStart.assign(red.numCols + 1, -1);
  red.rowIndex.assign(nnz, -1);
  red.value.assign(nnz, 0.0);
  red.colLower.assign(red.numCols, 0.0);
  red.colUpper.assign(red.numCols, 0.0);
  red.cost.assign(red.numCols, 0.0);
  red.rowLower.assign(red.numRows, 0.0);
  red.rowUpper.assign(red.numRows, 0.0);
  EXPECT_EQ(
      presolve_simple_get_reduced_lp(p, red.colStart.data(), red.rowIndex.data(), red.value.data(),
                                     red.colLower.data(), red.colUpper.data(), red.cost.data(),
                                     &red.objOffset, red.rowLower.data(), red.rowUpper.data()),
      PRESOLVE_SIMPLE_OK);
  return red;
}

// x and d have one value per column, y has one per row.
struct Solution {
  std::vector<double> x, y, d;
};

// An optimal vertex of a tiny LP with its multipliers.
Solution solveWithDuals(const Lp& lp) {
  Solution s;
  // One spare element each, so that an LP with no columns or no rows still gives pointers to real
  // storage. The resizes below cut the vectors back to the LP's sizes.
  s.x.assign(lp.numCols + 1, 0.0);
  s.y.assign(lp.numRows + 1, 0.0);
  s.d.assign(lp.numCols + 1, 0.0);
  EXPECT_TRUE(tiny_lp_solve(lp.numCols, lp.numRows, lp.colStart.data(), lp.rowIndex.data(),
                            lp.value.data(), lp.colLower.data(), lp.colUpper.data(), lp.cost.data(),
                            lp.rowLower.data(), lp.rowUpper.data(), s.x.data(), s.y.data(),
                            s.d.data()));
  s.x.resize(lp.numCols);
  s.y.resize(lp.numRows);
  s.d.resize(lp.numCols);
  return s;
}

std::vector<double> solve(const Lp& lp) { return solveWithDuals(lp).x; }

// Optimality of (x, y, d) on `lp`: primal feasible, d = c - A^T y, and the
// sign of every multiplier fits the side its item sits at (complementarity).
void expectOptimal(const Lp& lp, const Solution& s) {
  const double tol = 1e-7;
  // For a minimisation, a multiplier may be positive only at a lower bound and negative only at an
  // upper one. Column x0 = 3 in [0, 3] is above its lower bound, so its reduced cost must be at
  // most 0. Between the bounds both checks apply and force about 0; where the bounds coincide
  // neither does. An infinite bound never counts as reached.
  auto expectSign = [tol](double value, double multiplier, double lower, double upper,
                          const std::string& item) {
    EXPECT_GE(value, lower - tol) << item;
    EXPECT_LE(value, upper + tol) << item;
    const bool atLower = value <= lower + tol, atUpper = value >= upper - tol;
    if (!atLower) {
      EXPECT_LE(multiplier, tol) << item << " is above its lower bound";
    }
    if (!atUpper) {
      EXPECT_GE(multiplier, -tol) << item << " is below its upper bound";
    }
  };
  // Row activities and reduced costs are computed again from the LP itself, so that the d under
  // test is held against the y that came with it.
  std::vector<double> activity(lp.numRows, 0.0), d = lp.cost;
  for (int j = 0; j < lp.numCols; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      activity[lp.rowIndex[k]] += lp.value[k] * s.x[j];
      d[j] -= lp.value[k] * s.y[lp.rowIndex[k]];
    }
  for (int j = 0; j < lp.numCols; ++j) {
    EXPECT_NEAR(s.d[j], d[j], tol) << "d = c - A^T y for column " << j;
    expectSign(s.x[j], s.d[j], lp.colLower[j], lp.colUpper[j], "column " + std::to_string(j));
  }
  for (int r = 0; r < lp.numRows; ++r)
    expectSign(activity[r], s.y[r], lp.rowLower[r], lp.rowUpper[r], "row " + std::to_string(r));
}

// Owns one handle. The destructor frees it even when a failed ASSERT leaves the test early.
struct Session {
  PresolveSimple* p = nullptr;
  Session() { EXPECT_EQ(presolve_simple_create(&p), PRESOLVE_SIMPLE_OK); }
  ~Session() { presolve_simple_free(p); }
};

// Copies the text into a string, so that comparisons go by content and not by pointer.
std::string message(const PresolveSimple* p) { return presolve_simple_error_message(p); }

TEST(SimpleApi, NullHandlesAndPointersAreRefused) {
  EXPECT_EQ(presolve_simple_create(nullptr), PRESOLVE_SIMPLE_INVALID_ARGUMENT);
  // Has no result to check: the test passes this point if the call returns.
  presolve_simple_free(nullptr);
  EXPECT_STREQ(presolve_simple_error_message(nullptr), "null handle");
  const Lp lp;
  EXPECT_EQ(load(nullptr, lp), PRESOLVE_SIMPLE_INVALID_ARGUMENT);
  EXPECT_EQ(presolve_simple_presolve(nullptr, nullptr), PRESOLVE_SIMPLE_INVALID_ARGUMENT);
  // Option and value are acceptable in themselves, so the null handle is the reason for the
  // refusal.
  EXPECT_EQ(presolve_simple_set_int_option(nullptr, PRESOLVE_SIMPLE_MODE, 0),
            PRESOLVE_SIMPLE_INVALID_ARGUMENT);
  EXPECT_EQ(presolve_simple_get_reduced_size(nullptr, nullptr, nullptr, nullptr),
            PRESOLVE_SIMPLE_INVALID_ARGUMENT);
  EXPECT_EQ(presolve_simple_postsolve(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            PRESOLVE_SIMPLE_INVALID_ARGUMENT);
  EXPECT_EQ(presolve_simple_message_count(nullptr), 0);
  EXPECT_EQ(presolve_simple_message(nullptr, 0), nullptr);
  EXPECT_STREQ(presolve_simple_code_text(PRESOLVE_SIMPLE_OUT_OF_MEMORY), "out of memory");
  EXPECT_STREQ(presolve_simple_code_text(12345), "unknown error code");
  EXPECT_NE(std::string(presolve_simple_version()).find('.'), std::string::npos);
}

// Moves one session from empty to loaded to presolved, and at each stage tries calls that need a
// later one. They must report the wrong state, and the calls that move the session on must still
// work afterwards.
TEST(SimpleApi, CallsOutOfOrderAreRefusedWithAMessage) {
  Session s;
  double objective = 0.0;
  EXPECT_EQ(presolve_simple_presolve(s.p, nullptr), PRESOLVE_SIMPLE_WRONG_STATE);
  EXPECT_NE(message(s.p).find("no LP loaded"), std::string::npos) << message(s.p);
  EXPECT_EQ(presolve_simple_set_integrality(s.p, nullptr), PRESOLVE_SIMPLE_WRONG_STATE);
  ASSERT_EQ(load(s.p, Lp()), PRESOLVE_SIMPLE_OK);
  // A call that succeeds clears the message of the refusal before it.
  EXPECT_EQ(message(s.p), "");
  EXPECT_EQ(presolve_simple_get_reduced_size(s.p, nullptr, nullptr, nullptr),
            PRESOLVE_SIMPLE_WRONG_STATE);
  // A proper array of six values, so that the missing presolve is the only thing to object to.
  const double x[6] = {0, 0, 0, 0, 0, 0};
  EXPECT_EQ(presolve_simple_postsolve(s.p, x, nullptr, nullptr, nullptr, nullptr),
            PRESOLVE_SIMPLE_WRONG_STATE);
  ASSERT_EQ(presolve_simple_presolve(s.p, nullptr), PRESOLVE_SIMPLE_OK);
  EXPECT_EQ(presolve_simple_get_solution(s.p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            PRESOLVE_SIMPLE_WRONG_STATE);
  EXPECT_EQ(presolve_simple_get_objective(s.p, &objective), PRESOLVE_SIMPLE_WRONG_STATE);
  // The message names the step that has to come first.
  EXPECT_NE(message(s.p).find("postsolve"), std::string::npos) << message(s.p);
}

TEST(SimpleApi, MalformedLpsAreRefusedAndTheLoadedOneKept) {
  struct Case {
    const char* name;
    // Changes one thing in a fresh copy of the fixture. The lambdas in the table capture nothing,
    // which is what lets them convert to a plain function pointer.
    void (*spoil)(Lp&);
    const char* expected;  // part of the message
  };
  // Each case breaks one rule, so the expected piece of text shows which check caught it. The
  // index 9, for example, exceeds the last row, 3, and the repeated entry puts row 0 twice into
  // column 0.
  const Case cases[] = {
      {"row index out of range", [](Lp& lp) { lp.rowIndex[7] = 9; }, "out of range"},
      {"negative row index", [](Lp& lp) { lp.rowIndex[0] = -1; }, "out of range"},
      {"repeated entry", [](Lp& lp) { lp.rowIndex[1] = 0; }, "two entries"},
      {"NaN cost", [](Lp& lp) { lp.cost[2] = std::nan(""); }, "cost"},
      {"infinite coefficient", [](Lp& lp) { lp.value[3] = kInf; }, "coefficient"},
      {"lower above upper", [](Lp& lp) { lp.colLower[0] = 5; }, "above upper"},
      {"row lower +inf", [](Lp& lp) { lp.rowLower[1] = kInf; }, "+infinity"},
      {"colStart[0] not 0", [](Lp& lp) { lp.colStart[0] = 1; }, "colStart[0]"},
      {"decreasing colStart",
       [](Lp& lp) {
         // The starts become 0, 3, 2, 1, 9, 10, 11: columns 1 and 2 end before they begin, while
         // the first and last starts stay correct, so looking at the two ends would not reveal it.
         lp.colStart[2] = 2;
         lp.colStart[3] = 1;
       },
       "decreases"},
      {"negative size", [](Lp& lp) { lp.numRows = -1; }, "negative"},
  };
  Session s;
  // A first LP (one free column) whose presolve result must survive the refusals.
  const Lp first;
  ASSERT_EQ(load(s.p, first), PRESOLVE_SIMPLE_OK);
  int status = -99;
  ASSERT_EQ(presolve_simple_presolve(s.p, &status), PRESOLVE_SIMPLE_OK);
  int cols = -1;
  // Outputs that are not wanted may be null; here the column count alone serves to recognise the
  // earlier result.
  ASSERT_EQ(presolve_simple_get_reduced_size(s.p, &cols, nullptr, nullptr), PRESOLVE_SIMPLE_OK);
  for (const Case& c : cases) {
    Lp lp;
    c.spoil(lp);
    EXPECT_EQ(load(s.p, lp), PRESOLVE_SIMPLE_INVALID_ARGUMENT) << c.name;
    EXPECT_NE(message(s.p).find(c.expected), std::string::npos) << c.name << ": " << message(s.p);
    // Differs from the -1 that cols started with, so two outputs left unwritten could not compare
    // equal.
    int stillCols = -2;
    EXPECT_EQ(presolve_simple_get_reduced_size(s.p, &stillCols, nullptr, nullptr),
              PRESOLVE_SIMPLE_OK)
        << c.name;
    EXPECT_EQ(stillCols, cols) << c.name;
  }
  const Lp lp;
  // With six columns colLower is required, and the message has to name the missing argument.
  EXPECT_EQ(
      presolve_simple_load_lp(s.p, lp.numCols, lp.numRows, lp.colStart.data(), lp.rowIndex.data(),
                              lp.value.data(), nullptr, lp.colUpper.data(), lp.cost.data(), 0.0,
                              lp.rowLower.data(), lp.rowUpper.data()),
      PRESOLVE_SIMPLE_INVALID_ARGUMENT);
  EXPECT_EQ(message(s.p), "colLower is null");
  // An LP without rows or entries needs no row or matrix arrays.
  const int start[2] = {0, 0};
  const double lower[1] = {1}, upper[1] = {2}, cost[1] = {1};
  EXPECT_EQ(presolve_simple_load_lp(s.p, 1, 0, start, nullptr, nullptr, lower, upper, cost, 0.0,
                                    nullptr, nullptr),
            PRESOLVE_SIMPLE_OK)
      << message(s.p);
}

// The options are set on a session with no LP loaded, so their checks cannot depend on one.
TEST(SimpleApi, OptionsAreChecked) {
  Session s;
  // isInt chooses the setter, and with it which of the two values is passed; code is the expected
  // result.
  struct Case {
    int option;
    bool isInt;
    int intValue;
    double realValue;
    int code;
  };
  const double nan = std::nan("");
  // The accepted mask 0x17ff has bits 0 to 10 and bit 12, while the refused 0x800 is bit 11, the
  // gap between them; -1 has that bit set too. Further down, known options go through the setter
  // of the other type and must be refused like the unknown option 99.
  const Case cases[] = {
      {PRESOLVE_SIMPLE_MODE, true, 2, 0, PRESOLVE_SIMPLE_OK},
      {PRESOLVE_SIMPLE_MODE, true, 3, 0, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
      {PRESOLVE_SIMPLE_MODE, true, -1, 0, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
      {PRESOLVE_SIMPLE_SCALING, true, 0, 0, PRESOLVE_SIMPLE_OK},
      {PRESOLVE_SIMPLE_SCALING, true, 2, 0, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
      {PRESOLVE_SIMPLE_PASS_MASK, true, 0x17ff, 0, PRESOLVE_SIMPLE_OK},
      {PRESOLVE_SIMPLE_PASS_MASK, true, 0x800, 0, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
      {PRESOLVE_SIMPLE_PASS_MASK, true, -1, 0, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
      {PRESOLVE_SIMPLE_BIG_BOUND, false, 0, 1e20, PRESOLVE_SIMPLE_OK},
      {PRESOLVE_SIMPLE_BIG_BOUND, false, 0, 0.0, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
      {PRESOLVE_SIMPLE_BIG_BOUND, false, 0, kInf, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
      {PRESOLVE_SIMPLE_BIG_BOUND, false, 0, nan, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
      {PRESOLVE_SIMPLE_BIG_BOUND, true, 1, 0, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
      {PRESOLVE_SIMPLE_MODE, false, 0, 1.0, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
      {99, true, 0, 0, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
      {99, false, 0, 0, PRESOLVE_SIMPLE_INVALID_ARGUMENT},
  };
  for (const Case& c : cases) {
    const int code = c.isInt ? presolve_simple_set_int_option(s.p, c.option, c.intValue)
                             : presolve_simple_set_double_option(s.p, c.option, c.realValue);
    EXPECT_EQ(code, c.code) << "option " << c.option << " value " << c.intValue << "/"
                            << c.realValue;
    // The message must be empty exactly when the code is OK. As accepted values follow refused
    // ones in the table, this also shows that a success clears the old text.
    EXPECT_EQ(message(s.p).empty(), c.code == PRESOLVE_SIMPLE_OK) << message(s.p);
  }
}

// Presolve, solve what is left, postsolve: the original optimum, in every
// configuration that changes what is left (scaling, all passes, modes).
TEST(SimpleApi, RoundTripGivesTheOriginalOptimum) {
  struct Config {
    int mask, mode, scaling;
  };
  const Config configs[] = {{PRESOLVE_DEFAULT_MASK, 0, 1},
                            {PRESOLVE_DEFAULT_MASK, 0, 0},
                            {0x17ff, 1, 1},
                            {0x17ff, 2, 0},
                            {0, 0, 1}};
  // A new session for each configuration, so that options and results do not carry over.
  for (const Config& c : configs) {
    SCOPED_TRACE("mask " + std::to_string(c.mask) + " mode " + std::to_string(c.mode) +
                 " scaling " + std::to_string(c.scaling));
    Session s;
    const Lp lp;
    ASSERT_EQ(load(s.p, lp), PRESOLVE_SIMPLE_OK);
    ASSERT_EQ(presolve_simple_set_int_option(s.p, PRESOLVE_SIMPLE_PASS_MASK, c.mask),
              PRESOLVE_SIMPLE_OK);
    ASSERT_EQ(presolve_simple_set_int_option(s.p, PRESOLVE_SIMPLE_MODE, c.mode),
              PRESOLVE_SIMPLE_OK);
    ASSERT_EQ(presolve_simple_set_int_option(s.p, PRESOLVE_SIMPLE_SCALING, c.scaling),
              PRESOLVE_SIMPLE_OK);
    int status = -99;
    ASSERT_EQ(presolve_simple_presolve(s.p, &status), PRESOLVE_SIMPLE_OK) << message(s.p);
    // Both outcomes are fine, since how much is removed depends on the configuration. When the LP
    // ends up empty, the steps below run with sizes of 0.
    ASSERT_TRUE(status == PRESOLVE_STATUS_DONE || status == PRESOLVE_STATUS_EMPTY) << status;
    EXPECT_GT(presolve_simple_message_count(s.p), 0);
    EXPECT_NE(presolve_simple_message(s.p, 0), nullptr);
    // Valid message indices run from 0 to count - 1; one past the end and -1 must give null.
    EXPECT_EQ(presolve_simple_message(s.p, presolve_simple_message_count(s.p)), nullptr);
    EXPECT_EQ(presolve_simple_message(s.p, -1), nullptr);

    const Lp red = reducedLp(s.p);
    std::vector<int> colMap(red.numCols, -1), rowMap(red.numRows, -1);
    ASSERT_EQ(presolve_simple_get_reduced_maps(s.p, colMap.data(), rowMap.data()),
              PRESOLVE_SIMPLE_OK);
    // The maps give the original index of each reduced column and row. Strictly increasing values
    // mean that the original order is kept and that no item appears twice.
    for (int j = 1; j < red.numCols; ++j) EXPECT_LT(colMap[j - 1], colMap[j]);
    for (int r = 1; r < red.numRows; ++r) EXPECT_LT(rowMap[r - 1], rowMap[r]);
    const Solution reduced = solveWithDuals(red);
    const std::vector<double>& x = reduced.x;
    // With the reduced LP's duals: an optimal primal-dual pair of the original.
    ASSERT_EQ(presolve_simple_postsolve(s.p, x.data(), reduced.y.data(), reduced.d.data(), nullptr,
                                        nullptr),
              PRESOLVE_SIMPLE_OK)
        << message(s.p);
    // Filled with infinity, so that a value postsolve does not deliver makes expectOptimal fail.
    Solution original;
    original.x.assign(lp.numCols, kInf);
    original.y.assign(lp.numRows, kInf);
    original.d.assign(lp.numCols, kInf);
    ASSERT_EQ(presolve_simple_get_solution(s.p, original.x.data(), nullptr, original.y.data(),
                                           original.d.data(), nullptr, nullptr),
              PRESOLVE_SIMPLE_OK);
    expectOptimal(lp, original);

    // Primal values only.
    ASSERT_EQ(presolve_simple_postsolve(s.p, x.data(), nullptr, nullptr, nullptr, nullptr),
              PRESOLVE_SIMPLE_OK)
        << message(s.p);
    // The second postsolve had no duals, so this time the activities and the basis are read. The
    // fills again differ from valid results: a leftover -1 fails the 0-or-1 check on columns and
    // upsets the sum.
    std::vector<double> xOrig(lp.numCols, kInf), activity(lp.numRows, kInf);
    std::vector<int> colBasic(lp.numCols, -1), rowBasic(lp.numRows, -1);
    ASSERT_EQ(presolve_simple_get_solution(s.p, xOrig.data(), activity.data(), nullptr, nullptr,
                                           colBasic.data(), rowBasic.data()),
              PRESOLVE_SIMPLE_OK);
    for (int j = 0; j < lp.numCols; ++j) EXPECT_NEAR(xOrig[j], kOptimum[j], 1e-7) << "x" << j;
    // From x = (3, 0, 0, 0, 1, 1): r0 = 3 + 1 = 4, r1 = 2 * 3 = 6, r2 = 3 and r3 = 1.
    const double expectedActivity[4] = {4, 6, 3, 1};
    for (int r = 0; r < lp.numRows; ++r) EXPECT_NEAR(activity[r], expectedActivity[r], 1e-7);
    // The flags are 0 or 1, so their sum is the number of basic items: 4 of the 6 columns and 4
    // rows together.
    int basic = 0;
    for (int b : colBasic) basic += b;
    for (int b : rowBasic) basic += b;
    for (int b : colBasic) EXPECT_TRUE(b == 0 || b == 1);
    EXPECT_EQ(basic, lp.numRows) << "a basis has one basic item per row";
    double objective = 0.0;
    ASSERT_EQ(presolve_simple_get_objective(s.p, &objective), PRESOLVE_SIMPLE_OK);
    // The objective of the original LP with its offset of 1, whether or not the reduced LP was
    // scaled.
    EXPECT_NEAR(objective, -5.0, 1e-9);
  }
}

// The example of the exported interface, which presolve removes entirely:
// postsolve takes empty arrays and gives back the optimal primal and dual.
//   minimise  x0 + 2 x1 + 3 x2
//   s.t.  x0 + x1 >= 2;  x1 + x2 <= 4;  x0 + x2 free;
//         0 <= x0, x1 <= 4, x2 = 1.
TEST(SimpleApi, FullyRemovedLpPostsolvesFromNothing) {
  // The expected values can be worked out by hand. x2 is fixed at 1, and row 0 needs 2 units,
  // which x0 supplies at cost 1 instead of x1 at cost 2, so x = (2, 0, 1). Only row 0 is tight,
  // with dual 1, which gives reduced costs 1 - 1 = 0, 2 - 1 = 1 and 3.
  Session s;
  const int colStart[4] = {0, 2, 4, 6};
  const int rowIndex[6] = {0, 2, 0, 1, 1, 2};
  const double value[6] = {1, 1, 1, 1, 1, 1};
  const double colLower[3] = {0, 0, 1}, colUpper[3] = {4, 4, 1}, cost[3] = {1, 2, 3};
  const double rowLower[3] = {2, -kInf, -kInf}, rowUpper[3] = {kInf, 4, kInf};
  ASSERT_EQ(presolve_simple_load_lp(s.p, 3, 3, colStart, rowIndex, value, colLower, colUpper, cost,
                                    0.0, rowLower, rowUpper),
            PRESOLVE_SIMPLE_OK);
  int status = -99;
  ASSERT_EQ(presolve_simple_presolve(s.p, &status), PRESOLVE_SIMPLE_OK);
  const Lp red = reducedLp(s.p);
  const std::vector<double> x = solve(red);
  // With the reduced LP's duals 0 (there may be no reduced rows at all).
  const std::vector<double> y(red.numRows + 1, 0.0);
  ASSERT_EQ(presolve_simple_postsolve(s.p, x.data(), y.data(), nullptr, nullptr, nullptr),
            PRESOLVE_SIMPLE_OK)
      << message(s.p);
  double xOrig[3], dual[3], reduced[3];
  ASSERT_EQ(presolve_simple_get_solution(s.p, xOrig, nullptr, dual, reduced, nullptr, nullptr),
            PRESOLVE_SIMPLE_OK);
  EXPECT_NEAR(xOrig[0], 2.0, 1e-9);
  EXPECT_NEAR(xOrig[1], 0.0, 1e-9);
  EXPECT_NEAR(xOrig[2], 1.0, 1e-9);
  // The zeros in y fit an LP with nothing left in it; they need not be the duals of rows that
  // remain, so the duals are compared in this case alone.
  if (status == PRESOLVE_STATUS_EMPTY) {
    // Every dual comes from postsolve: the optimal ones, d = c - A^T y.
    EXPECT_NEAR(dual[0], 1.0, 1e-9);
    EXPECT_NEAR(dual[1], 0.0, 1e-9);
    EXPECT_NEAR(dual[2], 0.0, 1e-9);
    EXPECT_NEAR(reduced[0], 0.0, 1e-9);
    EXPECT_NEAR(reduced[1], 1.0, 1e-9);
    EXPECT_NEAR(reduced[2], 3.0, 1e-9);
  }
}

// Without reducedCost, postsolve computes cost - A^T rowDual on the reduced
// LP: the same result as passing it.  A basis needs both halves; NaN is
// refused and the earlier solution kept.
TEST(SimpleApi, PostsolveInputs) {
  Session s;
  // Options belong to the session and can be set before an LP is loaded.
  ASSERT_EQ(presolve_simple_set_int_option(s.p, PRESOLVE_SIMPLE_SCALING, 0), PRESOLVE_SIMPLE_OK);
  ASSERT_EQ(load(s.p, Lp()), PRESOLVE_SIMPLE_OK);
  ASSERT_EQ(presolve_simple_presolve(s.p, nullptr), PRESOLVE_SIMPLE_OK);
  const Lp red = reducedLp(s.p);
  // Without rows A^T y would vanish, and the comparison of given and computed reduced costs would
  // show nothing.
  ASSERT_GT(red.numRows, 0) << "the fixture must leave rows for this test";
  const std::vector<double> x = solve(red);
  std::vector<double> y(red.numRows);
  // The values 0.25, 0.5 and so on need not be optimal. They only have to be nonzero, so that a
  // wrong A^T y would show.
  for (int r = 0; r < red.numRows; ++r) y[r] = 0.25 * (r + 1);
  std::vector<double> d = red.cost;
  for (int j = 0; j < red.numCols; ++j)
    for (int k = red.colStart[j]; k < red.colStart[j + 1]; ++k)
      d[j] -= red.value[k] * y[red.rowIndex[k]];

  // Postsolves with the given reduced costs, or with null to have them computed, and returns the
  // solution as one vector: x at 0, row activities at 6, row duals at 10 and reduced costs at 14,
  // 20 values in all.
  auto result = [&](const double* reducedCost) {
    EXPECT_EQ(presolve_simple_postsolve(s.p, x.data(), y.data(), reducedCost, nullptr, nullptr),
              PRESOLVE_SIMPLE_OK);
    std::vector<double> all(6 + 4 + 4 + 6);
    EXPECT_EQ(presolve_simple_get_solution(s.p, all.data(), all.data() + 6, all.data() + 10,
                                           all.data() + 14, nullptr, nullptr),
              PRESOLVE_SIMPLE_OK);
    return all;
  };
  const std::vector<double> given = result(d.data());
  const std::vector<double> computed = result(nullptr);
  // Both runs start from the same x and y, so the tolerance covers no more than rounding.
  for (size_t k = 0; k < given.size(); ++k) EXPECT_NEAR(given[k], computed[k], 1e-12) << k;

  // Three incomplete inputs follow: a column basis without the row basis, reduced costs without
  // row duals, and no x at all.
  const std::vector<int> colBasic(red.numCols, 0);
  EXPECT_EQ(presolve_simple_postsolve(s.p, x.data(), y.data(), nullptr, colBasic.data(), nullptr),
            PRESOLVE_SIMPLE_INVALID_ARGUMENT);
  EXPECT_EQ(presolve_simple_postsolve(s.p, x.data(), nullptr, d.data(), nullptr, nullptr),
            PRESOLVE_SIMPLE_INVALID_ARGUMENT);
  EXPECT_EQ(presolve_simple_postsolve(s.p, nullptr, nullptr, nullptr, nullptr, nullptr),
            PRESOLVE_SIMPLE_INVALID_ARGUMENT);
  std::vector<double> bad = x;
  bad[0] = std::nan("");
  EXPECT_EQ(presolve_simple_postsolve(s.p, bad.data(), nullptr, nullptr, nullptr, nullptr),
            PRESOLVE_SIMPLE_INVALID_ARGUMENT);
  EXPECT_NE(message(s.p).find("not a finite number"), std::string::npos) << message(s.p);
  // Still the objective of the last accepted call: none of the four refusals has replaced or
  // dropped that solution.
  double objective = 0.0;
  ASSERT_EQ(presolve_simple_get_objective(s.p, &objective), PRESOLVE_SIMPLE_OK);
  EXPECT_NEAR(objective, -5.0, 1e-9);
}

// An integer mark rounds the bounds presolve derives: the singleton row
// 1.5 <= x4 <= 3 makes x4 >= 2 for an integer x4 (whose cost pushes it
// down) in presolve mode 1, which turns such rows into bounds.
TEST(SimpleApi, IntegerMarksRoundDerivedBounds) {
  // The unmarked run is the control: it must stop at 1.5, so the 2 of the marked run can only come
  // from the mark.
  for (int marked = 0; marked < 2; ++marked) {
    SCOPED_TRACE(marked ? "marked" : "not marked");
    Session s;
    Lp lp;
    lp.rowLower[3] = 1.5;
    ASSERT_EQ(load(s.p, lp), PRESOLVE_SIMPLE_OK);
    ASSERT_EQ(presolve_simple_set_int_option(s.p, PRESOLVE_SIMPLE_MODE, 1), PRESOLVE_SIMPLE_OK);
    // One mark per column; x4 is the column whose bound comes from row r3.
    const int marks[6] = {0, 0, 0, 0, marked, 0};
    ASSERT_EQ(presolve_simple_set_integrality(s.p, marks), PRESOLVE_SIMPLE_OK);
    ASSERT_EQ(presolve_simple_presolve(s.p, nullptr), PRESOLVE_SIMPLE_OK);
    // The tiny solver is told nothing of the marks and treats x4 as continuous. A result of 2
    // therefore means that presolve itself raised the bound from 1.5 to the next integer.
    const std::vector<double> x = solve(reducedLp(s.p));
    ASSERT_EQ(presolve_simple_postsolve(s.p, x.data(), nullptr, nullptr, nullptr, nullptr),
              PRESOLVE_SIMPLE_OK);
    double xOrig[6];
    ASSERT_EQ(presolve_simple_get_solution(s.p, xOrig, nullptr, nullptr, nullptr, nullptr, nullptr),
              PRESOLVE_SIMPLE_OK);
    EXPECT_NEAR(xOrig[4], marked ? 2.0 : 1.5, 1e-9);
  }
}

TEST(SimpleApi, InfeasibleLpLeavesNoReducedLp) {
  Session s;
  Lp lp;
  // Row r3 asks 4 <= x4 <= 5 of a column bounded by 3.
  lp.rowLower[3] = 4;
  lp.rowUpper[3] = 5;
  // The row needs at least 4 and the column allows at most 3. Neither is contradictory in itself,
  // so the load succeeds and the conflict is left for presolve to find.
  lp.colUpper[4] = 3;
  ASSERT_EQ(load(s.p, lp), PRESOLVE_SIMPLE_OK) << message(s.p);
  int status = -99;
  // Infeasibility is a finding about the LP, not a failed call: the code is OK and the verdict
  // comes back in status.
  ASSERT_EQ(presolve_simple_presolve(s.p, &status), PRESOLVE_SIMPLE_OK);
  EXPECT_EQ(status, PRESOLVE_STATUS_PRIMAL_INFEASIBLE);
  EXPECT_EQ(presolve_simple_get_reduced_size(s.p, nullptr, nullptr, nullptr),
            PRESOLVE_SIMPLE_WRONG_STATE);
  EXPECT_NE(message(s.p).find("no reduced LP"), std::string::npos) << message(s.p);
  // A proper array, so that the refusal is due to the state and not to a missing argument.
  const double x[6] = {};
  EXPECT_EQ(presolve_simple_postsolve(s.p, x, nullptr, nullptr, nullptr, nullptr),
            PRESOLVE_SIMPLE_WRONG_STATE);
}

// Every allocation of a session's calls fails in turn: each failure comes
// back as PRESOLVE_SIMPLE_OUT_OF_MEMORY (no exception escapes, which would
// end the program), and the session still works once memory is back.
TEST(SimpleApi, OutOfMemoryIsAnErrorCode) {
#if defined(__SANITIZE_ADDRESS__)
  // operator new is not replaced in this build, so allocationsLeft would limit nothing.
  GTEST_SKIP() << "the sanitizer owns the allocator";
#else
  const Lp lp;
  int failures = 0;
  // Each round allows one allocation more than the last, starting from none, and the loop ends
  // with the first round in which all calls succeed.
  for (long allowed = 0;; ++allowed) {
    // Created before the limit is set, so creating the session is not part of what may fail.
    Session s;
    allocationsLeft = allowed;
    int code = load(s.p, lp);
    // Load and presolve draw on one allowance. After a failed load presolve is skipped, so code
    // keeps the first failure.
    if (code == PRESOLVE_SIMPLE_OK) code = presolve_simple_presolve(s.p, nullptr);
    std::vector<double> x;
    if (code == PRESOLVE_SIMPLE_OK) {
      // reducedLp and the tiny solver belong to the test and must not fail, so they run without a
      // limit. Afterwards postsolve starts with the full allowance again, not with what load and
      // presolve left over.
      allocationsLeft = -1;
      x = solve(reducedLp(s.p));
      allocationsLeft = allowed;
      code = presolve_simple_postsolve(s.p, x.data(), nullptr, nullptr, nullptr, nullptr);
    }
    // Lifted before anything is checked, since message(), the assertions and the retry below
    // allocate. After a round without failure the counter may still be above -1.
    allocationsLeft = -1;
    if (code == PRESOLVE_SIMPLE_OK) break;
    ++failures;
    ASSERT_EQ(code, PRESOLVE_SIMPLE_OUT_OF_MEMORY) << "allowed " << allowed << ": " << message(s.p);
    // The session is intact: the whole sequence now succeeds.
    ASSERT_EQ(load(s.p, lp), PRESOLVE_SIMPLE_OK);
    // Uses the same session that has just failed, with no call to reset it.
    ASSERT_EQ(presolve_simple_presolve(s.p, nullptr), PRESOLVE_SIMPLE_OK);
    x = solve(reducedLp(s.p));
    ASSERT_EQ(presolve_simple_postsolve(s.p, x.data(), nullptr, nullptr, nullptr, nullptr),
              PRESOLVE_SIMPLE_OK);
    // Stops the test if some call keeps reporting a lack of memory however much is allowed.
    ASSERT_LT(allowed, 100000) << "no end to the allocations";
  }
  // Shows that the limit reached the library's own allocations; if it did not, the first round
  // would succeed and the loop would prove nothing.
  EXPECT_GT(failures, 10);
#endif
}

}  // namespace
