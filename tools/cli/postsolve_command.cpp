// `presolve postsolve STATE SOLUTION -o OUT [--original FILE] [--json]
//  [--basis FILE] [--basis-out FILE]`.
#include "tools/cli/postsolve_command.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "tools/toolkit/checker.h"
#include "tools/toolkit/command_line.h"
#include "tools/toolkit/model_io.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/postsolve_file.h"
#include "tools/toolkit/postsolve_state.h"
#include "tools/toolkit/solution_io.h"

namespace presolve::cli {
namespace {

using toolkit::LpSolution;
using toolkit::SolutionModel;

struct Options {
  std::string state, solution, output, original, basis, basisOut;
  bool json = false;
};

// Parses and checks the words; exits 0 after --help, 2 on a usage error.
Options parse(int argc, char** argv) {
  Options o;
  CLI::App app(
      "Maps SOLUTION, a solution of the reduced LP written by `presolve MODEL -o REDUCED "
      "--postsolve-file STATE`, back onto MODEL and writes it to OUT in the same format: "
      "HiGHS's solution file (highs --solution_file), GLPK's (glpsol --write) or `name value` "
      "lines (primal only; an optional `objective VALUE` line).  Duals, reduced costs and the "
      "basis are written where SOLUTION had them.",
      "presolve postsolve");
  app.add_option("STATE", o.state, "the postsolve file (- reads standard input)")->required();
  app.add_option("SOLUTION", o.solution, "the solution of the reduced LP (- reads standard input)")
      ->required();
  app.add_option("-o", o.output, "the solution of the original")->required()->type_name("OUT");
  app.add_option("--original", o.original,
                 "check the solution on MODEL (FILE must be it) and report")
      ->type_name("FILE");
  app.add_flag("--json", o.json, "the report as one JSON object on standard output");
  app.add_option("--basis", o.basis,
                 "an MPS basis file of the reduced LP (replaces SOLUTION's basis)")
      ->type_name("FILE");
  app.add_option("--basis-out", o.basisOut, "write the original's basis as an MPS basis file")
      ->type_name("FILE");
  app.footer(
      "Exit codes: 0 done (and verified with --original), 1 checked and not verified\n"
      "(without --original: the solver's status is not optimal), 2 usage, 3 an error\n"
      "(unreadable or mismatched files).\n");
  toolkit::parseCommandLine(app, argc, argv, [&o]() {
    if (o.state == "-" && o.solution == "-")
      throw toolkit::UsageError("- (standard input) can be read only once");
    // Standard output carries the report.
    if (o.output == "-" || o.basisOut == "-")
      throw toolkit::UsageError(
          "-o and --basis-out need a file name (the report goes to standard "
          "output)");
  });
  return o;
}

// Everything on standard input (STATE or SOLUTION given as -).
std::string standardInput() {
  std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  if (std::cin.bad()) throw std::runtime_error("standard input: cannot read");
  return bytes;
}

// Folds the split-off rows back into their ranged rows: the dual is the sum
// of the two parts' (at most one is nonzero), and the row is basic when
// both parts are.
void foldSplitRows(const toolkit::PostsolveFileHeader& h, LpSolution& s) {
  const size_t m = h.reducedRowNames.size();
  for (size_t k = 0; k < h.splitRows.size(); ++k) {
    const size_t r = static_cast<size_t>(h.splitRows[k]);
    s.rowDual[r] += s.rowDual[m + k];
    if (!s.rowBasic.empty()) s.rowBasic[r] = s.rowBasic[r] && s.rowBasic[m + k] ? 1 : 0;
  }
  s.rowDual.resize(m);
  s.rowActivity.resize(m);
  if (!s.rowBasic.empty()) s.rowBasic.resize(m);
}

// With the sparser in the mask the state keeps the original's matrix and
// costs (the row duals are recomputed from the basis, which may not be
// optimal on the original): with the header's bounds that is the original
// LP, on which the solution is then checked even without --original.
bool keptOriginal(const toolkit::PostsolveFile& state, toolkit::LinearProgram& lp) {
  const toolkit::PostsolveState* s = toolkit::PostsolveStateAccess::state(state.postsolver);
  if (s == nullptr || !s->recomputeDuals) return false;
  const toolkit::PostsolveFileHeader& h = state.header;
  lp = toolkit::LinearProgram();
  lp.name = h.problem;
  lp.numRows = h.originalRows;
  lp.numCols = h.originalCols;
  lp.colStart = s->original.colStart;
  lp.rowIndex = s->original.rowIndex;
  lp.value = s->original.value;
  lp.cost = h.originalCost;
  lp.objOffset = h.originalOffset;
  lp.maximize = h.maximize;
  lp.colLower = h.originalColLower;
  lp.colUpper = h.originalColUpper;
  lp.rowLower = h.originalRowLower;
  lp.rowUpper = h.originalRowUpper;
  lp.colNames = h.originalColNames;
  lp.rowNames = h.originalRowNames;
  return true;
}

int run(const Options& o) {
  const toolkit::PostsolveFile state =
      o.state == "-" ? toolkit::decodePostsolveFile(standardInput(), "standard input")
                     : toolkit::readPostsolveFile(o.state);
  const toolkit::PostsolveFileHeader& h = state.header;
  // The original first: a wrong one is refused before anything is written.
  toolkit::LinearProgram original;
  if (!o.original.empty()) {
    original = toolkit::readModelFile(o.original);
    if (toolkit::fingerprint(original) != h.originalFingerprint)
      throw std::runtime_error(o.original + " is not the model " + o.state +
                               " was written for (its fingerprint differs)");
  }
  toolkit::SolutionRead read =
      o.solution == "-" ? toolkit::readSolution(standardInput(), "standard input",
                                                toolkit::reducedSolutionModel(h))
                        : toolkit::readSolutionFile(o.solution, toolkit::reducedSolutionModel(h));
  if (!o.basis.empty()) {
    toolkit::readBasisFile(o.basis, toolkit::reducedSolutionModel(h), read.solution.colBasic,
                           read.solution.rowBasic);
    read.hasBasis = true;
  }
  foldSplitRows(h, read.solution);
  if (!o.basisOut.empty() && !read.hasBasis)
    throw std::runtime_error("--basis-out needs a basis: " + o.solution +
                             " has none and no --basis was given");
  toolkit::RecoveryNotes notes;
  const LpSolution solution = state.postsolver.recover(read.solution, &notes);
  const bool recomputes = state.postsolver.recomputesDuals();
  if (o.original.empty()) keptOriginal(state, original);
  double objective = h.originalOffset;
  for (size_t j = 0; j < h.originalCost.size(); ++j)
    objective += h.originalCost[j] * solution.colValue[j];
  const double reported = h.maximize ? -objective : objective;
  const SolutionModel outModel = toolkit::originalSolutionModel(h);
  toolkit::writeSolutionFile(o.output, read.format, outModel, solution, reported, read.hasDuals,
                             read.hasBasis, read.status);
  if (!o.basisOut.empty()) toolkit::writeBasisFile(o.basisOut, outModel, solution, h.problem);

  nlohmann::json report;
  report["problem"] = h.problem;
  report["file"] = o.original.empty() ? nlohmann::json(nullptr) : nlohmann::json(o.original);
  report["format"] = toolkit::solutionFormatName(read.format);
  report["rows"] = h.originalRows;
  report["cols"] = h.originalCols;
  report["reduced_rows"] = h.reducedRows;
  report["reduced_cols"] = h.reducedCols;
  report["duals"] = read.hasDuals;
  report["basis"] = read.hasBasis;
  report["objective"] = reported;
  if (read.hasObjective) report["reduced_objective"] = read.objective;
  report["output"] = o.output;
  // An infeasible, unbounded or stopped solve of the reduced LP gives values
  // that are no answer for the original: said, and not exit 0 unless the
  // check on the original verifies them.
  const bool solverOptimal = toolkit::statusIsOptimal(read.format, read.status);
  report["solver_status"] =
      read.status.empty() ? nlohmann::json(nullptr) : nlohmann::json(read.status);
  report["solver_optimal"] = solverOptimal;
  int exitCode = solverOptimal ? 0 : 1;
  report["duals_recomputed"] =
      recomputes && read.hasDuals ? nlohmann::json(notes.dualsRecomputed) : nlohmann::json(nullptr);
  const bool checkable = !o.original.empty() || original.numCols > 0 || original.numRows > 0;
  if (checkable) {
    toolkit::LpSolution checked = solution;
    if (!read.hasBasis) {
      checked.colBasic.clear();
      checked.rowBasic.clear();
    }
    const toolkit::CheckReport check = toolkit::checkSolution(original, checked, false);
    // Primal-only input: only the primal side can be verified.
    const bool verified = read.hasDuals
                              ? toolkit::isOptimalWithinTolerance(check)
                              : check.primalInfeasibility <= toolkit::kOptimalityTolerance;
    report["primal_infeasibility"] = check.primalInfeasibility;
    report["dual_infeasibility"] =
        read.hasDuals ? nlohmann::json(check.dualInfeasibility) : nlohmann::json(nullptr);
    report["complementarity"] =
        read.hasDuals ? nlohmann::json(check.complementarity) : nlohmann::json(nullptr);
    report["basic_count"] =
        read.hasBasis ? nlohmann::json(check.basicCount) : nlohmann::json(nullptr);
    report["verified"] = verified;
    exitCode = verified ? 0 : 1;
  }
  if (o.json) {
    std::printf("%s\n", report.dump().c_str());
  } else {
    std::printf("Problem %s\n", h.problem.c_str());
    std::printf("  %s solution of the reduced LP (%d rows, %d columns)%s\n",
                toolkit::solutionFormatName(read.format), h.reducedRows, h.reducedCols,
                read.hasDuals ? (read.hasBasis ? " with duals and basis" : " with duals")
                              : ", primal only");
    if (!solverOptimal)
      std::printf("  solver status %s: not an optimal solution of the reduced LP\n",
                  read.status.c_str());
    std::printf("  objective           %.12g\n", reported);
    std::printf("  solution of the original (%d rows, %d columns) written to %s\n", h.originalRows,
                h.originalCols, o.output.c_str());
    if (!o.basisOut.empty()) std::printf("  basis written to %s\n", o.basisOut.c_str());
    if (recomputes && read.hasDuals)
      std::printf("  row duals %s\n",
                  notes.dualsRecomputed
                      ? "recomputed from the basis on the original (the sparser was in the mask)"
                      : ("not recomputed from the basis: " + notes.dualsNote).c_str());
    if (report.contains("verified")) {
      if (read.hasDuals)
        std::printf(
            "  on the original: primal infeasibility %.2e, dual infeasibility %.2e, "
            "complementarity %.2e (relative)\n",
            report["primal_infeasibility"].get<double>(),
            report["dual_infeasibility"].get<double>(), report["complementarity"].get<double>());
      else
        std::printf("  on the original: primal infeasibility %.2e (relative; no duals given)\n",
                    report["primal_infeasibility"].get<double>());
      std::printf("  verified: %s\n", report["verified"].get<bool>() ? "yes" : "no");
    }
  }
  return exitCode;
}

}  // namespace

int runPostsolveCommand(int argc, char** argv) {
  const Options o = parse(argc, argv);
  try {
    return run(o);
  } catch (const std::exception& e) {
    if (o.json) {
      nlohmann::json error;
      error["file"] = o.solution;
      error["error"] = e.what();
      std::printf("%s\n", error.dump().c_str());
    }
    std::fprintf(stderr, "presolve postsolve: %s\n", e.what());
    return 3;
  }
}

namespace {

// Solutions come back by name: a reduced model whose names repeat would
// give a solution that cannot be matched (solvers rename such items), so it
// is refused before anything is written.
void requireUniqueNames(const toolkit::LinearProgram& lp, const std::string& output) {
  const auto check = [&](int count, auto name, const char* kind) {
    std::unordered_set<std::string> seen;
    for (int k = 0; k < count; ++k)
      if (!seen.insert(name(k)).second)
        throw std::runtime_error(output + ": the reduced model has two " + kind + "s named " +
                                 name(k) +
                                 "; names must be unique for presolve postsolve to match a "
                                 "solution (rename them in the model)");
  };
  check(
      lp.numCols, [&](int j) { return lp.colName(j); }, "column");
  check(
      lp.numRows, [&](int r) { return lp.rowName(r); }, "row");
}

}  // namespace

void writeReducedOutput(const toolkit::LinearProgram& original,
                        const toolkit::PresolveOutcome& outcome, const std::string& output,
                        const std::string& stateFile) {
  // LP format writes a ranged row as two; the postsolve file says which.
  toolkit::SplitRows split;
  if (!stateFile.empty()) requireUniqueNames(outcome.reduced, output);
  if (toolkit::isLpFormatPath(output)) {
    std::vector<toolkit::LpSplitRow> rows;
    toolkit::writeLpFile(outcome.reduced, output, &rows);
    for (const toolkit::LpSplitRow& row : rows) {
      split.rows.push_back(row.row);
      split.names.push_back(row.upperName);
    }
  } else {
    toolkit::writeMpsFile(outcome.reduced, output);
  }
  if (stateFile.empty()) return;
  try {
    toolkit::writePostsolveFile(stateFile, original, outcome, split);
  } catch (...) {
    // A reduced LP without the state that maps its solution back is of no
    // use and would be taken for the output of a run that succeeded.
    std::remove(output.c_str());
    throw;
  }
}

}  // namespace presolve::cli
