// Benchmarks of the dependent-row search and the sparser on the largest
// Netlib models.
//
// The stages run on each model as the aggregator would receive it straight
// after a reduction loop start (active parts and row file built, row types
// computed, equality rows' lower bounds folded into rowShift), without the
// reductions in front, so every equality row of the model is a candidate.
// Counters show how the dependent-row search settled its rows (column
// singletons and the structural selection need no arithmetic) and how much
// work the sparser did per sweep.  A second family times the whole presolve
// with and without the two stages.
//
//   aggregator_stages_benchmark [--benchmark_filter=...] [DATA_DIR]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "aggregator/stage_statistics.h"
#include "interface/messages.h"
#include "interface/problem.h"
#include "reductions/reduction_context.h"
#include "tools/toolkit/mps_io.h"

namespace {

// Measures single presolve stages and the complete driver on copies of a model. A benchmark
// function reads its model, builds one pristine HostProblem, and in each iteration copies it and
// times only the call on the copy, because the stages rewrite the arrays in place. Stage
// benchmarks first bring the pristine object into the state the stages expect, while the driver
// benchmark hands over the raw model. Models are read when a benchmark runs, not when it is
// registered, so main has to settle this directory before the run starts.
std::string dataDir = PRESOLVE_BENCH_DATA_DIR;

// Finite value for a missing bound. It is used for both signs and must agree between the converted
// bounds, params.bigBound and the driver's argument, since they describe the same infinity.
constexpr double kBigBound = 1e30;

// Every array of one presolve call, owned here, filled from a model.
struct HostProblem {
  int m = 0, n = 0, nnz = 0;
  // Capacities of the two files, which exceed the entry count to leave room for fill: a model with
  // 1000 nonzeros gets 3000 places in the column file and 2000 in the row file.
  int colFileCapacity = 0, colIndexCapacity = 0;
  std::vector<double> cost, rowShift, lower, upper;
  std::vector<double> dwork1, dwork2, dwork3, dwork4, dwork5, dwork6, dwork7, dwork8;
  std::vector<double> mergedUpper, mergedLower, dualLower, dualUpper, stepScale, scaleFactor;
  std::vector<double> colValue;
  std::vector<int> colRecord, rowType, colStart, colBeg, colEnd, status, queue, queueMark;
  std::vector<int> changedCols, colMark, iwork1, elimList, colType, colCount, rowIndex, colIndex;
  int nonzeros = 0, elimCount = 0, statusCode = 0, removedRows = 0;
  double objConst = 0.0;
  PresolveParams params{};

  explicit HostProblem(const presolve::toolkit::LinearProgram& lp) {
    m = lp.numRows;
    n = lp.numCols;
    nnz = static_cast<int>(lp.numNonzeros());
    colFileCapacity = 3 * nnz;
    colIndexCapacity = 2 * nnz;
    const int items = n + m;
    // Replaces an IEEE infinity by plus or minus kBigBound and passes other values through: -inf
    // becomes -1e30, 5 stays 5.
    auto finite = [](double v) { return std::isinf(v) ? (v > 0 ? kBigBound : -kBigBound) : v; };
    cost = lp.cost;
    rowShift.assign(m, 0.0);
    lower.resize(items);
    upper.resize(items);
    for (int j = 0; j < n; ++j) {
      lower[j] = finite(lp.colLower[j]);
      upper[j] = finite(lp.colUpper[j]);
    }
    // Columns and rows share the bound arrays, columns first. With n = 3, row 0 has its bounds at
    // index 3.
    for (int r = 0; r < m; ++r) {
      lower[n + r] = finite(lp.rowLower[r]);
      upper[n + r] = finite(lp.rowUpper[r]);
    }
    for (auto* v : {&dwork1, &dwork2, &dwork3, &dwork4, &dwork5, &dwork6, &dwork7, &dwork8,
                    &dualLower, &dualUpper, &stepScale, &scaleFactor})
      v->assign(items, 0.0);
    mergedUpper.assign(n, 0.0);
    mergedLower.assign(n, 0.0);
    colValue.assign(colFileCapacity, 0.0);
    rowIndex.assign(colFileCapacity, 0);
    colIndex.assign(colIndexCapacity, 0);
    colRecord.assign(n, 0);
    rowType.assign(m, 0);
    colStart.resize(n + 1);
    for (auto* v : {&colBeg, &colEnd, &status, &queue, &queueMark, &changedCols, &colMark, &iwork1,
                    &elimList, &colType})
      v->assign(items, 0);
    colCount.assign(n, 0);
    // The model counts from 0, the presolve from 1, so offsets and row indices both move up by
    // one. Offsets {0, 2, 5} become {1, 3, 6}; the last one is nnz + 1, which lets column j end
    // just before the start of column j + 1.
    for (int j = 0; j <= n; ++j) colStart[j] = lp.colStart[j] + 1;
    // Only the first nnz places are filled; the rest of the capacity stays zero as free space.
    for (int k = 0; k < nnz; ++k) {
      rowIndex[k] = lp.rowIndex[k] + 1;
      colValue[k] = lp.value[k];
    }
    nonzeros = nnz;
    objConst = lp.objOffset;
  }

  // The arguments are matched by position and many share a type, so the compiler can't notice two
  // swapped arrays: dwork7 belongs between the merged bounds and dwork8 after dualUpper. The view
  // is bound to the vectors of this very object. Take it from the copy that is to be changed, and
  // don't resize a vector while the view is in use.
  presolve::ProblemArrays view() {
    return presolve::bindProblemArrays(
        &params, m, n, colFileCapacity, colIndexCapacity, cost.data(), rowShift.data(),
        lower.data(), upper.data(), dwork1.data(), dwork2.data(), dwork3.data(), dwork4.data(),
        dwork5.data(), dwork6.data(), mergedUpper.data(), dwork7.data(), mergedLower.data(),
        dualLower.data(), dualUpper.data(), dwork8.data(), stepScale.data(), scaleFactor.data(),
        colValue.data(), colRecord.data(), rowType.data(), colStart.data(), colBeg.data(),
        colEnd.data(), status.data(), queue.data(), queueMark.data(), changedCols.data(),
        colMark.data(), iwork1.data(), elimList.data(), colType.data(), colCount.data(),
        rowIndex.data(), colIndex.data(), &elimCount, &statusCode, &objConst, &removedRows);
  }

  // The state the aggregator's stages receive, as the driver and the
  // reduction loop leave it.
  void prepareAggregatorState() {
    // Defaults go in first so that they can't overwrite the sizes and bounds set below.
    presolve::setDefaults(params);
    params.messageCallback = nullptr;
    params.numCols = n;
    params.numRows = m;
    params.numTotal = n + m;
    params.numNonzeros = nnz;
    params.bigBound = kBigBound;
    // Lies a little under kBigBound, so a converted infinite bound is clearly beyond the
    // threshold.
    params.infBound = 0.9 * kBigBound;
    for (auto& v : scaleFactor) v = 1.0;
    presolve::ProblemArrays p = view();
    int mask = 0;
    presolve::ReductionContext ctx = presolve::makeReductionContext(p, mask);
    presolve::prepareReductionLoop(ctx);
    for (int r = 0; r < m; ++r) {
      const double lo = lower[n + r];
      // The tolerance grows with the size of the bound. A row with both bounds at 4 has width 0
      // against 5 * fixTol, so it gets type 0 and 4 is added to its shift. A row without a lower
      // bound has a width near 1e30 and becomes type 1 as long as fixTol is well below 1.
      if (upper[n + r] - lo < (std::fabs(lo) + 1.0) * params.fixTol) {
        rowType[r] = 0;
        rowShift[r] += lo;
      } else {
        rowType[r] = 1;
      }
    }
  }

  // Works on the raw model, without prepareAggregatorState. The argument order follows view(), but
  // the nonzero count goes in by address, so the caller can read the reduced count afterwards.
  void runDriver(int mask) {
    presolveDriver(m, n, &nonzeros, colFileCapacity, colIndexCapacity, cost.data(), rowShift.data(),
                   lower.data(), upper.data(), dwork1.data(), dwork2.data(), dwork3.data(),
                   dwork4.data(), dwork5.data(), dwork6.data(), mergedUpper.data(), dwork7.data(),
                   mergedLower.data(), dualLower.data(), dualUpper.data(), dwork8.data(),
                   stepScale.data(), scaleFactor.data(), colValue.data(), colRecord.data(),
                   rowType.data(), colStart.data(), colBeg.data(), colEnd.data(), status.data(),
                   queue.data(), queueMark.data(), changedCols.data(), colMark.data(),
                   iwork1.data(), elimList.data(), colType.data(), colCount.data(), rowIndex.data(),
                   colIndex.data(), &elimCount, &statusCode, &objConst, kBigBound, &removedRows,
                   mask, 0, 1, &params);
  }
};

presolve::toolkit::LinearProgram loadModel(benchmark::State& state, const std::string& name) {
  // A read failure is reported as a skipped benchmark and yields an empty model. Callers recognise
  // it by numRows == 0 and return before they build any arrays or enter the timing loop.
  const std::string path = dataDir + "/netlib/" + name + ".mps.gz";
  try {
    return presolve::toolkit::readMpsFile(path);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return {};
  }
}

void dependentRows(benchmark::State& state, const std::string& name) {
  const presolve::toolkit::LinearProgram lp = loadModel(state, name);
  if (lp.numRows == 0) return;
  HostProblem pristine(lp);
  pristine.prepareAggregatorState();
  presolve::DependentRowStatistics stats;
  for (auto _ : state) {
    state.PauseTiming();
    // The view must come from this copy. A view of pristine would let the first iteration reduce
    // the data that later ones start from.
    HostProblem work = pristine;
    presolve::ProblemArrays p = work.view();
    state.ResumeTiming();
    presolve::findDependentRows(p, work.nnz, work.colFileCapacity, 9, &stats);
    benchmark::DoNotOptimize(work.elimCount);
  }
  // Candidates found independent. With 100 candidates and 4 dependent, 96 are settled; if 60 were
  // singletons and 24 structural, noArith% is 84 / 96 = 87.5. With nothing settled the division is
  // avoided and 100 is reported.
  const double settled = static_cast<double>(stats.candidates - stats.dependent);
  state.counters["candidates"] = static_cast<double>(stats.candidates);
  state.counters["singletons"] = static_cast<double>(stats.settledBySingletons);
  state.counters["structural"] = static_cast<double>(stats.settledStructurally);
  state.counters["numeric"] = static_cast<double>(stats.numericPivots);
  state.counters["numericCols"] = static_cast<double>(stats.numericColumns);
  state.counters["finalTest"] = static_cast<double>(stats.finalTestPivots);
  state.counters["tested"] = static_cast<double>(stats.testedRows);
  state.counters["dependent"] = static_cast<double>(stats.dependent);
  state.counters["noArith%"] =
      settled > 0
          ? 100.0 * static_cast<double>(stats.settledBySingletons + stats.settledStructurally) /
                settled
          : 100.0;
  state.counters["factorNz"] = static_cast<double>(stats.factorEntries);
}

void sparser(benchmark::State& state, const std::string& name) {
  const presolve::toolkit::LinearProgram lp = loadModel(state, name);
  if (lp.numRows == 0) return;
  HostProblem pristine(lp);
  pristine.prepareAggregatorState();
  presolve::SparserStatistics stats;
  for (auto _ : state) {
    state.PauseTiming();
    HostProblem work = pristine;
    presolve::ProblemArrays p = work.view();
    state.ResumeTiming();
    // The second argument is the stopping ratio: another sweep follows only if the removed
    // entries, relative to those left plus one, exceed it.
    presolve::sparsifyRows(p, 1e-4, &stats);
    benchmark::DoNotOptimize(work.colStart[static_cast<size_t>(work.n)]);
  }
  state.counters["rows"] = static_cast<double>(lp.numRows);
  state.counters["nnz"] = static_cast<double>(lp.numNonzeros());
  state.counters["sweeps"] = static_cast<double>(stats.sweeps);
  state.counters["partners"] = static_cast<double>(stats.partnersExamined);
  state.counters["subsetTests"] = static_cast<double>(stats.subsetTests);
  state.counters["combined"] = static_cast<double>(stats.rowsCombined);
  state.counters["removed"] = static_cast<double>(stats.nonzerosRemoved);
}

// A model with one column in every row: even rows d + 2 x_r = 1, odd rows
// d + x_(r-1) + x_r <= 5.  Each equality row finds its partner through its
// short column, so the work grows linearly with the number of rows although
// d is as long as the model.
presolve::toolkit::LinearProgram longColumnModel(int rows) {
  presolve::toolkit::LinearProgram lp;
  lp.numRows = rows;
  lp.numCols = rows + 1;
  lp.colStart.assign(1, 0);
  auto addEntry = [&lp](int row, double value) {
    lp.rowIndex.push_back(row);
    lp.value.push_back(value);
  };
  for (int r = 0; r < rows; ++r) addEntry(r, 1.0);
  lp.colStart.push_back(static_cast<int>(lp.value.size()));
  for (int c = 0; c < rows; ++c) {
    addEntry(c, c % 2 == 0 ? 2.0 : 1.0);
    // An even column also enters the odd row below it. The bound check matters for an odd number
    // of rows, where the last equality row has no partner.
    if (c % 2 == 0 && c + 1 < rows) addEntry(c + 1, 1.0);
    lp.colStart.push_back(static_cast<int>(lp.value.size()));
  }
  lp.colLower.assign(lp.numCols, 0.0);
  lp.colUpper.assign(lp.numCols, 10.0);
  lp.cost.assign(lp.numCols, 1.0);
  for (int r = 0; r < rows; ++r) {
    lp.rowLower.push_back(r % 2 == 0 ? 1.0 : -presolve::toolkit::kInfinity);
    lp.rowUpper.push_back(r % 2 == 0 ? 1.0 : 5.0);
  }
  return lp;
}

void sparserLongColumn(benchmark::State& state) {
  const presolve::toolkit::LinearProgram lp = longColumnModel(static_cast<int>(state.range(0)));
  HostProblem pristine(lp);
  pristine.prepareAggregatorState();
  presolve::SparserStatistics stats;
  for (auto _ : state) {
    state.PauseTiming();
    HostProblem work = pristine;
    presolve::ProblemArrays p = work.view();
    state.ResumeTiming();
    presolve::sparsifyRows(p, 1e-4, &stats);
  }
  state.counters["partners"] = static_cast<double>(stats.partnersExamined);
  state.counters["removed"] = static_cast<double>(stats.nonzerosRemoved);
  // Gives the row count to the complexity fit requested at registration, which shows whether the
  // time really grows linearly.
  state.SetComplexityN(state.range(0));
}

// The whole presolve (scaling on, mode 0) with the given pass mask.
void wholePresolve(benchmark::State& state, const std::string& name, int mask) {
  const presolve::toolkit::LinearProgram lp = loadModel(state, name);
  if (lp.numRows == 0) return;
  // Left unprepared, since the driver starts from the model itself.
  const HostProblem pristine(lp);
  // Declared outside the loop because each work copy dies with its iteration; the counters show
  // the results of the last one.
  int removedRows = 0, nonzeros = 0, status = 0;
  for (auto _ : state) {
    state.PauseTiming();
    HostProblem work = pristine;
    state.ResumeTiming();
    work.runDriver(mask);
    removedRows = work.removedRows;
    nonzeros = work.nonzeros;
    status = work.statusCode;
  }
  state.counters["rowsLeft"] = static_cast<double>(lp.numRows - removedRows);
  state.counters["nnzLeft"] = static_cast<double>(nonzeros);
  state.counters["status"] = status;
}

// Each name serves both as the file name under netlib and as the suffix of the benchmark names.
const char* const kModels[] = {"dfl001",   "fit2d",   "fit2p",  "maros-r7", "pilot87", "d2q06c",
                               "greenbea", "80bau3b", "degen3", "cycle",    "wood1p",  "pilot"};

void registerAll() {
  // A factor of 4 gives the sizes 2048, 8192, 32768 and 131072.
  benchmark::RegisterBenchmark("Sparser/longColumn", sparserLongColumn)
      ->RangeMultiplier(4)
      ->Range(2048, 131072)
      ->Complexity()
      ->Unit(benchmark::kMillisecond);
  for (const char* model : kModels) {
    const std::string name = model;
    benchmark::RegisterBenchmark(("DependentRows/" + name).c_str(), dependentRows, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Sparser/" + name).c_str(), sparser, name)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Presolve/383/" + name).c_str(), wholePresolve, name, 383)
        ->Unit(benchmark::kMillisecond);
    // Same model and base mask as the registration above plus the two stage flags, so the pair
    // shows what the stages cost or save in the whole presolve.
    benchmark::RegisterBenchmark(("Presolve/383+0x600/" + name).c_str(), wholePresolve, name,
                                 383 | PRESOLVE_DEPENDENT_ROWS | PRESOLVE_SPARSER)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Initialize takes the flags it recognises out of argv, so it has to run before argv[1] is read
  // as the data directory.
  benchmark::Initialize(&argc, argv);
  if (argc > 1) dataDir = argv[1];
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
