// The toolkit's one JSON writer (nlohmann-json, fields kept in the order
// they are added): the pipeline's report, what each pass removed as read
// from the library's summary lines, and the error object of a model that
// could not be read.  The command line and the benchmark both write through
// it, so strings are escaped and numbers formatted the same way everywhere:
// shortest text that reads back to the same double, null for NaN and
// infinities.
#ifndef PRESOLVE_TOOLS_TOOLKIT_JSON_REPORT_H
#define PRESOLVE_TOOLS_TOOLKIT_JSON_REPORT_H

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/toolkit/pipeline.h"

namespace presolve::toolkit {

using Json = nlohmann::ordered_json;

// A double as JSON: null unless finite.
Json jsonNumber(double value);

// One line on one line: `value` dumped without spaces or a newline.  Text
// that is not valid UTF-8 is written with replacement characters rather
// than refused.
std::string jsonLine(const Json& value);

// The pipeline's report as an object; with `solve` false only the presolve
// fields.
Json toJsonObject(const PipelineReport& report, bool solve);

// One library line with the milliseconds since the presolve call began.
struct TimedLine {
  std::string text;
  double milliseconds = 0.0;
};

// Collects the library's lines with their arrival times, counted from
// start(), or, without it, from the first line (the driver's opening
// separator, which arrives as the library call begins).
class LineClock {
 public:
  void start();  // the call begins now
  void add(const char* line);
  const std::vector<TimedLine>& lines() const { return lines_; }
  void clear();

 private:
  std::chrono::steady_clock::time_point start_{};
  bool started_ = false;
  std::vector<TimedLine> lines_;
};

// What one summary line says a pass removed, or null when the line is no
// summary line.  Objects hold "pass" (the name of the pass as --passes knows
// it, or the line's own prefix such as "ROWSNG") and the counts the line
// gives: "columns", "rows" (removed), "bounds_tightened"/"bounds_relaxed"
// (BNDCHK), "free_columns" (DBLROW), "doubleton_rows", "eliminated",
// "fill_in" (elimination), "nonzeros" (sparser).
Json passSummary(const std::string& line);

// Every summary line among `lines` in order, each with its "ms".
Json passEvents(const std::vector<TimedLine>& lines);

// The counts summed per pass, in the order the passes first reported.
Json passTotals(const Json& events);

// The object written for a model that could not be read or processed.
Json errorObject(const std::string& file, const std::string& error);

}  // namespace presolve::toolkit

#endif
