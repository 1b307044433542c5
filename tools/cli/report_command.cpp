// --report and --explain: the reduction report of one presolve, written as
// CSV or JSON, and the explanation of one row or column.
#include "tools/cli/report_command.h"

#include <cstdio>
#include <exception>
#include <fstream>

namespace presolve::cli {

using presolve::toolkit::ReductionReport;

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int writeReductionOutputs(const presolve::toolkit::LinearProgram& lp,
                          const presolve::toolkit::PresolveOutcome& outcome,
                          const ReportOptions& options) {
  if (options.reportPath.empty() && options.explainName.empty()) return 0;
  if (!outcome.record) {
    std::fprintf(stderr, "presolve: %s: no presolve record to report\n", lp.name.c_str());
    return 1;
  }
  ReductionReport report;
  try {
    report = outcome.report(lp);
  } catch (const std::exception& e) {
    // A presolve the report cannot describe (the extended reductions).
    std::fprintf(stderr, "presolve: %s: %s\n", lp.name.c_str(), e.what());
    return 1;
  }
  int failures = 0;
  if (options.reportPath == "-") {
    // Under --json every line on standard output is a JSON object: the
    // report is one too, not the table.
    if (options.json)
      std::printf("%s\n", presolve::toolkit::reportToJson(report).c_str());
    else
      std::fputs(presolve::toolkit::reportToText(report).c_str(), stdout);
  } else if (!options.reportPath.empty()) {
    const bool json = endsWith(options.reportPath, ".json");
    std::ofstream out(options.reportPath);
    out << (json ? presolve::toolkit::reportToJson(report) + "\n"
                 : presolve::toolkit::reportToCsv(report));
    out.close();
    if (!out) {
      std::fprintf(stderr, "presolve: cannot write %s\n", options.reportPath.c_str());
      ++failures;
    }
  }
  if (!options.explainName.empty()) {
    const std::string text =
        presolve::toolkit::explainItem(report, lp, options.explainName, options.json);
    if (text.empty()) {
      std::fprintf(stderr, "presolve: %s: no row or column named %s\n", lp.name.c_str(),
                   options.explainName.c_str());
      ++failures;
    } else {
      std::printf("%s\n", text.c_str());
    }
  }
  if (report.stop.stopped && options.explainName.empty() && options.reportPath != "-")
    std::fprintf(stderr, "presolve: %s\n", report.stop.text.c_str());
  return failures;
}

}  // namespace presolve::cli
