// A C++ host of the C++ API, built against an installed presolve (or through
// add_subdirectory): presolves the LP of consumer.c, solves what is left
// with the brute-force solver of tiny_lp.h, postsolves, and checks the
// answer on the original LP.  Exits 0 when everything agrees.
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "presolve/presolve_api.h"
#include "tiny_lp.h"

namespace {

// Counts failed checks. A failed check does not stop the run, so one run can report several before
// main turns the count into the exit status.
int failures = 0;

void check(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "consumer_cxx: FAILED: %s\n", what.c_str());
    ++failures;
  }
}

}  // namespace

int main() {
  using namespace presolve::toolkit;
  LinearProgram lp;
  lp.numCols = 6;
  lp.numRows = 4;
  // Column j owns entries colStart[j] up to but not including colStart[j + 1]. Column 2 owns
  // entries 5 to 7: rows 0, 1 and 2 with values 2, 1 and 1.
  lp.colStart = {0, 3, 5, 8, 9, 10, 11};
  lp.rowIndex = {0, 1, 2, 0, 2, 0, 1, 2, 1, 3, 0};
  lp.value = {1, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1};
  lp.cost = {-3, -2, -4, 1, 1, 2};
  lp.objOffset = 1.0;
  lp.colLower = {0, 0, 0, 0, -kInfinity, 1};
  lp.colUpper = {3, kInfinity, 1, 10, kInfinity, 1};
  lp.rowLower = {-kInfinity, 1, -kInfinity, 1};
  lp.rowUpper = {4, kInfinity, 5, 3};

  // A malformed program is refused before the library is called.
  LinearProgram bad = lp;
  // Entry 7 is the last one of column 2. With four rows the valid indices are 0 to 3, so row 7
  // does not exist.
  bad.rowIndex[7] = 7;
  try {
    presolveProblem(bad, PresolveSettings());
    check(false, "a row index out of range is refused");
  } catch (const std::invalid_argument& e) {
    check(std::string(e.what()).find("out of range") != std::string::npos,
          std::string("the refusal names the fault: ") + e.what());
  }

  PresolveSettings settings;
  int lines = 0;
  // The lambda holds lines by reference, so lines must outlive every call that can still send
  // messages through these settings.
  settings.onMessage = [&lines](const char*) { ++lines; };
  PresolveOutcome outcome = presolveProblem(lp, settings);
  std::printf("consumer_cxx: status %d (%s), %d library lines\n", outcome.status,
              presolveStatusText(outcome.status), lines);
  check(outcome.hasReducedProblem(), "presolve leaves a reduced problem");
  if (!outcome.hasReducedProblem()) return 1;
  // A reference, not a copy: outcome has to stay alive while red is in use.
  const LinearProgram& red = outcome.reduced;
  std::printf("consumer_cxx: %d rows, %d columns -> %d rows, %d columns\n", lp.numRows, lp.numCols,
              red.numRows, red.numCols);

  LpSolution reduced;
  // The solver writes through raw pointers and cannot grow the vectors, so they get their full
  // size first.
  reduced.colValue.assign(red.numCols, 0.0);
  reduced.rowDual.assign(red.numRows, 0.0);
  reduced.reducedCost.assign(red.numCols, 0.0);
  check(tiny_lp_solve(red.numCols, red.numRows, red.colStart.data(), red.rowIndex.data(),
                      red.value.data(), red.colLower.data(), red.colUpper.data(), red.cost.data(),
                      red.rowLower.data(), red.rowUpper.data(), reduced.colValue.data(),
                      reduced.rowDual.data(), reduced.reducedCost.data()) != 0,
        "the reduced LP has an optimal vertex");
  const LpSolution original = outcome.postsolver.recover(reduced);
  // The duals that come back satisfy d = c - A^T y on the original.
  std::vector<double> d = lp.cost;
  // Subtracts each column's entries times their row duals from its cost. Column 3 has a single
  // entry, 1 in row 1, so d[3] = 1 - rowDual[1].
  for (int j = 0; j < lp.numCols; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
      d[j] -= lp.value[k] * original.rowDual[lp.rowIndex[k]];
  for (int j = 0; j < lp.numCols; ++j)
    check(std::fabs(d[j] - original.reducedCost[j]) < 1e-7,
          "reduced cost of x" + std::to_string(j) + " is c - A^T y");

  const double objective = objectiveValue(lp, original.colValue);
  std::printf("consumer_cxx: objective %.6f\n", objective);
  // The offset counts: -3*3 + 1*1 + 2*1 + 1 = -5.
  check(std::fabs(objective - (-5.0)) < 1e-7, "objective -5");
  const std::vector<double> expected = {3, 0, 0, 0, 1, 1};
  for (int j = 0; j < lp.numCols; ++j)
    check(std::fabs(original.colValue[j] - expected[j]) < 1e-7, "x" + std::to_string(j));
  // At the expected point the activities are 4, 6, 3 and 1, so row 0 sits on its upper bound and
  // row 3 on its lower; the tolerance absorbs rounding there.
  const std::vector<double> activity = rowActivities(lp, original.colValue);
  for (int r = 0; r < lp.numRows; ++r)
    check(activity[r] >= lp.rowLower[r] - 1e-7 && activity[r] <= lp.rowUpper[r] + 1e-7,
          "row " + std::to_string(r) + " within its bounds");
  if (failures == 0) std::printf("consumer_cxx: ok\n");
  return failures == 0 ? 0 : 1;
}
