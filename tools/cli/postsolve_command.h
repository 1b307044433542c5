// `presolve postsolve`: maps a solution of a reduced LP, found by another
// solver, back onto the original with a postsolve file; and the writing of
// the reduced LP and that file by `presolve FILE -o OUT --postsolve-file`.
#ifndef PRESOLVE_TOOLS_CLI_POSTSOLVE_COMMAND_H
#define PRESOLVE_TOOLS_CLI_POSTSOLVE_COMMAND_H

#include <string>

#include "tools/toolkit/presolve_api.h"

namespace presolve::cli {

// argv[0] is "postsolve".  Returns the exit code: 0 done (and verified when
// --original was given), 1 checked and not verified, 2 usage, 3 an error.
int runPostsolveCommand(int argc, char** argv);

// Writes the reduced LP of `outcome` to `output` (MPS; compressed when the
// name ends in .gz) and, unless `stateFile` is empty, the postsolve file.
// Throws std::runtime_error.
void writeReducedOutput(const toolkit::LinearProgram& original,
                        const toolkit::PresolveOutcome& outcome, const std::string& output,
                        const std::string& stateFile);

}  // namespace presolve::cli

#endif
