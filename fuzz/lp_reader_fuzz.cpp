// Fuzz target of the LP-format reading path: the bytes are an LP file.
// Reading either gives a valid LinearProgram, which then writes as an LP
// file that reads back to the same program, or throws std::runtime_error
// with a message that names the file; nothing else may happen (no crash, no
// sanitizer report, no other exception).  CoinLpIO reads in a child
// process: a crash of its own there is a refusal, not a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz/reader_fuzz.h"
#include "tools/toolkit/model_io.h"
#include "tools/toolkit/postsolve_file.h"
#include "tools/toolkit/presolve_api.h"

namespace {

// Two files per process, rewritten for every input.
std::string scratchPath(const char* what) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir ? dir : "/tmp") + "/lp_reader_fuzz_" +
         std::to_string(getpid()) + what + ".lp";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratchPath(""), copy = scratchPath("_copy");
  presolve::toolkit::LinearProgram lp;
  if (!readFuzzedModel(
          path, data, size,
          [](const std::string& file) { return presolve::toolkit::readLpFile(file); }, lp))
    return 0;
  if (lp.numNonzeros() > 5000) return 0;
  // What was read writes and reads back as the same program, unless it has
  // a ranged row or a name LP format cannot hold (then writing refuses).
  bool written = true;
  try {
    presolve::toolkit::writeLpFile(lp, copy);
  } catch (const std::runtime_error&) {
    written = false;
  }
  if (written) {
    presolve::toolkit::LinearProgram again = presolve::toolkit::readLpFile(copy);
    again.name = lp.name;
    if (presolve::toolkit::fingerprint(again) != presolve::toolkit::fingerprint(lp)) std::abort();
  }
  presolve::toolkit::PresolveSettings settings;
  const presolve::toolkit::PresolveOutcome outcome = presolveProblem(lp, settings);
  (void)outcome;
  return 0;
}
