// The reduction loop: preparation of the active parts, the row file and the
// row activity bounds, then the cheap passes in iterations over queues of
// changed items, then the expensive passes once each, and the stop report.
#include "interface/messages.h"
#include "interface/stages.h"
#include "reductions/activity.h"
#include "reductions/activity_check.h"
#include "reductions/frozen_bounds.h"
#include "reductions/passes.h"
#include "reductions/queue_builder.h"
#include "reductions/reduction_context.h"

namespace presolve {

ReductionContext makeReductionContext(ProblemArrays& p, int& mask) {
  ReductionContext c;
  c.params = p.params;
  c.n = p.n;
  c.m = p.m;
  c.colStart = p.colStart;
  c.colBeg = p.colBeg;
  c.colEnd = p.colEnd;
  c.rowIndex = p.rowIndex;
  c.colValue = p.colValue;
  c.rowBeg = p.rowBeg();
  c.rowEnd = p.rowEnd();
  c.colIndex = p.colIndex;
  c.rowValue = p.rowValue();
  c.upper = p.upper;
  c.lower = p.lower;
  c.rowUpper = p.rowUpper();
  c.rowLower = p.rowLower();
  c.rowShift = p.rowShift;
  c.cost = p.cost;
  c.objConst = p.objConst;
  c.colType = p.colType;
  c.colStatus = p.colStatus();
  c.rowStatus = p.rowStatus();
  c.colRecord = p.colRecord;
  c.elimList = p.elimList;
  c.elimCount = p.elimCount;
  c.scaleFactor = p.scaleFactor;
  c.changedCols = p.changedCols;
  c.changedRows = p.changedCols.from(p.n);
  c.colMark = p.colMark;
  c.rowMark = p.colMark.from(p.n);
  c.queue = p.queue;
  c.queueMark = p.queueMark;
  c.maxActivity = p.dwork4.from(p.n);
  c.minActivity = p.dwork3.from(p.n);
  c.maxInfCount = p.dwork2.from(p.n).as<int>();
  c.minInfCount = p.dwork1.from(p.n).as<int>();
  c.dwork1 = p.dwork1;
  c.dwork2 = p.dwork2;
  c.dwork3 = p.dwork3;
  c.dwork4 = p.dwork4;
  c.dualLower = p.dualLower;
  c.dualUpper = p.dualUpper;
  c.mergedUpper = p.mergedUpper;
  c.mergedLower = p.mergedLower;
  c.iwork1 = p.iwork1;
  c.mask = &mask;
  c.statusCode = p.statusCode;
  return c;
}

void emitRemovalSummary(PresolveParams& params, const char* passName, long columnsRemoved,
                        long rowsRemoved) {
  if (columnsRemoved + rowsRemoved <= 0) return;
  emitLine(params, "%s%5ld%s%5ld%s", passName, columnsRemoved, " columns,", rowsRemoved,
           " rows removed");
}

namespace {

// Walks a changed list: removed items and items whose mark equals passNo leave
// it (mark -passNo, the last listed item takes the place); with queueThese the
// items that stay are queued (singletons only for passes 1 and 2).
void dropSettled(const ItemKind& kind, int passNo, IntArray queue, int* queueCount,
                 IntArray queueMark, int buildStamp, bool queueThese) {
  int p = 1;
  while (p <= *kind.count) {
    const int a = kind.list[p];
    if (kind.status[a] <= -2 || kind.mark[a] == passNo) {
      kind.mark[a] = -passNo;
      kind.list[p] = kind.list[*kind.count];
      --*kind.count;
      continue;
    }
    ++p;
    if (queueThese && (passNo > 2 || kind.beg[a] == kind.end[a])) {
      queue[++*queueCount] = a;
      queueMark[a] = buildStamp;
    }
  }
}

}  // namespace

ItemKind rowKind(ReductionContext& c) {
  return ItemKind{c.changedRows, &c.changedRowCount, c.rowMark, c.rowStatus,
                  c.rowBeg,      c.rowEnd,           c.colIndex};
}

ItemKind columnKind(ReductionContext& c) {
  return ItemKind{c.changedCols, &c.changedColCount, c.colMark, c.colStatus,
                  c.colBeg,      c.colEnd,           c.rowIndex};
}

void buildQueue(const ItemKind& a, const ItemKind& b, int passNo, IntArray queue, int* queueCount,
                IntArray queueMark, int& buildStamp) {
  ++buildStamp;
  *queueCount = 0;
  dropSettled(a, passNo, queue, queueCount, queueMark, buildStamp, true);
  dropSettled(b, passNo, queue, queueCount, queueMark, buildStamp, false);
  for (int p = 1; p <= *b.count; ++p) {
    const int item = b.list[p];
    for (int k = b.beg[item]; k <= b.end[item]; ++k) {
      const int x = b.index[k];
      if (queueMark[x] < 0 && (passNo > 2 || a.beg[x] == a.end[x])) {
        queueMark[x] = passNo;
        queue[++*queueCount] = x;
      }
    }
  }
}

namespace {

// Removes from a changed list every item whose mark is still 0.
void dropUntouched(IntArray list, int& count, IntArray mark) {
  int p = 1;
  while (p <= count) {
    const int a = list[p];
    if (mark[a] == 0) {
      mark[a] = -1;
      list[p] = list[count];
      --count;
    } else {
      ++p;
    }
  }
}

// A queue that no pass consumed must not leave its marks behind: a marked item
// would never be queued again.
void discardQueue(IntArray queue, int& count, IntArray queueMark) {
  for (int p = 1; p <= count; ++p) queueMark[queue[p]] = -1;
  count = 0;
}

}  // namespace

void prepareReductionLoop(ReductionContext& c) {
  const PresolveParams& params = *c.params;
  for (int i = 1; i <= c.n + c.m; ++i) c.queueMark[i] = -1;
  c.changedColCount = c.changedRowCount = 0;
  c.rowQueueCount = 0;
  c.buildStamp = 0;
  for (int r = 1; r <= c.m; ++r) {
    c.maxActivity[r] = c.minActivity[r] = 0.0;
    c.maxInfCount[r] = c.minInfCount[r] = 0;
    c.rowEnd[r] = 0;
    if (c.rowStatus[r] > -2) {
      c.rowStatus[r] = 0;
      c.changedRows[++c.changedRowCount] = r;
      c.rowMark[r] = 0;
    }
  }
  for (int j = 1; j <= c.n; ++j) {
    c.dwork4[j] = c.dwork3[j] = c.dwork1[j] = c.dwork2[j] = 0.0;
    if (c.colStatus[j] <= -2) {
      c.colBeg[j] = c.colEnd[j] = 0;
      continue;
    }
    c.colStatus[j] = 0;
    c.changedCols[++c.changedColCount] = j;
    c.colMark[j] = 0;
    // Entries of removed rows and tiny entries go behind the active part.
    int e = c.colStart[j + 1] - 1;
    for (int k = e; k >= c.colStart[j]; --k) {
      const int r = c.rowIndex[k];
      const double a = c.colValue[k];
      if (c.rowStatus[r] <= -2 || (a < 0 ? -a : a) <= params.zeroTol) {
        c.rowIndex[k] = c.rowIndex[e];
        c.colValue[k] = c.colValue[e];
        c.rowIndex[e] = r;
        c.colValue[e] = a;
        --e;
      } else {
        ++c.rowEnd[r];
      }
    }
    c.colBeg[j] = c.colStart[j];
    c.colEnd[j] = e;
  }
  markFrozenBounds(c.n, c.colStatus, c.mergedLower);
  // Row file: active rows one after the other, entries in increasing column order.
  int next = 1;
  for (int r = 1; r <= c.m; ++r) {
    if (c.rowStatus[r] <= -2) continue;
    const int count = c.rowEnd[r];
    c.rowBeg[r] = next;
    next += count;
    c.rowEnd[r] = c.rowBeg[r] - 1;
  }
  for (int j = 1; j <= c.n; ++j) {
    if (c.colStatus[j] <= -2) continue;
    for (int k = c.colBeg[j]; k <= c.colEnd[j]; ++k) {
      const int r = c.rowIndex[k];
      const int pos = ++c.rowEnd[r];
      c.colIndex[pos] = j;
      c.rowValue[pos] = c.colValue[k];
    }
  }
  for (int j = 1; j <= c.n; ++j) {
    if (c.colStatus[j] <= -2) continue;
    accumulateActivity(params, c.colBeg[j], c.colEnd[j], c.upper[j], c.lower[j], c.rowIndex,
                       c.colValue, c.maxInfCount, c.maxActivity, c.minInfCount, c.minActivity, 1);
  }
}

namespace {

void reportStop(ReductionContext& c) {
  PresolveParams& params = *c.params;
  const int i = -c.queueCount;
  emitLine(params, "%s",
           *c.statusCode == 3 ? "Dual infeasibility detected in presolve"
                              : "Primal infeasibility detected in presolve");
  // A pass always names the item; the range test only keeps a faulty pass
  // from writing outside the status array.
  if (i > c.n && i <= c.n + c.m) {
    emitLine(params, "Presolve stopped in row %8ld", static_cast<long>(i - c.n));
    c.rowStatus[i - c.n] = 3;
  } else if (i >= 1 && i <= c.n) {
    emitLine(params, "Presolve stopped in column %8ld", static_cast<long>(i));
    c.colStatus[i] = 3;
  }
  static const char* const passLines[] = {"",
                                          "Presolve process: Row singleton check",
                                          "Presolve process: Column singleton check",
                                          "Presolve process: Row activity check",
                                          "Presolve process: Cheap dual check",
                                          "Presolve process: Dual check",
                                          "Presolve process: Bound check",
                                          "Presolve process: Rowdup check",
                                          "Presolve process: Doubleton row check"};
  if (c.passNo >= 1 && c.passNo <= 8) emitLine(params, "%s", passLines[c.passNo]);
}

}  // namespace

void runReductions(ProblemArrays& p, int& mask) {
  ReductionContext c = makeReductionContext(p, mask);
  const PresolveParams& params = *c.params;
  c.requeueLimit = params.boundSweeps;
  prepareReductionLoop(c);
  PRESOLVE_ASSERT_ACTIVITY_EXACT(c);

  const ItemKind rows = rowKind(c);
  const ItemKind cols = columnKind(c);
  auto listsEmpty = [&] { return c.changedColCount == 0 && c.changedRowCount == 0; };
  // A pass that stopped left the stop index in queueCount; nothing may touch
  // the queue count afterwards.
  auto stopped = [&] { return *c.statusCode > 0; };
  auto buildFor = [&](int passNo, bool overRows) {
    c.passNo = passNo;
    if (overRows)
      buildQueue(rows, cols, passNo, c.queue, &c.queueCount, c.queueMark, c.buildStamp);
    else
      buildQueue(cols, rows, passNo, c.queue, &c.queueCount, c.queueMark, c.buildStamp);
  };
  // Runs pass when its bit is set and it has candidates; otherwise the queue is
  // discarded.  Returns true when the pass stopped the loop.
  auto runQueued = [&](int bit, void (*pass)(ReductionContext&)) {
    if ((mask & bit) != 0 && c.queueCount > 0) {
      pass(c);
      if (stopped()) return true;
      PRESOLVE_ASSERT_ACTIVITY_EXACT(c);
      return false;
    }
    discardQueue(c.queue, c.queueCount, c.queueMark);
    return false;
  };

  bool halted = false;
  buildFor(1, true);
  if (!listsEmpty()) {
    for (;;) {
      if ((halted = runQueued(PRESOLVE_ROW_SINGLETONS, ROWSNG))) break;
      buildFor(2, false);
      if (listsEmpty()) break;
      if ((halted = runQueued(PRESOLVE_COL_SINGLETONS, COLSNG))) break;
      buildFor(3, true);
      if (listsEmpty()) break;
      if ((halted = runQueued(PRESOLVE_ROW_ACTIVITY, ROWACT))) break;
      buildFor(4, false);
      if (listsEmpty()) break;
      // Without the cheap dual check its column queue goes on to the dual
      // check, which takes columns and rows.
      if ((mask & PRESOLVE_CHEAP_DUAL) != 0 && c.queueCount > 0) {
        CHEPDU(c);
        if ((halted = stopped())) break;
        PRESOLVE_ASSERT_ACTIVITY_EXACT(c);
      }
      c.passNo = 5;
      buildQueue(rows, cols, 5, c.queue.from(c.n), &c.rowQueueCount, c.queueMark.from(c.n),
                 c.buildStamp);
      if (c.buildStamp == 5) {
        // Items no pass touched in the first iteration have been seen by all five.
        dropUntouched(c.changedCols, c.changedColCount, c.colMark);
        dropUntouched(c.changedRows, c.changedRowCount, c.rowMark);
      }
      if ((mask & PRESOLVE_DUAL_CHECK) != 0 && c.queueCount + c.rowQueueCount > 0) {
        int sweepBudget = params.dualSweeps;
        DUCHEK(c, sweepBudget);
        if ((halted = stopped())) break;
        PRESOLVE_ASSERT_ACTIVITY_EXACT(c);
      } else {
        discardQueue(c.queue, c.queueCount, c.queueMark);
        discardQueue(c.queue.from(c.n), c.rowQueueCount, c.queueMark.from(c.n));
      }
      buildFor(1, true);
      if (listsEmpty()) break;
    }
  }

  if (!halted) {
    discardQueue(c.queue, c.queueCount, c.queueMark);
    c.passNo = 7;
    if ((mask & PRESOLVE_DUPLICATES) != 0) {
      ROWDUP(c);
      halted = stopped();
      // The duplicate search used the queue marks as bucket heads; a stale
      // head would keep COLSNG from queueing a new singleton.
      for (int i = 1; i <= c.n + c.m; ++i) c.queueMark[i] = -1;
      if (!halted && c.changedColCount > 0 && (mask & PRESOLVE_COL_SINGLETONS) != 0) {
        PRESOLVE_ASSERT_ACTIVITY_EXACT(c);
        c.queueCount = c.changedColCount;
        for (int pos = 1; pos <= c.changedColCount; ++pos) {
          const int j = c.changedCols[pos];
          c.queue[pos] = j;
          c.queueMark[j] = c.colMark[j] < 0 ? 0 : c.colMark[j];
        }
        c.passNo = 2;
        COLSNG(c);
        halted = stopped();
      }
    }
  }
  if (!halted && (mask & PRESOLVE_BOUND_CHECK) != 0) {
    PRESOLVE_ASSERT_ACTIVITY_EXACT(c);
    c.passNo = 6;
    int sweepBudget = params.boundSweeps;
    BNDCHK(c, sweepBudget);
    halted = stopped();
  }
  if (!halted && (mask & PRESOLVE_DOUBLETON_ROWS) != 0) {
    c.passNo = 8;
    DBLROW(c);
    halted = stopped();
  }
  if (!halted && (mask & PRESOLVE_DUPLICATES) != 0) {
    c.passNo = 7;
    COLDBL(c);
    halted = stopped();
  }
  if (halted) reportStop(c);
}

}  // namespace presolve
