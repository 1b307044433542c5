// LP-format input through CoinLpIO, LP-format output of our own, and the
// choice between LP and MPS by the file's name.
#include "tools/toolkit/model_io.h"

#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <CoinLpIO.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinPackedMatrix.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/toolkit/mps_io.h"

namespace presolve::toolkit {
namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t k = 0; k < suffix.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - suffix.size() + k])) !=
        suffix[k])
      return false;
  return true;
}

// The whole file, decompressed when it is gzip (gzread reads plain files
// as they are).
std::string readText(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error(path + ": cannot open file");
  std::string text;
  char buffer[65536];
  int got;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
  const bool failed = got < 0;
  gzclose(file);
  if (failed) throw std::runtime_error(path + ": cannot read file");
  return text;
}

void writeText(const std::string& path, const std::string& text, const char* what) {
  if (endsWith(path, ".gz")) {
    gzFile file = gzopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error(path + ": cannot write " + what);
    const bool written =
        text.empty() || gzwrite(file, text.data(), static_cast<unsigned>(text.size())) ==
                            static_cast<int>(text.size());
    if (gzclose(file) != Z_OK || !written)
      throw std::runtime_error(path + ": cannot write " + what);
    return;
  }
  std::ofstream file(path, std::ios::trunc);
  file << text;
  file.close();
  if (!file) throw std::runtime_error(path + ": cannot write " + what);
}

// Whether the objective section of an LP file says Maximize: the first word
// outside comments (a backslash starts one).
bool maximizes(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('\\'));
    std::istringstream words(line);
    std::string word;
    if (words >> word) {
      std::transform(word.begin(), word.end(), word.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      return word.rfind("max", 0) == 0;
    }
  }
  return false;
}

std::string numberText(double value) {
  if (value == kInfinity) return "+inf";
  if (value == -kInfinity) return "-inf";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A word that opens a section or means a bound when it stands alone, in any
// case: a column or row so named would read back as that word.
bool isLpKeyword(const std::string& name) {
  static const char* const kWords[] = {
      "subject", "such",     "st",       "s.t.",     "st.",      "bounds",   "bound",    "generals",
      "general", "integers", "integer",  "binaries", "binary",   "bin",      "semis",    "semi",
      "sos",     "end",      "free",     "inf",      "infinity", "minimize", "minimise", "minimum",
      "min",     "maximize", "maximise", "maximum",  "max"};
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : kWords)
    if (lower == word) return true;
  return false;
}

// A name LP format can hold: letters, digits and !"#$%&()/,.;?@_`'{}|~,
// not starting with a digit or a period, not e/E followed by a digit
// (which would read as a number's exponent), and not a keyword.
std::string lpName(const std::string& name, const char* kind, int index, const std::string& path) {
  static const std::string kExtra = "!\"#$%&()/,.;?@_`'{}|~";
  bool fits = !name.empty() && name.size() <= 255 &&
              !std::isdigit(static_cast<unsigned char>(name[0])) && name[0] != '.';
  for (char c : name)
    fits = fits &&
           (std::isalnum(static_cast<unsigned char>(c)) || kExtra.find(c) != std::string::npos);
  if (fits && (name[0] == 'e' || name[0] == 'E') && name.size() > 1 &&
      std::isdigit(static_cast<unsigned char>(name[1])))
    fits = false;
  if (fits && isLpKeyword(name)) fits = false;
  if (!fits)
    throw std::runtime_error(path + ": cannot write LP file: the name of " + kind + " " +
                             std::to_string(index) + " (\"" + name.substr(0, 40) +
                             "\") is not a valid LP-format name; write MPS instead");
  return name;
}

// " + 3 x - 2.5 y" for the terms, each line at most a few terms long.
void writeTerm(std::ostringstream& out, double coefficient, const std::string& name, int& onLine) {
  out << (std::signbit(coefficient) ? " - " : " + ") << numberText(std::fabs(coefficient)) << ' '
      << name;
  if (++onLine == 8) {
    out << "\n   ";
    onLine = 0;
  }
}

}  // namespace

bool isLpFormatPath(const std::string& path) {
  return endsWith(path, ".lp") || endsWith(path, ".lp.gz");
}

namespace {

LinearProgram readLpFileInProcess(const std::string& path) {
  const std::string text = readText(path);
  CoinLpIO reader;
  CoinMessageHandler quiet;
  quiet.setLogLevel(0);
  reader.passInMessageHandler(&quiet);
  // CoinLpIO reads plain files: a compressed one goes through a temporary
  // plain copy.
  std::string plain = path;
  if (endsWith(path, ".gz")) {
    char name[] = "/tmp/presolve_lp_XXXXXX.lp";
    const int fd = mkstemps(name, 3);
    if (fd < 0) throw std::runtime_error(path + ": cannot make a temporary copy");
    ::close(fd);
    plain = name;
    writeText(plain, text, "temporary copy");
  }
  try {
    reader.readLp(plain.c_str());
  } catch (const CoinError& e) {
    if (plain != path) std::remove(plain.c_str());
    throw std::runtime_error(path + ": not a valid LP file: " + e.message());
  }
  if (plain != path) std::remove(plain.c_str());
  LinearProgram lp;
  lp.name = reader.getProblemName() != nullptr ? reader.getProblemName() : "";
  lp.numRows = reader.getNumRows();
  lp.numCols = reader.getNumCols();
  CoinPackedMatrix matrix(*reader.getMatrixByCol());
  matrix.removeGaps();
  if (!matrix.isColOrdered()) matrix.reverseOrdering();
  const double inf = reader.getInfinity();
  auto host = [inf](double v) { return v >= inf ? kInfinity : v <= -inf ? -kInfinity : v; };
  lp.colStart.assign(static_cast<size_t>(lp.numCols) + 1, 0);
  for (int j = 0; j < lp.numCols; ++j) {
    const CoinBigIndex start = matrix.getVectorStarts()[j];
    const int length = matrix.getVectorLengths()[j];
    for (int k = 0; k < length; ++k) {
      lp.rowIndex.push_back(matrix.getIndices()[start + k]);
      lp.value.push_back(matrix.getElements()[start + k]);
    }
    lp.colStart[j + 1] = static_cast<int>(lp.value.size());
    lp.colLower.push_back(host(reader.getColLower()[j]));
    lp.colUpper.push_back(host(reader.getColUpper()[j]));
    lp.cost.push_back(reader.getObjCoefficients()[j]);
    lp.isInteger.push_back(reader.isInteger(j) ? 1 : 0);
    lp.colNames.push_back(reader.columnName(j));
  }
  for (int r = 0; r < lp.numRows; ++r) {
    lp.rowLower.push_back(host(reader.getRowLower()[r]));
    lp.rowUpper.push_back(host(reader.getRowUpper()[r]));
    lp.rowNames.push_back(reader.rowName(r));
  }
  // CoinLpIO negates a maximisation's costs and keeps its constant as
  // written: the minimisation form's constant is its negative.
  lp.maximize = maximizes(text);
  lp.objOffset = lp.maximize ? -reader.objectiveOffset() : reader.objectiveOffset();
  // A coefficient of 1e30 or more, say: refused as a fault of this file.
  try {
    validateLinearProgram(lp);
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  return lp;
}

}  // namespace

// CoinLpIO crashes on some malformed files: it reads in a child process,
// which hands the program back as an MPS file (written and read exactly),
// or its error message through a pipe.
LinearProgram readLpFile(const std::string& path) {
  char name[] = "/tmp/presolve_lp_XXXXXX.mps";
  const int fd = mkstemps(name, 4);
  if (fd < 0) throw std::runtime_error(path + ": cannot make a temporary file");
  ::close(fd);
  const std::string copy = name;
  int fds[2];
  if (::pipe(fds) != 0) {
    std::remove(copy.c_str());
    throw std::runtime_error(path + ": cannot start the LP reader");
  }
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    restoreDefaultCrashSignals();
    limitReaderCpuTime();  // some malformed files make CoinLpIO loop
    int code = 0;
    std::string message;
    try {
      writeMpsFile(readLpFileInProcess(path), copy);
    } catch (const std::exception& e) {
      message = e.what();
      code = 1;
    } catch (...) {  // CoinLpIO throws other things on some files
      message = path + ": not a valid LP file: the LP reader failed on it";
      code = 1;
    }
    if (!message.empty() && ::write(fds[1], message.data(), message.size()) < 0) code = 2;
    ::close(fds[1]);
    _exit(code);
  }
  ::close(fds[1]);
  std::string message;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) message.append(buffer, static_cast<size_t>(got));
  ::close(fds[0]);
  int status = 0;
  if (child < 0) status = -1;
  while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::remove(copy.c_str());
    if (!message.empty()) throw std::runtime_error(message);
    throw std::runtime_error(path + ": not a valid LP file: the LP reader failed on it" +
                             (child > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU
                                  ? " (it ran out of its CPU time)"
                              : child > 0 && WIFSIGNALED(status)
                                  ? " (signal " + std::to_string(WTERMSIG(status)) + ")"
                                  : std::string()));
  }
  LinearProgram lp = readMpsFile(copy);
  std::remove(copy.c_str());
  return lp;
}

void writeLpFile(const LinearProgram& lp, const std::string& path,
                 std::vector<LpSplitRow>* splitRows) {
  validateLinearProgram(lp);
  std::vector<std::string> colNames(lp.numCols), rowNames(lp.numRows);
  for (int j = 0; j < lp.numCols; ++j) colNames[j] = lpName(lp.colName(j), "column", j, path);
  for (int r = 0; r < lp.numRows; ++r) rowNames[r] = lpName(lp.rowName(r), "row", r, path);
  const double sense = lp.maximize ? -1.0 : 1.0;
  std::ostringstream out;
  out << "\\ Problem: " << (lp.name.empty() ? "PROBLEM" : lp.name) << "\n";
  // The objective's label must not be a row's name: a reader would take
  // that row for the objective.
  std::vector<std::string> taken = rowNames;
  std::sort(taken.begin(), taken.end());
  std::string objective = "obj";
  while (std::binary_search(taken.begin(), taken.end(), objective)) objective += "_";
  taken.insert(std::upper_bound(taken.begin(), taken.end(), objective), objective);
  out << (lp.maximize ? "Maximize" : "Minimize") << "\n " << objective << ':';
  // Every column, zero costs too: readers number the columns in the order
  // they first appear, and positional solution files (glpsol's) rely on it.
  int onLine = 0;
  for (int j = 0; j < lp.numCols; ++j) writeTerm(out, sense * lp.cost[j], colNames[j], onLine);
  if (lp.objOffset != 0.0)
    out << (sense * lp.objOffset < 0 ? " - " : " + ") << numberText(std::fabs(lp.objOffset));
  out << "\nSubject To\n";
  // Row-wise terms.
  std::vector<std::vector<std::pair<int, double>>> rows(lp.numRows);
  for (int j = 0; j < lp.numCols; ++j)
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
      rows[lp.rowIndex[k]].emplace_back(j, lp.value[k]);
  auto writeRow = [&](const std::string& name, int r) {
    out << ' ' << name << ':';
    onLine = 0;
    for (const auto& [j, a] : rows[r]) writeTerm(out, a, colNames[j], onLine);
    if (rows[r].empty() && lp.numCols > 0) out << " 0 " << colNames[0];
  };
  std::vector<LpSplitRow> split;
  for (int r = 0; r < lp.numRows; ++r) {
    const double lo = lp.rowLower[r], up = lp.rowUpper[r];
    if (lo != up && lo > -kInfinity && up < kInfinity) {
      if (splitRows == nullptr)
        throw std::runtime_error(path + ": cannot write LP file: row " + rowNames[r] +
                                 " has two different finite sides, which LP format cannot "
                                 "hold; write MPS instead");
      std::string upper = rowNames[r] + "_up";
      while (std::binary_search(taken.begin(), taken.end(), upper))
        upper.insert(upper.size() - 2, "_");
      taken.insert(std::upper_bound(taken.begin(), taken.end(), upper), upper);
      split.push_back({r, upper});
      writeRow(rowNames[r], r);
      out << " >= " << numberText(lo) << "\n";
      continue;
    }
    writeRow(rowNames[r], r);
    if (lo == up)
      out << " = " << numberText(lo) << "\n";
    else if (lo > -kInfinity)
      out << " >= " << numberText(lo) << "\n";
    else if (up < kInfinity)
      out << " <= " << numberText(up) << "\n";
    else
      // A free row: LP format needs a side; the lowest double is one that
      // every reader takes as infinite (CoinLpIO's infinity is the largest
      // double, so -1e30 would come back as a finite side).
      out << " >= -1.7976931348623157e+308\n";
  }
  for (const LpSplitRow& part : split) {
    writeRow(part.upperName, part.row);
    out << " <= " << numberText(lp.rowUpper[part.row]) << "\n";
  }
  out << "Bounds\n";
  for (int j = 0; j < lp.numCols; ++j) {
    const double lo = lp.colLower[j], up = lp.colUpper[j];
    if (lo == 0.0 && !std::signbit(lo) && up == kInfinity) continue;
    if (lo == up)
      out << ' ' << colNames[j] << " = " << numberText(lo) << "\n";
    else if (lo == -kInfinity && up == kInfinity)
      out << ' ' << colNames[j] << " free\n";
    else
      out << ' ' << numberText(lo) << " <= " << colNames[j] << " <= " << numberText(up) << "\n";
  }
  bool generals = false;
  for (int j = 0; j < lp.numCols; ++j)
    if (!lp.isInteger.empty() && lp.isInteger[j]) {
      if (!generals) out << "Generals\n";
      generals = true;
      out << ' ' << colNames[j] << "\n";
    }
  out << "End\n";
  writeText(path, out.str(), "LP file");
  if (splitRows != nullptr) *splitRows = std::move(split);
}

LinearProgram readModelFile(const std::string& path) {
  return isLpFormatPath(path) ? readLpFile(path) : readMpsFile(path);
}

void writeModelFile(const LinearProgram& lp, const std::string& path) {
  if (isLpFormatPath(path))
    writeLpFile(lp, path);
  else
    writeMpsFile(lp, path);
}

}  // namespace presolve::toolkit
