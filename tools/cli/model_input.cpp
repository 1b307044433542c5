// Models from files or from standard input.
#include "tools/cli/model_input.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tools/toolkit/model_io.h"

namespace presolve::cli {
namespace {

// The reader works on files (it runs in a child process with a time limit
// and detects gzip by the file's first bytes), so standard input is copied
// into a private temporary file first and removed afterwards.
class StandardInputCopy {
 public:
  StandardInputCopy() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/presolve_stdin_XXXXXX";
    const int fd = mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("standard input: cannot create a temporary file");
    char buffer[65536];
    size_t total = 0;
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (got == 0) break;
      if (got < 0 || ::write(fd, buffer, static_cast<size_t>(got)) != got) {
        ::close(fd);
        std::remove(path_.c_str());
        throw std::runtime_error("standard input: cannot copy it to " + path_);
      }
      total += static_cast<size_t>(got);
    }
    ::close(fd);
    if (total == 0) {
      std::remove(path_.c_str());
      throw std::runtime_error("standard input: no model (nothing was read)");
    }
  }
  ~StandardInputCopy() { std::remove(path_.c_str()); }
  StandardInputCopy(const StandardInputCopy&) = delete;
  StandardInputCopy& operator=(const StandardInputCopy&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// `text` with every occurrence of `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

toolkit::LinearProgram readModel(const std::string& file) {
  toolkit::LinearProgram lp;
  if (file == kStandardInput) {
    const StandardInputCopy copy;
    try {
      lp = toolkit::readModelFile(copy.path());
    } catch (const std::exception& e) {
      // Messages name the file they read: name standard input instead.
      throw std::runtime_error(replaced(e.what(), copy.path(), "standard input"));
    }
    if (lp.name.empty()) lp.name = "stdin";
    return lp;
  }
  lp = toolkit::readModelFile(file);
  if (lp.name.empty()) lp.name = file;
  return lp;
}

}  // namespace presolve::cli
