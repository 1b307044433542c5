// The simple C interface: a session object around the C++ API.  Every entry
// point runs its work inside guard(), which turns each exception into an
// error code and a message kept on the handle, so that nothing thrown
// crosses into C.  Work that can fail is done on copies and committed only
// at the end, so a failed call leaves the session as it was.
#include "presolve/presolve_simple.h"

#include <cmath>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tools/toolkit/presolve_api.h"

namespace tk = presolve::toolkit;

// The flags build on each other: presolved needs loaded, and solved needs presolved. Loading an LP
// resets both later stages and a new presolve resets the solution, so results never outlive the LP
// or outcome they came from. The settings survive a load.
struct PresolveSimple {
  tk::LinearProgram lp;
  bool loaded = false;
  tk::PresolveSettings settings;
  bool presolved = false;
  tk::PresolveOutcome outcome;
  bool solved = false;
  tk::LpSolution solution;
  // Written by const getters too: the message of the last failed call.
  mutable std::string error;
};

namespace {

// An error detected by this layer, with its code.
struct SimpleError {
  int code;
  // Only the pointer is kept, so the text must outlive the throw; the callers pass string
  // literals.
  const char* text;
};

[[noreturn]] void fail(int code, const char* text) { throw SimpleError{code, text}; }

// Copying the text can itself run out of memory. That must not escape, because it would end the
// program from inside a catch block of guard.
void setError(const PresolveSimple* handle, const char* text) noexcept {
  try {
    handle->error = text;
  } catch (...) {
    // No room for the text: an empty message is all that can be given.
    handle->error.clear();
  }
}

// Runs `work` for `handle`, mapping every exception to an error code.
template <typename Work>
int guard(const PresolveSimple* handle, Work&& work) noexcept {
  // Without a handle there is nowhere to keep a message, so the caller gets the code alone. The
  // check also lets each work lambda use the handle freely.
  if (handle == nullptr) return PRESOLVE_SIMPLE_INVALID_ARGUMENT;
  try {
    work();
    // Success removes the message of an earlier failure, so a non-empty message belongs to the
    // latest guarded call.
    handle->error.clear();
    return PRESOLVE_SIMPLE_OK;
  } catch (const SimpleError& e) {
    setError(handle, e.text);
    return e.code;
  } catch (const std::bad_alloc&) {
    // This handler and the next must stand before the one for std::exception, their base class, or
    // their specific codes would be lost.
    setError(handle, "out of memory");
    return PRESOLVE_SIMPLE_OUT_OF_MEMORY;
  } catch (const std::invalid_argument& e) {
    // Reports bad input that the toolkit rejects with std::invalid_argument under the same code as
    // the checks made in this layer.
    setError(handle, e.what());
    return PRESOLVE_SIMPLE_INVALID_ARGUMENT;
  } catch (const std::exception& e) {
    setError(handle, e.what());
    return PRESOLVE_SIMPLE_INTERNAL_ERROR;
  } catch (...) {
    setError(handle, "unknown error");
    return PRESOLVE_SIMPLE_INTERNAL_ERROR;
  }
}

// Throws, so it may be called only from work running inside guard.
void requirePointer(const void* pointer, const char* text) {
  if (pointer == nullptr) fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT, text);
}

// A length of zero never touches data, which lets callers pass null for arrays that would be
// empty.
template <typename T>
std::vector<T> copyArray(const T* data, int length) {
  return length > 0 ? std::vector<T>(data, data + length) : std::vector<T>();
}

// A null destination means the caller does not want that array. The destination must hold
// from.size() elements, which cannot be checked here; an empty source leaves it unchanged. The
// cast widens the char basis marks to the int of the C interface.
template <typename T, typename Out>
void copyOut(const std::vector<T>& from, Out* to) {
  if (to == nullptr) return;
  for (size_t k = 0; k < from.size(); ++k) to[k] = static_cast<Out>(from[k]);
}

// Gatekeeper for all calls that need the reduced LP. The reference points into the handle and
// holds until the next successful presolve or load.
const tk::LinearProgram& reducedLp(const PresolveSimple* handle) {
  if (!handle->presolved)
    fail(PRESOLVE_SIMPLE_WRONG_STATE, "no presolve has run: call presolve_simple_presolve first");
  if (!handle->outcome.hasReducedProblem())
    fail(PRESOLVE_SIMPLE_WRONG_STATE,
         "the last presolve left no reduced LP (its status is infeasible or unbounded)");
  return handle->outcome.reduced;
}

const tk::LpSolution& lastSolution(const PresolveSimple* handle) {
  if (!handle->solved)
    fail(PRESOLVE_SIMPLE_WRONG_STATE, "no solution: call presolve_simple_postsolve first");
  return handle->solution;
}

}  // namespace

extern "C" {

// Cannot use guard, since no handle exists yet to keep a message on. The output is set to null
// first, so after a failed allocation the caller holds null, which presolve_simple_free accepts.
int presolve_simple_create(PresolveSimple** handle) {
  if (handle == nullptr) return PRESOLVE_SIMPLE_INVALID_ARGUMENT;
  *handle = nullptr;
  try {
    *handle = new PresolveSimple();
  } catch (const std::bad_alloc&) {
    return PRESOLVE_SIMPLE_OUT_OF_MEMORY;
  } catch (...) {
    return PRESOLVE_SIMPLE_INTERNAL_ERROR;
  }
  return PRESOLVE_SIMPLE_OK;
}

void presolve_simple_free(PresolveSimple* handle) { delete handle; }

// The text belongs to the handle. The next guarded call, even a getter, clears or replaces it, so
// a caller who needs it longer must copy it.
const char* presolve_simple_error_message(const PresolveSimple* handle) {
  if (handle == nullptr) return "null handle";
  return handle->error.c_str();
}

const char* presolve_simple_code_text(int code) {
  switch (code) {
    case PRESOLVE_SIMPLE_OK:
      return "ok";
    case PRESOLVE_SIMPLE_INVALID_ARGUMENT:
      return "invalid argument";
    case PRESOLVE_SIMPLE_WRONG_STATE:
      return "call out of order";
    case PRESOLVE_SIMPLE_OUT_OF_MEMORY:
      return "out of memory";
    case PRESOLVE_SIMPLE_INTERNAL_ERROR:
      return "internal error";
    default:
      return "unknown error code";
  }
}

const char* presolve_simple_version(void) { return presolve_version; }

// Takes the matrix by columns: the entries of column j are at positions colStart[j] up to, not
// including, colStart[j + 1]. With two columns and colStart {0, 2, 3}, column 0 has two entries,
// column 1 has one, and nnz is 3. All arrays are copied, so the caller may free them afterwards.
int presolve_simple_load_lp(PresolveSimple* handle, int numCols, int numRows, const int* colStart,
                            const int* rowIndex, const double* value, const double* colLower,
                            const double* colUpper, const double* cost, double objOffset,
                            const double* rowLower, const double* rowUpper) {
  return guard(handle, [&] {
    if (numCols < 0 || numRows < 0)
      fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT, "negative number of rows or columns");
    // Required even with no columns, because colStart[0] is still read and colStart[numCols] gives
    // the number of entries.
    requirePointer(colStart, "colStart is null");
    if (numCols > 0) {
      requirePointer(colLower, "colLower is null");
      requirePointer(colUpper, "colUpper is null");
      requirePointer(cost, "cost is null");
    }
    if (numRows > 0) {
      requirePointer(rowLower, "rowLower is null");
      requirePointer(rowUpper, "rowUpper is null");
    }
    if (colStart[0] != 0) fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT, "colStart[0] must be 0");
    const int nnz = colStart[numCols];
    // The count sizes the copies below, so its sign has to be checked before the full validation
    // can run.
    if (nnz < 0) fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT, "colStart[numCols] is negative");
    if (nnz > 0) {
      requirePointer(rowIndex, "rowIndex is null");
      requirePointer(value, "value is null");
    }
    tk::LinearProgram lp;
    lp.numCols = numCols;
    lp.numRows = numRows;
    lp.colStart = copyArray(colStart, numCols + 1);
    lp.rowIndex = copyArray(rowIndex, nnz);
    lp.value = copyArray(value, nnz);
    lp.colLower = copyArray(colLower, numCols);
    lp.colUpper = copyArray(colUpper, numCols);
    lp.cost = copyArray(cost, numCols);
    lp.rowLower = copyArray(rowLower, numRows);
    lp.rowUpper = copyArray(rowUpper, numRows);
    lp.objOffset = objOffset;
    // Throws on a bad LP while the handle is still untouched, so the previous LP and its results
    // stay usable.
    tk::validateLinearProgram(lp);

    // Replacing the whole LP also drops integrality marks set for the old one, so they must be set
    // again after each load.
    handle->lp = std::move(lp);
    handle->loaded = true;
    handle->presolved = false;
    handle->outcome = tk::PresolveOutcome();
    handle->solved = false;
    handle->solution = tk::LpSolution();
  });
}

// Null clears the marks; otherwise marks must hold one int per column of the loaded LP, with
// nonzero meaning integer. An outcome already computed is not changed, so new marks count from the
// next presolve.
int presolve_simple_set_integrality(PresolveSimple* handle, const int* marks) {
  return guard(handle, [&] {
    if (!handle->loaded) fail(PRESOLVE_SIMPLE_WRONG_STATE, "no LP loaded");
    std::vector<char> isInteger;
    if (marks != nullptr)
      for (int j = 0; j < handle->lp.numCols; ++j) isInteger.push_back(marks[j] != 0 ? 1 : 0);
    handle->lp.isInteger = std::move(isInteger);
  });
}

int presolve_simple_set_int_option(PresolveSimple* handle, int option, int value) {
  return guard(handle, [&] {
    switch (option) {
      case PRESOLVE_SIMPLE_PASS_MASK:
        // Rejects any bit outside the defined set. With the set 0x17ff named in the message,
        // 0x1000 passes but 0x0800 fails, since bit 11 is a gap. A mask of 0 is accepted.
        if (value < 0 || (value & ~presolve::toolkit::kDefinedPassBits) != 0)
          fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT,
               "pass mask has bits that name no pass (the passes are bits of 0x17ff)");
        handle->settings.passMask = value;
        break;
      case PRESOLVE_SIMPLE_MODE:
        if (value < 0 || value > 2)
          fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT, "presolve mode must be 0, 1 or 2");
        handle->settings.mode = value;
        break;
      case PRESOLVE_SIMPLE_SCALING:
        if (value != 0 && value != 1)
          fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT, "scaling must be 0 or 1");
        handle->settings.scaling = value != 0;
        break;
      case PRESOLVE_SIMPLE_BIG_BOUND:
        // A known option of the wrong type gets its own message pointing to the right setter,
        // instead of "unknown option".
        fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT,
             "the big bound is a real option: use presolve_simple_set_double_option");
      default:
        fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT, "unknown option");
    }
  });
}

int presolve_simple_set_double_option(PresolveSimple* handle, int option, double value) {
  return guard(handle, [&] {
    if (option == PRESOLVE_SIMPLE_BIG_BOUND) {
      // Written as negated comparisons so that NaN is refused too: value <= 0.0 would be false for
      // NaN and let it through. Infinity fails the second test.
      if (!(value > 0.0) || !(value <= 1e150))
        fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT, "the big bound must be positive and at most 1e150");
      handle->settings.bigBound = value;
    } else if (option == PRESOLVE_SIMPLE_PASS_MASK || option == PRESOLVE_SIMPLE_MODE ||
               option == PRESOLVE_SIMPLE_SCALING) {
      fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT,
           "this option is an integer: use presolve_simple_set_int_option");
    } else {
      fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT, "unknown option");
    }
  });
}

int presolve_simple_presolve(PresolveSimple* handle, int* status) {
  return guard(handle, [&] {
    if (!handle->loaded)
      fail(PRESOLVE_SIMPLE_WRONG_STATE, "no LP loaded: call presolve_simple_load_lp first");
    // Computed into a local first, so an exception here keeps the earlier outcome and solution.
    tk::PresolveOutcome outcome = tk::presolveProblem(handle->lp, handle->settings);
    handle->outcome = std::move(outcome);
    handle->presolved = true;
    // The old solution was recovered through the old outcome, so it goes with it.
    handle->solved = false;
    handle->solution = tk::LpSolution();
    // The return code only says that the call ran. An infeasible or unbounded LP still returns
    // PRESOLVE_SIMPLE_OK and shows up here, after which reducedLp refuses access.
    if (status != nullptr) *status = handle->outcome.status;
  });
}

// Works without guard, so reading messages leaves the stored error text alone. Before a presolve
// the count is simply 0.
int presolve_simple_message_count(const PresolveSimple* handle) {
  if (handle == nullptr || !handle->presolved) return 0;
  return static_cast<int>(handle->outcome.messages.size());
}

const char* presolve_simple_message(const PresolveSimple* handle, int index) {
  // The negative test must come before the cast, which would turn -1 into a huge size_t. The
  // returned text belongs to the outcome and lasts until the next successful presolve or load.
  if (handle == nullptr || !handle->presolved || index < 0 ||
      static_cast<size_t>(index) >= handle->outcome.messages.size())
    return nullptr;
  return handle->outcome.messages[static_cast<size_t>(index)].c_str();
}

int presolve_simple_get_reduced_size(const PresolveSimple* handle, int* numCols, int* numRows,
                                     int* numNonzeros) {
  return guard(handle, [&] {
    const tk::LinearProgram& red = reducedLp(handle);
    if (numCols != nullptr) *numCols = red.numCols;
    if (numRows != nullptr) *numRows = red.numRows;
    if (numNonzeros != nullptr) *numNonzeros = static_cast<int>(red.value.size());
  });
}

// The caller allocates the arrays from the sizes given by presolve_simple_get_reduced_size, with
// colStart needing one entry more than numCols. Arrays passed as null are skipped.
int presolve_simple_get_reduced_lp(const PresolveSimple* handle, int* colStart, int* rowIndex,
                                   double* value, double* colLower, double* colUpper, double* cost,
                                   double* objOffset, double* rowLower, double* rowUpper) {
  return guard(handle, [&] {
    const tk::LinearProgram& red = reducedLp(handle);
    copyOut(red.colStart, colStart);
    copyOut(red.rowIndex, rowIndex);
    copyOut(red.value, value);
    copyOut(red.colLower, colLower);
    copyOut(red.colUpper, colUpper);
    copyOut(red.cost, cost);
    if (objOffset != nullptr) *objOffset = red.objOffset;
    copyOut(red.rowLower, rowLower);
    copyOut(red.rowUpper, rowUpper);
  });
}

int presolve_simple_get_reduced_maps(const PresolveSimple* handle, int* colToOriginal,
                                     int* rowToOriginal) {
  return guard(handle, [&] {
    // Called only for its state checks; the maps themselves sit beside the reduced LP in the
    // outcome.
    reducedLp(handle);
    copyOut(handle->outcome.reducedColToOriginal, colToOriginal);
    copyOut(handle->outcome.reducedRowToOriginal, rowToOriginal);
  });
}

// Takes a solution of the reduced LP and stores the matching one for the original LP. The outcome
// stays in place, so it can be called again with another solution, which replaces the first.
int presolve_simple_postsolve(PresolveSimple* handle, const double* colValue, const double* rowDual,
                              const double* reducedCost, const int* colBasic, const int* rowBasic) {
  return guard(handle, [&] {
    const tk::LinearProgram& red = reducedLp(handle);
    const int n = red.numCols, m = red.numRows;
    if (n > 0) requirePointer(colValue, "colValue is null");
    if ((colBasic == nullptr) != (rowBasic == nullptr))
      fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT,
           "colBasic and rowBasic go together: give both or none");
    // With no rows there are no duals to miss, so reducedCost alone is then accepted.
    if (reducedCost != nullptr && rowDual == nullptr && m > 0)
      fail(PRESOLVE_SIMPLE_INVALID_ARGUMENT, "reducedCost given without rowDual");

    tk::LpSolution reduced;
    reduced.colValue = copyArray(colValue, n);
    // Missing duals become zeros, which makes the computed reduced costs below equal to the plain
    // costs.
    reduced.rowDual = rowDual != nullptr ? copyArray(rowDual, m) : std::vector<double>(m, 0.0);
    if (reducedCost != nullptr) {
      reduced.reducedCost = copyArray(reducedCost, n);
    } else {
      // d = c - A^T y on the reduced LP.
      reduced.reducedCost = red.cost;
      // For a column with cost 5 and entries 2 and 1 in rows whose duals are 1 and 3, this gives 5
      // - 2 * 1 - 1 * 3 = 0.
      for (int j = 0; j < n; ++j)
        for (int k = red.colStart[j]; k < red.colStart[j + 1]; ++k)
          reduced.reducedCost[j] -= red.value[k] * reduced.rowDual[red.rowIndex[k]];
    }
    // Any nonzero mark is stored as 1. Without a basis both vectors stay empty.
    if (colBasic != nullptr) {
      for (int j = 0; j < n; ++j) reduced.colBasic.push_back(colBasic[j] != 0 ? 1 : 0);
      for (int r = 0; r < m; ++r) reduced.rowBasic.push_back(rowBasic[r] != 0 ? 1 : 0);
    }
    // Kept in a local until recover has returned, so a failure leaves an earlier solution in
    // force.
    tk::LpSolution original = handle->outcome.postsolver.recover(reduced);
    handle->solution = std::move(original);
    handle->solved = true;
  });
}

int presolve_simple_get_solution(const PresolveSimple* handle, double* colValue,
                                 double* rowActivity, double* rowDual, double* reducedCost,
                                 int* colBasic, int* rowBasic) {
  return guard(handle, [&] {
    const tk::LpSolution& s = lastSolution(handle);
    copyOut(s.colValue, colValue);
    copyOut(s.rowActivity, rowActivity);
    copyOut(s.rowDual, rowDual);
    copyOut(s.reducedCost, reducedCost);
    copyOut(s.colBasic, colBasic);
    copyOut(s.rowBasic, rowBasic);
  });
}

int presolve_simple_get_objective(const PresolveSimple* handle, double* objective) {
  return guard(handle, [&] {
    // Checked before lastSolution, so a null pointer is reported even when there is no solution
    // yet. The objective is then evaluated on the loaded LP, not the reduced one.
    requirePointer(objective, "objective is null");
    *objective = tk::objectiveValue(handle->lp, lastSolution(handle).colValue);
  });
}

}  // extern "C"
