// Readers and writers of solution and basis files of other solvers.
#include "tools/toolkit/solution_io.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace presolve::toolkit {
namespace {

// Converts LP solutions and bases between text files and LpSolution, indexed by the names or
// counts of a SolutionModel. Reading loads the whole file, picks the format from its first
// significant line and hands the text to one reader; each reader walks it through Lines, which
// adds file and line to every error. Named items go through NameMatch, while GLPK items go by
// ordinal. Duals are multiplied by -1 for a maximisation on both reading and writing, so the two
// directions undo each other. Basis files take a separate path with the same helpers. Problems in
// the input are thrown as exceptions, not returned.
std::string slurpFile(const std::string& path, const char* what) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error(path + ": cannot open the " + what);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void spillFile(const std::string& path, const std::string& text, const char* what) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  // Closing before the test flushes the buffer, so an error that shows up only at the last write,
  // such as a full disk, still makes the stream fail and is reported.
  file.close();
  if (!file) throw std::runtime_error(path + ": cannot write the " + what);
}

// Splits on any whitespace, so column alignment and tabs in a file do not matter. A blank line
// gives an empty vector, which callers test before they touch w[0].
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::string lowerCase(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold for bytes above 127.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Lines of a file with their numbers; carriage returns dropped.
class Lines {
 public:
  // Splits the whole text up front. lines_ does not change after this, so the references that
  // peek() and next() return stay valid as long as the object lives.
  Lines(const std::string& text, const std::string& where) : where_(where) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
  }
  bool done() const { return pos_ >= lines_.size(); }
  // The next line without taking it; empty at the end of the file.
  const std::string& peek() const {
    // A static string gives peek() something to return a reference to when no line is left.
    static const std::string none;
    return done() ? none : lines_[pos_];
  }
  // Takes one line, and treats running out as an error. Loops that may stop at the end of the file
  // test done() first; inside a block the end is a truncated file.
  const std::string& next() {
    if (done()) fail("the file ends early");
    return lines_[pos_++];
  }
  // Skips blank lines.
  void skipBlank() {
    while (!done() && words(lines_[pos_]).empty()) ++pos_;
  }
  size_t lineNumber() const { return pos_; }  // of the line last returned
  // pos_ is the index of the next line, which equals the 1-based number of the line last taken:
  // after the first next() it is 1. An error about a line must therefore be raised before another
  // line is taken.
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(where_ + ":" + std::to_string(pos_) + ": " + what);
  }
  double number(const std::string& text) const {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // strtod stops at the first character it cannot use, so '12x' leaves end at 'x' and is
    // refused. Empty text would leave end at the terminator and pass as 0, hence its own test.
    // Infinities are accepted, NaN is not.
    if (text.empty() || *end != '\0' || std::isnan(v)) fail("'" + text + "' is not a number");
    return v;
  }
  long integer(const std::string& text) const {
    long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed, so '3.0' and '3x' fail. A value too large for long sets
    // r.ec and gets the same message. from_chars also takes no leading plus sign.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
      fail("'" + text + "' is not an integer");
    return v;
  }

 private:
  std::vector<std::string> lines_;
  size_t pos_ = 0;
  std::string where_;
};

// Name -> index, refusing unknown, repeated and missing names.
class NameMatch {
 public:
  NameMatch(const std::vector<std::string>& names, const char* kind) : names_(names), kind_(kind) {
    // emplace keeps the first index when the model repeats a name. The later index can then never
    // be marked as seen, so requireAll() refuses such a model.
    for (size_t k = 0; k < names.size(); ++k) index_.emplace(names[k], static_cast<int>(k));
  }
  // Also gives seen_ its size, so it has to run before the first find() or requireAll().
  void reset() { seen_.assign(names_.size(), 0); }
  int find(const Lines& lines, const std::string& name) {
    const auto it = index_.find(name);
    if (it == index_.end())
      lines.fail(std::string("unknown ") + kind_ + " " + name +
                 " (the solution is not one of this model)");
    if (seen_[it->second]) lines.fail(std::string(kind_) + " " + name + " given twice");
    seen_[it->second] = 1;
    return it->second;
  }
  // Reports the first missing name in model order, at the line reached so far.
  void requireAll(const Lines& lines) const {
    for (size_t k = 0; k < names_.size(); ++k)
      if (!seen_[k])
        lines.fail(std::string(kind_) + " " + names_[k] +
                   " of the model is missing (the solution is not one of this model)");
  }

 private:
  // Held by reference, so the model's name vector must outlive this object.
  const std::vector<std::string>& names_;
  const char* kind_;
  std::unordered_map<std::string, int> index_;
  std::vector<char> seen_;
};

// The infinities are written as words that strtod in Lines::number() accepts. Other values use
// to_chars without a precision, which gives the shortest text that reads back as the same double:
// 0.1 becomes '0.1', not a string of 17 digits. The longest such text is well under 64 characters.
std::string numberText(double v) {
  if (v == kInfinity) return "inf";
  if (v == -kInfinity) return "-inf";
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

// Gives every value vector its model size, filled with zeros, so readers can store by index in any
// order. The basis vectors are left alone, because an empty basis means that the file had none.
void sizeSolution(LpSolution& s, const SolutionModel& m) {
  s.colValue.assign(m.colNames.size(), 0.0);
  s.reducedCost.assign(m.colNames.size(), 0.0);
  s.rowActivity.assign(m.rowNames.size(), 0.0);
  s.rowDual.assign(m.rowNames.size(), 0.0);
}

// The side a nonbasic item sits at: 'l' lower, 'u' upper, 's' fixed, 'f'
// free; from its bounds, then the sign of its (minimisation) dual, then the
// nearer bound.
char nonbasicSide(double lo, double up, double value, double dual) {
  // Tested first, so that a fixed item is 's' whatever the sign of its dual.
  if (lo == up) return 's';
  const bool hasLo = lo > -kInfinity, hasUp = up < kInfinity;
  if (!hasLo && !hasUp) return 'f';
  if (!hasLo) return 'u';
  if (!hasUp) return 'l';
  // In a minimisation a positive dual means that raising the item would cost, so it rests at its
  // lower bound. With bounds 0 and 10 and value 4, a dual of -2 gives 'u' although 0 is nearer.
  if (dual > 0) return 'l';
  if (dual < 0) return 'u';
  // Reached with two finite, different bounds and a zero dual. For bounds 0 and 10, value 4 is 4
  // from the lower and 6 from the upper bound, giving 'l'; a tie such as 5 also gives 'l'.
  return std::fabs(value - lo) <= std::fabs(up - value) ? 'l' : 'u';
}

// ---- HiGHS ----

// One "# Columns N" / "# Rows M" block of name-value pairs.
void readHighsBlock(Lines& lines, const char* header, NameMatch& match, std::vector<double>* values,
                    std::vector<char>* basic) {
  lines.skipBlank();
  const std::vector<std::string> head = words(lines.next());
  if (head.size() != 3 || head[0] != "#" || head[1] != header)
    lines.fail(std::string("expected '# ") + header + " N'");
  const long count = lines.integer(head[2]);
  // The same NameMatch is used again for the primal, dual and basis blocks, so the names seen in
  // an earlier block must be forgotten here.
  match.reset();
  // The count in the header sets how many lines are read. It is not compared with the model: too
  // small a count is caught by requireAll(), too large a one by the repeated or unknown name or
  // the malformed line that follows.
  for (long k = 0; k < count; ++k) {
    const std::vector<std::string> w = words(lines.next());
    if (w.size() != 2) lines.fail("expected a name and a value");
    const int index = match.find(lines, w[0]);
    if (values != nullptr) (*values)[index] = lines.number(w[1]);
    if (basic != nullptr) {
      // HiGHS's basis statuses: 0 lower, 1 basic, 2 upper, 3 zero, 4 nonbasic.
      const long code = lines.integer(w[1]);
      if (code < 0 || code > 4)
        lines.fail("basis status " + w[1] + " is not one of HiGHS's (0 to 4)");
      (*basic)[index] = code == 1 ? 1 : 0;
    }
  }
  match.requireAll(lines);
}

// Looks for section headings and lets each section consume its own lines, so the loop sees only
// headings and blanks between sections. Sections may come in any order, and a section marked None
// leaves its flag false.
SolutionRead readHighs(const std::string& text, const std::string& where,
                       const SolutionModel& model) {
  SolutionRead out;
  out.format = SolutionFormat::Highs;
  sizeSolution(out.solution, model);
  Lines lines(text, where);
  NameMatch cols(model.colNames, "column"), rows(model.rowNames, "row");
  // Duals in the file follow the file's sense and those in LpSolution the minimisation form. For a
  // maximisation a file dual of 3 is stored as -3; values and the objective are not changed.
  const double sense = model.maximize ? -1.0 : 1.0;
  std::vector<double> colDual(model.colNames.size(), 0.0), rowDual(model.rowNames.size(), 0.0);
  while (!lines.done()) {
    const std::string line = lines.next();
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    if (w.size() == 2 && w[0] == "Model" && w[1] == "status") {
      lines.skipBlank();
      // Keeps the whole line, since a status may have several words.
      out.status = lines.next();
    } else if (line.rfind("# Primal solution values", 0) == 0) {
      lines.skipBlank();
      if (words(lines.next()) == std::vector<std::string>{"None"}) continue;
      lines.skipBlank();
      // Only peeked at, because the objective line is optional: if the next line is already '#
      // Columns N', it must stay for readHighsBlock().
      const std::vector<std::string> obj = words(lines.peek());
      if (obj.size() == 2 && obj[0] == "Objective") {
        lines.next();
        out.hasObjective = true;
        out.objective = lines.number(obj[1]);
      }
      readHighsBlock(lines, "Columns", cols, &out.solution.colValue, nullptr);
      readHighsBlock(lines, "Rows", rows, &out.solution.rowActivity, nullptr);
      out.hasPrimal = true;
    } else if (line.rfind("# Dual solution values", 0) == 0) {
      lines.skipBlank();
      if (words(lines.next()) == std::vector<std::string>{"None"}) continue;
      readHighsBlock(lines, "Columns", cols, &colDual, nullptr);
      readHighsBlock(lines, "Rows", rows, &rowDual, nullptr);
      for (size_t j = 0; j < colDual.size(); ++j) out.solution.reducedCost[j] = sense * colDual[j];
      for (size_t r = 0; r < rowDual.size(); ++r) out.solution.rowDual[r] = sense * rowDual[r];
      out.hasDuals = true;
    } else if (line.rfind("# Basis", 0) == 0) {
      lines.skipBlank();
      lines.next();  // HiGHS_basis_file vN
      lines.skipBlank();
      // Anything but Valid leaves colBasic and rowBasic empty and hasBasis false. They are sized
      // only after this test, and before the blocks store into them by index.
      if (words(lines.next()) != std::vector<std::string>{"Valid"}) continue;
      out.solution.colBasic.assign(model.colNames.size(), 0);
      out.solution.rowBasic.assign(model.rowNames.size(), 0);
      readHighsBlock(lines, "Columns", cols, nullptr, &out.solution.colBasic);
      readHighsBlock(lines, "Rows", rows, nullptr, &out.solution.rowBasic);
      out.hasBasis = true;
    } else if (w[0] == "#") {
      continue;  // a section of a later HiGHS this reader does not need
    } else {
      lines.fail("unexpected line in a HiGHS solution file: " + line);
    }
  }
  // HiGHS writes no values for a model without rows and columns (status
  // Empty): the empty solution is the whole answer.
  if (!out.hasPrimal && !model.colNames.empty())
    lines.fail("the HiGHS solution file holds no primal solution");
  // Reached with a primal section read, or for a model without columns. In the second case the row
  // activities may still be the zeros from sizeSolution().
  out.hasPrimal = true;
  return out;
}

// Produces the sections in the layout that readHighs() expects. The objective is written as given,
// since it is already in the model's sense, while duals are turned back from the minimisation form
// with the same factor the reader uses.
std::string writeHighs(const SolutionModel& model, const LpSolution& s, double objective,
                       bool withDuals, bool withBasis, const std::string& status) {
  std::ostringstream out;
  const double sense = model.maximize ? -1.0 : 1.0;
  out << "Model status\n" << (status.empty() ? "Optimal" : status) << "\n\n";
  out << "# Primal solution values\nFeasible\nObjective " << numberText(objective) << "\n";
  out << "# Columns " << model.colNames.size() << "\n";
  for (size_t j = 0; j < model.colNames.size(); ++j)
    out << model.colNames[j] << ' ' << numberText(s.colValue[j]) << "\n";
  out << "# Rows " << model.rowNames.size() << "\n";
  for (size_t r = 0; r < model.rowNames.size(); ++r)
    out << model.rowNames[r] << ' ' << numberText(s.rowActivity[r]) << "\n";
  out << "\n# Dual solution values\n";
  if (withDuals) {
    out << "Feasible\n# Columns " << model.colNames.size() << "\n";
    for (size_t j = 0; j < model.colNames.size(); ++j)
      out << model.colNames[j] << ' ' << numberText(sense * s.reducedCost[j]) << "\n";
    out << "# Rows " << model.rowNames.size() << "\n";
    for (size_t r = 0; r < model.rowNames.size(); ++r)
      out << model.rowNames[r] << ' ' << numberText(sense * s.rowDual[r]) << "\n";
  } else {
    out << "None\n";
  }
  out << "\n# Basis\nHiGHS_basis_file v2\n";
  // An LpSolution without a basis has empty vectors, so a size mismatch turns into a None section
  // instead of indexing past their end.
  const bool basis = withBasis && s.colBasic.size() == model.colNames.size() &&
                     s.rowBasic.size() == model.rowNames.size();
  if (!basis) {
    out << "None\n";
    return out.str();
  }
  // HiGHS's codes: 0 at lower, 1 basic, 2 at upper, 3 free at zero.
  auto code = [](bool basic, char side) {
    if (basic) return 1;
    // HiGHS has no separate code for a fixed item here: both 's' and 'l' become 0.
    return side == 'u' ? 2 : side == 'f' ? 3 : 0;
  };
  out << "Valid\n# Columns " << model.colNames.size() << "\n";
  for (size_t j = 0; j < model.colNames.size(); ++j)
    out << model.colNames[j] << ' '
        << code(s.colBasic[j] != 0,
                nonbasicSide(model.colLower[j], model.colUpper[j], s.colValue[j], s.reducedCost[j]))
        << "\n";
  out << "# Rows " << model.rowNames.size() << "\n";
  for (size_t r = 0; r < model.rowNames.size(); ++r)
    out << model.rowNames[r] << ' '
        << code(s.rowBasic[r] != 0,
                nonbasicSide(model.rowLower[r], model.rowUpper[r], s.rowActivity[r], s.rowDual[r]))
        << "\n";
  return out.str();
}

// ---- GLPK ----

SolutionRead readGlpk(const std::string& text, const std::string& where,
                      const SolutionModel& model) {
  SolutionRead out;
  out.format = SolutionFormat::Glpk;
  sizeSolution(out.solution, model);
  Lines lines(text, where);
  const double sense = model.maximize ? -1.0 : 1.0;
  const long m = static_cast<long>(model.rowNames.size());
  const long n = static_cast<long>(model.colNames.size());
  std::string kind;
  std::vector<char> rowSeen(model.rowNames.size(), 0), colSeen(model.colNames.size(), 0);
  bool ended = false;
  while (!lines.done()) {
    const std::vector<std::string> w = words(lines.next());
    // Blank lines and comments are skipped before the test for the end mark, so they may also
    // follow 'e o f'.
    if (w.empty() || w[0] == "c") continue;
    if (ended) lines.fail("text after 'e o f'");
    if (w[0] == "s") {
      if (!kind.empty()) lines.fail("a second solution line");
      if (w.size() < 2) lines.fail("expected 's bas|ipt|mip ...'");
      kind = w[1];
      const size_t expected = kind == "bas" ? 7 : 6;
      if ((kind != "bas" && kind != "ipt" && kind != "mip") || w.size() != expected)
        lines.fail(
            "expected 's bas M N PST DST OBJ', 's ipt M N STATUS OBJ' or 's mip M N "
            "STATUS OBJ'");
      const long fileRows = lines.integer(w[2]), fileCols = lines.integer(w[3]);
      if (fileRows != m || fileCols != n)
        lines.fail("the solution has " + std::to_string(fileRows) + " rows and " +
                   std::to_string(fileCols) + " columns, the model " + std::to_string(m) + " and " +
                   std::to_string(n) + " (the solution is not one of this model)");
      // The two letters are joined with a blank, as in 'f f', the form that statusIsOptimal() and
      // glpkBasicStatus() compare against.
      out.status = kind == "bas" ? w[4] + " " + w[5] : w[4];
      out.hasObjective = true;
      out.objective = lines.number(w.back());
      out.hasPrimal = true;
      out.hasDuals = kind != "mip";
      out.hasBasis = kind == "bas";
      if (out.hasBasis) {
        out.solution.colBasic.assign(model.colNames.size(), 0);
        out.solution.rowBasic.assign(model.rowNames.size(), 0);
      }
    } else if (w[0] == "i" || w[0] == "j") {
      if (kind.empty()) lines.fail("a value line before the 's' line");
      const bool row = w[0] == "i";
      // Counted with the tag and the ordinal: bas adds status, value and dual (5), ipt value and
      // dual (4), mip the value alone (3).
      const size_t expected = kind == "bas" ? 5 : kind == "ipt" ? 4 : 3;
      if (w.size() != expected) lines.fail("expected " + std::to_string(expected) + " fields");
      const long ord = lines.integer(w[1]);
      // Must come before any use of ord - 1 as an index. With 3 rows, ordinals 1 to 3 map to
      // indices 0 to 2.
      if (ord < 1 || ord > (row ? m : n)) lines.fail("row or column number out of range");
      std::vector<char>& seen = row ? rowSeen : colSeen;
      if (seen[ord - 1]) lines.fail((row ? "row " : "column ") + w[1] + " given twice");
      seen[ord - 1] = 1;
      // f steps over the fields that are present. In a maximisation, 'j 2 l 0 -3' of a basic
      // solution has its status at 2, value 0 at 3 and dual -3 at 4, so reducedCost[1] becomes 3.
      size_t f = 2;
      if (kind == "bas") {
        const std::string& st = w[f++];
        if (st != "b" && st != "l" && st != "u" && st != "f" && st != "s")
          lines.fail("unknown status '" + st + "'");
        (row ? out.solution.rowBasic : out.solution.colBasic)[ord - 1] = st == "b" ? 1 : 0;
      }
      const double prim = lines.number(w[f++]);
      // Only a mip line has no field left here, and its dual stays 0.
      const double dual = f < w.size() ? sense * lines.number(w[f]) : 0.0;
      if (row) {
        out.solution.rowActivity[ord - 1] = prim;
        out.solution.rowDual[ord - 1] = dual;
      } else {
        out.solution.colValue[ord - 1] = prim;
        out.solution.reducedCost[ord - 1] = dual;
      }
    } else if (w.size() == 3 && w[0] == "e" && w[1] == "o" && w[2] == "f") {
      ended = true;
    } else {
      lines.fail("unexpected line in a GLPK solution file");
    }
  }
  if (kind.empty()) lines.fail("no 's' line: not a GLPK solution file");
  // The end mark is required, so a file cut off after its last value line is still noticed.
  if (!ended) lines.fail("the file ends before 'e o f'");
  for (long r = 0; r < m; ++r)
    if (!rowSeen[r])
      lines.fail("row " + std::to_string(r + 1) + " (" + model.rowNames[r] +
                 ") of the model is missing");
  for (long j = 0; j < n; ++j)
    if (!colSeen[j])
      lines.fail("column " + std::to_string(j + 1) + " (" + model.colNames[j] +
                 ") of the model is missing");
  return out;
}

// GLPK's status letters for the 's' line: the ones read back where they fit
// the kind of solution written, else those of an optimum.
bool glpkLetters(const std::string& text, const char* allowed) {
  // find_first_not_of() finds nothing in an empty text either, so emptiness is ruled out
  // separately.
  return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

// Two letters that came from a GLPK basic solution pass unchanged. The single words 'o' and
// 'Optimal' (in any case) become 'f f', and another single word becomes 'u u', so that it does not
// read back as optimal.
std::string glpkBasicStatus(const std::string& status) {
  const std::vector<std::string> w = words(status);
  if (w.size() == 2 && w[0].size() == 1 && w[1].size() == 1 && glpkLetters(w[0], "ufin") &&
      glpkLetters(w[1], "ufin"))
    return w[0] + " " + w[1];
  if (w.size() == 1 && w[0] != "o" && lowerCase(w[0]) != "optimal") return "u u";
  return "f f";
}

std::string glpkPointStatus(const std::string& status, bool mip) {
  const std::vector<std::string> w = words(status);
  // The permitted letters differ by kind: 'f' is accepted for a mip solution only and 'i' for an
  // interior point only. A letter that does not fit goes on to the rules below.
  if (w.size() == 1 && w[0].size() == 1 && glpkLetters(w[0], mip ? "uofn" : "uoin")) return w[0];
  // An empty status, a basic 'f f' and the word 'Optimal' all count as an optimum and become 'o'.
  // Everything else ends as 'u'.
  if (w.empty() || (w.size() == 2 && w[0] == "f" && w[1] == "f") ||
      (w.size() == 1 && lowerCase(w[0]) == "optimal"))
    return "o";
  return "u";
}

// The kind written follows from what is at hand: bas with duals and a basis, ipt with duals only,
// mip with neither. Reading the file back therefore sets hasDuals and hasBasis to match.
std::string writeGlpk(const SolutionModel& model, const LpSolution& s, double objective,
                      bool withDuals, bool withBasis, const std::string& status) {
  std::ostringstream out;
  const double sense = model.maximize ? -1.0 : 1.0;
  const size_t m = model.rowNames.size(), n = model.colNames.size();
  // Duals are required too, because each line of a bas solution has a dual field that the reader
  // insists on.
  const bool basis = withBasis && withDuals && s.colBasic.size() == n && s.rowBasic.size() == m;
  out << "c Rows:       " << m << "\nc Columns:    " << n
      << "\nc Objective:  " << numberText(objective)
      << (model.maximize ? " (MAXimum)" : " (MINimum)") << "\nc\n";
  // The solver's status goes through: a solution that was not optimal must
  // not come back marked as one.
  if (basis)
    out << "s bas " << m << ' ' << n << ' ' << glpkBasicStatus(status) << ' '
        << numberText(objective) << "\n";
  else
    out << "s " << (withDuals ? "ipt " : "mip ") << m << ' ' << n << ' '
        << glpkPointStatus(status, !withDuals) << ' ' << numberText(objective) << "\n";
  // Writes one row or column line with exactly the fields its kind calls for. The side is worked
  // out from the dual in minimisation form; only the printed dual is turned to the model's sense.
  auto item = [&](const char* tag, size_t k, bool basic, double lo, double up, double value,
                  double dual) {
    out << tag << ' ' << k + 1;
    if (basis) out << ' ' << (basic ? 'b' : nonbasicSide(lo, up, value, dual));
    out << ' ' << numberText(value);
    if (withDuals) out << ' ' << numberText(sense * dual);
    out << "\n";
  };
  for (size_t r = 0; r < m; ++r)
    item("i", r, basis && s.rowBasic[r] != 0, model.rowLower[r], model.rowUpper[r],
         s.rowActivity[r], s.rowDual[r]);
  for (size_t j = 0; j < n; ++j)
    item("j", j, basis && s.colBasic[j] != 0, model.colLower[j], model.colUpper[j], s.colValue[j],
         s.reducedCost[j]);
  out << "e o f\n";
  return out.str();
}

// ---- name value ----

bool isObjectiveWord(const std::string& word) {
  std::string w = lowerCase(word);
  while (!w.empty() && (w.back() == ':' || w.back() == '=')) w.pop_back();
  return w == "objective" || w == "obj" || w == "objval" || w == "objective_value";
}

// Only columns are given in this format, so row activities and duals stay at zero. Each column
// must appear exactly once, in any order, and the objective is optional; if it is given more than
// once, the last one counts.
SolutionRead readNameValue(const std::string& text, const std::string& where,
                           const SolutionModel& model) {
  SolutionRead out;
  out.format = SolutionFormat::NameValue;
  sizeSolution(out.solution, model);
  Lines lines(text, where);
  NameMatch cols(model.colNames, "column");
  cols.reset();
  // A plain set of column names to ask whether a word is a column. NameMatch::find() cannot be
  // used for that, because it throws on an unknown name and marks a known one as seen.
  std::unordered_map<std::string, int> known;
  for (size_t j = 0; j < model.colNames.size(); ++j) known.emplace(model.colNames[j], 0);
  while (!lines.done()) {
    std::vector<std::string> w = words(lines.next());
    if (w.empty()) continue;
    // "# Objective value = 12.5" (a comment some solvers write) or
    // "objective 12.5" / "Objective: 12.5".
    if (w[0][0] == '#') {
      // The word after the hash may be attached or separate. '# Objective value = 12.5' has a lone
      // hash, so its second word is tested and the last word gives 12.5; '#objective = 12.5' is
      // tested without its first character.
      if (w.size() >= 3 && isObjectiveWord(w[0].size() > 1 ? w[0].substr(1) : w[1])) {
        char* end = nullptr;
        const double v = std::strtod(w.back().c_str(), &end);
        // A comment that gives no number (or NaN) is only a comment.
        if (*end == '\0' && !w.back().empty() && !std::isnan(v)) {
          out.hasObjective = true;
          out.objective = v;
        }
      }
      continue;
    }
    // The column names take precedence: if the model has a column called 'obj', the line 'obj 3'
    // is its value and not the objective.
    if (known.count(w[0]) == 0 && isObjectiveWord(w[0]) && w.size() >= 2) {
      out.hasObjective = true;
      out.objective = lines.number(w.back());
      continue;
    }
    if (w.size() != 2) lines.fail("expected 'name value'");
    out.solution.colValue[cols.find(lines, w[0])] = lines.number(w[1]);
  }
  cols.requireAll(lines);
  out.hasPrimal = true;
  return out;
}

// Rows, duals, basis and status have no place in this format and are dropped.
std::string writeNameValue(const SolutionModel& model, const LpSolution& s, double objective) {
  std::ostringstream out;
  out << "objective " << numberText(objective) << "\n";
  for (size_t j = 0; j < model.colNames.size(); ++j)
    out << model.colNames[j] << ' ' << numberText(s.colValue[j]) << "\n";
  return out.str();
}

}  // namespace

const char* solutionFormatName(SolutionFormat format) {
  switch (format) {
    case SolutionFormat::Highs:
      return "HiGHS";
    case SolutionFormat::Glpk:
      return "GLPK";
    case SolutionFormat::NameValue:
      return "name value";
  }
  return "unknown";
}

// Compares word by word, so blanks around the status make no difference. An empty status counts as
// optimal for every format.
bool statusIsOptimal(SolutionFormat format, const std::string& status) {
  const std::vector<std::string> w = words(status);
  switch (format) {
    case SolutionFormat::Highs:
      return w.empty() || w == std::vector<std::string>{"Optimal"} ||
             w == std::vector<std::string>{"Empty"};
    case SolutionFormat::Glpk:
      return w.empty() || w == std::vector<std::string>{"o"} ||
             w == std::vector<std::string>{"f", "f"};
    case SolutionFormat::NameValue:
      break;
  }
  return true;
}

// Names are collected in index order, the same order as the bounds copied below; the readers and
// writers rely on one index meaning the same item in all of these vectors.
SolutionModel solutionModelOf(const LinearProgram& lp) {
  SolutionModel m;
  for (int j = 0; j < lp.numCols; ++j) m.colNames.push_back(lp.colName(j));
  for (int r = 0; r < lp.numRows; ++r) m.rowNames.push_back(lp.rowName(r));
  m.colLower = lp.colLower;
  m.colUpper = lp.colUpper;
  m.rowLower = lp.rowLower;
  m.rowUpper = lp.rowUpper;
  m.maximize = lp.maximize;
  return m;
}

// The first line that is not blank settles the format, except that leading GLPK comments are
// passed over to reach the 's' line. Only the look of the text is judged here; the chosen reader
// does the full checking.
SolutionFormat detectSolutionFormat(const std::string& text, const std::string& where) {
  // A file of nothing but blanks: the name-value solution of a model
  // without columns (for any other it misses every column).
  if (words(text).empty()) return SolutionFormat::NameValue;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    // The HiGHS tests must precede the name-value test below, since 'Model status' has two words
    // and '# Primal solution values' starts with a hash, and either would be taken for name-value
    // text.
    if (w.size() == 2 && w[0] == "Model" && w[1] == "status") return SolutionFormat::Highs;
    if (line.rfind("# Primal solution values", 0) == 0) return SolutionFormat::Highs;
    if (w[0] == "c" || w[0] == "s") {
      // GLPK: comment lines "c ...", then "s bas|ipt|mip ...".
      if (w[0] == "s" && w.size() >= 2 && (w[1] == "bas" || w[1] == "ipt" || w[1] == "mip"))
        return SolutionFormat::Glpk;
      if (w[0] == "c") {
        while (std::getline(in, line)) {
          const std::vector<std::string> v = words(line);
          if (v.empty() || v[0] == "c") continue;
          if (v[0] == "s") return SolutionFormat::Glpk;
          break;
        }
        break;
      }
    }
    if (w[0][0] == '#' || w.size() == 2 || isObjectiveWord(w[0])) return SolutionFormat::NameValue;
    break;
  }
  throw std::runtime_error(where +
                           ": not a solution file this program reads (HiGHS --solution_file, "
                           "glpsol --write, or 'name value' lines)");
}

SolutionRead readSolution(const std::string& text, const std::string& where,
                          const SolutionModel& model) {
  switch (detectSolutionFormat(text, where)) {
    case SolutionFormat::Highs:
      return readHighs(text, where, model);
    case SolutionFormat::Glpk:
      return readGlpk(text, where, model);
    case SolutionFormat::NameValue:
      break;
  }
  return readNameValue(text, where, model);
}

SolutionRead readSolutionFile(const std::string& path, const SolutionModel& model) {
  return readSolution(slurpFile(path, "solution file"), path, model);
}

std::string writeSolution(SolutionFormat format, const SolutionModel& model,
                          const LpSolution& solution, double objective, bool withDuals,
                          bool withBasis, const std::string& status) {
  // The writers index these vectors by the model's counts, so a solution of another model has to
  // be stopped before one of them runs.
  if (solution.colValue.size() != model.colNames.size() ||
      solution.rowActivity.size() != model.rowNames.size() ||
      (withDuals && (solution.reducedCost.size() != model.colNames.size() ||
                     solution.rowDual.size() != model.rowNames.size())))
    throw std::invalid_argument("solution and model differ in size");
  switch (format) {
    case SolutionFormat::Highs:
      return writeHighs(model, solution, objective, withDuals, withBasis, status);
    case SolutionFormat::Glpk:
      return writeGlpk(model, solution, objective, withDuals, withBasis, status);
    case SolutionFormat::NameValue:
      break;
  }
  return writeNameValue(model, solution, objective);
}

void writeSolutionFile(const std::string& path, SolutionFormat format, const SolutionModel& model,
                       const LpSolution& solution, double objective, bool withDuals, bool withBasis,
                       const std::string& status) {
  // The text is complete before spillFile() opens the path, so an exception from writeSolution()
  // leaves an existing file untouched.
  spillFile(path, writeSolution(format, model, solution, objective, withDuals, withBasis, status),
            "solution file");
}

// Starts from the basis in which all rows are basic and no column is, then applies the records as
// changes. Each XU or XL makes one column basic and one row nonbasic, so the number of basic items
// stays equal to the number of rows: with 3 rows and 2 such records, 2 columns and 1 row are
// basic. Items without a record keep their start value, which is why requireAll() is not called.
void readBasis(const std::string& text, const std::string& where, const SolutionModel& model,
               std::vector<char>& colBasic, std::vector<char>& rowBasic) {
  colBasic.assign(model.colNames.size(), 0);
  rowBasic.assign(model.rowNames.size(), 1);
  Lines lines(text, where);
  NameMatch cols(model.colNames, "column"), rows(model.rowNames, "row");
  cols.reset();
  rows.reset();
  bool ended = false;
  while (!lines.done()) {
    const std::string& line = lines.next();
    const std::vector<std::string> w = words(line);
    if (w.empty() || line[0] == '*') continue;
    if (ended) lines.fail("text after ENDATA");
    // NAME must start in the first column of the line to be taken as the heading; data records are
    // usually indented.
    if (w[0] == "NAME" && line[0] != ' ') continue;
    if (w[0] == "ENDATA") {
      ended = true;
      continue;
    }
    if ((w[0] == "XU" || w[0] == "XL") && w.size() >= 3) {
      colBasic[cols.find(lines, w[1])] = 1;
      rowBasic[rows.find(lines, w[2])] = 0;
    } else if ((w[0] == "UL" || w[0] == "LL") && w.size() >= 2) {
      colBasic[cols.find(lines, w[1])] = 0;
    } else {
      lines.fail("expected an XU, XL, UL or LL record");
    }
  }
  if (!ended) lines.fail("the basis file ends before ENDATA");
}

void readBasisFile(const std::string& path, const SolutionModel& model, std::vector<char>& colBasic,
                   std::vector<char>& rowBasic) {
  readBasis(slurpFile(path, "basis file"), path, model, colBasic, rowBasic);
}

// Basic columns are paired with nonbasic rows in order (XU/XL: the row at
// its upper/lower side); nonbasic columns at their upper bound are UL.
// A basis whose count of basic items is not the number of rows cannot be
// written in this format.
std::string writeBasis(const SolutionModel& model, const LpSolution& s, const std::string& name) {
  const size_t m = model.rowNames.size(), n = model.colNames.size();
  if (s.colBasic.size() != n || s.rowBasic.size() != m)
    throw std::invalid_argument("no basis to write");
  std::vector<size_t> basicCols, nonbasicRows;
  for (size_t j = 0; j < n; ++j)
    if (s.colBasic[j]) basicCols.push_back(j);
  for (size_t r = 0; r < m; ++r)
    if (!s.rowBasic[r]) nonbasicRows.push_back(r);
  // The basic items number basicCols + m - nonbasicRows, which equals m exactly when the two lists
  // have the same length. With 3 rows, 2 basic columns and 1 nonbasic row there would be 4, and
  // one basic column would have no row to pair with.
  if (basicCols.size() != nonbasicRows.size())
    throw std::runtime_error("the basis has " +
                             std::to_string(basicCols.size() + m - nonbasicRows.size()) +
                             " basic items for " + std::to_string(m) +
                             " rows: it cannot be written as an MPS basis file");
  std::ostringstream out;
  out << "NAME          " << (name.empty() ? "BASIS" : name) << "\n";
  for (size_t k = 0; k < basicCols.size(); ++k) {
    // The pairing is by position only and says nothing about which column replaced which row;
    // readBasis() needs just the two sets.
    const size_t j = basicCols[k], r = nonbasicRows[k];
    const char side =
        nonbasicSide(model.rowLower[r], model.rowUpper[r], s.rowActivity[r], s.rowDual[r]);
    out << ' ' << (side == 'u' ? "XU" : "XL") << ' ' << model.colNames[j] << ' '
        << model.rowNames[r] << "\n";
  }
  // Nonbasic columns that are not at their upper bound get no record, because that is what the
  // format assumes for a column it does not name.
  for (size_t j = 0; j < n; ++j)
    if (!s.colBasic[j] &&
        nonbasicSide(model.colLower[j], model.colUpper[j], s.colValue[j], s.reducedCost[j]) == 'u')
      out << " UL " << model.colNames[j] << "\n";
  out << "ENDATA\n";
  return out.str();
}

void writeBasisFile(const std::string& path, const SolutionModel& model, const LpSolution& solution,
                    const std::string& name) {
  // As with solution files, the basis is turned into text first, so a basis that cannot be written
  // does not truncate an existing file.
  spillFile(path, writeBasis(model, solution, name), "basis file");
}

}  // namespace presolve::toolkit
