/*
 * presolve.h - the exported interface of the presolve library.
 *
 * The library shrinks a linear program before a solver sees it and maps the
 * solver's answer back afterwards:
 *
 *   minimise   sum_j cost[j] x_j + objConst
 *   subject to lower[j] <= x_j <= upper[j]                       (columns)
 *              rowLower[r] <= sum_j a_rj x_j - rowShift[r] <= rowUpper[r]
 *
 * Conventions every host must follow:
 *  - Every array is 1-based: element k lives at the address passed plus k - 1,
 *    and every index or position stored in an array is 1-based too.
 *  - Items are numbered 1..n+m: column j is item j, row r is item n + r.
 *    Arrays "of items" have n + m entries; their row part starts at entry n+1.
 *  - Bounds at or beyond +-0.9 * bigBound are infinite, IEEE infinities
 *    included; presolveDriver stores them as +-bigBound.
 *  - The library allocates no memory and keeps no state between calls: every
 *    array, work arrays included, belongs to the host and must have at least
 *    the length documented next to it.
 *  - Calls run on the caller's thread.  Two problems may be processed at the
 *    same time only with separate arrays and separate parameter blocks.
 *  - Messages are single NUL-terminated lines (at most 127 characters) handed
 *    to the host's callback; the callback must not keep the address.
 */
#ifndef PRESOLVE_PRESOLVE_H
#define PRESOLVE_PRESOLVE_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#if defined(PRESOLVE_BUILDING_LIBRARY)
#define PRESOLVE_API __declspec(dllexport)
#else
#define PRESOLVE_API __declspec(dllimport)
#endif
#else
#define PRESOLVE_API __attribute__((visibility("default")))
#endif

/* The host's message callback: receives the address of one line of text. */
typedef void (*PresolveMessageCallback)(const char *line);

/*
 * The parameter block.  presolveDriver resets every field except printLevel,
 * messageBuffer and messageCallback at the start of each call, so those two
 * are the only fields a host sets itself.  The field order is part of the ABI.
 */
typedef struct PresolveParams {
  int numCols;             /* n */
  int numRows;             /* m */
  int numTotal;            /* n + m */
  int numNonzeros;         /* length of the column file */
  int numAggregated;       /* (column, row) pairs eliminated by the last aggregator call */
  int rowFileCapacity;     /* declared length of the row file's index array */
  double fixTol;           /* relative width below which two bounds are equal */
  double zeroTol;          /* magnitudes at or below it count as zero */
  double bigBound;         /* the value standing for an infinite bound */
  double infBound;         /* 0.9 * bigBound: bounds beyond it are infinite */
  int scaleIterations;     /* low byte: first scaling call; value / 256: final call */
  int scaleMethod;         /* split like scaleIterations */
  double scaleDropTol;     /* relative magnitude below which scaling ignores an entry */
  int passMask;            /* bit set of passes and stages */
  int maxRounds;           /* limit of the driver's cycle */
  int presolveMode;        /* 0 conservative, 1 keep tightened bounds, 2 relax implied bounds */
  double feasTol;          /* feasibility tolerance */
  double impliedCap;       /* implied bounds larger in magnitude are not used */
  double dualCap;          /* propagated dual bounds larger in magnitude are not used */
  double relPivotTol;      /* relative pivot tolerance of aggregator and sparser */
  double absPivotTol;      /* absolute pivot tolerance */
  double fillLimit;        /* fill-in limit of the elimination */
  double depZeroTol;       /* zero test of the dependent-row search */
  int dualSweeps;          /* sweep budget of the dual bound propagation */
  int boundSweeps;         /* sweep budget and requeue limit of the bound check */
  double depRhsTol;        /* right-hand-side tolerance of the dependent-row test */
  double depDropTol;       /* drop tolerance of the dependent-row factorization */
  int printLevel;          /* set by the host: extra diagnostics above 3, 4 and 7 */
  char messageBuffer[128]; /* the line being emitted */
  PresolveMessageCallback messageCallback; /* set by the host; may be null */
} PresolveParams;

/* Pass mask bits (argument passMask of presolveDriver). */
#define PRESOLVE_ROW_SINGLETONS 0x1
#define PRESOLVE_COL_SINGLETONS 0x2
#define PRESOLVE_ROW_ACTIVITY 0x4
#define PRESOLVE_CHEAP_DUAL 0x8
#define PRESOLVE_DUAL_CHECK 0x10
#define PRESOLVE_BOUND_CHECK 0x20
#define PRESOLVE_DUPLICATES 0x40
#define PRESOLVE_DOUBLETON_ROWS 0x80
#define PRESOLVE_ELIMINATION 0x100
#define PRESOLVE_DEPENDENT_ROWS 0x200
/* The sparser leaves no record: postsolve returns exact primal values and
 * objective, but the duals of rows it changed are those of the changed rows,
 * not of the original ones, and the reduced costs follow from those.  A host
 * recomputes the row duals from the returned basis on the original problem.
 * It is off by default. */
#define PRESOLVE_SPARSER 0x400
#define PRESOLVE_PINNED_DUAL_ROWS 0x1000
#define PRESOLVE_DEFAULT_MASK 383

/* statusCode values of presolveDriver. */
#define PRESOLVE_STATUS_DONE 0
#define PRESOLVE_STATUS_EMPTY 2
#define PRESOLVE_STATUS_DUAL_INFEASIBLE 3
#define PRESOLVE_STATUS_PRIMAL_INFEASIBLE 4
#define PRESOLVE_STATUS_NO_BLOCK_OR_SPACE (-2)
/*
 * Refused input.  Before anything else presolveDriver checks the host's
 * numbers and column file.  With infBound = 0.9 * bigBound, the following
 * are refused with statusCode -2 (PRESOLVE_STATUS_NO_BLOCK_OR_SPACE: a
 * failure, never a verdict on the problem), elimCount 0, nothing presolved
 * (statuses 0, scale factors 1) and exactly one line:
 *   bigBound NaN, 0, negative or above 1e150  "Invalid big bound"
 *   n or m negative                           "Invalid problem dimensions"
 *   colStart not ascending from 1, or its
 *   last entry beyond *nonzeros or the
 *   column file's capacity                    "Invalid column start of column J"
 *   objConst NaN or |objConst| >= infBound    "Invalid number in the objective constant"
 *   cost NaN or |cost| >= infBound            "Invalid number in the cost of column J"
 *   row index outside 1..m                    "Invalid row index in column J"
 *   a row twice in one column                 "Repeated row index in column J"
 *   entry NaN or |entry| >= infBound          "Invalid number in the matrix, column J"
 *   rowShift NaN or |rowShift| >= infBound    "Invalid number in the shift of row R"
 *   lower bound NaN or >= +infBound           "Invalid number in the lower bound of column J"
 *                                             ("... of row R" for a row)
 *   upper bound NaN or <= -infBound           "Invalid number in the upper bound of column J"
 *                                             ("... of row R" for a row)
 * Costs, entries and shifts of magnitude at or beyond infBound count as
 * infinite like bounds there, and a problem with an infinite coefficient
 * has no meaning; below infBound every product of two numbers stays finite
 * for the default bigBound.  Every other bound at or beyond +-infBound
 * (IEEE infinities included) is accepted as infinite and stored as
 * +-bigBound.  Entries of magnitude at or below 1e-35 count as zero.
 */

/* Status of a surviving column whose active part became empty (permuteInactiveRows). */
#define PRESOLVE_EMPTIED_COLUMN (-2147483647 - 1)

/*
 * presolveDriver - presolve one problem.
 *
 * Lengths (n columns, m rows, nnz = colStart[n+1] - 1 stored entries):
 *   cost n; rowShift m; lower, upper n+m (row part: row bounds);
 *   dwork1..dwork8, dualLower, dualUpper, stepScale, scaleFactor n+m;
 *   mergedUpper, mergedLower n; colValue and rowIndex colFileCapacity;
 *   colIndex colIndexCapacity; colRecord n; rowType m; colStart n+1;
 *   colBeg, colEnd, status, queue, queueMark, changedCols, colMark, iwork1,
 *   elimList, colType n+m; colCount n.
 * Capacities: the reduction loop needs colFileCapacity >= 2*nnz and
 * colIndexCapacity >= nnz; the aggregator needs 3*nnz and 2*nnz (it checks and
 * skips itself).  nnz is the current length of the column file, which the
 * aggregator lengthens by parking the entries of the rows it eliminates, so a
 * second aggregator call may skip itself at exactly 3*nnz.  The dependent-row
 * search keeps its factor in colFileCapacity - nnz positions; when they run
 * out it says so, stops its search and removes only the rows it has proven
 * dependent.  The host fills colStart, rowIndex, colValue (1..nnz), cost,
 * lower, upper, rowShift, colType and objConst.
 * Results: the reduced problem in place, the elimination record, *nonzeros,
 * *elimCount, *statusCode (0 done, 2 all removed, 3 dual infeasible,
 * 4 primal infeasible, -2 no parameter block, refused input (above) or out
 * of space), *objConst, *removedRows.  Rows left without columns do not stay
 * in the reduced problem: they are removed (with a record) when their bounds
 * hold their value -rowShift within the feasibility tolerance 1e-8 (relative),
 * and make the status 4 otherwise.
 */
PRESOLVE_API void presolveDriver(
    int m, int n, int *nonzeros, int colFileCapacity, int colIndexCapacity, double *cost,
    double *rowShift, double *lower, double *upper, double *dwork1, double *dwork2, double *dwork3,
    double *dwork4, double *dwork5, double *dwork6, double *mergedUpper, double *dwork7,
    double *mergedLower, double *dualLower, double *dualUpper, double *dwork8, double *stepScale,
    double *scaleFactor, double *colValue, int *colRecord, int *rowType, int *colStart, int *colBeg,
    int *colEnd, int *status, int *queue, int *queueMark, int *changedCols, int *colMark,
    int *iwork1, int *elimList, int *colType, int *colCount, int *rowIndex, int *colIndex,
    int *elimCount, int *statusCode, double *objConst, double bigBound, int *removedRows,
    int passMask, int presolveMode, int scalingFlag, PresolveParams *params);

/*
 * ifpres_cc - presolveDriver for hosts that pass every argument by address.
 * The last argument is the message callback (may be null); the parameter
 * block lives inside the call with printLevel 0.
 */
PRESOLVE_API void ifpres_cc(
    int *m, int *n, int *nonzeros, int *colFileCapacity, int *colIndexCapacity, double *cost,
    double *rowShift, double *lower, double *upper, double *dwork1, double *dwork2, double *dwork3,
    double *dwork4, double *dwork5, double *dwork6, double *mergedUpper, double *dwork7,
    double *mergedLower, double *dualLower, double *dualUpper, double *dwork8, double *stepScale,
    double *scaleFactor, double *colValue, int *colRecord, int *rowType, int *colStart, int *colBeg,
    int *colEnd, int *status, int *queue, int *queueMark, int *changedCols, int *colMark,
    int *iwork1, int *elimList, int *colType, int *colCount, int *rowIndex, int *colIndex,
    int *elimCount, int *statusCode, double *objConst, double *bigBound, int *removedRows,
    int *passMask, int *presolveMode, int *scalingFlag, PresolveMessageCallback messageCallback);

/*
 * kt_pstsol - map a solution of the reduced problem back onto the full one.
 *
 * Call with the arrays as presolveDriver left them.  On entry primal[1..n],
 * rowDual, reducedCost hold the solver's values for surviving items and the
 * status entry of every surviving item holds the basis status the output is to
 * carry (1 basic, 0 nonbasic); for every surviving row with a finite lower
 * bound, rowShift includes that lower bound.  On return primal (n+m),
 * rowDual (m), reducedCost (n) and basisStatus (n+m) describe the full problem.
 * Work arrays: stackPos n+m, rowActivity m, workValues elimCount.
 * Allocates nothing, emits nothing, cannot fail.
 */
PRESOLVE_API void kt_pstsol(const PresolveParams *params, const int *colStart, const int *rowIndex,
                            const double *colValue, const int *colStatus, const int *rowStatus,
                            const int *colRecord, double *upper, double *lower, double *rowUpper,
                            double *rowLower, double *rowShift, double *cost, double *primal,
                            double *rowDual, double *reducedCost, int *basisStatus, int *stackPos,
                            double *rowActivity, const double *scaleFactor, int scaled,
                            const int *elimList, int elimCount, double *workValues);

/*
 * permuteInactiveRows - compact the reduced matrix and renumber the rows.
 *
 * Drops stored entries of magnitude at or below dropTol, checks the bounds of
 * surviving columns, marks surviving columns left without entries with
 * PRESOLVE_EMPTIED_COLUMN and returns in rowMap a numbering with the surviving
 * rows first.  *retStatus: 0 success, -2 no parameter block, 4 inconsistent
 * column bounds (a NaN bound included), -3 unbounded empty column.
 */
PRESOLVE_API void permuteInactiveRows(int numRows, int numCols, int *storageEnd, double dropTol,
                                      const double *cost, const double *lower, const double *upper,
                                      double *colValue, int *colStart, int *rowIndex, int *colCount,
                                      int *status, int *retStatus, int *activeRows, int *activeCols,
                                      int *rowMap, double infLimit, PresolveParams *params);

/* Version "major.minor.patch.build" and build date "Mmm dd yyyy". */
PRESOLVE_API extern const char *const presolve_version;
PRESOLVE_API extern const char *const presolve_build_date;

#ifdef __cplusplus
}
#endif

#endif /* PRESOLVE_PRESOLVE_H */
