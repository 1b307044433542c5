// The presolve benchmark: times the library's presolve call against Clp's
// presolve (ClpPresolve::presolvedModel) on the same models in the same
// process, alternating the two, and reports sizes before and after, median
// times, their ratio, the host memory the toolkit's API allocates and the
// peak resident memory.  Models are MPS files or generated models
// ("mcf:1e6", see lp_generator.h), built in memory.
//
//   presolve_bench [options] MODEL...
#include <malloc.h>

#include <ClpPresolve.hpp>
#include <ClpSimplex.hpp>
#include <CoinFinite.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/bench/peers.h"
#include "tools/toolkit/command_line.h"
#include "tools/toolkit/json_report.h"
#include "tools/toolkit/lp_generator.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/presolve_api.h"

// Every heap allocation of the process is counted, so that the bytes the
// API holds during one presolve can be reported exactly.
namespace heap {
// Live bytes as malloc_usable_size reports them, which may be more than the sizes asked for.
// allocate adds and release subtracts the same figure for a block, so the count returns to where
// it was once everything allocated since has been freed.
std::atomic<long long> current{0};
// Highest value that current has reached. allocate only ever raises it; timeOurs sets it back to
// the current count before a presolve, so that it then belongs to that presolve alone.
std::atomic<long long> peak{0};

// Backs the replaced operator new. It counts the block's usable size rather than the requested
// one, because release gets only a pointer and can ask for nothing but the usable size.
void* allocate(std::size_t size) {
  void* p = std::malloc(size);
  if (p == nullptr) throw std::bad_alloc();
  // The += on an atomic returns the new total, so now is the count right after this very addition,
  // even while other threads allocate.
  const long long now = current += static_cast<long long>(malloc_usable_size(p));
  long long seen = peak.load();
  // A failed exchange reloads seen with the value another thread stored, and the loop ends as soon
  // as that value is high enough. With now = 500 and seen = 300, a thread that meanwhile stored
  // 600 makes seen 600, and this thread has nothing left to record.
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return p;
}

void release(void* p) {
  // Deleting a null pointer is legal C++ and must leave the count alone.
  if (p == nullptr) return;
  // The size has to be read while the block still belongs to us; after std::free the pointer may
  // no longer be asked about.
  current -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace heap

// The plain, array and sized forms are replaced together, so that a block counted by one form of
// new is uncounted by whichever form of delete the compiler picks. Memory that a library takes
// from malloc directly does not pass through here and shows only in the resident figures.
void* operator new(std::size_t size) { return heap::allocate(size); }
void* operator new[](std::size_t size) { return heap::allocate(size); }
void operator delete(void* p) noexcept { heap::release(p); }
void operator delete[](void* p) noexcept { heap::release(p); }
void operator delete(void* p, std::size_t) noexcept { heap::release(p); }
void operator delete[](void* p, std::size_t) noexcept { heap::release(p); }

namespace {

using presolve::toolkit::LinearProgram;
using presolve::toolkit::PresolveOutcome;
using presolve::toolkit::PresolveSettings;

// One way of running the library, with the name under which it is reported. The name is also the
// key by which main and the table printers pick out a configuration's measurements. parse builds
// it by position in braces, so the order of the fields is part of its use.
struct Config {
  std::string name;
  int mask;
  int mode;
  bool scaling = true;
  int room = 3;
  double fillLimit = 0.0;
  double bigBound = 1e30;
  // A preset's whole settings, the fields above then being its own.
  std::optional<PresolveSettings> preset = std::nullopt;
  // With --solve: the reduced model's column bounds tightened before the
  // dual simplex, as Clp's path does behind its presolve (peers.h).
  bool tightenBounds = true;

  // Starts from the preset, or from the API's defaults, and lays the fields above over it, so
  // these win in either case. For a preset they are copies of its own values, except bigBound,
  // which comes from the command line.
  PresolveSettings settings() const {
    PresolveSettings s = preset ? *preset : PresolveSettings();
    s.passMask = mask;
    s.mode = mode;
    s.scaling = scaling;
    s.bigBound = bigBound;
    s.aggregatorRoom = room;
    s.eliminationFillLimit = fillLimit;
    return s;
  }
};

// The options after parse has checked them against each other. highs is the final decision, not
// the mere request: it also needs Clp to be on and HiGHS to be available.
struct CommandLine {
  std::vector<Config> configs;
  int repetitions = 5;
  bool noClp = false;
  bool highs = true;
  bool solve = false;
  bool plainSolveToo = false;
  bool json = false;
  bool markdown = false;
  bool series = false;
  bool fingerprint = false;
  bool trace = false;
  std::string tsv;
  std::string solveJson;
  std::string writeMps;
  std::vector<std::string> models;
};

// Registers the options first and judges them in the callback handed to parseCommandLine, where
// every conflict becomes a UsageError. The callback works on the locals by reference and fills cl,
// including the list of configurations that the rest of the program loops over.
CommandLine parse(int argc, char** argv) {
  using presolve::toolkit::UsageError;
  CommandLine cl;
  // Counts are taken as text, so that parseCount can check form and range itself; an empty string
  // means that the option was not given and leaves the default in place.
  std::string configName = "both", repetitions;
  bool noHighs = false;
  presolve::toolkit::PresolveOptionValues values;
  CLI::App app(
      "Times the library's presolve against Clp's presolve on each MODEL, an MPS file (.mps or "
      ".mps.gz) or a generated model KIND:NNZ[:SEED] (KIND mcf = multicommodity flow, prod = "
      "production planning, parrows / parcols = many rows / columns over the same five "
      "columns / rows; NNZ such as 1e6).  Each model is presolved by the library and by Clp's "
      "presolve, alternately, and the median time of the repetitions is reported.",
      "presolve_bench");
  app.add_option("models", cl.models, "MPS files or generated models")->type_name("MODEL");
  app.add_option("--config", configName,
                 "default (mask 383, mode 0), all_mode1 (mask 0x17ff, mode 1) or both (the "
                 "default: every model in both configurations); --mask, --passes, --disable "
                 "or --mode run one configuration of one's own instead")
      ->type_name("NAME");
  app.add_option("--reps", repetitions, "repetitions per model and presolver (default 5)")
      ->type_name("N");
  app.add_flag("--no-clp", cl.noClp, "time the library only (no Clp, no HiGHS)");
  app.add_flag("--no-highs", noHighs, "leave HiGHS's presolve out");
  std::vector<std::string> presets;
  app.add_option("--preset", presets,
                 "a configuration from the C++ API's presets (library, solver, extended); "
                 "repeatable; replaces --config")
      ->type_name("NAME")
      // One name per --preset: the models may follow it.
      ->allow_extra_args(false);
  std::string room, fillLimit;
  app.add_option("--room", room, "the aggregator's room, times the nonzeros (default 3)")
      ->type_name("N");
  app.add_option("--fill-limit", fillLimit,
                 "the elimination's fill-in limit per eliminated variable (default 0: none)")
      ->type_name("X");
  app.add_flag("--solve", cl.solve,
               "solve-time comparison instead: Clp's dual simplex (its defaults) on the model "
               "as given, behind Clp's presolve, behind HiGHS's presolve and behind each "
               "configuration (presolve + solve + postsolve); median of --reps runs");
  app.add_flag("--plain-solve-too", cl.plainSolveToo,
               "with --solve: each configuration also as the path NAME:plain, its reduced model "
               "solved without the bound tightening that Clp's path applies behind its presolve");
  app.add_option("--solve-json", cl.solveJson, "with --solve: also write each model's JSON line")
      ->type_name("FILE");
  app.add_flag("--json", cl.json, "one JSON object per model and configuration on standard output");
  app.add_flag("--markdown", cl.markdown, "a Markdown table per configuration and its summary");
  app.add_flag("--series", cl.series,
               "with --markdown: a scale-series table (time per nonzero, memory)");
  app.add_flag("--trace", cl.trace,
               "print the library's lines of the first repetition with the milliseconds since "
               "the call began, on standard error");
  app.add_option("--tsv", cl.tsv, "also write one line per measurement to FILE (for plotting)")
      ->type_name("FILE");
  app.add_option("--write-mps", cl.writeMps, "write the (single) model as MPS and exit")
      ->type_name("OUT");
  app.add_flag("--fingerprint", cl.fingerprint,
               "no timing: print a hash of everything one presolve returns (status, lines, "
               "reduced model, maps, and the postsolve of a fixed made-up solution), to check "
               "that a change to the library leaves its results byte for byte the same");
  presolve::toolkit::addPresolveOptions(
      app, values,
      presolve::toolkit::kMaskAndMode | presolve::toolkit::kScaling | presolve::toolkit::kBigBound);
  presolve::toolkit::parseCommandLine(app, argc, argv, [&]() {
    if (configName != "default" && configName != "all_mode1" && configName != "both")
      throw UsageError("--config must be default, all_mode1 or both, got '" + configName + "'");
    // The lower limit of 1 matters: median and medianRun index into the list of runs and need at
    // least one.
    if (!repetitions.empty())
      cl.repetitions =
          static_cast<int>(presolve::toolkit::parseCount("--reps", repetitions, 1, 1000000));
    // Set when the options describe a configuration of one's own. It then replaces the named pair,
    // and it clashes with --config and --preset.
    bool custom = false;
    PresolveSettings settings =
        presolve::toolkit::presolveSettingsFrom(values, PresolveSettings(), &custom);
    if (!room.empty()) {
      settings.aggregatorRoom = static_cast<int>(
          presolve::toolkit::parseCount("--room", room, 2, presolve::toolkit::kMaxAggregatorRoom));
      custom = true;
    }
    if (!fillLimit.empty()) {
      char* end = nullptr;
      // strtod leaves end at the first character it could not use, so "2x" is refused by the test
      // for the terminating zero. The negated comparison refuses NaN along with negative numbers,
      // since NaN >= 0.0 is false; infinity needs the separate test.
      settings.eliminationFillLimit = std::strtod(fillLimit.c_str(), &end);
      if (*end != '\0' || !(settings.eliminationFillLimit >= 0.0) ||
          !std::isfinite(settings.eliminationFillLimit))
        throw UsageError("--fill-limit needs a number of at least 0, got '" + fillLimit + "'");
      custom = true;
    }
    if (!cl.solveJson.empty() && !cl.solve) throw UsageError("--solve-json needs --solve");
    if (cl.plainSolveToo && !cl.solve) throw UsageError("--plain-solve-too needs --solve");
    // HiGHS goes out together with Clp, and quietly so when haveHighs reports that it is not
    // there: nobody has to pass --no-highs for that.
    cl.highs = !noHighs && !cl.noClp && presolve::bench::haveHighs();
    // The preset names before the models: `--preset MODEL` takes the model
    // for the name, and "no model" would not say what went wrong.
    for (const std::string& name : presets) {
      // A trial run whose settings are thrown away; only the exception matters here. The
      // configurations themselves are built further down, once the other checks have passed.
      PresolveSettings s;
      try {
        presolve::toolkit::applyPreset(name, s);
      } catch (const std::invalid_argument& e) {
        throw UsageError(std::string("--preset: ") + e.what() +
                         "; --preset takes one name, the models follow it");
      }
    }
    if (cl.models.empty()) throw UsageError("no model");
    if (!cl.writeMps.empty() && cl.models.size() != 1)
      throw UsageError("--write-mps needs one model");
    if (cl.json && cl.markdown) throw UsageError("--json and --markdown exclude each other");
    if (cl.series && !cl.markdown) throw UsageError("--series needs --markdown");
    if (!presets.empty()) {
      // noScale is tested on its own next to custom. The big bound is missing from the list on
      // purpose of the code below, which combines it with a preset.
      if (custom || app.count("--config") > 0 || values.noScale)
        throw UsageError(
            "--preset excludes --config, --mask, --passes, --disable, --mode, --no-scale, --room "
            "and --fill-limit");
      for (const std::string& name : presets) {
        PresolveSettings s;
        try {
          presolve::toolkit::applyPreset(name, s);
        } catch (const std::invalid_argument& e) {
          throw UsageError(std::string("--preset: ") + e.what());
        }
        // The preset's values are copied into the fields as well as kept whole in the last one,
        // because settings() lays the fields over the preset and the Markdown heading prints them.
        // Only bigBound is taken from the command line.
        cl.configs.push_back(Config{name, s.passMask, s.mode, s.scaling, s.aggregatorRoom,
                                    s.eliminationFillLimit, settings.bigBound, s});
      }
    } else if (custom) {
      if (app.count("--config") > 0)
        throw UsageError(
            "--config excludes --mask, --passes, --disable, --mode, --room and --fill-limit");
      // Only mask and mode are given here; the loop below fills in scaling, room, fill limit and
      // big bound, as it does for the two named configurations.
      cl.configs.push_back(Config{"custom", settings.passMask, settings.mode});
    } else {
      // Each test excludes the other name rather than asking for its own, so "both" passes the two
      // of them and yields default, then all_mode1.
      if (configName != "all_mode1")
        cl.configs.push_back(Config{"default", PRESOLVE_DEFAULT_MASK, 0});
      if (configName != "default") cl.configs.push_back(Config{"all_mode1", 0x17FF, 1});
    }
    for (Config& config : cl.configs) {
      // A preset already carries its own values; overwriting them with the command line's would
      // turn it into something else under the same name.
      if (config.preset) continue;
      config.scaling = settings.scaling;
      config.room = settings.aggregatorRoom;
      config.fillLimit = settings.eliminationFillLimit;
      config.bigBound = settings.bigBound;
    }
    if (cl.plainSolveToo) {
      // The count is fixed before the loop, because the loop appends to the very vector it walks.
      // The plain variants come after all the others: default, all_mode1 becomes default,
      // all_mode1, default:plain, all_mode1:plain.
      const size_t count = cl.configs.size();
      for (size_t k = 0; k < count; ++k) {
        // A copy, not a reference: push_back may move the vector's elements while the entry is
        // still in use.
        Config plain = cl.configs[k];
        plain.name += ":plain";
        plain.tightenBounds = false;
        cl.configs.push_back(plain);
      }
    }
  });
  return cl;
}

// An existing file is read as MPS; anything else must name a generated model.
LinearProgram loadModel(const std::string& model) {
  // The file test comes first, so a path that contains a colon is still read as a file when it
  // exists. A name with neither a file nor a colon goes on to readMpsFile.
  if (!std::ifstream(model).good() && model.find(':') != std::string::npos) {
    presolve::toolkit::GeneratorOptions options;
    std::string error;
    if (!presolve::toolkit::parseGeneratedModelName(model, &options, &error))
      throw std::runtime_error(error);
    return presolve::toolkit::generateLinearProgram(options);
  }
  LinearProgram lp = presolve::toolkit::readMpsFile(model);
  // Reports label their lines with lp.name, so a file without a problem name gets its path
  // instead.
  if (lp.name.empty()) lp.name = model;
  return lp;
}

// Needed because resetPeakResident wipes the kernel's own mark before each timed presolve; what
// was seen before a reset survives only here.
long long runResidentPeak = 0;  // largest high-water mark seen in the run

long long peakResidentBytes();

// Resident memory: the high-water mark since the last reset.
void resetPeakResident() {
  // The old mark must be saved before it is cleared below, or a peak reached between two resets
  // would be lost to the figure for the whole run.
  runResidentPeak = std::max(runResidentPeak, peakResidentBytes());
  // Hands freed memory back to the kernel, so that what an earlier presolver left in the allocator
  // does not raise the level from which the next one starts.
  malloc_trim(0);
  // On Linux, writing 5 to clear_refs sets the resident high-water mark back to the present
  // resident size. Where the file cannot be opened the mark stays as it is, and later readings
  // cover the process since its start.
  std::ofstream clear("/proc/self/clear_refs");
  if (clear) clear << "5";
}

// Reads the kernel's VmHWM line, which gives kilobytes: "VmHWM:  2048 kB" is cut after its
// six-character label, atoll skips the blanks and stops at the unit, and 2048 * 1024 gives
// 2097152. Without such a line the result is 0, which the callers' std::max then ignores.
long long peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024LL;
  return 0;
}

// Size of a reduced model. When reduced is false the three counts mean nothing, so printers and
// summaries test the flag before they use them.
struct Sizes {
  bool reduced = false;  // false: the presolver stopped (infeasible or unbounded)
  int rows = 0, cols = 0;
  long nnz = 0;
};

// Everything learned about one model in one configuration. The three timing functions write into
// the same object in every repetition: sizes and statuses are overwritten, the memory peaks keep
// their maximum, and passes comes from the first repetition alone. The times are set at the end,
// as medians.
struct Measurement {
  std::string file, problem, config;
  presolve::toolkit::Json passes;  // what each pass removed, first repetition
  int rows = 0, cols = 0;
  long nnz = 0;
  int status = 0;
  Sizes ours, clp, highs;
  double seconds = 0.0, clpSeconds = 0.0, highsSeconds = 0.0;
  bool highsRun = false;
  int aggregatorSkips = 0;  // "Aggregator skipped due to memory limit" lines
  bool eliminationWithdrawn = false;
  int eliminated = 0, fillIn = 0;  // the elimination's counts (its first run)
  long long apiPeakBytes = 0;
  long long residentPeak = 0, clpResidentPeak = 0;
  bool clpRun = false;
};

// Takes its argument by value because it sorts it, and needs at least one element. An even count
// averages the two middle values: 0.4, 0.1, 0.3, 0.2 sorts to 0.1, 0.2, 0.3, 0.4 and gives 0.25.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Times one presolve.  With `lines`, the library's lines are stamped with
// the milliseconds since the call began (the first line arrives right after
// it begins) and, with `trace`, printed; `m.passes` gets what each pass
// removed.  The stamps go into storage reserved before the heap is counted,
// and the lines themselves are those the API collects anyway, so the
// counted heap stays that of the presolve.
double timeOurs(const LinearProgram& lp, const Config& config, bool lines, bool trace,
                Measurement& m) {
  PresolveSettings settings = config.settings();
  // Stamps and start time are shared through pointers, because the callback is copied into the
  // settings and every copy must write to the same storage that this function reads afterwards.
  auto stamps = std::make_shared<std::vector<double>>();
  auto first = std::make_shared<std::chrono::steady_clock::time_point>();
  if (lines) {
    stamps->reserve(4096);
    settings.onMessage = [first, stamps, trace](const char* line) {
      const auto now = std::chrono::steady_clock::now();
      // A default-constructed time point stands for "no line yet", so the first line sets the zero
      // of the clock and is itself stamped 0.
      if (*first == std::chrono::steady_clock::time_point{}) *first = now;
      const double ms = std::chrono::duration<double, std::milli>(now - *first).count();
      // Pushing only below the reserved capacity keeps the vector from growing inside the
      // presolve, where a new allocation would enter the counted heap. Lines beyond the reserve
      // get no stamp.
      if (stamps->size() < stamps->capacity()) stamps->push_back(ms);
      if (trace) std::fprintf(stderr, "%10.3f ms  %s\n", ms, line);
    };
  }
  // This must precede the baseline: the streams it opens allocate too, and here they are gone
  // again before the count is read.
  resetPeakResident();
  // The baseline covers whatever lives already, such as the model itself and the stamps. With the
  // peak lowered to it, peak minus before is what the call added: 900 MB at the peak over a
  // baseline of 700 MB reports 200 MB.
  const long long before = heap::current.load();
  heap::peak.store(before);
  double seconds;
  {
    const PresolveOutcome outcome = presolve::toolkit::presolveProblem(lp, settings);
    // The time is the one the API reports for the presolve, not a clock around the whole call.
    seconds = outcome.presolveSeconds;
    m.status = outcome.status;
    if (lines) {
      std::vector<presolve::toolkit::TimedLine> timed;
      // The i-th message is paired with the i-th stamp, which relies on the callback having been
      // called once per collected message, in the same order. The shorter of the two lists ends
      // the loop.
      for (size_t i = 0; i < outcome.messages.size() && i < stamps->size(); ++i)
        timed.push_back({outcome.messages[i], (*stamps)[i]});
      m.passes = presolve::toolkit::passEvents(timed);
    }
    m.eliminationWithdrawn = outcome.eliminationWithdrawn;
    m.eliminated = outcome.eliminated;
    m.fillIn = outcome.fillIn;
    // The same Measurement comes back in every repetition, so the count starts anew; otherwise
    // five repetitions would report five times the skips.
    m.aggregatorSkips = 0;
    for (const std::string& line : outcome.messages)
      if (line.find("Aggregator skipped due to memory limit") != std::string::npos)
        ++m.aggregatorSkips;
    m.ours.reduced = outcome.hasReducedProblem();
    if (m.ours.reduced) {
      m.ours.rows = outcome.reduced.numRows;
      m.ours.cols = outcome.reduced.numCols;
      m.ours.nnz = outcome.reduced.numNonzeros();
    }
  }
  // The largest value of all repetitions is kept, whereas the time becomes a median in measure.
  m.apiPeakBytes = std::max(m.apiPeakBytes, heap::peak.load() - before);
  m.residentPeak = std::max(m.residentPeak, peakResidentBytes());
  return seconds;
}

// Counterpart of timeOurs for Clp. The resident mark is reset before the Clp model is built, so
// that model is part of Clp's memory figure, while its construction stays outside the timed span.
double timeClp(const LinearProgram& lp, Measurement& m) {
  resetPeakResident();
  std::unique_ptr<ClpSimplex> model = presolve::bench::clpModel(lp);
  ClpPresolve presolver;
  // The clock encloses the one presolvedModel call. Its arguments are the feasibility tolerance
  // 1e-8, no special treatment of integer columns, at most 5 passes, and names dropped.
  const auto start = std::chrono::steady_clock::now();
  // Names are left behind: the library does not handle them either.
  ClpSimplex* reduced = presolver.presolvedModel(*model, 1e-8, false, 5, true);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Clp returns a null pointer when its presolve finds the model infeasible or unbounded; that is
  // a result to report, not an error.
  m.clp.reduced = reduced != nullptr;
  if (reduced != nullptr) {
    m.clp.rows = reduced->getNumRows();
    m.clp.cols = reduced->getNumCols();
    m.clp.nnz = static_cast<long>(reduced->getNumElements());
    // The reduced model is a separate object that this function owns, so it is freed here, after
    // its sizes have been read and outside the timed span.
    delete reduced;
  }
  m.clpResidentPeak = std::max(m.clpResidentPeak, peakResidentBytes());
  return seconds;
}

// FNV-1a over the bytes of everything that one presolve hands back.
class Fingerprint {
 public:
  void add(const void* data, size_t bytes) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // Exclusive-or first, then the multiplication: that order is what makes it FNV-1a. The product
    // wraps around at 64 bits, which is well defined for an unsigned type.
    for (size_t k = 0; k < bytes; ++k) hash_ = (hash_ ^ p[k]) * 0x100000001B3ULL;
  }
  template <class T>
  void add(const std::vector<T>& v) {
    // The length goes in first, so that moving an element from one vector to the next changes the
    // hash: {1}, {2, 3} and {1, 2}, {3} would otherwise feed the same bytes. Elements are hashed
    // as they lie in memory, so T must be a plain type without pointers or padding.
    const size_t size = v.size();
    add(&size, sizeof size);
    if (size > 0) add(v.data(), size * sizeof(T));
  }
  // The terminating zero is included and separates neighbouring strings: "ab", "c" and "a", "bc"
  // feed different bytes.
  void add(const std::string& s) { add(s.data(), s.size() + 1); }
  // Hashes the bit pattern, not the numeric value, so 0.0 and -0.0 count as different. That is
  // what a byte-for-byte comparison asks for.
  void add(double v) { add(&v, sizeof v); }
  void add(int v) { add(&v, sizeof v); }
  std::string hex() const {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  std::uint64_t hash_ = 0xCBF29CE484222325ULL;
};

// Runs one presolve and feeds its result into the hash in a fixed order. Adding, dropping or
// reordering an add call changes the hashes, so only those printed by the same version of this
// function can be compared. Without a reduced problem the hash covers the status and the messages
// alone.
std::string fingerprintOf(const LinearProgram& lp, const Config& config) {
  const PresolveSettings settings = config.settings();
  const PresolveOutcome out = presolve::toolkit::presolveProblem(lp, settings);
  Fingerprint f;
  f.add(out.status);
  for (const std::string& line : out.messages) f.add(line);
  if (out.hasReducedProblem()) {
    const LinearProgram& red = out.reduced;
    f.add(red.numRows);
    f.add(red.numCols);
    f.add(red.colStart);
    f.add(red.rowIndex);
    f.add(red.value);
    f.add(red.colLower);
    f.add(red.colUpper);
    f.add(red.cost);
    f.add(red.rowLower);
    f.add(red.rowUpper);
    f.add(red.objOffset);
    f.add(out.reducedColToOriginal);
    f.add(out.reducedRowToOriginal);
    // The record shows in what postsolve makes of a solution: a made-up
    // one, the same for every build, goes through every rule.
    presolve::toolkit::LpSolution made;
    for (int j = 0; j < red.numCols; ++j) {
      // Each column sits at its lower bound if that is finite, else at its upper bound, else at 0:
      // bounds of minus infinity and 4 give 4.
      const double lo = red.colLower[j], up = red.colUpper[j];
      made.colValue.push_back(std::isfinite(lo) ? lo : (std::isfinite(up) ? up : 0.0));
      // Cycles through -0.5, -0.25, 0, 0.25 and 0.5, so that negative, zero and positive reduced
      // costs all reach postsolve. These are multiples of a quarter, which a double holds exactly.
      made.reducedCost.push_back(0.25 * (j % 5) - 0.5);
    }
    // The row duals likewise cycle through -0.5, 0 and 0.5. The made-up solution need not be
    // optimal or even feasible; it only has to be the same each time.
    for (int r = 0; r < red.numRows; ++r) made.rowDual.push_back(0.5 * (r % 3) - 0.5);
    const presolve::toolkit::LpSolution back = out.postsolver.recover(made);
    f.add(back.colValue);
    f.add(back.rowActivity);
    f.add(back.rowDual);
    f.add(back.reducedCost);
    f.add(back.colBasic);
    f.add(back.rowBasic);
  }
  return f.hex();
}

// Copies the size into the Measurement field by field, because the bench's HiGHS wrapper has a
// size type of its own. Unlike the other two timing functions it records no memory.
double timeHighs(const LinearProgram& lp, Measurement& m) {
  presolve::bench::ReducedSize size;
  const double seconds = presolve::bench::timeHighsPresolve(lp, size);
  m.highs.reduced = size.reduced;
  m.highs.rows = size.rows;
  m.highs.cols = size.cols;
  m.highs.nnz = size.nnz;
  return seconds;
}

// Runs the repetitions for one model and configuration and condenses the times into medians. Even
// repetitions run the library, Clp, HiGHS; odd ones run Clp, HiGHS, the library. With 5
// repetitions the library therefore goes first in 0, 2 and 4.
Measurement measure(const LinearProgram& lp, const Config& config, int repetitions, bool clp,
                    bool highs, bool trace) {
  Measurement m;
  m.problem = lp.name;
  m.config = config.name;
  m.rows = lp.numRows;
  m.cols = lp.numCols;
  m.nnz = lp.numNonzeros();
  m.clpRun = clp;
  m.highsRun = highs;
  std::vector<double> ours, theirs, highsTimes;
  for (int rep = 0; rep < repetitions; ++rep) {
    // Alternate which presolver goes first, so that neither always finds
    // the caches warm.
    if (clp && rep % 2 == 1) theirs.push_back(timeClp(lp, m));
    if (highs && rep % 2 == 1) highsTimes.push_back(timeHighs(lp, m));
    // Only the first repetition collects the per-pass lines and prints the trace; the later ones
    // run without the callback.
    ours.push_back(timeOurs(lp, config, rep == 0, trace && rep == 0, m));
    if (clp && rep % 2 == 0) theirs.push_back(timeClp(lp, m));
    if (highs && rep % 2 == 0) highsTimes.push_back(timeHighs(lp, m));
  }
  m.seconds = median(ours);
  if (clp) m.clpSeconds = median(theirs);
  if (highs) m.highsSeconds = median(highsTimes);
  return m;
}

// The floor of 1 avoids a division by zero for a model without nonzeros. 0.05 s over 1000000
// nonzeros gives 50 ns.
double nanosecondsPerNonzero(double seconds, long nnz) {
  return 1e9 * seconds / static_cast<double>(std::max(1L, nnz));
}

// A number with `decimals` digits after the point; empty when not measured.
std::string fixed(bool measured, double v, int decimals) {
  // An empty string leaves a table cell blank, so an unmeasured time cannot be mistaken for a zero
  // and NAN does not show up in the tables.
  if (!measured || !std::isfinite(v)) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// Below 1 the library was faster: 0.3 s against 0.4 s gives 0.75. NAN marks a missing comparison,
// and Summary::add and fixed both test for it.
double ratio(const Measurement& m) {
  return m.clpRun && m.clpSeconds > 0.0 ? m.seconds / m.clpSeconds : NAN;
}

// Keys that would have no meaning are left out rather than set to zero: reduced sizes appear only
// for a presolver that left a reduced model, and the Clp and HiGHS groups only when they ran. A
// reader has to test for the key.
std::string toJson(const Measurement& m) {
  using presolve::toolkit::Json;
  using presolve::toolkit::jsonNumber;
  Json o;
  o["file"] = m.file;
  o["problem"] = m.problem;
  o["config"] = m.config;
  o["rows"] = m.rows;
  o["cols"] = m.cols;
  o["nnz"] = m.nnz;
  o["presolve_status"] = m.status;
  if (m.ours.reduced) {
    o["reduced_rows"] = m.ours.rows;
    o["reduced_cols"] = m.ours.cols;
    o["reduced_nnz"] = m.ours.nnz;
  }
  o["seconds"] = jsonNumber(m.seconds);
  o["ns_per_nnz"] = jsonNumber(nanosecondsPerNonzero(m.seconds, m.nnz));
  o["api_peak_bytes"] = m.apiPeakBytes;
  o["peak_rss_bytes"] = m.residentPeak;
  o["aggregator_skips"] = m.aggregatorSkips;
  o["eliminated"] = m.eliminated;
  o["fill_in"] = m.fillIn;
  o["elimination_withdrawn"] = m.eliminationWithdrawn;
  if (m.clpRun) {
    o["clp_status"] = m.clp.reduced ? "done" : "infeasible or unbounded";
    if (m.clp.reduced) {
      o["clp_reduced_rows"] = m.clp.rows;
      o["clp_reduced_cols"] = m.clp.cols;
      o["clp_reduced_nnz"] = m.clp.nnz;
    }
    o["clp_seconds"] = jsonNumber(m.clpSeconds);
    o["clp_ns_per_nnz"] = jsonNumber(nanosecondsPerNonzero(m.clpSeconds, m.nnz));
    o["clp_peak_rss_bytes"] = m.clpResidentPeak;
    o["ratio"] = jsonNumber(ratio(m));
  }
  if (m.highsRun) {
    o["highs_status"] = m.highs.reduced ? "done" : "stopped";
    if (m.highs.reduced) {
      o["highs_reduced_rows"] = m.highs.rows;
      o["highs_reduced_cols"] = m.highs.cols;
      o["highs_reduced_nnz"] = m.highs.nnz;
    }
    o["highs_seconds"] = jsonNumber(m.highsSeconds);
  }
  // An unset value becomes an empty array, so that passes always has a value to read. passTotals
  // below works on the entry stored here, hence the order of these two lines.
  o["passes"] = m.passes.is_null() ? Json::array() : m.passes;
  o["pass_totals"] = presolve::toolkit::passTotals(o["passes"]);
  return presolve::toolkit::jsonLine(o);
}

// Totals over one configuration's models.
struct Summary {
  // ratioCount and bothReduced may be smaller than models, since a model can lack a usable ratio
  // or have stopped a presolver. Each mean or total is printed with the count that belongs to it,
  // not with models.
  int models = 0, ratioCount = 0, bothReduced = 0;
  // Sum of logarithms, from which the geometric mean is taken. Ratios of 0.5 and 2 add up to 0 and
  // give a mean of 1, while the arithmetic mean would be 1.25 and favour neither side's view
  // equally.
  double logRatioSum = 0.0;
  long long removedRows = 0, removedCols = 0, removedNnz = 0;
  long long clpRemovedRows = 0, clpRemovedCols = 0, clpRemovedNnz = 0;
  double seconds = 0.0, clpSeconds = 0.0, highsSeconds = 0.0;
  // Nonzeros left over the models that every presolver run reduced.
  int allReduced = 0, highsRatioCount = 0;
  long long nnzBefore = 0, nnzLeft = 0, clpNnzLeft = 0, highsNnzLeft = 0;
  double highsLogRatioSum = 0.0;

  void add(const Measurement& m) {
    ++models;
    seconds += m.seconds;
    clpSeconds += m.clpSeconds;
    highsSeconds += m.highsSeconds;
    const double r = ratio(m);
    // Shuts out the NAN of a model without a Clp time, and a zero ratio, whose logarithm would
    // make the whole sum minus infinity.
    if (std::isfinite(r) && r > 0.0) {
      logRatioSum += std::log(r);
      ++ratioCount;
    }
    if (m.highsRun && m.highsSeconds > 0.0 && m.seconds > 0.0) {
      highsLogRatioSum += std::log(m.seconds / m.highsSeconds);
      ++highsRatioCount;
    }
    // A presolver that was not run does not bar a model; its total then simply gains 0. One that
    // ran and stopped does, because its nonzero count would enter as 0 and look like a perfect
    // reduction.
    if (m.ours.reduced && (!m.clpRun || m.clp.reduced) && (!m.highsRun || m.highs.reduced)) {
      ++allReduced;
      nnzBefore += m.nnz;
      nnzLeft += m.ours.nnz;
      clpNnzLeft += m.clp.nnz;
      highsNnzLeft += m.highs.nnz;
    }
    // Removals are compared where both presolvers left a reduced model.
    if (m.ours.reduced && (!m.clpRun || m.clp.reduced)) {
      ++bothReduced;
      // The differences are signed: a model that ends with more nonzeros than it had, through
      // fill-in, lowers the total.
      removedRows += m.rows - m.ours.rows;
      removedCols += m.cols - m.ours.cols;
      removedNnz += m.nnz - m.ours.nnz;
      if (m.clpRun) {
        clpRemovedRows += m.rows - m.clp.rows;
        clpRemovedCols += m.cols - m.clp.cols;
        clpRemovedNnz += m.nnz - m.clp.nnz;
      }
    }
  }
  // NAN when no model had a usable ratio, instead of the 1 that an empty sum would give.
  double geometricMeanRatio() const {
    return ratioCount > 0 ? std::exp(logRatioSum / ratioCount) : NAN;
  }
  double highsGeometricMeanRatio() const {
    return highsRatioCount > 0 ? std::exp(highsLogRatioSum / highsRatioCount) : NAN;
  }
};

std::string sizeText(const Sizes& s) {
  if (!s.reduced) return "stopped";
  char text[64];
  std::snprintf(text, sizeof text, "%d x %d, %ld", s.rows, s.cols, s.nnz);
  return text;
}

void printText(const Measurement& m) {
  std::printf("%-14s %-9s %7d x %7d, %9ld | ours %-24s %9.4fs | ", m.problem.c_str(),
              m.config.c_str(), m.rows, m.cols, m.nnz, sizeText(m.ours).c_str(), m.seconds);
  if (m.clpRun)
    std::printf("clp %-24s %9.4fs | ratio %6.3f", sizeText(m.clp).c_str(), m.clpSeconds, ratio(m));
  if (m.highsRun) std::printf(" | highs %-24s %9.4fs", sizeText(m.highs).c_str(), m.highsSeconds);
  std::printf("\n");
}

// The stream is a parameter because main sends this summary to standard error under --json, which
// keeps standard output to one JSON object per line.
void printSummaryText(std::FILE* out, const std::string& config, const Summary& s, bool clp) {
  std::fprintf(out, "\n%s: %d models, total %.3fs", config.c_str(), s.models, s.seconds);
  if (clp)
    std::fprintf(out, " (Clp %.3fs), geometric mean of time ratio %.3f over %d models",
                 s.clpSeconds, s.geometricMeanRatio(), s.ratioCount);
  std::fprintf(out, "\n  removed over %d models: rows %lld, columns %lld, nonzeros %lld\n",
               s.bothReduced, s.removedRows, s.removedCols, s.removedNnz);
  if (clp)
    std::fprintf(out, "  Clp removed:              rows %lld, columns %lld, nonzeros %lld\n",
                 s.clpRemovedRows, s.clpRemovedCols, s.clpRemovedNnz);
  if (clp)
    std::fprintf(out,
                 "  nonzeros left over %d models (of %lld): ours %lld, Clp %lld, HiGHS %lld; "
                 "time ratio to HiGHS %.3f\n",
                 s.allReduced, s.nnzBefore, s.nnzLeft, s.clpNnzLeft, s.highsNnzLeft,
                 s.highsGeometricMeanRatio());
}

// Yields exactly three table cells and leaves the outer bars to the caller, such as "120 | 300 |
// 900". A stopped presolver fills the same three, with the last two blank, so the columns after it
// stay aligned.
std::string markdownSize(const Sizes& s) {
  if (!s.reduced) return "stopped | | ";
  return std::to_string(s.rows) + " | " + std::to_string(s.cols) + " | " + std::to_string(s.nnz);
}

void printMarkdown(const std::vector<Measurement>& ms, const Config& config, const Summary& s,
                   bool clp, bool highs) {
  // Prints the fields of Config itself, which is why parse copies a preset's values into them.
  std::printf(
      "\n#### Configuration %s (mask 0x%x, mode %d, scaling %s, aggregator room %d, fill limit "
      "%g)\n\n",
      config.name.c_str(), static_cast<unsigned>(config.mask), config.mode,
      config.scaling ? "on" : "off", config.room, config.fillLimit);
  std::printf(
      "| model | rows | cols | nnz | our rows | our cols | our nnz | Clp rows | Clp cols | Clp nnz "
      "| HiGHS rows | HiGHS cols | HiGHS nnz "
      "| our ms | Clp ms | HiGHS ms | ratio | our ns/nnz | Clp ns/nnz |\n"
      "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  // Header and rows must keep the same 19 columns. The row format has only 13 places, because each
  // of the three size texts spans three cells; the "| |" used for a presolver that was not run
  // also makes three empty ones.
  for (const Measurement& m : ms) {
    // ms holds the measurements of all configurations, so each table picks its own by name.
    if (m.config != config.name) continue;
    std::printf("| %s | %d | %d | %ld | %s | %s | %s | %.3f | %s | %s | %s | %.1f | %s |\n",
                m.problem.c_str(), m.rows, m.cols, m.nnz, markdownSize(m.ours).c_str(),
                clp ? markdownSize(m.clp).c_str() : "| |",
                highs ? markdownSize(m.highs).c_str() : "| |", 1e3 * m.seconds,
                fixed(clp, 1e3 * m.clpSeconds, 3).c_str(),
                fixed(highs, 1e3 * m.highsSeconds, 3).c_str(), fixed(clp, ratio(m), 3).c_str(),
                nanosecondsPerNonzero(m.seconds, m.nnz),
                fixed(clp, nanosecondsPerNonzero(m.clpSeconds, m.nnz), 1).c_str());
  }
  std::printf("\n%d models; total time %.3f s (Clp %.3f s)", s.models, s.seconds, s.clpSeconds);
  if (clp)
    std::printf("; geometric mean of the time ratio (ours / Clp): **%.3f**",
                s.geometricMeanRatio());
  std::printf(".\n\nRemoved over the %d models that both presolvers reduced: ", s.bothReduced);
  std::printf("ours %lld rows, %lld columns, %lld nonzeros", s.removedRows, s.removedCols,
              s.removedNnz);
  if (clp)
    std::printf("; Clp %lld rows, %lld columns, %lld nonzeros", s.clpRemovedRows, s.clpRemovedCols,
                s.clpRemovedNnz);
  std::printf(".\n");
  if (clp) {
    std::printf("\nNonzeros left over the %d models that every presolver reduced (%lld before): ",
                s.allReduced, s.nnzBefore);
    std::printf("ours **%lld**, Clp %lld", s.nnzLeft, s.clpNnzLeft);
    if (highs)
      std::printf(", HiGHS %lld; geometric mean of the time ratio ours / HiGHS: %.3f",
                  s.highsNnzLeft, s.highsGeometricMeanRatio());
    std::printf(".\n");
  }
}

// The arrays presolveProblem hands to the library, as presolve_api.cpp
// allocates them: per stored entry colValue and rowIndex at 3 * nnz and
// colIndex at 2 * nnz; per column and per row the item arrays (14 of
// doubles, 10 of ints) plus the column or row arrays of their own.
constexpr long long kApiBytesPerNonzero = 3 * 8 + 3 * 4 + 2 * 4;
// 112 + 40 + 24 + 12 = 188 bytes per column; the constant above comes to 24 + 12 + 8 = 44 bytes
// per nonzero.
constexpr long long kApiBytesPerColumn = 14 * 8 + 10 * 4 + 3 * 8 + 3 * 4;
// 112 + 40 + 8 + 4 = 164 bytes per row. These three constants mirror the allocations in
// presolve_api.cpp and have to be changed along with them.
constexpr long long kApiBytesPerRow = 14 * 8 + 10 * 4 + 8 + 4;

// The size expected from the dimensions alone, printed beside the measured peak. For 1000 rows,
// 2000 columns and 10000 nonzeros it is 164000 + 376000 + 440000 = 980000 bytes.
long long predictedApiBytes(const Measurement& m) {
  return kApiBytesPerNonzero * m.nnz + kApiBytesPerColumn * m.cols + kApiBytesPerRow * m.rows;
}

// Decimal megabytes, 1000000 bytes each, as in the closing line of main; not units of 1048576.
double megabytes(long long bytes) { return static_cast<double>(bytes) / 1e6; }

// Sets measured heap and resident figures beside the formula's value for each model, so that
// growth with the model's size can be read down a column. Every figure is scaled by the model's
// own nonzeros or printed as it was measured; no totals are formed.
void printSeriesMarkdown(const std::vector<Measurement>& ms, const Config& config, bool clp) {
  std::printf(
      "| model | rows | cols | nnz | our s | Clp s | ratio | our ns/nnz | Clp ns/nnz "
      "| API peak MB | API bytes/nnz | arrays MB (formula) | peak RSS MB | Clp peak RSS MB |\n"
      "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  for (const Measurement& m : ms) {
    if (m.config != config.name) continue;
    std::printf(
        "| %s | %d | %d | %ld | %.4f | %s | %s | %.1f | %s | %.1f | %.1f | %.1f | %.1f | %s |\n",
        m.problem.c_str(), m.rows, m.cols, m.nnz, m.seconds, fixed(clp, m.clpSeconds, 4).c_str(),
        fixed(clp, ratio(m), 3).c_str(), nanosecondsPerNonzero(m.seconds, m.nnz),
        fixed(clp, nanosecondsPerNonzero(m.clpSeconds, m.nnz), 1).c_str(),
        megabytes(m.apiPeakBytes),
        static_cast<double>(m.apiPeakBytes) / static_cast<double>(std::max(1L, m.nnz)),
        megabytes(predictedApiBytes(m)), megabytes(m.residentPeak),
        fixed(clp, megabytes(m.clpResidentPeak), 1).c_str());
  }
  std::printf(
      "\nArrays handed to the library: %lld bytes per nonzero, %lld per column, %lld per "
      "row.\n",
      kApiBytesPerNonzero, kApiBytesPerColumn, kApiBytesPerRow);
}

// The solve-time comparison of one model: each path's median run.
struct SolveComparison {
  // paths and runs are parallel: runs[k] is the median run of paths[k]. Index 0 is always the
  // original and index 1 Clp's presolve; objectiveGap and printSolveSummary rely on these two
  // places.
  std::string problem;
  long nnz = 0;
  // original, Clp's presolve, HiGHS's presolve, then one per configuration.
  std::vector<std::string> paths;
  std::vector<presolve::bench::SolveRun> runs;
};

// Returns one complete run rather than averaged numbers, so that time, iterations and objective
// belong together. For an even count it takes the slower of the two middle runs: of four, the
// third fastest. The list must not be empty.
presolve::bench::SolveRun medianRun(std::vector<presolve::bench::SolveRun> runs) {
  std::sort(runs.begin(), runs.end(),
            [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
  return runs[runs.size() / 2];
}

// Runs every path once per repetition and keeps the median run of each. An exception from one path
// leaves the function, so the whole model is then dropped from the comparison and main counts a
// failure.
SolveComparison compareSolves(const LinearProgram& lp, const std::vector<Config>& configs,
                              int repetitions, bool highs) {
  SolveComparison c;
  c.problem = lp.name;
  c.nnz = lp.numNonzeros();
  c.paths = {"original", "Clp presolve"};
  if (highs) c.paths.push_back("HiGHS presolve");
  for (const Config& config : configs) c.paths.push_back(config.name);
  const size_t count = c.paths.size();
  // Index of the first configuration among the paths. With HiGHS present, path 4 is configs[4 -
  // 3], the second one; without it the configurations move down by one place.
  const size_t first = highs ? 3 : 2;
  std::vector<std::vector<presolve::bench::SolveRun>> runs(count);
  for (int rep = 0; rep < repetitions; ++rep) {
    // Each repetition starts with another path.
    for (size_t k = 0; k < count; ++k) {
      // Rotates the order. With four paths, repetition 0 runs 0, 1, 2, 3 and repetition 1 runs 1,
      // 2, 3, 0, so no path keeps the place right after the same cold or warm start.
      const size_t path = (k + static_cast<size_t>(rep)) % count;
      if (path == 0)
        runs[path].push_back(presolve::bench::solveOriginal(lp));
      else if (path == 1)
        runs[path].push_back(presolve::bench::solveBehindClpPresolve(lp));
      else if (path == 2 && highs)
        runs[path].push_back(presolve::bench::solveBehindHighsPresolve(lp));
      else
        runs[path].push_back(presolve::bench::solveBehindOurs(lp, configs[path - first].settings(),
                                                              configs[path - first].tightenBounds));
    }
  }
  for (auto& r : runs) c.runs.push_back(medianRun(r));
  return c;
}

// A path's objective on the original against the model solved as given,
// relative to 1 + |reference|.  Clp ends "optimal" within its primal and dual
// tolerances (1e-7, in its scaled model), so that two optimal ends of one
// model can differ in the objective by these tolerances times the duals and
// values they weigh: CYCLE solved as given ends 4.6e-7 (relative) above its
// optimum, behind a presolve without the bound tightening 2.7e-6 below it.
// Beyond 1e-5 it is worth a look: DFL001 behind the extended preset without
// the bound tightening ends 1.9e-5 below the optimum, Clp calling it optimal
// in its scaled model only (secondary status 2: the unscaled model has
// primal infeasibilities), which the text output then names.
constexpr double kObjectiveTolerance = 1e-5;

double objectiveGap(const SolveComparison& c, size_t path) {
  const double reference = c.runs[0].objective;
  // The 1 in the denominator keeps the measure usable for an objective at or near 0. A reference
  // of 99 and a result of 99.0005 give 0.0005 / 100 = 5e-6, within the tolerance. For path 0 it
  // compares the reference with itself.
  return std::fabs(c.runs[path].objective - reference) / (1.0 + std::fabs(reference));
}

// Prints each path with its time relative to the original's, so the original itself reads 1.000.
// The verdict compares objectives only for runs that ended ok; a failed run shows its note
// instead.
void printSolveText(const SolveComparison& c) {
  std::printf("%s (%ld nonzeros)\n", c.problem.c_str(), c.nnz);
  for (size_t k = 0; k < c.paths.size(); ++k) {
    const presolve::bench::SolveRun& r = c.runs[k];
    const double gap = objectiveGap(c, k);
    // Composed for every path but printed only for an ok run whose gap exceeds the tolerance.
    char differs[96];
    if (r.clpSecondaryStatus != 0)
      std::snprintf(differs, sizeof differs, "OBJECTIVE DIFFERS (%.1e; Clp secondary status %d)",
                    gap, r.clpSecondaryStatus);
    else
      std::snprintf(differs, sizeof differs, "OBJECTIVE DIFFERS (%.1e)", gap);
    std::printf("  %-15s %9.3fs (solve %9.3fs, %7d iterations) ratio %6.3f  nnz %8ld  %s%s\n",
                c.paths[k].c_str(), r.seconds, r.solveSeconds, r.iterations,
                c.runs[0].seconds > 0 ? r.seconds / c.runs[0].seconds : NAN, r.size.nnz,
                r.ok ? (gap <= kObjectiveTolerance ? "optimal" : differs) : "failed: ",
                r.ok ? "" : r.note.c_str());
    // The last figure is what remains of the total: 10 s with 2 s presolve, 7 s solve and 0.5 s
    // postsolve leaves 0.5 s. Paths without a presolve time skip the line.
    if (r.presolveSeconds > 0.0)
      std::printf("  %-15s presolve %.3fs, postsolve %.3fs, loading and the rest %.3fs\n", "",
                  r.presolveSeconds, r.postsolveSeconds,
                  r.seconds - r.presolveSeconds - r.solveSeconds - r.postsolveSeconds);
  }
  std::fflush(stdout);
}

// One line per model, with the paths in the order of c.paths. objective_agrees applies the same
// tolerance as the text output and is false for a failed path, whose gap is not computed at all.
std::string solveJson(const SolveComparison& c) {
  using presolve::toolkit::Json;
  using presolve::toolkit::jsonNumber;
  Json paths = Json::array();
  for (size_t k = 0; k < c.paths.size(); ++k) {
    const presolve::bench::SolveRun& r = c.runs[k];
    paths.push_back(Json{{"path", c.paths[k]},
                         {"ok", r.ok},
                         {"seconds", jsonNumber(r.seconds)},
                         {"solve_seconds", jsonNumber(r.solveSeconds)},
                         {"presolve_seconds", jsonNumber(r.presolveSeconds)},
                         {"postsolve_seconds", jsonNumber(r.postsolveSeconds)},
                         {"iterations", r.iterations},
                         // A path that failed has no objective.
                         {"objective", r.ok ? jsonNumber(r.objective) : Json(nullptr)},
                         {"objective_agrees", r.ok && objectiveGap(c, k) <= kObjectiveTolerance},
                         {"clp_secondary_status", r.clpSecondaryStatus},
                         {"reduced_nnz", r.size.nnz},
                         {"note", r.note}});
  }
  return presolve::toolkit::jsonLine(
      Json{{"problem", c.problem}, {"nnz", c.nnz}, {"paths", paths}});
}

// Per path: geometric means of its time against the original's and against
// Clp's presolve path, over the models where both ended optimal.
void printSolveSummary(const std::vector<SolveComparison>& all, bool markdown) {
  // The path names are read from the first comparison, so there must be one. They hold for all the
  // others too, since main compares every model with the same configurations and the same HiGHS
  // setting.
  if (all.empty()) return;
  const std::vector<std::string>& paths = all[0].paths;
  if (markdown) {
    std::printf("\n| model | nnz |");
    for (const std::string& p : paths) std::printf(" %s s | %s iter |", p.c_str(), p.c_str());
    std::printf("\n|---|--:|");
    for (size_t k = 0; k < paths.size(); ++k) std::printf("--:|--:|");
    std::printf("\n");
    for (const SolveComparison& c : all) {
      std::printf("| %s | %ld |", c.problem.c_str(), c.nnz);
      // A failed path still fills its two cells, with "failed" and a blank, to keep the row in
      // line with the header.
      for (const auto& r : c.runs)
        std::printf(" %s | %s |", r.ok ? fixed(true, r.seconds, 3).c_str() : "failed",
                    r.ok ? std::to_string(r.iterations).c_str() : "");
      std::printf("\n");
    }
    std::printf(
        "\n| path | models | time / original | time / Clp presolve path |\n"
        "|---|--:|--:|--:|\n");
  } else {
    std::printf("\ngeometric means over the models where both paths ended optimal:\n");
  }
  for (size_t k = 0; k < paths.size(); ++k) {
    double logOriginal = 0.0, logClp = 0.0;
    int count = 0;
    for (const SolveComparison& c : all) {
      const auto& r = c.runs[k];
      // A model counts for path k only if that path, the original and Clp's presolve path all
      // ended ok, so both means of a row rest on the same models. The count can differ from row to
      // row, which is why it is printed.
      if (!r.ok || !c.runs[0].ok || !c.runs[1].ok || r.seconds <= 0.0) continue;
      logOriginal += std::log(r.seconds / c.runs[0].seconds);
      logClp += std::log(r.seconds / c.runs[1].seconds);
      ++count;
    }
    // Exponential of the mean logarithm, or NAN when no model qualified. The original's own row
    // shows 1.000 in the first column, since each of its logarithms is 0.
    const double a = count > 0 ? std::exp(logOriginal / count) : NAN;
    const double b = count > 0 ? std::exp(logClp / count) : NAN;
    if (markdown)
      std::printf("| %s | %d | %.3f | %.3f |\n", paths[k].c_str(), count, a, b);
    else
      std::printf("  %-15s %3d models: / original %.3f, / Clp presolve path %.3f\n",
                  paths[k].c_str(), count, a, b);
  }
}

}  // namespace

// Walks the models once and sends each down one of the routes: writing it as MPS, the solve
// comparison, fingerprints, or the timing of every configuration. Results are printed as they come
// and also kept for the summaries at the end. A model that cannot be handled in the timing or
// solve route adds to failures and the loop goes on; the exit status is then 1.
int main(int argc, char** argv) {
  const CommandLine cl = parse(argc, argv);
  std::FILE* tsv = nullptr;
  if (!cl.tsv.empty()) {
    // Output files are opened before the first model is touched, so that a bad path is reported at
    // once and not after a long run.
    tsv = std::fopen(cl.tsv.c_str(), "w");
    if (tsv == nullptr) {
      std::fprintf(stderr, "presolve_bench: cannot write %s: %s\n", cl.tsv.c_str(),
                   std::strerror(errno));
      return 1;
    }
    std::fprintf(tsv,
                 "problem\tconfig\trows\tcols\tnnz\tseconds\tclp_seconds\tapi_peak_bytes\t"
                 "peak_rss_bytes\tclp_peak_rss_bytes\n");
  }
  std::vector<Measurement> results;
  std::vector<SolveComparison> solves;
  std::FILE* solveJsonFile = nullptr;
  if (!cl.solveJson.empty()) {
    solveJsonFile = std::fopen(cl.solveJson.c_str(), "w");
    if (solveJsonFile == nullptr) {
      std::fprintf(stderr, "presolve_bench: cannot write %s: %s\n", cl.solveJson.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  int failures = 0;
  for (size_t i = 0; i < cl.models.size(); ++i) {
    const std::string& name = cl.models[i];
    // Progress goes to standard error, so that standard output can be piped or compared without
    // it.
    std::fprintf(stderr, "[%zu/%zu] %s\n", i + 1, cl.models.size(), name.c_str());
    LinearProgram lp;
    try {
      lp = loadModel(name);
      if (!cl.writeMps.empty()) {
        presolve::toolkit::writeMpsFile(lp, cl.writeMps);
        // parse admits --write-mps with exactly one model only, so leaving from inside the loop
        // skips none.
        return 0;
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "presolve_bench: %s: %s\n", name.c_str(), e.what());
      // Under --json a failed model also gets a line on standard output, so a reader of that
      // stream finds an entry for it.
      if (cl.json)
        std::printf(
            "%s\n",
            presolve::toolkit::jsonLine(presolve::toolkit::errorObject(name, e.what())).c_str());
      ++failures;
      continue;
    }
    if (cl.solve) {
      try {
        solves.push_back(compareSolves(lp, cl.configs, cl.repetitions, cl.highs));
      } catch (const std::exception& e) {
        std::fprintf(stderr, "presolve_bench: %s: %s\n", name.c_str(), e.what());
        ++failures;
        continue;
      }
      if (solveJsonFile != nullptr) {
        std::fprintf(solveJsonFile, "%s\n", solveJson(solves.back()).c_str());
        // Flushed after each model, so that an interrupted run keeps the lines of the models
        // already finished.
        std::fflush(solveJsonFile);
      }
      // With --markdown nothing is printed here; the tables need all models and come from
      // printSolveSummary after the loop.
      if (cl.json)
        std::printf("%s\n", solveJson(solves.back()).c_str());
      else if (!cl.markdown)
        printSolveText(solves.back());
      std::fflush(stdout);
      continue;
    }
    if (cl.fingerprint) {
      for (const Config& config : cl.configs) {
        try {
          // The hash is computed before printf writes anything, so an exception leaves no half
          // line behind. The handler prints the error in the hash's place, where a comparison of
          // two outputs will show it.
          std::printf("%-16s %-9s %s\n", lp.name.c_str(), config.name.c_str(),
                      fingerprintOf(lp, config).c_str());
        } catch (const std::exception& e) {
          std::printf("%-16s %-9s error: %s\n", lp.name.c_str(), config.name.c_str(), e.what());
        }
        std::fflush(stdout);
      }
      continue;
    }
    for (const Config& config : cl.configs) {
      Measurement m;
      // The guard is inside the loop over the configurations, so one that throws does not keep the
      // next from being measured on the same model. Its partial Measurement is not stored.
      try {
        m = measure(lp, config, cl.repetitions, !cl.noClp, cl.highs, cl.trace);
        m.file = name;
      } catch (const std::exception& e) {
        std::fprintf(stderr, "presolve_bench: %s (%s): %s\n", name.c_str(), config.name.c_str(),
                     e.what());
        if (cl.json) {
          presolve::toolkit::Json error = presolve::toolkit::errorObject(name, e.what());
          error["config"] = config.name;
          std::printf("%s\n", presolve::toolkit::jsonLine(error).c_str());
        }
        ++failures;
        continue;
      }
      if (cl.json)
        std::printf("%s\n", toJson(m).c_str());
      else if (!cl.markdown)
        printText(m);
      std::fflush(stdout);
      // Columns follow the header written at the start. Without Clp its columns hold 0, not a
      // blank, so the number of fields stays the same on every line.
      if (tsv != nullptr)
        std::fprintf(tsv, "%s\t%s\t%d\t%d\t%ld\t%.6g\t%.6g\t%lld\t%lld\t%lld\n", m.problem.c_str(),
                     m.config.c_str(), m.rows, m.cols, m.nnz, m.seconds, m.clpSeconds,
                     m.apiPeakBytes, m.residentPeak, m.clpResidentPeak);
      results.push_back(m);
    }
  }
  if (tsv != nullptr) std::fclose(tsv);
  if (cl.fingerprint) return failures > 0 ? 1 : 0;
  if (cl.solve) {
    if (solveJsonFile != nullptr) std::fclose(solveJsonFile);
    // Under --json each comparison has already been printed in full, and a table would break the
    // line format.
    if (!cl.json) printSolveSummary(solves, cl.markdown);
    return failures > 0 ? 1 : 0;
  }
  for (const Config& config : cl.configs) {
    Summary s;
    // results runs model by model with the configurations side by side; collecting by name
    // regroups them, so that each configuration gets one summary over the models that succeeded.
    for (const Measurement& m : results)
      if (m.config == config.name) s.add(m);
    if (cl.markdown && cl.series)
      printSeriesMarkdown(results, config, !cl.noClp);
    else if (cl.markdown)
      printMarkdown(results, config, s, !cl.noClp, cl.highs);
    else
      printSummaryText(cl.json ? stderr : stdout, config.name, s, !cl.noClp);
  }
  // Takes in the stretch since the last reset, which no later call to resetPeakResident would
  // save.
  runResidentPeak = std::max(runResidentPeak, peakResidentBytes());
  std::fprintf(stderr, "peak resident memory of the run: %.1f MB\n",
               static_cast<double>(runResidentPeak) / 1e6);
  return failures > 0 ? 1 : 0;
}
