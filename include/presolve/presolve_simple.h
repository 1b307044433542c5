/*
 * presolve_simple.h - a simple C interface to the presolve library.
 *
 * For hosts that want a smaller LP and the answer mapped back without
 * managing the work arrays of presolveDriver and kt_pstsol (presolve.h): C
 * programs, and languages that call C (Julia, Rust, Python ctypes, ...).
 * It sits on top of the C++ API (presolve_api.h) and leaves the interface of
 * presolve.h as it is.
 *
 *   minimise   sum_j cost[j] x_j + objOffset
 *   subject to rowLower[r] <= sum_j a_rj x_j <= rowUpper[r]
 *              colLower[j] <= x_j <= colUpper[j]
 *
 * Conventions:
 *  - Every array is 0-based; column j's entries are positions
 *    colStart[j] .. colStart[j+1]-1 of rowIndex and value (colStart[0] = 0).
 *  - Infinite bounds are -INFINITY / INFINITY (math.h); bounds at or beyond
 *    0.9 * the big bound (option PRESOLVE_SIMPLE_BIG_BOUND, default 1e30)
 *    count as infinite too.  A maximisation is given as the minimisation of
 *    the negated costs.
 *  - The library allocates and owns everything it needs; the host passes
 *    its input arrays (read during the call only) and arrays to copy
 *    results into, of the lengths given next to each function.  A null
 *    output pointer means "not wanted".
 *  - Every function but the getters of texts returns an error code
 *    (PRESOLVE_SIMPLE_OK = 0 on success); after a failure,
 *    presolve_simple_error_message(handle) says what went wrong and the
 *    handle keeps the state it had before the call.  No C++ exception
 *    leaves these functions.
 *  - Signs (those of Clp): rowDual y and reducedCost d satisfy
 *    d = cost - A^T y; y_r >= 0 for a row at its lower bound, <= 0 at its
 *    upper bound; d_j >= 0 at a lower bound, <= 0 at an upper bound.
 *    Basis statuses are 1 (basic) and 0 (nonbasic).
 *  - A handle is used by one thread at a time; separate handles may be used
 *    from separate threads at the same time.
 *
 * A session:
 *
 *   PresolveSimple *p;
 *   presolve_simple_create(&p);
 *   presolve_simple_load_lp(p, n, m, colStart, rowIndex, value, colLower,
 *                           colUpper, cost, 0.0, rowLower, rowUpper);
 *   presolve_simple_presolve(p, &status);          (status as presolveDriver's)
 *   presolve_simple_get_reduced_size(p, &rn, &rm, &rnnz);
 *   presolve_simple_get_reduced_lp(p, ...);        solve it with any LP solver
 *   presolve_simple_postsolve(p, x, y, d, NULL, NULL);
 *   presolve_simple_get_solution(p, xOrig, NULL, yOrig, dOrig, NULL, NULL);
 *   presolve_simple_free(p);
 */
#ifndef PRESOLVE_PRESOLVE_SIMPLE_H
#define PRESOLVE_PRESOLVE_SIMPLE_H

#include "presolve/presolve.h" /* PRESOLVE_STATUS_* and the pass bits */

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(PRESOLVE_BUILDING_SIMPLE)
#define PRESOLVE_SIMPLE_API __declspec(dllexport)
#else
#define PRESOLVE_SIMPLE_API __declspec(dllimport)
#endif
#else
#define PRESOLVE_SIMPLE_API __attribute__((visibility("default")))
#endif

/* One presolve session: an LP, its options, its reduced LP and the record
 * needed to map a solution back. */
typedef struct PresolveSimple PresolveSimple;

/* Error codes. */
#define PRESOLVE_SIMPLE_OK 0
/* A null handle or pointer, an LP that is not well formed (index out of
 * range, repeated entry, NaN, lower bound above upper bound, ...), an
 * unknown option or a value out of its range. */
#define PRESOLVE_SIMPLE_INVALID_ARGUMENT 1
/* A call out of order: presolve without an LP, a reduced LP or postsolve
 * after a presolve that left no reduced LP (see its status), a solution
 * before postsolve. */
#define PRESOLVE_SIMPLE_WRONG_STATE 2
#define PRESOLVE_SIMPLE_OUT_OF_MEMORY 3
/* Anything else the library reports; the message says what. */
#define PRESOLVE_SIMPLE_INTERNAL_ERROR 4

/* Options.  Integer options: */
#define PRESOLVE_SIMPLE_PASS_MASK 1 /* pass bits of presolve.h; default PRESOLVE_DEFAULT_MASK */
#define PRESOLVE_SIMPLE_MODE 2      /* presolve mode 0, 1 or 2; default 0 */
#define PRESOLVE_SIMPLE_SCALING 3   /* 1 scale the reduced LP (default), 0 do not */
/* Real options: */
#define PRESOLVE_SIMPLE_BIG_BOUND \
  4 /* the value standing for an infinite bound, in (0, 1e150]; default 1e30 */

/* Creates a session with the default options; *handle is null on failure. */
PRESOLVE_SIMPLE_API int presolve_simple_create(PresolveSimple **handle);

/* Releases the session and everything it holds; a null handle is ignored. */
PRESOLVE_SIMPLE_API void presolve_simple_free(PresolveSimple *handle);

/* Text of the last failed call on this handle ("" after a successful call,
 * a fixed text for a null handle).  Valid until the next call on it. */
PRESOLVE_SIMPLE_API const char *presolve_simple_error_message(const PresolveSimple *handle);

/* Fixed text of an error code ("ok", "invalid argument", ...). */
PRESOLVE_SIMPLE_API const char *presolve_simple_code_text(int code);

/* The library's version ("major.minor.patch.build"). */
PRESOLVE_SIMPLE_API const char *presolve_simple_version(void);

/*
 * Loads an LP (copied; the arrays may be released after the call), dropping
 * any earlier LP, reduced LP and solution of the session.  Lengths:
 * colStart numCols + 1; rowIndex and value colStart[numCols] (may be null
 * when that is 0); colLower, colUpper, cost numCols; rowLower, rowUpper
 * numRows.  The LP is checked here: index out of range, repeated entry in a
 * column, NaN, infinite cost or coefficient, lower bound above upper bound.
 */
PRESOLVE_SIMPLE_API int presolve_simple_load_lp(PresolveSimple *handle, int numCols, int numRows,
                                                const int *colStart, const int *rowIndex,
                                                const double *value, const double *colLower,
                                                const double *colUpper, const double *cost,
                                                double objOffset, const double *rowLower,
                                                const double *rowUpper);

/* Marks integer columns of the loaded LP for the next presolve (marks:
 * numCols entries, nonzero = integer, or null for none).  Presolve then
 * rounds the bounds it derives for them (from singleton rows, for
 * instance) and leaves them out of reductions that would lose integrality;
 * their given bounds are kept as they are. */
PRESOLVE_SIMPLE_API int presolve_simple_set_integrality(PresolveSimple *handle, const int *marks);

/* Sets an option (see the list above); the value is checked here. */
PRESOLVE_SIMPLE_API int presolve_simple_set_int_option(PresolveSimple *handle, int option,
                                                       int value);
PRESOLVE_SIMPLE_API int presolve_simple_set_double_option(PresolveSimple *handle, int option,
                                                          double value);

/*
 * Presolves the loaded LP.  *status (may be null) receives the library's
 * status: PRESOLVE_STATUS_DONE (a reduced LP), PRESOLVE_STATUS_EMPTY (every
 * row and column removed: the reduced LP is empty and postsolve takes empty
 * arrays), PRESOLVE_STATUS_DUAL_INFEASIBLE or
 * PRESOLVE_STATUS_PRIMAL_INFEASIBLE (no reduced LP).  These are results, not
 * errors: the call returns PRESOLVE_SIMPLE_OK.  A new presolve replaces the
 * results of the previous one.
 */
PRESOLVE_SIMPLE_API int presolve_simple_presolve(PresolveSimple *handle, int *status);

/* The library's lines of the last presolve: their number, and line `index`
 * (0-based; null when out of range).  Valid until the next presolve. */
PRESOLVE_SIMPLE_API int presolve_simple_message_count(const PresolveSimple *handle);
PRESOLVE_SIMPLE_API const char *presolve_simple_message(const PresolveSimple *handle, int index);

/* Size of the reduced LP (each pointer may be null). */
PRESOLVE_SIMPLE_API int presolve_simple_get_reduced_size(const PresolveSimple *handle, int *numCols,
                                                         int *numRows, int *numNonzeros);

/*
 * Copies the reduced LP out, with the layout of presolve_simple_load_lp and
 * the sizes of presolve_simple_get_reduced_size: colStart numCols + 1;
 * rowIndex, value numNonzeros; colLower, colUpper, cost numCols; rowLower,
 * rowUpper numRows.  With scaling on, it is the scaled LP: solve it as it is
 * and give its solution to postsolve unchanged.
 */
PRESOLVE_SIMPLE_API int presolve_simple_get_reduced_lp(const PresolveSimple *handle, int *colStart,
                                                       int *rowIndex, double *value,
                                                       double *colLower, double *colUpper,
                                                       double *cost, double *objOffset,
                                                       double *rowLower, double *rowUpper);

/* Original index of each reduced column (numCols entries) and row (numRows). */
PRESOLVE_SIMPLE_API int presolve_simple_get_reduced_maps(const PresolveSimple *handle,
                                                         int *colToOriginal, int *rowToOriginal);

/*
 * Maps a solution of the reduced LP back onto the original LP.  colValue:
 * reduced numCols values (required).  rowDual (reduced numRows) and
 * reducedCost (numCols) are optional: without rowDual the duals are taken
 * as 0; without reducedCost it is computed as cost - A^T rowDual on the
 * reduced LP.  Without duals only the primal values and row activities of
 * the result are meaningful.  colBasic and rowBasic (1 basic, 0 nonbasic)
 * are optional and go together: without them a basis is derived from the
 * values.  May be called any number of times after one presolve.
 */
PRESOLVE_SIMPLE_API int presolve_simple_postsolve(PresolveSimple *handle, const double *colValue,
                                                  const double *rowDual, const double *reducedCost,
                                                  const int *colBasic, const int *rowBasic);

/* Copies the original LP's solution of the last postsolve out: colValue,
 * reducedCost, colBasic the original numCols; rowActivity, rowDual,
 * rowBasic the original numRows. */
PRESOLVE_SIMPLE_API int presolve_simple_get_solution(const PresolveSimple *handle, double *colValue,
                                                     double *rowActivity, double *rowDual,
                                                     double *reducedCost, int *colBasic,
                                                     int *rowBasic);

/* Objective of the last postsolved solution on the original LP
 * (cost . x + objOffset); objective must not be null. */
PRESOLVE_SIMPLE_API int presolve_simple_get_objective(const PresolveSimple *handle,
                                                      double *objective);

#ifdef __cplusplus
}
#endif

#endif /* PRESOLVE_PRESOLVE_SIMPLE_H */
