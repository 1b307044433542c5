// The JSON writer of the toolkit's programs.
#include "tools/toolkit/json_report.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/toolkit/presolve_api.h"

namespace presolve::toolkit {
namespace {

// Reads `format` (a sscanf format ending in %n) from the whole of `line`.
template <typename... Args>
bool scanWhole(const std::string& line, const char* format, Args*... values) {
  // Stays -1 unless sscanf gets as far as %n, so a line whose numbers match but whose closing
  // words differ still fails the length test below.
  int used = -1;
  const int got = std::sscanf(line.c_str(), format, values..., &used);
  // sscanf does not count %n, hence the comparison with the value arguments alone. A failed scan
  // may already have stored some values, so callers read them only after true.
  return got == static_cast<int>(sizeof...(Args)) && used == static_cast<int>(line.size());
}

Json nullOr(bool present, long value) { return present ? Json(value) : Json(nullptr); }

}  // namespace

Json jsonNumber(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

std::string jsonLine(const Json& value) {
  // Indent -1 selects the compact form, and newlines inside strings are escaped, so the result
  // stays on one line. The default error handler would throw on invalid UTF-8.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void LineClock::start() {
  start_ = std::chrono::steady_clock::now();
  started_ = true;
}

void LineClock::add(const char* line) {
  const auto now = std::chrono::steady_clock::now();
  // Without start() the first line sets the origin and gets 0 ms. A later start() moves the origin
  // but keeps the lines already collected.
  if (!started_) {
    start_ = now;
    started_ = true;
  }
  lines_.push_back({line, std::chrono::duration<double, std::milli>(now - start_).count()});
}

void LineClock::clear() {
  lines_.clear();
  // Lets the next add() take a new origin; otherwise the next run's times would count from the
  // previous one.
  started_ = false;
}

Json passSummary(const std::string& line) {
  // The reduction passes: "ROWSNG:    3 columns,    2 rows removed".
  static const struct {
    const char* prefix;
    const char* name;
  } kRemovals[] = {{"ROWSNG:", "rowsng"}, {"COLSNG:", "colsng"}, {"ROWACT:", "rowact"},
                   {"CHEPDU:", "chepdu"}, {"DUCHEK:", "duchek"}, {"ROWDUP:", "rowdup"}};
  long a = 0, b = 0;
  for (const auto& pass : kRemovals) {
    if (line.compare(0, std::strlen(pass.prefix), pass.prefix) != 0) continue;
    // With the prefix cut off, one format serves every pass in the table: "    3 columns,    2
    // rows removed" gives a = 3, b = 2. A known prefix with another ending returns null at once,
    // since no later format starts with these prefixes.
    if (!scanWhole(line.substr(std::strlen(pass.prefix)), "%ld columns,%ld rows removed%n", &a, &b))
      return nullptr;
    return Json{{"pass", pass.name}, {"columns", a}, {"rows", b}};
  }
  // Both BNDCHK lines fill a and b; only the last word tells them apart. On a "relaxed" line this
  // scan never reaches %n and fails, and the next one takes it.
  if (scanWhole(line, "BNDCHK:%ld columns,%ld bnds tightened%n", &a, &b))
    return Json{{"pass", "bndchk"}, {"columns", a}, {"bounds_tightened", b}};
  if (scanWhole(line, "BNDCHK:%ld columns,%ld bnds relaxed%n", &a, &b))
    return Json{{"pass", "bndchk"}, {"columns", a}, {"bounds_relaxed", b}};
  if (scanWhole(line, "DBLROW:%ld free var. created%n", &a))
    return Json{{"pass", "dblrow"}, {"free_columns", a}};
  if (scanWhole(line, "COLDBL:%ld columns removed%n", &a))
    return Json{{"pass", "coldbl"}, {"columns", a}};
  // The aggregator's stages.
  if (scanWhole(line, "%ld doubleton rows found%n", &a))
    return Json{{"pass", "elimination"}, {"doubleton_rows", a}};
  if (scanWhole(line, "%ld row/cols eliminated, %ld fill-in created.%n", &a, &b))
    return Json{{"pass", "elimination"}, {"eliminated", a}, {"fill_in", b}};
  if (scanWhole(line, "%ld rows dependent%n", &a))
    return Json{{"pass", "dependent_rows"}, {"rows", a}};
  if (scanWhole(line, "%ld nonzeros eliminated%n", &a))
    return Json{{"pass", "sparser"}, {"nonzeros", a}};
  return nullptr;
}

Json passEvents(const std::vector<TimedLine>& lines) {
  Json events = Json::array();
  for (const TimedLine& line : lines) {
    Json event = passSummary(line.text);
    if (event.is_null()) continue;
    event["ms"] = line.milliseconds;
    events.push_back(std::move(event));
  }
  return events;
}

Json passTotals(const Json& events) {
  Json totals = Json::object();
  for (const Json& event : events) {
    // A new pass appears here as null and becomes an object on the next line. The reference is
    // fetched anew for each event because ordered_json keeps its members in a vector, so adding a
    // pass can move the others.
    Json& total = totals[event["pass"].get<std::string>()];
    if (total.is_null()) total = Json::object();
    for (const auto& field : event.items()) {
      if (field.key() == "pass" || field.key() == "ms") continue;
      const long value = field.value().get<long>();
      // C++17 evaluates the right side first, so contains() still tells whether the field was
      // there before total[...] inserts it. Counts of 3 and then 4 columns give 7.
      total[field.key()] =
          total.contains(field.key()) ? total[field.key()].get<long>() + value : value;
    }
  }
  return totals;
}

Json errorObject(const std::string& file, const std::string& error) {
  return Json{{"file", file}, {"error", error}};
}

Json toJsonObject(const PipelineReport& r, bool solve) {
  Json out;
  out["problem"] = r.problem;
  out["rows"] = r.rows;
  out["cols"] = r.cols;
  out["nnz"] = r.nnz;
  out["presolve_status"] = r.presolveStatus;
  out["reduced_rows"] = nullOr(r.hasReduced, r.reducedRows);
  out["reduced_cols"] = nullOr(r.hasReduced, r.reducedCols);
  out["reduced_nnz"] = nullOr(r.hasReduced, r.reducedNnz);
  out["presolve_seconds"] = jsonNumber(r.presolveSeconds);
  out["presolve_bytes"] = r.presolveBytes;
  // Without solve, the keys below are left out altogether rather than set to null.
  if (!solve) {
    if (!r.error.empty()) out["error"] = r.error;
    return out;
  }
  const bool checked = r.checked;
  out["status"] = r.status;
  out["objective"] = jsonNumber(r.objective);
  out["reference_status"] = r.referenceStatus;
  out["reference_objective"] = jsonNumber(r.referenceObjective);
  out["solve_seconds"] = jsonNumber(r.solveSeconds);
  out["solve_iterations"] = r.solveIterations;
  out["reference_seconds"] = jsonNumber(r.referenceSeconds);
  out["postsolve_seconds"] = jsonNumber(r.postsolveSeconds);
  out["primal_infeasibility"] = checked ? jsonNumber(r.check.primalInfeasibility) : Json(nullptr);
  out["dual_infeasibility"] = checked ? jsonNumber(r.check.dualInfeasibility) : Json(nullptr);
  out["complementarity"] = checked ? jsonNumber(r.check.complementarity) : Json(nullptr);
  out["basic_count"] = nullOr(checked, r.check.basicCount);
  out["warm_start_iterations"] = nullOr(checked, r.check.warmStartIterations);
  out["duals_recomputed"] = r.dualsChecked ? Json(r.dualsRecomputed) : Json(nullptr);
  // A negative count becomes null; 0 is written as 0.
  out["cleanup_iterations"] = nullOr(r.cleanupIterations >= 0, r.cleanupIterations);
  out["verified"] = r.verified;
  // Unlike the check fields above, which are null when unchecked, these keys are then missing, so
  // a reader must test for their presence.
  if (r.referenceChecked) {
    out["reference_primal_infeasibility"] = jsonNumber(r.referenceCheck.primalInfeasibility);
    out["reference_dual_infeasibility"] = jsonNumber(r.referenceCheck.dualInfeasibility);
    out["reference_complementarity"] = jsonNumber(r.referenceCheck.complementarity);
    out["reference_verified"] = r.referenceVerified;
  }
  if (!r.error.empty()) out["error"] = r.error;
  return out;
}

}  // namespace presolve::toolkit
