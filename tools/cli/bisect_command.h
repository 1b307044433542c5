// presolve bisect FILE: finds the first reduction after which the solve
// pipeline's check fails.
#ifndef PRESOLVE_TOOLS_CLI_BISECT_COMMAND_H
#define PRESOLVE_TOOLS_CLI_BISECT_COMMAND_H

namespace presolve::cli {

// argv[1] is "bisect"; returns the exit code (0 when a culprit was found or
// nothing fails, 1 on a failure to bisect, 2 on a usage error).
int runBisect(int argc, char** argv);

}  // namespace presolve::cli

#endif
