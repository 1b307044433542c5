/*
 * Takes a small LP through presolve, an exact solve of what is left, and kt_pstsol, keeping each
 * stage's result for the tests. The stages meet in rowMap and colMap: extraction fills them with
 * the surviving items in order, and postsolving uses them to put the reduced answer back at the
 * full positions. The order is fixed, since each stage reads what the one before it wrote, and an
 * early stop leaves the later fields at their defaults.
 */
#include "support/round_trip.h"

#include <cmath>

#include "support/tiny_lp_solver.h"

namespace presolve_test {

namespace {

void extractReduced(HostArrays& h, RoundTrip& rt) {
  const int n = h.n, m = h.m;
  // Full row to reduced row, with 0 for a removed one; it must be complete before the columns are
  // walked, because the entries are renumbered through it.
  std::vector<int> newRow(m + 1, 0);
  for (int r = 1; r <= m; ++r) {
    if (h.rowStatus(r) < -1) continue;
    rt.rowMap.push_back(r);
    newRow[r] = static_cast<int>(rt.rowMap.size());
  }
  LpData& red = rt.reduced;
  red.m = static_cast<int>(rt.rowMap.size());
  for (int j = 1; j <= n; ++j) {
    if (h.colStatus(j) < -1) continue;
    rt.colMap.push_back(j);
    const int c = static_cast<int>(rt.colMap.size());
    for (int k = h.colStart[j - 1]; k < h.colStart[j]; ++k) {
      const int r = h.rowIndex[k - 1];
      // Entries of a surviving column that lie in removed rows are left out.
      if (newRow[r] != 0) red.entries.push_back({newRow[r], c, h.colValue[k - 1]});
    }
    red.cost.push_back(h.cost[j - 1]);
    red.colLower.push_back(h.colLower(j));
    red.colUpper.push_back(h.colUpper(j));
  }
  red.n = static_cast<int>(rt.colMap.size());
  for (int r : rt.rowMap) {
    red.rowLower.push_back(h.rowLowerOf(r));
    red.rowUpper.push_back(h.rowUpperOf(r));
    red.rowShift.push_back(h.rowShift[r - 1]);
  }
  red.objConst = h.objConst;
}

void postsolve(HostArrays& h, RoundTrip& rt, int scaled) {
  const int n = h.n, m = h.m, items = n + m;
  // Copies, because status and rowShift are changed below and kt_pstsol gets pointers to all of
  // these; h keeps the presolved state.
  std::vector<double> upper = h.upper, lower = h.lower, rowShift = h.rowShift, cost = h.cost;
  std::vector<int> status = h.status;
  std::vector<double> primal(items + 1, 0.0), rowDual(m + 1, 0.0), reducedCost(n + 1, 0.0);
  std::vector<int> basis(items + 1, -99), stackPos(items + 1, -99);
  std::vector<double> rowActivity(m + 1, 0.0), workValues(h.elimCount + 1, 0.0);
  for (size_t c = 0; c < rt.colMap.size(); ++c) {
    const int j = rt.colMap[c];
    primal[j - 1] = rt.reducedSolution.primal[c];
    reducedCost[j - 1] = rt.reducedSolution.reducedCost[c];
    status[j - 1] = rt.reducedSolution.basis[c];
  }
  for (size_t c = 0; c < rt.rowMap.size(); ++c) {
    const int r = rt.rowMap[c];
    rowDual[r - 1] = rt.reducedSolution.rowDual[c];
    status[n + r - 1] = rt.reducedSolution.basis[rt.colMap.size() + c];
    // A finite lower bound is folded into the shift: shift 3 and lower bound 2 are handed over as
    // 5.
    if (lower[n + r - 1] > -h.params.infBound) rowShift[r - 1] += lower[n + r - 1];
  }
  kt_pstsol(&h.params, h.colStart.data(), h.rowIndex.data(), h.colValue.data(), status.data(),
            status.data() + n, h.colRecord.data(), upper.data(), lower.data(), upper.data() + n,
            lower.data() + n, rowShift.data(), cost.data(), primal.data(), rowDual.data(),
            reducedCost.data(), basis.data(), stackPos.data(), rowActivity.data(),
            h.scaleFactor.data(), scaled, h.elimList.data(), h.elimCount, workValues.data());
  // Column j's variable was multiplied by F[j], row r divided by F[n + r].
  FullSolution& full = rt.full;
  full.primal.assign(items, 0.0);
  full.rowDual.assign(m, 0.0);
  full.reducedCost.assign(n, 0.0);
  full.basis.assign(basis.begin(), basis.begin() + items);
  for (int j = 0; j < n; ++j) {
    // With a factor of 4, a primal value 8 becomes 2 and a reduced cost 3 becomes 12, so their
    // product stays 24.
    const double f = std::fabs(h.scaleFactor[j]);
    full.primal[j] = primal[j] / f;
    full.reducedCost[j] = reducedCost[j] * f;
  }
  for (int r = 0; r < m; ++r) {
    const double f = std::fabs(h.scaleFactor[n + r]);
    full.primal[n + r] = primal[n + r] * f;
    full.rowDual[r] = rowDual[r] / f;
  }
}

}  // namespace

RoundTrip roundTrip(const LpData& lp, int passMask, int presolveMode, int scalingFlag,
                    int capacityFactor) {
  RoundTrip rt;
  HostArrays h(lp, capacityFactor);
  h.presolve(passMask, presolveMode, scalingFlag);
  rt.statusCode = h.statusCode;
  rt.elimCount = h.elimCount;
  for (int k = 0; k < h.elimCount; ++k) {
    rt.stackItems.push_back(h.elimList[k]);
    rt.stackStatus.push_back(h.status[h.elimList[k] - 1]);
  }
  // Any status but 0 and 2 ends the trip here, with solved still false.
  if (h.statusCode != 0 && h.statusCode != 2) return rt;
  extractReduced(h, rt);
  rt.solved = solveTinyLp(rt.reduced, rt.reducedSolution);
  if (!rt.solved) return rt;
  rt.reducedObjective = objectiveOf(rt.reduced, rt.reducedSolution);
  postsolve(h, rt, scalingFlag > 0 ? 1 : 0);
  return rt;
}

}  // namespace presolve_test
