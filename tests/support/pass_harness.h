// A harness for tests of single reduction passes: a HostArrays host with its
// block set up as the driver would, the loop's context over it, and helpers
// to prepare the loop and fill the candidate queue.
#ifndef PRESOLVE_TESTS_SUPPORT_PASS_HARNESS_H
#define PRESOLVE_TESTS_SUPPORT_PASS_HARNESS_H

#include <initializer_list>

#include "interface/problem.h"
#include "reductions/reduction_context.h"
#include "support/host_arrays.h"

namespace presolve_test {

class PassHarness {
 public:
  explicit PassHarness(const LpData& lp, int presolveMode = 0, int passMask = PRESOLVE_DEFAULT_MASK)
      : host(lp), mask(passMask) {
    host.setUpBlock(presolveMode);
    problem = host.view();
    ctx = presolve::makeReductionContext(problem, mask);
  }
  PassHarness(const PassHarness&) = delete;
  PassHarness& operator=(const PassHarness&) = delete;

  // The loop's preparation: active parts, row file, activity bounds, lists.
  void prepare() { presolve::prepareReductionLoop(ctx); }

  // Empties both changed lists, as after a run in which nothing changed.
  void clearChangedLists() {
    for (int p = 1; p <= ctx.changedColCount; ++p) ctx.colMark[ctx.changedCols[p]] = -1;
    for (int p = 1; p <= ctx.changedRowCount; ++p) ctx.rowMark[ctx.changedRows[p]] = -1;
    ctx.changedColCount = ctx.changedRowCount = 0;
  }

  // Queues rows for pass passNo.  A queue over rows holds row numbers and marks
  // row r at queueMark[r], as the loop's queue builder does.
  void queueRows(std::initializer_list<int> rows, int passNo) {
    ctx.passNo = passNo;
    for (int r : rows) {
      ctx.queue[++ctx.queueCount] = r;
      ctx.queueMark[r] = passNo;
    }
  }
  void queueAllRows(int passNo) {
    ctx.passNo = passNo;
    for (int r = 1; r <= ctx.m; ++r) {
      if (ctx.rowStatus[r] <= -2) continue;
      ctx.queue[++ctx.queueCount] = r;
      ctx.queueMark[r] = passNo;
    }
  }
  void queueSingletonRows(int passNo) {
    ctx.passNo = passNo;
    for (int r = 1; r <= ctx.m; ++r) {
      if (ctx.rowStatus[r] <= -2 || ctx.rowBeg[r] != ctx.rowEnd[r]) continue;
      ctx.queue[++ctx.queueCount] = r;
      ctx.queueMark[r] = passNo;
    }
  }

  HostArrays host;
  int mask;
  presolve::ProblemArrays problem;
  presolve::ReductionContext ctx;
};

}  // namespace presolve_test

#endif
