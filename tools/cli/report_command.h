// The reduction report on the command line: --report OUT.csv|OUT.json and
// --explain NAME after a presolve.
#ifndef PRESOLVE_TOOLS_CLI_REPORT_COMMAND_H
#define PRESOLVE_TOOLS_CLI_REPORT_COMMAND_H

#include <string>

#include "tools/toolkit/presolve_api.h"

namespace presolve::cli {

struct ReportOptions {
  std::string reportPath;   // .json: JSON, anything else: CSV; "-": text on standard output
                            // (one JSON line under --json)
  std::string explainName;  // a row or column to explain
  bool json = false;        // --json: the explanation as JSON
};

// Writes the report and the explanation asked for; returns the number of
// failures (an unwritable file, an unknown name), with a message on
// standard error for each.
int writeReductionOutputs(const presolve::toolkit::LinearProgram& lp,
                          const presolve::toolkit::PresolveOutcome& outcome,
                          const ReportOptions& options);

}  // namespace presolve::cli

#endif
