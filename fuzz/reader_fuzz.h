// The steps the model-reader fuzz targets share: the input goes into a
// scratch file, the reader reads it, and a rejection must name the file.
#ifndef PRESOLVE_FUZZ_READER_FUZZ_H
#define PRESOLVE_FUZZ_READER_FUZZ_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tools/toolkit/linear_program.h"

// Writes the fuzzer's bytes to `path`, reads it with `read` into `lp` and
// checks what was read (validateLinearProgram throws, and so aborts, on an
// invalid program).  False when the reader refused the file; a refusal
// that does not begin with the file's name aborts.
template <class Read>
bool readFuzzedModel(const std::string& path, const std::uint8_t* data, std::size_t size, Read read,
                     presolve::toolkit::LinearProgram& lp) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) std::abort();
  std::fclose(out);
  try {
    lp = read(path);
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).rfind(path, 0) != 0) std::abort();
    return false;
  }
  presolve::toolkit::validateLinearProgram(lp);
  return true;
}

#endif
