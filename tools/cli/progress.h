// Progress lines on standard error while the command line works through its
// models: "[k/N] FILE" as each of several models begins, and, once a model
// has taken more than a second, "[k/N] FILE: STAGE (T s)" for the stage it
// is in and each later one.  Off under --quiet and --json.
#ifndef PRESOLVE_TOOLS_CLI_PROGRESS_H
#define PRESOLVE_TOOLS_CLI_PROGRESS_H

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace presolve::cli {

class Progress {
 public:
  // `count` models; nothing is printed unless `enabled`.  `after` is how
  // long a model runs before its stages are shown.
  Progress(bool enabled, size_t count, std::FILE* stream = stderr,
           std::chrono::milliseconds after = std::chrono::milliseconds(1000));
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void beginModel(size_t index, const std::string& file);  // index from 0
  void stage(const char* what);
  void endModel();

 private:
  void watch();
  void printStageLocked();  // mutex_ held

  const bool enabled_;
  const size_t count_;
  std::FILE* const stream_;
  const std::chrono::milliseconds after_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool active_ = false;  // a model is being worked on
  bool printed_ = true;  // the current stage has been shown
  size_t index_ = 0;
  std::string file_, stage_;
  std::chrono::steady_clock::time_point modelStart_;
  std::thread watcher_;
};

}  // namespace presolve::cli

#endif
