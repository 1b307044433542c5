// The presolve command-line program: presolves MPS models with the library,
// or runs the whole pipeline (presolve, Clp, postsolve, check) on them.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/toolkit/command_line.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/pipeline.h"

namespace {

using presolve::toolkit::LinearProgram;
using presolve::toolkit::PipelineOptions;
using presolve::toolkit::PipelineReport;
using presolve::toolkit::PresolveOutcome;
using presolve::toolkit::PresolveSettings;

const char* const kUsage =
    "usage: presolve [solve] FILE... [options]\n"
    "\n"
    "  presolve FILE        presolve with the library's defaults, print the library's\n"
    "                       lines and a summary\n"
    "  presolve solve FILE  presolve, solve the reduced LP with Clp, postsolve, check the\n"
    "                       solution on the original and compare with Clp on the original\n"
    "\n"
    "options:\n"
    "  --json          one JSON object per model on standard output (library lines and\n"
    "                  progress go to standard error)\n"
    "  --preset NAME   named settings: library (the library's defaults), solver\n"
    "                  (what a simplex solver solves fastest: mode 1, no library\n"
    "                  scaling, more room for the aggregator, no elimination that\n"
    "                  fills in) or extended (solver plus the further reductions);\n"
    "                  options after it override it\n"
    "  --mode N        presolve mode 0, 1 or 2 (default 0)\n"
    "  --mask N        pass mask, decimal or 0x hex (default 383 = 0x17f)\n"
    "  --no-scale      switch scaling off\n"
    "  --big-bound X   the value standing for an infinite bound (default 1e30)\n"
    "  -o OUT.mps      write the reduced LP as MPS (one input file only)\n"
    "  --quiet         do not print the library's lines\n"
    "  --no-reference  (solve) do not solve the original directly\n"
    "  -h, --help      this text\n";

struct CommandLine {
  bool solve = false;
  bool json = false;
  bool quiet = false;
  bool reference = true;
  std::string output;
  std::vector<std::string> files;
  PresolveSettings settings;
};

[[noreturn]] void usageError(const std::string& what) {
  std::fprintf(stderr, "presolve: %s\n%s", what.c_str(), kUsage);
  std::exit(2);
}

long parseInteger(const std::string& option, const std::string& text) {
  long value = 0;
  if (!presolve::toolkit::parseIntegerText(text, value))
    usageError(option + " needs an integer, got '" + text + "'");
  return value;
}

double parseReal(const std::string& option, const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value))
    usageError(option + " needs a number, got '" + text + "'");
  return value;
}

CommandLine parse(int argc, char** argv) {
  CommandLine cl;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "solve") == 0) {
    cl.solve = true;
    first = 2;
  }
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usageError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg == "--json") {
      cl.json = true;
    } else if (arg == "--quiet") {
      cl.quiet = true;
    } else if (arg == "--no-reference") {
      cl.reference = false;
    } else if (arg == "--preset") {
      try {
        presolve::toolkit::applyPreset(value(), cl.settings);
      } catch (const std::invalid_argument& e) {
        usageError(e.what());
      }
    } else if (arg == "--mode") {
      cl.settings.mode = static_cast<int>(parseInteger(arg, value()));
      if (cl.settings.mode < 0 || cl.settings.mode > 2) usageError("--mode must be 0, 1 or 2");
    } else if (arg == "--mask") {
      cl.settings.passMask = static_cast<int>(parseInteger(arg, value()));
    } else if (arg == "--no-scale") {
      cl.settings.scaling = false;
    } else if (arg == "--big-bound") {
      cl.settings.bigBound = parseReal(arg, value());
      if (cl.settings.bigBound <= 0) usageError("--big-bound must be positive");
    } else if (arg == "-o") {
      cl.output = value();
    } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
      usageError("unknown option " + arg);
    } else {
      cl.files.push_back(arg);
    }
  }
  if (cl.files.empty()) usageError("no input file");
  if (!cl.output.empty() && cl.files.size() != 1) usageError("-o needs exactly one input file");
  return cl;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine cl = parse(argc, argv);
  FILE* lineStream = cl.json ? stderr : stdout;
  if (!cl.quiet)
    cl.settings.onMessage = [lineStream](const char* line) {
      std::fprintf(lineStream, "%s\n", line);
    };
  PipelineOptions options;
  options.solve = cl.solve;
  options.referenceSolve = cl.reference;
  int failures = 0;
  const size_t count = cl.files.size();
  for (size_t f = 0; f < count; ++f) {
    const std::string& file = cl.files[f];
    if (count > 1) std::fprintf(stderr, "[%zu/%zu] %s\n", f + 1, count, file.c_str());
    LinearProgram lp;
    try {
      lp = presolve::toolkit::readMpsFile(file);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "presolve: %s\n", e.what());
      ++failures;
      continue;
    }
    if (lp.name.empty()) lp.name = file;
    PresolveOutcome outcome;
    const PipelineReport report =
        presolve::toolkit::runPipeline(lp, cl.settings, options, &outcome);
    if (cl.json) {
      std::printf("%s\n", presolve::toolkit::toJson(report, cl.solve).c_str());
    } else {
      std::printf("\n%s", presolve::toolkit::toText(report, cl.solve).c_str());
    }
    std::fflush(stdout);
    if (!report.error.empty()) {
      std::fprintf(stderr, "presolve: %s: %s\n", file.c_str(), report.error.c_str());
      ++failures;
    }
    if (!cl.output.empty()) {
      if (!outcome.hasReducedProblem()) {
        std::fprintf(stderr, "presolve: %s: no reduced problem to write (presolve status %d)\n",
                     file.c_str(), report.presolveStatus);
        ++failures;
        continue;
      }
      try {
        presolve::toolkit::writeMpsFile(outcome.reduced, cl.output);
        if (!cl.json) std::printf("  reduced LP written to %s\n", cl.output.c_str());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "presolve: %s\n", e.what());
        ++failures;
      }
    }
  }
  return failures > 0 ? 1 : 0;
}
