// presolve bisect: runs the pipeline (presolve, Clp, postsolve, check on the
// original) with a reduction limit that halves between a right and a wrong
// result, and prints the reduction after which the result goes wrong.
#include "tools/cli/bisect_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/cli/model_input.h"
#include "tools/toolkit/checker.h"
#include "tools/toolkit/clp_bridge.h"
#include "tools/toolkit/command_line.h"
#include "tools/toolkit/json_report.h"
#include "tools/toolkit/pipeline.h"

namespace presolve::cli {

using presolve::toolkit::LinearProgram;
using presolve::toolkit::PipelineOptions;
using presolve::toolkit::PipelineReport;
using presolve::toolkit::PresolveSettings;

int runBisect(int argc, char** argv) {
  std::string file;
  bool json = false;
  presolve::toolkit::PresolveOptionValues values;
  PresolveSettings settings;
  CLI::App app(
      "Runs `presolve solve` on FILE with at most K reductions, K halving between a right and a "
      "wrong result, and prints the first reduction after which the check on the original "
      "fails.",
      "presolve bisect");
  app.add_option("FILE", file, "the model")->required();
  app.add_flag("--json", json, "the result as one JSON object on standard output");
  presolve::toolkit::addPresolveOptions(app, values);
  app.footer(presolve::toolkit::passHelp() +
             "Exit codes: 0 a first wrong reduction found or none is wrong, 1 the result is "
             "wrong\nwithout any reduction, 2 usage, 3 the model could not be read.\n");
  presolve::toolkit::parseCommandLine(app, argc - 1, argv + 1, [&]() {
    settings = presolve::toolkit::presolveSettingsFrom(values);
    // The runs of a bisection stop at a reduction limit, which the extended
    // reductions do not take: every limited run would fail, and the fault be
    // put before the first reduction.
    if (settings.extendedReductions)
      throw presolve::toolkit::UsageError(
          "bisect runs without the extended reductions only (--preset extended)");
  });
  // An error: on standard error, and under --json as the one object on
  // standard output.
  const auto fail = [&](const std::exception& e) {
    std::fprintf(stderr, "presolve: %s\n", e.what());
    if (json)
      std::printf(
          "%s\n",
          presolve::toolkit::jsonLine(presolve::toolkit::errorObject(file, e.what())).c_str());
    return 3;
  };
  LinearProgram lp;
  try {
    lp = readModel(file);
  } catch (const std::exception& e) {
    return fail(e);
  }
  PipelineOptions options;
  options.referenceSolve = false;  // the checker on the original decides
  options.measureWarmStart = false;
  // The checker's relative measures can accept a point whose objective is
  // far from the optimum (a cost below the solver's dual tolerance after
  // scaling): as in `presolve solve`, an optimum must also agree with Clp's
  // on the original, which is solved once for all runs.
  const presolve::toolkit::SolveResult reference = presolve::toolkit::solveWithClp(lp);
  const bool haveReference = reference.status == presolve::toolkit::SolveStatus::kOptimal;
  const double referenceObjective = lp.maximize ? -reference.objective : reference.objective;
  auto check = [&](const PresolveSettings& s) {
    const PipelineReport r = presolve::toolkit::runPipeline(lp, s, options);
    const bool objectiveWrong =
        r.verified && r.status == "optimal" && haveReference &&
        !presolve::toolkit::objectivesAgree(r.objective, referenceObjective);
    const bool verified = r.verified && !objectiveWrong;
    std::string why = r.error;
    if (objectiveWrong) {
      char text[128];
      std::snprintf(text, sizeof text, "objective %.12g, Clp on the original %.12g", r.objective,
                    referenceObjective);
      why = text;
    }
    std::fprintf(stderr, "  limit %d: %s%s\n", s.maxReductions, verified ? "right" : "wrong",
                 why.empty() ? "" : (" (" + why + ")").c_str());
    return verified || (r.error.empty() && (r.status == "infeasible" || r.status == "unbounded"));
  };
  try {
    const presolve::toolkit::BisectResult result =
        presolve::toolkit::bisectReductions(lp, settings, check);
    if (json)
      std::printf("%s\n", presolve::toolkit::bisectToJson(result).c_str());
    else
      std::printf("%s: %s\n", lp.name.c_str(), result.text.c_str());
    return result.failsWithoutReductions ? 1 : 0;
  } catch (const std::exception& e) {
    return fail(e);
  }
}

}  // namespace presolve::cli
