// Reading the shared test models, which may be absent: a test that needs
// one skips with the file's name where it cannot be read.
#ifndef PRESOLVE_TESTS_E2E_TEST_MODELS_H
#define PRESOLVE_TESTS_E2E_TEST_MODELS_H

#include <exception>
#include <string>

#include "tools/toolkit/linear_program.h"
#include "tools/toolkit/mps_io.h"

namespace presolve::toolkit {

// Reads the MPS file `file` into `lp`; false where it cannot be read.
inline bool loadModel(const std::string& file, LinearProgram& lp) {
  try {
    lp = readMpsFile(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace presolve::toolkit

#endif
