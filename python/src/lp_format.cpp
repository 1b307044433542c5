/*
 * Moves linear programs between CoinLpIO's LP format and the toolkit's LinearProgram. Reading
 * forks: the child parses the file and writes the result to a temporary MPS file, while the parent
 * collects error text from a pipe, reaps the child and loads that copy. Writing runs in the
 * calling process and hands the arrays to CoinLpIO directly. Both directions translate infinite
 * bounds, since the two sides use different values for infinity, and turn CoinError into
 * std::runtime_error prefixed with the path.
 */
#include "lp_format.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CoinError.hpp>
#include <CoinLpIO.hpp>
#include <CoinPackedMatrix.hpp>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "tools/toolkit/mps_io.h"

namespace presolve::python {
namespace {

// Anything at or beyond CoinLpIO's infinity counts as infinite: with infinity 1e30, a bound of
// 2e30 becomes kInfinity and -1e30 becomes -kInfinity.
double fromCoin(double v, double infinity) {
  if (v >= infinity) return toolkit::kInfinity;
  if (v <= -infinity) return -toolkit::kInfinity;
  return v;
}

// Matches kInfinity exactly, so a finite bound passes through unchanged however large it is.
double toCoin(double v, double infinity) {
  if (v == toolkit::kInfinity) return infinity;
  if (v == -toolkit::kInfinity) return -infinity;
  return v;
}

// Runs in the forked child. The arrays are copied out of `io`, so the returned program does not
// depend on it.
toolkit::LinearProgram readLpFileInProcess(const std::string& path) {
  CoinLpIO io;
  io.messageHandler()->setLogLevel(0);
  try {
    io.readLp(path.c_str());
  } catch (const CoinError& e) {
    throw std::runtime_error(path + ": " + e.message());
  }
  const double inf = io.getInfinity();
  toolkit::LinearProgram lp;
  lp.name = io.getProblemName() ? io.getProblemName() : "";
  lp.numCols = io.getNumCols();
  lp.numRows = io.getNumRows();
  CoinPackedMatrix matrix(*io.getMatrixByCol());
  // Without gaps, each column ends where the next one starts, so the numCols + 1 starts alone
  // describe the columns and the last one equals the number of elements.
  matrix.removeGaps();
  if (!matrix.isColOrdered()) matrix.reverseOrdering();
  lp.colStart.assign(matrix.getVectorStarts(), matrix.getVectorStarts() + lp.numCols + 1);
  lp.rowIndex.assign(matrix.getIndices(), matrix.getIndices() + matrix.getNumElements());
  lp.value.assign(matrix.getElements(), matrix.getElements() + matrix.getNumElements());
  for (int j = 0; j < lp.numCols; ++j) {
    lp.cost.push_back(io.getObjCoefficients()[j]);
    lp.colLower.push_back(fromCoin(io.getColLower()[j], inf));
    lp.colUpper.push_back(fromCoin(io.getColUpper()[j], inf));
    lp.colNames.emplace_back(io.columnName(j));
  }
  for (int r = 0; r < lp.numRows; ++r) {
    lp.rowLower.push_back(fromCoin(io.getRowLower()[r], inf));
    lp.rowUpper.push_back(fromCoin(io.getRowUpper()[r], inf));
    lp.rowNames.emplace_back(io.rowName(r));
  }
  // CoinLpIO keeps the objective constant with the sign it has on the
  // objective's side of the file.
  lp.objOffset = io.objectiveOffset();
  lp.maximize = io.wasMaximization();
  if (io.integerColumns()) {
    lp.isInteger.assign(io.integerColumns(), io.integerColumns() + lp.numCols);
    // Marks that are all zero are dropped, so a purely continuous program has an empty isInteger.
    bool any = false;
    for (char c : lp.isInteger) any = any || c != 0;
    if (!any) lp.isInteger.clear();
  }
  return lp;
}

}  // namespace

// CoinLpIO crashes on some malformed files (random bytes end in a
// segmentation fault).  The file is therefore read in a child process with
// a CPU-time limit, which writes the program to a temporary MPS file (the
// toolkit's writer and reader copy a program exactly) or its error text to
// a pipe; a crash becomes an error message naming the file.
toolkit::LinearProgram readLpFile(const std::string& path) {
  if (!std::ifstream(path)) throw std::runtime_error(path + ": cannot open the file");
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/presolve-lp-XXXXXX";
  // mkstemp replaces the X's in place and so needs a writable, null-terminated buffer. Only the
  // resulting name is used afterwards, because the writer and the reader open the file by path.
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  const int tmp = ::mkstemp(buffer.data());
  if (tmp < 0) throw std::runtime_error(path + ": cannot create a temporary file");
  ::close(tmp);
  const std::string copy(buffer.data());
  // Deletes the temporary file on every return or throw in the parent. The child leaves through
  // _exit, which runs no destructors, so the copy survives until the parent has read it.
  struct Remove {
    std::string file;
    ~Remove() { std::remove(file.c_str()); }
  } remove{copy};

  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error(path + ": cannot create a pipe");
  // Output still buffered at the fork would be duplicated in the child and could appear twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw std::runtime_error(path + ": cannot start the reader");
  }
  if (child == 0) {
    ::close(fds[0]);
    // A crash must end the child quietly: the host's handlers (Python's
    // faulthandler prints the interpreter's stack) are not for it.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, SIG_DFL);
    struct rlimit limit;
    if (::getrlimit(RLIMIT_CPU, &limit) == 0) {
      // CPU seconds. The soft limit is changed only when the hard limit allows 600; with a hard
      // limit of 300 the existing soft limit stays. Exceeding it raises SIGXCPU, whose default
      // action ends the child by a signal.
      const rlim_t wanted = 600;
      if (limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max) limit.rlim_cur = wanted;
      ::setrlimit(RLIMIT_CPU, &limit);
    }
    std::string error;
    // No exception may leave this block: it would unwind into the caller's code in the forked copy
    // of the host process.
    try {
      toolkit::writeMpsFile(readLpFileInProcess(path), copy);
    } catch (const std::exception& e) {
      error = e.what();
    } catch (...) {
      error = path + ": cannot read the file";
    }
    size_t done = 0;
    // A write may accept only part of the text, so the loop continues from `done`.
    while (done < error.size()) {
      const ssize_t n = ::write(fds[1], error.data() + done, error.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fds[1]);
    // Skips the exit handlers and stdio flushing inherited from the host process.
    _exit(error.empty() ? 0 : 1);
  }
  ::close(fds[1]);
  std::string error;
  char chunk[4096];
  // Reads to end of file before waiting: a child blocked on a full pipe would never exit. End of
  // file arrives only because the parent has closed its own write end.
  for (;;) {
    const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n > 0) {
      error.append(chunk, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status))
    throw std::runtime_error(path +
                             ": the LP-format reader (CoinLpIO) failed on this file (signal " +
                             std::to_string(WTERMSIG(status)) + ")");
  // Prefers the child's own message; the general text covers a failure that sent none.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(error.empty() ? path + ": cannot read the file" : error);
  toolkit::LinearProgram lp = toolkit::readMpsFile(copy);
  return lp;
}

void writeLpFile(const toolkit::LinearProgram& lp, const std::string& path) {
  CoinLpIO io;
  io.messageHandler()->setLogLevel(0);
  const double inf = io.getInfinity();
  // The null lengths argument makes CoinPackedMatrix take column lengths from consecutive starts,
  // so colStart needs numCols + 1 entries without gaps.
  CoinPackedMatrix matrix(true, lp.numRows, lp.numCols, static_cast<int>(lp.value.size()),
                          lp.value.data(), lp.rowIndex.data(), lp.colStart.data(), nullptr);
  auto coin = [inf](const std::vector<double>& v) {
    std::vector<double> out(v.size());
    for (size_t k = 0; k < v.size(); ++k) out[k] = toCoin(v[k], inf);
    return out;
  };
  const std::vector<double> colLower = coin(lp.colLower), colUpper = coin(lp.colUpper),
                            rowLower = coin(lp.rowLower), rowUpper = coin(lp.rowUpper);
  // Starts as all continuous, which is what an empty isInteger means.
  std::vector<char> integrality(static_cast<size_t>(lp.numCols), 0);
  for (size_t j = 0; j < lp.isInteger.size() && j < integrality.size(); ++j)
    integrality[j] = lp.isInteger[j] ? 1 : 0;
  try {
    io.setLpDataWithoutRowAndColNames(matrix, colLower.data(), colUpper.data(), lp.cost.data(),
                                      integrality.data(), rowLower.data(), rowUpper.data());
    io.setObjectiveOffset(lp.objOffset);
    if (!lp.name.empty()) io.setProblemName(lp.name.c_str());
    if (!lp.colNames.empty() || !lp.rowNames.empty()) {
      // CoinLpIO expects the objective's name after the row names: with 3 rows, rows[3] holds
      // "obj".
      std::vector<std::string> rows(static_cast<size_t>(lp.numRows) + 1), cols(lp.numCols);
      for (int r = 0; r < lp.numRows; ++r) rows[r] = lp.rowName(r);
      rows[lp.numRows] = "obj";
      for (int j = 0; j < lp.numCols; ++j) cols[j] = lp.colName(j);
      // These point into the strings of `rows` and `cols`, which must not change until the names
      // are set.
      std::vector<const char*> rowPtr, colPtr;
      for (const std::string& s : rows) rowPtr.push_back(s.c_str());
      for (const std::string& s : cols) colPtr.push_back(s.c_str());
      io.setLpDataRowAndColNames(rowPtr.data(), colPtr.data());
    }
    // Seventeen significant digits are enough for any double to be read back unchanged.
    io.setDecimals(17);
    if (io.writeLp(path.c_str(), 0.0, 8, 17, true) != 0)
      throw std::runtime_error(path + ": cannot write the file");
  } catch (const CoinError& e) {
    throw std::runtime_error(path + ": " + e.message());
  }
}

}  // namespace presolve::python
