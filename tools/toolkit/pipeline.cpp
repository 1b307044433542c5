// Pipeline: presolve, solve, postsolve, check, reference; reports.
#include "tools/toolkit/pipeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "tools/toolkit/json_report.h"

namespace presolve::toolkit {
namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Reported objective in the file's sense.
double reported(const LinearProgram& lp, double minimisationObjective) {
  return lp.maximize ? -minimisationObjective : minimisationObjective;
}

// Reports `claimed` (infeasible or unbounded) only where Clp on the original
// confirms it with its evidence (a verified Farkas certificate; a point the
// checker accepts and a verified ray); otherwise an error that names the
// disagreement.  `who` says where the claim came from.
void settleOnOriginal(PipelineReport& report, const SolveResult& direct, SolveStatus claimed,
                      const std::string& who) {
  if (direct.status == claimed) {
    report.status = solveStatusText(claimed);
    return;
  }
  report.status = "error";
  switch (direct.status) {
    case SolveStatus::kOptimal:
      report.error = who +
                     ", but Clp solves the original to a confirmed optimum (a point the checker "
                     "accepts): presolve is wrong";
      break;
    case SolveStatus::kUnbounded:
      report.error = who +
                     ", but the original is unbounded (Clp finds a point the checker "
                     "accepts and a verified ray): presolve is wrong";
      break;
    case SolveStatus::kInfeasible:
      report.error = who +
                     ", but the original is infeasible (a verified Farkas certificate): presolve "
                     "is wrong";
      break;
    default:
      // An undecided original: say so, with what was tried.
      report.error =
          direct.detail.rfind("could not decide", 0) == 0
              ? direct.detail + " [" + who + "]"
              : "could not decide (" + who + "; Clp on the original: " + direct.detail + ")";
  }
}

}  // namespace

PipelineReport runPipeline(const LinearProgram& lp, const PresolveSettings& settings,
                           const PipelineOptions& options, PresolveOutcome* keep) {
  PipelineReport report;
  report.problem = lp.name;
  report.rows = lp.numRows;
  report.cols = lp.numCols;
  report.nnz = lp.numNonzeros();
  const auto stage = [&options](const char* what) {
    if (options.onStage) options.onStage(what);
  };

  SolveResult reference;
  bool referenceSolved = false;
  if (options.solve && options.referenceSolve) {
    stage("reference solve of the original with Clp");
    reference = solveWithClp(lp);
    referenceSolved = true;
    report.referenceStatus = solveStatusText(reference.status);
    report.referenceSeconds = reference.seconds;
    report.referenceDetail = reference.detail;
    if (reference.status == SolveStatus::kOptimal) {
      report.referenceObjective = reported(lp, reference.objective);
      report.referenceCheck = checkSolution(lp, reference.solution, false);
      report.referenceChecked = true;
      report.referenceVerified = isOptimalWithinTolerance(report.referenceCheck);
    }
  }

  // Clp on the original, solved once when a verdict needs confirming.
  auto solvedOriginal = [&]() -> const SolveResult& {
    if (!referenceSolved) {
      stage("solve of the original with Clp, to confirm the verdict");
      reference = solveWithClp(lp);
      referenceSolved = true;
    }
    return reference;
  };

  PresolveOutcome outcome;
  stage("presolve");
  try {
    outcome = presolveProblem(lp, settings);
  } catch (const std::exception& e) {
    report.error = e.what();
    report.statusSource = "presolve";
    return report;
  }
  report.presolveStatus = outcome.status;
  report.presolveSeconds = outcome.presolveSeconds;
  report.presolveBytes = outcome.arrayBytes;
  if (outcome.hasReducedProblem()) {
    report.hasReduced = true;
    report.reducedRows = outcome.reduced.numRows;
    report.reducedCols = outcome.reduced.numCols;
    report.reducedNnz = outcome.reduced.numNonzeros();
  }
  if (options.solve) {
    report.statusSource = "presolve";
    switch (outcome.status) {
      case PRESOLVE_STATUS_DONE:
      case PRESOLVE_STATUS_EMPTY: {
        report.statusSource = "solver";
        stage("solve of the reduced LP with Clp");
        // As Clp solves the model behind its own presolve: the dual simplex
        // on tightened column bounds (ClpOptions::tightenBounds).
        ClpOptions clpOptions;
        clpOptions.tightenBounds = true;
        const SolveResult reduced = solveWithClp(outcome.reduced, clpOptions);
        report.solveSeconds = reduced.seconds;
        report.solveIterations = reduced.iterations;
        report.status = solveStatusText(reduced.status);
        if (reduced.status == SolveStatus::kError) {
          report.error = reduced.detail;
          break;
        }
        if (reduced.status != SolveStatus::kOptimal) {
          // The reduced LP's verdict holds for the original only if
          // presolve kept it: confirm it there.
          const SolveResult& direct = solvedOriginal();
          settleOnOriginal(report, direct, reduced.status,
                           std::string("the reduced LP is ") + solveStatusText(reduced.status));
          break;
        }
        try {
          stage("postsolve and check on the original");
          const auto start = std::chrono::steady_clock::now();
          RecoveryNotes notes;
          LpSolution original = outcome.postsolver.recover(reduced.solution, &notes);
          report.postsolveSeconds = secondsSince(start);
          // With the sparser the duals come from the basis; where that basis
          // is not optimal on the original (or the duals could not be
          // solved for), Clp continues from it on the original.
          const bool mayClean = outcome.postsolver.recomputesDuals();
          report.check = checkSolution(lp, original, options.measureWarmStart && !mayClean);
          if (mayClean) {
            report.dualsChecked = true;
            report.dualsRecomputed = notes.dualsRecomputed;
            report.dualsNote = notes.dualsNote;
            // Where the recomputed duals show the basis not optimal on the
            // original, postsolve's own duals may still be right (the
            // sparser changed no row whose dual counts); where neither
            // checks out on the original, Clp continues from the basis.
            bool optimal = isOptimalWithinTolerance(report.check);
            if (notes.dualsRecomputed && !optimal) {
              LpSolution withPostsolveDuals = original;
              withPostsolveDuals.rowDual = notes.postsolveRowDual;
              withPostsolveDuals.reducedCost = notes.postsolveReducedCost;
              if (isOptimalWithinTolerance(checkSolution(lp, withPostsolveDuals, false))) {
                original = std::move(withPostsolveDuals);
                optimal = true;
                report.dualsRecomputed = false;
                report.dualsNote =
                    "the basis is not optimal on the original; postsolve's own duals are kept";
              }
            }
            if (!optimal && report.check.primalInfeasibility <= kOptimalityTolerance) {
              stage("cleanup on the original from the postsolved basis");
              const SolveResult cleanup = solveFromBasisWithClp(lp, original);
              report.cleanupIterations = cleanup.iterations;
              report.cleanupSeconds = cleanup.seconds;
              if (cleanup.status == SolveStatus::kOptimal) {
                original = cleanup.solution;
              } else {
                report.status = "error";
                report.error = std::string(
                                   "the cleanup on the original from the postsolved basis "
                                   "ended ") +
                               solveStatusText(cleanup.status) + " (" + cleanup.detail + ")";
              }
            }
            report.check = checkSolution(lp, original, options.measureWarmStart);
          }
          report.checked = true;
          report.objective = reported(lp, report.check.objective);
          // A point that violates the original problem is no optimum of it,
          // whatever the solver said of the reduced one.  Nor is a point of
          // an original that Clp, solving it directly, finds infeasible: such
          // a point satisfies it only within the tolerances (presolve dropped
          // a row dependent within its tolerance, say).
          if (referenceSolved && reference.status == SolveStatus::kInfeasible &&
              report.status == "optimal") {
            report.status = "error";
            char text[160];
            std::snprintf(text, sizeof text,
                          "Clp finds the original infeasible; the recovered point satisfies it "
                          "only within %.2e (relative)",
                          report.check.primalInfeasibility);
            report.error = text;
          } else if (referenceSolved && reference.status == SolveStatus::kUnbounded &&
                     report.status == "optimal") {
            // Clp's "unbounded" comes with a feasible point and a ray that
            // both check out on the original: the reduced LP's optimum is
            // none of the original's.
            report.status = "error";
            report.error =
                "the reduced LP has an optimum, but Clp finds the original unbounded (a point "
                "the checker accepts and a verified ray): presolve is wrong";
          } else if (report.check.primalInfeasibility > kOptimalityTolerance) {
            report.status = "error";
            char text[96];
            std::snprintf(text, sizeof text,
                          "the recovered point violates the original problem by %.2e",
                          report.check.primalInfeasibility);
            report.error = text;
          }
        } catch (const std::exception& e) {
          report.status = "error";
          report.error = std::string("postsolve: ") + e.what();
        }
        break;
      }
      case PRESOLVE_STATUS_DUAL_INFEASIBLE: {
        // No dual solution exists: the original is unbounded if it has a
        // feasible point, else infeasible.  Clp on the original tells which,
        // each with its evidence; an optimum it finds contradicts presolve.
        report.statusSource = "presolve and solver";
        const SolveResult& direct = solvedOriginal();
        if (direct.status == SolveStatus::kInfeasible || direct.status == SolveStatus::kUnbounded) {
          report.status = solveStatusText(direct.status);
        } else {
          settleOnOriginal(report, direct, SolveStatus::kUnbounded,
                           "presolve found no dual solution");
        }
        break;
      }
      case PRESOLVE_STATUS_PRIMAL_INFEASIBLE: {
        // Confirmed on the original with a Farkas certificate; a feasible
        // point there means presolve was wrong.
        report.statusSource = "presolve and solver";
        settleOnOriginal(report, solvedOriginal(), SolveStatus::kInfeasible,
                         "presolve found the model primal infeasible");
        break;
      }
      default:
        report.status = "error";
        report.error = std::string("presolve ended with ") + presolveStatusText(outcome.status);
    }
    report.verified =
        report.status == "optimal" && report.checked && isOptimalWithinTolerance(report.check) &&
        (!options.referenceSolve || objectivesAgree(report.objective, report.referenceObjective));
  }
  if (keep != nullptr) *keep = std::move(outcome);
  return report;
}

std::string toJson(const PipelineReport& r, bool solve) { return jsonLine(toJsonObject(r, solve)); }

std::string toText(const PipelineReport& r, bool solve) {
  char line[256];
  std::string out;
  auto add = [&out, &line]() { out += line; };
  std::snprintf(line, sizeof(line), "Problem %s\n", r.problem.c_str());
  add();
  std::snprintf(line, sizeof(line), "  %-10s %10s %10s\n", "", "original", "reduced");
  add();
  auto reducedText = [&r](long value) { return r.hasReduced ? std::to_string(value) : "-"; };
  std::snprintf(line, sizeof(line), "  %-10s %10d %10s\n", "rows", r.rows,
                reducedText(r.reducedRows).c_str());
  add();
  std::snprintf(line, sizeof(line), "  %-10s %10d %10s\n", "columns", r.cols,
                reducedText(r.reducedCols).c_str());
  add();
  std::snprintf(line, sizeof(line), "  %-10s %10ld %10s\n", "nonzeros", r.nnz,
                reducedText(r.reducedNnz).c_str());
  add();
  std::snprintf(line, sizeof(line), "  presolve status %d (%s), %.3f s\n", r.presolveStatus,
                presolveStatusText(r.presolveStatus), r.presolveSeconds);
  add();
  if (!solve) return out;
  std::snprintf(line, sizeof(line), "  status %s (from the %s)\n", r.status.c_str(),
                r.statusSource.c_str());
  add();
  if (!r.error.empty()) {
    out += "  error: " + r.error + "\n";
  }
  std::snprintf(line, sizeof(line), "  objective           %.12g\n", r.objective);
  add();
  std::snprintf(line, sizeof(line), "  reference objective %.12g (Clp on the original: %s)\n",
                r.referenceObjective, r.referenceStatus.c_str());
  add();
  if (r.referenceStatus != "optimal" && !r.referenceDetail.empty())
    out += "  Clp on the original: " + r.referenceDetail + "\n";
  std::snprintf(line, sizeof(line),
                "  solve %.3f s (%d iterations), postsolve %.3f s, reference %.3f s\n",
                r.solveSeconds, r.solveIterations, r.postsolveSeconds, r.referenceSeconds);
  add();
  if (r.checked) {
    std::snprintf(line, sizeof(line),
                  "  on the original: primal infeasibility %.2e, dual infeasibility %.2e, "
                  "complementarity %.2e (relative)\n",
                  r.check.primalInfeasibility, r.check.dualInfeasibility, r.check.complementarity);
    add();
    std::snprintf(line, sizeof(line), "  basic items %d, warm-start iterations %d\n",
                  r.check.basicCount, r.check.warmStartIterations);
    add();
  }
  if (r.dualsChecked) {
    out += r.dualsRecomputed ? "  row duals recomputed from the basis on the original\n"
                             : "  row duals not recomputed from the basis: " + r.dualsNote + "\n";
  }
  if (r.cleanupIterations >= 0) {
    std::snprintf(line, sizeof(line),
                  "  cleanup on the original from the postsolved basis: %d iterations, %.3f s\n",
                  r.cleanupIterations, r.cleanupSeconds);
    add();
  }
  if (r.referenceChecked) {
    std::snprintf(line, sizeof(line),
                  "  reference on the original: primal infeasibility %.2e, dual infeasibility "
                  "%.2e, complementarity %.2e (relative), within tolerance: %s\n",
                  r.referenceCheck.primalInfeasibility, r.referenceCheck.dualInfeasibility,
                  r.referenceCheck.complementarity, r.referenceVerified ? "yes" : "no");
    add();
  }
  std::snprintf(line, sizeof(line), "  verified: %s\n", r.verified ? "yes" : "no");
  add();
  return out;
}

}  // namespace presolve::toolkit
