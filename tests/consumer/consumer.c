/* A C host of the simple C API, built against an installed presolve (or
 * through add_subdirectory): presolves a small LP, solves what is left with
 * the brute-force solver of tiny_lp.h, postsolves, and checks the answer on
 * the original LP.  Exits 0 when everything agrees.
 *
 *   minimise  -3 x0 - 2 x1 - 4 x2 + x3 + x4 + 2 x5 + 1
 *   s.t.  r0:  x0 + x1 + 2 x2 + x5  <= 4
 *         r1:  2 x0 + x2 + x3       >= 1
 *         r2:  x0 + 2 x1 + x2       <= 5
 *         r3:  1 <= x4 <= 3
 *         0 <= x0 <= 3, x1 >= 0, 0 <= x2 <= 1, 0 <= x3 <= 10, x4 free, x5 = 1
 *
 * Its optimum is x = (3, 0, 0, 0, 1, 1) with objective -5. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "presolve/presolve_simple.h"
#include "tiny_lp.h"

#define N 6
#define M 4
#define NNZ 11

static const int colStart[N + 1] = {0, 3, 5, 8, 9, 10, 11};
static const int rowIndex[NNZ] = {0, 1, 2, 0, 2, 0, 1, 2, 1, 3, 0};
static const double value[NNZ] = {1, 2, 1, 1, 2, 2, 1, 1, 1, 1, 1};
static const double cost[N] = {-3, -2, -4, 1, 1, 2};

static int failures = 0;

static void check(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "consumer_c: FAILED: %s\n", what);
    ++failures;
  }
}

static int call(PresolveSimple *p, int code, const char *what) {
  if (code != PRESOLVE_SIMPLE_OK) {
    fprintf(stderr, "consumer_c: %s: %s (%s)\n", what, presolve_simple_code_text(code),
            presolve_simple_error_message(p));
    ++failures;
  }
  return code == PRESOLVE_SIMPLE_OK;
}

int main(void) {
  const double colLower[N] = {0, 0, 0, 0, -INFINITY, 1};
  const double colUpper[N] = {3, INFINITY, 1, 10, INFINITY, 1};
  const double rowLower[M] = {-INFINITY, 1, -INFINITY, 1};
  const double rowUpper[M] = {4, INFINITY, 5, 3};
  const int badRowIndex[NNZ] = {0, 1, 2, 0, 2, 0, 1, 7, 1, 3, 0};
  PresolveSimple *p = NULL;
  int status = -99, rn = -1, rm = -1, rnnz = -1, j, r;
  int *rStart, *rIndex, *rColMap, *rRowMap;
  double *rValue, *rColLower, *rColUpper, *rCost, *rRowLower, *rRowUpper, *rx;
  double rOffset = 0.0, x[N], activity[M], objective = 0.0;

  if (!call(p, presolve_simple_create(&p), "create")) return 1;
  printf("consumer_c: presolve %s\n", presolve_simple_version());

  /* A row index out of range is refused with a message naming it. */
  check(presolve_simple_load_lp(p, N, M, colStart, badRowIndex, value, colLower, colUpper, cost,
                                1.0, rowLower, rowUpper) == PRESOLVE_SIMPLE_INVALID_ARGUMENT,
        "a row index out of range is refused");
  check(presolve_simple_error_message(p)[0] != '\0', "the refusal has a message");

  if (!call(p,
            presolve_simple_load_lp(p, N, M, colStart, rowIndex, value, colLower, colUpper, cost,
                                    1.0, rowLower, rowUpper),
            "load_lp") ||
      !call(p, presolve_simple_presolve(p, &status), "presolve"))
    return 1;
  check(status == PRESOLVE_STATUS_DONE || status == PRESOLVE_STATUS_EMPTY, "presolve status");
  if (!call(p, presolve_simple_get_reduced_size(p, &rn, &rm, &rnnz), "get_reduced_size")) return 1;
  printf("consumer_c: %d rows, %d columns -> %d rows, %d columns, %d nonzeros\n", M, N, rm, rn,
         rnnz);

  rStart = malloc(sizeof(int) * (size_t)(rn + 1));
  rIndex = malloc(sizeof(int) * (size_t)(rnnz + 1));
  rColMap = malloc(sizeof(int) * (size_t)(rn + 1));
  rRowMap = malloc(sizeof(int) * (size_t)(rm + 1));
  rValue = malloc(sizeof(double) * (size_t)(rnnz + 1));
  rColLower = malloc(sizeof(double) * (size_t)(rn + 1));
  rColUpper = malloc(sizeof(double) * (size_t)(rn + 1));
  rCost = malloc(sizeof(double) * (size_t)(rn + 1));
  rx = malloc(sizeof(double) * (size_t)(rn + 1));
  rRowLower = malloc(sizeof(double) * (size_t)(rm + 1));
  rRowUpper = malloc(sizeof(double) * (size_t)(rm + 1));
  if (!rStart || !rIndex || !rColMap || !rRowMap || !rValue || !rColLower || !rColUpper || !rCost ||
      !rx || !rRowLower || !rRowUpper)
    return 1;
  call(p,
       presolve_simple_get_reduced_lp(p, rStart, rIndex, rValue, rColLower, rColUpper, rCost,
                                      &rOffset, rRowLower, rRowUpper),
       "get_reduced_lp");
  call(p, presolve_simple_get_reduced_maps(p, rColMap, rRowMap), "get_reduced_maps");
  for (j = 0; j < rn; ++j) check(rColMap[j] >= 0 && rColMap[j] < N, "column map in range");
  for (r = 0; r < rm; ++r) check(rRowMap[r] >= 0 && rRowMap[r] < M, "row map in range");

  check(tiny_lp_solve(rn, rm, rStart, rIndex, rValue, rColLower, rColUpper, rCost, rRowLower,
                      rRowUpper, rx, NULL, NULL),
        "the reduced LP has an optimal vertex");
  /* Primal values only: the library takes the duals as 0. */
  call(p, presolve_simple_postsolve(p, rx, NULL, NULL, NULL, NULL), "postsolve");
  call(p, presolve_simple_get_solution(p, x, activity, NULL, NULL, NULL, NULL), "get_solution");
  call(p, presolve_simple_get_objective(p, &objective), "get_objective");

  printf("consumer_c: objective %.6f, x =", objective);
  for (j = 0; j < N; ++j) printf(" %g", x[j]);
  printf("\n");
  check(fabs(objective - (-5.0)) < 1e-7, "objective -5");
  {
    const double expected[N] = {3, 0, 0, 0, 1, 1};
    for (j = 0; j < N; ++j) check(fabs(x[j] - expected[j]) < 1e-7, "x at the optimum");
  }
  for (r = 0; r < M; ++r)
    check(activity[r] >= rowLower[r] - 1e-7 && activity[r] <= rowUpper[r] + 1e-7,
          "row activity within its bounds");

  presolve_simple_free(p);
  free(rStart);
  free(rIndex);
  free(rColMap);
  free(rRowMap);
  free(rValue);
  free(rColLower);
  free(rColUpper);
  free(rCost);
  free(rx);
  free(rRowLower);
  free(rRowUpper);
  if (failures == 0) printf("consumer_c: ok\n");
  return failures == 0 ? 0 : 1;
}
