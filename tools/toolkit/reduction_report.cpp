// The reduction report: reads the library's record (status codes, stack,
// record slots) and says what happened to every removed row and column, by
// name; explains an infeasibility stop with a bound-propagation proof on the
// original data.
#include "tools/toolkit/reduction_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

#include "tools/toolkit/postsolve_state.h"
#include "tools/toolkit/presolve_api.h"

namespace presolve::toolkit {

namespace {

// Formats a value for the human-readable texts, at ten significant digits so that 0.1 prints as
// 0.1. The JSON goes through jsonNumber, which keeps every digit, so this form must not be used
// where a number is read back.
std::string number(double v) {
  if (v == kInfinity) return "+inf";
  if (v == -kInfinity) return "-inf";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

// Row-wise copy of the original's matrix.
struct RowFile {
  // start holds numRows + 1 offsets: row r occupies positions start[r] up to but not including
  // start[r + 1] of col and value, which run in parallel. An empty row has two equal offsets.
  std::vector<int> start, col;
  std::vector<double> value;
};

// Transposes the column-wise matrix with a counting sort: count the entries per row, turn the
// counts into offsets, then drop each entry into its row's next free place. It takes time linear
// in rows, columns and nonzeros. Columns are scanned in ascending order, so the entries of a row
// come out in ascending column order.
RowFile rowFile(const LinearProgram& lp) {
  RowFile rf;
  rf.start.assign(static_cast<size_t>(lp.numRows) + 1, 0);
  // Counts go one place to the right so that the running sum below turns them into start offsets
  // directly. With row indices 0, 1, 1 and two rows, start becomes 0, 1, 2 here and 0, 1, 3 after
  // the sum.
  for (int r : lp.rowIndex) ++rf.start[r + 1];
  for (int r = 0; r < lp.numRows; ++r) rf.start[r + 1] += rf.start[r];
  rf.col.resize(lp.rowIndex.size());
  rf.value.resize(lp.rowIndex.size());
  // A separate cursor per row, because start itself must keep the offsets while the entries are
  // placed.
  std::vector<int> fill(rf.start.begin(), rf.start.end() - 1);
  for (int j = 0; j < lp.numCols; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      const int p = fill[lp.rowIndex[k]]++;
      rf.col[p] = j;
      rf.value[p] = lp.value[k];
    }
  return rf;
}

// Linear search along row r. A result of 0.0 means that column j is absent or stored with a zero,
// and callers cannot tell the two apart.
double coefficient(const RowFile& rf, int r, int j) {
  for (int p = rf.start[r]; p < rf.start[r + 1]; ++p)
    if (rf.col[p] == j) return rf.value[p];
  return 0.0;
}

// Maps a line the library emitted to the short pass name used in the report. The whole line has to
// match, prefix included; any other line gives nullptr, which the caller takes as "not a stop
// line".
const char* passOfStopLine(const std::string& line) {
  static const std::pair<const char*, const char*> kLines[] = {
      {"Row singleton check", "ROWSNG"}, {"Column singleton check", "COLSNG"},
      {"Row activity check", "ROWACT"},  {"Cheap dual check", "CHEPDU"},
      {"Dual check", "DUCHEK"},          {"Bound check", "BNDCHK"},
      {"Rowdup check", "ROWDUP"},        {"Doubleton row check", "DBLROW"}};
  for (const auto& entry : kLines)
    if (line == std::string("Presolve process: ") + entry.first) return entry.second;
  return nullptr;
}

// Infinities are compared by equality, since the difference of two equal infinities is NaN and
// would fail the test below. Finite values get a relative allowance: 1000 and 1000.000001 count as
// equal, the tolerance there being about 1.001e-6.
bool close(double a, double b) {
  if (std::isinf(a) || std::isinf(b)) return a == b;
  return std::fabs(a - b) <= 1e-9 * (1.0 + std::max(std::fabs(a), std::fabs(b)));
}

}  // namespace

// Builds the report in phases that depend on each other: first the entries for removed items, then
// the totals and reduced sizes counted from those entries, then the changed bounds of the
// survivors, last the explanation of a stop. Throws std::invalid_argument when the outcome has no
// record, went through extended rounds, or has other dimensions than `lp`. Equal dimensions are
// all that is checked, so passing the LP that was presolved is up to the caller.
ReductionReport makeReductionReport(const LinearProgram& lp, const PresolveOutcome& outcome) {
  if (!outcome.record) throw std::invalid_argument("the outcome holds no presolve record");
  const PostsolveState* state = PostsolveStateAccess::state(outcome.postsolver);
  // A null state is accepted: a report can still be made from the record alone. Only a state that
  // carries rounds is refused.
  if (state != nullptr && !state->rounds.empty())
    throw std::invalid_argument(
        "the report covers one library call; the extended reductions are not in it yet: presolve "
        "without them (another preset) for a report");
  const PresolveRecord& rec = *outcome.record;
  if (rec.n != lp.numCols || rec.m != lp.numRows)
    throw std::invalid_argument("the outcome was not presolved from this LP (" +
                                std::to_string(rec.m) + " x " + std::to_string(rec.n) +
                                " against " + std::to_string(lp.numRows) + " x " +
                                std::to_string(lp.numCols) + ")");
  const int n = rec.n, m = rec.m;
  const RowFile rf = rowFile(lp);
  ReductionReport report;
  report.model = lp.name;
  report.numRows = m;
  report.numCols = n;
  report.numNonzeros = static_cast<int>(lp.numNonzeros());
  const double infBound = rec.infBound;
  // Columns and rows share one numbering throughout the record: items 0 to n - 1 are columns, n to
  // n + m - 1 are rows. With n = 5, item 7 is row 2.
  auto itemName = [&](int item) { return item < n ? lp.colName(item) : lp.rowName(item - n); };
  auto factor = [&](int item) { return std::fabs(rec.scaleFactor[item]); };
  // The value of a fixed column is read from its lower bound in the record and divided by the
  // column's factor to return to the original's units.
  auto colValue = [&](int j) { return rec.lower[j] / factor(j); };
  auto hostBound = [&](double v) {
    return v >= infBound ? kInfinity : (v <= -infBound ? -kInfinity : v);
  };
  const int stackSize = static_cast<int>(rec.elimList.size());
  std::vector<int> stackPos(static_cast<size_t>(n + m), -1);
  for (int k = 0; k < stackSize; ++k) stackPos[rec.elimList[k]] = k;
  auto statusOf = [&](int item) { return rec.itemStatus[item]; };
  // Gives -1 outside the stack, so that looking at the neighbour before the first or after the
  // last entry needs no check of its own. Tests such as prev >= n or next >= 0 then come out
  // false.
  auto stackItem = [&](int k) { return k >= 0 && k < stackSize ? rec.elimList[k] : -1; };

  // Items removed at the start (not on the stack).
  for (int item = 0; item < n + m; ++item) {
    // A status above -2 means the item was not removed. Items that are on the stack are left to
    // the loop below, which knows their place in the order; without this test they would be
    // reported twice.
    if (statusOf(item) > -2 || stackPos[item] >= 0) continue;
    ReductionEntry e;
    e.isRow = item >= n;
    e.index = e.isRow ? item - n : item;
    e.name = itemName(item);
    // These entries get no order, since they have no place on the stack. The totals below rank
    // them ahead of all stack entries, and explainOne prints no reduction number for them.
    e.pass = "driver";
    if (statusOf(item) == -3 && !e.isRow) {
      e.kind = "fixed";
      e.hasValue = true;
      e.value = colValue(item);
      e.action = "fixed at value " + number(e.value) + " (its bounds are equal)";
    } else if (statusOf(item) == -3) {
      e.kind = "free row";
      e.action = "free row dropped (both bounds infinite)";
    } else {
      e.kind = "removed";
      e.action = "removed without a record";
    }
    report.entries.push_back(e);
  }
  // The stack, in the order of removal.
  for (int k = 0; k < stackSize; ++k) {
    // What an entry means depends on its status and often on its neighbours, because one reduction
    // can push several items. The branches below rely on that push order: a column is followed by
    // the row it left through, while a singleton or forcing row comes before the columns it fixes.
    const int item = rec.elimList[k];
    const int s = statusOf(item);
    ReductionEntry e;
    e.order = k + 1;
    e.isRow = item >= n;
    e.index = e.isRow ? item - n : item;
    e.name = itemName(item);
    // A negative item means that no partner was found; the entry then keeps its empty partner,
    // which jsonEntry leaves out.
    auto setPartner = [&](int partnerItem) {
      if (partnerItem < 0) return;
      e.partner = itemName(partnerItem);
      e.partnerIsRow = partnerItem >= n;
    };
    auto fixedAt = [&](const char* pass, const std::string& why) {
      e.pass = pass;
      e.kind = "fixed";
      e.hasValue = true;
      e.value = colValue(item);
      e.action = "fixed at value " + number(e.value) + why;
    };
    if (!e.isRow) {
      const int prev = stackItem(k - 1), next = stackItem(k + 1);
      // A singleton row stores the column it bounds in its status, as -13 - (column + 1): column 0
      // gives -14, column 2 gives -16. The column counts as fixed by that row only when the row
      // stands directly before it and names this very column.
      const bool prevSingleton = prev >= n && statusOf(prev) == -13 - (item + 1);
      switch (s) {
        case -3:
          fixedAt("ROWSNG", prevSingleton ? " by its singleton row" : "");
          if (prevSingleton) setPartner(prev);
          break;
        // The column and its row are pushed as a pair, column first, so the partner is the next
        // entry. The row's own case with the same status looks one entry back for the column.
        case -4:
          e.pass = "COLSNG";
          e.kind = "singleton column";
          e.action = "free singleton column eliminated through row " + itemName(next);
          setPartner(next);
          break;
        // One forcing row can fix several columns, all pushed after it, so the entry directly
        // before may be another column. The search goes back to the nearest row instead.
        case -5: {
          int row = -1;
          for (int p = k - 1; p >= 0; --p)
            if (stackItem(p) >= n) {
              row = stackItem(p);
              break;
            }
          fixedAt("ROWACT", " at a bound, by the forcing row " + itemName(row));
          setPartner(row);
          break;
        }
        case -6:
          // The same status covers two outcomes. A row with status -6 right after the column shows
          // that the column went to an infinite bound and took rows with it; otherwise it was
          // fixed at a finite bound, and its value can be given.
          if (next >= n && statusOf(next) == -6) {
            e.pass = "CHEPDU";
            e.kind = "dual, rows removed";
            e.action = "dominated: goes to an infinite bound, its rows are removed with it";
          } else {
            fixedAt("CHEPDU", " (cheap dual check: its cost pushes it to that bound)");
          }
          break;
        case -7:
          fixedAt("DUCHEK", " (dual check: its reduced cost has a sign)");
          break;
        case -8:
          fixedAt("BNDCHK", prevSingleton ? " by its singleton row"
                                          : " (its bounds met: bound check, or the final fixing)");
          if (prevSingleton) setPartner(prev);
          break;
        case -10:
          e.pass = "aggregator";
          e.kind = "eliminated";
          e.action = "eliminated through the equality " + itemName(next);
          setPartner(next);
          break;
        default:
          // The status also encodes the column that took this one over, as -19 - (j2 + 1): -20 is
          // column 0 and -23 is column 3. The lower end of the range, -19 - n, is the last column.
          if (s <= -20 && s >= -19 - n) {
            const int j2 = -19 - s - 1;
            e.pass = "COLDBL";
            e.kind = "merged";
            e.hasValue = true;
            // For a merged column the record's cost slot holds the ratio between the two columns,
            // not a cost, so the entry's value is a ratio here and not the value of the column.
            e.value = rec.cost[item];
            e.action = "merged into column " + itemName(j2) + " (ratio " + number(e.value) + ")";
            setPartner(j2);
          } else {
            e.pass = "unknown";
            e.kind = "removed";
            e.action = "removed (status " + std::to_string(s) + ")";
          }
      }
    } else {
      const int r = item - n;
      const int prev = stackItem(k - 1), next = stackItem(k + 1);
      switch (s) {
        case -4:
          e.pass = "COLSNG";
          e.kind = "singleton column row";
          e.action = "removed with the singleton column " + itemName(prev);
          setPartner(prev);
          break;
        case -5:
          e.pass = "ROWACT";
          // A redundant row and a forcing row share status -5. Only the forcing row is followed
          // directly by a column with that status, namely the first one it fixed.
          if (next >= 0 && next < n && statusOf(next) == -5) {
            e.kind = "forcing";
            e.action = "forcing row, its columns fixed at their bounds";
          } else {
            e.kind = "redundant";
            e.action = "redundant row (its activity always lies within its bounds)";
          }
          break;
        // A column may take several rows with it, pushed one after another behind it, so the
        // search goes back past the sibling rows to the nearest column.
        case -6: {
          int col = -1;
          for (int p = k - 1; p >= 0; --p)
            if (stackItem(p) < n) {
              col = stackItem(p);
              break;
            }
          e.pass = "CHEPDU";
          e.kind = "dual, row removed";
          e.action = "removed with column " + itemName(col) + ", which goes to an infinite bound";
          setPartner(col);
          break;
        }
        case -7:
          e.pass = "DUCHEK";
          e.kind = "pinned dual";
          e.action = "removed with its dual value pinned";
          break;
        case -10:
          e.pass = "aggregator";
          e.kind = "pivot row";
          e.action = "equality through which column " + itemName(prev) + " was eliminated";
          setPartner(prev);
          break;
        case -11:
          e.pass = "dependent rows";
          e.kind = "dependent";
          e.action = "dependent on other rows";
          break;
        default:
          // Two ranges of row statuses carry an index. From -14 down to -13 - n it is the column a
          // singleton row bounds; from -20 - n down to -19 - n - m it is the row this one
          // duplicates. They do not overlap, and with n = 5 status -25 means a duplicate of row 0.
          // Values outside both ranges are reported as unknown rather than decoded.
          if (s <= -14 && s >= -13 - n) {
            const int j = -13 - s - 1;
            // Two passes turn singleton rows into bounds with the same status. The next entry
            // tells them apart: when it is the same column with status -8, the bound check was at
            // work, otherwise the row is put down to ROWSNG.
            const bool boundCheck = next == j && statusOf(j) == -8;
            e.pass = boundCheck ? "BNDCHK" : "ROWSNG";
            e.kind = "singleton row";
            e.action = "singleton row turned into bounds on column " + itemName(j);
            setPartner(j);
          } else if (s <= -20 - n && s >= -19 - n - m) {
            const int r2 = -19 - n - s - 1;
            // The ratio from the original coefficients of a shared column.
            double ratio = 0.0;
            // Stops at the first column in which both rows have a nonzero coefficient. With 6 in
            // this row and 3 in the other the ratio is 2; it stays 0 when the rows share no
            // column.
            for (int p = rf.start[r]; p < rf.start[r + 1] && ratio == 0.0; ++p) {
              const double a2 = coefficient(rf, r2, rf.col[p]);
              if (a2 != 0.0) ratio = rf.value[p] / a2;
            }
            e.pass = "ROWDUP";
            e.kind = "duplicate";
            e.hasValue = true;
            e.value = ratio;
            e.action = "duplicate of row " + lp.rowName(r2) + " (ratio " + number(ratio) + ")";
            setPartner(n + r2);
          } else {
            e.pass = "unknown";
            e.kind = "removed";
            e.action = "removed (status " + std::to_string(s) + ")";
          }
      }
    }
    report.entries.push_back(e);
  }

  // Totals per pass; a removed nonzero counts for the first of its row and
  // column to leave (the driver's removals first).
  std::map<std::string, PassTotals> totals;
  std::vector<std::string> passOfItem(static_cast<size_t>(n + m));
  // -1 marks an item that was not removed, while items removed at the start carry an order below
  // that of every stack entry, which counts from 1. The comparisons below depend on these two
  // facts.
  std::vector<long> removalOrder(static_cast<size_t>(n + m), -1);
  for (const ReductionEntry& e : report.entries) {
    const int item = e.isRow ? n + e.index : e.index;
    passOfItem[item] = e.pass;
    removalOrder[item] = e.order;
    PassTotals& t = totals[e.pass];
    t.pass = e.pass;
    (e.isRow ? t.rows : t.columns) += 1;
  }
  for (int j = 0; j < n; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      const int rowItem = n + lp.rowIndex[k];
      const long oc = removalOrder[j], orow = removalOrder[rowItem];
      int first = -1;
      // On a tie the column takes the nonzero, which happens when both were removed at the start.
      // The row test below is strict, so exactly one of the two gets it: with the column at order
      // 4 and the row at 9 it counts for the column's pass. If both survive, first stays -1 and
      // the nonzero is not counted.
      if (oc >= 0 && (orow < 0 || oc <= orow)) first = j;
      if (orow >= 0 && (oc < 0 || orow < oc)) first = rowItem;
      if (first >= 0) totals[passOfItem[first]].nonzeros += 1;
    }
  // The map is keyed by pass name, so the totals come out in the order of the names and not in the
  // order in which the passes ran. The shares are 0 rather than NaN for a model without rows,
  // columns or nonzeros.
  for (auto& [name, t] : totals) {
    t.rowShare = m > 0 ? static_cast<double>(t.rows) / m : 0.0;
    t.columnShare = n > 0 ? static_cast<double>(t.columns) / n : 0.0;
    t.nonzeroShare =
        report.numNonzeros > 0 ? static_cast<double>(t.nonzeros) / report.numNonzeros : 0.0;
    report.totals.push_back(t);
  }
  int removedRows = 0, removedCols = 0;
  for (const ReductionEntry& e : report.entries) (e.isRow ? removedRows : removedCols) += 1;
  report.reducedRows = m - removedRows;
  report.reducedCols = n - removedCols;

  // Surviving columns whose bounds changed.
  const bool done = outcome.hasReducedProblem();
  // After a stop there is no reduced LP, so the record's bounds are not compared here; the stop
  // text shows those of the item concerned.
  if (done)
    for (int j = 0; j < n; ++j) {
      if (statusOf(j) <= -2) continue;
      BoundChange b;
      b.column = j;
      b.name = lp.colName(j);
      b.originalLower = lp.colLower[j];
      b.originalUpper = lp.colUpper[j];
      // The infinity test comes before the division here too. An infinite bound stays infinite
      // after it and then equals the original's under close().
      b.lower = hostBound(rec.lower[j]) / factor(j);
      b.upper = hostBound(rec.upper[j]) / factor(j);
      if (!close(b.lower, b.originalLower) || !close(b.upper, b.originalUpper))
        report.boundChanges.push_back(b);
    }

  // A stop.
  StopExplanation& stop = report.stop;
  if (rec.status == PRESOLVE_STATUS_DUAL_INFEASIBLE ||
      rec.status == PRESOLVE_STATUS_PRIMAL_INFEASIBLE) {
    stop.stopped = true;
    stop.status = rec.status;
    stop.pass = "driver";
    // The loop does not break at a match, so the last stop line among the messages decides;
    // "driver" remains when none matches.
    for (const std::string& line : rec.messages)
      if (const char* pass = passOfStopLine(line)) stop.pass = pass;
    // Status 3 marks the item at which the library stopped. If no item has it, stop.item is not
    // set and the branches below that describe a row or a column are skipped.
    for (int item = 0; item < n + m; ++item)
      if (statusOf(item) == 3) {
        stop.item = item < n ? item : item - n;
        stop.itemIsRow = item >= n;
        stop.itemName = itemName(item);
        break;
      }
    std::ostringstream lib;
    if (stop.item >= 0 && stop.itemIsRow) {
      // The row's activity range from its active columns' bounds as they
      // stood at the stop.
      const int r = stop.item;
      double lo = 0, hi = 0;
      for (int p = rf.start[r]; p < rf.start[r + 1]; ++p) {
        const int j = rf.col[p];
        // Removed columns are left out of the range because their contribution is already in the
        // row's shift, which is printed separately. Counting them here would count them twice.
        if (statusOf(j) <= -2) continue;
        const double a = rf.value[p];
        const double l = hostBound(rec.lower[j]) / factor(j),
                     u = hostBound(rec.upper[j]) / factor(j);
        // A positive coefficient reaches its smallest term at the lower bound, a negative one at
        // the upper. With a = -2 and bounds [1, 3] the term adds -6 to lo and -2 to hi.
        lo += a > 0 ? a * l : a * u;
        hi += a > 0 ? a * u : a * l;
      }
      const double f = factor(n + r);
      // Rows unscale the opposite way to columns: multiplied by their factor, where a column's
      // value is divided by its own. The shift is stored with the sign it has when moved to the
      // row's sides, so it is negated in the text to add to the activity.
      const double shift = rec.rowShift[r] * f;
      lib << "row " << stop.itemName << ": bounds [" << number(lp.rowLower[r]) << ", "
          << number(lp.rowUpper[r]) << "], activity of its remaining columns within [" << number(lo)
          << ", " << number(hi) << "] plus " << number(-shift) << " from the columns fixed before";
    } else if (stop.item >= 0) {
      const int j = stop.item;
      lib << "column " << stop.itemName << ": bounds at the stop ["
          << number(hostBound(rec.lower[j]) / factor(j)) << ", "
          << number(hostBound(rec.upper[j]) / factor(j)) << "], originally ["
          << number(lp.colLower[j]) << ", " << number(lp.colUpper[j]) << "], cost "
          << number(lp.cost[j]);
    }
    stop.libraryText = lib.str();
    if (rec.status == PRESOLVE_STATUS_PRIMAL_INFEASIBLE) {
      // The result is not needed here: on success the function fills in the proof and stop.text,
      // on failure it leaves `stop` as it was and the general sentence below is used.
      proveInfeasible(lp, stop.itemIsRow, stop.item, stop);
    } else if (stop.item >= 0 && !stop.itemIsRow) {
      // Dual infeasible at a column: its cost improves without limit in one
      // direction.
      const int j = stop.item;
      stop.kind = "unbounded";
      stop.column = j;
      stop.columnName = stop.itemName;
      stop.cost = lp.cost[j];
      stop.text = "column " + stop.itemName + " has cost " + number(lp.cost[j]) + " and nothing" +
                  (lp.cost[j] < 0 ? " bounds it from above" : " bounds it from below") +
                  " in the presolved rows: unbounded (" + stop.libraryText + ")";
    }
    // Reached without a text when the propagation proved nothing or when a dual stop names no
    // column. The sentence then only reports what the library said.
    if (stop.text.empty())
      stop.text = std::string(rec.status == 3 ? "dual" : "primal") + " infeasibility detected by " +
                  stop.pass + " at " + (stop.itemIsRow ? "row " : "column ") + stop.itemName +
                  ": " + stop.libraryText;
  }
  return report;
}

// Bound propagation on the original with the provenance of every bound.
bool proveInfeasible(const LinearProgram& lp, bool isRow, int item, StopExplanation& out) {
  const int n = lp.numCols, m = lp.numRows;
  const RowFile rf = rowFile(lp);
  std::vector<double> lo = lp.colLower, up = lp.colUpper;
  // For each bound, the index of the step that set it last, or -1 while it is still the
  // original's.
  std::vector<int> provLo(static_cast<size_t>(n), -1), provUp(static_cast<size_t>(n), -1);
  std::vector<ProofStep> steps;
  size_t premiseCount = 0;
  constexpr size_t kPremiseLimit = 20000000;
  constexpr double kHuge = 1e12;
  // Relative slack used both to call something a conflict and to accept a tighter bound. At 0 it
  // is 1e-7, at 1000 about 1e-4.
  auto tol = [](double v) { return 1e-7 * (1.0 + std::fabs(v)); };
  // Takes a snapshot of the bound as it stands now. A later, tighter bound on the same column gets
  // a new step and leaves this copy alone, so a premise always refers to a step recorded earlier,
  // which the renumbering at the end relies on.
  auto bound = [&](int j, bool upper) {
    ProofBound b;
    b.column = j;
    b.name = lp.colName(j);
    b.upper = upper;
    b.value = upper ? up[j] : lo[j];
    b.step = upper ? provUp[j] : provLo[j];
    return b;
  };
  // The bound of column j that gives the smallest (or largest) a * x_j.
  auto minSide = [](double a) { return a < 0; };  // true: the upper bound
  struct Conflict {
    bool found = false, isRow = false, below = false;
    int index = -1;
    double activity = 0;
  } conflict;

  // Short rows first: their bounds are the ones a modeller recognises
  // (singleton rows), and they are cheap.
  // Among rows of one length the row named by the stop comes first.
  std::vector<int> rowOrder;
  // The row goes in first and is skipped in the loop below. The sort by length is stable, so it
  // stays ahead of the other rows with as many entries, but shorter rows still come before it.
  if (isRow && item >= 0 && item < m) rowOrder.push_back(item);
  for (int r = 0; r < m; ++r)
    if (!(isRow && r == item)) rowOrder.push_back(r);
  std::stable_sort(rowOrder.begin(), rowOrder.end(), [&rf](int a, int b) {
    return rf.start[a + 1] - rf.start[a] < rf.start[b + 1] - rf.start[b];
  });
  // Bounds that already cross in the original give a conflict without any step, and the
  // propagation loop is then not entered.
  for (int j = 0; j < n && !conflict.found; ++j)
    if (lo[j] > up[j] + tol(up[j])) conflict = {true, false, false, j, 0};

  // A round passes over all rows once. Propagation can creep towards a limit in ever smaller
  // steps, so besides the tolerance on improvements the number of rounds is capped as well.
  for (int round = 0; round < 200 && !conflict.found; ++round) {
    bool changed = false;
    for (int r : rowOrder) {
      const int b = rf.start[r], e = rf.start[r + 1];
      // Smallest and largest activity, with counts of infinite terms.
      double minSum = 0, maxSum = 0;
      // Infinite terms are counted instead of added. This leaves the finite part usable when the
      // only infinite term belongs to the column being bounded.
      int minInf = 0, maxInf = 0;
      for (int p = b; p < e; ++p) {
        const double a = rf.value[p];
        const int j = rf.col[p];
        const double lmin = minSide(a) ? up[j] : lo[j], lmax = minSide(a) ? lo[j] : up[j];
        if (std::isinf(lmin))
          ++minInf;
        else
          minSum += a * lmin;
        if (std::isinf(lmax))
          ++maxInf;
        else
          maxSum += a * lmax;
      }
      const double rl = lp.rowLower[r], ru = lp.rowUpper[r];
      // With no infinite term, minSum is the least the row can give, and above the upper side it
      // is a conflict. An infinite side needs no special case, since the comparison with it is
      // false.
      if (minInf == 0 && minSum > ru + tol(ru)) {
        conflict = {true, true, false, r, minSum};
        break;
      }
      if (maxInf == 0 && maxSum < rl - tol(rl)) {
        conflict = {true, true, true, r, maxSum};
        break;
      }
      // Implied bounds on each column.
      for (int p = b; p < e && !conflict.found; ++p) {
        const double a = rf.value[p];
        const int j = rf.col[p];
        if (std::fabs(a) < 1e-9) continue;
        for (int side = 0; side < 2; ++side) {
          // side 0: from the row's upper bound with the others at their
          // smallest; side 1: from its lower bound with the others at their
          // largest.
          const double rb = side == 0 ? ru : rl;
          if (std::isinf(rb)) continue;
          const double own =
              side == 0 ? (minSide(a) ? up[j] : lo[j]) : (minSide(a) ? lo[j] : up[j]);
          const int inf = side == 0 ? minInf : maxInf;
          const double sum = side == 0 ? minSum : maxSum;
          double rest;
          // rest is the activity of the other columns. If all terms are finite, this column's own
          // term is taken out of the sum; if its term is the single infinite one, the sum already
          // lacks it. An infinite term of another column leaves nothing to derive.
          if (inf == 0)
            rest = sum - a * own;
          else if (inf == 1 && std::isinf(own))
            rest = sum;
          else
            continue;
          // For x + 2y <= 10 with x >= 4 and y >= 0, minSum is 4. For y the rest is 4 - 2 * 0 = 4,
          // so v = (10 - 4) / 2 = 3 and y <= 3.
          const double v = (rb - rest) / a;
          // side 0 gives a*x <= ru - rest: an upper bound when a > 0.
          const bool upper = (side == 0) == (a > 0);
          // Written as a negated comparison so that NaN is dropped too. Very large bounds carry
          // little information and would bring rounding into later sums.
          if (!(std::fabs(v) < kHuge)) continue;
          const double current = upper ? up[j] : lo[j];
          // The improvement has to exceed the tolerance; otherwise tiny gains would keep setting
          // `changed` and fill the list of steps.
          const bool better = std::isinf(current) ||
                              (upper ? v < current - tol(current) : v > current + tol(current));
          if (!better) continue;
          // Each step stores a bound for every other entry of its row, so long rows can use much
          // memory. When the next step might pass the limit it is not recorded, and its bound is
          // not applied either, since a bound without a step could not be explained.
          if (premiseCount + static_cast<size_t>(e - b) > kPremiseLimit) break;
          ProofStep st;
          st.column = j;
          st.name = lp.colName(j);
          st.upper = upper;
          st.value = v;
          st.row = r;
          st.rowName = lp.rowName(r);
          st.fromRowUpper = side == 0;
          for (int q = b; q < e; ++q) {
            if (q == p) continue;
            // Picks the bounds that went into rest: the ones giving the smallest terms for side 0,
            // the ones giving the largest for side 1.
            const bool useUpper = (side == 0) == minSide(rf.value[q]);
            st.premises.push_back(bound(rf.col[q], useUpper));
          }
          premiseCount += st.premises.size();
          steps.push_back(std::move(st));
          // The step is stored before the bound is changed, so that its index can serve as the
          // bound's provenance.
          const int id = static_cast<int>(steps.size()) - 1;
          (upper ? up[j] : lo[j]) = v;
          (upper ? provUp[j] : provLo[j]) = id;
          changed = true;
          if (lo[j] > up[j] + tol(up[j])) {
            conflict = {true, false, false, j, 0};
            break;
          }
          // The row's sums now hold a stale term of column j: recompute the
          // row before deriving from it again.
          p = e;
          break;
        }
      }
      if (conflict.found) break;
    }
    // A round without a new bound leaves everything as it was, so further rounds would find
    // nothing either.
    if (!changed) break;
  }
  if (!conflict.found) return false;

  // The steps the conflict rests on, in derivation order.
  std::vector<char> needed(steps.size(), 0);
  std::vector<int> work;
  // Marks a step and queues it once, however many premises point to it. An id of -1 is an original
  // bound and needs no proof.
  auto need = [&](int id) {
    if (id >= 0 && !needed[id]) {
      needed[id] = 1;
      work.push_back(id);
    }
  };
  out.proven = true;
  if (conflict.isRow) {
    const int r = conflict.index;
    out.kind = "row";
    out.row = r;
    out.rowName = lp.rowName(r);
    out.rowLower = lp.rowLower[r];
    out.rowUpper = lp.rowUpper[r];
    out.activityBelow = conflict.below;
    out.activity = conflict.activity;
    for (int p = rf.start[r]; p < rf.start[r + 1]; ++p) {
      const double a = rf.value[p];
      out.coefficients.push_back(a);
      // For a maximum below the lower side these are the bounds giving the largest terms, for a
      // minimum above the upper side the ones giving the smallest. Coefficients and terms are
      // appended together, so index t means the same entry in both; the text and jsonStop rely on
      // it.
      out.terms.push_back(bound(rf.col[p], conflict.below != minSide(a)));
      need(out.terms.back().step);
    }
  } else {
    const int j = conflict.index;
    out.kind = "column";
    out.column = j;
    out.columnName = lp.colName(j);
    out.lowerBound = bound(j, false);
    out.upperBound = bound(j, true);
    need(out.lowerBound.step);
    need(out.upperBound.step);
  }
  while (!work.empty()) {
    const int id = work.back();
    work.pop_back();
    for (const ProofBound& b : steps[id].premises) need(b.step);
  }
  // Steps get new indices once the unneeded ones are gone: if 0, 3 and 5 are kept they become 0, 1
  // and 2. Since the order is preserved, premises still point to earlier steps.
  std::vector<int> renumber(steps.size(), -1);
  out.steps.clear();
  for (size_t id = 0; id < steps.size(); ++id)
    if (needed[id]) {
      renumber[id] = static_cast<int>(out.steps.size());
      out.steps.push_back(steps[id]);
    }
  // Every stored bound that refers to a step has to go through this, in the premises, the terms
  // and the two crossed bounds. Any that was missed would point to the wrong step or past the end.
  auto fix = [&](ProofBound& b) {
    if (b.step >= 0) b.step = renumber[b.step];
  };
  for (ProofStep& st : out.steps)
    for (ProofBound& b : st.premises) fix(b);
  for (ProofBound& b : out.terms) fix(b);
  fix(out.lowerBound);
  fix(out.upperBound);

  // The words.
  auto boundWords = [&](const ProofBound& b) {
    std::string s = b.name + " (" + (b.upper ? "upper" : "lower") + " bound " + number(b.value);
    if (b.step >= 0) s += ", set by row " + out.steps[b.step].rowName;
    return s + ")";
  };
  std::ostringstream text;
  if (out.kind == "row") {
    text << "row " << out.rowName << (out.activityBelow ? " needs at least " : " allows at most ")
         << number(out.activityBelow ? out.rowLower : out.rowUpper) << " but its columns can give "
         << (out.activityBelow ? "at most " : "at least ") << number(out.activity) << ": columns";
    size_t shown = 0;
    for (size_t t = 0; t < out.terms.size(); ++t) {
      // The sentence names at most twelve terms: a row with 15 ends in "and 3 more", while one
      // with exactly 12 is listed in full. out.terms keeps them all for the JSON.
      if (shown == 12) {
        text << " and " << out.terms.size() - shown << " more";
        break;
      }
      text << (shown ? ", " : " ") << number(out.coefficients[t]) << " * "
           << boundWords(out.terms[t]);
      ++shown;
    }
  } else {
    text << "column " << out.columnName << " has crossed bounds: " << boundWords(out.lowerBound)
         << " is above " << boundWords(out.upperBound);
  }
  if (!out.steps.empty()) {
    text << "; the chain:";
    for (size_t s = 0; s < out.steps.size(); ++s)
      text << (s ? "," : "") << " [" << s << "] " << out.steps[s].name
           << (out.steps[s].upper ? " <= " : " >= ") << number(out.steps[s].value) << " from row "
           << out.steps[s].rowName << " (its " << (out.steps[s].fromRowUpper ? "upper" : "lower")
           << " bound "
           << number(out.steps[s].fromRowUpper ? lp.rowUpper[out.steps[s].row]
                                               : lp.rowLower[out.steps[s].row])
           << ")";
  }
  out.text = text.str();
  return true;
}

namespace {

// Returns the string with its quotes, so callers do not add any. Bytes from 0x80 up, such as those
// of UTF-8 names, pass through unchanged.
std::string jsonString(const std::string& s) {
  std::string o = "\"";
  for (char c : s) {
    switch (c) {
      case '"':
        o += "\\\"";
        break;
      case '\\':
        o += "\\\\";
        break;
      case '\n':
        o += "\\n";
        break;
      case '\t':
        o += "\\t";
        break;
      default:
        // The cast matters where char is signed: a UTF-8 byte would be negative there, count as
        // below 0x20 and be escaped as a control character.
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          o += buf;
        } else {
          o += c;
        }
    }
  }
  return o + "\"";
}

// JSON has no infinity or NaN, so both become null; a reader should take a null bound as an
// infinite one. Seventeen significant digits bring a finite double back exactly.
std::string jsonNumber(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// Partner and value are left out when the entry has none, so a reader must treat them as optional.
// The other members are written for each entry.
std::string jsonEntry(const ReductionEntry& e) {
  std::ostringstream o;
  o << "{\"order\":" << e.order << ",\"type\":\"" << (e.isRow ? "row" : "column")
    << "\",\"index\":" << e.index << ",\"name\":" << jsonString(e.name)
    << ",\"pass\":" << jsonString(e.pass) << ",\"kind\":" << jsonString(e.kind)
    << ",\"action\":" << jsonString(e.action);
  if (!e.partner.empty())
    o << ",\"partner\":" << jsonString(e.partner) << ",\"partnerType\":\""
      << (e.partnerIsRow ? "row" : "column") << "\"";
  if (e.hasValue) o << ",\"value\":" << jsonNumber(e.value);
  o << "}";
  return o.str();
}

// The step member is an index into the "steps" array of the enclosing stop object, or -1 for a
// bound of the original.
std::string jsonBound(const ProofBound& b) {
  std::ostringstream o;
  o << "{\"column\":" << jsonString(b.name) << ",\"index\":" << b.column << ",\"side\":\""
    << (b.upper ? "upper" : "lower") << "\",\"value\":" << jsonNumber(b.value)
    << ",\"step\":" << b.step << "}";
  return o.str();
}

// Members common to all stops come first, then those of the kind: "row", "column" or "unbounded".
// When the kind is none of these, as after a failed proof, only the common members and an empty
// list of steps are written.
std::string jsonStop(const StopExplanation& s) {
  std::ostringstream o;
  o << "{\"status\":" << s.status << ",\"pass\":" << jsonString(s.pass) << ",\"itemType\":\""
    << (s.itemIsRow ? "row" : "column") << "\",\"item\":" << jsonString(s.itemName)
    << ",\"library\":" << jsonString(s.libraryText)
    << ",\"proven\":" << (s.proven ? "true" : "false") << ",\"kind\":" << jsonString(s.kind)
    << ",\"text\":" << jsonString(s.text);
  if (s.kind == "row") {
    o << ",\"row\":" << jsonString(s.rowName) << ",\"rowIndex\":" << s.row
      << ",\"rowLower\":" << jsonNumber(s.rowLower) << ",\"rowUpper\":" << jsonNumber(s.rowUpper)
      << ",\"activitySide\":\"" << (s.activityBelow ? "max" : "min")
      << "\",\"activity\":" << jsonNumber(s.activity) << ",\"terms\":[";
    for (size_t t = 0; t < s.terms.size(); ++t) {
      std::string b = jsonBound(s.terms[t]);
      // Position 1 is right behind the opening brace of the object from jsonBound, so the
      // coefficient becomes its first member. This depends on jsonBound returning a non-empty
      // object with no leading space.
      b.insert(1, "\"coefficient\":" + jsonNumber(s.coefficients[t]) + ",");
      o << (t ? "," : "") << b;
    }
    o << "]";
  } else if (s.kind == "column") {
    o << ",\"column\":" << jsonString(s.columnName) << ",\"columnIndex\":" << s.column
      << ",\"lower\":" << jsonBound(s.lowerBound) << ",\"upper\":" << jsonBound(s.upperBound);
  } else if (s.kind == "unbounded") {
    o << ",\"column\":" << jsonString(s.columnName) << ",\"cost\":" << jsonNumber(s.cost);
  }
  o << ",\"steps\":[";
  for (size_t k = 0; k < s.steps.size(); ++k) {
    const ProofStep& st = s.steps[k];
    o << (k ? "," : "") << "{\"column\":" << jsonString(st.name) << ",\"index\":" << st.column
      << ",\"side\":\"" << (st.upper ? "upper" : "lower") << "\",\"value\":" << jsonNumber(st.value)
      << ",\"row\":" << jsonString(st.rowName) << ",\"rowIndex\":" << st.row << ",\"rowSide\":\""
      << (st.fromRowUpper ? "upper" : "lower") << "\",\"premises\":[";
    for (size_t p = 0; p < st.premises.size(); ++p)
      o << (p ? "," : "") << jsonBound(st.premises[p]);
    o << "]}";
  }
  o << "]}";
  return o.str();
}

}  // namespace

// Writes the whole report as one object on a single line. The "stop" member is present only when
// presolve stopped, so its absence is how a reader recognises a normal end.
std::string reportToJson(const ReductionReport& r) {
  std::ostringstream o;
  o << "{\"model\":" << jsonString(r.model) << ",\"original\":{\"rows\":" << r.numRows
    << ",\"columns\":" << r.numCols << ",\"nonzeros\":" << r.numNonzeros
    << "},\"reduced\":{\"rows\":" << r.reducedRows << ",\"columns\":" << r.reducedCols
    << "},\"removed\":[";
  for (size_t k = 0; k < r.entries.size(); ++k) o << (k ? "," : "") << jsonEntry(r.entries[k]);
  o << "],\"bounds\":[";
  for (size_t k = 0; k < r.boundChanges.size(); ++k) {
    const BoundChange& b = r.boundChanges[k];
    o << (k ? "," : "") << "{\"column\":" << jsonString(b.name) << ",\"index\":" << b.column
      << ",\"originalLower\":" << jsonNumber(b.originalLower)
      << ",\"originalUpper\":" << jsonNumber(b.originalUpper)
      << ",\"lower\":" << jsonNumber(b.lower) << ",\"upper\":" << jsonNumber(b.upper) << "}";
  }
  o << "],\"passes\":[";
  for (size_t k = 0; k < r.totals.size(); ++k) {
    const PassTotals& t = r.totals[k];
    o << (k ? "," : "") << "{\"pass\":" << jsonString(t.pass) << ",\"rows\":" << t.rows
      << ",\"columns\":" << t.columns << ",\"nonzeros\":" << t.nonzeros
      << ",\"rowShare\":" << jsonNumber(t.rowShare)
      << ",\"columnShare\":" << jsonNumber(t.columnShare)
      << ",\"nonzeroShare\":" << jsonNumber(t.nonzeroShare) << "}";
  }
  o << "]";
  if (r.stop.stopped) o << ",\"stop\":" << jsonStop(r.stop);
  o << "}";
  return o.str();
}

namespace {
// Quotes a field only when it contains a comma, a quote or a line feed, and doubles the quotes
// inside: a"b becomes "a""b".
std::string csvField(const std::string& s) {
  if (s.find_first_of(",\"\n") == std::string::npos) return s;
  std::string o = "\"";
  for (char c : s) o += c == '"' ? std::string("\"\"") : std::string(1, c);
  return o + "\"";
}
}  // namespace

// Puts removals and bound changes into one table of eight columns. Rows for bound changes have the
// type "bounds" and leave order, pass, partner and value empty; their commas have to be kept in
// step with the header. A stop is not written here.
std::string reportToCsv(const ReductionReport& r) {
  std::ostringstream o;
  o << "order,type,name,pass,kind,action,partner,value\n";
  for (const ReductionEntry& e : r.entries)
    o << e.order << ',' << (e.isRow ? "row" : "column") << ',' << csvField(e.name) << ','
      << csvField(e.pass) << ',' << csvField(e.kind) << ',' << csvField(e.action) << ','
      << csvField(e.partner) << ',' << (e.hasValue ? jsonNumber(e.value) : "") << '\n';
  for (const BoundChange& b : r.boundChanges)
    o << ",bounds," << csvField(b.name) << ",,bounds,"
      << csvField("bounds [" + number(b.originalLower) + ", " + number(b.originalUpper) +
                  "] became [" + number(b.lower) + ", " + number(b.upper) + "]")
      << ",,\n";
  return o.str();
}

// Gives only the sizes, the totals per pass and the text of a stop. Single reductions are found
// through explainItem, the JSON or the CSV.
std::string reportToText(const ReductionReport& r) {
  std::ostringstream o;
  o << "Reduction report " << r.model << ": rows " << r.numRows << " -> " << r.reducedRows
    << ", columns " << r.numCols << " -> " << r.reducedCols << "\n";
  char line[160];
  std::snprintf(line, sizeof line, "  %-16s %7s %7s %9s %7s %7s %7s\n", "pass", "rows", "columns",
                "nonzeros", "rows%", "cols%", "nnz%");
  o << line;
  for (const PassTotals& t : r.totals) {
    std::snprintf(line, sizeof line, "  %-16s %7d %7d %9d %6.1f%% %6.1f%% %6.1f%%\n",
                  t.pass.c_str(), t.rows, t.columns, t.nonzeros, 100 * t.rowShare,
                  100 * t.columnShare, 100 * t.nonzeroShare);
    o << line;
  }
  if (r.stop.stopped) o << "  stop: " << r.stop.text << "\n";
  return o.str();
}

namespace {

// What presolve did to the row (isRow) or column `name`; empty when the
// original has no such item.
std::string explainOne(const ReductionReport& r, const LinearProgram& lp, const std::string& name,
                       bool json, bool isRow) {
  // The sources are asked from the most specific to the least: the stop, a removal, a changed
  // bound, and last the LP itself. An item with a changed bound must be caught before the final
  // scan, which would just say that it survives.
  if (r.stop.stopped && r.stop.itemName == name && r.stop.itemIsRow == isRow)
    return json ? jsonStop(r.stop) : r.stop.text;
  for (const ReductionEntry& e : r.entries)
    if (e.name == name && e.isRow == isRow) {
      if (json) return jsonEntry(e);
      std::string s = (e.isRow ? "row " : "column ") + e.name + ": " + e.action + " [" + e.pass;
      if (e.order > 0) s += ", reduction " + std::to_string(e.order);
      return s + "]";
    }
  if (!isRow)
    for (const BoundChange& b : r.boundChanges)
      if (b.name == name) {
        if (json)
          return "{\"type\":\"column\",\"name\":" + jsonString(b.name) +
                 ",\"kind\":\"survives\",\"originalLower\":" + jsonNumber(b.originalLower) +
                 ",\"originalUpper\":" + jsonNumber(b.originalUpper) +
                 ",\"lower\":" + jsonNumber(b.lower) + ",\"upper\":" + jsonNumber(b.upper) + "}";
        return "column " + b.name + ": survives, bounds [" + number(b.originalLower) + ", " +
               number(b.originalUpper) + "] became [" + number(b.lower) + ", " + number(b.upper) +
               "]";
      }
  // Nothing in the report mentions the name, so either the item survived unchanged or it does not
  // exist. Only a scan of the original's names can tell, and an empty result stands for the
  // latter.
  bool found = false;
  if (isRow)
    for (int i = 0; i < lp.numRows && !found; ++i) found = lp.rowName(i) == name;
  else
    for (int j = 0; j < lp.numCols && !found; ++j) found = lp.colName(j) == name;
  if (!found) return "";
  if (json)
    return std::string("{\"type\":\"") + (isRow ? "row" : "column") +
           "\",\"name\":" + jsonString(name) + ",\"kind\":\"survives\"}";
  return (isRow ? "row " : "column ") + name + ": survives into the reduced LP";
}

}  // namespace

// A name that is both a column's and a row's (MPS allows it) explains both,
// the column first, one line each.
std::string explainItem(const ReductionReport& r, const LinearProgram& lp, const std::string& name,
                        bool json) {
  // Each half comes back empty when there is no such item, so an unknown name gives an empty
  // string. With `json` and a name used twice, the result is two objects on two lines, not one
  // JSON document.
  const std::string column = explainOne(r, lp, name, json, false);
  const std::string row = explainOne(r, lp, name, json, true);
  if (column.empty()) return row;
  return row.empty() ? column : column + "\n" + row;
}

// Searches for the reduction limit at which results turn from right to wrong. `check` receives
// settings, does the presolve and solve itself and returns whether the result is right; it should
// give the same answer for the same settings. The search is binary, so a stack of n entries takes
// about log2(n) checks beyond the first two. `runs` counts the calls of `check`, not the presolves
// made here.
BisectResult bisectReductions(const LinearProgram& lp, const PresolveSettings& settings,
                              const std::function<bool(const PresolveSettings&)>& check) {
  BisectResult result;
  auto withLimit = [&settings](int limit) {
    PresolveSettings s = settings;
    s.maxReductions = limit;
    return s;
  };
  auto passes = [&](int limit) {
    ++result.runs;
    return check(withLimit(limit));
  };
  PresolveSettings full = settings;
  // Any limit in the caller's settings is lifted, as the search needs the stack size of the
  // complete presolve as its upper end.
  full.maxReductions = -1;
  ++result.runs;
  if (check(full)) {
    result.fullRunPasses = true;
    result.text = "the full presolve gives a right result: nothing to bisect";
    return result;
  }
  const PresolveOutcome fullOutcome = presolveProblem(lp, full);
  int bad = fullOutcome.record ? static_cast<int>(fullOutcome.record->elimList.size()) : 0;
  int good = -1;
  // The search needs one limit known to be right. If even 0 fails, no reduction on the stack can
  // be blamed and the function returns early.
  if (passes(0)) {
    good = 0;
  } else {
    result.failsWithoutReductions = true;
    result.firstBad = 0;
    result.text =
        "wrong even with no reduction on the stack: the fault lies in what the driver does "
        "at the start (fixed columns, free rows), in scaling or outside presolve";
    return result;
  }
  // The full run may pass its stack size as a limit only by the tail of its
  // last reduction; K = bad reproduces it.
  while (bad - good > 1) {
    const int mid = good + (bad - good) / 2;
    if (passes(mid))
      good = mid;
    else
      bad = mid;
  }
  result.lastGood = good;
  result.firstBad = bad;
  const PresolveOutcome goodRun = presolveProblem(lp, withLimit(good));
  const PresolveOutcome badRun = presolveProblem(lp, withLimit(bad));
  // The stack can be longer than the limit, because a reduction begun below it runs to its end.
  // The real size of the good run's stack is therefore what separates old entries from new ones,
  // and several culprits can belong to a single reduction.
  const int goodCount = goodRun.record ? static_cast<int>(goodRun.record->elimList.size()) : 0;
  const ReductionReport report = badRun.report(lp);
  for (const ReductionEntry& e : report.entries)
    if (e.order > goodCount) result.culprits.push_back(e);
  std::ostringstream text;
  text << "right with " << good << " reductions, wrong with " << bad << " (" << result.runs
       << " runs); the reduction that breaks it:";
  if (result.culprits.empty()) text << " none on the stack (a change without a record)";
  for (const ReductionEntry& e : result.culprits)
    text << "\n  " << e.order << ": " << (e.isRow ? "row " : "column ") << e.name << ": "
         << e.action << " [" << e.pass << "]";
  result.text = text.str();
  return result;
}

// The culprits have the same form as the entries of "removed" in reportToJson, so one reader can
// handle both.
std::string bisectToJson(const BisectResult& r) {
  std::ostringstream o;
  o << "{\"fullRunPasses\":" << (r.fullRunPasses ? "true" : "false")
    << ",\"failsWithoutReductions\":" << (r.failsWithoutReductions ? "true" : "false")
    << ",\"lastGood\":" << r.lastGood << ",\"firstBad\":" << r.firstBad << ",\"runs\":" << r.runs
    << ",\"culprits\":[";
  for (size_t k = 0; k < r.culprits.size(); ++k) o << (k ? "," : "") << jsonEntry(r.culprits[k]);
  o << "],\"text\":" << jsonString(r.text) << "}";
  return o.str();
}

}  // namespace presolve::toolkit
