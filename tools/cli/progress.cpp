// Progress lines of the command line.
#include "tools/cli/progress.h"

namespace presolve::cli {

// Prints progress from two threads: the caller's thread records the current model and stage, and a
// watcher thread prints that stage once the model has run for after_, even while the caller is
// deep in one long step. mutex_ guards this shared state, and wake_ rouses the watcher for a new
// model or for the stop. Whichever thread prints a stage first sets printed_, so the other does
// not repeat it. When disabled, no thread is started.
Progress::Progress(bool enabled, size_t count, std::FILE* stream, std::chrono::milliseconds after)
    : enabled_(enabled), count_(count), stream_(stream), after_(after) {
  if (enabled_) watcher_ = std::thread([this] { watch(); });
}

Progress::~Progress() {
  if (!enabled_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  watcher_.join();
}

void Progress::beginModel(size_t index, const std::string& file) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  index_ = index;
  file_ = file;
  stage_ = "reading";
  printed_ = true;
  active_ = true;
  modelStart_ = std::chrono::steady_clock::now();
  if (count_ > 1) {
    std::fprintf(stream_, "[%zu/%zu] %s\n", index_ + 1, count_, file_.c_str());
    std::fflush(stream_);
  }
  printed_ = false;
  wake_.notify_all();
}

void Progress::stage(const char* what) {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  stage_ = what;
  // No wake-up is needed: printed_ is set only once the threshold has passed, so a watcher in its
  // untimed wait leaves the later stages to this call.
  printed_ = false;
  // A model already past the threshold shows each stage as it begins.
  if (std::chrono::steady_clock::now() - modelStart_ >= after_) printStageLocked();
}

void Progress::endModel() {
  if (!enabled_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  active_ = false;
}

void Progress::printStageLocked() {
  if (printed_ || !active_) return;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - modelStart_).count();
  std::fprintf(stream_, "[%zu/%zu] %s: %s (%.1f s)\n", index_ + 1, count_, file_.c_str(),
               stage_.c_str(), seconds);
  std::fflush(stream_);
  printed_ = true;
}

void Progress::watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stop_) {
    if (active_ && !printed_) {
      const auto due = modelStart_ + after_;
      if (std::chrono::steady_clock::now() >= due) {
        printStageLocked();
      } else {
        // Releases mutex_ while sleeping; the state is read afresh afterwards because a new model
        // may have moved modelStart_.
        wake_.wait_until(lock, due);
        continue;
      }
    }
    wake_.wait(lock, [this] { return stop_ || (active_ && !printed_); });
  }
}

}  // namespace presolve::cli
