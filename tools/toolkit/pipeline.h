// The whole pipeline on one model: presolve, Clp on the reduced LP,
// postsolve, the checker on the original, and Clp on the original as the
// reference; plus the JSON line that reports it.
#ifndef PRESOLVE_TOOLS_PIPELINE_H
#define PRESOLVE_TOOLS_PIPELINE_H

#include <cmath>
#include <functional>
#include <string>

#include "tools/toolkit/checker.h"
#include "tools/toolkit/clp_bridge.h"
#include "tools/toolkit/presolve_api.h"

namespace presolve::toolkit {

struct PipelineOptions {
  bool solve = true;             // false: presolve only
  bool referenceSolve = true;    // also solve the original directly
  bool measureWarmStart = true;  // run Clp warm-started from the postsolved basis
  // Called as each stage begins ("presolve", "solve", ...), for progress
  // reports; may be empty.
  std::function<void(const char*)> onStage;
};

struct PipelineReport {
  std::string problem;
  int rows = 0, cols = 0;
  long nnz = 0;
  int presolveStatus = 0;
  bool hasReduced = false;  // presolve left a reduced problem (status 0 or 2)
  int reducedRows = 0, reducedCols = 0;
  long reducedNnz = 0;
  double presolveSeconds = 0.0;
  size_t presolveBytes = 0;  // arrays handed to the library
  // Filled when solving:
  std::string status = "error";  // "optimal", "infeasible", "unbounded" or "error"
  std::string statusSource;      // "presolve" or "solver"
  std::string error;             // what went wrong, when status is "error"
  double objective = NAN;
  std::string referenceStatus = "error";
  double referenceObjective = NAN;
  std::string referenceDetail;  // how Clp reached its verdict on the original
  double solveSeconds = 0.0;
  double referenceSeconds = 0.0;
  double postsolveSeconds = 0.0;
  int solveIterations = 0;
  // With the sparser in the mask: whether postsolve recomputed the row
  // duals from the basis (dualsNote says why not), and the iterations of
  // Clp's cleanup on the original from the postsolved basis (-1: none ran).
  bool dualsChecked = false;
  bool dualsRecomputed = false;
  std::string dualsNote;
  int cleanupIterations = -1;
  double cleanupSeconds = 0.0;
  CheckReport check;
  bool checked = false;
  bool verified = false;
  // Clp's own solution of the original, judged by the same checker.
  CheckReport referenceCheck;
  bool referenceChecked = false;
  bool referenceVerified = false;
};

// Runs the pipeline; never throws for a model the library or Clp rejects:
// such failures end as status "error" with `error` set.
PipelineReport runPipeline(const LinearProgram& lp, const PresolveSettings& settings,
                           const PipelineOptions& options, PresolveOutcome* keep = nullptr);

// One JSON object on one line (no trailing newline).  With `solve` false only
// the presolve fields are written.  json_report.h gives the object itself.
std::string toJson(const PipelineReport& report, bool solve);

// Multi-line human-readable report.
std::string toText(const PipelineReport& report, bool solve);

}  // namespace presolve::toolkit

#endif
