// The whole way of a small LP through the library: presolve with a test
// host, solve the reduced problem exactly (tiny_lp_solver), postsolve with
// kt_pstsol as a host does, and take the result back to unscaled units, so
// that tests can check it on the full problem.
#ifndef PRESOLVE_TESTS_SUPPORT_ROUND_TRIP_H
#define PRESOLVE_TESTS_SUPPORT_ROUND_TRIP_H

#include <vector>

#include "support/host_arrays.h"
#include "support/solution_check.h"

namespace presolve_test {

struct RoundTrip {
  int statusCode = -99;  // presolve's
  int elimCount = 0;
  std::vector<int> stackItems;   // the elimination stack
  std::vector<int> stackStatus;  // status of each stack entry, in stack order
  LpData reduced;                // the surviving items, in their original order
  std::vector<int> colMap;       // reduced column -> full column (1-based)
  std::vector<int> rowMap;       // reduced row -> full row (1-based)
  bool solved = false;           // the reduced problem had an optimum
  FullSolution reducedSolution;
  FullSolution full;              // postsolved, unscaled
  double reducedObjective = 0.0;  // cost'.x' + objConst' of the reduced problem
};

// capacityFactor: the column file's capacity in multiples of the entry
// count (generous by default, so that the aggregator never runs short).
RoundTrip roundTrip(const LpData& lp, int passMask, int presolveMode = 0, int scalingFlag = 0,
                    int capacityFactor = 10);

}  // namespace presolve_test

#endif
