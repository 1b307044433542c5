// The command-line options the toolkit's programs share (pass mask and named
// passes, presolve mode, scaling, big bound), their checks, and the parse
// step that turns every usage error into one message and exit code 2.  The
// command line, the benchmark and the random suite all use CLI11 through
// this header, so that an option means the same and is checked the same way
// in each of them.
#ifndef PRESOLVE_TOOLS_TOOLKIT_COMMAND_LINE_H
#define PRESOLVE_TOOLS_TOOLKIT_COMMAND_LINE_H

#include <CLI/CLI.hpp>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/toolkit/presolve_api.h"

namespace presolve::toolkit {

// A usage error found after CLI11 has parsed the words: a value out of range,
// options that exclude each other.  The message names the option.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The lowest and highest big bound accepted: below 1e10 finite bounds of
// ordinary models would count as infinite; above 1e150 the library refuses it.
constexpr double kMinBigBound = 1e10;
constexpr double kMaxBigBound = 1e150;

// One pass or stage of the mask, by the name its summary lines (or, where it
// has none, its bit's name in presolve.h) give it.
struct PassName {
  const char* name;     // as written on the command line
  int bit;              // its bit of the mask
  const char* summary;  // what it does
};

// The named passes in the order of their bits.
const std::vector<PassName>& passNames();

// The bits of one name ("rowsng", or "all", "default", "none"); throws
// UsageError naming `option` when the name is unknown.
int passBits(const std::string& option, const std::string& name);

// A comma-separated list of names, OR-ed.
int passBitsOfList(const std::string& option, const std::string& list);

// The names of the bits in `mask`, comma-separated ("none" for 0).
std::string passListOf(int mask);

// Reads a 32-bit integer written in decimal or as 0x hex; false when the text
// is not exactly such a number.
bool parseIntegerText(const std::string& text, long& value);

// The checked values of the shared options; each throws UsageError with a
// message that names `option` and says what is accepted.
int parseMask(const std::string& option, const std::string& text);
int parseMode(const std::string& option, const std::string& text);
double parseBigBound(const std::string& option, const std::string& text);
long parseCount(const std::string& option, const std::string& text, long least, long most);

// The shared options as the words were given (empty: not given).
struct PresolveOptionValues {
  std::string preset, mask, mode, bigBound, passes;
  std::vector<std::string> disable;
  bool noScale = false;
};

// Which of the shared options a program offers.
enum PresolveOptionSet : unsigned {
  kMaskAndMode = 1u,  // --mask, --passes, --disable, --mode
  kScaling = 2u,      // --no-scale
  kBigBound = 4u,     // --big-bound
  kPreset = 8u,       // --preset
  kAllPresolveOptions = 15u,
};

// A check for options whose empty value ("--mask ''") would otherwise read
// as the option not given: it says the option needs a value.
CLI::Validator nonEmptyValue();

// Adds the shared options to `app` (into group "Presolve") and a footer
// that lists the pass bits, their names and the modes.
void addPresolveOptions(CLI::App& app, PresolveOptionValues& values,
                        unsigned which = kAllPresolveOptions);

// The settings the values give, starting from `base` with the preset (when
// given) applied; the other options given override the preset.  Throws
// UsageError.
// `maskGiven` (optional) tells whether --mask, --passes, --disable or --mode
// was given.
PresolveSettings presolveSettingsFrom(const PresolveOptionValues& values,
                                      const PresolveSettings& base = PresolveSettings(),
                                      bool* maskGiven = nullptr);

// The footer text: pass bits with names, the default mask, the modes.
std::string passHelp();

// Parses the words with `app`, then runs `check` (which may throw
// UsageError).  --help prints the help and exits 0; a usage error prints
// "PROGRAM: MESSAGE" and a pointer to --help on standard error and exits 2.
void parseCommandLine(CLI::App& app, int argc, char** argv,
                      const std::function<void()>& check = {});

}  // namespace presolve::toolkit

#endif
