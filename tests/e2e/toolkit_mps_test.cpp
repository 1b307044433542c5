// MPS input and output: the bound types, RANGES, OBJSENSE and objective
// constants of hand-written files, free format, gzip, clear errors for bad
// files, a write/read round trip, and every test model read with the sizes
// Clp reports for the same file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <ClpSimplex.hpp>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/toolkit/mps_io.h"

namespace presolve::toolkit {
namespace {

// A directory for one test, removed with its contents at the end of the scope. The paths it hands
// out are valid only while the object lives.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal. The resulting path is copied into the member before the array goes out
    // of scope.
    char pattern[] = "/tmp/presolve_mps_XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string file(const std::string& name, const std::string& text) const {
    const std::string p = path_ + "/" + name;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before its path is returned. The text is written by its length, so NUL bytes inside it
    // reach the file.
    std::ofstream(p) << text;
    return p;
  }
  std::string gzFile(const std::string& name, const std::string& text) const {
    const std::string p = path_ + "/" + name;
    // Inside this class the name gzFile means the method, which hides zlib's type of the same
    // name; hence the struct behind that type is used.
    gzFile_s* out = gzopen(p.c_str(), "wb");
    gzwrite(out, text.data(), static_cast<unsigned>(text.size()));
    // Closing writes out the remaining compressed data and the gzip trailer; before that the file
    // is incomplete.
    gzclose(out);
    return p;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Every row type with RANGES of both signs, every common bound type, a
// negative upper bound, an objective constant and OBJSENSE MAX.
const char* const kFixedFormat =
    "NAME          BOUNDS\n"
    "OBJSENSE\n"
    "    MAX\n"
    "ROWS\n"
    " N  OBJ\n"
    " L  LIM1\n"
    " G  LIM2\n"
    " E  EQ1\n"
    " E  EQ2\n"
    " L  FREE1\n"
    "COLUMNS\n"
    "    XUP       OBJ             1.0   LIM1            1.0\n"
    "    XLO       OBJ             2.0   LIM2            1.0\n"
    "    XFX       EQ1             1.0   EQ2             1.0\n"
    "    XFR       OBJ            -1.0   LIM1            1.0\n"
    "    XMI       LIM2            1.0   FREE1           1.0\n"
    "    XPL       EQ1             1.0\n"
    "    XBV       OBJ             1.0   EQ2             1.0\n"
    "    XNEG      LIM1            1.0\n"
    "    XLI       OBJ             3.0   FREE1           1.0\n"
    "RHS\n"
    "    RHS       OBJ             7.5   LIM1            4.0\n"
    "    RHS       LIM2            1.0   EQ1             2.0\n"
    "    RHS       EQ2             3.0\n"
    "RANGES\n"
    "    RNG       LIM1            2.0   LIM2            3.0\n"
    "    RNG       EQ1             1.5   EQ2            -2.0\n"
    "BOUNDS\n"
    " UP BND       XUP             6.0\n"
    " LO BND       XLO            -3.0\n"
    " FX BND       XFX             1.25\n"
    " FR BND       XFR\n"
    " MI BND       XMI\n"
    " PL BND       XPL\n"
    " BV BND       XBV\n"
    " UP BND       XNEG           -2.0\n"
    " LI BND       XLI             1\n"
    " UI BND       XLI             9\n"
    "ENDATA\n";

// The expected values below follow the order of the ROWS and COLUMNS sections, so a change to the
// text above must be carried over to the indices here.
TEST(MpsRead, FixedFormatWithEveryBoundTypeRangesAndObjSense) {
  TempDir dir;
  const LinearProgram lp = readMpsFile(dir.file("bounds.mps", kFixedFormat));
  EXPECT_EQ(lp.name, "BOUNDS");
  // Five rows, not six: the N row is the objective and is kept apart.
  ASSERT_EQ(lp.numRows, 5);
  ASSERT_EQ(lp.numCols, 9);
  // The COLUMNS section has 16 entries, of which the 5 on OBJ become costs and do not count as
  // nonzeros.
  EXPECT_EQ(lp.numNonzeros(), 11);
  EXPECT_TRUE(lp.maximize);
  // Stored as minimisation: costs and constant negated; constant = -RHS.
  EXPECT_EQ(lp.cost[0], -1.0);
  EXPECT_EQ(lp.cost[1], -2.0);
  // XFR costs -1 in the maximisation, so its stored cost is 1.
  EXPECT_EQ(lp.cost[3], 1.0);
  // The right-hand side 7.5 on the objective means a constant of -7.5, which the change to
  // minimisation turns into 7.5.
  EXPECT_EQ(lp.objOffset, 7.5);
  struct Bound {
    const char* name;
    double lower, upper;
  };
  // Columns without a lower bound start at 0, as XUP shows. XNEG is the exception: an upper bound
  // of -2 on its own would leave an empty interval, so its lower bound becomes minus infinity.
  const Bound cols[] = {{"XUP", 0, 6},
                        {"XLO", -3, kInfinity},
                        {"XFX", 1.25, 1.25},
                        {"XFR", -kInfinity, kInfinity},
                        {"XMI", -kInfinity, kInfinity},
                        {"XPL", 0, kInfinity},
                        {"XBV", 0, 1},
                        {"XNEG", -kInfinity, -2},
                        {"XLI", 1, 9}};
  for (int j = 0; j < 9; ++j) {
    SCOPED_TRACE(cols[j].name);
    EXPECT_EQ(lp.colNames[j], cols[j].name);
    EXPECT_EQ(lp.colLower[j], cols[j].lower);
    EXPECT_EQ(lp.colUpper[j], cols[j].upper);
  }
  // XBV is an integer column through its BV bound and XLI through LI and UI; the file has no
  // integer markers.
  EXPECT_TRUE(lp.isInteger[6]);
  EXPECT_TRUE(lp.isInteger[8]);
  EXPECT_FALSE(lp.isInteger[0]);
  // A range on an L row sets the lower side: LIM1 has 4 - 2 = 2. On a G row it sets the upper
  // side: LIM2 has 1 + 3 = 4. On an E row the sign decides: EQ1 with 1.5 becomes [2, 3.5], EQ2
  // with -2 becomes [1, 3]. FREE1 has no right-hand side, so its upper side is 0.
  const Bound rows[] = {
      {"LIM1", 2, 4}, {"LIM2", 1, 4}, {"EQ1", 2, 3.5}, {"EQ2", 1, 3}, {"FREE1", -kInfinity, 0}};
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(rows[r].name);
    EXPECT_EQ(lp.rowNames[r], rows[r].name);
    EXPECT_EQ(lp.rowLower[r], rows[r].lower);
    EXPECT_EQ(lp.rowUpper[r], rows[r].upper);
  }
}

TEST(MpsRead, FreeFormatLongNamesAndGzip) {
  const std::string text =
      "NAME free_problem\n"
      "OBJSENSE MAXIMIZE\n"
      "ROWS\n"
      " N cost_row\n"
      " G row_with_a_long_name\n"
      "COLUMNS\n"
      " a_long_column_name cost_row 1 row_with_a_long_name 1\n"
      " b cost_row 1 row_with_a_long_name 2\n"
      "RHS\n"
      " rhs row_with_a_long_name 3\n"
      "BOUNDS\n"
      " FR bnd a_long_column_name\n"
      " LO bnd b -5\n"
      "ENDATA\n";
  TempDir dir;
  // The same text is read plain and compressed and must pass the same checks, so the reader's
  // handling of gzip cannot change the result.
  for (const std::string& path : {dir.file("free.mps", text), dir.gzFile("free.mps.gz", text)}) {
    SCOPED_TRACE(path);
    const LinearProgram lp = readMpsFile(path);
    EXPECT_EQ(lp.numRows, 1);
    ASSERT_EQ(lp.numCols, 2);
    // Here the sense stands on the OBJSENSE line itself and is spelt MAXIMIZE, unlike the two-line
    // form with MAX above.
    EXPECT_TRUE(lp.maximize);
    EXPECT_EQ(lp.colNames[0], "a_long_column_name");
    EXPECT_EQ(lp.rowNames[0], "row_with_a_long_name");
    EXPECT_EQ(lp.colLower[0], -kInfinity);
    EXPECT_EQ(lp.colLower[1], -5.0);
    EXPECT_EQ(lp.rowLower[0], 3.0);
    // Entries are stored by column, so the second value is the one of column b.
    EXPECT_EQ(lp.value[1], 2.0);
  }
}

// An array and not a pointer, because the text has NUL bytes inside: the test takes its length
// from sizeof, less the closing NUL, where a string function would stop early.
const char kReaderCrash[] =
    "NAME          FIXED\nROWS\n N  COST\n L  LIM1\n G  LIM2\n E  MYEQN\nCOLUMNS\n   "
    " MARKER                 'MARKER'                 'INTORG'\n    XONE      COST   "
    "              1   LIM1\377\377\377\377\377\377\377\016    \000\000\000\000\000"
    "\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000"
    "\000\000\000\000\000\000\000\000\000\000\000\000\000             1\n    XONE    "
    "  LIM2                 1\n    MARKER                 'MARKER'                 'I"
    "NTEND'\n    YTWO      COST                 2   LIM1                 1\n    YTWO "
    "     MYEQN               -1\n    ZTHREE    COST                -1   MYEQN       "
    "         1\nRHS\n    RHSR BND       XONE\nENDATA\n";

// Each refusal must arrive as a std::runtime_error whose text starts with the path and holds the
// expected phrase; another type of exception would fail the test.
TEST(MpsRead, BadFilesNameTheFileAndTheProblem) {
  TempDir dir;
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {dir.path() + "/missing.mps", "cannot open file"},
      {dir.file("garbage.mps", "this is not\nan MPS file\n"), "not a valid MPS file"},
      {dir.file("unknown_row.mps",
                "NAME X\nROWS\n N OBJ\n L R1\nCOLUMNS\n    X1  OBJ  1.0  R9  1.0\nENDATA\n"),
       "not a valid MPS file"},
      {dir.file("empty.mps", ""), "not a valid MPS file"},
      {dir.file("bad_number.mps",
                "NAME X\nROWS\n N OBJ\n L R1\nCOLUMNS\n    X1        OBJ       abc\nENDATA\n"),
       "Bad image at line 6"},
      {dir.gzFile("truncated.mps.gz", std::string(kFixedFormat).substr(0, 400)),
       "not a valid MPS file"},
      {dir.file("binary.mps", std::string("\x01\x02\xff\xfe\n\x00\x7f garbage", 16)),
       "not a valid MPS file"},
      {dir.path(), "cannot open file"},
      // A name long enough to overrun the reader's buffers is refused first.
      {dir.file("long_name.mps", "NAME X\nROWS\n N OBJ\n L R1\nCOLUMNS\n " + std::string(300, 'x') +
                                     " OBJ 1 R1 1\nENDATA\n"),
       "line 6: a name or number is longer than 100 characters"},
      // A misspelt section header is refused, not read as the section it
      // resembles; so is a quadratic section, whose terms would be lost.
      {dir.file("unknown_section.mps",
                "NAME X\nROWS\n N obj\n L r1\nCOLUMNZ\n    x obj 1 r1 1\nRHS\n    rhs r1 "
                "4\nENDATA\n"),
       "line 5: unknown section header COLUMNZ"},
      {dir.file("quadratic.mps",
                "NAME X\nROWS\n N obj\n L r1\nCOLUMNS\n    x obj 1 r1 1\nRHS\n    rhs r1 "
                "4\nQUADOBJ\n    x x 1\nENDATA\n"),
       "line 9: section QUADOBJ holds quadratic terms"},
      // An objective sense other than MAX or MIN, or none, is refused.
      {dir.file("objsense_word.mps",
                "NAME X\nOBJSENSE\n    MAXIMUM\nROWS\n N obj\n L r1\nCOLUMNS\n    x obj 1 "
                "r1 1\nENDATA\n"),
       "line 3: unknown objective sense MAXIMUM"},
      {dir.file("objsense_one_line.mps",
                "NAME X\nOBJSENSE UP\nROWS\n N obj\n L r1\nCOLUMNS\n    x obj 1 r1 1\nENDATA\n"),
       "line 2: unknown objective sense UP"},
      {dir.file("objsense_empty.mps",
                "NAME X\nOBJSENSE\nROWS\n N obj\n L r1\nCOLUMNS\n    x obj 1 r1 1\nENDATA\n"),
       "line 2: OBJSENSE without MAX or MIN"},
      {dir.file("objsense_late.mps",
                "NAME X\nROWS\n N obj\n L r1\nOBJSENSE\n    MAX\nCOLUMNS\n    x obj 1 r1 "
                "1\nENDATA\n"),
       "line 5: OBJSENSE after ROWS"},
      // A file on which the reader itself crashes (found by fuzzing) ends in
      // an error, not in the end of the process.
      {dir.file("reader_crash.mps", std::string(kReaderCrash, sizeof kReaderCrash - 1)),
       "the MPS reader failed on it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      readMpsFile(c.path);
      // Records the failure without leaving the test, so the remaining files are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // message begins with the path.
      EXPECT_EQ(what.rfind(c.path + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
  }
}

// The sense, costs and constant must survive together: the program is held as a minimisation, so a
// writer or reader that dropped one of the sign changes would return negated costs. The vectors
// are compared for exact equality.
TEST(MpsWrite, RoundTripKeepsTheProgram) {
  TempDir dir;
  const LinearProgram lp = readMpsFile(dir.file("bounds.mps", kFixedFormat));
  const std::string out = dir.path() + "/written.mps";
  writeMpsFile(lp, out);
  const LinearProgram back = readMpsFile(out);
  EXPECT_EQ(back.numRows, lp.numRows);
  EXPECT_EQ(back.numCols, lp.numCols);
  EXPECT_EQ(back.colStart, lp.colStart);
  EXPECT_EQ(back.rowIndex, lp.rowIndex);
  EXPECT_EQ(back.value, lp.value);
  EXPECT_EQ(back.colLower, lp.colLower);
  EXPECT_EQ(back.colUpper, lp.colUpper);
  EXPECT_EQ(back.rowLower, lp.rowLower);
  EXPECT_EQ(back.rowUpper, lp.rowUpper);
  EXPECT_EQ(back.cost, lp.cost);
  EXPECT_EQ(back.objOffset, lp.objOffset);
  EXPECT_EQ(back.maximize, lp.maximize);
  EXPECT_EQ(back.colNames, lp.colNames);
  EXPECT_EQ(back.rowNames, lp.rowNames);
}

// Doubles of every kind: signed zeros, denormals, the extremes, integers,
// and random bit patterns of finite doubles.
std::vector<double> awkwardDoubles(std::mt19937_64& random, size_t count) {
  // These 16 values are in the result whatever the count, so a smaller count still returns 16.
  std::vector<double> values = {0.0,
                                -0.0,
                                std::numeric_limits<double>::denorm_min(),
                                -std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::nextafter(std::numeric_limits<double>::min(), 0.0),
                                1e29,
                                -9.999999999999999e29,
                                1e-300,
                                0.1,
                                1.0 / 3.0,
                                9.25e9,
                                123456789012345678.0,
                                -4503599627370497.0,
                                2.0,
                                -7.0};
  // Unsuitable bit patterns are dropped and drawn again, so the loop runs until the count is
  // reached and not for a fixed number of draws.
  while (values.size() < count) {
    double v;
    const uint64_t bits = random();
    // Copying the bytes gives the double with exactly these bits; a conversion from the integer
    // would give its numeric value instead.
    std::memcpy(&v, &bits, sizeof v);
    // Magnitudes from 1e30 on are infinite to the reader.
    if (std::isfinite(v) && std::fabs(v) < 1e30) values.push_back(v);
  }
  return values;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal; a sign lost from a zero counts as a change
// here.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(MpsWrite, EveryDoubleReadsBackBitForBit) {
  TempDir dir;
  // The fixed seed makes the engine yield the same sequence in each run, so a failure can be
  // repeated.
  std::mt19937_64 random(20261225);
  const std::vector<double> values = awkwardDoubles(random, 6000);
  // Costs, coefficients, row bounds and column bounds of a program with 1000
  // columns and 500 rows.  Coefficients are at least 1e-14 in magnitude:
  // the reader drops smaller entries, as CoinMpsIO does.
  LinearProgram lp;
  lp.numCols = 1000;
  lp.numRows = 500;
  size_t next = 0;
  // Walks through the pool and starts again at its end. The program takes at least 6001 numbers
  // (1000 costs, 2000 coefficients, 2000 column bounds, 1000 row bounds and the constant), so the
  // 6000 values do come round.
  auto take = [&]() { return values[next++ % values.size()]; };
  lp.colStart = {0};
  for (int j = 0; j < lp.numCols; ++j) {
    lp.cost.push_back(take());
    // The two rows always differ, as 7 is not a multiple of 500, so no entry is repeated. They
    // need not ascend: column 499 has rows 499 and 6, and the comparison of rowIndex below
    // requires that order to survive.
    for (int r : {j % lp.numRows, (j + 7) % lp.numRows}) {
      double v = take();
      while (std::fabs(v) < 1e-14) v = take();
      lp.rowIndex.push_back(r);
      lp.value.push_back(v);
    }
    lp.colStart.push_back(static_cast<int>(lp.value.size()));
    // Column bounds beyond 1e25 in magnitude read as infinite.
    double lo = take(), up = take();
    while (std::fabs(lo) > 1e25) lo = take();
    while (std::fabs(up) > 1e25) up = take();
    // The bounds must be in order for the program to be valid. The second condition deals with
    // zeros, which < cannot tell apart: [-0.0, 0.0] becomes [0.0, -0.0].
    if (up < lo || (std::signbit(lo) && lo == 0.0 && up == 0.0)) std::swap(lo, up);
    // Columns with an index divisible by both 11 and 13, such as 0 and 143, lose both bounds and
    // are free.
    lp.colLower.push_back(j % 11 == 0 ? -kInfinity : lo);
    lp.colUpper.push_back(j % 13 == 0 ? kInfinity : up);
  }
  for (int r = 0; r < lp.numRows; ++r) {
    double lo = take(), up = take();
    if (up < lo) std::swap(lo, up);
    // Must come before the infinite sides are set below, which may then open an equality row
    // again: row 15 is divisible by 5 but leaves 1 modulo 7, so it keeps only its upper side. Row
    // 29 meets both of the conditions below and ends up free.
    if (r % 5 == 0) up = lo;  // equality rows
    lp.rowLower.push_back(r % 7 == 1 ? -kInfinity : lo);
    lp.rowUpper.push_back(r % 9 == 2 ? kInfinity : up);
  }
  lp.objOffset = take();
  // Checked before writing, so that a later failure points to the writing or reading and not to a
  // program built wrongly here.
  validateLinearProgram(lp);

  const std::string path = dir.path() + "/doubles.mps";
  writeMpsFile(lp, path);
  const LinearProgram back = readMpsFile(path);
  ASSERT_EQ(back.numCols, lp.numCols);
  ASSERT_EQ(back.numRows, lp.numRows);
  // The structure has to match before the numbers are compared, since otherwise equal positions
  // would belong to different entries.
  ASSERT_EQ(back.colStart, lp.colStart);
  ASSERT_EQ(back.rowIndex, lp.rowIndex);
  int changed = 0;
  // Counts each changed number but reports only the first ten, over all the calls together,
  // because the counter is shared. The size assertion returns from this lambda alone, so the other
  // vectors are still compared.
  auto compare = [&changed](const std::vector<double>& a, const std::vector<double>& b,
                            const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i)
      if (!sameBits(a[i], b[i]) && changed++ < 10)
        ADD_FAILURE() << what << "[" << i << "]: wrote " << a[i] << ", read " << b[i];
  };
  compare(lp.cost, back.cost, "cost");
  compare(lp.value, back.value, "value");
  compare(lp.colLower, back.colLower, "colLower");
  compare(lp.colUpper, back.colUpper, "colUpper");
  compare(lp.rowLower, back.rowLower, "rowLower");
  compare(lp.rowUpper, back.rowUpper, "rowUpper");
  // The braces make vectors of one element, so the constant goes through the same comparison of
  // bits.
  compare({lp.objOffset}, {back.objOffset}, "objOffset");
  EXPECT_EQ(changed, 0) << "numbers changed in a write and read";
}

// Covers what the random program leaves out: integer marks, names, maximisation, and a row free on
// both sides that still has an entry.
TEST(MpsWrite, FreeRowsIntegersAndMaximisationSurvive) {
  TempDir dir;
  LinearProgram lp;
  lp.numCols = 3;
  lp.numRows = 3;
  lp.colStart = {0, 2, 3, 4};
  lp.rowIndex = {0, 1, 1, 2};
  lp.value = {1, 2, 3, 4};
  lp.colLower = {0, -5, -kInfinity};
  // An integer column without an upper bound must come back without one, and the second column has
  // both bounds negative.
  lp.colUpper = {kInfinity, -1, kInfinity};
  // The comparison of costs below uses ==, so it does not see the sign of this zero.
  lp.cost = {1, -0.0, 2};
  lp.isInteger = {1, 0, 1};
  // In order: a free row, a ranged row from 1 to 3 and an equality at -2.
  lp.rowLower = {-kInfinity, 1, -2};
  lp.rowUpper = {kInfinity, 3, -2};
  lp.objOffset = -0.5;
  lp.maximize = true;
  lp.colNames = {"x", "y", "z"};
  lp.rowNames = {"free", "range", "OBJ"};  // a row named like the objective
  const std::string path = dir.path() + "/kinds.mps";
  writeMpsFile(lp, path);
  const LinearProgram back = readMpsFile(path);
  EXPECT_EQ(back.rowLower, lp.rowLower);
  EXPECT_EQ(back.rowUpper, lp.rowUpper);
  EXPECT_EQ(back.colLower, lp.colLower);
  EXPECT_EQ(back.colUpper, lp.colUpper);
  EXPECT_EQ(back.cost, lp.cost);
  EXPECT_EQ(back.isInteger, lp.isInteger);
  EXPECT_EQ(back.objOffset, lp.objOffset);
  EXPECT_TRUE(back.maximize);
  // No name was set above, and the written file reads back under this one.
  EXPECT_EQ(back.name, "PROBLEM");
  EXPECT_EQ(back.colNames, lp.colNames);
  EXPECT_EQ(back.rowNames, lp.rowNames);
  EXPECT_EQ(back.value, lp.value);
}

// Fields in free format are separated by blanks, so a name with a blank would read back as two
// fields. The writer must refuse it and say which column is meant.
TEST(MpsWrite, NamesFreeFormatCannotCarryAreRefused) {
  TempDir dir;
  LinearProgram lp;
  lp.numCols = 1;
  // One column needs two starts, and equal starts mean that it has no entries.
  lp.colStart = {0, 0};
  lp.colLower = {0};
  lp.colUpper = {1};
  lp.cost = {1};
  lp.colNames = {"two words"};
  try {
    writeMpsFile(lp, dir.path() + "/names.mps");
    ADD_FAILURE() << "accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("the name of column 0"), std::string::npos) << e.what();
  }
}

// The folder does not exist, so the file cannot be created; the writer must throw and not return
// as if it had written.
TEST(MpsWrite, UnwritablePathIsAnError) {
  const LinearProgram lp;
  EXPECT_THROW(writeMpsFile(lp, "/nonexistent-folder/out.mps"), std::runtime_error);
}

std::vector<std::string> modelsIn(const std::string& folder) {
  std::vector<std::string> files;
  DIR* dir = opendir(folder.c_str());
  // A missing folder gives an empty list, which lets the caller skip the test and not fail.
  if (dir == nullptr) return files;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Looks for .mps anywhere in the name, so compressed .mps.gz files are found too. The entries
    // come in whatever order the directory yields.
    if (name.find(".mps") != std::string::npos) files.push_back(folder + "/" + name);
  }
  closedir(dir);
  return files;
}

TEST(MpsRead, EveryTestModelReadsWithClpsSizes) {
  const std::string data = PRESOLVE_TEST_DATA_DIR;
  std::vector<std::string> files = modelsIn(data + "/netlib");
  const std::vector<std::string> infeas = modelsIn(data + "/infeas");
  files.insert(files.end(), infeas.begin(), infeas.end());
  // The skip happens only if both folders give nothing; one of them is enough to run the test.
  if (files.empty()) GTEST_SKIP() << "no test models in " << data;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    LinearProgram lp;
    // An assertion, so the first file that cannot be read ends the test; the sizes below would
    // otherwise be those of an empty program.
    ASSERT_NO_THROW(lp = readMpsFile(file));
    ClpSimplex clp;
    clp.setLogLevel(0);
    // The flags keep the names and do not ignore errors; 0 means that Clp read the file without
    // any, so its sizes can serve as the reference.
    ASSERT_EQ(clp.readMps(file.c_str(), true, false), 0);
    EXPECT_EQ(lp.numRows, clp.numberRows());
    EXPECT_EQ(lp.numCols, clp.numberColumns());
    EXPECT_EQ(lp.numNonzeros(), clp.getNumElements());
  }
}

}  // namespace
}  // namespace presolve::toolkit
