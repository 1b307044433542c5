// The C++ API: array allocation around presolveDriver, extraction of the
// reduced LP, and the postsolver that calls kt_pstsol and unscales.
#include "tools/toolkit/presolve_api.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>

#include "extended/extended_stage.h"
#include "interface/fill_limit.h"
#include "interface/reduction_limit.h"
#include "tools/toolkit/basis_duals.h"
#include "tools/toolkit/postsolve_state.h"

namespace presolve::toolkit {

int PassFlags::toMask() const {
  int mask = 0;
  if (rowSingletons) mask |= PRESOLVE_ROW_SINGLETONS;
  if (colSingletons) mask |= PRESOLVE_COL_SINGLETONS;
  if (rowActivity) mask |= PRESOLVE_ROW_ACTIVITY;
  if (cheapDual) mask |= PRESOLVE_CHEAP_DUAL;
  if (dualCheck) mask |= PRESOLVE_DUAL_CHECK;
  if (boundCheck) mask |= PRESOLVE_BOUND_CHECK;
  if (duplicates) mask |= PRESOLVE_DUPLICATES;
  if (doubletonRows) mask |= PRESOLVE_DOUBLETON_ROWS;
  if (elimination) mask |= PRESOLVE_ELIMINATION;
  if (dependentRows) mask |= PRESOLVE_DEPENDENT_ROWS;
  if (sparser) mask |= PRESOLVE_SPARSER;
  if (pinnedDualRows) mask |= PRESOLVE_PINNED_DUAL_ROWS;
  return mask;
}

PassFlags PassFlags::fromMask(int mask) {
  PassFlags f;
  f.rowSingletons = (mask & PRESOLVE_ROW_SINGLETONS) != 0;
  f.colSingletons = (mask & PRESOLVE_COL_SINGLETONS) != 0;
  f.rowActivity = (mask & PRESOLVE_ROW_ACTIVITY) != 0;
  f.cheapDual = (mask & PRESOLVE_CHEAP_DUAL) != 0;
  f.dualCheck = (mask & PRESOLVE_DUAL_CHECK) != 0;
  f.boundCheck = (mask & PRESOLVE_BOUND_CHECK) != 0;
  f.duplicates = (mask & PRESOLVE_DUPLICATES) != 0;
  f.doubletonRows = (mask & PRESOLVE_DOUBLETON_ROWS) != 0;
  f.elimination = (mask & PRESOLVE_ELIMINATION) != 0;
  f.dependentRows = (mask & PRESOLVE_DEPENDENT_ROWS) != 0;
  f.sparser = (mask & PRESOLVE_SPARSER) != 0;
  f.pinnedDualRows = (mask & PRESOLVE_PINNED_DUAL_ROWS) != 0;
  return f;
}

const char* presolveStatusText(int status) {
  switch (status) {
    case PRESOLVE_STATUS_DONE:
      return "done";
    case PRESOLVE_STATUS_EMPTY:
      return "everything removed";
    case PRESOLVE_STATUS_DUAL_INFEASIBLE:
      return "dual infeasible";
    case PRESOLVE_STATUS_PRIMAL_INFEASIBLE:
      return "primal infeasible";
    case PRESOLVE_STATUS_NO_BLOCK_OR_SPACE:
      return "out of space";
    default:
      return "unknown status";
  }
}

Postsolver::Postsolver() = default;
Postsolver::~Postsolver() = default;
Postsolver::Postsolver(Postsolver&&) noexcept = default;
Postsolver& Postsolver::operator=(Postsolver&&) noexcept = default;

size_t Postsolver::memoryBytes() const {
  if (!state_) return 0;
  size_t bytes = state_->bytes();
  for (const auto& round : state_->rounds)
    bytes += (round.link ? round.link->memoryBytes() : 0) + round.library.memoryBytes();
  return bytes;
}

bool Postsolver::recomputesDuals() const { return state_ && state_->recomputeDuals; }

bool Postsolver::takesOriginalUnits() const { return state_ && state_->originalUnits; }

namespace {

// Where a call's lines go: into the outcome and to the host's live
// callback (the library's callback has no user pointer: the sink of the
// running call is kept per thread).  With a fill-in limit inside the call the lines of its first
// aggregator call, from the blank line before "Process: aggregator" to
// "Aggregator done...", reach the callback only once the call has gone on
// with that elimination kept: a withdrawn elimination leaves the outcome's
// lines, and the host sees the same lines as the outcome holds.
struct MessageSink {
  std::vector<std::string>* lines = nullptr;
  const std::function<void(const char*)>* live = nullptr;
  bool holdElimination = false;
  enum class Held { kNothing, kBlank, kAggregator, kAwaitingVerdict, kDone } held = Held::kNothing;
  std::vector<std::string> heldLines;
};
thread_local MessageSink currentSink;

// Hands the held lines to the callback unless the elimination was withdrawn.
void settleHeldLines(MessageSink& sink) {
  long eliminated = 0, fillIn = 0;
  const bool drop = sink.held == MessageSink::Held::kAwaitingVerdict &&
                    eliminationWithdrawnByFillLimit(eliminated, fillIn);
  sink.held = sink.heldLines.empty() || sink.held == MessageSink::Held::kBlank
                  ? MessageSink::Held::kNothing
                  : MessageSink::Held::kDone;
  std::vector<std::string> lines;
  lines.swap(sink.heldLines);
  if (!drop)
    for (const std::string& line : lines) (*sink.live)(line.c_str());
}

void collectMessage(const char* line) {
  MessageSink& sink = currentSink;
  if (sink.lines != nullptr) sink.lines->emplace_back(line);
  if (sink.live == nullptr || !*sink.live) return;
  using Held = MessageSink::Held;
  if (!sink.holdElimination || sink.held == Held::kDone) {
    (*sink.live)(line);
    return;
  }
  const std::string text(line);
  if (sink.held == Held::kAggregator) {
    sink.heldLines.push_back(text);
    if (text == "Aggregator done...") sink.held = Held::kAwaitingVerdict;
    return;
  }
  // After the aggregator call the driver has restored the arrays or not.
  if (sink.held == Held::kAwaitingVerdict) settleHeldLines(sink);
  if (sink.held == Held::kDone) {
    (*sink.live)(line);
    return;
  }
  if (text == "Process: aggregator") {
    sink.heldLines.push_back(text);
    sink.held = Held::kAggregator;
    return;
  }
  if (sink.held == Held::kBlank) settleHeldLines(sink);
  if (text.find_first_not_of(' ') == std::string::npos) {
    sink.heldLines.push_back(text);
    sink.held = Held::kBlank;
    return;
  }
  (*sink.live)(line);
}

// Library side of a bound: infinite ones become +-bigBound.
double libraryLower(double value, double bigBound) {
  return value <= -0.9 * bigBound ? -bigBound : value;
}
double libraryUpper(double value, double bigBound) {
  return value >= 0.9 * bigBound ? bigBound : value;
}
double hostLower(double value, double infBound) { return value <= -infBound ? -kInfinity : value; }
double hostUpper(double value, double infBound) { return value >= infBound ? kInfinity : value; }

// The first side of `lp` that lies beyond infinity on the side no value
// reaches (an upper bound at or below -infBound, a lower bound at or above
// +infBound), in words; empty when there is none.
std::string sideBeyondInfinity(const LinearProgram& lp, double infBound) {
  char text[160];
  auto look = [&](const std::vector<double>& lower, const std::vector<double>& upper,
                  const char* kind, auto name) {
    for (size_t i = 0; i < lower.size(); ++i) {
      const bool low = lower[i] >= infBound && std::isfinite(lower[i]);
      const bool up = upper[i] <= -infBound && std::isfinite(upper[i]);
      if (!low && !up) continue;
      std::snprintf(text, sizeof text, "%s %s is left with %s bound %g, beyond %sinfinity", kind,
                    name(static_cast<int>(i)).c_str(), low ? "lower" : "upper",
                    low ? lower[i] : upper[i], low ? "+" : "-");
      return true;
    }
    return false;
  };
  if (look(lp.rowLower, lp.rowUpper, "row", [&](int r) { return lp.rowName(r); }) ||
      look(lp.colLower, lp.colUpper, "column", [&](int j) { return lp.colName(j); }))
    return text;
  return std::string();
}

// An array whose unfilled part the library writes before it reads it: the
// room of the column file beyond the entries handed over, and the row file.
// It is allocated without being filled, so that a large block costs the
// pages the library touches, not its whole length: with room 6 the two
// files of osa-14 take 29 MB, and the arrays of a first call took 18 ms
// filled against 3 ms unfilled, beside the library's 33 ms.  The per-item
// work arrays stay filled with zeros: some passes read a scratch entry
// before writing it, as a hint they check.
template <typename T>
std::unique_ptr<T[]> unfilledArray(size_t length) {
  return std::unique_ptr<T[]>(new T[length]);
}

void validateSettings(const PresolveSettings& settings) {
  if (!(settings.bigBound > 0.0) || !(settings.bigBound <= 1e150))
    throw std::invalid_argument("big bound must be positive and at most 1e150, got " +
                                std::to_string(settings.bigBound));
  if (settings.maxReductions < -1)
    throw std::invalid_argument("the reduction limit must be -1 (none) or at least 0, got " +
                                std::to_string(settings.maxReductions));
  if (settings.passMask < 0 || (settings.passMask & ~kDefinedPassBits) != 0)
    throw std::invalid_argument("pass mask " + std::to_string(settings.passMask) +
                                " has bits that name no pass (the passes are bits of 0x17ff)");
  if (settings.mode < 0 || settings.mode > 2)
    throw std::invalid_argument("presolve mode must be 0, 1 or 2, got " +
                                std::to_string(settings.mode));
  if (settings.extendedRounds < 0)
    throw std::invalid_argument("extended rounds must be 0 or more, got " +
                                std::to_string(settings.extendedRounds));
  // The limit counts the reductions of one library call; the extended
  // reductions chain several.
  if (settings.extendedReductions && settings.maxReductions >= 0)
    throw std::invalid_argument("the reduction limit applies without the extended reductions only");
  if (settings.aggregatorRoom < 2 || settings.aggregatorRoom > kMaxAggregatorRoom)
    throw std::invalid_argument("aggregator room must be between 2 and " +
                                std::to_string(kMaxAggregatorRoom) + " times the nonzeros, got " +
                                std::to_string(settings.aggregatorRoom));
  if (!(settings.eliminationFillLimit >= 0.0) || !std::isfinite(settings.eliminationFillLimit))
    throw std::invalid_argument("elimination fill limit must be finite and not negative, got " +
                                std::to_string(settings.eliminationFillLimit));
}

void requireFiniteValues(const char* name, const std::vector<double>& values) {
  for (size_t k = 0; k < values.size(); ++k)
    if (!std::isfinite(values[k]))
      throw std::invalid_argument(std::string(name) + "[" + std::to_string(k) +
                                  "] is not a finite number");
}

}  // namespace

// Owns every array of one presolveDriver call.
class PresolveRunner {
 public:
  PresolveRunner(const LinearProgram& lp, const PresolveSettings& settings)
      : lp_(lp), settings_(settings) {}

  PresolveOutcome run();
  static void runExtendedRounds(PresolveOutcome& outcome, const PresolveSettings& settings);
  static void appendCall(PresolveOutcome& outcome, std::unique_ptr<extended::Link> link,
                         PresolveOutcome&& next);

 private:
  void allocate();
  void extractReduced(PresolveOutcome& outcome);
  void unscaleReduced(PresolveOutcome& outcome);
  void keepForPostsolve(PresolveOutcome& outcome);
  void keepRecord(PresolveOutcome& outcome) const;

  const LinearProgram& lp_;
  const PresolveSettings& settings_;
  int n_ = 0, m_ = 0, nnz_ = 0, colFileCapacity_ = 0, colIndexCapacity_ = 0;
  // Kept for postsolve.
  std::vector<double> cost_, rowShift_, lower_, upper_, scaleFactor_;
  std::vector<int> colRecord_, colStart_, status_, elimList_, colCount_, colBeg_;
  // The column file (colFileCapacity_ positions, the first nnz_ filled).
  std::unique_ptr<double[]> colValue_;
  std::unique_ptr<int[]> rowIndex_;
  // Work arrays, released after the call: one pool of each type.
  std::vector<double> realPool_;
  std::unique_ptr<int[]> intPool_;
  size_t intPoolLength_ = 0;
  // The library's copy of the arrays for the fill-in limit (empty without
  // one); the library writes it before it reads it.
  std::unique_ptr<unsigned char[]> fillLimitCopy_;
  size_t fillLimitCopyLength_ = 0;
  PresolveParams params_{};
  int elimCount_ = 0, statusCode_ = 0, removedRows_ = 0, nonzeros_ = 0;
  double objConst_ = 0.0;
};

void PresolveRunner::allocate() {
  const size_t items = static_cast<size_t>(n_) + static_cast<size_t>(m_);
  const size_t itemLen = items > 0 ? items : 1;
  const size_t colLen = n_ > 0 ? static_cast<size_t>(n_) : 1;
  const size_t rowLen = m_ > 0 ? static_cast<size_t>(m_) : 1;
  const double big = settings_.bigBound;

  cost_.assign(lp_.cost.begin(), lp_.cost.end());
  cost_.resize(colLen, 0.0);
  rowShift_.assign(rowLen, 0.0);
  lower_.assign(itemLen, 0.0);
  upper_.assign(itemLen, 0.0);
  for (int j = 0; j < n_; ++j) {
    lower_[j] = libraryLower(lp_.colLower[j], big);
    upper_[j] = libraryUpper(lp_.colUpper[j], big);
  }
  for (int r = 0; r < m_; ++r) {
    lower_[n_ + r] = libraryLower(lp_.rowLower[r], big);
    upper_[n_ + r] = libraryUpper(lp_.rowUpper[r], big);
  }
  scaleFactor_.assign(itemLen, 1.0);
  colValue_ = unfilledArray<double>(static_cast<size_t>(colFileCapacity_));
  rowIndex_ = unfilledArray<int>(static_cast<size_t>(colFileCapacity_));
  colStart_.assign(colLen + 1, 1);
  for (int j = 0; j < n_; ++j) {
    colStart_[j] = lp_.colStart[j] + 1;
    for (int k = lp_.colStart[j]; k < lp_.colStart[j + 1]; ++k) {
      rowIndex_[k] = lp_.rowIndex[k] + 1;
      colValue_[k] = lp_.value[k];
    }
  }
  colStart_[n_] = nnz_ + 1;
  colRecord_.assign(colLen, 0);
  status_.assign(itemLen, 0);
  elimList_.assign(itemLen, 0);
  colCount_.assign(colLen, 0);
  colBeg_.assign(itemLen, 0);

  // dwork1..8, dualLower, dualUpper, stepScale: n+m; mergedUpper, mergedLower: n.
  realPool_.assign(11 * itemLen + 2 * colLen, 0.0);
  // rowType m; colEnd, queue, queueMark, changedCols, colMark, iwork1, colType: n+m;
  // colIndex (the row file, left unfilled): colIndexCapacity.
  const size_t perItem = rowLen + 7 * itemLen;
  intPoolLength_ = perItem + static_cast<size_t>(colIndexCapacity_);
  intPool_ = unfilledArray<int>(intPoolLength_);
  std::fill(intPool_.get(), intPool_.get() + perItem, 0);
}

PresolveOutcome PresolveRunner::run() {
  validateSettings(settings_);
  validateLinearProgram(lp_);
  n_ = lp_.numCols;
  m_ = lp_.numRows;
  const long nnz = lp_.numNonzeros();
  // The aggregator needs 3 * nnz positions in the column file and 2 * nnz in
  // colIndex, nnz counting the entries stored when it starts (the first
  // call's fill-in and parked entries count at the second); without its
  // stages the reduction loop and scaling need only 2 * nnz and nnz.
  const bool aggregator =
      (settings_.passMask & (PRESOLVE_ELIMINATION | PRESOLVE_DEPENDENT_ROWS | PRESOLVE_SPARSER)) !=
      0;
  const long long room = aggregator ? settings_.aggregatorRoom : 2;
  if (static_cast<long long>(n_) + m_ >= INT_MAX || 3LL * nnz >= INT_MAX)
    throw std::invalid_argument("problem too large for the library's 32-bit counts");
  if (room * nnz >= INT_MAX)
    throw std::invalid_argument("aggregator room " + std::to_string(room) + " times " +
                                std::to_string(nnz) +
                                " nonzeros exceeds the library's 32-bit counts");
  nnz_ = static_cast<int>(nnz);
  colFileCapacity_ = nnz_ > 0 ? static_cast<int>(room * nnz_) : 1;
  colIndexCapacity_ = nnz_ > 0 ? static_cast<int>((room - 1) * nnz_) : 1;
  allocate();
  // The fill-in limit is judged inside the call, which then goes on from
  // before the elimination instead of being made again without it (a
  // limited number of reductions keeps the plain way: its stop may fall
  // inside the elimination).
  const bool fillLimitInside = settings_.eliminationFillLimit > 0.0 &&
                               settings_.maxReductions < 0 &&
                               (settings_.passMask & PRESOLVE_ELIMINATION) != 0;
  if (fillLimitInside) {
    fillLimitCopyLength_ = fillLimitCopyBytes(n_, m_, nnz_, colFileCapacity_, colIndexCapacity_);
    fillLimitCopy_ = unfilledArray<unsigned char>(fillLimitCopyLength_);
  }

  const size_t itemLen = status_.size();
  const size_t colLen = colRecord_.size();
  double* real = realPool_.data();
  auto takeReal = [&real](size_t len) {
    double* p = real;
    real += len;
    return p;
  };
  double* dwork[8];
  for (auto& w : dwork) w = takeReal(itemLen);
  double* dualLower = takeReal(itemLen);
  double* dualUpper = takeReal(itemLen);
  double* stepScale = takeReal(itemLen);
  double* mergedUpper = takeReal(colLen);
  double* mergedLower = takeReal(colLen);
  int* ints = intPool_.get();
  auto takeInt = [&ints](size_t len) {
    int* p = ints;
    ints += len;
    return p;
  };
  int* rowType = takeInt(m_ > 0 ? static_cast<size_t>(m_) : 1);
  int* colEnd = takeInt(itemLen);
  int* queue = takeInt(itemLen);
  int* queueMark = takeInt(itemLen);
  int* changedCols = takeInt(itemLen);
  int* colMark = takeInt(itemLen);
  int* iwork1 = takeInt(itemLen);
  int* colType = takeInt(itemLen);
  int* colIndex = takeInt(static_cast<size_t>(colIndexCapacity_));
  if (!lp_.isInteger.empty())
    for (int j = 0; j < n_; ++j) colType[j] = lp_.isInteger[j] ? 2 : 0;

  PresolveOutcome outcome;
  outcome.arrayBytes = sizeof(double) * (cost_.size() + rowShift_.size() + lower_.size() +
                                         upper_.size() + scaleFactor_.size() +
                                         static_cast<size_t>(colFileCapacity_) + realPool_.size()) +
                       sizeof(int) * (colRecord_.size() + colStart_.size() + status_.size() +
                                      elimList_.size() + colCount_.size() + colBeg_.size() +
                                      static_cast<size_t>(colFileCapacity_) + intPoolLength_) +
                       fillLimitCopyLength_;
  nonzeros_ = nnz_;
  objConst_ = lp_.objOffset;
  params_.printLevel = 0;
  params_.messageCallback = collectMessage;
  const MessageSink saved = currentSink;
  currentSink = MessageSink{};
  currentSink.lines = &outcome.messages;
  currentSink.live = &settings_.onMessage;
  currentSink.holdElimination = fillLimitInside;
  const auto start = std::chrono::steady_clock::now();
  setReductionLimit(settings_.maxReductions);
  setEliminationFillLimit(fillLimitInside ? settings_.eliminationFillLimit : -1.0,
                          fillLimitCopy_.get(), fillLimitCopyLength_);
  presolveDriver(m_, n_, &nonzeros_, colFileCapacity_, colIndexCapacity_, cost_.data(),
                 rowShift_.data(), lower_.data(), upper_.data(), dwork[0], dwork[1], dwork[2],
                 dwork[3], dwork[4], dwork[5], mergedUpper, dwork[6], mergedLower, dualLower,
                 dualUpper, dwork[7], stepScale, scaleFactor_.data(), colValue_.get(),
                 colRecord_.data(), rowType, colStart_.data(), colBeg_.data(), colEnd,
                 status_.data(), queue, queueMark, changedCols, colMark, iwork1, elimList_.data(),
                 colType, colCount_.data(), rowIndex_.get(), colIndex, &elimCount_, &statusCode_,
                 &objConst_, settings_.bigBound, &removedRows_, settings_.passMask, settings_.mode,
                 settings_.scaling ? 1 : 0, &params_);
  if (currentSink.held != MessageSink::Held::kNothing &&
      currentSink.held != MessageSink::Held::kDone && *currentSink.live)
    settleHeldLines(currentSink);
  setReductionLimit(-1);
  outcome.presolveSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  long withdrawnEliminated = 0, withdrawnFillIn = 0;
  if (eliminationWithdrawnByFillLimit(withdrawnEliminated, withdrawnFillIn)) {
    // The lines from the aggregator call on belong to the elimination that
    // was taken back: the outcome has the lines of the presolve without it.
    std::vector<std::string>& lines = outcome.messages;
    const auto call = std::find(lines.begin(), lines.end(), "Process: aggregator");
    const auto done = std::find(call, lines.end(), "Aggregator done...");
    if (call != lines.begin() && done != lines.end()) lines.erase(call - 1, done + 1);
    outcome.eliminationWithdrawn = true;
    outcome.eliminated = static_cast<int>(withdrawnEliminated);
    outcome.fillIn = static_cast<int>(withdrawnFillIn);
  }
  setEliminationFillLimit(-1.0);
  currentSink = saved;
  params_.messageCallback = nullptr;
  realPool_ = std::vector<double>();
  intPool_.reset();
  fillLimitCopy_.reset();
  fillLimitCopyLength_ = 0;

  outcome.status = statusCode_;
  keepRecord(outcome);
  if (outcome.hasReducedProblem()) {
    extractReduced(outcome);
    const std::string beyond = sideBeyondInfinity(outcome.reduced, 0.9 * settings_.bigBound);
    if (!beyond.empty()) {
      // The eliminations can carry a side of an infeasible row past
      // infinity (an upper bound of -1.9e34 with a big bound of 1e20): no
      // activity meets it, and no solver is handed such a side.
      outcome.status = PRESOLVE_STATUS_PRIMAL_INFEASIBLE;
      outcome.messages.push_back(beyond + ": the program is infeasible");
      if (settings_.onMessage) settings_.onMessage(outcome.messages.back().c_str());
      return outcome;
    }
    keepForPostsolve(outcome);
  }
  return outcome;
}

void PresolveRunner::extractReduced(PresolveOutcome& outcome) {
  const double infBound = params_.infBound;
  LinearProgram& red = outcome.reduced;
  red.name = lp_.name;
  red.maximize = lp_.maximize;
  red.objOffset = objConst_;
  std::vector<int> newRow(static_cast<size_t>(m_), -1);
  for (int r = 0; r < m_; ++r) {
    if (status_[n_ + r] < -1) continue;
    newRow[r] = static_cast<int>(outcome.reducedRowToOriginal.size());
    outcome.reducedRowToOriginal.push_back(r);
    const double shift = rowShift_[r];
    const double lo = lower_[n_ + r], up = upper_[n_ + r];
    red.rowLower.push_back(lo <= -infBound ? -kInfinity : lo + shift);
    red.rowUpper.push_back(up >= infBound ? kInfinity : up + shift);
    if (!lp_.rowNames.empty()) red.rowNames.push_back(lp_.rowNames[r]);
  }
  size_t cols = 0, entries = 0;
  for (int j = 0; j < n_; ++j) {
    if (status_[j] < -1) continue;
    ++cols;
    entries += static_cast<size_t>(colCount_[j]);
  }
  red.colStart.reserve(cols + 1);
  red.colLower.reserve(cols);
  red.colUpper.reserve(cols);
  red.cost.reserve(cols);
  outcome.reducedColToOriginal.reserve(cols);
  red.rowIndex.reserve(entries);
  red.value.reserve(entries);
  red.colStart.assign(1, 0);
  for (int j = 0; j < n_; ++j) {
    if (status_[j] < -1) continue;
    outcome.reducedColToOriginal.push_back(j);
    // Active part: colCount[j] positions from colBeg[j] (1-based).
    const int begin = colBeg_[j] - 1;
    for (int k = begin; k < begin + colCount_[j]; ++k) {
      const int r = rowIndex_[k] - 1;
      if (r < 0 || r >= m_ || newRow[r] < 0)
        throw std::runtime_error("presolve left column " + lp_.colName(j) +
                                 " with an active entry in removed row " +
                                 (r >= 0 && r < m_ ? lp_.rowName(r) : std::to_string(r + 1)));
      red.rowIndex.push_back(newRow[r]);
      red.value.push_back(colValue_[k]);
    }
    red.colStart.push_back(static_cast<int>(red.value.size()));
    red.colLower.push_back(hostLower(lower_[j], infBound));
    red.colUpper.push_back(hostUpper(upper_[j], infBound));
    red.cost.push_back(cost_[j]);
    if (!lp_.isInteger.empty()) red.isInteger.push_back(lp_.isInteger[j]);
    if (!lp_.colNames.empty()) red.colNames.push_back(lp_.colNames[j]);
  }
  red.numRows = static_cast<int>(outcome.reducedRowToOriginal.size());
  red.numCols = static_cast<int>(outcome.reducedColToOriginal.size());
  if (settings_.originalUnits) unscaleReduced(outcome);
}

// Takes the scale factors back out of the reduced LP: column j's variable
// was multiplied by F_j and row r divided by F_r, so an entry becomes
// a' F_j F_r, a cost c' F_j, a column bound l' / F_j, a row side b' F_r.
// The objective constant does not change.  An integer column's bounds were
// integral before the library scaled the column at the end: they are
// rounded back where the division left a last-digit error.
void PresolveRunner::unscaleReduced(PresolveOutcome& outcome) {
  LinearProgram& red = outcome.reduced;
  const std::vector<int>& cols = outcome.reducedColToOriginal;
  const std::vector<int>& rows = outcome.reducedRowToOriginal;
  // Where the division left a rounding error of the original's own number
  // (an entry, cost or bound presolve did not change), the original's
  // number is taken: the reduced LP then shows the model's own data.
  auto snap = [](double v, double original) {
    return std::isfinite(original) && std::fabs(v - original) <= 8e-16 * std::fabs(original)
               ? original
               : v;
  };
  for (int r = 0; r < red.numRows; ++r) {
    const int i = rows[r];
    const double f = std::fabs(scaleFactor_[n_ + i]);
    if (std::isfinite(red.rowLower[r]))
      red.rowLower[r] = snap(red.rowLower[r] * f, lp_.rowLower[i]);
    if (std::isfinite(red.rowUpper[r]))
      red.rowUpper[r] = snap(red.rowUpper[r] * f, lp_.rowUpper[i]);
  }
  std::vector<double> originalEntry(static_cast<size_t>(m_), 0.0);
  auto integral = [](double v) {
    const double k = std::nearbyint(v);
    return std::fabs(v - k) <= 1e-9 * (1.0 + std::fabs(v)) ? k : v;
  };
  for (int c = 0; c < red.numCols; ++c) {
    const int j = cols[c];
    const double f = std::fabs(scaleFactor_[j]);
    red.cost[c] = snap(red.cost[c] * f, lp_.cost[j]);
    for (int k = lp_.colStart[j]; k < lp_.colStart[j + 1]; ++k)
      originalEntry[lp_.rowIndex[k]] = lp_.value[k];
    for (int k = red.colStart[c]; k < red.colStart[c + 1]; ++k) {
      const int r = rows[red.rowIndex[k]];
      red.value[k] = snap(red.value[k] * f * std::fabs(scaleFactor_[n_ + r]), originalEntry[r]);
    }
    for (int k = lp_.colStart[j]; k < lp_.colStart[j + 1]; ++k)
      originalEntry[lp_.rowIndex[k]] = 0.0;
    const bool isInteger = !red.isInteger.empty() && red.isInteger[c] != 0;
    if (std::isfinite(red.colLower[c])) {
      red.colLower[c] = snap(red.colLower[c] / f, lp_.colLower[j]);
      if (isInteger) red.colLower[c] = integral(red.colLower[c]);
    }
    if (std::isfinite(red.colUpper[c])) {
      red.colUpper[c] = snap(red.colUpper[c] / f, lp_.colUpper[j]);
      if (isInteger) red.colUpper[c] = integral(red.colUpper[c]);
    }
  }
}

void PresolveRunner::keepRecord(PresolveOutcome& outcome) const {
  auto record = std::make_shared<PresolveRecord>();
  record->n = n_;
  record->m = m_;
  // An elimination withdrawn inside the call did not take part in it.
  record->passMask = outcome.eliminationWithdrawn ? settings_.passMask & ~PRESOLVE_ELIMINATION
                                                  : settings_.passMask;
  record->status = statusCode_;
  record->infBound = 0.9 * settings_.bigBound;
  const size_t items = static_cast<size_t>(n_) + static_cast<size_t>(m_);
  record->itemStatus.assign(status_.begin(), status_.begin() + static_cast<long>(items));
  for (int k = 0; k < elimCount_; ++k) record->elimList.push_back(elimList_[k] - 1);
  record->lower.assign(lower_.begin(), lower_.begin() + static_cast<long>(items));
  record->upper.assign(upper_.begin(), upper_.begin() + static_cast<long>(items));
  record->rowShift.assign(rowShift_.begin(), rowShift_.begin() + m_);
  record->cost.assign(cost_.begin(), cost_.begin() + n_);
  record->colRecord.assign(colRecord_.begin(), colRecord_.begin() + n_);
  record->scaleFactor.assign(scaleFactor_.begin(), scaleFactor_.begin() + static_cast<long>(items));
  record->messages = outcome.messages;
  outcome.record = std::move(record);
}

void PresolveRunner::keepForPostsolve(PresolveOutcome& outcome) {
  auto state = std::make_unique<PostsolveState>();
  state->params = params_;
  state->n = n_;
  state->m = m_;
  state->elimCount = elimCount_;
  state->scaled = settings_.scaling ? 1 : 0;
  state->originalUnits = settings_.originalUnits;
  // Postsolve reads the column storage only: positions 1..colStart[n+1]-1.
  const size_t stored = static_cast<size_t>(colStart_[n_] - 1);
  elimList_.resize(static_cast<size_t>(elimCount_ > 0 ? elimCount_ : 1));
  elimList_.shrink_to_fit();
  state->colStart = std::move(colStart_);
  state->rowIndex.assign(rowIndex_.get(), rowIndex_.get() + stored);
  state->colValue.assign(colValue_.get(), colValue_.get() + stored);
  rowIndex_.reset();
  colValue_.reset();
  state->status = std::move(status_);
  state->colRecord = std::move(colRecord_);
  state->elimList = std::move(elimList_);
  state->upper = std::move(upper_);
  state->lower = std::move(lower_);
  state->rowShift = std::move(rowShift_);
  state->cost = std::move(cost_);
  state->scaleFactor = std::move(scaleFactor_);
  state->colMap = outcome.reducedColToOriginal;
  state->rowMap = outcome.reducedRowToOriginal;
  if ((settings_.passMask & PRESOLVE_SPARSER) != 0) {
    state->recomputeDuals = true;
    LinearProgram& original = state->original;
    original.numRows = lp_.numRows;
    original.numCols = lp_.numCols;
    original.colStart = lp_.colStart;
    original.rowIndex = lp_.rowIndex;
    original.value = lp_.value;
    original.cost = lp_.cost;
    original.rowNames = lp_.rowNames;
    original.colNames = lp_.colNames;
  }
  outcome.postsolver.state_ = std::move(state);
}

const std::vector<std::string>& presetNames() {
  static const std::vector<std::string> names{"library", "solver", "extended"};
  return names;
}

void applyPreset(const std::string& name, PresolveSettings& settings) {
  const std::vector<std::string>& names = presetNames();
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    std::string known;
    for (const std::string& n : names) known += (known.empty() ? "" : ", ") + n;
    throw std::invalid_argument("unknown preset '" + name + "' (known: " + known + ")");
  }
  const PresolveSettings defaults;
  settings.passMask = defaults.passMask;
  settings.mode = defaults.mode;
  settings.scaling = defaults.scaling;
  settings.aggregatorRoom = defaults.aggregatorRoom;
  settings.eliminationFillLimit = defaults.eliminationFillLimit;
  settings.extendedReductions = defaults.extendedReductions;
  settings.extendedRounds = defaults.extendedRounds;
  if (name == "library") return;
  if (name == "solver" || name == "extended") {
    // Measured with Clp's dual simplex on Kennington and Netlib
    // (docs/benchmarks.md): the solver scales the model itself, and the
    // library's scaling before it cost half to two thirds more iterations
    // (cre);
    // tightened bounds and the bound transfers of mode 1 remove rows that
    // mode 0 keeps (a fifth of ken-18's nonzeros); an elimination with more
    // than six new nonzeros per eliminated variable made each iteration
    // dearer and took more of them (cre: twice the time), while below that
    // (ken: about one, pds: four to five) it removed rows the solver gains
    // from; room 6 lets the aggregator's second call run.
    settings.mode = 1;
    settings.scaling = false;
    settings.aggregatorRoom = 6;
    settings.eliminationFillLimit = 6.0;
    if (name == "extended") {
      // One round: on Kennington it leaves fewer nonzeros than Clp's and
      // HiGHS's presolve; a second round removes a little more for half as
      // much presolve time again.
      settings.extendedReductions = true;
      settings.extendedRounds = 1;
      // The elimination of dfl001 (6.2 new nonzeros per eliminated
      // variable) is kept: without it the round's reductions leave a model
      // that takes Clp 33,922 dual iterations, with it 25,364 (the solver
      // preset without it 25,345, with it 27,868, so it keeps 6).  cre
      // (7.1 to 8.3) still loses its elimination; between 6 and 6.5 on
      // Netlib lie only tuff and d6cube.  Netlib keeps 914 nonzeros fewer.
      settings.eliminationFillLimit = 6.5;
    }
  }
}

namespace {

// The elimination's counts in the aggregator's first call, from its line
// "%7d row/cols eliminated, %7d fill-in created.".  The first call decides:
// a second call works on what the first left, typically the rows with the
// longest entries, and its fill-in per elimination is higher wherever it
// runs (pds-20: 5 in the first call, 10 in the second).
void eliminationCounts(const std::vector<std::string>& lines, int& eliminated, int& fillIn) {
  eliminated = fillIn = 0;
  for (const std::string& line : lines)
    if (std::sscanf(line.c_str(), "%d row/cols eliminated, %d fill-in created.", &eliminated,
                    &fillIn) == 2)
      return;
  eliminated = fillIn = 0;
}

// The aggregator's stages that combine rows and so leave rounding their
// entries do not show.  (The dependent-row search calls a program
// infeasible only for an exact dependency: its verdict stands.)
constexpr int kCombiningStages = PRESOLVE_ELIMINATION | PRESOLVE_SPARSER;

// One library call; a verdict is confirmed by a call without the
// combining stages and scaling (PresolveSettings::confirmVerdicts).  Over
// 10,000 random seeds in the library's configurations the false "primal
// infeasible" verdicts fell from 82 to 50, and no run that passed failed.
PresolveOutcome presolveConfirmed(const LinearProgram& lp, const PresolveSettings& settings) {
  PresolveOutcome first = PresolveRunner(lp, settings).run();
  const bool verdict = first.status == PRESOLVE_STATUS_DUAL_INFEASIBLE ||
                       first.status == PRESOLVE_STATUS_PRIMAL_INFEASIBLE;
  // An elimination withdrawn inside the call did not take part.
  const int mask =
      first.eliminationWithdrawn ? settings.passMask & ~PRESOLVE_ELIMINATION : settings.passMask;
  const bool plainDiffers = (mask & kCombiningStages) != 0 || settings.scaling;
  if (!verdict || !settings.confirmVerdicts || settings.maxReductions >= 0 || !plainDiffers)
    return first;
  PresolveSettings plain = settings;
  plain.passMask &= ~kCombiningStages;
  plain.scaling = false;
  PresolveOutcome second = PresolveRunner(lp, plain).run();
  if (!second.hasReducedProblem()) {
    first.presolveSeconds += second.presolveSeconds;
    return first;
  }
  second.presolveSeconds += first.presolveSeconds;
  second.verdictWithdrawn = first.status;
  second.eliminationWithdrawn = first.eliminationWithdrawn;
  second.eliminated = first.eliminated;
  second.fillIn = first.fillIn;
  second.messages.push_back(std::string("Presolve found the program ") +
                            presolveStatusText(first.status) +
                            ", but not without the elimination and scaling: that presolve is "
                            "returned, and the solver decides");
  if (settings.onMessage) settings.onMessage(second.messages.back().c_str());
  return second;
}

// How far over the fill-in limit the first call's elimination must go for
// the later calls of a scaled chain to run without it (see
// runExtendedRounds).
constexpr double kReuseWithdrawalMargin = 1.5;

// One library call, made again without the elimination when its fill-in
// per eliminated variable is over the limit.
PresolveOutcome presolveWithFillLimit(const LinearProgram& lp, const PresolveSettings& settings) {
  PresolveOutcome first = presolveConfirmed(lp, settings);
  // Withdrawn inside the call: its outcome is that of the call without it.
  if (first.eliminationWithdrawn) return first;
  eliminationCounts(first.messages, first.eliminated, first.fillIn);
  const bool over = settings.eliminationFillLimit > 0.0 &&
                    (settings.passMask & PRESOLVE_ELIMINATION) != 0 && first.eliminated > 0 &&
                    first.fillIn > settings.eliminationFillLimit * first.eliminated;
  if (!over || !first.hasReducedProblem()) return first;
  PresolveSettings without = settings;
  without.passMask &= ~PRESOLVE_ELIMINATION;
  PresolveOutcome second = presolveConfirmed(lp, without);
  second.presolveSeconds += first.presolveSeconds;
  second.eliminationWithdrawn = true;
  second.eliminated = first.eliminated;
  second.fillIn = first.fillIn;
  return second;
}

}  // namespace

// Appends a library call on the output of `link` (on the reduced LP itself
// without a link) to `outcome`: messages, maps, reduced LP and postsolver.
namespace {

// Whether the round left a row of at most one entry, or a column that it
// shortened to at most one entry by dropping rows: the library's singleton
// and empty-line passes have work there.
bool leftShortLine(const extended::Link& link, const LinearProgram& input) {
  const LinearProgram& output = link.output();
  std::vector<int> rowLength(static_cast<size_t>(output.numRows), 0);
  for (const int r : output.rowIndex) ++rowLength[static_cast<size_t>(r)];
  if (std::any_of(rowLength.begin(), rowLength.end(), [](int length) { return length <= 1; }))
    return true;
  for (int j = 0; j < output.numCols; ++j) {
    const int length = output.colStart[j + 1] - output.colStart[j];
    const int k = link.colMap()[static_cast<size_t>(j)];
    if (length <= 1 && length < input.colStart[k + 1] - input.colStart[k]) return true;
  }
  return false;
}

// Whether the library call after a round is worth its time: it costs about
// a third of the first call and finds what the round's changes let the
// passes find.  A round that substituted columns out (doubleton equations,
// implied-free columns) changed rows, and the call after it finds singletons
// and proves infeasibility where the round moved a side (CPLEX2 of the
// infeasible set, infeasible by a side of 1e-7, reaches the solver, which
// solves it within its tolerances, when that call is left out); it runs
// unless the round removed less than a 500th of the nonzeros (on Netlib
// such a call removed nothing more; on Kennington 3,700 of 1.15 million).
// After a round that only fixed columns and dropped rows or sides, the call
// of an unscaled chain found nothing on Netlib below a twentieth of the
// nonzeros removed (6 nonzeros on 19 models, at a quarter of their
// presolve time).  Above it, it found something only where the round left
// a row of at most one entry (the sctap models: the singletons and the
// duplicates they uncover, 363 nonzeros; seba); elsewhere (fit1p, fit2p,
// standata, standgub, the osa models) nothing, at up to a fifth of the
// presolve time.  A scaled chain keeps the call there: its last call
// scales what this one leaves, and the library's scaled passes failed on
// 25 more of 200,000 random models without it.
bool worthCallAfter(const extended::Link& link, const LinearProgram& input, bool scaledChain) {
  const LinearProgram& output = link.output();
  const double before = static_cast<double>(input.value.size());
  const double after = static_cast<double>(output.value.size());
  const extended::RoundCounts& counts = link.counts();
  const bool substituted = counts.doubletonEquations + counts.freeColumnSubstitutions > 0;
  if (substituted || scaledChain) return before - after >= 0.002 * before;
  return before - after >= 0.05 * before && leftShortLine(link, input);
}

}  // namespace

void PresolveRunner::appendCall(PresolveOutcome& outcome, std::unique_ptr<extended::Link> link,
                                PresolveOutcome&& next) {
  outcome.messages.insert(outcome.messages.end(), next.messages.begin(), next.messages.end());
  outcome.presolveSeconds += next.presolveSeconds;
  outcome.arrayBytes = std::max(outcome.arrayBytes, next.arrayBytes);
  std::vector<int> colMap(next.reducedColToOriginal.size());
  for (size_t c = 0; c < colMap.size(); ++c) {
    const int inner = next.reducedColToOriginal[c];
    colMap[c] = outcome.reducedColToOriginal[link ? link->colMap()[inner] : inner];
  }
  std::vector<int> rowMap(next.reducedRowToOriginal.size());
  for (size_t r = 0; r < rowMap.size(); ++r) {
    const int inner = next.reducedRowToOriginal[r];
    rowMap[r] = outcome.reducedRowToOriginal[link ? link->rowMap()[inner] : inner];
  }
  outcome.reducedColToOriginal = std::move(colMap);
  outcome.reducedRowToOriginal = std::move(rowMap);
  outcome.reduced = std::move(next.reduced);
  outcome.status = next.status;
  outcome.postsolver.state_->rounds.push_back(
      PostsolveState::Round{std::move(link), std::move(next.postsolver)});
}

// Rounds of extended reductions, each followed by a library call on what
// they left, appended to `outcome` and its postsolver.  A round that finds
// nothing ends the stage; so does a library call that ends without a
// reduced LP (the chain then stops at the round before, whose reduced LP is
// still a sound one).  The calls run unscaled: the library's passes are
// fragile on the magnitudes that its own scaling leaves, so a scaled LP is
// never presolved again.  With scaling asked for, one more library call on
// the last reduced LP scales it (and may find more to remove).
void PresolveRunner::runExtendedRounds(PresolveOutcome& outcome, const PresolveSettings& settings) {
  PresolveSettings inner = settings;
  inner.extendedReductions = false;
  inner.scaling = false;
  // In an unscaled chain (the presets) the calls after a round run without
  // the elimination: the first call has eliminated what it could, or
  // withdrew its elimination over the fill-in limit, and a second
  // elimination found 9 nonzeros on Netlib and 31 on Kennington for a tenth
  // of the calls' time (its copy for the fill limit, or its fill over the
  // limit again).  A scaled chain keeps it unless the first call went far
  // over the limit: its last call scales what these calls leave, and the
  // library's scaled passes failed on 45 more of 200,000 random models
  // (default passes, mode 0) after calls without it.  Where the first call
  // went over 1.5 times the limit, the later calls went over it too or
  // eliminated nothing on Netlib (29 models), and would only presolve
  // twice.
  const bool farOverLimit =
      outcome.eliminationWithdrawn && outcome.eliminated > 0 &&
      outcome.fillIn > kReuseWithdrawalMargin * settings.eliminationFillLimit * outcome.eliminated;
  if (!settings.scaling || farOverLimit) inner.passMask &= ~PRESOLVE_ELIMINATION;
  // The stage's own lines go where the library's do: into the outcome and
  // to the live callback.
  auto note = [&outcome, &settings](const std::string& line) {
    outcome.messages.push_back(line);
    if (settings.onMessage) settings.onMessage(line.c_str());
  };
  // A call that fails ends the stage; an exception of the host's own
  // callback (a host that cancels) goes on to the host, as it does from the
  // first call.
  // The lines of a call that ends the stage stay in the outcome too: the
  // callback has had them already.
  auto nextCall = [&note, &outcome](const LinearProgram& lp, const PresolveSettings& with,
                                    PresolveOutcome& next) {
    bool hostThrew = false;
    std::vector<std::string> seen;
    PresolveSettings watched = with;
    if (with.onMessage)
      watched.onMessage = [&hostThrew, &with, &seen](const char* line) {
        seen.emplace_back(line);
        try {
          with.onMessage(line);
        } catch (...) {
          hostThrew = true;
          throw;
        }
      };
    try {
      next = presolveProblem(lp, watched);
    } catch (const std::exception& e) {
      if (hostThrew) throw;
      outcome.messages.insert(outcome.messages.end(), seen.begin(), seen.end());
      note(std::string("EXTEND: stopped, the next presolve call failed: ") + e.what());
      return false;
    }
    if (!next.hasReducedProblem()) {
      outcome.messages.insert(outcome.messages.end(), next.messages.begin(), next.messages.end());
      note(std::string("EXTEND: stopped, the next presolve call ended ") +
           presolveStatusText(next.status));
      return false;
    }
    return true;
  };
  for (int round = 0; round < settings.extendedRounds; ++round) {
    if (outcome.status != PRESOLVE_STATUS_DONE || outcome.reduced.numCols == 0) break;
    const auto start = std::chrono::steady_clock::now();
    auto link = std::make_unique<extended::Link>(outcome.reduced);
    outcome.presolveSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (link->removed() == 0) break;
    // Before the next call, whose lines follow it.
    note(" ");
    note(link->summary());
    PresolveOutcome next;
    const bool last = !worthCallAfter(*link, outcome.reduced, settings.scaling);
    if (last) {
      // The link's output is the reduced LP, and the rounds end.
      next.status = PRESOLVE_STATUS_DONE;
      next.reduced = link->output();
      next.reducedColToOriginal.resize(static_cast<size_t>(next.reduced.numCols));
      std::iota(next.reducedColToOriginal.begin(), next.reducedColToOriginal.end(), 0);
      next.reducedRowToOriginal.resize(static_cast<size_t>(next.reduced.numRows));
      std::iota(next.reducedRowToOriginal.begin(), next.reducedRowToOriginal.end(), 0);
      note("EXTEND: no further presolve call after this round");
      appendCall(outcome, std::move(link), std::move(next));
      break;
    }
    if (!nextCall(link->output(), inner, next)) break;
    appendCall(outcome, std::move(link), std::move(next));
  }
  if (settings.scaling && outcome.status == PRESOLVE_STATUS_DONE) {
    PresolveSettings last = inner;
    last.scaling = true;
    // No elimination in this call: on a model that has been through it
    // already it mostly adds fill.
    last.passMask &= ~(PRESOLVE_ELIMINATION | PRESOLVE_DEPENDENT_ROWS | PRESOLVE_SPARSER);
    PresolveOutcome next;
    if (nextCall(outcome.reduced, last, next)) appendCall(outcome, nullptr, std::move(next));
  }
}

PresolveOutcome presolveProblem(const LinearProgram& lp, const PresolveSettings& settings) {
  if (settings.extendedReductions) {
    // The reduced LP of a scaled call is in scaled units, where integrality
    // means nothing: a second call could not keep integer bounds integral.
    if (std::any_of(lp.isInteger.begin(), lp.isInteger.end(), [](char c) { return c != 0; })) {
      PresolveOutcome outcome = presolveWithFillLimit(lp, settings);
      outcome.messages.push_back("EXTEND: skipped, the program has integer columns");
      if (settings.onMessage) settings.onMessage(outcome.messages.back().c_str());
      return outcome;
    }
    PresolveSettings first = settings;
    first.scaling = false;
    validateSettings(settings);
    PresolveOutcome outcome = presolveWithFillLimit(lp, first);
    if (outcome.hasReducedProblem()) PresolveRunner::runExtendedRounds(outcome, settings);
    return outcome;
  }
  return presolveWithFillLimit(lp, settings);
}

LpSolution Postsolver::recover(const LpSolution& reducedIn, RecoveryNotes* notes) const {
  if (!state_) throw std::logic_error("no reduced problem to postsolve (presolve did not finish)");
  const PostsolveState& s = *state_;
  // The extended rounds, last first, bring the solution back onto this
  // call's own reduced LP.
  LpSolution chained;
  for (auto it = s.rounds.rbegin(); it != s.rounds.rend(); ++it) {
    const LpSolution& from = it == s.rounds.rbegin() ? reducedIn : chained;
    // A round that was not followed by a library call has none to undo.
    if (it->library.valid())
      chained = it->library.recover(from);
    else if (&from != &chained)
      chained = from;
    if (it->link) chained = it->link->recover(chained);
  }
  const LpSolution& reduced = s.rounds.empty() ? reducedIn : chained;
  const size_t cols = s.colMap.size(), rows = s.rowMap.size();
  auto requireLength = [](const char* name, size_t actual, size_t expected) {
    if (actual != expected)
      throw std::invalid_argument(std::string(name) + " has " + std::to_string(actual) +
                                  " entries, the reduced LP needs " + std::to_string(expected));
  };
  requireLength("colValue", reduced.colValue.size(), cols);
  requireLength("reducedCost", reduced.reducedCost.size(), cols);
  requireLength("rowDual", reduced.rowDual.size(), rows);
  const bool haveBasis = !reduced.colBasic.empty() || !reduced.rowBasic.empty();
  if (haveBasis) {
    requireLength("colBasic", reduced.colBasic.size(), cols);
    requireLength("rowBasic", reduced.rowBasic.size(), rows);
  }
  requireFiniteValues("colValue", reduced.colValue);
  requireFiniteValues("reducedCost", reduced.reducedCost);
  requireFiniteValues("rowDual", reduced.rowDual);

  const int n = s.n, m = s.m;
  const size_t items = s.status.size();
  const double infBound = s.params.infBound;
  // kt_pstsol rewrites bounds, shifts and costs: work on copies.
  std::vector<double> upper = s.upper, lower = s.lower, rowShift = s.rowShift, cost = s.cost;
  std::vector<int> status = s.status;
  std::vector<double> primal(items, 0.0), rowDual(rowShift.size(), 0.0),
      reducedCost(cost.size(), 0.0);
  std::vector<int> basis(items, 0), stackPos(items, 0);
  std::vector<double> rowActivity(rowShift.size(), 0.0);
  std::vector<double> workValues(static_cast<size_t>(s.elimCount > 0 ? s.elimCount : 1), 0.0);

  // A solution in the original's units goes back into the library's:
  // x' = x F_j, d' = d / F_j, y' = y F_r.
  auto colScale = [&](size_t c) {
    return s.originalUnits ? std::fabs(s.scaleFactor[s.colMap[c]]) : 1.0;
  };
  auto rowScale = [&](size_t c) {
    return s.originalUnits ? std::fabs(s.scaleFactor[n + s.rowMap[c]]) : 1.0;
  };
  for (size_t c = 0; c < cols; ++c) {
    const int j = s.colMap[c];
    primal[j] = reduced.colValue[c] * colScale(c);
    reducedCost[j] = reduced.reducedCost[c] / colScale(c);
    bool basic;
    if (haveBasis) {
      basic = reduced.colBasic[c] != 0;
    } else {
      const double x = primal[j];
      const bool atLower = lower[j] > -infBound && x - lower[j] <= 1e-9 * (1.0 + std::fabs(x));
      const bool atUpper = upper[j] < infBound && upper[j] - x <= 1e-9 * (1.0 + std::fabs(x));
      basic = !atLower && !atUpper && std::fabs(reducedCost[j]) <= 1e-9;
    }
    status[j] = basic ? 1 : 0;
  }
  for (size_t c = 0; c < rows; ++c) {
    const int r = s.rowMap[c];
    rowDual[r] = reduced.rowDual[c] * rowScale(c);
    const bool basic = haveBasis ? reduced.rowBasic[c] != 0 : std::fabs(rowDual[r]) <= 1e-9;
    status[n + r] = basic ? 1 : 0;
    // kt_pstsol takes the shift of a surviving row to include its finite lower bound.
    if (lower[n + r] > -infBound) rowShift[r] += lower[n + r];
  }

  kt_pstsol(&s.params, s.colStart.data(), s.rowIndex.data(), s.colValue.data(), status.data(),
            status.data() + n, s.colRecord.data(), upper.data(), lower.data(), upper.data() + n,
            lower.data() + n, rowShift.data(), cost.data(), primal.data(), rowDual.data(),
            reducedCost.data(), basis.data(), stackPos.data(), rowActivity.data(),
            s.scaleFactor.data(), s.scaled, s.elimList.data(), s.elimCount, workValues.data());

  // Column j's variable was multiplied by F[j], row r divided by F[n+r]:
  // x = x'/F_j, activity = value'*F_r, y = y'/F_r, d = d'*F_j.
  LpSolution out;
  out.colValue.resize(n);
  out.reducedCost.resize(n);
  out.colBasic.resize(n);
  for (int j = 0; j < n; ++j) {
    const double f = std::fabs(s.scaleFactor[j]);
    out.colValue[j] = primal[j] / f;
    out.reducedCost[j] = reducedCost[j] * f;
    out.colBasic[j] = basis[j] == 1 ? 1 : 0;
  }
  out.rowActivity.resize(m);
  out.rowDual.resize(m);
  out.rowBasic.resize(m);
  for (int r = 0; r < m; ++r) {
    const double f = std::fabs(s.scaleFactor[n + r]);
    out.rowActivity[r] = primal[n + r] * f;
    out.rowDual[r] = rowDual[r] / f;
    out.rowBasic[r] = basis[n + r] == 1 ? 1 : 0;
  }
  if (s.recomputeDuals) {
    const BasisDualsResult duals = basisRowDuals(s.original, out.colBasic, out.rowBasic);
    if (duals.solved) {
      if (notes != nullptr) {
        notes->postsolveRowDual = out.rowDual;
        notes->postsolveReducedCost = out.reducedCost;
      }
      out.rowDual = duals.rowDual;
      for (int j = 0; j < n; ++j) {
        double d = s.original.cost[j];
        for (int k = s.original.colStart[j]; k < s.original.colStart[j + 1]; ++k)
          d -= s.original.value[k] * out.rowDual[s.original.rowIndex[k]];
        out.reducedCost[j] = d;
      }
    }
    if (notes != nullptr) {
      notes->dualsRecomputed = duals.solved;
      notes->dualsNote = duals.reason;
      notes->nucleusSize = duals.nucleusSize;
    }
  }
  return out;
}

}  // namespace presolve::toolkit
