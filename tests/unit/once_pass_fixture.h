// A fixture for the passes that the reduction loop runs once per call
// (duplicate rows, doubleton rows, duplicate columns): a test host with its
// block set up as the driver would, the loop's preparation done, and small
// readers of the result.
#ifndef PRESOLVE_TESTS_UNIT_ONCE_PASS_FIXTURE_H
#define PRESOLVE_TESTS_UNIT_ONCE_PASS_FIXTURE_H

#include <vector>

#include "interface/problem.h"
#include "reductions/reduction_context.h"
#include "support/host_arrays.h"

namespace presolve_test {

class OncePassFixture {
 public:
  // Builds the host, sets the block up and runs the loop's preparation.
  // adjust, when given, edits the host before the preparation (statuses,
  // scale factors, types).
  template <class Adjust>
  OncePassFixture(const LpData& lp, int passNo, Adjust adjust) : host(lp) {
    host.setUpBlock(0);
    adjust(host);
    problem = host.view();
    ctx = presolve::makeReductionContext(problem, mask);
    presolve::prepareReductionLoop(ctx);
    ctx.passNo = passNo;
  }
  OncePassFixture(const LpData& lp, int passNo) : OncePassFixture(lp, passNo, [](HostArrays&) {}) {}
  OncePassFixture(const OncePassFixture&) = delete;
  OncePassFixture& operator=(const OncePassFixture&) = delete;

  // Columns of row r's active part, in storage order.
  std::vector<int> activeColumnsOfRow(int r) {
    std::vector<int> cols;
    for (int p = ctx.rowBeg[r]; p <= ctx.rowEnd[r]; ++p) cols.push_back(ctx.colIndex[p]);
    return cols;
  }
  // Rows of column j's active part, in storage order.
  std::vector<int> activeRowsOfColumn(int j) {
    std::vector<int> rows;
    for (int p = ctx.colBeg[j]; p <= ctx.colEnd[j]; ++p) rows.push_back(ctx.rowIndex[p]);
    return rows;
  }
  std::vector<int> changedColumns() {
    std::vector<int> cols;
    for (int p = 1; p <= ctx.changedColCount; ++p) cols.push_back(ctx.changedCols[p]);
    return cols;
  }

  HostArrays host;
  int mask = PRESOLVE_DEFAULT_MASK;
  presolve::ProblemArrays problem;
  presolve::ReductionContext ctx;
};

}  // namespace presolve_test

#endif
