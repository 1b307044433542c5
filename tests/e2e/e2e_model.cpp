// One end-to-end case: read a model, run the pipeline (presolve, Clp on the
// reduced LP, postsolve, check against the original and against Clp on the
// original) in one configuration, and compare with the known optimum.
//
//   e2e_model CONFIG MODEL.mps[.gz] OPTIMAL.tsv [--known-failures FILE]
//             [--objective-tolerance REL]
//   e2e_model CONFIG MODEL.mps[.gz] --infeasible [--known-failures FILE]
//   e2e_model --missing DIR
//
// Exit codes: 0 pass, 1 fail, 77 skipped (data missing, or a listed known
// failure that still fails; ctest shows both as "Skipped").
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/pipeline.h"

namespace {

using presolve::toolkit::PipelineReport;
using presolve::toolkit::PresolveSettings;

constexpr int kSkip = 77;

bool settingsFor(const std::string& config, PresolveSettings& settings) {
  if (config == "default") return true;
  if (config == "all_mode1") {
    settings.passMask = 0x17FF;  // every pass and stage bit
    settings.mode = 1;
    return true;
  }
  if (config == "nosparser_mode1") {
    // Every bit but the sparser's, whose changed rows leave no record for
    // postsolve to give their duals back.
    settings.passMask = 0x17FF & ~0x400;
    settings.mode = 1;
    return true;
  }
  if (config == "mask1ff_mode1") {
    settings.passMask = 0x1FF;  // the reduction passes and the elimination
    settings.mode = 1;
    return true;
  }
  if (config == "mask17f_mode2") {
    settings.passMask = 0x17F;  // the reduction passes but doubleton rows, the elimination
    settings.mode = 2;
    return true;
  }
  if (config == "noscale") {
    settings.scaling = false;
    return true;
  }
  if (config == "extended") {
    settings.extendedReductions = true;  // the default passes with the extra reductions
    return true;
  }
  if (config == "extended_mode1") {
    settings.passMask = 0x17FF & ~0x400;
    settings.mode = 1;
    settings.extendedReductions = true;
    return true;
  }
  if (config == "all_mode1_room8") {
    // Every bit with room for the aggregator's second call: it then runs
    // where the least room makes it skip itself.
    settings.passMask = 0x17FF;
    settings.mode = 1;
    settings.aggregatorRoom = 8;
    return true;
  }
  // preset_NAME: the C++ API's preset NAME.
  if (config.rfind("preset_", 0) == 0) {
    try {
      presolve::toolkit::applyPreset(config.substr(7), settings);
    } catch (const std::invalid_argument&) {
      return false;
    }
    return true;
  }
  return false;
}

std::string modelName(const std::string& path) {
  std::string base = path.substr(path.find_last_of('/') + 1);
  for (const char* suffix : {".gz", ".mps", ".MPS"}) {
    const size_t len = std::strlen(suffix);
    if (base.size() > len && base.compare(base.size() - len, len, suffix) == 0)
      base.resize(base.size() - len);
  }
  return base;
}

bool knownOptimum(const std::string& tsv, const std::string& name, double& value) {
  std::ifstream in(tsv);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string problem, objective;
    if (!std::getline(fields, problem, '\t') || !std::getline(fields, objective)) continue;
    if (problem == name) {
      value = std::strtod(objective.c_str(), nullptr);
      return true;
    }
  }
  return false;
}

// Lines "CONFIG MODEL  # reason"; '#' starts a comment.
bool listedAsKnownFailure(const std::string& file, const std::string& config,
                          const std::string& name, std::string& reason) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t hash = line.find('#');
    const std::string why = hash == std::string::npos ? "" : line.substr(hash + 1);
    std::istringstream words(line.substr(0, hash));
    std::string c, m;
    if (words >> c >> m && (c == config || c == "*") && m == name) {
      reason = why;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--missing") == 0) {
    std::printf(
        "SKIPPED: no test models in %s (set PRESOLVE_DATA_DIR to the folder with "
        "netlib/ and infeas/)\n",
        argv[2]);
    return kSkip;
  }
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: e2e_model CONFIG MODEL (OPTIMAL.tsv | --infeasible) "
                 "[--known-failures FILE]\n");
    return 2;
  }
  const std::string config = argv[1], model = argv[2], reference = argv[3];
  std::string knownFailures;
  double objectiveTolerance = 0.0;  // 0: objectivesAgree's
  for (int i = 4; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--known-failures") == 0) knownFailures = argv[i + 1];
    if (std::strcmp(argv[i], "--objective-tolerance") == 0)
      objectiveTolerance = std::strtod(argv[i + 1], nullptr);
  }
  PresolveSettings settings;
  if (!settingsFor(config, settings)) {
    std::fprintf(stderr, "unknown configuration %s\n", config.c_str());
    return 2;
  }
  std::ifstream probe(model);
  if (!probe) {
    std::printf("SKIPPED: model %s not found\n", model.c_str());
    return kSkip;
  }
  const std::string name = modelName(model);
  const bool expectInfeasible = reference == "--infeasible";

  std::string failure;
  try {
    const auto lp = presolve::toolkit::readMpsFile(model);
    presolve::toolkit::PipelineOptions options;
    const PipelineReport report = presolve::toolkit::runPipeline(lp, settings, options);
    std::printf("%s", presolve::toolkit::toText(report, true).c_str());
    std::printf("%s\n", presolve::toolkit::toJson(report, true).c_str());
    if (expectInfeasible) {
      if (report.status != "infeasible")
        failure = "reported " + report.status + " instead of infeasible";
    } else {
      double optimum = 0.0;
      if (!knownOptimum(reference, name, optimum)) {
        failure = "no optimal value for " + name + " in " + reference;
      } else if (!report.verified) {
        failure = "not verified";
      } else if (objectiveTolerance > 0.0
                     ? !(std::fabs(report.objective - optimum) <=
                         objectiveTolerance * (1.0 + std::fabs(optimum)))
                     : !presolve::toolkit::objectivesAgree(report.objective, optimum)) {
        char text[160];
        std::snprintf(text, sizeof(text), "objective %.12g differs from optimal.tsv %.12g",
                      report.objective, optimum);
        failure = text;
      }
    }
  } catch (const std::exception& e) {
    failure = e.what();
  }

  std::string reason;
  const bool known =
      !knownFailures.empty() && listedAsKnownFailure(knownFailures, config, name, reason);
  if (failure.empty()) {
    if (known)
      std::printf("PASS (listed as a known failure in %s: remove the entry)\n",
                  knownFailures.c_str());
    else
      std::printf("PASS\n");
    return 0;
  }
  if (known) {
    std::printf("KNOWN FAILURE %s %s: %s (listed:%s)\n", config.c_str(), name.c_str(),
                failure.c_str(), reason.c_str());
    return kSkip;
  }
  std::printf("FAIL %s %s: %s\n", config.c_str(), name.c_str(), failure.c_str());
  return 1;
}
