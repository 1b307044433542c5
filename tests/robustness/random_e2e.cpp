// Randomized end-to-end runs: for each seed, generate a feasible, an
// infeasible and an unbounded LP (random_lp.h), run the whole pipeline in
// each configuration (presolve, Clp on the reduced LP, postsolve, check on
// the original against Clp on the original) and judge the outcome:
//  - feasible: the postsolved solution is verified optimal on the original
//    and its objective is the planted optimum;
//  - infeasible: never reported optimal or unbounded; a presolve report of
//    primal infeasibility is backed by Clp on the original;
//  - unbounded: reported unbounded; never reported infeasible or optimal.
// A failing case prints its model as MPS (optionally shrunk to a minimal
// model that still fails) so that it can become a fixture.
//
//   random_e2e [--seeds FIRST:LAST] [--seed S] [--config NAME[,NAME...]|all]
//              [--kind feasible|infeasible|unbounded|all] [--shrink]
//              [--save DIR] [--print] [--max-printed N] [--quiet]
//
// Cases listed in a known-failures file (--known-failures) are reported but
// do not fail the run.  Exit code 0 when every other case passed, 1
// otherwise, 2 for usage errors.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "random_lp.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/pipeline.h"

namespace {

using presolve::robustness::GeneratedLp;
using presolve::robustness::LpKind;
using presolve::toolkit::kInfinity;
using presolve::toolkit::LinearProgram;
using presolve::toolkit::PipelineReport;
using presolve::toolkit::PresolveSettings;

struct Configuration {
  const char* name;
  int mask;
  int mode;
  bool scaling;
};

// Every pass and stage bit.
constexpr int kAllBits = 0x17FF;

const Configuration kConfigurations[] = {
    {"default", PRESOLVE_DEFAULT_MASK, 0, true},
    {"noscale", PRESOLVE_DEFAULT_MASK, 0, false},
    {"all_mode0", kAllBits, 0, true},
    {"all_mode1", kAllBits, 1, true},
    {"all_mode2", kAllBits, 2, true},
};

PresolveSettings settingsOf(const Configuration& c) {
  PresolveSettings s;
  s.passMask = c.mask;
  s.mode = c.mode;
  s.scaling = c.scaling;
  return s;
}

// The verdict on one run; an empty reason means it passed.
struct Verdict {
  std::string reason;
  bool generatorFault = false;  // Clp on the original disagrees with the construction
  std::string category;         // short key for shrinking and the summary
};

std::string format(const char* fmt, double a, double b = 0.0, double c = 0.0) {
  char text[256];
  std::snprintf(text, sizeof(text), fmt, a, b, c);
  return text;
}

bool hasIntegerMarks(const LinearProgram& lp) {
  for (char mark : lp.isInteger)
    if (mark) return true;
  return false;
}

// Rounding the bounds of integer columns keeps the LP optimum only when
// some LP optimum is integral in them; a shrunk model must keep that.
bool integralOptimumExists(const LinearProgram& lp) {
  if (!hasIntegerMarks(lp)) return true;
  const presolve::toolkit::SolveResult s = presolve::toolkit::solveWithClp(lp);
  if (s.status != presolve::toolkit::SolveStatus::kOptimal) return true;
  for (int j = 0; j < lp.numCols; ++j)
    if (lp.isInteger[j] &&
        std::fabs(s.solution.colValue[j] - std::round(s.solution.colValue[j])) > 1e-9)
      return false;
  return true;
}

Verdict judge(const LinearProgram& lp, LpKind kind, const double* plantedOptimum,
              const PipelineReport& r) {
  Verdict v;
  const std::string& ref = r.referenceStatus;
  switch (kind) {
    case LpKind::kFeasible:
      if (ref != "optimal" ||
          (plantedOptimum != nullptr &&
           !presolve::toolkit::objectivesAgree(r.referenceObjective, *plantedOptimum))) {
        v.generatorFault = true;
        v.category = "generator";
        v.reason = "Clp on the original: " + ref +
                   (plantedOptimum ? format(" %.12g, planted optimum %.12g", r.referenceObjective,
                                            *plantedOptimum)
                                   : "");
        return v;
      }
      if (r.status != "optimal") {
        v.category = "status " + r.status;
        v.reason = "reported " + r.status + " (from the " + r.statusSource + ")" +
                   (r.error.empty() ? "" : ": " + r.error);
      } else if (hasIntegerMarks(lp)) {
        // Integer columns get rounded bounds: the reduced LP is a valid
        // restriction with the same optimum (x* is integral there), but its
        // duals need not be duals of the original relaxation.
        if (!r.checked || r.check.primalInfeasibility > presolve::toolkit::kOptimalityTolerance ||
            !presolve::toolkit::objectivesAgree(r.objective, r.referenceObjective)) {
          v.category = "not verified";
          v.reason = format("integer marks, primal %.2e, objective %.12g vs %.12g",
                            r.check.primalInfeasibility, r.objective, r.referenceObjective);
        }
      } else if (!r.verified) {
        v.category = "not verified";
        v.reason = format("not verified: primal %.2e, dual %.2e, complementarity %.2e",
                          r.check.primalInfeasibility, r.check.dualInfeasibility,
                          r.check.complementarity) +
                   format(", objective %.12g vs %.12g", r.objective, r.referenceObjective);
      } else if (plantedOptimum != nullptr &&
                 !presolve::toolkit::objectivesAgree(r.objective, *plantedOptimum)) {
        v.category = "objective";
        v.reason = format("objective %.12g differs from the planted optimum %.12g", r.objective,
                          *plantedOptimum);
      }
      break;
    case LpKind::kInfeasible:
      if (ref != "infeasible") {
        v.generatorFault = true;
        v.category = "generator";
        v.reason = "Clp on the original: " + ref + " instead of infeasible";
        return v;
      }
      // Presolve status 3 (no dual solution) is true of many infeasible
      // models; a solver's "unbounded" on the reduced LP is not.
      if (r.status == "optimal" || r.status == "error" ||
          (r.status == "unbounded" && r.statusSource == "solver")) {
        v.category = "status " + r.status;
        v.reason = "reported " + r.status + " (from the " + r.statusSource + ")" +
                   (r.error.empty() ? "" : ": " + r.error);
      }
      break;
    case LpKind::kUnbounded:
      if (ref != "unbounded") {
        v.generatorFault = true;
        v.category = "generator";
        v.reason = "Clp on the original: " + ref + " instead of unbounded";
        return v;
      }
      if (r.status != "unbounded") {
        v.category = "status " + r.status;
        v.reason = "reported " + r.status + " (from the " + r.statusSource + ")" +
                   (r.error.empty() ? "" : ": " + r.error);
      }
      break;
  }
  (void)lp;
  return v;
}

PipelineReport runOnce(const LinearProgram& lp, const Configuration& c) {
  presolve::toolkit::PipelineOptions options;
  options.measureWarmStart = false;
  return presolve::toolkit::runPipeline(lp, settingsOf(c), options);
}

// Removes one row from a program.
LinearProgram withoutRow(const LinearProgram& lp, int drop) {
  LinearProgram out = lp;
  out.numRows = lp.numRows - 1;
  out.rowIndex.clear();
  out.value.clear();
  out.colStart.assign(1, 0);
  for (int j = 0; j < lp.numCols; ++j) {
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      if (lp.rowIndex[k] == drop) continue;
      out.rowIndex.push_back(lp.rowIndex[k] > drop ? lp.rowIndex[k] - 1 : lp.rowIndex[k]);
      out.value.push_back(lp.value[k]);
    }
    out.colStart.push_back(static_cast<int>(out.value.size()));
  }
  out.rowLower.erase(out.rowLower.begin() + drop);
  out.rowUpper.erase(out.rowUpper.begin() + drop);
  if (!out.rowNames.empty()) out.rowNames.erase(out.rowNames.begin() + drop);
  return out;
}

// Removes one column (the column's value becomes 0 in every row).
LinearProgram withoutColumn(const LinearProgram& lp, int drop) {
  LinearProgram out = lp;
  out.numCols = lp.numCols - 1;
  out.rowIndex.clear();
  out.value.clear();
  out.colStart.assign(1, 0);
  for (int j = 0; j < lp.numCols; ++j) {
    if (j == drop) continue;
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k) {
      out.rowIndex.push_back(lp.rowIndex[k]);
      out.value.push_back(lp.value[k]);
    }
    out.colStart.push_back(static_cast<int>(out.value.size()));
  }
  out.colLower.erase(out.colLower.begin() + drop);
  out.colUpper.erase(out.colUpper.begin() + drop);
  out.cost.erase(out.cost.begin() + drop);
  if (!out.isInteger.empty()) out.isInteger.erase(out.isInteger.begin() + drop);
  if (!out.colNames.empty()) out.colNames.erase(out.colNames.begin() + drop);
  return out;
}

// Removes stored entry k.
bool dropEntry(LinearProgram& lp, int k) {
  lp.rowIndex.erase(lp.rowIndex.begin() + k);
  lp.value.erase(lp.value.begin() + k);
  for (int j = 1; j <= lp.numCols; ++j)
    if (lp.colStart[j] > k) --lp.colStart[j];
  return true;
}

// Greedy shrinking: drop rows and columns one at a time as long as the
// model still fails in the same way (with Clp on it still agreeing on the
// kind of model).  Names are kept so the result points at the original.
LinearProgram shrink(LinearProgram lp, LpKind kind, const Configuration& c,
                     const std::string& category) {
  if (lp.colNames.empty())
    for (int j = 0; j < lp.numCols; ++j) lp.colNames.push_back(lp.colName(j));
  if (lp.rowNames.empty())
    for (int r = 0; r < lp.numRows; ++r) lp.rowNames.push_back(lp.rowName(r));
  auto stillFails = [&](const LinearProgram& candidate) {
    const Verdict v = judge(candidate, kind, nullptr, runOnce(candidate, c));
    return !v.generatorFault && v.category == category && integralOptimumExists(candidate);
  };
  bool changed = true;
  while (changed) {
    changed = false;
    for (int r = lp.numRows - 1; r >= 0; --r) {
      LinearProgram candidate = withoutRow(lp, r);
      if (stillFails(candidate)) {
        lp = std::move(candidate);
        changed = true;
      }
    }
    for (int j = lp.numCols - 1; j >= 0; --j) {
      LinearProgram candidate = withoutColumn(lp, j);
      if (stillFails(candidate)) {
        lp = std::move(candidate);
        changed = true;
      }
    }
    // Then simpler data: single entries, costs and bounds.
    auto attempt = [&](const std::function<bool(LinearProgram&)>& edit) {
      LinearProgram candidate = lp;
      if (!edit(candidate) || !stillFails(candidate)) return;
      lp = std::move(candidate);
      changed = true;
    };
    for (int k = static_cast<int>(lp.value.size()) - 1; k >= 0; --k)
      attempt([k](LinearProgram& p) { return dropEntry(p, k); });
    for (int j = 0; j < lp.numCols; ++j) {
      attempt([j](LinearProgram& p) { return std::exchange(p.cost[j], 0.0) != 0.0; });
      attempt(
          [j](LinearProgram& p) { return std::exchange(p.colLower[j], -kInfinity) != -kInfinity; });
      attempt(
          [j](LinearProgram& p) { return std::exchange(p.colUpper[j], kInfinity) != kInfinity; });
      if (!lp.isInteger.empty())
        attempt([j](LinearProgram& p) { return std::exchange(p.isInteger[j], 0) != 0; });
    }
    for (int r = 0; r < lp.numRows; ++r) {
      attempt(
          [r](LinearProgram& p) { return std::exchange(p.rowLower[r], -kInfinity) != -kInfinity; });
      attempt(
          [r](LinearProgram& p) { return std::exchange(p.rowUpper[r], kInfinity) != kInfinity; });
    }
    attempt([](LinearProgram& p) { return std::exchange(p.objOffset, 0.0) != 0.0; });
  }
  return lp;
}

std::string mpsText(const LinearProgram& lp) {
  char path[] = "/tmp/random_e2e_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return "(cannot create a temporary file)\n";
  close(fd);
  std::string text;
  try {
    presolve::toolkit::writeMpsFile(lp, path);
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    text = all.str();
  } catch (const std::exception& e) {
    text = std::string("(cannot write MPS: ") + e.what() + ")\n";
  }
  std::remove(path);
  return text;
}

struct Tally {
  int runs = 0, failures = 0, knownFailures = 0, presolveInfeasible = 0, presolveDualInfeasible = 0,
      emptied = 0;
  std::map<std::string, int> byCategory;
};

// Which switch makes a failing case pass: a hint for the known-failures
// list, never a verdict.  Tiny entries are those below 1e-6 in magnitude.
std::string classify(const LinearProgram& lp, LpKind kind, const Configuration& c) {
  auto passesWith = [&](const LinearProgram& model, const Configuration& alt) {
    const Verdict v = judge(model, kind, nullptr, runOnce(model, alt));
    return v.reason.empty();
  };
  LinearProgram coarse = lp;
  bool hadTiny = false;
  for (int k = static_cast<int>(coarse.value.size()) - 1; k >= 0; --k)
    if (std::fabs(coarse.value[k]) < 1e-6) hadTiny = dropEntry(coarse, k);
  if (hadTiny && passesWith(coarse, c)) return "tiny entries";
  const struct {
    int bit;
    const char* name;
  } bits[] = {{PRESOLVE_SPARSER, "sparser"},
              {PRESOLVE_DOUBLETON_ROWS, "doubleton rows"},
              {PRESOLVE_PINNED_DUAL_ROWS, "pinned-dual rows"},
              {PRESOLVE_DEPENDENT_ROWS, "dependent rows"},
              {PRESOLVE_DUPLICATES, "duplicate rows/columns"},
              {PRESOLVE_ELIMINATION, "elimination"},
              {PRESOLVE_ROW_ACTIVITY, "row activity"},
              {PRESOLVE_DUAL_CHECK, "dual check"},
              {PRESOLVE_BOUND_CHECK, "bound check"}};
  for (const auto& b : bits) {
    if (!(c.mask & b.bit)) continue;
    Configuration alt = c;
    alt.mask &= ~b.bit;
    if (passesWith(lp, alt)) return std::string("without ") + b.name;
  }
  if (c.mode != 0) {
    Configuration alt = c;
    alt.mode = 0;
    if (passesWith(lp, alt)) return "mode " + std::to_string(c.mode);
  }
  if (c.scaling) {
    Configuration alt = c;
    alt.scaling = false;
    if (passesWith(lp, alt)) return "scaling";
  }
  return "unclassified";
}

// Lines "CONFIG KIND SEED  # note"; '#' starts a comment.
std::map<std::string, std::string> readKnownFailures(const std::string& path) {
  std::map<std::string, std::string> known;
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "random_e2e: cannot read %s\n", path.c_str());
    std::exit(2);
  }
  std::string line;
  while (std::getline(in, line)) {
    const size_t hash = line.find('#');
    std::istringstream words(line.substr(0, hash));
    std::string config, kind, seed;
    if (words >> config >> kind >> seed)
      known[config + " " + kind + " " + seed] =
          hash == std::string::npos ? "" : line.substr(hash + 1);
  }
  return known;
}

// The note of a listed case ("*" stands for every configuration), or null.
const std::string* knownNote(const std::map<std::string, std::string>& known,
                             const std::string& config, LpKind kind, const std::string& id) {
  const std::string rest = std::string(" ") + presolve::robustness::lpKindText(kind) + " " + id;
  auto it = known.find(config + rest);
  if (it == known.end()) it = known.find("*" + rest);
  return it == known.end() ? nullptr : &it->second;
}

std::string baseName(const std::string& path) {
  std::string base = path.substr(path.find_last_of('/') + 1);
  const size_t dot = base.find('.');
  return dot == std::string::npos ? base : base.substr(0, dot);
}

// Fixtures: MPS models of one kind, judged like generated ones (without a
// planted optimum: Clp on the original is the reference).
int runModels(const std::vector<std::string>& paths, LpKind kind,
              const std::vector<const Configuration*>& configs,
              const std::map<std::string, std::string>& known) {
  int passes = 0, failures = 0, knownFailing = 0;
  for (const std::string& path : paths) {
    LinearProgram lp;
    try {
      lp = presolve::toolkit::readMpsFile(path);
    } catch (const std::exception& e) {
      std::printf("FAIL %s: %s\n", path.c_str(), e.what());
      ++failures;
      continue;
    }
    for (const Configuration* c : configs) {
      const std::string key = std::string(c->name) + " " + presolve::robustness::lpKindText(kind) +
                              " " + baseName(path);
      const Verdict v = judge(lp, kind, nullptr, runOnce(lp, *c));
      const std::string* listed = knownNote(known, c->name, kind, baseName(path));
      if (v.reason.empty()) {
        ++passes;
        std::printf("PASS %s%s\n", key.c_str(),
                    listed ? " (listed as a known failure: remove the entry)" : "");
      } else if (listed) {
        ++knownFailing;
        std::printf("KNOWN FAILURE %s: %s (listed:%s)\n", key.c_str(), v.reason.c_str(),
                    listed->c_str());
      } else {
        ++failures;
        std::printf("FAIL %s: %s\n", key.c_str(), v.reason.c_str());
      }
    }
  }
  if (knownFailing > 0) std::printf("known failures: %d still fail\n", knownFailing);
  std::printf("%d passed, %d failed\n", passes, failures);
  return failures == 0 ? 0 : 1;
}

[[noreturn]] void usage(const char* what) {
  std::fprintf(stderr,
               "random_e2e: %s\n"
               "usage: random_e2e [--seeds FIRST:LAST] [--seed S] [--config NAME[,NAME]|all]\n"
               "                  [--kind feasible|infeasible|unbounded|all] [--shrink]\n"
               "                  [--save DIR] [--print] [--max-printed N] [--quiet]\n"
               "                  [--custom MASK,MODE,SCALING] [--known-failures FILE]\n"
               "                  [--classify] [--model FILE.mps --kind KIND]\n"
               "configurations:",
               what);
  for (const auto& c : kConfigurations) std::fprintf(stderr, " %s", c.name);
  std::fprintf(stderr, "\n");
  std::exit(2);
}

std::uint64_t parseSeed(const char* text) {
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0') usage("a seed must be a non-negative integer");
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t first = 0, last = 99;
  std::vector<const Configuration*> configs;
  std::vector<LpKind> kinds{LpKind::kFeasible, LpKind::kInfeasible, LpKind::kUnbounded};
  bool doShrink = false, printModel = false, quiet = false, doClassify = false;
  std::map<std::string, std::string> known;
  std::vector<std::string> models;
  int knownFailing = 0, knownPassing = 0;
  int maxPrinted = 3;
  std::string saveDir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) usage((arg + " needs a value").c_str());
      return argv[++i];
    };
    if (arg == "--seeds") {
      const std::string range = value();
      const size_t colon = range.find(':');
      if (colon == std::string::npos) usage("--seeds needs FIRST:LAST");
      first = parseSeed(range.substr(0, colon).c_str());
      last = parseSeed(range.substr(colon + 1).c_str());
      if (last < first) usage("--seeds: LAST below FIRST");
    } else if (arg == "--seed") {
      first = last = parseSeed(value());
    } else if (arg == "--config") {
      std::stringstream names(value());
      std::string name;
      while (std::getline(names, name, ',')) {
        bool found = false;
        for (const auto& c : kConfigurations)
          if (name == "all" || name == c.name) {
            configs.push_back(&c);
            found = true;
          }
        if (!found) usage(("unknown configuration " + name).c_str());
      }
    } else if (arg == "--custom") {
      // MASK,MODE,SCALING: a configuration of one's own, e.g. 0x137f,1,1.
      static std::vector<Configuration> custom;
      custom.reserve(16);
      std::stringstream fields(value());
      std::string mask, mode, scaling;
      if (!std::getline(fields, mask, ',') || !std::getline(fields, mode, ',') ||
          !std::getline(fields, scaling))
        usage("--custom needs MASK,MODE,SCALING");
      static std::vector<std::string> names;
      names.reserve(16);
      names.push_back("mask" + mask + "_mode" + mode + (scaling == "0" ? "_noscale" : ""));
      custom.push_back(Configuration{names.back().c_str(),
                                     static_cast<int>(std::strtol(mask.c_str(), nullptr, 0)),
                                     std::atoi(mode.c_str()), scaling != "0"});
      configs.push_back(&custom.back());
    } else if (arg == "--kind") {
      const std::string k = value();
      if (k == "feasible")
        kinds = {LpKind::kFeasible};
      else if (k == "infeasible")
        kinds = {LpKind::kInfeasible};
      else if (k == "unbounded")
        kinds = {LpKind::kUnbounded};
      else if (k != "all")
        usage("unknown kind");
    } else if (arg == "--model") {
      models.push_back(value());
    } else if (arg == "--known-failures") {
      known = readKnownFailures(value());
    } else if (arg == "--classify") {
      doClassify = true;
    } else if (arg == "--shrink") {
      doShrink = true;
    } else if (arg == "--print") {
      printModel = true;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--save") {
      saveDir = value();
    } else if (arg == "--max-printed") {
      maxPrinted = std::atoi(value());
    } else {
      usage(("unknown argument " + arg).c_str());
    }
  }
  if (configs.empty())
    for (const auto& c : kConfigurations) configs.push_back(&c);
  if (!models.empty()) {
    if (kinds.size() != 1) usage("--model needs --kind");
    return runModels(models, kinds[0], configs, known);
  }

  std::map<std::string, Tally> tallies;  // "config kind"
  int printed = 0, failures = 0, passes = 0, generatorFaults = 0;
  for (std::uint64_t seed = first; seed <= last; ++seed) {
    for (LpKind kind : kinds) {
      const GeneratedLp g = presolve::robustness::generateRandomLp(seed, kind);
      if (printModel) {
        std::printf("seed %llu %s: %s\n%s", static_cast<unsigned long long>(seed),
                    presolve::robustness::lpKindText(kind), g.planted.c_str(),
                    mpsText(g.lp).c_str());
      }
      for (const Configuration* c : configs) {
        const PipelineReport report = runOnce(g.lp, *c);
        const double* planted = kind == LpKind::kFeasible ? &g.optimalObjective : nullptr;
        const Verdict v = judge(g.lp, kind, planted, report);
        Tally& t = tallies[std::string(c->name) + " " + presolve::robustness::lpKindText(kind)];
        ++t.runs;
        if (report.presolveStatus == PRESOLVE_STATUS_PRIMAL_INFEASIBLE) ++t.presolveInfeasible;
        if (report.presolveStatus == PRESOLVE_STATUS_DUAL_INFEASIBLE) ++t.presolveDualInfeasible;
        if (report.presolveStatus == PRESOLVE_STATUS_EMPTY) ++t.emptied;
        const std::string key = std::string(c->name) + " " +
                                presolve::robustness::lpKindText(kind) + " " + std::to_string(seed);
        const std::string* listed = knownNote(known, c->name, kind, std::to_string(seed));
        if (v.reason.empty()) {
          ++passes;
          if (listed) {
            ++knownPassing;
            std::printf("PASS %s (listed as a known failure: remove the entry)\n", key.c_str());
          }
          continue;
        }
        if (listed) {
          ++knownFailing;
          ++t.knownFailures;
          if (!quiet)
            std::printf("KNOWN FAILURE %s: %s (listed:%s)\n", key.c_str(), v.reason.c_str(),
                        listed->c_str());
          continue;
        }
        ++failures;
        ++t.failures;
        ++t.byCategory[v.category];
        if (v.generatorFault) ++generatorFaults;
        std::printf("FAIL seed %llu %s %s: %s\n  model: %s\n",
                    static_cast<unsigned long long>(seed), presolve::robustness::lpKindText(kind),
                    c->name, v.reason.c_str(), g.planted.c_str());
        std::printf("  reproduce: random_e2e --seed %llu --kind %s --config %s --shrink\n",
                    static_cast<unsigned long long>(seed), presolve::robustness::lpKindText(kind),
                    c->name);
        if (doClassify && !v.generatorFault)
          std::printf("  known-failures line: %-10s %-10s %5llu  # %s; %s\n", c->name,
                      presolve::robustness::lpKindText(kind), static_cast<unsigned long long>(seed),
                      v.category.c_str(), classify(g.lp, kind, *c).c_str());
        LinearProgram model = g.lp;
        if (doShrink && !v.generatorFault && (printed < maxPrinted || !saveDir.empty())) {
          model = shrink(g.lp, kind, *c, v.category);
          std::printf("  shrunk to %d rows, %d columns, %ld entries\n", model.numRows,
                      model.numCols, model.numNonzeros());
        }
        if (printed < maxPrinted && !quiet) {
          ++printed;
          std::printf("---- MPS ----\n%s---- end ----\n", mpsText(model).c_str());
        }
        if (!saveDir.empty()) {
          const std::string path = saveDir + "/seed" + std::to_string(seed) + "_" +
                                   presolve::robustness::lpKindText(kind) + "_" + c->name + ".mps";
          try {
            model.name = "SEED" + std::to_string(seed);
            presolve::toolkit::writeMpsFile(model, path);
          } catch (const std::exception& e) {
            std::fprintf(stderr, "random_e2e: %s\n", e.what());
          }
        }
        std::fflush(stdout);
      }
    }
  }

  std::printf("\nseeds %llu..%llu\n", static_cast<unsigned long long>(first),
              static_cast<unsigned long long>(last));
  std::printf("%-12s %-10s %6s %6s %6s %8s %8s %6s  new failures by kind\n", "config", "model",
              "runs", "fail", "known", "pre-inf", "pre-dinf", "empty");
  for (const auto& entry : tallies) {
    const Tally& t = entry.second;
    std::string config = entry.first.substr(0, entry.first.find(' '));
    std::string kind = entry.first.substr(entry.first.find(' ') + 1);
    std::printf("%-12s %-10s %6d %6d %6d %8d %8d %6d ", config.c_str(), kind.c_str(), t.runs,
                t.failures, t.knownFailures, t.presolveInfeasible, t.presolveDualInfeasible,
                t.emptied);
    for (const auto& c : t.byCategory) std::printf(" [%s: %d]", c.first.c_str(), c.second);
    std::printf("\n");
  }
  if (generatorFaults > 0)
    std::printf("%d failures are the generator's (Clp disagrees with the construction)\n",
                generatorFaults);
  if (knownFailing + knownPassing > 0)
    std::printf("known failures: %d still fail, %d pass now\n", knownFailing, knownPassing);
  std::printf("%d passed, %d failed\n", passes, failures);
  return failures == 0 ? 0 : 1;
}
