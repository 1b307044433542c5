// Benchmark of the duplicate-row and duplicate-column searches: the work they
// do (chain steps, candidates compared entry by entry, entries read) and the
// time they take, on Netlib models and on a family of models with few rows
// and many columns, whose index sums crowd into few values.  For each it also
// counts the chain steps that bucketing by the plain index sum would cost.
//
// Usage: duplicate_search_bench [model.mps[.gz] ...]
//   without arguments: the largest Netlib models from PRESOLVE_DATA_DIR and
//   the synthetic family.
#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "interface/problem.h"
#include "reductions/duplicate_search.h"
#include "support/host_arrays.h"

using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;

namespace {

// Times the duplicate-row and duplicate-column searches on one model after another and prints a
// line of work counts for each search. Models come from MPS files or from a random generator, and
// are laid out as a host's arrays, from which measure builds one reduction context for both
// searches, rows first. Before each timed call it counts what bucketing by the plain index sum
// would cost on the same data, so that the sumSteps column can be read against the visited one.
// Bounds of magnitude 1e30 or more are turned into the infinity used by the host arrays.
double hostBound(double value) {
  if (value >= 1e30) return kInf;
  if (value <= -1e30) return -kInf;
  return value;
}

// Appends to lp, which must come in empty. Indices are shifted from the reader's 0-based to the
// 1-based ones of LpData. A failed read returns before lp is touched.
bool readModel(const std::string& path, LpData& lp) {
  CoinMpsIO reader;
  reader.messageHandler()->setLogLevel(0);
  if (reader.readMps(path.c_str(), "") != 0) return false;
  lp.m = reader.getNumRows();
  lp.n = reader.getNumCols();
  const CoinPackedMatrix* byColumn = reader.getMatrixByCol();
  for (int j = 0; j < lp.n; ++j) {
    for (CoinBigIndex k = byColumn->getVectorFirst(j); k < byColumn->getVectorLast(j); ++k)
      lp.entries.push_back({byColumn->getIndices()[k] + 1, j + 1, byColumn->getElements()[k]});
    lp.cost.push_back(reader.getObjCoefficients()[j]);
    lp.colLower.push_back(hostBound(reader.getColLower()[j]));
    lp.colUpper.push_back(hostBound(reader.getColUpper()[j]));
  }
  for (int r = 0; r < lp.m; ++r) {
    lp.rowLower.push_back(hostBound(reader.getRowLower()[r]));
    lp.rowUpper.push_back(hostBound(reader.getRowUpper()[r]));
  }
  return true;
}

// Chain steps of a bucketing in which every item is compared with every
// later item of its bucket (the most a search can cost).
template <class Bucket>
long chainSteps(int items, Bucket bucketOf) {
  std::map<long long, long> occupancy;
  long steps = 0;
  for (int i = 1; i <= items; ++i) {
    const long long h = bucketOf(i);
    // A negative bucket marks an item that takes no part, such as an empty row.
    if (h < 0) continue;
    // Adds the number of items already in the bucket, then counts this one in. Four items in one
    // bucket cost 0 + 1 + 2 + 3 = 6 steps.
    steps += occupancy[h]++;
  }
  return steps;
}

struct Measured {
  presolve::DuplicateSearchTally tally;
  double microseconds = 0;
  long plainSumSteps = 0;
  long spreadSteps = 0;
};

// The widths here must match those in printLine, or the columns no longer line up.
void printHeader() {
  std::printf("%-12s %5s %7s %7s %9s %9s %9s %10s %7s %9s %11s\n", "model", "pass", "n", "m",
              "hashed", "visited", "compared", "entries", "pairs", "usec", "sumSteps");
}

void printLine(const char* model, const char* pass, int n, int m, const Measured& s) {
  std::printf("%-12s %5s %7d %7d %9ld %9ld %9ld %10ld %7ld %9.0f %11ld\n", model, pass, n, m,
              s.tally.itemsHashed, s.tally.candidatesVisited, s.tally.candidatesCompared,
              s.tally.entriesCompared, s.tally.pairsFound, s.microseconds, s.plainSumSteps);
}

void measure(const char* name, const LpData& lp) {
  HostArrays h(lp);
  h.setUpBlock(0);
  presolve::ProblemArrays p = h.view();
  int mask = PRESOLVE_DEFAULT_MASK;
  presolve::ReductionContext ctx = presolve::makeReductionContext(p, mask);
  presolve::prepareReductionLoop(ctx);
  ctx.passNo = 7;
  const int buckets = ctx.n + ctx.m;

  // Different index sets often share a sum: {2, 5, 9} and {3, 4, 9} both give 16. The sum is a
  // long long so that long rows cannot overflow it.
  auto plainSum = [&](presolve::IntArray index, int first, int last) {
    long long sum = 0;
    for (int q = first; q <= last; ++q) sum += index[q];
    return sum % buckets;
  };
  Measured rows;
  // Counted before the search, while the rows are still as the search will find them, and outside
  // the timed stretch.
  rows.plainSumSteps = chainSteps(ctx.m, [&](int r) -> long long {
    if (ctx.rowBeg[r] > ctx.rowEnd[r]) return -1;
    return plainSum(ctx.colIndex, ctx.rowBeg[r], ctx.rowEnd[r]);
  });
  auto start = std::chrono::steady_clock::now();
  presolve::findDuplicateRows(ctx, &rows.tally);
  rows.microseconds =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  // Clears the marks the row search may have left for all n + m items, so that the column search
  // does not start from them.
  for (int i = 1; i <= ctx.n + ctx.m; ++i) ctx.queueMark[i] = -1;
  printLine(name, "rows", ctx.n, ctx.m, rows);

  Measured cols;
  cols.plainSumSteps = chainSteps(ctx.n, [&](int j) -> long long {
    // Columns with status -2 or below and empty columns are left out. The count sees the model as
    // the row search left it.
    if (ctx.colStatus[j] <= -2 || ctx.colBeg[j] > ctx.colEnd[j]) return -1;
    return plainSum(ctx.rowIndex, ctx.colBeg[j], ctx.colEnd[j]);
  });
  start = std::chrono::steady_clock::now();
  presolve::findDuplicateColumns(ctx, &cols.tally);
  cols.microseconds =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  printLine(name, "cols", ctx.n, ctx.m, cols);
  // Shows finished models at once, which helps when a later one runs long.
  std::fflush(stdout);
}

// Few rows, many columns with distinct random row sets of 3 to 6 rows.
LpData crowdedModel(int rows, int cols, unsigned seed) {
  // The fixed seed makes runs repeatable with one standard library; the distributions may draw
  // differently in another.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> rowOf(1, rows), lengthOf(3, 6);
  std::uniform_real_distribution<double> valueOf(0.5, 2.0);
  LpData lp;
  lp.m = rows;
  lp.n = cols;
  for (int j = 1; j <= cols; ++j) {
    // A row drawn twice only overwrites its value, so the loop goes on until length distinct rows
    // are in. It needs at least 6 rows to be sure to end. With 25 rows the index sums lie between
    // 1 + 2 + 3 = 6 and 20 + ... + 25 = 135, so thousands of columns share at most 130 sums.
    std::map<int, double> entries;
    const int length = lengthOf(random);
    while (static_cast<int>(entries.size()) < length) entries[rowOf(random)] = valueOf(random);
    for (const auto& [r, v] : entries) lp.entries.push_back({r, j, v});
  }
  lp.cost.assign(cols, 1.0);
  lp.colLower.assign(cols, 0.0);
  lp.colUpper.assign(cols, 1.0);
  lp.rowLower.assign(rows, -kInf);
  lp.rowUpper.assign(rows, 1.0);
  return lp;
}

std::string dataDir() {
  const char* fromEnvironment = std::getenv("PRESOLVE_DATA_DIR");
  // A variable that is set but empty counts as not set, and the directory compiled in is used.
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
  return PRESOLVE_TEST_DATA_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  printHeader();
  std::vector<std::string> paths(argv + 1, argv + argc);
  const bool defaults = paths.empty();
  if (defaults) {
    for (const char* name : {"maros-r7", "pilot87", "fit2d", "fit2p", "dfl001", "wood1p", "pilot",
                             "d2q06c", "greenbea", "80bau3b", "d6cube", "woodw", "czprob", "nesm"})
      paths.push_back(dataDir() + "/netlib/" + name + ".mps.gz");
  }
  for (const std::string& path : paths) {
    LpData lp;
    // An unreadable model is reported and skipped; the others still run and the exit code stays 0.
    if (!std::ifstream(path).good() || !readModel(path, lp)) {
      std::printf("%s: cannot read\n", path.c_str());
      continue;
    }
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // path. "netlib/pilot87.mps.gz" becomes "pilot87".
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    measure(name.c_str(), lp);
  }
  if (defaults) {
    // Rows stay at 25 while columns double, so a cost that is quadratic in the columns shows as a
    // fourfold step from line to line.
    for (int cols : {10000, 20000, 40000, 80000}) {
      const std::string name = "crowd" + std::to_string(cols / 1000) + "k";
      measure(name.c_str(), crowdedModel(25, cols, 7));
    }
  }
  return 0;
}
