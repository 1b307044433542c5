// The reduction report: turns the record a presolve leaves (status codes,
// the elimination stack, the record slots) into entries a modeller can read,
// by the names of the original rows and columns, and explains a stop for
// infeasibility with numbers that can be checked on the original model.
#ifndef PRESOLVE_TOOLS_REDUCTION_REPORT_H
#define PRESOLVE_TOOLS_REDUCTION_REPORT_H

#include <functional>
#include <string>
#include <vector>

#include "linear_program.h"  // beside this header, in the source tree and installed

namespace presolve::toolkit {

struct PresolveOutcome;
struct PresolveSettings;

// The record of one presolve call as the library left it (0-based copies of
// the library's arrays; items are columns 0..n-1 and rows n..n+m-1).
struct PresolveRecord {
  int n = 0, m = 0;
  int passMask = 0;
  int status = 0;                      // statusCode of the call
  double infBound = 0.9e30;            // bounds at or beyond it are infinite
  std::vector<int> itemStatus;         // n + m
  std::vector<int> elimList;           // items (0-based) in the order of removal
  std::vector<double> lower, upper;    // n + m, record slots of removed items
  std::vector<double> rowShift, cost;  // m, n
  std::vector<int> colRecord;          // n
  std::vector<double> scaleFactor;     // n + m
  std::vector<std::string> messages;   // the library's lines
};

// One removed row or column.
struct ReductionEntry {
  int order = 0;  // 1.. in the order of removal; 0 for items removed at the start
  bool isRow = false;
  int index = 0;  // 0-based original row or column
  std::string name;
  std::string pass;     // "driver", "ROWSNG", "COLSNG", ..., "aggregator", "dependent rows"
  std::string kind;     // short machine word: "fixed", "forcing", "redundant", ...
  std::string action;   // plain words
  std::string partner;  // name of the partner item, or empty
  bool partnerIsRow = false;
  bool hasValue = false;  // a fixed column's value, or a ratio
  double value = 0.0;
};

// A surviving column whose bounds presolve changed (original units).
struct BoundChange {
  int column = 0;
  std::string name;
  double originalLower = 0, originalUpper = 0, lower = 0, upper = 0;
};

struct PassTotals {
  std::string pass;
  int rows = 0, columns = 0, nonzeros = 0;
  double rowShare = 0, columnShare = 0, nonzeroShare = 0;  // of the original sizes
};

// A bound of one column, used in an infeasibility proof: its original bound
// (step = -1) or the bound derived in proof step `step`.
struct ProofBound {
  int column = 0;
  std::string name;
  bool upper = false;  // which side
  double value = 0;
  int step = -1;
};

// One derived bound: from row `row` (original coefficients and bounds) and
// the bounds of its other columns, column `column` has the bound `value`.
struct ProofStep {
  int column = 0;
  std::string name;
  bool upper = false;
  double value = 0;
  int row = 0;
  std::string rowName;
  bool fromRowUpper = false;  // which side of the row gave it
  std::vector<ProofBound> premises;
};

// Why presolve stopped, with a proof on the original data where one was
// found: either a row whose activity bounds miss its bounds (kind "row"), or
// a column whose derived bounds cross (kind "column").
struct StopExplanation {
  bool stopped = false;
  int status = 0;    // 3 dual infeasible, 4 primal infeasible
  std::string pass;  // the pass that stopped ("ROWACT", ...)
  bool itemIsRow = false;
  int item = -1;  // 0-based row or column
  std::string itemName;
  std::string libraryText;  // the library's numbers at the stop
  bool proven = false;
  std::string kind;  // "row", "column" or "unbounded"
  // kind "row": the row's original bounds and the column bounds that give
  // its activity range (terms: coefficient and bound used).
  int row = -1;
  std::string rowName;
  double rowLower = 0, rowUpper = 0;
  bool activityBelow = false;  // max activity < rowLower (else min activity > rowUpper)
  double activity = 0;         // the activity bound that misses
  std::vector<double> coefficients;
  std::vector<ProofBound> terms;
  // kind "column": the two bounds that cross.
  int column = -1;
  std::string columnName;
  ProofBound lowerBound, upperBound;
  // kind "unbounded": the column's cost.
  double cost = 0;
  std::vector<ProofStep> steps;  // the chain, premises before their uses
  std::string text;              // the whole explanation in words
};

struct ReductionReport {
  std::string model;
  int numRows = 0, numCols = 0, numNonzeros = 0;
  int reducedRows = 0, reducedCols = 0;
  std::vector<ReductionEntry> entries;  // removal order; the driver's first
  std::vector<BoundChange> boundChanges;
  std::vector<PassTotals> totals;
  StopExplanation stop;
};

// Builds the report of `outcome`, which must come from presolving
// `original`.  Throws std::invalid_argument when they do not match.
ReductionReport makeReductionReport(const LinearProgram& original, const PresolveOutcome& outcome);

// Searches a proof that `original` is infeasible by bound propagation from
// its own bounds, aiming at the row or column named (0-based, row or column
// after `isRow`; -1: any).  Fills the proof part of `out`; returns whether
// one was found.
bool proveInfeasible(const LinearProgram& original, bool isRow, int item, StopExplanation& out);

std::string reportToJson(const ReductionReport& report);
std::string reportToCsv(const ReductionReport& report);
std::string reportToText(const ReductionReport& report);
// The entry of one row or column, or of a surviving one, in words and JSON.
// Empty when no row or column has that name; a name that is a column's and
// a row's gives both, the column first, one line each.
std::string explainItem(const ReductionReport& report, const LinearProgram& original,
                        const std::string& name, bool json);

// The search for the first reduction after which a result is wrong.
struct BisectResult {
  bool fullRunPasses = false;           // nothing to find: no limit gives a right result
  bool failsWithoutReductions = false;  // wrong already with a limit of 0
  int lastGood = -1;                    // the largest limit found right
  int firstBad = -1;                    // the smallest limit found wrong
  int runs = 0;                         // calls of the check
  // The reductions that the wrong run made beyond the right one (usually
  // one; a reduction that removes several items lists them all).
  std::vector<ReductionEntry> culprits;
  std::string text;
};

// Runs check(settings with maxReductions = K) (true: the result is right)
// for K halving between a right and a wrong limit, starting from the full
// presolve, and names the first reduction after which it fails.
BisectResult bisectReductions(const LinearProgram& lp, const PresolveSettings& settings,
                              const std::function<bool(const PresolveSettings&)>& check);
std::string bisectToJson(const BisectResult& result);

}  // namespace presolve::toolkit

#endif
