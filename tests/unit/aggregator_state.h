// Test fixture for the aggregator's stages: a small LP brought into the state
// the aggregator receives it in (active parts and row file built, row types
// computed, equality rows' lower bounds folded into rowShift), plus helpers
// that read the column and row files back as plain data.
#ifndef PRESOLVE_TESTS_UNIT_AGGREGATOR_STATE_H
#define PRESOLVE_TESTS_UNIT_AGGREGATOR_STATE_H

#include <cmath>
#include <map>
#include <utility>

#include "interface/problem.h"
#include "reductions/reduction_context.h"
#include "support/host_arrays.h"

namespace presolve_test {

class AggregatorState {
 public:
  explicit AggregatorState(const LpData& lp, int capacityFactor = 3) : h(lp, capacityFactor) {
    h.setUpBlock();
    p = h.view();
    int mask = 0;
    presolve::ReductionContext ctx = presolve::makeReductionContext(p, mask);
    presolve::prepareReductionLoop(ctx);
    for (int r = 1; r <= h.m; ++r) {
      const double lo = h.rowLowerOf(r);
      const double up = h.rowUpperOf(r);
      const bool equality = up - lo < (std::fabs(lo) + 1.0) * h.params.fixTol;
      h.rowType[r - 1] = equality ? 0 : 1;
      if (equality) h.rowShift[r - 1] += lo;
    }
  }
  AggregatorState(const AggregatorState&) = delete;
  AggregatorState& operator=(const AggregatorState&) = delete;

  // The working capacity the aggregator hands its stages.
  int workingCapacity() const { return h.colFileCapacity; }

  // Active entries of column j as (row -> value).
  std::map<int, double> activeColumn(int j) const {
    std::map<int, double> out;
    for (int q = h.colBeg[j - 1]; q <= h.colEnd[j - 1]; ++q)
      out[h.rowIndex[q - 1]] = h.colValue[q - 1];
    return out;
  }
  // Every stored entry of column j (active and parked) as (row -> value).
  std::map<int, double> storedColumn(int j) const {
    std::map<int, double> out;
    for (int q = h.colStart[j - 1]; q < h.colStart[j]; ++q)
      out[h.rowIndex[q - 1]] = h.colValue[q - 1];
    return out;
  }
  // Active entries of row r in the row file as (column -> value).
  std::map<int, double> rowEntries(int r) {
    std::map<int, double> out;
    const presolve::IntArray beg = p.rowBeg(), end = p.rowEnd();
    const presolve::RealArray value = p.rowValue();
    for (int q = beg[r]; q <= end[r]; ++q) out[p.colIndex[q]] = value[q];
    return out;
  }

  HostArrays h;
  presolve::ProblemArrays p;
};

}  // namespace presolve_test

#endif
