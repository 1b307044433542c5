// The shared command-line options and their checks.
#include "tools/toolkit/command_line.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace presolve::toolkit {
namespace {

// Fits any long: "0x", at most 16 hex digits for a 64-bit value and the terminator need 19 of the
// 24 bytes.
std::string hex(long value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%lx", value);
  return text;
}

// Changes A to Z alone, by character arithmetic, so the result does not depend on the locale.
std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Keeps empty words so that passBitsOfList can refuse them: "a,,b" gives "a", "" and "b". An empty
// list gives no words at all.
std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> words;
  std::stringstream in(list);
  std::string word;
  while (std::getline(in, word, ',')) words.push_back(word);
  // getline reports no field after a final comma, so "a," would pass as just "a"; the empty word
  // is added by hand.
  if (!list.empty() && list.back() == ',') words.emplace_back();
  return words;
}

// The option name a CLI11 error message begins with ("--mode: ..."), or the
// whole message.
std::string leadingName(const std::string& message) {
  const size_t colon = message.find(':');
  return colon == std::string::npos ? message : message.substr(0, colon);
}

}  // namespace

// One table serves parsing, the help text and passListOf, and its order is the order they print.
// Names must be lower case, since passBits compares them with a lower-cased key. The static vector
// is built on the first call, and the reference stays good afterwards.
const std::vector<PassName>& passNames() {
  static const std::vector<PassName> names = {
      {"rowsng", PRESOLVE_ROW_SINGLETONS, "row singletons"},
      {"colsng", PRESOLVE_COL_SINGLETONS, "column singletons"},
      {"rowact", PRESOLVE_ROW_ACTIVITY, "row activity check (forcing and redundant rows)"},
      {"chepdu", PRESOLVE_CHEAP_DUAL, "cheap dual check"},
      {"duchek", PRESOLVE_DUAL_CHECK, "dual check"},
      {"bndchk", PRESOLVE_BOUND_CHECK, "bound check"},
      {"duplicates", PRESOLVE_DUPLICATES,
       "duplicate rows and columns (ROWDUP, COLDBL; also by those names)"},
      {"dblrow", PRESOLVE_DOUBLETON_ROWS, "doubleton rows"},
      {"elimination", PRESOLVE_ELIMINATION, "aggregator: elimination of variables"},
      {"dependent_rows", PRESOLVE_DEPENDENT_ROWS, "aggregator: dependent rows"},
      {"sparser", PRESOLVE_SPARSER, "aggregator: sparser (changes duals, see README)"},
      {"pinned_dual_rows", PRESOLVE_PINNED_DUAL_ROWS,
       "dual check: removal of rows whose dual is pinned"},
  };
  return names;
}

// Turns one name, in any letter case, into its bits; `option` serves the error text only. The
// group words and the two aliases are tested before the table, so a table entry with one of those
// names would never be reached.
int passBits(const std::string& option, const std::string& name) {
  const std::string key = lowerCase(name);
  if (key == "all") return kDefinedPassBits;
  if (key == "default") return PRESOLVE_DEFAULT_MASK;
  if (key == "none") return 0;
  // Both aliases stand for the same single bit: disabling "rowdup" switches off "coldbl" as well.
  if (key == "rowdup" || key == "coldbl") return PRESOLVE_DUPLICATES;
  for (const PassName& pass : passNames())
    if (key == pass.name) return pass.bit;
  std::string known;
  for (const PassName& pass : passNames())
    known += std::string(known.empty() ? "" : ",") + pass.name;
  throw UsageError(option + ": unknown pass '" + name + "' (passes: " + known +
                   "; also all, default, none)");
}

// The result is the union of the words, so their order does not matter and "none" adds nothing:
// "none,rowsng" means rowsng alone.
int passBitsOfList(const std::string& option, const std::string& list) {
  int bits = 0;
  for (const std::string& word : splitList(list)) {
    if (word.empty()) throw UsageError(option + ": empty pass name in '" + list + "'");
    bits |= passBits(option, word);
  }
  // An empty list yields no words, so the loop above lets it through and it has to be refused
  // separately.
  if (list.empty()) throw UsageError(option + " needs pass names");
  return bits;
}

// The inverse of passBitsOfList: the text, "none" included, can be given back to it. Bits without
// a table entry are dropped silently.
std::string passListOf(int mask) {
  std::string list;
  for (const PassName& pass : passNames())
    if ((mask & pass.bit) != 0) list += std::string(list.empty() ? "" : ",") + pass.name;
  return list.empty() ? "none" : list;
}

// Accepts decimal, or hex with a leading 0x, and requires the whole text to be used up. Base 10 is
// set explicitly, so "017" is 17 and not octal. A bare "0x" and "-0x10" fail, because the decimal
// reading stops at the x. `value` is overwritten even when the result is false.
bool parseIntegerText(const std::string& text, long& value) {
  const bool hexText = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an earlier error would otherwise be
  // taken for one of this call.
  errno = 0;
  value = std::strtol(text.c_str(), &end, hexText ? 16 : 10);
  // The symmetric 32-bit range lets callers cast the result to int without loss, even where long
  // has 64 bits.
  return !text.empty() && *end == '\0' && errno == 0 && value >= -2147483647L &&
         value <= 2147483647L;
}

int parseMask(const std::string& option, const std::string& text) {
  long value = 0;
  if (!parseIntegerText(text, value))
    throw UsageError(option + " needs an integer, got '" + text + "'");
  // Tested before the unknown bits: a negative number has its high bits set and would otherwise be
  // reported as a long, puzzling hex value.
  if (value < 0)
    throw UsageError(option + " must not be negative, got " + text + " (the passes are bits of " +
                     hex(kDefinedPassBits) + ")");
  // Only the offending bits are named in the message, not the whole mask. A mask of 0 passes and
  // means no passes.
  if ((value & ~static_cast<long>(kDefinedPassBits)) != 0)
    throw UsageError(
        option + " " + text + ": bits " + hex(value & ~static_cast<long>(kDefinedPassBits)) +
        " name no pass (the passes are bits of " + hex(kDefinedPassBits) + ", see --help)");
  return static_cast<int>(value);
}

int parseMode(const std::string& option, const std::string& text) {
  long value = 0;
  if (!parseIntegerText(text, value))
    throw UsageError(option + " needs an integer, got '" + text + "'");
  if (value < 0 || value > 2) throw UsageError(option + " must be 0, 1 or 2, got " + text);
  return static_cast<int>(value);
}

double parseBigBound(const std::string& option, const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // NaN gets the "needs a number" message here; an overflowing number or "inf" becomes infinity
  // and is refused by the range check below.
  if (text.empty() || *end != '\0' || std::isnan(value))
    throw UsageError(option + " needs a number, got '" + text + "'");
  if (!(value >= kMinBigBound) || !(value <= kMaxBigBound))
    throw UsageError(option +
                     " must be at least 1e10 and at most 1e150 (finite bounds beyond "
                     "0.9 times it count as infinite), got " +
                     text);
  return value;
}

// Both limits are inclusive. Hex is refused here, although parseIntegerText reads it. That
// function also caps the value at 2147483647, so a larger `most` has no effect.
long parseCount(const std::string& option, const std::string& text, long least, long most) {
  long value = 0;
  if (!parseIntegerText(text, value) || text.find_first_of("xX") != std::string::npos)
    throw UsageError(option + " needs an integer, got '" + text + "'");
  if (value < least || value > most)
    throw UsageError(option + " must be " + std::to_string(least) + ".." + std::to_string(most) +
                     ", got " + text);
  return value;
}

std::string passHelp() {
  std::string text = "Passes (--mask bits, --passes and --disable names):\n";
  // snprintf cuts a longer line, newline included, so a much longer summary in the table needs a
  // larger buffer. The name column of 17 leaves one blank after the longest name,
  // "pinned_dual_rows".
  char line[160];
  for (const PassName& pass : passNames()) {
    std::snprintf(line, sizeof line, "  0x%04x  %-17s %s%s\n", static_cast<unsigned>(pass.bit),
                  pass.name, pass.summary,
                  (PRESOLVE_DEFAULT_MASK & pass.bit) != 0 ? " [default]" : "");
    text += line;
  }
  std::snprintf(line, sizeof line,
                "  all = 0x%x, default = 0x%x = %d, none = 0; other bits are refused\n",
                static_cast<unsigned>(kDefinedPassBits),
                static_cast<unsigned>(PRESOLVE_DEFAULT_MASK), PRESOLVE_DEFAULT_MASK);
  text += line;
  text +=
      "Presolve modes (--mode):\n"
      "  0  conservative: bounds that were only tightened are given back (default)\n"
      "  1  tightened bounds stay\n"
      "  2  bounds implied by the rows are removed\n";
  return text;
}

// An empty string returned from the lambda means "accepted" to CLI11. The check matters because
// presolveSettingsFrom reads an empty text as "option not given": without it, an empty --mask
// value would be ignored silently.
CLI::Validator nonEmptyValue() {
  return CLI::Validator(
      [](std::string& value) {
        return value.empty() ? std::string("needs a value") : std::string();
      },
      "", "non-empty");
}

// Registers the option groups whose bits are set in `which`. CLI11 keeps references to the fields
// of `values`, so that object must outlive the parse. The texts are stored unconverted;
// presolveSettingsFrom checks their content later.
void addPresolveOptions(CLI::App& app, PresolveOptionValues& values, unsigned which) {
  const std::string group = "Presolve";
  const CLI::Validator nonEmpty = nonEmptyValue();
  if ((which & kPreset) != 0)
    app.add_option("--preset", values.preset,
                   "named settings: library (the library's defaults), solver (what a simplex "
                   "solver solves fastest: mode 1, no library scaling, more room for the "
                   "aggregator, no elimination that fills in) or extended (solver plus the "
                   "reductions beyond the library's passes); the other options given override it")
        ->type_name("NAME")
        ->check(nonEmpty)
        ->group(group);
  if ((which & kMaskAndMode) != 0) {
    app.add_option("--mask", values.mask,
                   "pass mask, decimal or 0x hex (default 383 = 0x17f); bits below")
        ->type_name("N")
        ->check(nonEmpty)
        ->group(group);
    app.add_option("--passes", values.passes,
                   "the passes to run, comma-separated names (below); instead of --mask")
        ->type_name("NAME,...")
        ->check(nonEmpty)
        ->group(group);
    app.add_option("--disable", values.disable,
                   "switch a pass off (repeatable, or comma-separated names)")
        ->type_name("NAME")
        ->check(nonEmpty)
        ->group(group);
    app.add_option("--mode", values.mode, "presolve mode 0, 1 or 2 (default 0; below)")
        ->type_name("N")
        ->check(nonEmpty)
        ->group(group);
  }
  if ((which & kScaling) != 0)
    app.add_flag("--no-scale", values.noScale, "switch scaling off")->group(group);
  if ((which & kBigBound) != 0)
    app.add_option("--big-bound", values.bigBound,
                   "the value standing for an infinite bound, 1e10 to 1e150 (default 1e30)")
        ->type_name("X")
        ->check(nonEmpty)
        ->group(group);
  // The footer explains the pass names and modes, so it appears only along with the options that
  // use them.
  if ((which & kMaskAndMode) != 0) app.footer(passHelp());
}

// Applies the options in a fixed order, whatever their order on the command line: base, preset,
// mask or passes, disable, then the single settings. With "--mode 0 --preset solver" the preset
// sets its mode first and the result is still mode 0. Throws UsageError on bad input, leaving
// `maskGiven` unwritten.
PresolveSettings presolveSettingsFrom(const PresolveOptionValues& values,
                                      const PresolveSettings& base, bool* maskGiven) {
  PresolveSettings settings = base;
  if (!values.preset.empty()) {
    try {
      applyPreset(values.preset, settings);
    } catch (const std::invalid_argument& e) {
      // Rethrown as UsageError because parseCommandLine catches that type and not
      // std::invalid_argument.
      throw UsageError(std::string("--preset: ") + e.what());
    }
  }
  if (!values.mask.empty() && !values.passes.empty())
    throw UsageError("--mask and --passes exclude each other");
  if (!values.mask.empty()) settings.passMask = parseMask("--mask", values.mask);
  if (!values.passes.empty()) settings.passMask = passBitsOfList("--passes", values.passes);
  // Subtracts from whatever mask stands by now, be it from the base, the preset, --mask or
  // --passes, so --disable wins over a pass named in --passes.
  for (const std::string& list : values.disable)
    settings.passMask &= ~passBitsOfList("--disable", list);
  if (!values.mode.empty()) settings.mode = parseMode("--mode", values.mode);
  if (values.noScale) settings.scaling = false;
  if (!values.bigBound.empty()) settings.bigBound = parseBigBound("--big-bound", values.bigBound);
  // Despite its name the flag also reports --mode; a preset, --no-scale or --big-bound alone
  // leaves it false.
  if (maskGiven != nullptr)
    *maskGiven = !values.mask.empty() || !values.passes.empty() || !values.disable.empty() ||
                 !values.mode.empty();
  return settings;
}

// Returns only when the parse and `check` both succeed; every handler ends in std::exit, which
// does not unwind the caller's local objects. The specific CLI11 handlers must stay ahead of
// ParseError, their base class, or it would take their cases.
void parseCommandLine(CLI::App& app, int argc, char** argv, const std::function<void()>& check) {
  std::string message;
  try {
    app.parse(argc, argv);
    // Runs inside the try block so that a UsageError from the caller's own checks ends with the
    // same message format and exit code as a parse error.
    if (check) check();
    return;
  } catch (const CLI::CallForHelp& e) {
    std::exit(app.exit(e));
  } catch (const CLI::CallForAllHelp& e) {
    std::exit(app.exit(e));
  } catch (const CLI::ExtrasError&) {
    // The first word nobody took: an unknown option, or a word too many.
    std::vector<std::string> extra = app.remaining();
    // remaining() of the main app does not include words left over in a subcommand, so those are
    // appended after its own.
    for (CLI::App* sub : app.get_subcommands()) {
      const std::vector<std::string> more = sub->remaining();
      extra.insert(extra.end(), more.begin(), more.end());
    }
    const std::string word = extra.empty() ? "" : extra.front();
    message = !word.empty() && word[0] == '-' ? "unknown option " + word
                                              : "unexpected argument '" + word + "'";
  } catch (const CLI::ArgumentMismatch& e) {
    // A value too many is an option given twice, not one without a value.
    const std::string what = e.what();
    // Relies on CLI11's wording: a mismatch whose text contains "At Most" is a repeated option,
    // any other is read as a missing value.
    message =
        leadingName(what) +
        (what.find("At Most") != std::string::npos ? " may be given only once" : " needs a value");
  } catch (const CLI::ValidationError& e) {
    // CLI11 writes "--mask: needs a value"; the other messages read
    // "--mask needs ...".
    const std::string what = e.what();
    const size_t colon = what.find(": ");
    // Skips the colon but keeps the blank after it: "--mask: needs a value" becomes "--mask needs
    // a value".
    message = colon == std::string::npos ? what : what.substr(0, colon) + what.substr(colon + 1);
  } catch (const CLI::ParseError& e) {
    message = e.what();
  } catch (const UsageError& e) {
    message = e.what();
  }
  std::cerr << app.get_name() << ": " << message << "\n"
            << "Run with --help for more information.\n";
  // Every usage error exits with 2, whereas a help request above exits with the code CLI11
  // returns.
  std::exit(2);
}

}  // namespace presolve::toolkit
