// The presolve driver: the two exported presolve entry points and the cycle of
// reduction loop, scaling and aggregator around which the whole presolve runs.
#include <cmath>
#include <utility>

#include "interface/fill_limit.h"
#include "interface/messages.h"
#include "interface/problem.h"
#include "interface/reduction_limit.h"
#include "interface/stages.h"

namespace presolve {
namespace {

// Rows left without columns leave with the code of the row activity check:
// postsolve treats them as the redundant rows that they are.
constexpr int kEmptyRowCode = 3;

bool isFixedWidth(double lowerBound, double upperBound, double fixTol) {
  return std::fabs(upperBound - lowerBound) <= (std::fabs(lowerBound) + 1.0) * fixTol;
}

// A host's cost, coefficient, shift or objective constant the presolve cannot
// work with: NaN, or a magnitude at or beyond infBound (infinite, as a bound
// there would be).  Products of two numbers below infBound stay finite.
bool isBadNumber(double value, double infBound) { return !(std::fabs(value) < infBound); }

// Emits "text item" (or the text alone for item 0) and sets status -2.
bool refuse(ProblemArrays& p, const char* text, long item = 0) {
  if (item > 0)
    emitLine(*p.params, "%s %ld", text, item);
  else
    emitLine(*p.params, "%s", text);
  *p.statusCode = PRESOLVE_STATUS_NO_BLOCK_OR_SPACE;
  return false;
}

// Checks the host's numbers and the column file's layout (starts, row indices
// in range, no row twice in a column) before anything is derived from them.
// NaN anywhere, a cost, coefficient, shift or objective constant of magnitude
// at or beyond infBound (infinities included), a lower bound at or above
// +infBound or an upper bound at or below -infBound are refused with status -2
// and one line naming the item.  Other bounds at or beyond +-infBound,
// infinities included, are infinite: they are stored as +-bigBound, so that
// no later difference of two bounds is inf - inf.
constexpr double kLargestBigBound = 1e150;

bool checkHostNumbers(ProblemArrays& p, int nonzeros) {
  PresolveParams& params = *p.params;
  // Above 1e150 the product of two finite numbers below infBound (an entry
  // and a bound) can overflow, and the row activities with it.
  if (!(params.bigBound > 0.0) || !(params.bigBound <= kLargestBigBound))
    return refuse(p, "Invalid big bound");
  if (p.n < 0 || p.m < 0) return refuse(p, "Invalid problem dimensions");
  if (p.colStart[1] < 1) return refuse(p, "Invalid column start of column", 1L);
  for (int j = 1; j <= p.n; ++j)
    if (p.colStart[j + 1] < p.colStart[j])
      return refuse(p, "Invalid column start of column", j + 1L);
  const int lastEntry = p.colStart[p.n + 1] - 1;
  if (lastEntry > p.colFileCapacity || lastEntry > nonzeros)
    return refuse(p, "Invalid column start of column", p.n + 1L);
  if (isBadNumber(*p.objConst, params.infBound))
    return refuse(p, "Invalid number in the objective constant");
  IntArray lastColumnOf = p.iwork1.from(p.n);  // per row: last column seen holding it
  for (int r = 1; r <= p.m; ++r) lastColumnOf[r] = 0;
  for (int j = 1; j <= p.n; ++j) {
    if (isBadNumber(p.cost[j], params.infBound))
      return refuse(p, "Invalid number in the cost of column", j);
    for (int k = p.colStart[j]; k < p.colStart[j + 1]; ++k) {
      const int r = p.rowIndex[k];
      if (r < 1 || r > p.m) return refuse(p, "Invalid row index in column", j);
      if (lastColumnOf[r] == j) return refuse(p, "Repeated row index in column", j);
      lastColumnOf[r] = j;
      if (isBadNumber(p.colValue[k], params.infBound))
        return refuse(p, "Invalid number in the matrix, column", j);
    }
  }
  for (int r = 1; r <= p.m; ++r)
    if (isBadNumber(p.rowShift[r], params.infBound))
      return refuse(p, "Invalid number in the shift of row", r);
  for (int i = 1; i <= p.n + p.m; ++i) {
    const bool column = i <= p.n;
    const long item = column ? i : i - p.n;
    double& lowerBound = p.lower[i];
    double& upperBound = p.upper[i];
    if (std::isnan(lowerBound) || lowerBound >= params.infBound)
      return refuse(p,
                    column ? "Invalid number in the lower bound of column"
                           : "Invalid number in the lower bound of row",
                    item);
    if (std::isnan(upperBound) || upperBound <= -params.infBound)
      return refuse(p,
                    column ? "Invalid number in the upper bound of column"
                           : "Invalid number in the upper bound of row",
                    item);
    if (lowerBound <= -params.infBound) lowerBound = -params.bigBound;
    if (upperBound >= params.infBound) upperBound = params.bigBound;
  }
  return true;
}

// Start steps: bound checks, fixing of columns with equal bounds, free rows.
// Returns false when an inconsistent bound stopped the presolve.
bool checkBoundsAndFix(ProblemArrays& p) {
  PresolveParams& params = *p.params;
  RealArray rowLower = p.rowLower();
  RealArray rowUpper = p.rowUpper();
  IntArray rowStatus = p.rowStatus();
  for (int j = 1; j <= p.n; ++j) {
    p.colRecord[j] = 0;
    if (p.lower[j] - p.upper[j] > params.feasTol) {
      emitLine(params, "Inconsistent bounds on variable %ld", static_cast<long>(j));
      p.status[j] = 3;
      *p.statusCode = PRESOLVE_STATUS_PRIMAL_INFEASIBLE;
      return false;
    }
    if (isFixedWidth(p.lower[j], p.upper[j], params.fixTol)) {
      const double value = p.upper[j];
      p.colRecord[j] = 1;
      p.status[j] = -3;
      for (int k = p.colStart[j]; k < p.colStart[j + 1]; ++k)
        p.rowShift[p.rowIndex[k]] -= value * p.colValue[k];
      *p.objConst += p.cost[j] * value;
    }
  }
  for (int r = 1; r <= p.m; ++r) {
    p.rowType[r] = 0;
    if (rowUpper[r] > params.infBound && rowLower[r] < -params.infBound) rowStatus[r] = -3;
    if (rowLower[r] - rowUpper[r] > params.feasTol) {
      emitLine(params, "Inconsistent bounds on constraint %ld", static_cast<long>(r));
      rowStatus[r] = 3;
      *p.statusCode = PRESOLVE_STATUS_PRIMAL_INFEASIBLE;
      return false;
    }
  }
  return true;
}

int countRemovedItems(const ProblemArrays& p) {
  int count = 0;
  for (int i = 1; i <= p.n + p.m; ++i)
    if (p.status[i] <= -2) ++count;
  return count;
}

// Typed columns keep their own units while the passes move their bounds to
// integers; the negative factor marks them until the final stage.
void exemptTypedColumns(ProblemArrays& p) {
  const double infBound = p.params->infBound;
  for (int j = 1; j <= p.n; ++j) {
    if (p.colType[j] < 1) continue;
    const double f = p.scaleFactor[j];
    if (p.upper[j] < infBound) p.upper[j] /= f;
    if (p.lower[j] > -infBound) p.lower[j] /= f;
    for (int k = p.colStart[j]; k < p.colStart[j + 1]; ++k) p.colValue[k] *= f;
    p.cost[j] *= f;
    p.scaleFactor[j] = -f;
  }
}

void rescaleTypedColumns(ProblemArrays& p) {
  const double infBound = p.params->infBound;
  for (int j = 1; j <= p.n; ++j) {
    if (p.colType[j] < 1) continue;
    if (p.status[j] <= -2) {
      p.scaleFactor[j] = 1.0;
      continue;
    }
    if (p.scaleFactor[j] >= 0) continue;
    const double f = -p.scaleFactor[j];
    p.scaleFactor[j] = f;
    if (p.upper[j] < infBound) p.upper[j] *= f;
    if (p.lower[j] > -infBound) p.lower[j] *= f;
    for (int k = p.colStart[j]; k < p.colStart[j + 1]; ++k) p.colValue[k] /= f;
    p.cost[j] /= f;
  }
}

// Final fixing: active columns whose bounds have met leave at their upper bound.
void fixMetColumns(ProblemArrays& p) {
  const PresolveParams& params = *p.params;
  IntArray rowStatus = p.rowStatus();
  for (int j = 1; j <= p.n; ++j) {
    if (!isActive(p.status[j]) || !isFixedWidth(p.lower[j], p.upper[j], params.fixTol)) continue;
    if (reductionLimitReached(*p.elimCount)) break;  // the column stays, with equal bounds
    const double value = p.upper[j];
    p.elimList[++*p.elimCount] = j;
    p.status[j] = -8;
    for (int k = p.colStart[j]; k < p.colStart[j + 1]; ++k) {
      const int r = p.rowIndex[k];
      if (isActive(rowStatus[r])) p.rowShift[r] -= value * p.colValue[k];
    }
    *p.objConst += p.cost[j] * value;
  }
}

// Takes every entry at or below zeroTol out of the active parts of the
// active columns (and, with withRowFile, out of the row file that the
// aggregator reads next).  Scaling divides every stored entry by its
// factors and can make a small entry tiny after the scaling passes put the
// active entries first; the aggregator can leave one too.  Such an entry
// moves behind its column's active part, as an exact zero: the factors of
// typed columns, taken out after the first scaling and put back at the end,
// could otherwise lift it above zeroTol again, and the next layout would
// take it back beside a fill-in entry of the same row.  Nothing else moves,
// so the order of the other entries (which the aggregator's choices follow)
// stays as the passes left it.
void parkTinyEntries(ProblemArrays& p, bool withRowFile) {
  const double zeroTol = p.params->zeroTol;
  IntArray rowBeg = p.rowBeg();
  IntArray rowEnd = p.rowEnd();
  RealArray rowValue = p.rowValue();
  for (int j = 1; j <= p.n; ++j) {
    if (!isActive(p.status[j])) continue;
    int end = p.colEnd[j];
    for (int k = end; k >= p.colBeg[j]; --k) {
      if (std::fabs(p.colValue[k]) > zeroTol) continue;
      const int r = p.rowIndex[k];
      p.rowIndex[k] = p.rowIndex[end];
      p.colValue[k] = p.colValue[end];
      p.rowIndex[end] = r;
      p.colValue[end] = 0.0;
      --end;
      if (!withRowFile) continue;
      for (int q = rowBeg[r]; q <= rowEnd[r]; ++q) {
        if (p.colIndex[q] != j) continue;
        p.colIndex[q] = p.colIndex[rowEnd[r]];
        rowValue[q] = rowValue[rowEnd[r]];
        p.colIndex[rowEnd[r]] = j;
        --rowEnd[r];
        break;
      }
    }
    p.colEnd[j] = end;
  }
}

// Active rows left without an active entry have the value -rowShift.  A row
// whose bounds hold that value within feasTol leaves as a redundant row (on
// the elimination stack, dual 0); one whose bounds cannot is primal
// infeasible.  Returns false in that case.
bool removeEmptyRows(ProblemArrays& p) {
  PresolveParams& params = *p.params;
  RealArray rowLower = p.rowLower();
  RealArray rowUpper = p.rowUpper();
  IntArray rowStatus = p.rowStatus();
  IntArray count = p.iwork1.from(p.n);
  for (int r = 1; r <= p.m; ++r) count[r] = 0;
  for (int j = 1; j <= p.n; ++j) {
    if (!isActive(p.status[j])) continue;
    for (int k = p.colBeg[j]; k <= p.colEnd[j]; ++k) ++count[p.rowIndex[k]];
  }
  for (int r = 1; r <= p.m; ++r) {
    if (!isActive(rowStatus[r]) || count[r] > 0) continue;
    if (reductionLimitReached(*p.elimCount)) break;  // an empty row may stay
    const double value = -p.rowShift[r];
    if (rowLower[r] - value > (std::fabs(rowLower[r]) + 1.0) * params.feasTol ||
        value - rowUpper[r] > (std::fabs(rowUpper[r]) + 1.0) * params.feasTol) {
      emitLine(params, "%s", "Primal infeasibility detected in presolve");
      emitLine(params, "Presolve stopped in row %8ld", static_cast<long>(r));
      rowStatus[r] = 3;
      *p.statusCode = PRESOLVE_STATUS_PRIMAL_INFEASIBLE;
      return false;
    }
    p.elimList[++*p.elimCount] = p.n + r;
    rowStatus[r] = -2 - kEmptyRowCode;
  }
  return true;
}

// Aggregator call with the driver's preparation and unfolding around it.
void callAggregator(ProblemArrays& p, int& mask) {
  PresolveParams& params = *p.params;
  RealArray rowLower = p.rowLower();
  RealArray rowUpper = p.rowUpper();
  IntArray rowStatus = p.rowStatus();
  emitLine(params, "%s", " ");
  emitLine(params, "%s", "Process: aggregator");
  for (int j = 1; j <= p.n; ++j) {
    if (!isActive(p.status[j])) continue;
    p.colRecord[j] =
        (p.lower[j] > -params.infBound ? 1 : 0) + (p.upper[j] < params.infBound ? 2 : 0);
  }
  for (int r = 1; r <= p.m; ++r) {
    if (rowUpper[r] - rowLower[r] < (std::fabs(rowLower[r]) + 1.0) * params.fixTol) {
      p.rowType[r] = 0;
      if (isActive(rowStatus[r])) p.rowShift[r] += rowLower[r];
    } else {
      p.rowType[r] = 1;
    }
  }
  const ArrayDescriptor descriptors[3] = {
      {p.rowIndex.data(), p.colFileCapacity, static_cast<int>(sizeof(int))},
      {p.colValue.data(), p.colFileCapacity, static_cast<int>(sizeof(double))},
      {p.colIndex.data(), p.colIndexCapacity, static_cast<int>(sizeof(int))},
  };
  // Without an active column or an active row there is nothing to eliminate;
  // the aggregator's work areas (n + m long) may then not even exist.
  bool anyColumn = false, anyRow = false;
  for (int j = 1; j <= p.n && !anyColumn; ++j) anyColumn = isActive(p.status[j]);
  for (int r = 1; r <= p.m && !anyRow; ++r) anyRow = isActive(rowStatus[r]);
  if (anyColumn && anyRow)
    runAggregator(p, descriptors, mask);
  else
    params.numAggregated = 0;
  for (int r = 1; r <= p.m; ++r)
    if (p.rowType[r] == 0 && isActive(rowStatus[r])) p.rowShift[r] -= rowLower[r];
  emitLine(params, "%s", "Aggregator done...");
}

// When neither the reduction loop nor the aggregator ran, nothing has laid
// out the active parts: each active column gets its storage with the entries
// of removed rows (the free rows dropped at the start) and entries at or below
// zeroTol moved behind, as the reduction loop would leave it.
void layOutActiveParts(ProblemArrays& p) {
  IntArray rowStatus = p.rowStatus();
  const double zeroTol = p.params->zeroTol;
  for (int j = 1; j <= p.n; ++j) {
    p.colBeg[j] = p.colStart[j];
    int end = p.colStart[j + 1] - 1;
    if (!isActive(p.status[j])) {
      p.colEnd[j] = end;
      continue;
    }
    for (int k = end; k >= p.colStart[j]; --k) {
      if (isActive(rowStatus[p.rowIndex[k]]) && std::fabs(p.colValue[k]) > zeroTol) continue;
      std::swap(p.rowIndex[k], p.rowIndex[end]);
      std::swap(p.colValue[k], p.colValue[end]);
      --end;
    }
    p.colEnd[j] = end;
  }
}

// Statistics lines, colCount, removedRows, and the closing of crossed bounds.
void finish(ProblemArrays& p, bool activePartsSet) {
  PresolveParams& params = *p.params;
  if (!activePartsSet) layOutActiveParts(p);
  int removedCols = 0, freeCols = 0, totalLength = 0, longest = 0;
  for (int j = 1; j <= p.n; ++j) {
    if (!isActive(p.status[j])) {
      ++removedCols;
      continue;
    }
    const int length = p.colEnd[j] - p.colBeg[j] + 1;
    totalLength += length;
    if (length > longest) longest = length;
    if (p.upper[j] > params.infBound && p.lower[j] < -params.infBound) ++freeCols;
  }
  IntArray rowStatus = p.rowStatus();
  int removedRows = 0;
  for (int r = 1; r <= p.m; ++r)
    if (rowStatus[r] <= -2) ++removedRows;
  *p.removedRows = removedRows;
  emitLine(params, "%s", " ");
  const char* format = "%22.22s%8ld";
  emitLine(params, format, "Number of rows       :", static_cast<long>(p.m - removedRows));
  emitLine(params, format, "Number of columns    :", static_cast<long>(p.n - removedCols));
  emitLine(params, format, "Free variables       :", static_cast<long>(freeCols));
  emitLine(params, format, "No. of A non-zeros   :", static_cast<long>(totalLength));
  emitLine(params, format, "Largest column count :", static_cast<long>(longest));
  if (*p.statusCode == 0 && removedRows == p.m && removedCols == p.n)
    *p.statusCode = PRESOLVE_STATUS_EMPTY;
  for (int j = 1; j <= p.n; ++j)
    p.colCount[j] = isActive(p.status[j]) ? p.colEnd[j] - p.colBeg[j] + 1 : 0;
  for (int i = 1; i <= p.n + p.m; ++i) {
    if (!isActive(p.status[i]) || p.lower[i] <= p.upper[i]) continue;
    const double t = std::fabs(p.lower[i]) <= std::fabs(p.upper[i]) ? p.lower[i] : p.upper[i];
    if (p.lower[i] - p.upper[i] < (std::fabs(t) + 1.0) * params.feasTol)
      p.lower[i] = p.upper[i] = t;
  }
}

}  // namespace

void runPresolve(ProblemArrays& p, int* nonzeros, double bigBound, int passMask, int presolveMode,
                 int scalingFlag) {
  PresolveParams& params = *p.params;
  setDefaults(params);
  params.bigBound = bigBound;
  params.passMask = passMask;
  params.presolveMode = presolveMode;
  params.infBound = 0.9 * bigBound;
  if (presolveMode == 1) params.impliedCap = params.infBound / 10.0;
  if (scalingFlag < 1) {
    params.scaleIterations = 0;
    params.scaleMethod = 0;
  }
  int firstMethod = params.scaleMethod & 0xff;
  const int firstLimit = params.scaleIterations & 0xff;

  params.numRows = p.m;
  params.numCols = p.n;
  params.maxRounds = 4;
  params.numNonzeros = *nonzeros;
  params.numTotal = p.n + p.m;
  for (int i = 1; i <= p.n + p.m; ++i) {
    p.scaleFactor[i] = 1.0;
    p.status[i] = 0;
  }

  bool activePartsSet = false;
  if (!checkHostNumbers(p, *nonzeros)) return;
  if (checkBoundsAndFix(p)) {
    int cycle = 0;
    int removedBefore = 0;
    int mask = passMask;
    enum class Step { Scaling, Aggregator, Reductions, FinalStage, End };
    Step step = passMask > 0 ? Step::Reductions : Step::Scaling;
    while (step != Step::End && step != Step::FinalStage) {
      switch (step) {
        case Step::Scaling:  // steps 7 and 8
          if (firstMethod > 0 && cycle == 0) {
            if (p.colFileCapacity < 2 * params.numNonzeros) {
              emitLine(params, "%s", "Not enough memory, scaling skipped");
            } else {
              runScaling(p, firstMethod, firstLimit);
              exemptTypedColumns(p);
              if (activePartsSet) parkTinyEntries(p, true);
            }
            firstMethod = 0;
          }
          // step 9
          ++cycle;
          // The aggregator works on the active parts and the row file that
          // the reduction loop lays out: without a loop run (a pass mask of 0
          // or below) it must not run either.
          step = (cycle >= params.maxRounds || (mask & 0x700) == 0 || !activePartsSet)
                     ? Step::FinalStage
                     : Step::Aggregator;
          break;
        case Step::Aggregator: {  // steps 10 and 11
          const bool saved = saveBeforeElimination(p, mask);
          callAggregator(p, mask);
          activePartsSet = true;
          parkTinyEntries(p, false);
          if (saved && restoreIfOverFillLimit(p)) {
            // Back to the arrays before the call, on to where the presolve
            // without the elimination goes from here.
            mask &= ~PRESOLVE_ELIMINATION;
            step = Step::FinalStage;
            break;
          }
          if (*p.statusCode != 0) {
            step = Step::End;
            break;
          }
          mask &= ~(PRESOLVE_BOUND_CHECK | PRESOLVE_DEPENDENT_ROWS);
          removedBefore += 2 * params.numAggregated;
          if (params.numAggregated <= 0) {
            step = Step::FinalStage;
            break;
          }
          ++cycle;
          step = cycle >= params.maxRounds ? Step::FinalStage : Step::Reductions;
          break;
        }
        case Step::Reductions: {  // steps 12 and 13
          // The loop writes the row file's values behind the column file and its
          // indices into colIndex: both must have room for them.
          if (p.colFileCapacity < 2 * params.numNonzeros ||
              p.colIndexCapacity < params.numNonzeros) {
            emitLine(params, "%s", "Not enough memory, presolve skipped");
            step = Step::Scaling;
            break;
          }
          emitLine(params, "%s", " ");
          emitLine(params, "%s", "Process: presolv");
          runReductions(p, mask);
          activePartsSet = true;
          emitLine(params, "%s", "Presolve done...");
          if (*p.statusCode != 0) {
            step = Step::End;
            break;
          }
          const int removed = countRemovedItems(p);
          if (removed == removedBefore && cycle > 0) {
            step = Step::FinalStage;
          } else {
            removedBefore = removed;
            step = Step::Scaling;
          }
          break;
        }
        default:
          step = Step::End;
      }
    }
    if (step == Step::FinalStage) {  // steps 14 to 16
      if (passMask > 0) fixMetColumns(p);
      rescaleTypedColumns(p);
      const int finalMethod = params.scaleMethod / 256;
      const int finalLimit = params.scaleIterations / 256;
      if (finalMethod > 0) {
        if (p.colFileCapacity < 2 * params.numNonzeros)
          emitLine(params, "%s", "Not enough memory, scaling skipped");
        else
          runScaling(p, finalMethod, finalLimit);
      }
      if (activePartsSet) parkTinyEntries(p, false);
      // Rows that the passes, the fixings or the last scaling left without
      // columns.
      if (passMask > 0) {
        if (!activePartsSet) layOutActiveParts(p);
        activePartsSet = true;
        removeEmptyRows(p);
      }
    }
  }
  if (*p.statusCode >= 0) finish(p, activePartsSet);
  *nonzeros = params.numNonzeros;
}

}  // namespace presolve

using presolve::IntArray;
using presolve::ProblemArrays;
using presolve::RealArray;

extern "C" PRESOLVE_API void presolveDriver(
    int m, int n, int* nonzeros, int colFileCapacity, int colIndexCapacity, double* cost,
    double* rowShift, double* lower, double* upper, double* dwork1, double* dwork2, double* dwork3,
    double* dwork4, double* dwork5, double* dwork6, double* mergedUpper, double* dwork7,
    double* mergedLower, double* dualLower, double* dualUpper, double* dwork8, double* stepScale,
    double* scaleFactor, double* colValue, int* colRecord, int* rowType, int* colStart, int* colBeg,
    int* colEnd, int* status, int* queue, int* queueMark, int* changedCols, int* colMark,
    int* iwork1, int* elimList, int* colType, int* colCount, int* rowIndex, int* colIndex,
    int* elimCount, int* statusCode, double* objConst, double bigBound, int* removedRows,
    int passMask, int presolveMode, int scalingFlag, PresolveParams* params) {
  *elimCount = 0;
  *statusCode = 0;
  if (params == nullptr) {
    *statusCode = PRESOLVE_STATUS_NO_BLOCK_OR_SPACE;
    return;
  }
  ProblemArrays p = presolve::bindProblemArrays(
      params, m, n, colFileCapacity, colIndexCapacity, cost, rowShift, lower, upper, dwork1, dwork2,
      dwork3, dwork4, dwork5, dwork6, mergedUpper, dwork7, mergedLower, dualLower, dualUpper,
      dwork8, stepScale, scaleFactor, colValue, colRecord, rowType, colStart, colBeg, colEnd,
      status, queue, queueMark, changedCols, colMark, iwork1, elimList, colType, colCount, rowIndex,
      colIndex, elimCount, statusCode, objConst, removedRows);
  presolve::runPresolve(p, nonzeros, bigBound, passMask, presolveMode, scalingFlag);
}

extern "C" PRESOLVE_API void ifpres_cc(
    int* m, int* n, int* nonzeros, int* colFileCapacity, int* colIndexCapacity, double* cost,
    double* rowShift, double* lower, double* upper, double* dwork1, double* dwork2, double* dwork3,
    double* dwork4, double* dwork5, double* dwork6, double* mergedUpper, double* dwork7,
    double* mergedLower, double* dualLower, double* dualUpper, double* dwork8, double* stepScale,
    double* scaleFactor, double* colValue, int* colRecord, int* rowType, int* colStart, int* colBeg,
    int* colEnd, int* status, int* queue, int* queueMark, int* changedCols, int* colMark,
    int* iwork1, int* elimList, int* colType, int* colCount, int* rowIndex, int* colIndex,
    int* elimCount, int* statusCode, double* objConst, double* bigBound, int* removedRows,
    int* passMask, int* presolveMode, int* scalingFlag, PresolveMessageCallback messageCallback) {
  // The scalars read by value must be there; without them nothing can run.
  if (m == nullptr || n == nullptr || colFileCapacity == nullptr || colIndexCapacity == nullptr ||
      bigBound == nullptr || passMask == nullptr || presolveMode == nullptr ||
      scalingFlag == nullptr) {
    if (elimCount != nullptr) *elimCount = 0;
    if (statusCode != nullptr) *statusCode = PRESOLVE_STATUS_NO_BLOCK_OR_SPACE;
    return;
  }
  PresolveParams params{};
  params.printLevel = 0;
  params.messageCallback = messageCallback;
  presolveDriver(*m, *n, nonzeros, *colFileCapacity, *colIndexCapacity, cost, rowShift, lower,
                 upper, dwork1, dwork2, dwork3, dwork4, dwork5, dwork6, mergedUpper, dwork7,
                 mergedLower, dualLower, dualUpper, dwork8, stepScale, scaleFactor, colValue,
                 colRecord, rowType, colStart, colBeg, colEnd, status, queue, queueMark,
                 changedCols, colMark, iwork1, elimList, colType, colCount, rowIndex, colIndex,
                 elimCount, statusCode, objConst, *bigBound, removedRows, *passMask, *presolveMode,
                 *scalingFlag, &params);
}
