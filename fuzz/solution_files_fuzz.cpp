// Fuzz target of the files `presolve postsolve` reads: solution files
// (HiGHS, GLPK, `name value`), MPS basis files and the postsolve file.  The
// first byte picks what the rest is:
//   0  a solution file of a small model the next bytes describe
//   1  an MPS basis file of such a model
//   2  a postsolve file and a solution file of its reduced model
//   3  a postsolve file, a solution file and a basis file
// For 2 and 3 four bytes (little-endian) give the length of the postsolve
// file, and for 3 four more the length of the solution file; what is left is
// the last file.  When bit 2 of the first byte is set the postsolve file's
// payload length and checksum are rewritten to match its bytes, so that
// mutations reach the fields behind them.
//
// A reader either refuses with std::runtime_error naming the file, or gives
// what it promises: vectors sized for the model, values that are numbers,
// and a solution that writes and reads back to the same values.  A
// postsolve file that reads maps a solution of its reduced model onto the
// original (or refuses it with a clear error), and the result writes as a
// solution of the original.  Nothing else may happen.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "tools/toolkit/postsolve_file.h"
#include "tools/toolkit/solution_io.h"

namespace {

using presolve::toolkit::kInfinity;
using presolve::toolkit::LpSolution;
using presolve::toolkit::PostsolveFileHeader;
using presolve::toolkit::SolutionFormat;
using presolve::toolkit::SolutionModel;
using presolve::toolkit::SolutionRead;

const std::string kWhere = "fuzz.input";

constexpr double kBounds[] = {-kInfinity, -5.0, -1.0, 0.0, 0.0, 1.0, 2.0, kInfinity};

// A model of up to 7 columns x1.. and 7 rows r1.. with bounds from the
// table (lower never above upper).
SolutionModel smallModel(FuzzInput& in) {
  SolutionModel m;
  const int n = in.below(8), rows = in.below(8);
  m.maximize = (in.byte() & 1) != 0;
  auto bounds = [&in](std::vector<double>& lower, std::vector<double>& upper) {
    double lo = kBounds[in.below(8)], up = kBounds[in.below(8)];
    if (lo > up) std::swap(lo, up);
    if (lo == kInfinity) lo = 0.0;
    if (up == -kInfinity) up = 0.0;
    lower.push_back(lo);
    upper.push_back(up);
  };
  for (int j = 0; j < n; ++j) {
    m.colNames.push_back("x" + std::to_string(j + 1));
    bounds(m.colLower, m.colUpper);
  }
  for (int r = 0; r < rows; ++r) {
    m.rowNames.push_back("r" + std::to_string(r + 1));
    bounds(m.rowLower, m.rowUpper);
  }
  return m;
}

// A refusal by a reader must say which file it is about.
void checkRefusal(const std::runtime_error& e, const std::string& where) {
  if (std::string(e.what()).rfind(where, 0) != 0) std::abort();
}

void checkNumbers(const std::vector<double>& v, std::size_t length) {
  if (v.size() != length) std::abort();
  for (double x : v)
    if (std::isnan(x)) std::abort();
}

void checkBasis(const std::vector<char>& b, std::size_t length) {
  if (b.size() != length) std::abort();
  for (char c : b)
    if (c != 0 && c != 1) std::abort();
}

// What a successful read promises about its solution.
void checkRead(const SolutionRead& read, const std::string& text, const SolutionModel& model) {
  const std::size_t n = model.colNames.size(), m = model.rowNames.size();
  if (presolve::toolkit::detectSolutionFormat(text, kWhere) != read.format) std::abort();
  const LpSolution& s = read.solution;
  checkNumbers(s.colValue, n);
  checkNumbers(s.reducedCost, n);
  checkNumbers(s.rowActivity, m);
  checkNumbers(s.rowDual, m);
  if (read.hasBasis) {
    checkBasis(s.colBasic, n);
    checkBasis(s.rowBasic, m);
  } else if (!s.colBasic.empty() || !s.rowBasic.empty()) {
    std::abort();
  }
  if (read.hasObjective && std::isnan(read.objective)) std::abort();
  if (!read.hasDuals)
    for (std::size_t k = 0; k < n + m; ++k)
      if ((k < n ? s.reducedCost[k] : s.rowDual[k - n]) != 0.0) std::abort();
}

// The solution written in its format reads back to the same values.
void checkRoundTrip(const SolutionRead& read, const SolutionModel& model) {
  const std::string text = presolve::toolkit::writeSolution(
      read.format, model, read.solution, read.objective, read.hasDuals, read.hasBasis, read.status);
  const SolutionRead again = presolve::toolkit::readSolution(text, kWhere, model);
  const LpSolution &a = read.solution, &b = again.solution;
  if (again.format != read.format || a.colValue != b.colValue) std::abort();
  if (read.format != SolutionFormat::NameValue && a.rowActivity != b.rowActivity) std::abort();
  if (read.hasDuals && (a.rowDual != b.rowDual || a.reducedCost != b.reducedCost)) std::abort();
  if (read.hasBasis && (a.colBasic != b.colBasic || a.rowBasic != b.rowBasic)) std::abort();
  if (read.hasObjective && again.objective != read.objective) std::abort();
}

void solutionFile(FuzzInput& in, const std::string& text) {
  const SolutionModel model = smallModel(in);
  SolutionRead read;
  try {
    read = presolve::toolkit::readSolution(text, kWhere, model);
  } catch (const std::runtime_error& e) {
    checkRefusal(e, kWhere);
    return;
  }
  checkRead(read, text, model);
  checkRoundTrip(read, model);
}

void basisFile(FuzzInput& in, const std::string& text) {
  const SolutionModel model = smallModel(in);
  LpSolution s;
  try {
    presolve::toolkit::readBasis(text, kWhere, model, s.colBasic, s.rowBasic);
  } catch (const std::runtime_error& e) {
    checkRefusal(e, kWhere);
    return;
  }
  checkBasis(s.colBasic, model.colNames.size());
  checkBasis(s.rowBasic, model.rowNames.size());
  std::size_t basic = 0;
  for (char c : s.colBasic) basic += static_cast<std::size_t>(c);
  for (char c : s.rowBasic) basic += static_cast<std::size_t>(c);
  // Only a basis with as many basic items as rows has an MPS basis file.
  if (basic != model.rowNames.size()) return;
  s.colValue.assign(model.colNames.size(), 0.0);
  s.reducedCost.assign(model.colNames.size(), 0.0);
  s.rowActivity.assign(model.rowNames.size(), 0.0);
  s.rowDual.assign(model.rowNames.size(), 0.0);
  const std::string written = presolve::toolkit::writeBasis(model, s, "FUZZ");
  std::vector<char> colBasic, rowBasic;
  presolve::toolkit::readBasis(written, kWhere, model, colBasic, rowBasic);
  if (colBasic != s.colBasic || rowBasic != s.rowBasic) std::abort();
}

std::uint64_t fnv1a(const char* data, std::size_t size) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t k = 0; k < size; ++k) {
    hash ^= static_cast<unsigned char>(data[k]);
    hash *= 1099511628211ull;
  }
  return hash;
}

void putU64(std::string& bytes, std::size_t at, std::uint64_t v) {
  for (int k = 0; k < 8; ++k) bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xff);
}

// Rewrites the payload length and the checksum of a file of at least the
// fixed head and tail.
void frame(std::string& bytes) {
  constexpr std::size_t kHead = 24;
  if (bytes.size() < kHead + 8) return;
  const std::size_t end = bytes.size() - 8;
  putU64(bytes, 16, end - kHead);
  putU64(bytes, end, fnv1a(bytes.data(), end));
}

std::string take(const std::string& rest, std::size_t& at, std::uint32_t length) {
  const std::size_t n = std::min<std::size_t>(length, rest.size() - at);
  const std::string part = rest.substr(at, n);
  at += n;
  return part;
}

void postsolveFile(const std::uint8_t* data, std::size_t size, bool withBasis, bool framed) {
  const std::string all(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  auto length = [&all, &at] {
    std::uint32_t v = 0;
    for (int k = 0; k < 4 && at < all.size(); ++k, ++at)
      v |= static_cast<std::uint32_t>(static_cast<unsigned char>(all[at])) << (8 * k);
    return v;
  };
  const std::uint32_t stateLength = length();
  const std::uint32_t solutionLength = withBasis ? length() : 0;
  std::string state = take(all, at, stateLength);
  const std::string solutionText =
      withBasis ? take(all, at, solutionLength) : all.substr(std::min(at, all.size()));
  const std::string basisText = withBasis ? all.substr(std::min(at, all.size())) : std::string();
  if (framed) frame(state);

  const std::string stateWhere = "fuzz.state";
  presolve::toolkit::PostsolveFile file;
  try {
    file = presolve::toolkit::decodePostsolveFile(state, stateWhere);
  } catch (const std::runtime_error& e) {
    checkRefusal(e, stateWhere);
    return;
  }
  const PostsolveFileHeader& h = file.header;
  if (!file.postsolver.valid() || h.originalCols < 0 || h.originalRows < 0 || h.reducedCols < 0 ||
      h.reducedRows < 0 || h.originalColNames.size() != static_cast<std::size_t>(h.originalCols) ||
      h.originalRowNames.size() != static_cast<std::size_t>(h.originalRows) ||
      h.reducedColNames.size() != static_cast<std::size_t>(h.reducedCols) ||
      h.reducedRowNames.size() != static_cast<std::size_t>(h.reducedRows) ||
      h.originalCost.size() != static_cast<std::size_t>(h.originalCols) ||
      h.splitRows.size() != h.splitRowNames.size())
    std::abort();

  const SolutionModel reduced = reducedSolutionModel(h);
  SolutionRead read;
  try {
    read = presolve::toolkit::readSolution(solutionText, kWhere, reduced);
    if (withBasis) {
      presolve::toolkit::readBasis(basisText, kWhere, reduced, read.solution.colBasic,
                                   read.solution.rowBasic);
      read.hasBasis = true;
    }
  } catch (const std::runtime_error& e) {
    checkRefusal(e, kWhere);
    return;
  }
  // The rows LP format split off fold back into their ranged rows.
  LpSolution& s = read.solution;
  const std::size_t m = h.reducedRowNames.size();
  for (std::size_t k = 0; k < h.splitRows.size(); ++k) {
    const std::size_t r = static_cast<std::size_t>(h.splitRows[k]);
    s.rowDual[r] += s.rowDual[m + k];
    if (!s.rowBasic.empty()) s.rowBasic[r] = s.rowBasic[r] && s.rowBasic[m + k] ? 1 : 0;
  }
  s.rowDual.resize(m);
  s.rowActivity.resize(m);
  if (!s.rowBasic.empty()) s.rowBasic.resize(m);

  LpSolution full;
  try {
    full = file.postsolver.recover(s);
  } catch (const std::invalid_argument& e) {
    // An infinite value in the solution, say.
    if (std::string(e.what()).empty()) std::abort();
    return;
  }
  const std::size_t cols = static_cast<std::size_t>(h.originalCols),
                    rows = static_cast<std::size_t>(h.originalRows);
  if (full.colValue.size() != cols || full.reducedCost.size() != cols ||
      full.rowActivity.size() != rows || full.rowDual.size() != rows)
    std::abort();
  if (!full.colBasic.empty() && full.colBasic.size() != cols) std::abort();
  if (!full.rowBasic.empty() && full.rowBasic.size() != rows) std::abort();
  const SolutionModel original = originalSolutionModel(h);
  const std::string text = presolve::toolkit::writeSolution(read.format, original, full, 0.0,
                                                            read.hasDuals, false, read.status);
  // A damaged file may give the original names a solution file cannot
  // tell apart (repeated, blank): reading back may then refuse them.
  try {
    const SolutionRead back = presolve::toolkit::readSolution(text, kWhere, original);
    if (back.solution.colValue.size() != cols) std::abort();
  } catch (const std::runtime_error& e) {
    checkRefusal(e, kWhere);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] & 3;
  const bool framed = (data[0] & 4) != 0;
  if (kind >= 2) {
    postsolveFile(data + 1, size - 1, kind == 3, framed);
    return 0;
  }
  // The model's description, then the file.
  FuzzInput in(data + 1, size - 1);
  FuzzInput probe = in;
  (void)smallModel(probe);
  const std::size_t at = 1 + probe.position();
  const std::string text(reinterpret_cast<const char*>(data) + at, size - at);
  if (kind == 0)
    solutionFile(in, text);
  else
    basisFile(in, text);
  return 0;
}
