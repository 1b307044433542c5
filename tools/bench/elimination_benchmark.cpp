// Benchmarks of the aggregator's elimination of variables.
//
//  - Elimination/<model>: one aggregator call with the elimination stage
//    only, on the state that a first reduction loop (default passes, mode 0)
//    leaves, timed without the loop.  Counters: eliminated pairs, fill-in,
//    nonzeros of the column file before and after.
//  - Elimination/chain/N: N free columns in a staircase of equality rows; each
//    elimination makes the next column a singleton, so N eliminations in a
//    row with no fill-in.  The time must grow linearly with N.
//  - Presolve/<mask>/<model>: the whole presolve with and without bit 0x100.
//
//   elimination_benchmark [--benchmark_filter=...] [DATA_DIR]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interface/messages.h"
#include "interface/problem.h"
#include "interface/stages.h"
#include "tools/toolkit/mps_io.h"

namespace {

// The build supplies the default directory and main may replace it. loadModel reads it when a
// benchmark runs, not when it is registered, so it has to be final before RunSpecifiedBenchmarks.
std::string dataDir = PRESOLVE_BENCH_DATA_DIR;

constexpr double kBigBound = 1e30;

// Fill-in reported by the last " row/cols eliminated, " line.
long lastFillIn = 0;

// Picks the number right behind the marker: "12 row/cols eliminated, 34 ..." stores 34. Lines
// without the marker leave the stored value alone. The callback receives only the text, so the
// result has to go to a namespace variable.
void readFillIn(const char* line) {
  const char* at = std::strstr(line, " row/cols eliminated, ");
  if (at != nullptr)
    lastFillIn = std::strtol(at + std::strlen(" row/cols eliminated, "), nullptr, 10);
}

// Every array of one presolve call, owned here, filled from a model.
struct Host {
  // m, n and nnz keep the sizes of the input model; the counts after a presolve are read from
  // nonzeros or params.
  int m = 0, n = 0, nnz = 0, capacity = 0, indexCapacity = 0;
  std::vector<double> cost, rowShift, lower, upper, colValue;
  // Copying a Host copies these vectors, so each copy has storage of its own. Pointers from an
  // earlier view() still refer to the Host it was called on.
  std::vector<std::vector<double>> doubles;  // dwork1..8, merged, dual, stepScale, scaleFactor
  std::vector<int> colRecord, rowType, colStart, colBeg, colEnd, status, queue, queueMark;
  std::vector<int> changedCols, colMark, iwork1, elimList, colType, colCount, rowIndex, colIndex;
  int nonzeros = 0, elimCount = 0, statusCode = 0, removedRows = 0;
  double objConst = 0.0;
  PresolveParams params{};

  explicit Host(const presolve::toolkit::LinearProgram& lp)
      : m(lp.numRows), n(lp.numCols), nnz(static_cast<int>(lp.numNonzeros())) {
    // Spare room behind the model's entries, as fill-in can make the matrix grow: 100 nonzeros
    // give 300 places in the column file and 200 in colIndex. The products are ints, so 3 * nnz
    // must stay below 2^31.
    capacity = 3 * nnz;
    indexCapacity = 2 * nnz;
    const int items = n + m;
    // Infinite bounds become plus or minus 1e30, which the 0.9e30 threshold set in
    // prepareAggregatorState then classes as infinite again.
    auto finite = [](double v) { return std::isinf(v) ? (v > 0 ? kBigBound : -kBigBound) : v; };
    cost = lp.cost;
    rowShift.assign(m, 0.0);
    lower.resize(items);
    upper.resize(items);
    for (int j = 0; j < n; ++j) {
      lower[j] = finite(lp.colLower[j]);
      upper[j] = finite(lp.colUpper[j]);
    }
    // Columns and rows share one numbering: column j is item j and row r is item n + r. The same
    // offset applies to status.
    for (int r = 0; r < m; ++r) {
      lower[n + r] = finite(lp.rowLower[r]);
      upper[n + r] = finite(lp.rowUpper[r]);
    }
    doubles.assign(16, std::vector<double>(items, 0.0));
    colValue.assign(capacity, 0.0);
    rowIndex.assign(capacity, 0);
    colIndex.assign(indexCapacity, 0);
    for (auto* v : {&colRecord, &rowType, &colBeg, &colEnd, &status, &queue, &queueMark,
                    &changedCols, &colMark, &iwork1, &elimList, &colType, &colCount})
      v->assign(items, 0);
    colStart.resize(n + 1);
    // Starts and row indices change from 0-based to 1-based: starts 0, 2, 5 become 1, 3, 6. The
    // C++ arrays themselves are still subscripted from 0.
    for (int j = 0; j <= n; ++j) colStart[j] = lp.colStart[j] + 1;
    for (int k = 0; k < nnz; ++k) {
      rowIndex[k] = lp.rowIndex[k] + 1;
      colValue[k] = lp.value[k];
    }
    nonzeros = nnz;
    objConst = lp.objOffset;
  }

  double* dw(int k) { return doubles[static_cast<size_t>(k)].data(); }

  presolve::ProblemArrays view() {
    // The dw slots are not in numeric order: 8 comes before 6, and 7 after 11. runDriver passes
    // the same sequence, so a change to one list must be made in the other too.
    return presolve::bindProblemArrays(
        &params, m, n, capacity, indexCapacity, cost.data(), rowShift.data(), lower.data(),
        upper.data(), dw(0), dw(1), dw(2), dw(3), dw(4), dw(5), dw(8), dw(6), dw(9), dw(10), dw(11),
        dw(7), dw(12), dw(13), colValue.data(), colRecord.data(), rowType.data(), colStart.data(),
        colBeg.data(), colEnd.data(), status.data(), queue.data(), queueMark.data(),
        changedCols.data(), colMark.data(), iwork1.data(), elimList.data(), colType.data(),
        colCount.data(), rowIndex.data(), colIndex.data(), &elimCount, &statusCode, &objConst,
        &removedRows);
  }

  // What the aggregator receives in a presolve: a reduction loop run with
  // the given passes (none: only its preparation), then the driver's bound
  // flags, row types and folded lower bounds.
  void prepareAggregatorState(int loopMask) {
    // Defaults go in first, because set later they could overwrite the sizes and bounds assigned
    // below.
    presolve::setDefaults(params);
    params.messageCallback = readFillIn;
    params.printLevel = 0;
    params.numCols = n;
    params.numRows = m;
    params.numTotal = n + m;
    params.numNonzeros = nnz;
    params.maxRounds = 4;
    params.bigBound = kBigBound;
    params.infBound = 0.9 * kBigBound;
    // Slot 13 holds ones here, where the constructor left zeros.
    for (int i = 0; i < n + m; ++i) doubles[13][static_cast<size_t>(i)] = 1.0;
    presolve::ProblemArrays p = view();
    presolve::runReductions(p, loopMask);
    const double inf = params.infBound;
    // Reads the bounds only after the reductions, which work on these same arrays. The flag adds 1
    // for a finite lower and 2 for a finite upper bound: a free column gets 0, one in [0, 1] gets
    // 3. Columns with status below -1 keep the record they have.
    for (int j = 0; j < n; ++j) {
      if (status[j] < -1) continue;
      colRecord[j] = (lower[j] > -inf ? 1 : 0) + (upper[j] < inf ? 2 : 0);
    }
    for (int r = 0; r < m; ++r) {
      const double lo = lower[n + r];
      // The tolerance grows with the size of the bound. A row with both bounds 1 has a gap of 0,
      // compared with 2 * fixTol, and becomes type 0; a wider row becomes type 1. Only type 0 rows
      // with status -1 or above have their lower bound added to rowShift.
      if (upper[n + r] - lo < (std::fabs(lo) + 1.0) * params.fixTol) {
        rowType[r] = 0;
        if (status[n + r] >= -1) rowShift[r] += lo;
      } else {
        rowType[r] = 1;
      }
    }
  }

  void runElimination() {
    presolve::ProblemArrays p = view();
    // These name the same storage that view() binds. The last number is 4 for the int arrays and 8
    // for the double array, so it must follow any change of element type.
    const presolve::ArrayDescriptor descriptors[3] = {{rowIndex.data(), capacity, 4},
                                                      {colValue.data(), capacity, 8},
                                                      {colIndex.data(), indexCapacity, 4}};
    int mask = PRESOLVE_ELIMINATION;
    presolve::runAggregator(p, descriptors, mask);
  }

  void runDriver(int mask) {
    // Without the callback, whole-presolve runs leave lastFillIn untouched.
    params.messageCallback = nullptr;
    presolveDriver(m, n, &nonzeros, capacity, indexCapacity, cost.data(), rowShift.data(),
                   lower.data(), upper.data(), dw(0), dw(1), dw(2), dw(3), dw(4), dw(5), dw(8),
                   dw(6), dw(9), dw(10), dw(11), dw(7), dw(12), dw(13), colValue.data(),
                   colRecord.data(), rowType.data(), colStart.data(), colBeg.data(), colEnd.data(),
                   status.data(), queue.data(), queueMark.data(), changedCols.data(),
                   colMark.data(), iwork1.data(), elimList.data(), colType.data(), colCount.data(),
                   rowIndex.data(), colIndex.data(), &elimCount, &statusCode, &objConst, kBigBound,
                   &removedRows, mask, 0, 1, &params);
  }
};

presolve::toolkit::LinearProgram loadModel(benchmark::State& state, const std::string& name) {
  try {
    return presolve::toolkit::readMpsFile(dataDir + "/netlib/" + name + ".mps.gz");
  } catch (const std::exception& e) {
    // The error marks this benchmark as skipped and lets the others run. Callers recognise the
    // empty program by its zero rows and return before timing.
    state.SkipWithError(e.what());
    return {};
  }
}

void timeElimination(benchmark::State& state, const presolve::toolkit::LinearProgram& lp,
                     int loopMask) {
  Host pristine(lp);
  pristine.prepareAggregatorState(loopMask);
  // Taken after the preparation, so nnzBefore counts what the reduction loop left, not what the
  // model file holds.
  int pairs = 0, before = pristine.params.numNonzeros, after = 0, status = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Elimination changes the arrays in place, so each iteration needs a fresh copy, made with the
    // clock stopped. As the starting state is the same each time, the last iteration's results can
    // serve as the counters.
    Host work = pristine;
    state.ResumeTiming();
    work.runElimination();
    pairs = work.params.numAggregated;
    after = work.params.numNonzeros;
    status = work.statusCode;
  }
  state.counters["pairs"] = pairs;
  state.counters["fillIn"] = static_cast<double>(lastFillIn);
  state.counters["nnzBefore"] = before;
  state.counters["nnzAfter"] = after;
  state.counters["status"] = status;
}

void eliminationOnModel(benchmark::State& state, const std::string& name) {
  const presolve::toolkit::LinearProgram lp = loadModel(state, name);
  if (lp.numRows == 0) return;
  // The low eight bits leave out 0x100, so the loop does not do the elimination that is to be
  // timed: 383 & 0xFF = 127.
  timeElimination(state, lp, PRESOLVE_DEFAULT_MASK & 0xFF);
}

// Rows i = 1..N: x_i - x_(i+1) + y_i = 1 (the last without x_(N+1)); x free,
// y in [0, 1].  x_N is a free singleton; eliminating it leaves x_(N-1) one,
// and so on down the staircase.
presolve::toolkit::LinearProgram staircase(int rows) {
  presolve::toolkit::LinearProgram lp;
  lp.numRows = rows;
  lp.numCols = 2 * rows;
  lp.colStart.assign(1, 0);
  for (int i = 0; i < rows; ++i) {  // x_(i+1): rows i (+1) and i-1 (-1)
    // Column 0 skips the -1 and has a single entry, in row 0. Taking that column and row out
    // leaves column 1 with its entry in row 1 alone, and so on. For 3 rows the starts are 0, 1, 3,
    // 5, 6, 7, 8, with 8 nonzeros in total.
    if (i > 0) {
      lp.rowIndex.push_back(i - 1);
      lp.value.push_back(-1.0);
    }
    lp.rowIndex.push_back(i);
    lp.value.push_back(1.0);
    lp.colStart.push_back(static_cast<int>(lp.value.size()));
  }
  for (int i = 0; i < rows; ++i) {  // y_(i+1)
    lp.rowIndex.push_back(i);
    lp.value.push_back(1.0);
    lp.colStart.push_back(static_cast<int>(lp.value.size()));
  }
  lp.colLower.assign(lp.numCols, 0.0);
  lp.colUpper.assign(lp.numCols, 1.0);
  // Frees the first half of the columns, overwriting the [0, 1] just assigned to the whole range.
  for (int i = 0; i < rows; ++i) {
    lp.colLower[static_cast<size_t>(i)] = -presolve::toolkit::kInfinity;
    lp.colUpper[static_cast<size_t>(i)] = presolve::toolkit::kInfinity;
  }
  lp.cost.assign(lp.numCols, 1.0);
  lp.rowLower.assign(rows, 1.0);
  lp.rowUpper.assign(rows, 1.0);
  return lp;
}

void eliminationChain(benchmark::State& state) {
  const presolve::toolkit::LinearProgram lp = staircase(static_cast<int>(state.range(0)));
  // Mask 0 runs no reduction passes, which could otherwise consume the chain before the aggregator
  // sees it.
  timeElimination(state, lp, 0);
  state.SetComplexityN(state.range(0));
}

void wholePresolve(benchmark::State& state, const std::string& name, int mask) {
  const presolve::toolkit::LinearProgram lp = loadModel(state, name);
  if (lp.numRows == 0) return;
  // No preparation here: the driver starts from the model as loaded.
  const Host pristine(lp);
  int removedRows = 0, nonzeros = 0, status = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Host work = pristine;
    state.ResumeTiming();
    work.runDriver(mask);
    removedRows = work.removedRows;
    nonzeros = work.nonzeros;
    status = work.statusCode;
  }
  state.counters["rowsLeft"] = lp.numRows - removedRows;
  state.counters["nnzStored"] = nonzeros;
  state.counters["status"] = status;
}

const char* const kModels[] = {"dfl001", "fit2p",   "maros-r7", "pilot87", "fit2d",
                               "d2q06c", "80bau3b", "greenbea", "cycle",   "degen3"};

void registerAll() {
  // Five sizes, from 1024 to 262144 in steps of 4. Complexity() fits the growth of the time
  // against the N given to SetComplexityN.
  benchmark::RegisterBenchmark("Elimination/chain", eliminationChain)
      ->RangeMultiplier(4)
      ->Range(1024, 262144)
      ->Complexity()
      ->Unit(benchmark::kMillisecond);
  for (const char* model : kModels) {
    const std::string name = model;
    benchmark::RegisterBenchmark(("Elimination/" + name).c_str(), eliminationOnModel, name)
        ->Unit(benchmark::kMillisecond);
    // The masks in the labels are fixed text in decimal, 383 - 256 = 127, and do not follow
    // PRESOLVE_DEFAULT_MASK if it changes. The registration keeps its own copy of name, which ends
    // with this loop pass.
    benchmark::RegisterBenchmark(("Presolve/383/" + name).c_str(), wholePresolve, name,
                                 PRESOLVE_DEFAULT_MASK)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Presolve/127/" + name).c_str(), wholePresolve, name,
                                 PRESOLVE_DEFAULT_MASK & ~PRESOLVE_ELIMINATION)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Initialize removes the flags it recognises from argv, so a directory given after them is found
  // at argv[1].
  benchmark::Initialize(&argc, argv);
  if (argc > 1) dataDir = argv[1];
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
