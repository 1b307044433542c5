// Fuzz target of the MPS reading path: the bytes are an MPS file.  Reading
// either gives a valid LinearProgram, which is then presolved, or throws
// std::runtime_error with a message that names the file; nothing else may
// happen (no crash, no sanitizer report, no other exception).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz/reader_fuzz.h"
#include "tools/toolkit/mps_io.h"
#include "tools/toolkit/presolve_api.h"

namespace {

// One file per process, rewritten for every input.
const std::string& scratchPath() {
  static const std::string path = [] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir ? dir : "/tmp") + "/mps_reader_fuzz_" +
           std::to_string(getpid()) + ".mps";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = scratchPath();
  presolve::toolkit::LinearProgram lp;
  if (!readFuzzedModel(
          path, data, size,
          [](const std::string& file) { return presolve::toolkit::readMpsFile(file); }, lp))
    return 0;
  if (lp.numNonzeros() > 5000) return 0;
  presolve::toolkit::PresolveSettings settings;
  const presolve::toolkit::PresolveOutcome outcome = presolveProblem(lp, settings);
  (void)outcome;
  return 0;
}
