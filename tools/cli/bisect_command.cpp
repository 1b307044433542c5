// presolve bisect: runs the pipeline (presolve, Clp, postsolve, check on the
// original) with a reduction limit that halves between a right and a wrong
// result, and prints the reduction after which the result goes wrong.
#include "tools/cli/bisect_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/toolkit/command_line.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/pipeline.h"

namespace presolve::cli {

using presolve::toolkit::LinearProgram;
using presolve::toolkit::PipelineOptions;
using presolve::toolkit::PipelineReport;
using presolve::toolkit::PresolveSettings;

namespace {

const char* const kBisectUsage =
    "usage: presolve bisect FILE [--mask N] [--mode N] [--no-scale] [--big-bound X] [--json]\n"
    "\n"
    "  Runs `presolve solve` on FILE with at most K reductions, K halving between a\n"
    "  right and a wrong result, and prints the first reduction after which the\n"
    "  check on the original fails.\n";

int usage(const std::string& what) {
  std::fprintf(stderr, "presolve bisect: %s\n%s", what.c_str(), kBisectUsage);
  return 2;
}

}  // namespace

int runBisect(int argc, char** argv) {
  std::string file;
  PresolveSettings settings;
  bool json = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string text;
    long number = 0;
    if (arg == "-h" || arg == "--help") {
      std::fputs(kBisectUsage, stdout);
      return 0;
    } else if (arg == "--json") {
      json = true;
    } else if (arg == "--no-scale") {
      settings.scaling = false;
    } else if (arg == "--mask" || arg == "--mode") {
      if (!value(text) || !presolve::toolkit::parseIntegerText(text, number))
        return usage(arg + " needs an integer");
      (arg == "--mask" ? settings.passMask : settings.mode) = static_cast<int>(number);
    } else if (arg == "--big-bound") {
      if (!value(text)) return usage(arg + " needs a number");
      char* end = nullptr;
      settings.bigBound = std::strtod(text.c_str(), &end);
      if (*end != '\0' || !(settings.bigBound > 0)) return usage("--big-bound must be positive");
    } else if (!arg.empty() && arg[0] == '-') {
      return usage("unknown option " + arg);
    } else if (file.empty()) {
      file = arg;
    } else {
      return usage("bisect takes one file");
    }
  }
  if (file.empty()) return usage("no input file");
  LinearProgram lp;
  try {
    lp = presolve::toolkit::readMpsFile(file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "presolve: %s\n", e.what());
    return 1;
  }
  if (lp.name.empty()) lp.name = file;
  PipelineOptions options;
  options.referenceSolve = false;  // the checker on the original decides
  options.measureWarmStart = false;
  auto check = [&lp, &options](const PresolveSettings& s) {
    const PipelineReport r = presolve::toolkit::runPipeline(lp, s, options);
    std::fprintf(stderr, "  limit %d: %s%s\n", s.maxReductions, r.verified ? "right" : "wrong",
                 r.error.empty() ? "" : (" (" + r.error + ")").c_str());
    return r.verified || (r.error.empty() && (r.status == "infeasible" || r.status == "unbounded"));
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
    std::fprintf(stderr, "presolve: %s\n", e.what());
    return 1;
  }
}

}  // namespace presolve::cli
