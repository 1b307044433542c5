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
//              [--save DIR] [--print] [--max-printed N] [--quiet] [--jobs N]
//
// --seed-seconds S (default 300, 0 for none) stops a seed whose runs take
// longer (a solver that loops); with --jobs the worker is replaced by one
// that goes on after that seed.
// --jobs N forks N worker processes that take every N-th seed; their output
// is printed worker by worker and their counts are added up.  The summary at
// the end counts the failing runs by class: failure reason x configuration
// x combined structure planted (random_lp.h), known failures included.
//
// Cases listed in a known-failures file (--known-failures) are reported but
// do not fail the run.  Exit code 0 when every other case passed, 1
// otherwise, 2 for usage errors.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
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
#include "tools/toolkit/command_line.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/pipeline.h"

namespace {

using presolve::robustness::GeneratedLp;
using presolve::robustness::LpKind;
using presolve::robustness::Profile;
using presolve::toolkit::kInfinity;
using presolve::toolkit::LinearProgram;
using presolve::toolkit::PipelineReport;
using presolve::toolkit::PresolveSettings;

struct Configuration {
  const char* name;
  int mask;
  int mode;
  bool scaling;
  Profile profile = Profile::kMixed;
  // Mask and scaling drawn per seed from kVariedMasks (the mode is fixed).
  bool varied = false;
  // The extended reductions between library calls.
  bool extended = false;
  // A preset of the C++ API (the fields above must equal its mask, mode and
  // scaling), or else the aggregator's room.
  const char* preset = nullptr;
  int room = 3;
};

// Every pass and stage bit, and every one but the sparser (whose missing
// dual record is a class of its own: these tell a failure apart from it).
constexpr int kAllBits = 0x17FF;
constexpr int kAllButSparser = 0x13FF;

// The masks of the merge configurations: duplicates with column singletons
// and the elimination, with doubleton rows, the default, the default with
// doubleton rows, and every bit but the sparser.
const int kVariedMasks[] = {0x142, 0x1C0, PRESOLVE_DEFAULT_MASK, 0x1FF, kAllButSparser};

const Configuration kConfigurations[] = {
    {"default", PRESOLVE_DEFAULT_MASK, 0, true},
    {"noscale", PRESOLVE_DEFAULT_MASK, 0, false},
    {"all_mode0", kAllBits, 0, true},
    {"all_mode1", kAllBits, 1, true},
    {"all_mode2", kAllBits, 2, true},
    {"mask1ff_mode1", 0x1FF, 1, true},
    {"mask17f_mode2", PRESOLVE_DEFAULT_MASK, 2, true},
    {"nosparser_mode0", kAllButSparser, 0, true},
    {"nosparser_mode1", kAllButSparser, 1, true},
    {"nosparser_mode2", kAllButSparser, 2, true},
    {"merges_mode0", 0, 0, true, Profile::kMerges, true},
    {"merges_mode1", 0, 1, true, Profile::kMerges, true},
    {"merges_mode2", 0, 2, true, Profile::kMerges, true},
    {"extended", PRESOLVE_DEFAULT_MASK, 0, true, Profile::kMixed, false, true},
    {"extended_noscale", PRESOLVE_DEFAULT_MASK, 0, false, Profile::kMixed, false, true},
    {"extended_mode1", kAllButSparser, 1, true, Profile::kMixed, false, true},
    {"extended_merges", 0, 1, true, Profile::kMerges, true, true},
    {"all_mode1_room8", kAllBits, 1, true, Profile::kMixed, false, false, nullptr, 8},
    {"preset_solver", PRESOLVE_DEFAULT_MASK, 1, false, Profile::kMixed, false, false, "solver"},
    {"preset_extended", PRESOLVE_DEFAULT_MASK, 1, false, Profile::kMixed, false, true, "extended"},
};

// The configuration a seed runs in: the varied ones draw their mask and
// scaling from the seed, so a seed always runs the same way.
Configuration concrete(const Configuration& c, std::uint64_t seed) {
  if (!c.varied) return c;
  presolve::robustness::Random rng(seed * 7919 + 17);
  Configuration out = c;
  out.mask = kVariedMasks[rng.between(0, 4)];
  out.scaling = rng.chance(0.5);
  out.varied = false;
  return out;
}

std::string describe(const Configuration& c) {
  char text[64];
  std::snprintf(text, sizeof(text), "mask 0x%X mode %d%s%s", c.mask, c.mode,
                c.scaling ? "" : " no scaling", c.extended ? " extended" : "");
  return text;
}

PresolveSettings settingsOf(const Configuration& c) {
  PresolveSettings s;
  if (c.preset != nullptr)
    presolve::toolkit::applyPreset(c.preset, s);
  else
    s.aggregatorRoom = c.room;
  // The preset's mask, mode and scaling are the configuration's own, so that
  // the classification's variations of them take effect.
  s.passMask = c.mask;
  s.mode = c.mode;
  s.scaling = c.scaling;
  s.extendedReductions = c.extended;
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

// True when x satisfies every bound of lp to a relative 1e-9.
bool satisfiesBounds(const LinearProgram& lp, const std::vector<double>& x) {
  const auto within = [](double v, double lo, double up) {
    const double tol = 1e-9 * (1.0 + std::fabs(v));
    return v >= lo - tol && v <= up + tol;
  };
  const std::vector<double> act = presolve::toolkit::rowActivities(lp, x);
  for (int r = 0; r < lp.numRows; ++r)
    if (!within(act[r], lp.rowLower[r], lp.rowUpper[r])) return false;
  for (int j = 0; j < lp.numCols; ++j)
    if (!within(x[j], lp.colLower[j], lp.colUpper[j])) return false;
  return true;
}

// "status infeasible (presolve)", "status error (solver): recovered point
// violates the original", ...: the status, who gave it, and for errors the
// kind of error without its numbers.
std::string statusCategory(const PipelineReport& r) {
  std::string text = "status " + r.status + " (" + r.statusSource + ")";
  // The library found dual infeasibility, but the run ended with another
  // answer: the bridge's primal check on the original decided it.
  if (r.presolveStatus == PRESOLVE_STATUS_DUAL_INFEASIBLE && r.status != "unbounded")
    text += " after presolve status 3";
  if (r.status != "error") return text;
  if (r.error.find("recovered point violates") != std::string::npos)
    return text + ": recovered point violates the original";
  std::string kind;
  for (char ch : r.error) {
    if (ch == ':' || ch == '(' || (ch >= '0' && ch <= '9')) break;
    kind += ch;
  }
  while (!kind.empty() && kind.back() == ' ') kind.pop_back();
  return text + ": " + kind.substr(0, 60);
}

// planted: the generated model (null for fixtures and shrunk models).  When
// Clp fails on a feasible or unbounded original whose planted point meets
// every bound, the construction stands in for its answer: x* is optimal, or
// the planted ray is one, by construction, and Clp's numerical trouble is
// not the library's fault.
Verdict judge(const LinearProgram& lp, LpKind kind, const GeneratedLp* planted, PipelineReport r) {
  Verdict v;
  const double* plantedOptimum =
      planted && kind == LpKind::kFeasible ? &planted->optimalObjective : nullptr;
  if (planted && kind != LpKind::kInfeasible &&
      r.referenceStatus != (kind == LpKind::kFeasible ? "optimal" : "unbounded") &&
      satisfiesBounds(lp, planted->optimalPoint)) {
    r.referenceStatus = kind == LpKind::kFeasible ? "optimal" : "unbounded";
    r.referenceObjective = planted->optimalObjective;
  }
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
        v.category = statusCategory(r);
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
        v.category = statusCategory(r);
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
        v.category = statusCategory(r);
        v.reason = "reported " + r.status + " (from the " + r.statusSource + ")" +
                   (r.error.empty() ? "" : ": " + r.error);
      }
      break;
  }
  (void)lp;
  return v;
}

struct Run {
  PipelineReport report;
  // The reduced LP keeps a row without columns whose bounds exclude 0.
  bool emptyRowOffZero = false;
};

Run runOnce(const LinearProgram& lp, const Configuration& c) {
  presolve::toolkit::PipelineOptions options;
  options.measureWarmStart = false;
  presolve::toolkit::PresolveOutcome outcome;
  Run run;
  // The extended stage leaves programs with integer columns to the library
  // alone: its configurations run on the models without the marks.
  if (c.extended && !lp.isInteger.empty()) {
    LinearProgram continuous = lp;
    continuous.isInteger.clear();
    run.report = presolve::toolkit::runPipeline(continuous, settingsOf(c), options, &outcome);
  } else {
    run.report = presolve::toolkit::runPipeline(lp, settingsOf(c), options, &outcome);
  }
  if (outcome.hasReducedProblem()) {
    const LinearProgram& reduced = outcome.reduced;
    std::vector<int> count(static_cast<size_t>(reduced.numRows), 0);
    for (int r : reduced.rowIndex) ++count[static_cast<size_t>(r)];
    for (int r = 0; r < reduced.numRows; ++r)
      if (count[static_cast<size_t>(r)] == 0 && (reduced.rowLower[static_cast<size_t>(r)] > 0.0 ||
                                                 reduced.rowUpper[static_cast<size_t>(r)] < 0.0))
        run.emptyRowOffZero = true;
  }
  return run;
}

// The verdict on a run; a failing run whose reduced LP keeps a row without
// columns and bounds that exclude 0 (rounding left in them) says so.
Verdict judgeRun(const LinearProgram& lp, LpKind kind, const GeneratedLp* planted, const Run& run) {
  Verdict v = judge(lp, kind, planted, run.report);
  if (!v.reason.empty() && !v.generatorFault && run.emptyRowOffZero) {
    v.category += "; reduced LP keeps a row without columns off 0";
    v.reason += " (the reduced LP keeps a row without columns whose bounds exclude 0)";
  }
  return v;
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
    const Verdict v = judgeRun(candidate, kind, nullptr, runOnce(candidate, c));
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
    const Verdict v = judgeRun(model, kind, nullptr, runOnce(model, alt));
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
      // The merge configurations differ from the others in the models they
      // generate and in masks drawn per seed; a fixture has neither.
      if (c->varied) continue;
      const std::string key = std::string(c->name) + " " + presolve::robustness::lpKindText(kind) +
                              " " + baseName(path);
      const Verdict v = judgeRun(lp, kind, nullptr, runOnce(lp, *c));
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

// A seed: a non-negative decimal integer.
std::uint64_t parseSeed(const std::string& option, const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0)
    throw presolve::toolkit::UsageError(option + ": a seed must be a non-negative integer, got '" +
                                        text + "'");
  return v;
}

// What a run over seeds found; workers write it to a file for the parent.
struct Results {
  std::map<std::string, Tally> tallies;  // "config kind"
  std::map<std::string, int> classes;    // "reason\tconfig\tstructure"
  long failures = 0, passes = 0, generatorFaults = 0, knownFailing = 0, knownPassing = 0,
       referenceFailures = 0;
  std::uint64_t hungAt = ~0ULL;  // read back: the seed a worker's watchdog stopped at

  void add(const Results& o) {
    for (const auto& t : o.tallies) {
      Tally& mine = tallies[t.first];
      mine.runs += t.second.runs;
      mine.failures += t.second.failures;
      mine.knownFailures += t.second.knownFailures;
      mine.presolveInfeasible += t.second.presolveInfeasible;
      mine.presolveDualInfeasible += t.second.presolveDualInfeasible;
      mine.emptied += t.second.emptied;
      for (const auto& c : t.second.byCategory) mine.byCategory[c.first] += c.second;
    }
    for (const auto& c : o.classes) classes[c.first] += c.second;
    failures += o.failures;
    passes += o.passes;
    generatorFaults += o.generatorFaults;
    knownFailing += o.knownFailing;
    knownPassing += o.knownPassing;
    referenceFailures += o.referenceFailures;
  }

  // One record a line, fields separated by tabs (names hold blanks).
  std::string text() const {
    std::ostringstream out;
    for (const auto& t : tallies) {
      const Tally& v = t.second;
      out << "T\t" << t.first << "\t" << v.runs << "\t" << v.failures << "\t" << v.knownFailures
          << "\t" << v.presolveInfeasible << "\t" << v.presolveDualInfeasible << "\t" << v.emptied
          << "\n";
      for (const auto& c : v.byCategory)
        out << "B\t" << t.first << "\t" << c.first << "\t" << c.second << "\n";
    }
    for (const auto& c : classes) out << "K\t" << c.first << "\t" << c.second << "\n";
    out << "N\t" << failures << "\t" << passes << "\t" << generatorFaults << "\t" << knownFailing
        << "\t" << knownPassing << "\t" << referenceFailures << "\n";
    return out.str();
  }

  bool read(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    bool complete = false;
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream fields(line);
      std::string field;
      while (std::getline(fields, field, '\t')) f.push_back(field);
      if (f.empty()) continue;
      if (f[0] == "T" && f.size() == 8) {
        Tally& t = tallies[f[1]];
        t.runs = std::stoi(f[2]);
        t.failures = std::stoi(f[3]);
        t.knownFailures = std::stoi(f[4]);
        t.presolveInfeasible = std::stoi(f[5]);
        t.presolveDualInfeasible = std::stoi(f[6]);
        t.emptied = std::stoi(f[7]);
      } else if (f[0] == "B" && f.size() == 4) {
        tallies[f[1]].byCategory[f[2]] = std::stoi(f[3]);
      } else if (f[0] == "K" && f.size() >= 3) {
        std::string key = f[1];
        for (size_t i = 2; i + 1 < f.size(); ++i) key += "\t" + f[i];
        classes[key] = std::stoi(f.back());
      } else if (f[0] == "H" && f.size() == 2) {
        hungAt = std::stoull(f[1]);
      } else if (f[0] == "N" && f.size() == 7) {
        failures = std::stol(f[1]);
        passes = std::stol(f[2]);
        generatorFaults = std::stol(f[3]);
        knownFailing = std::stol(f[4]);
        knownPassing = std::stol(f[5]);
        referenceFailures = std::stol(f[6]);
        complete = true;
      }
    }
    return complete;
  }
};

struct RunOptions {
  std::uint64_t first = 0, last = 99, stride = 1;
  std::vector<const Configuration*> configs;
  std::vector<LpKind> kinds{LpKind::kFeasible, LpKind::kInfeasible, LpKind::kUnbounded};
  bool doShrink = false, printModel = false, quiet = false, doClassify = false;
  std::map<std::string, std::string> known;
  int maxPrinted = 3;
  std::string saveDir;
};

// A watchdog for solver runs that never end (Clp has been seen looping in
// its factorization): each seed gets gSeedSeconds; past that, SIGALRM
// writes the results of the seeds done so far, the seed it stopped at, and
// ends the process with kHungExit.  The results are kept serialized after
// every seed, in two buffers so that the handler always finds a whole one.
unsigned gSeedSeconds = 300;  // --seed-seconds; 0: no watchdog (and with --shrink)
constexpr int kHungExit = 5;
std::string gSnapshot[2];
volatile std::sig_atomic_t gCurrent = 0;
int gResultFd = -1;  // where a worker's results go; -1: stdout
char gHungLine[96];

void writeAll(int fd, const char* text, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, text, size);
    if (n <= 0) return;
    text += n;
    size -= static_cast<size_t>(n);
  }
}

extern "C" void onHungSeed(int) {
  const std::string& snapshot = gSnapshot[gCurrent];
  if (gResultFd >= 0) {
    writeAll(gResultFd, snapshot.data(), snapshot.size());
    writeAll(gResultFd, gHungLine, std::strlen(gHungLine));
  } else {
    const char message[] = "FAIL a seed ran past the watchdog: ";
    writeAll(1, message, sizeof(message) - 1);
    writeAll(1, gHungLine, std::strlen(gHungLine));
  }
  _exit(kHungExit);
}

// The seeds first, first + stride, ... up to last, in every configuration
// and kind.
Results runSeeds(const RunOptions& o) {
  Results res;
  int printed = 0;
  std::signal(SIGALRM, onHungSeed);
  for (std::uint64_t seed = o.first; seed <= o.last; seed += o.stride) {
    gSnapshot[1 - gCurrent] = res.text();
    gCurrent = 1 - gCurrent;
    std::snprintf(gHungLine, sizeof(gHungLine), "H\t%llu\n", static_cast<unsigned long long>(seed));
    alarm(o.doShrink ? 0 : gSeedSeconds);
    for (LpKind kind : o.kinds) {
      std::map<Profile, GeneratedLp> models;
      for (const Configuration* generic : o.configs) {
        const Configuration c = concrete(*generic, seed);
        auto found = models.find(c.profile);
        if (found == models.end()) {
          found =
              models
                  .emplace(c.profile, presolve::robustness::generateRandomLp(seed, kind, c.profile))
                  .first;
          if (o.printModel)
            std::printf("seed %llu %s: %s\n%s", static_cast<unsigned long long>(seed),
                        presolve::robustness::lpKindText(kind), found->second.planted.c_str(),
                        mpsText(found->second.lp).c_str());
        }
        const GeneratedLp& g = found->second;
        Verdict v;
        PipelineReport report;
        try {
          presolve::toolkit::validateLinearProgram(g.lp);
          const Run run = runOnce(g.lp, c);
          report = run.report;
          v = judgeRun(g.lp, kind, &g, run);
          const char* expected = kind == LpKind::kFeasible    ? "optimal"
                                 : kind == LpKind::kUnbounded ? "unbounded"
                                                              : "infeasible";
          if (report.referenceStatus != expected && v.category != "generator")
            ++res.referenceFailures;
        } catch (const std::exception& e) {
          v.generatorFault = true;
          v.category = "generator";
          v.reason = std::string("invalid model: ") + e.what();
        }
        Tally& t = res.tallies[std::string(c.name) + " " + presolve::robustness::lpKindText(kind)];
        ++t.runs;
        if (report.presolveStatus == PRESOLVE_STATUS_PRIMAL_INFEASIBLE) ++t.presolveInfeasible;
        if (report.presolveStatus == PRESOLVE_STATUS_DUAL_INFEASIBLE) ++t.presolveDualInfeasible;
        if (report.presolveStatus == PRESOLVE_STATUS_EMPTY) ++t.emptied;
        const std::string key = std::string(c.name) + " " + presolve::robustness::lpKindText(kind) +
                                " " + std::to_string(seed);
        const std::string* listed = knownNote(o.known, c.name, kind, std::to_string(seed));
        if (v.reason.empty()) {
          ++res.passes;
          if (listed) {
            ++res.knownPassing;
            std::printf("PASS %s (listed as a known failure: remove the entry)\n", key.c_str());
          }
          continue;
        }
        // With --classify, the switch that makes the case pass joins the
        // class (the generator's faults have none).
        const std::string hint =
            o.doClassify && !v.generatorFault ? classify(g.lp, kind, c) : std::string();
        const std::string reason = std::string(presolve::robustness::lpKindText(kind)) + ": " +
                                   v.category + (hint.empty() ? "" : " [" + hint + "]");
        if (g.structures.empty())
          ++res.classes[reason + "\t" + c.name + "\t(none of the combined)"];
        for (const std::string& s : g.structures) ++res.classes[reason + "\t" + c.name + "\t" + s];
        if (listed) {
          ++res.knownFailing;
          ++t.knownFailures;
          if (!o.quiet)
            std::printf("KNOWN FAILURE %s: %s (listed:%s)\n", key.c_str(), v.reason.c_str(),
                        listed->c_str());
          continue;
        }
        ++res.failures;
        ++t.failures;
        ++t.byCategory[v.category];
        if (v.generatorFault) ++res.generatorFaults;
        std::string structures;
        for (const std::string& s : g.structures)
          structures += (structures.empty() ? "" : "; ") + s;
        std::printf("FAIL seed %llu %s %s (%s): %s\n  model: %s\n  combined: %s\n",
                    static_cast<unsigned long long>(seed), presolve::robustness::lpKindText(kind),
                    c.name, describe(c).c_str(), v.reason.c_str(), g.planted.c_str(),
                    structures.empty() ? "(none)" : structures.c_str());
        std::printf("  reproduce: random_e2e --seed %llu --kind %s --config %s --shrink\n",
                    static_cast<unsigned long long>(seed), presolve::robustness::lpKindText(kind),
                    c.name);
        if (o.doClassify && !v.generatorFault)
          std::printf("  known-failures line: %-15s %-10s %5llu  # %s; %s\n", c.name,
                      presolve::robustness::lpKindText(kind), static_cast<unsigned long long>(seed),
                      v.category.c_str(), hint.c_str());
        LinearProgram model = g.lp;
        if (o.doShrink && !v.generatorFault && (printed < o.maxPrinted || !o.saveDir.empty())) {
          model = shrink(g.lp, kind, c, v.category);
          std::printf("  shrunk to %d rows, %d columns, %ld entries\n", model.numRows,
                      model.numCols, model.numNonzeros());
        }
        if (printed < o.maxPrinted && !o.quiet) {
          ++printed;
          std::printf("---- MPS ----\n%s---- end ----\n", mpsText(model).c_str());
        }
        if (!o.saveDir.empty()) {
          const std::string path = o.saveDir + "/seed" + std::to_string(seed) + "_" +
                                   presolve::robustness::lpKindText(kind) + "_" + c.name + ".mps";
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
  alarm(0);
  return res;
}

// Runs the seeds in `jobs` forked workers, worker w taking first + w,
// first + w + jobs, ...; prints each worker's output when it ends and adds
// up their results.  A worker stopped by the watchdog is reported with its
// seed and replaced by one that goes on after that seed; a worker that dies
// otherwise counts as a failure and its counts are lost.
Results runInWorkers(const RunOptions& o, int jobs) {
  char dir[] = "/tmp/random_e2e_jobs_XXXXXX";
  if (mkdtemp(dir) == nullptr) {
    std::perror("random_e2e: mkdtemp");
    std::exit(2);
  }
  const std::string base = dir;
  const std::uint64_t stride = o.stride * static_cast<std::uint64_t>(jobs);
  std::map<pid_t, std::pair<int, std::uint64_t>> running;  // pid -> (task, first seed)
  int tasks = 0;
  auto start = [&](std::uint64_t first) {
    const int task = tasks++;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("random_e2e: fork");
      std::exit(2);
    }
    if (pid == 0) {
      const std::string out = base + "/out." + std::to_string(task);
      if (std::freopen(out.c_str(), "w", stdout) == nullptr) _exit(3);
      gResultFd =
          open((base + "/res." + std::to_string(task)).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (gResultFd < 0) _exit(3);
      RunOptions mine = o;
      mine.first = first;
      mine.stride = stride;
      const std::string text = runSeeds(mine).text();
      std::fflush(stdout);
      writeAll(gResultFd, text.data(), text.size());
      close(gResultFd);
      _exit(0);
    }
    running[pid] = {task, first};
  };
  for (int w = 0; w < jobs && o.first + static_cast<std::uint64_t>(w) <= o.last; ++w)
    start(o.first + static_cast<std::uint64_t>(w));
  Results total;
  while (!running.empty()) {
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid < 0) break;
    const auto found = running.find(pid);
    if (found == running.end()) continue;
    const int task = found->second.first;
    const std::uint64_t first = found->second.second;
    running.erase(found);
    const std::string out = base + "/out." + std::to_string(task);
    const std::string res = base + "/res." + std::to_string(task);
    {
      std::ifstream in(out);
      std::stringstream all;
      all << in.rdbuf();
      std::fputs(all.str().c_str(), stdout);
    }
    Results r;
    const bool read = r.read(res);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kHungExit && read && r.hungAt != ~0ULL) {
      std::printf("FAIL seed %llu: a run did not end within %u s (the worker stopped there)\n",
                  static_cast<unsigned long long>(r.hungAt), gSeedSeconds);
      ++r.failures;
      total.add(r);
      if (r.hungAt + stride <= o.last) start(r.hungAt + stride);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read) {
      std::printf(
          "FAIL worker from seed %llu (every %llu-th) ended abnormally (%s %d); its counts "
          "are lost\n",
          static_cast<unsigned long long>(first), static_cast<unsigned long long>(stride),
          WIFSIGNALED(status) ? "signal" : "exit code",
          WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
      ++total.failures;
    } else {
      total.add(r);
    }
    std::remove(out.c_str());
    std::remove(res.c_str());
  }
  rmdir(dir);
  return total;
}

}  // namespace

// Reads the options into `o`, `models` and `jobs`; exits 2 on a usage error.
void parseOptions(int argc, char** argv, RunOptions& o, std::vector<std::string>& models,
                  int& jobs) {
  using presolve::toolkit::UsageError;
  std::string seeds, seed, kind = "all", known, maxPrinted, seedSeconds, jobCount;
  std::vector<std::string> configLists, customs;
  std::string configNames;
  for (const auto& c : kConfigurations) configNames += std::string(" ") + c.name;
  CLI::App app(
      "Randomized end-to-end runs of the pipeline on generated feasible, infeasible and "
      "unbounded LPs.  Exit code 0 when every case not listed as a known failure "
      "passed, 1 otherwise, 2 for usage errors.",
      "random_e2e");
  app.add_option("--seeds", seeds, "the seeds FIRST to LAST (default 0:99)")
      ->type_name("FIRST:LAST");
  app.add_option("--seed", seed, "one seed")->type_name("S");
  app.add_option("--config", configLists, "configurations, comma-separated, or all:" + configNames)
      ->type_name("NAME[,NAME]");
  app.add_option("--custom", customs,
                 "a configuration of one's own, MASK,MODE,SCALING[,merges] (e.g. 0x137f,1,1; "
                 "at most 16)")
      ->type_name("MASK,MODE,SCALING");
  app.add_option("--kind", kind, "feasible, infeasible, unbounded or all")->type_name("KIND");
  app.add_option("--model", models, "judge this MPS file instead of generated models (with --kind)")
      ->type_name("FILE.mps");
  app.add_option("--known-failures", known, "cases that are reported but do not fail the run")
      ->type_name("FILE");
  app.add_flag("--classify", o.doClassify, "suggest the pass at fault and the known-failures line");
  app.add_flag("--shrink", o.doShrink, "print a failing model shrunk to a minimal one");
  app.add_flag("--print", o.printModel, "print every failing model as MPS");
  app.add_flag("--quiet", o.quiet, "print failures and the summary only");
  app.add_option("--save", o.saveDir, "write failing models into DIR")->type_name("DIR");
  app.add_option("--max-printed", maxPrinted, "failing models printed at most (default 3)")
      ->type_name("N");
  app.add_option("--seed-seconds", seedSeconds,
                 "stop a seed whose runs take longer (default 300, 0 for none)")
      ->type_name("S");
  app.add_option("--jobs", jobCount, "worker processes, 1 to 64 (default 1)")->type_name("N");
  presolve::toolkit::parseCommandLine(app, argc, argv, [&]() {
    if (!seeds.empty() && !seed.empty()) throw UsageError("--seeds and --seed exclude each other");
    if (!seeds.empty()) {
      const size_t colon = seeds.find(':');
      if (colon == std::string::npos)
        throw UsageError("--seeds needs FIRST:LAST, got '" + seeds + "'");
      o.first = parseSeed("--seeds", seeds.substr(0, colon));
      o.last = parseSeed("--seeds", seeds.substr(colon + 1));
      if (o.last < o.first) throw UsageError("--seeds: LAST below FIRST");
    }
    if (!seed.empty()) o.first = o.last = parseSeed("--seed", seed);
    for (const std::string& list : configLists) {
      std::stringstream names(list);
      std::string name;
      while (std::getline(names, name, ',')) {
        bool found = false;
        for (const auto& c : kConfigurations)
          if (name == "all" || name == c.name) {
            o.configs.push_back(&c);
            found = true;
          }
        if (!found) throw UsageError("--config: unknown configuration '" + name + "'");
      }
    }
    // --custom MASK,MODE,SCALING[,merges]: a configuration of one's own, e.g.
    // 0x137f,1,1 (the merge profile with a fourth field "merges").
    static std::vector<Configuration> custom;
    static std::vector<std::string> names;
    if (customs.size() > 16) throw UsageError("--custom: at most 16 of them");
    custom.reserve(16);
    names.reserve(16);
    for (const std::string& text : customs) {
      std::stringstream fields(text);
      std::string mask, mode, scaling, profile;
      if (!std::getline(fields, mask, ',') || !std::getline(fields, mode, ',') ||
          !std::getline(fields, scaling, ','))
        throw UsageError("--custom needs MASK,MODE,SCALING, got '" + text + "'");
      std::getline(fields, profile);
      if (!profile.empty() && profile != "merges")
        throw UsageError("--custom: unknown profile '" + profile + "' (only merges)");
      if (scaling != "0" && scaling != "1")
        throw UsageError("--custom: SCALING must be 0 or 1, got '" + scaling + "'");
      names.push_back("mask" + mask + "_mode" + mode + (scaling == "0" ? "_noscale" : "") +
                      (profile.empty() ? "" : "_merges"));
      Configuration c{names.back().c_str(), presolve::toolkit::parseMask("--custom MASK", mask),
                      presolve::toolkit::parseMode("--custom MODE", mode), scaling != "0"};
      if (!profile.empty()) c.profile = Profile::kMerges;
      custom.push_back(c);
      o.configs.push_back(&custom.back());
    }
    if (kind == "feasible")
      o.kinds = {LpKind::kFeasible};
    else if (kind == "infeasible")
      o.kinds = {LpKind::kInfeasible};
    else if (kind == "unbounded")
      o.kinds = {LpKind::kUnbounded};
    else if (kind != "all")
      throw UsageError("--kind must be feasible, infeasible, unbounded or all, got '" + kind + "'");
    if (!known.empty()) o.known = readKnownFailures(known);
    if (!maxPrinted.empty())
      o.maxPrinted =
          static_cast<int>(presolve::toolkit::parseCount("--max-printed", maxPrinted, 0, 1000000));
    if (!seedSeconds.empty())
      gSeedSeconds = static_cast<unsigned>(
          presolve::toolkit::parseCount("--seed-seconds", seedSeconds, 0, 86400 * 365));
    if (!jobCount.empty())
      jobs = static_cast<int>(presolve::toolkit::parseCount("--jobs", jobCount, 1, 64));
    if (!models.empty() && o.kinds.size() != 1) throw UsageError("--model needs --kind");
  });
}

int main(int argc, char** argv) {
  RunOptions o;
  std::vector<std::string> models;
  int jobs = 1;
  parseOptions(argc, argv, o, models, jobs);
  if (o.configs.empty())
    for (const auto& c : kConfigurations) o.configs.push_back(&c);
  if (!models.empty()) {
    return runModels(models, o.kinds[0], o.configs, o.known);
  }

  const auto start = std::chrono::steady_clock::now();
  const Results res = jobs > 1 ? runInWorkers(o, jobs) : runSeeds(o);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::printf("\nseeds %llu..%llu\n", static_cast<unsigned long long>(o.first),
              static_cast<unsigned long long>(o.last));
  std::printf("%-16s %-10s %7s %6s %6s %8s %8s %6s  new failures by kind\n", "config", "model",
              "runs", "fail", "known", "pre-inf", "pre-dinf", "empty");
  long runs = 0;
  for (const auto& entry : res.tallies) {
    const Tally& t = entry.second;
    runs += t.runs;
    std::string config = entry.first.substr(0, entry.first.find(' '));
    std::string kind = entry.first.substr(entry.first.find(' ') + 1);
    std::printf("%-16s %-10s %7d %6d %6d %8d %8d %6d ", config.c_str(), kind.c_str(), t.runs,
                t.failures, t.knownFailures, t.presolveInfeasible, t.presolveDualInfeasible,
                t.emptied);
    for (const auto& c : t.byCategory) std::printf(" [%s: %d]", c.first.c_str(), c.second);
    std::printf("\n");
  }
  if (!res.classes.empty()) {
    // Largest classes first; a run counts once for each combined structure
    // its model holds.
    std::vector<std::pair<int, std::string>> sorted;
    for (const auto& c : res.classes) sorted.emplace_back(-c.second, c.first);
    std::sort(sorted.begin(), sorted.end());
    std::printf("\nfailing runs by class (known failures included)\n%7s  %-50s %-16s %s\n", "runs",
                "reason", "config", "combined structure");
    for (const auto& c : sorted) {
      std::string fields[3];
      std::stringstream in(c.second);
      for (auto& f : fields) std::getline(in, f, '\t');
      std::printf("%7d  %-50s %-16s %s\n", -c.first, fields[0].c_str(), fields[1].c_str(),
                  fields[2].c_str());
    }
  }
  if (res.generatorFaults > 0)
    std::printf("%ld failures are the generator's (Clp disagrees with the construction)\n",
                res.generatorFaults);
  if (res.referenceFailures > 0)
    std::printf("%ld runs: Clp failed on the original; the construction stood in\n",
                res.referenceFailures);
  if (res.knownFailing + res.knownPassing > 0)
    std::printf("known failures: %ld still fail, %ld pass now\n", res.knownFailing,
                res.knownPassing);
  const double seedCount = static_cast<double>(o.last - o.first + 1);
  std::printf("%.0f seeds, %ld runs in %.1f s with %d job%s: %.0f seeds/s, %.0f runs/s\n",
              seedCount, runs, seconds, jobs, jobs > 1 ? "s" : "", seedCount / seconds,
              static_cast<double>(runs) / seconds);
  std::printf("%ld passed, %ld failed\n", res.passes, res.failures);
  return res.failures == 0 ? 0 : 1;
}
