// Fuzz target of the exported C interface: the bytes decode into a small LP
// handed to presolveDriver (or ifpres_cc) as a host would, with hostile
// numbers on purpose (infinities, NaN, +-1e300, denormals, -0.0, bounds at
// and beyond the big bound, tiny and huge entries, repeated row indices;
// costs, entries and shifts at or beyond 0.9 times the big bound count as
// infinite and must be refused),
// random pass masks, modes, scaling and big bounds, and the documented
// capacities.  Input the library must refuse has to come back with status -2
// and a line naming it.  Otherwise the status must be a documented one, and
// with status 0 or 2 the reduced problem must be sound (active parts hold no
// entry at or below zeroTol, no removed row and no row twice; no NaN in
// costs, bounds, shifts or entries) and kt_pstsol, given a point of the
// reduced problem, must give back no NaN.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "presolve/presolve.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDenormal = 4.9406564584124654e-324;

constexpr double kEntries[] = {1.0,   -1.0,   2.0,      -3.0,   0.5,   7.25,  -100.0, 1e-9,
                               1e-40, -1e-36, 1e-12,    1e6,    -1e8,  1e300, -1e300, kDenormal,
                               -0.0,  0.0,    1e-34,    4.0,    -2.0,  1e20,  3e-30,  kInf,
                               -kInf, kNaN,   1.0 / 3., 1e-200, -7e15, 2.5,   -0.25,  1e35};
constexpr double kBounds[] = {-kInf, -1e300, -5.0,  -1.0,   0.0,  -0.0,  1.0,   2.0,
                              5.0,   1e300,  kInf,  10.0,   -2.5, 1e9,   -1e31, 1e31,
                              kNaN,  3.0,    1e-14, -1e-14, 1e20, -1e20, 0.0,   1.0};
constexpr double kBigBounds[] = {1e30, 1e20, 1e6, 1e10};

std::vector<std::string>* gLines = nullptr;
void collect(const char* line) {
  if (gLines != nullptr) gLines->push_back(line);
}

bool hasLineStarting(const std::vector<std::string>& lines, const char* prefix) {
  for (const std::string& l : lines)
    if (l.compare(0, std::strlen(prefix), prefix) == 0) return true;
  return false;
}

bool hasLineContaining(const std::vector<std::string>& lines, const char* text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// A broken expectation: names the check (its line) and aborts.
const std::vector<std::string>* gShown = nullptr;  // the lines of the current input
[[noreturn]] void failAt(int line) {
  if (gShown != nullptr)
    for (const std::string& l : *gShown) std::fprintf(stderr, "| %s\n", l.c_str());
  std::fprintf(stderr, "c_interface_fuzz: check at line %d failed\n", line);
  std::abort();
}
#define fail() failAt(__LINE__)

// Picks an entry of a table; the first eight slots are the common ones, so
// that inputs also reach the presolve beyond the refusals.
template <std::size_t N>
double pick(FuzzInput& in, const double (&table)[N]) {
  const int b = in.byte();
  if (b < 128) return table[b % 8];
  return table[b % N];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const int n = in.below(8);
  const int m = in.below(8);
  const int items = n + m;
  const int mode = in.below(3);
  const int flags = in.byte();
  const bool scaling = (flags & 1) != 0;
  const bool byAddress = (flags & 2) != 0;
  const bool hostileScalars = (flags & 4) != 0;
  int passMask = in.byte() | (in.byte() << 8);
  if ((flags & 8) != 0) passMask = PRESOLVE_DEFAULT_MASK;
  double bigBound = kBigBounds[in.below(4)];
  if (hostileScalars && (flags & 16) != 0) {
    static const double kBadBig[] = {kNaN, kInf, -1.0, 1e200};
    bigBound = kBadBig[in.below(4)];
  }
  const double infBound = 0.9 * bigBound;
  bool refused = !(bigBound > 0.0) || !(bigBound <= 1e150);

  // Column file, 1-based; a row may repeat in a column on purpose.
  // Slot 0 of every vector is unused: the library reads element k at
  // address + k - 1 and gets passed data() + 1.
  std::vector<int> colStart(n + 2, 1), rowIndex(1, 0);
  std::vector<double> colValue(1, 0.0);
  for (int j = 1; j <= n; ++j) {
    const int count = m > 0 ? in.below(m + 1) : 0;
    std::vector<char> seen(m + 1, 0);
    for (int k = 0; k < count; ++k) {
      const int b = in.byte();
      int r = 1 + b % m;
      if (b < 240) {  // distinct rows unless the byte asks for a repeat
        int tries = 0;
        while (seen[r] && tries++ < m) r = r % m + 1;
        if (seen[r]) break;
      }
      if (seen[r]) refused = true;
      seen[r] = 1;
      const double a = pick(in, kEntries);
      if (!(std::fabs(a) < infBound)) refused = true;
      rowIndex.push_back(r);
      colValue.push_back(a);
    }
    colStart[j + 1] = static_cast<int>(colValue.size());
  }
  int nnz = static_cast<int>(colValue.size()) - 1;

  std::vector<double> cost(n + 1, 0.0), lower(items + 1, 0.0), upper(items + 1, 0.0);
  std::vector<double> rowShift(m + 1, 0.0);
  std::vector<int> colType(items + 1, 0);
  for (int j = 1; j <= n; ++j) {
    cost[j] = pick(in, kEntries);
    if (!(std::fabs(cost[j]) < infBound)) refused = true;
    if (in.byte() % 16 == 0) colType[j] = 1;
  }
  for (int i = 1; i <= items; ++i) {
    lower[i] = pick(in, kBounds);
    upper[i] = pick(in, kBounds);
    if (i > n && in.byte() % 8 == 0) {
      rowShift[i - n] = pick(in, kEntries);
      if (!(std::fabs(rowShift[i - n]) < infBound)) refused = true;
    }
  }
  double objConst = 0.0;
  if (hostileScalars) {
    objConst = pick(in, kEntries);
    if (!(std::fabs(objConst) < infBound)) refused = true;
  }
  for (int i = 1; i <= items && !refused; ++i) {
    if (std::isnan(lower[i]) || std::isnan(upper[i])) refused = true;
    if (lower[i] >= infBound || upper[i] <= -infBound) refused = true;
  }

  // The documented capacities: 3 nnz for the column file, 2 nnz for colIndex.
  int colFileCapacity = 3 * nnz, colIndexCapacity = 2 * nnz;
  colValue.resize(colFileCapacity + 1, 0.0);
  rowIndex.resize(colFileCapacity + 1, 0);
  std::vector<int> colIndex(colIndexCapacity + 1, 0);
  auto reals = [&] { return std::vector<double>(items + 1, 0.0); };
  auto ints = [&] { return std::vector<int>(items + 1, 0); };
  std::vector<double> d1 = reals(), d2 = reals(), d3 = reals(), d4 = reals(), d5 = reals(),
                      d6 = reals(), d7 = reals(), d8 = reals(), mergedUpper = reals(),
                      mergedLower = reals(), dualLower = reals(), dualUpper = reals(),
                      stepScale = reals(), scaleFactor = reals();
  std::vector<int> colRecord = ints(), rowType = ints(), colBeg = ints(), colEnd = ints(),
                   status = ints(), queue = ints(), queueMark = ints(), changedCols = ints(),
                   colMark = ints(), iwork1 = ints(), elimList = ints(), colCount = ints();
  int elimCount = -1, statusCode = -99, removedRows = -1;
  std::vector<std::string> lines;
  gLines = &lines;
  gShown = &lines;
  PresolveParams params{};
  params.printLevel = in.below(10);
  params.messageCallback = collect;
  // 1-based arrays: the library reads element k at address + k - 1.
#define ARR(v) ((v).data() + 1)
  if (byAddress) {
    int mm = m, nn = n, cap = colFileCapacity, capIndex = colIndexCapacity, mask = passMask,
        pmode = mode, scal = scaling ? 1 : 0;
    double big = bigBound;
    ifpres_cc(&mm, &nn, &nnz, &cap, &capIndex, ARR(cost), ARR(rowShift), ARR(lower), ARR(upper),
              ARR(d1), ARR(d2), ARR(d3), ARR(d4), ARR(d5), ARR(d6), ARR(mergedUpper), ARR(d7),
              ARR(mergedLower), ARR(dualLower), ARR(dualUpper), ARR(d8), ARR(stepScale),
              ARR(scaleFactor), ARR(colValue), ARR(colRecord), ARR(rowType), ARR(colStart),
              ARR(colBeg), ARR(colEnd), ARR(status), ARR(queue), ARR(queueMark), ARR(changedCols),
              ARR(colMark), ARR(iwork1), ARR(elimList), ARR(colType), ARR(colCount), ARR(rowIndex),
              ARR(colIndex), &elimCount, &statusCode, &objConst, &big, &removedRows, &mask, &pmode,
              &scal, collect);
  } else {
    presolveDriver(
        m, n, &nnz, colFileCapacity, colIndexCapacity, ARR(cost), ARR(rowShift), ARR(lower),
        ARR(upper), ARR(d1), ARR(d2), ARR(d3), ARR(d4), ARR(d5), ARR(d6), ARR(mergedUpper), ARR(d7),
        ARR(mergedLower), ARR(dualLower), ARR(dualUpper), ARR(d8), ARR(stepScale), ARR(scaleFactor),
        ARR(colValue), ARR(colRecord), ARR(rowType), ARR(colStart), ARR(colBeg), ARR(colEnd),
        ARR(status), ARR(queue), ARR(queueMark), ARR(changedCols), ARR(colMark), ARR(iwork1),
        ARR(elimList), ARR(colType), ARR(colCount), ARR(rowIndex), ARR(colIndex), &elimCount,
        &statusCode, &objConst, bigBound, &removedRows, passMask, mode, scaling ? 1 : 0, &params);
  }
  gLines = nullptr;

  if (refused) {
    if (statusCode != PRESOLVE_STATUS_NO_BLOCK_OR_SPACE) fail();
    if (!hasLineStarting(lines, "Invalid") && !hasLineStarting(lines, "Repeated")) fail();
    return 0;
  }
  if (hasLineStarting(lines, "Invalid") || hasLineStarting(lines, "Repeated")) fail();
  switch (statusCode) {
    case PRESOLVE_STATUS_DONE:
    case PRESOLVE_STATUS_EMPTY:
      break;
    case PRESOLVE_STATUS_DUAL_INFEASIBLE:
    case PRESOLVE_STATUS_PRIMAL_INFEASIBLE:
      if (!hasLineContaining(lines, "nfeasib") && !hasLineStarting(lines, "Inconsistent")) fail();
      return 0;
    case PRESOLVE_STATUS_NO_BLOCK_OR_SPACE:
      // The capacities handed over are the documented ones: every stage must
      // find room there or skip itself, so out of space is a fault.
      fail();
      return 0;
    default:
      fail();
  }
  if (std::isnan(objConst) || elimCount < 0 || elimCount > items) fail();

  // The reduced problem, when the library called with the parameter block of
  // presolveDriver; ifpres_cc keeps its block, so only the outputs are seen.
  const double zeroTol = 1e-35;
  const double stored = 0.9 * bigBound;
  std::vector<int> mark(m + 1, 0);
  for (int j = 1; j <= n; ++j) {
    if (status[j] < -1) continue;
    if (std::isnan(cost[j]) || std::isnan(lower[j]) || std::isnan(upper[j])) fail();
    if (!std::isfinite(cost[j]) || std::isinf(lower[j]) || std::isinf(upper[j])) fail();
    for (int k = colBeg[j]; k <= colEnd[j]; ++k) {
      if (k < 1 || k > colFileCapacity) fail();
      const int r = rowIndex[k];
      if (r < 1 || r > m || status[n + r] < -1) fail();
      if (!(std::fabs(colValue[k]) > zeroTol) || !std::isfinite(colValue[k])) fail();
      if (mark[r] == j) fail();
      mark[r] = j;
    }
  }
  for (int r = 1; r <= m; ++r) {
    if (status[n + r] < -1) continue;
    if (std::isnan(lower[n + r]) || std::isnan(upper[n + r]) || std::isnan(rowShift[r])) fail();
  }

  // The hand-over on copies: a documented status, a row numbering that is a
  // permutation with the surviving rows first.
  {
    std::vector<double> values = colValue;
    std::vector<int> starts = colStart, rows = rowIndex, counts = colCount, marks = status;
    std::vector<int> rowMap(m + 1, 0);
    int storageEnd = 0, ret = -99, activeRows = -1, activeCols = -1;
    PresolveParams block{};
    block.messageCallback = nullptr;
    permuteInactiveRows(m, n, &storageEnd, zeroTol, ARR(cost), ARR(lower), ARR(upper), ARR(values),
                        ARR(starts), ARR(rows), ARR(counts), ARR(marks), &ret, &activeRows,
                        &activeCols, ARR(rowMap), stored, &block);
    if (ret != 0 && ret != 4 && ret != -3) fail();
    if (ret == 0) {
      std::vector<int> seen(m + 1, 0);
      int surviving = 0;
      for (int r = 1; r <= m; ++r) {
        const int to = rowMap[r];
        if (to < 1 || to > m || seen[to]++ != 0) fail();
        if (status[n + r] >= -1 && to > activeRows) fail();
        if (status[n + r] >= -1) ++surviving;
      }
      if (surviving != activeRows) fail();
    }
  }

  // A host may give its solver (and postsolve) IEEE infinities for the
  // reduced problem's infinite bounds: postsolve must not turn them into NaN.
  if ((in.byte() & 1) != 0) {
    for (int i = 1; i <= items; ++i) {
      if (status[i] < -1) continue;
      if (lower[i] <= -stored) lower[i] = -kInf;
      if (upper[i] >= stored) upper[i] = kInf;
    }
  }

  // A point of the reduced problem: 0 moved into the bounds, duals from the
  // input, basis marks in the status array as kt_pstsol expects them.
  std::vector<double> primal(items + 1, 0.0), rowDual(m + 1, 0.0), reducedCost(n + 1, 0.0);
  std::vector<int> basis(items + 1, 0), stackPos(items + 1, 0);
  std::vector<double> rowActivity(m + 1, 0.0), workValues(items + 2, 0.0);
  std::vector<double> shift = rowShift;
  for (int j = 1; j <= n; ++j) {
    if (status[j] < -1) continue;
    double x = 0.0;
    if (lower[j] > -stored && x < lower[j]) x = lower[j];
    if (upper[j] < stored && x > upper[j]) x = upper[j];
    primal[j] = x;
    status[j] = in.byte() & 1;
  }
  for (int r = 1; r <= m; ++r) {
    if (status[n + r] < -1) continue;
    rowDual[r] = kEntries[in.below(8)];
    status[n + r] = in.byte() & 1;
    if (lower[n + r] > -stored) shift[r] += lower[n + r];
  }
  for (int j = 1; j <= n; ++j) {
    if (status[j] < -1) continue;
    double d = cost[j];
    for (int k = colBeg[j]; k <= colEnd[j]; ++k) d -= rowDual[rowIndex[k]] * colValue[k];
    reducedCost[j] = d;
  }
  PresolveParams post{};
  post.numCols = n;
  post.numRows = m;
  post.zeroTol = zeroTol;
  post.bigBound = bigBound;
  post.infBound = stored;
  kt_pstsol(&post, ARR(colStart), ARR(rowIndex), ARR(colValue), ARR(status), ARR(status) + n,
            ARR(colRecord), ARR(upper), ARR(lower), ARR(upper) + n, ARR(lower) + n, ARR(shift),
            ARR(cost), ARR(primal), ARR(rowDual), ARR(reducedCost), ARR(basis), ARR(stackPos),
            ARR(rowActivity), ARR(scaleFactor), scaling ? 1 : 0, ARR(elimList), elimCount,
            ARR(workValues));
#undef ARR
  for (int i = 1; i <= items; ++i)
    if (std::isnan(primal[i]) || (basis[i] != 0 && basis[i] != 1)) fail();
  for (int r = 1; r <= m; ++r)
    if (std::isnan(rowDual[r])) fail();
  for (int j = 1; j <= n; ++j)
    if (std::isnan(reducedCost[j])) fail();
  return 0;
}
