// The C++ API over the exported presolve interface: takes an ordinary LP,
// allocates every array the library needs, runs presolveDriver, and hands
// back the reduced LP with its maps and a postsolver that maps a solution of
// the reduced LP back onto the original one, in original units.
#ifndef PRESOLVE_TOOLS_PRESOLVE_API_H
#define PRESOLVE_TOOLS_PRESOLVE_API_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "linear_program.h"  // beside this header, in the source tree and installed
#include "presolve/presolve.h"
#include "reduction_report.h"

namespace presolve::toolkit {

// The passes as named flags; toMask/fromMask convert to the library's bits.
struct PassFlags {
  bool rowSingletons = true;
  bool colSingletons = true;
  bool rowActivity = true;
  bool cheapDual = true;
  bool dualCheck = true;
  bool boundCheck = true;
  bool duplicates = true;
  bool doubletonRows = false;
  bool elimination = true;
  bool dependentRows = false;
  bool sparser = false;
  bool pinnedDualRows = false;

  int toMask() const;
  static PassFlags fromMask(int mask);
};

// Every bit of the pass mask that switches something on; the others mean
// nothing and are refused.
constexpr int kDefinedPassBits = 0x17FF;

// The most room the aggregator may be given, times the nonzeros.
constexpr int kMaxAggregatorRoom = 64;

struct PresolveSettings {
  int passMask = PRESOLVE_DEFAULT_MASK;  // raw mask; setPasses writes it from flags
  int mode = 0;                          // presolve mode 0, 1 or 2
  bool scaling = true;
  double bigBound = 1e30;
  // Units of PresolveOutcome::reduced.  false (the default): the library's
  // scaled units, in which Postsolver::recover takes the solution.  true: the
  // original's units, the scale factors taken back out (a column's values,
  // bounds and reduced costs as in the original, a row's activity, sides and
  // dual too), so that any solver's answer to the reduced LP is an answer in
  // the original's units; recover() then takes the solution in those units
  // and rescales it before postsolve.  Integer columns keep integral bounds
  // (rounded where taking the factor out left a last-digit error).
  bool originalUnits = false;
  // Stop after this many entries of the elimination stack (-1: no limit).
  // Passes look at it only before a reduction, so a reduction that starts
  // below the limit completes (a forcing row with its columns may pass it)
  // and postsolve stays exact.  For finding the first reduction after
  // which a result is wrong (`presolve bisect`).
  int maxReductions = -1;
  // Reductions beyond the library's passes, run on the reduced LP between
  // library calls (presolve, the reductions, presolve again, ... up to
  // extendedRounds times, fewer once a round finds nothing or too little
  // for another call, which then runs without the elimination): rows (or row
  // sides) that the column bounds implied by other rows make redundant,
  // columns fixed because another column or the signs of the row duals
  // dominate them (parallel columns with different costs among them), and
  // bounded column singletons of equality rows taken as the row's slack.
  // Postsolve undoes them exactly (values, duals, reduced costs, basis).
  // The library calls run unscaled; with `scaling` a last call scales the
  // result.  Programs with integer columns are left to the library alone.
  // Off by default: the library's own result is then unchanged.
  bool extendedReductions = false;
  int extendedRounds = 2;
  // Room given to the aggregator, as a multiple of the nonzeros: the column
  // file gets aggregatorRoom * nnz positions and the row file
  // (aggregatorRoom - 1) * nnz.  The aggregator runs only while its files
  // have room for three times the stored entries; the fill-in and the
  // parked entries of the first call grow them, so that with the least
  // room (3) its second call skips itself on many models.  Between 2 (the
  // aggregator never runs) and 64; it has no effect when the mask holds
  // none of the aggregator's stages.
  int aggregatorRoom = 3;
  // Fill-in limit of the elimination (0: none).  The elimination substitutes
  // variables out through equality rows; where its first call creates on
  // average more than this many new nonzeros per eliminated variable, the
  // reduced model can take a dual simplex many more iterations, each
  // dearer, than the model presolved without it (docs/benchmarks.md).
  // With a limit, such a presolve goes on as the presolve without the
  // elimination would, from the state before the elimination, and that
  // result is returned (PresolveOutcome::eliminationWithdrawn).
  double eliminationFillLimit = 0.0;
  // Confirm the library's verdicts.  The passes decide "infeasible" and
  // "unbounded" within tolerances of the rows they see; after the
  // aggregator's eliminations and the scaling those rows carry rounding
  // their entries do not show, and a feasible, bounded program can be
  // called infeasible.  With this on, a verdict (status 3 or 4) stands only
  // when presolve without the elimination and the sparser and without
  // scaling reaches it too; otherwise that run's reduced LP is returned
  // (PresolveOutcome::verdictWithdrawn) and the solver decides.  A verdict
  // costs a second presolve; nothing else changes.  Off under a reduction
  // limit, whose runs must be those of the settings.
  bool confirmVerdicts = true;
  // Called with the library's lines as they are emitted, the lines that
  // PresolveOutcome::messages collects.  The lines of the aggregator call
  // that the fill-in limit judges inside a call come once the call has gone
  // on with its elimination, and not at all when it is withdrawn.  Where a
  // call is made again (a verdict confirmed, an elimination withdrawn by a
  // second call), the lines of both calls come.  An exception it throws ends
  // presolveProblem and reaches the caller (a way to cancel), from any of
  // the calls the extended stage makes too.
  std::function<void(const char*)> onMessage;

  void setPasses(const PassFlags& flags) { passMask = flags.toMask(); }
  PassFlags passes() const { return PassFlags::fromMask(passMask); }
};

// Named settings.  A preset starts from the library's defaults and sets
// what it names; the fields it does not name keep their defaults.
//  - "library": the library's defaults (mask 383, mode 0, scaling on,
//    aggregator room 3).
//  - "solver": what a simplex solver that scales the model itself solves
//    fastest (measured with Clp's dual simplex, docs/benchmarks.md): the
//    library's passes (mask 383) in mode 1, no library scaling, aggregator
//    room 6, elimination fill limit 6.
//  - "extended": "solver" plus one round of the reductions beyond the
//    library's passes (extendedReductions, extendedRounds 1), with the
//    elimination's fill limit at 6.5.
// Every preset hands back the reduced model and maps its solution back as
// the library's defaults do (postsolve in original units).
// Throws std::invalid_argument naming the known presets for any other name.
void applyPreset(const std::string& name, PresolveSettings& settings);

// The names applyPreset knows, in the order above.
const std::vector<std::string>& presetNames();

class PostsolveState;

// What recover() did beyond kt_pstsol.
struct RecoveryNotes {
  // The row duals were recomputed from the returned basis on the original
  // (the sparser was in the mask).
  bool dualsRecomputed = false;
  // Why they were not, when the sparser was in the mask: the caller should
  // then solve the original warm-started from the basis.
  std::string dualsNote;
  int nucleusSize = 0;  // order of the dense part of the basis solve
  // When they were recomputed: the row duals and reduced costs kt_pstsol
  // gave back (right where the sparser changed no row whose dual counts).
  std::vector<double> postsolveRowDual, postsolveReducedCost;
};

// Maps solutions of the reduced LP back onto the original LP.  It keeps the
// elimination record and the scale factors of one presolve; recover() may
// be called any number of times.
class Postsolver {
 public:
  Postsolver();
  ~Postsolver();
  Postsolver(Postsolver&&) noexcept;
  Postsolver& operator=(Postsolver&&) noexcept;

  bool valid() const { return state_ != nullptr; }

  // `reduced` is a solution of the reduced LP in its units (scaled, or the
  // original's when PresolveSettings::originalUnits was set) and
  // the toolkit's sign conventions: colValue and reducedCost per reduced
  // column, rowDual per reduced row (rowActivity is not read), and
  // optionally colBasic/rowBasic (1 basic, 0 nonbasic).  Without a basis one
  // is derived from the values (an item is nonbasic when its value sits at a
  // bound).  Returns values, row activities, duals, reduced costs and basis
  // of every original column and row in original units.  Throws
  // std::invalid_argument on mismatched lengths or NaN, std::logic_error
  // when the presolve left nothing to postsolve.
  //
  // The sparser (PRESOLVE_SPARSER) adds multiples of equality rows to other
  // rows and leaves no record: the duals kt_pstsol gives back for the rows
  // it changed are those of the changed rows.  When the mask held it, the
  // row duals are recomputed from the returned basis on the original
  // (B^T y = c_B, basic rows at y = 0) and the reduced costs set to
  // d = c - A^T y; values and basis stay as postsolve returned them.  Where
  // that solve gives up (a basis with the wrong count, singular, or too
  // large a dense part), the duals stay those of kt_pstsol and `notes`
  // says why.
  LpSolution recover(const LpSolution& reduced, RecoveryNotes* notes = nullptr) const;

  // Whether recover() recomputes the row duals from the basis.
  bool recomputesDuals() const;

  // Whether recover() takes solutions in the original's units
  // (PresolveSettings::originalUnits).
  bool takesOriginalUnits() const;

  // Bytes held for postsolve.
  size_t memoryBytes() const;

 private:
  friend class PresolveRunner;
  friend struct PostsolveStateAccess;  // the postsolve file (postsolve_file.h)
  std::unique_ptr<PostsolveState> state_;
};

struct PresolveOutcome {
  int status = 0;  // statusCode of presolveDriver
  std::vector<std::string> messages;
  LinearProgram reduced;                  // defined when status is 0 or 2
  std::vector<int> reducedColToOriginal;  // reduced column -> original column
  std::vector<int> reducedRowToOriginal;  // reduced row -> original row
  double presolveSeconds = 0.0;           // the library call alone (both, when run twice)
  // The presolve ran again without the elimination: the first run's
  // elimination went over PresolveSettings::eliminationFillLimit.  The
  // messages are those of the second run.
  bool eliminationWithdrawn = false;
  // The verdict (3 or 4) of the first run, when presolve without the
  // elimination, the sparser and scaling did not reach it and its reduced LP
  // was returned instead (PresolveSettings::confirmVerdicts); 0 otherwise.
  int verdictWithdrawn = 0;
  // The counts of the aggregator's first elimination call (of the first
  // run, when it ran twice).
  int eliminated = 0, fillIn = 0;
  size_t arrayBytes = 0;  // bytes of every array handed to presolveDriver
  Postsolver postsolver;
  // The record the library left (statuses, stack, slots), whatever the
  // status; report() turns it into words by the original's names.
  std::shared_ptr<const PresolveRecord> record;

  // The reduction report; `original` is the LP that was presolved.
  ReductionReport report(const LinearProgram& original) const {
    return makeReductionReport(original, *this);
  }

  bool hasReducedProblem() const {
    return status == PRESOLVE_STATUS_DONE || status == PRESOLVE_STATUS_EMPTY;
  }
};

// Presolves `lp`.  The program and the settings are validated first
// (std::invalid_argument with a clear message; the library is not called).
PresolveOutcome presolveProblem(const LinearProgram& lp, const PresolveSettings& settings);

// Text of a statusCode ("done", "empty", "dual infeasible", ...).
const char* presolveStatusText(int status);

}  // namespace presolve::toolkit

#endif
