// Reading the command line's models: a file name, or "-" for standard input.
#ifndef PRESOLVE_TOOLS_CLI_MODEL_INPUT_H
#define PRESOLVE_TOOLS_CLI_MODEL_INPUT_H

#include <string>

#include "tools/toolkit/linear_program.h"

namespace presolve::cli {

// The name standing for standard input.
inline const char* const kStandardInput = "-";

// Reads the model in `file` (MPS, plain or gzip); "-" reads it from standard
// input.  A model without a name is named after its file ("stdin" for
// standard input).  Throws std::runtime_error naming the file.
toolkit::LinearProgram readModel(const std::string& file);

}  // namespace presolve::cli

#endif
