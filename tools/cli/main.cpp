// The presolve command-line program: presolves MPS models with the library,
// or runs the whole pipeline (presolve, Clp, postsolve, check) on them.
//
// Exit codes: 0 every model done (with solve: verified, or its infeasibility
// or unboundedness confirmed on the original); 1 a model ran but did not end
// so (not verified, an error of the pipeline, nothing to write for -o);
// 2 usage; 3 a model could not be read or an output could not be written.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/cli/bisect_command.h"
#include "tools/cli/model_input.h"
#include "tools/cli/postsolve_command.h"
#include "tools/cli/progress.h"
#include "tools/cli/report_command.h"
#include "tools/toolkit/command_line.h"
#include "tools/toolkit/json_report.h"
#include "tools/toolkit/pipeline.h"

namespace {

using presolve::toolkit::Json;
using presolve::toolkit::LinearProgram;
using presolve::toolkit::PipelineOptions;
using presolve::toolkit::PipelineReport;
using presolve::toolkit::PresolveOutcome;
using presolve::toolkit::PresolveSettings;
using presolve::toolkit::UsageError;

// These codes go through worse() in main, which folds the results of all models into one exit
// code. Usage errors end the program inside parse and do not reach it.
constexpr int kExitDone = 0;
constexpr int kExitNotVerified = 1;
constexpr int kExitError = 3;

// Filled by parse and then kept in place by main: the message callback stored in settings holds a
// reference to this same object, so it must outlive the pipeline runs.
struct CommandLine {
  bool solve = false;
  bool json = false;
  bool quiet = false;
  bool noReference = false;
  bool version = false;
  std::string output;
  // The number itself is in settings.bigBound; the text is kept so that the warning can quote the
  // option as it was typed.
  std::string bigBoundText;  // --big-bound as given, empty when not given
  std::string postsolveFile;
  std::vector<std::string> files;
  PresolveSettings settings;
  presolve::cli::ReportOptions report;
};

// Parses and checks the words; exits 0 after --help or --version, 2 on a
// usage error.
CommandLine parse(int argc, char** argv) {
  CommandLine cl;
  presolve::toolkit::PresolveOptionValues values;
  // The subcommand has its own positional list, so names after solve land here and are joined to
  // cl.files once parsing is over.
  std::vector<std::string> solveFiles;
  CLI::App app(
      "Presolves linear programs (MPS or LP files, plain or gzip; - reads standard input) with the "
      "library and prints its lines and a summary.",
      "presolve");
  app.add_option("files", cl.files, "models to presolve")->type_name("FILE");
  CLI::App* solve = app.add_subcommand(
      "solve",
      "presolve, solve the reduced LP with Clp, postsolve, check the solution on the original "
      "and compare with Clp on the original; exit 0 when verified, 1 when not");
  // Lets CLI11 hand an option that solve does not know to the parent, so `presolve solve --json
  // m.mps` works without declaring each option twice.
  solve->fallthrough();
  solve->footer("Every option of presolve --help applies, before or after solve.");
  solve->add_option("files", solveFiles, "models to solve")->type_name("FILE");
  app.add_flag("--json", cl.json,
               "one JSON object per model on standard output (library lines go to standard "
               "error)");
  app.add_flag("--quiet", cl.quiet, "do not print the library's lines nor progress");
  app.add_flag("--no-reference", cl.noReference, "(solve) do not solve the original directly");
  app.add_option("-o", cl.output,
                 "write the reduced LP in the original's units, as MPS or as LP by the name "
                 "(one input file only; OUT.mps.gz is compressed)")
      ->type_name("OUT.mps")
      ->check(presolve::toolkit::nonEmptyValue());
  app.add_option("--postsolve-file", cl.postsolveFile,
                 "with -o: also write what `presolve postsolve` needs")
      ->type_name("STATE")
      ->check(presolve::toolkit::nonEmptyValue());
  app.add_option("--report", cl.report.reportPath,
                 "the reduction report: OUT.json as JSON, other names as CSV, - as a table on "
                 "standard output")
      ->type_name("OUT")
      ->check(presolve::toolkit::nonEmptyValue());
  app.add_option("--explain", cl.report.explainName, "what presolve did to the row or column NAME")
      ->type_name("NAME")
      ->check(presolve::toolkit::nonEmptyValue());
  // -1 means no limit and goes into the settings unchanged when the option is absent.
  int maxReductions = -1;
  CLI::Option* maxReductionsOption =
      app.add_option("--max-reductions", maxReductions,
                     "stop presolve after K reductions (entries of the elimination stack)")
          ->type_name("K");
  app.add_flag("--version", cl.version, "print the library's version and build date");
  presolve::toolkit::addPresolveOptions(app, values);
  app.footer(presolve::toolkit::passHelp() +
             "Exit codes: 0 done (solve: every model verified, or its infeasibility or\n"
             "unboundedness confirmed on the original), 1 a model ran but is not verified or\n"
             "left nothing to write, 2 usage, 3 a model could not be read or an output not\n"
             "written.\n");
  presolve::toolkit::parseCommandLine(app, argc, argv, [&]() {
    // Comes before the checks, so that --version works without an input file.
    if (cl.version) {
      std::printf("presolve %s (library built %s)\n", presolve_version, presolve_build_date);
      std::exit(0);
    }
    cl.solve = solve->parsed();
    // Must precede the checks that count files. Names before solve stay first: `a.mps solve b.mps`
    // runs a.mps, then b.mps.
    cl.files.insert(cl.files.end(), solveFiles.begin(), solveFiles.end());
    // Replaces the whole settings object, so originalUnits and maxReductions have to be set after
    // it or they would be lost.
    cl.settings = presolve::toolkit::presolveSettingsFrom(values);
    cl.bigBoundText = values.bigBound;
    if (cl.files.empty()) throw UsageError("no input file");
    if (!cl.output.empty() && cl.files.size() != 1)
      throw UsageError("-o needs exactly one input file");
    if (!cl.postsolveFile.empty() && cl.output.empty())
      throw UsageError("--postsolve-file needs -o");
    // A reduced LP written for another solver is in the original's units.
    cl.settings.originalUnits = !cl.output.empty();
    // The count tells a typed -1, which is refused, from the default -1, which means no limit.
    if (maxReductionsOption->count() > 0 && maxReductions < 0)
      throw UsageError("--max-reductions must be 0 or more");
    cl.settings.maxReductions = maxReductions;
    if (cl.settings.extendedReductions && maxReductions >= 0)
      throw UsageError("--max-reductions applies without the extended reductions only");
    // Every model's report goes to the same path, so a named file is accepted for a single model
    // only; - may take the tables of several.
    if (!cl.report.reportPath.empty() && cl.report.reportPath != "-" && cl.files.size() != 1)
      throw UsageError("--report needs exactly one input file");
    cl.report.json = cl.json;
    if (cl.noReference && !cl.solve) throw UsageError("--no-reference applies to solve only");
    // The first read uses up standard input, and a second would fail with nothing read. The merged
    // list is searched, so `- solve -` is caught too.
    size_t fromStandardInput = 0;
    for (const std::string& file : cl.files)
      if (file == presolve::cli::kStandardInput) ++fromStandardInput;
    if (fromStandardInput > 1) throw UsageError("- (standard input) can be read only once");
  });
  return cl;
}

// Warns when --big-bound makes finite bounds of `lp` count as infinite:
// the library then presolves another model than the one in the file.
void warnOfBoundsTakenAsInfinite(const LinearProgram& lp, const CommandLine& cl,
                                 const std::string& file) {
  // Without the option no warning is given, whatever bound the settings hold.
  if (cl.bigBoundText.empty()) return;
  // The warning starts at nine tenths of the setting: with bigBound 1e6 the limit is 900000, so
  // bounds of 950000 and -2e6 are counted and 800000 is not.
  const double limit = 0.9 * cl.settings.bigBound;
  long count = 0;
  std::string first;
  // The four calls below share count and first, so their order decides which bound is quoted:
  // column lower bounds come before column upper bounds, and rows come last.
  const auto look = [&](const std::vector<double>& bounds, const std::vector<std::string>& names,
                        const char* kind, const char* side) {
    for (size_t i = 0; i < bounds.size(); ++i) {
      const double b = bounds[i];
      // A bound that is already infinite keeps its meaning under the option, so it is not counted.
      if (!std::isfinite(b) || std::fabs(b) < limit) continue;
      // Only the first hit is put into words; later ones just raise the count. An entry without a
      // name is shown by its index.
      if (count++ == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", b);
        first = std::string(kind) + " " + (i < names.size() ? names[i] : std::to_string(i)) +
                " has " + side + " bound " + text;
      }
    }
  };
  look(lp.colLower, lp.colNames, "column", "lower");
  look(lp.colUpper, lp.colNames, "column", "upper");
  look(lp.rowLower, lp.rowNames, "row", "lower");
  look(lp.rowUpper, lp.rowNames, "row", "upper");
  if (count == 0) return;
  std::fprintf(stderr,
               "presolve: warning: %s: with --big-bound %s, finite bounds of magnitude %g or "
               "more count as infinite: %s (%ld such bounds)\n",
               file.c_str(), cl.bigBoundText.c_str(), limit, first.c_str(), count);
}

}  // namespace

// Hands postsolve and bisect to their own parsers, and otherwise takes each model through reading,
// the pipeline, its report and the optional reduced LP. A model that fails is reported and the
// loop goes on with the next.
int main(int argc, char** argv) {
  // These two words count only in first place. postsolve gets the arguments shifted so that its
  // own name is argv[0], while runBisect takes them whole and shifts them itself.
  if (argc > 1 && std::strcmp(argv[1], "postsolve") == 0)
    return presolve::cli::runPostsolveCommand(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "bisect") == 0) return presolve::cli::runBisect(argc, argv);
  CommandLine cl = parse(argc, argv);
  // Under --json the library's lines leave standard output to the JSON objects.
  FILE* lineStream = cl.json ? stderr : stdout;
  presolve::toolkit::LineClock clock;
  // The clock gets each line even under --quiet, because the passes in the JSON object are built
  // from it.
  cl.settings.onMessage = [&clock, &cl, lineStream](const char* line) {
    clock.add(line);
    if (!cl.quiet) std::fprintf(lineStream, "%s\n", line);
  };
  const size_t count = cl.files.size();
  presolve::cli::Progress progress(!cl.quiet && !cl.json, count);
  PipelineOptions options;
  options.solve = cl.solve;
  options.referenceSolve = !cl.noReference;
  options.onStage = [&progress, &clock](const char* stage) {
    // The library's lines are timed from the moment the presolve call begins.
    if (std::strcmp(stage, "presolve") == 0) clock.start();
    progress.stage(stage);
  };
  int exitCode = kExitDone;
  // Code 3 replaces anything, while 1 replaces only 0: a model not verified and then an unreadable
  // one give 3, and so does the reverse order.
  const auto worse = [&exitCode](int code) {
    // An error outranks a run that is not verified.
    if (code == kExitError || exitCode == kExitDone) exitCode = code;
  };
  for (size_t f = 0; f < count; ++f) {
    const std::string& file = cl.files[f];
    progress.beginModel(f, file);
    LinearProgram lp;
    try {
      lp = presolve::cli::readModel(file);
    } catch (const std::exception& e) {
      // Ends the progress display before the message is printed; the normal path does the same
      // before its report.
      progress.endModel();
      std::fprintf(stderr, "presolve: %s\n", e.what());
      if (cl.json)
        std::printf(
            "%s\n",
            presolve::toolkit::jsonLine(presolve::toolkit::errorObject(file, e.what())).c_str());
      // Pushes this model's output out before the next model starts writing to standard error.
      std::fflush(stdout);
      worse(kExitError);
      continue;
    }
    warnOfBoundsTakenAsInfinite(lp, cl, file);
    // The clock is shared by all models; without this the passes of the second would include the
    // lines of the first.
    clock.clear();
    // Filled by runPipeline and needed after it, by the reduction report and by -o.
    PresolveOutcome outcome;
    const PipelineReport report =
        presolve::toolkit::runPipeline(lp, cl.settings, options, &outcome);
    progress.endModel();
    if (cl.json) {
      Json object = Json{{"file", file}};
      object.update(presolve::toolkit::toJsonObject(report, cl.solve));
      object["passes"] = presolve::toolkit::passEvents(clock.lines());
      // Computed from the passes entry, which must therefore be set first.
      object["pass_totals"] = presolve::toolkit::passTotals(object["passes"]);
      std::printf("%s\n", presolve::toolkit::jsonLine(object).c_str());
    } else {
      std::printf("\n%s", presolve::toolkit::toText(report, cl.solve).c_str());
    }
    // An unwritable report or an unknown --explain name.
    if (presolve::cli::writeReductionOutputs(lp, outcome, cl.report) > 0) worse(kExitError);
    std::fflush(stdout);
    // An error does not end the turn: -o is still tried below. Without solve nothing is verified,
    // so there only an error gives 1.
    if (!report.error.empty()) {
      std::fprintf(stderr, "presolve: %s: %s\n", file.c_str(), report.error.c_str());
      worse(kExitNotVerified);
    } else if (cl.solve && !report.verified && report.status != "infeasible" &&
               report.status != "unbounded") {
      worse(kExitNotVerified);
    }
    if (!cl.output.empty()) {
      // Presolve may end without a reduced problem. That is a result of the run and not a failure
      // to write, hence code 1 and not 3.
      if (!outcome.hasReducedProblem()) {
        std::fprintf(stderr, "presolve: %s: no reduced problem to write (presolve status %d)\n",
                     file.c_str(), report.presolveStatus);
        worse(kExitNotVerified);
        continue;
      }
      try {
        presolve::cli::writeReducedOutput(lp, outcome, cl.output, cl.postsolveFile);
        // Left out under --json, where a plain line would break the sequence of objects.
        if (!cl.json) std::printf("  reduced LP written to %s\n", cl.output.c_str());
      } catch (const std::exception& e) {
        // Covers the reduced LP and the postsolve file alike, and raises the exit code to 3 even
        // if the run itself was verified.
        std::fprintf(stderr, "presolve: %s\n", e.what());
        worse(kExitError);
      }
    }
  }
  return exitCode;
}
