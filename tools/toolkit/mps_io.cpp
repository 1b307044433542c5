// MPS reading and writing over CoinMpsIO, with its messages captured so that
// errors name the file and the problem instead of going to standard output.
#include "tools/toolkit/mps_io.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <CoinFileIO.hpp>
#include <CoinFinite.hpp>
#include <CoinMessageHandler.hpp>
#include <CoinMpsIO.hpp>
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
#include <memory>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace presolve::toolkit {
namespace {

// Keeps CoinMpsIO's messages instead of printing them.
class CapturingHandler : public CoinMessageHandler {
 public:
  int print() override {
    lines.emplace_back(messageBuffer());
    return 0;
  }
  CoinMessageHandler* clone() const override { return new CapturingHandler(*this); }
  std::vector<std::string> lines;
};

std::string upperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The whole text of a file, gzip or plain.
std::string readWholeFile(const std::string& path) {
  std::unique_ptr<CoinFileInput> input(CoinFileInput::create(path));
  std::string text;
  char buffer[4096];
  int got;
  while ((got = input->read(buffer, sizeof(buffer))) > 0)
    text.append(buffer, static_cast<size_t>(got));
  return text;
}

// What the header says about the objective sense.  CoinMpsIO ignores
// OBJSENSE MAX and rejects the one-line form "OBJSENSE MAX" of free MPS, so
// the section is read here and taken out of the text handed to CoinMpsIO.
struct ObjectiveSense {
  bool found = false;
  bool maximize = false;
  bool oneLine = false;
};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    lines.push_back(text.substr(at, eol - at));
    at = eol + 1;
  }
  return lines;
}

std::string firstWord(const std::string& line, size_t index = 0) {
  std::istringstream words(line);
  std::string word;
  for (size_t i = 0; i <= index; ++i)
    if (!(words >> word)) return "";
  return upperCase(word);
}

// At most 40 characters of a word for a message, unprintable ones as '?'.
std::string printable(const std::string& word) {
  std::string shown = word.substr(0, 40);
  for (char& c : shown)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
  return shown;
}

// A section header starts in the first column.
bool isHeaderLine(const std::string& line) {
  return !line.empty() && line[0] != ' ' && line[0] != '\t' && line[0] != '*' && line[0] != '\r';
}

// Refuses a header line whose first word is no MPS section this reader
// handles: CoinMpsIO would otherwise read e.g. "COLUMNZ" as COLUMNS, or drop
// a section it does not know with its data.
void rejectUnknownSections(const std::vector<std::string>& lines, const std::string& path) {
  static const char* const known[] = {"NAME",   "ROWS",   "COLUMNS",  "RHS",     "RANGES",
                                      "BOUNDS", "ENDATA", "OBJSENSE", "OBJSENCE"};
  static const char* const quadratic[] = {"QUADOBJ", "QSECTION", "QMATRIX", "QCMATRIX", "CSECTION"};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!isHeaderLine(lines[i])) continue;
    const std::string first = firstWord(lines[i]);
    if (std::find(std::begin(known), std::end(known), first) != std::end(known)) continue;
    const std::string where = path + ": not a valid MPS file: line " + std::to_string(i + 1) + ": ";
    if (std::find(std::begin(quadratic), std::end(quadratic), first) != std::end(quadratic))
      throw std::runtime_error(where + "section " + first +
                               " holds quadratic terms, which a linear program cannot keep");
    throw std::runtime_error(where + "unknown section header " + printable(first));
  }
}

// Removes the OBJSENSE section from `lines` and returns what it says.  The
// sense is one of MAX, MAXIMIZE, MAXIMISE, MIN, MINIMIZE, MINIMISE, on the
// header line or on the next (indented) line; anything else is refused, as
// is a second OBJSENSE or one after ROWS.
ObjectiveSense takeObjectiveSense(std::vector<std::string>& lines, const std::string& path) {
  ObjectiveSense sense;
  bool rowsSeen = false;
  size_t at = lines.size(), last = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!isHeaderLine(lines[i])) continue;
    const std::string first = firstWord(lines[i]);
    if (first == "ROWS") rowsSeen = true;
    if (first != "OBJSENSE" && first != "OBJSENCE") continue;
    const std::string where = path + ": not a valid MPS file: line " + std::to_string(i + 1) + ": ";
    if (sense.found) throw std::runtime_error(where + "a second OBJSENSE section");
    if (rowsSeen) throw std::runtime_error(where + "OBJSENSE after ROWS");
    sense.found = true;
    std::string word = firstWord(lines[i], 1);
    size_t end = i;
    if (word.empty()) {
      if (i + 1 < lines.size() && !isHeaderLine(lines[i + 1])) {
        word = firstWord(lines[i + 1]);
        end = i + 1;
      }
      if (word.empty()) throw std::runtime_error(where + "OBJSENSE without MAX or MIN");
    } else {
      sense.oneLine = true;
    }
    if (!firstWord(lines[end], end == i ? 2 : 1).empty())
      throw std::runtime_error(path + ": not a valid MPS file: line " + std::to_string(end + 1) +
                               ": more than one word after OBJSENSE");
    if (word == "MAX" || word == "MAXIMIZE" || word == "MAXIMISE")
      sense.maximize = true;
    else if (word != "MIN" && word != "MINIMIZE" && word != "MINIMISE")
      throw std::runtime_error(path + ": not a valid MPS file: line " + std::to_string(end + 1) +
                               ": unknown objective sense " + printable(word) +
                               " (MAX or MIN expected)");
    at = i;
    last = end;
  }
  if (sense.found)
    lines.erase(lines.begin() + static_cast<long>(at), lines.begin() + static_cast<long>(last) + 1);
  return sense;
}

// The NAME card with FREE appended, which makes CoinMpsIO read free format.
void markFreeFormat(std::vector<std::string>& lines) {
  for (std::string& line : lines) {
    const std::string first = firstWord(line);
    if (first.empty() || first[0] == '*') continue;
    if (first == "NAME") {
      line = firstWord(line, 1).empty() ? "NAME PROBLEM FREE" : line + " FREE";
    } else {
      lines.insert(lines.begin(), "NAME PROBLEM FREE");
    }
    return;
  }
}

// A temporary plain-text copy for CoinMpsIO; removed with the object.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::vector<std::string>& lines) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir != nullptr && *dir ? dir : "/tmp") + "/presolve_XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) throw std::runtime_error("cannot create a temporary file in " + pattern);
    close(fd);
    path_ = name.data();
    std::ofstream out(path_, std::ios::trunc);
    for (const std::string& line : lines) out << line << '\n';
    if (!out) throw std::runtime_error("cannot write the temporary file " + path_);
  }
  ~TemporaryFile() { std::remove(path_.c_str()); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The first few warning and error lines of one CoinMpsIO read ("Coin3002W
// Bad image ..."), without their message numbers, with the name of a
// temporary copy replaced by the file's own name.
std::string joinErrors(const std::vector<std::string>& lines, const std::string& copyPath,
                       const std::string& path) {
  std::string text;
  int shown = 0;
  for (std::string line : lines) {
    const bool numbered = line.size() > 10 && line.compare(0, 4, "Coin") == 0;
    if (!numbered || (line[8] != 'E' && line[8] != 'W')) continue;
    line = line.substr(10);
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
    for (size_t at; !copyPath.empty() && (at = line.find(copyPath)) != std::string::npos;)
      line.replace(at, copyPath.size(), path);
    if (shown++ < 3) text += (text.empty() ? "" : "; ") + line;
  }
  return text;
}

// CoinMpsIO's card reader prints a few remarks (e.g. about OBJSENSE, which is
// handled here) with printf; keep them off standard output, which may carry
// JSON.  Restores standard output when it goes out of scope.
class QuietStandardOutput {
 public:
  QuietStandardOutput() {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && devNull >= 0) dup2(devNull, STDOUT_FILENO);
    if (devNull >= 0) close(devNull);
  }
  ~QuietStandardOutput() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
  }
  QuietStandardOutput(const QuietStandardOutput&) = delete;
  QuietStandardOutput& operator=(const QuietStandardOutput&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

namespace {

// CoinMpsIO copies the NAME card's text into a fixed buffer and overruns
// it from about 160 characters on: refuse long names before it reads.
constexpr size_t kLongestProblemName = 100;

void rejectLongProblemName(const std::vector<std::string>& lines, const std::string& path) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string first = firstWord(lines[i]);
    if (first.empty() || first[0] == '*') continue;
    if (first.compare(0, 4, "NAME") != 0) return;
    const size_t at = lines[i].find_first_not_of(" \t", lines[i].find_first_of("Nn") + 4);
    const size_t length = at == std::string::npos ? 0 : lines[i].size() - at;
    if (length > kLongestProblemName)
      throw std::runtime_error(path + ": line " + std::to_string(i + 1) +
                               ": the problem name on the NAME card is longer than " +
                               std::to_string(kLongestProblemName) + " characters");
    return;
  }
}

// CoinMpsIO also overruns its buffers on a name or number of about 170
// characters or more anywhere in the file; MPS names and numbers are far
// shorter, so refuse any word that long before it reads.
constexpr size_t kLongestWord = 100;

void rejectLongWords(const std::vector<std::string>& lines, const std::string& path) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t at = line.find_first_not_of(" \t");
    while (at != std::string::npos) {
      const size_t end = line.find_first_of(" \t", at);
      const size_t length = (end == std::string::npos ? line.size() : end) - at;
      if (length > kLongestWord)
        throw std::runtime_error(path + ": line " + std::to_string(i + 1) +
                                 ": a name or number is longer than " +
                                 std::to_string(kLongestWord) + " characters");
      at = end == std::string::npos ? end : line.find_first_not_of(" \t", end);
    }
  }
}

// One CoinMpsIO read; returns its error count and keeps its messages.
int readWithCoin(CoinMpsIO& reader, CapturingHandler& handler, const std::string& path) {
  handler.lines.clear();
  handler.setLogLevel(1);
  reader.passInMessageHandler(&handler);
  QuietStandardOutput quiet;
  // Read the file as named: no extension guessing.
  return reader.readMps(path.c_str(), "");
}

}  // namespace

namespace {

// CoinMpsIO's number parser is not correctly rounded (it is off by a unit in
// the last place for many numbers, and reads some tiny ones as 0), so a
// written file would not read back as written.  The numbers are read again
// here with strtod, which is correctly rounded, and each one replaces the
// value CoinMpsIO made of it when the two agree to rounding: a line this
// reading understands differently from CoinMpsIO (fixed-format names with
// blanks, unusual layouts) only leaves CoinMpsIO's value in place.
class ExactNumbers {
 public:
  ExactNumbers(const std::vector<std::string>& lines, const LinearProgram& lp,
               const std::string& objective) {
    for (int r = 0; r < lp.numRows; ++r) rowOf_[lp.rowNames[r]] = r;
    for (int j = 0; j < lp.numCols; ++j) colOf_[lp.colNames[j]] = j;
    objective_ = objective;
    numRows_ = lp.numRows;
    entries_.reserve(lp.value.size() + static_cast<size_t>(lp.numCols));
    rhs_.assign(lp.numRows, 0.0);
    range_.assign(lp.numRows, NAN);
    lower_.assign(lp.numCols, NAN);
    upper_.assign(lp.numCols, NAN);
    std::string section;
    std::vector<std::string> words;
    for (const std::string& line : lines) {
      if (line.empty() || line[0] == '*') continue;
      words.clear();
      for (size_t at = line.find_first_not_of(" \t\r"); at != std::string::npos;) {
        const size_t end = line.find_first_of(" \t\r", at);
        words.emplace_back(line, at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? end : line.find_first_not_of(" \t\r", end);
      }
      if (words.empty()) continue;
      if (line[0] != ' ' && line[0] != '\t') {
        section = upperCase(words[0]);
        continue;
      }
      if (section == "ROWS" && words.size() == 2)
        rowType_[words[1]] =
            static_cast<char>(std::toupper(static_cast<unsigned char>(words[0][0])));
      else if (section == "COLUMNS")
        readColumn(words);
      else if (section == "RHS" || section == "RANGES")
        readSet(words, section == "RHS" ? rhsSet_ : rangeSet_, section == "RHS");
      else if (section == "BOUNDS")
        readBound(words);
    }
  }

  // Replaces CoinMpsIO's numbers in lp by the exact ones where they agree.
  void apply(LinearProgram& lp, double sense) const {
    for (int j = 0; j < lp.numCols; ++j) {
      if (const double* v = find(j, lp.numRows)) improve(lp.cost[j], sense * *v);
      for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
        if (const double* v = find(j, lp.rowIndex[k])) improve(lp.value[k], *v);
      if (!std::isnan(lower_[j])) improve(lp.colLower[j], lower_[j]);
      if (!std::isnan(upper_[j])) improve(lp.colUpper[j], upper_[j]);
    }
    for (int r = 0; r < lp.numRows; ++r) {
      const auto type = rowType_.find(lp.rowNames[r]);
      if (type == rowType_.end()) continue;
      const double b = rhs_[r], range = range_[r];
      const bool ranged = !std::isnan(range);
      double lo = -kInfinity, up = kInfinity;
      if (type->second == 'E') {
        lo = up = b;
        if (ranged && range > 0) up = b + range;
        if (ranged && range < 0) lo = b + range;
      } else if (type->second == 'L') {
        up = b;
        if (ranged) lo = b - std::fabs(range);
      } else if (type->second == 'G') {
        lo = b;
        if (ranged) up = b + std::fabs(range);
      } else {
        continue;
      }
      improve(lp.rowLower[r], lo);
      improve(lp.rowUpper[r], up);
    }
    if (objectiveRhsSeen_) improve(lp.objOffset, -sense * objectiveRhs_);
  }

 private:
  static bool number(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0';
  }

  // (name value) pairs from word `first` on.
  template <class Store>
  static void readPairs(const std::vector<std::string>& words, size_t first, Store store) {
    for (size_t i = first; i + 1 < words.size(); i += 2) {
      double v;
      if (number(words[i + 1], v)) store(words[i], v);
    }
  }

  // RHS or RANGES: [set] row value [row value]; only the first set counts.
  void readSet(const std::vector<std::string>& words, std::string& set, bool rhs) {
    const bool named = words.size() % 2 == 1;
    if (named) {
      if (set.empty()) set = words[0];
      if (words[0] != set) return;
    }
    readPairs(words, named ? 1 : 0, [this, rhs](const std::string& row, double v) {
      if (rhs && row == objective_) {
        objectiveRhs_ = v;
        objectiveRhsSeen_ = true;
        return;
      }
      const auto r = rowOf_.find(row);
      if (r != rowOf_.end()) (rhs ? rhs_ : range_)[r->second] = v;
    });
  }

  // TYPE [set] column value, for the types that carry a value.
  void readBound(const std::vector<std::string>& words) {
    const std::string type = upperCase(words[0]);
    if (type != "LO" && type != "UP" && type != "FX" && type != "LI" && type != "UI") return;
    if (words.size() != 3 && words.size() != 4) return;
    if (words.size() == 4) {
      if (boundSet_.empty()) boundSet_ = words[1];
      if (words[1] != boundSet_) return;
    }
    double v;
    const auto j = colOf_.find(words[words.size() - 2]);
    if (j == colOf_.end() || !number(words.back(), v)) return;
    if (type != "UP" && type != "UI") lower_[j->second] = v;
    if (type != "LO" && type != "LI") upper_[j->second] = v;
  }

  // column row value [row value]; the objective is row numRows.
  void readColumn(const std::vector<std::string>& words) {
    const auto j = colOf_.find(words[0]);
    if (j == colOf_.end()) return;
    readPairs(words, 1, [this, j](const std::string& row, double v) {
      const auto r = row == objective_ ? rowOf_.end() : rowOf_.find(row);
      if (row != objective_ && r == rowOf_.end()) return;
      const int64_t index = row == objective_ ? numRows_ : r->second;
      entries_[static_cast<int64_t>(j->second) * (numRows_ + 1) + index] = v;
    });
  }

  const double* find(int col, int row) const {
    const auto at = entries_.find(static_cast<int64_t>(col) * (numRows_ + 1) + row);
    return at == entries_.end() ? nullptr : &at->second;
  }

  // Takes `exact` where CoinMpsIO's value differs from it by rounding only,
  // or where both are below 1e-14 in magnitude (CoinMpsIO reads some tiny
  // numbers as 0 or as others); never where CoinMpsIO made a value infinite.
  static void improve(double& value, double exact) {
    if (!std::isfinite(value) || !std::isfinite(exact)) return;
    const double gap = std::fabs(value - exact);
    if (gap <= 1e-12 * std::max(std::fabs(value), std::fabs(exact)) ||
        std::max(std::fabs(value), std::fabs(exact)) < 1e-14)
      value = exact;
  }

  std::unordered_map<std::string, int> rowOf_, colOf_;
  std::unordered_map<std::string, char> rowType_;
  std::unordered_map<int64_t, double> entries_;
  int64_t numRows_ = 0;
  std::string objective_, rhsSet_, rangeSet_, boundSet_;
  std::vector<double> rhs_, range_, lower_, upper_;
  double objectiveRhs_ = 0.0;
  bool objectiveRhsSeen_ = false;
};

}  // namespace

namespace {

LinearProgram readMpsFileInProcess(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    throw std::runtime_error(path + ": cannot open file (no such regular file)");
  std::string text;
  try {
    text = readWholeFile(path);
  } catch (const std::exception& e) {
    throw std::runtime_error(path + ": cannot read file: " + e.what());
  } catch (...) {
    throw std::runtime_error(path + ": cannot read file");
  }
  std::vector<std::string> lines = splitLines(text);
  text.clear();
  rejectLongProblemName(lines, path);
  rejectLongWords(lines, path);
  rejectUnknownSections(lines, path);
  const ObjectiveSense objSense = takeObjectiveSense(lines, path);

  // First as the file stands (fixed format, or free format that CoinMpsIO
  // recognises), then explicitly as free format.
  CapturingHandler handler;
  auto reader = std::make_unique<CoinMpsIO>();
  int errors;
  std::string what;
  if (objSense.found) {
    const TemporaryFile copy(lines);
    errors = readWithCoin(*reader, handler, copy.path());
    what = joinErrors(handler.lines, copy.path(), path);
  } else {
    errors = readWithCoin(*reader, handler, path);
    what = joinErrors(handler.lines, "", path);
  }
  if (errors != 0) {
    if (what.empty()) what = std::to_string(errors) + " errors";
    markFreeFormat(lines);
    const TemporaryFile freeCopy(lines);
    reader = std::make_unique<CoinMpsIO>();
    if (readWithCoin(*reader, handler, freeCopy.path()) != 0) {
      const std::string asFree = joinErrors(handler.lines, freeCopy.path(), path);
      if (!asFree.empty() && asFree != what) what += " (read as free MPS: " + asFree + ")";
      throw std::runtime_error(path + ": not a valid MPS file: " + what);
    }
  }
  LinearProgram lp;
  lp.name = reader->getProblemName() != nullptr ? reader->getProblemName() : "";
  lp.numRows = reader->getNumRows();
  lp.numCols = reader->getNumCols();
  const double inf = reader->getInfinity();
  CoinPackedMatrix matrix(*reader->getMatrixByCol());
  matrix.removeGaps();
  if (!matrix.isColOrdered()) matrix.reverseOrdering();
  const CoinBigIndex* starts = matrix.getVectorStarts();
  const int* lengths = matrix.getVectorLengths();
  lp.colStart.assign(lp.numCols + 1, 0);
  for (int j = 0; j < lp.numCols; ++j) {
    for (CoinBigIndex k = starts[j]; k < starts[j] + lengths[j]; ++k) {
      lp.rowIndex.push_back(matrix.getIndices()[k]);
      lp.value.push_back(matrix.getElements()[k]);
    }
    lp.colStart[j + 1] = static_cast<int>(lp.value.size());
  }
  auto toLower = [inf](double v) { return v <= -inf ? -kInfinity : v; };
  auto toUpper = [inf](double v) { return v >= inf ? kInfinity : v; };
  const bool maximize = objSense.maximize;
  const double sense = maximize ? -1.0 : 1.0;
  for (int j = 0; j < lp.numCols; ++j) {
    lp.colLower.push_back(toLower(reader->getColLower()[j]));
    lp.colUpper.push_back(toUpper(reader->getColUpper()[j]));
    lp.cost.push_back(sense * reader->getObjCoefficients()[j]);
    lp.isInteger.push_back(reader->isInteger(j) ? 1 : 0);
    lp.colNames.emplace_back(reader->columnName(j));
  }
  for (int r = 0; r < lp.numRows; ++r) {
    lp.rowLower.push_back(toLower(reader->getRowLower()[r]));
    lp.rowUpper.push_back(toUpper(reader->getRowUpper()[r]));
    lp.rowNames.emplace_back(reader->rowName(r));
  }
  // CoinMpsIO returns the objective row's RHS; the constant is its negative.
  lp.objOffset = -sense * reader->objectiveOffset();
  lp.maximize = maximize;
  const char* objectiveName = reader->getObjectiveName();
  ExactNumbers(lines, lp, objectiveName != nullptr ? objectiveName : "").apply(lp, sense);
  try {
    validateLinearProgram(lp);
  } catch (const std::invalid_argument& e) {
    throw std::runtime_error(path + ": " + e.what());
  }
  return lp;
}

// The reader runs in a child process: CoinMpsIO crashes on some malformed
// files (overlong fields, some MARKER lines), and a bad file must end in an
// error message, never in the end of the host.  The child sends the program
// or the error text back through a pipe.
class PipeWriter {
 public:
  explicit PipeWriter(int fd) : fd_(fd) {}
  void bytes(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t written = ::write(fd_, p, size);
      if (written <= 0) _exit(3);
      p += written;
      size -= static_cast<size_t>(written);
    }
  }
  template <class T>
  void value(const T& v) {
    bytes(&v, sizeof v);
  }
  template <class T>
  void vector(const std::vector<T>& v) {
    value(v.size());
    if (!v.empty()) bytes(v.data(), v.size() * sizeof(T));
  }
  void text(const std::string& t) {
    value(t.size());
    bytes(t.data(), t.size());
  }
  void texts(const std::vector<std::string>& list) {
    value(list.size());
    for (const std::string& t : list) text(t);
  }

 private:
  int fd_;
};

class BufferReader {
 public:
  explicit BufferReader(const std::string& data) : data_(data) {}
  void bytes(void* out, size_t size) {
    if (size > data_.size() - at_) throw std::runtime_error("truncated");
    std::copy(data_.data() + at_, data_.data() + at_ + size, static_cast<char*>(out));
    at_ += size;
  }
  template <class T>
  void value(T& v) {
    bytes(&v, sizeof v);
  }
  template <class T>
  void vector(std::vector<T>& v) {
    size_t size = 0;
    value(size);
    if (size > (data_.size() - at_) / sizeof(T)) throw std::runtime_error("truncated");
    v.resize(size);
    if (size > 0) bytes(v.data(), size * sizeof(T));
  }
  void text(std::string& t) {
    size_t size = 0;
    value(size);
    if (size > data_.size() - at_) throw std::runtime_error("truncated");
    t.assign(data_, at_, size);
    at_ += size;
  }
  void texts(std::vector<std::string>& list) {
    size_t size = 0;
    value(size);
    if (size > data_.size() - at_) throw std::runtime_error("truncated");
    list.resize(size);
    for (std::string& t : list) text(t);
  }

 private:
  const std::string& data_;
  size_t at_ = 0;
};

template <class Channel, class Program>
void transferProgram(Channel& channel, Program& lp) {
  channel.text(lp.name);
  channel.value(lp.numRows);
  channel.value(lp.numCols);
  channel.vector(lp.colStart);
  channel.vector(lp.rowIndex);
  channel.vector(lp.value);
  channel.vector(lp.colLower);
  channel.vector(lp.colUpper);
  channel.vector(lp.cost);
  channel.vector(lp.rowLower);
  channel.vector(lp.rowUpper);
  channel.value(lp.objOffset);
  channel.value(lp.maximize);
  channel.vector(lp.isInteger);
  channel.texts(lp.colNames);
  channel.texts(lp.rowNames);
}

[[noreturn]] void readInChild(const std::string& path, int fd) {
  limitReaderCpuTime();
  PipeWriter out(fd);
  try {
    LinearProgram lp = readMpsFileInProcess(path);
    out.value('P');
    transferProgram(out, lp);
  } catch (const std::exception& e) {
    out.value('E');
    out.text(e.what());
  } catch (...) {
    out.value('E');
    out.text(path + ": cannot read file");
  }
  ::close(fd);
  _exit(0);
}

}  // namespace

void restoreDefaultCrashSignals() {
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, SIG_DFL);
}

void limitReaderCpuTime() {
  rlim_t wanted = 600;
  if (const char* text = std::getenv("PRESOLVE_MPS_READ_SECONDS")) {
    const long seconds = std::strtol(text, nullptr, 10);
    if (seconds > 0) wanted = static_cast<rlim_t>(seconds);
  }
  struct rlimit limit;
  if (::getrlimit(RLIMIT_CPU, &limit) == 0) {
    if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max) limit.rlim_cur = wanted;
    ::setrlimit(RLIMIT_CPU, &limit);
  }
}

LinearProgram readMpsFile(const std::string& path) {
  int fds[2];
  if (::pipe(fds) != 0) return readMpsFileInProcess(path);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return readMpsFileInProcess(path);
  }
  if (child == 0) {
    ::close(fds[0]);
    restoreDefaultCrashSignals();
    readInChild(path, fds[1]);
  }
  ::close(fds[1]);
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got > 0) {
      data.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status) || data.empty())
    throw std::runtime_error(path + ": not a valid MPS file: the MPS reader failed on it" +
                             (WIFSIGNALED(status)
                                  ? " (signal " + std::to_string(WTERMSIG(status)) + ")"
                                  : std::string()));
  BufferReader in(data);
  char kind = 0;
  try {
    in.value(kind);
    if (kind == 'E') {
      std::string message;
      in.text(message);
      throw std::runtime_error(message);
    }
    LinearProgram lp;
    transferProgram(in, lp);
    return lp;
  } catch (const std::runtime_error&) {
    if (kind == 'E') throw;
    throw std::runtime_error(path + ": not a valid MPS file: the MPS reader failed on it");
  }
}

namespace {

// The shortest text that reads back to the same double (std::to_chars);
// infinite values as the largest double, the reader's infinity.
std::string numberText(double value) {
  if (value == kInfinity) value = COIN_DBL_MAX;
  if (value == -kInfinity) value = -COIN_DBL_MAX;
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A name as free-format MPS can carry it: non-empty, without blanks.
std::string checkedName(const std::string& name, const char* kind, int index,
                        const std::string& path) {
  const bool fits = !name.empty() && name.size() <= kLongestWord &&
                    std::none_of(name.begin(), name.end(), [](char c) {
                      return std::isspace(static_cast<unsigned char>(c)) != 0;
                    });
  if (!fits)
    throw std::runtime_error(path + ": cannot write MPS file: the name of " + kind + " " +
                             std::to_string(index) + " (\"" + name.substr(0, 40) +
                             "\") is empty, too long or holds blanks");
  return name;
}

// How a row with finite lower < upper is written: as a G row (right-hand
// side lower, the reader takes upper = lower + |R|) or an L row (right-hand
// side upper, lower = upper - |R|), with a range R for which the reader's
// sum gives the other bound exactly where one exists; the bound with the
// larger magnitude is the sum, since it absorbs the rounding.
struct RangedRow {
  bool greater;
  double rhs, range;
};

RangedRow rangedRow(double lower, double upper) {
  auto search = [](double base, double target, double sign) {
    // |R| with base + sign * |R| == target, if one is near.
    double range = std::fabs(target - base);
    for (int step = 0; step < 8 && base + sign * range != target; ++step)
      range = std::nextafter(range, (base + sign * range < target) == (sign > 0) ? HUGE_VAL : 0.0);
    return base + sign * range == target ? range : -1.0;
  };
  const bool preferGreater = std::fabs(lower) <= std::fabs(upper);
  for (const bool greater : {preferGreater, !preferGreater}) {
    const double range = greater ? search(lower, upper, 1.0) : search(upper, lower, -1.0);
    if (range >= 0.0) return {greater, greater ? lower : upper, range};
  }
  return {preferGreater, preferGreater ? lower : upper, upper - lower};
}

}  // namespace

// Free-format MPS with the shortest round-trip numbers.  Rows: E for
// lower == upper, G or L with RANGES when both bounds are finite, G for a
// finite lower bound only, L for only an upper bound or none (right-hand side
// the largest double).  Bounds: FR, MI, LO, UP, FX as
// needed, both bounds for integer columns.
void writeMpsFile(const LinearProgram& lp, const std::string& path) {
  validateLinearProgram(lp);
  std::ostringstream out;
  const double sense = lp.maximize ? -1.0 : 1.0;
  std::vector<std::string> colNames(lp.numCols), rowNames(lp.numRows);
  for (int j = 0; j < lp.numCols; ++j) colNames[j] = checkedName(lp.colName(j), "column", j, path);
  for (int r = 0; r < lp.numRows; ++r) rowNames[r] = checkedName(lp.rowName(r), "row", r, path);
  std::string objective = "OBJ";
  while (std::find(rowNames.begin(), rowNames.end(), objective) != rowNames.end()) objective += "_";
  const std::string problem =
      lp.name.empty() || lp.name.size() > kLongestProblemName ? "PROBLEM" : lp.name;
  // FREE after the name makes CoinMpsIO read free format at once, instead
  // of trying fixed format first.
  out << "NAME " << problem << " FREE\n";
  if (lp.maximize) out << "OBJSENSE\n    MAX\n";
  out << "ROWS\n N  " << objective << "\n";
  for (int r = 0; r < lp.numRows; ++r) {
    const double lo = lp.rowLower[r], up = lp.rowUpper[r];
    // A free row is an L row with an infinite right-hand side: CoinMpsIO
    // drops every N row but the objective.
    const bool ranged = lo != up && lo > -kInfinity && up < kInfinity;
    const char* type = lo == up          ? "E"
                       : ranged          ? (rangedRow(lo, up).greater ? "G" : "L")
                       : lo > -kInfinity ? "G"
                                         : "L";
    out << ' ' << type << "  " << rowNames[r] << "\n";
  }
  out << "COLUMNS\n";
  bool inIntegers = false;
  int markers = 0;
  for (int j = 0; j < lp.numCols; ++j) {
    const bool integer = !lp.isInteger.empty() && lp.isInteger[j] != 0;
    if (integer != inIntegers) {
      out << "    MARKER" << markers++ << " 'MARKER' " << (integer ? "'INTORG'" : "'INTEND'")
          << "\n";
      inIntegers = integer;
    }
    // The cost first, also when zero, so that every column appears.
    out << "    " << colNames[j] << ' ' << objective << ' ' << numberText(sense * lp.cost[j])
        << "\n";
    for (int k = lp.colStart[j]; k < lp.colStart[j + 1]; ++k)
      out << "    " << colNames[j] << ' ' << rowNames[lp.rowIndex[k]] << ' '
          << numberText(lp.value[k]) << "\n";
  }
  if (inIntegers) out << "    MARKER" << markers << " 'MARKER' 'INTEND'\n";
  out << "RHS\n";
  if (lp.objOffset != 0.0 || std::signbit(lp.objOffset))
    out << "    RHS " << objective << ' ' << numberText(-sense * lp.objOffset) << "\n";
  for (int r = 0; r < lp.numRows; ++r) {
    const double lo = lp.rowLower[r], up = lp.rowUpper[r];
    const bool ranged = lo != up && lo > -kInfinity && up < kInfinity;
    const double rhs = ranged ? rangedRow(lo, up).rhs : lo > -kInfinity ? lo : up;
    if (rhs != 0.0 || std::signbit(rhs))
      out << "    RHS " << rowNames[r] << ' ' << numberText(rhs) << "\n";
  }
  bool rangesWritten = false;
  for (int r = 0; r < lp.numRows; ++r) {
    const double lo = lp.rowLower[r], up = lp.rowUpper[r];
    if (lo == up || lo == -kInfinity || up == kInfinity) continue;
    if (!rangesWritten) out << "RANGES\n";
    rangesWritten = true;
    out << "    RNG " << rowNames[r] << ' ' << numberText(rangedRow(lo, up).range) << "\n";
  }
  bool boundsWritten = false;
  auto bound = [&](const char* type, int j, const double* value) {
    if (!boundsWritten) out << "BOUNDS\n";
    boundsWritten = true;
    out << ' ' << type << " BND " << colNames[j];
    if (value != nullptr) out << ' ' << numberText(*value);
    out << "\n";
  };
  for (int j = 0; j < lp.numCols; ++j) {
    const double lo = lp.colLower[j], up = lp.colUpper[j];
    const bool integer = !lp.isInteger.empty() && lp.isInteger[j] != 0;
    if (lo == up) {
      bound("FX", j, &lo);
    } else if (lo == -kInfinity && up == kInfinity) {
      bound("FR", j, nullptr);
    } else {
      if (lo == -kInfinity)
        bound("MI", j, nullptr);
      else if (lo != 0.0 || std::signbit(lo) || integer)
        bound("LO", j, &lo);
      if (up < kInfinity)
        bound("UP", j, &up);
      else if (integer)
        bound("PL", j, nullptr);
    }
  }
  out << "ENDATA\n";
  const std::string text = out.str();
  if (path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0) {
    gzFile file = gzopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error(path + ": cannot write MPS file");
    const bool written =
        text.empty() || gzwrite(file, text.data(), static_cast<unsigned>(text.size())) ==
                            static_cast<int>(text.size());
    if (gzclose(file) != Z_OK || !written)
      throw std::runtime_error(path + ": cannot write MPS file");
    return;
  }
  std::ofstream file(path, std::ios::trunc);
  file << text;
  file.close();
  if (!file) throw std::runtime_error(path + ": cannot write MPS file");
}

}  // namespace presolve::toolkit
