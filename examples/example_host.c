/* A minimal C host: presolves a tiny LP through the exported interface and
 * prints the library's lines.  It shows the array conventions a host follows:
 * every array is 1-based (element k at address + k - 1), items are columns
 * 1..n then rows n+1..n+m, and the host supplies every work array.
 *
 *   minimise  x1 + 2 x2 + 3 x3
 *   s.t.      x1 + x2       >= 2      (row 1)
 *                  x2 + x3  <= 4      (row 2)
 *             x1 + x3       free      (row 3, dropped)
 *             0 <= x1 <= 4, 0 <= x2 <= 4, x3 = 1 (fixed)
 */
#include <stdio.h>

#include "presolve/presolve.h"

#define M 3
#define N 3
#define NNZ 6
#define ITEMS (N + M)
#define CAP (3 * NNZ)

static void printLine(const char *line) { printf("%s\n", line); }

int main(void) {
  const double inf = 1e30;
  int colStart[N + 1] = {1, 3, 5, 7};
  int rowIndex[CAP] = {1, 3, 1, 2, 2, 3};
  double colValue[CAP] = {1, 1, 1, 1, 1, 1};
  double cost[N] = {1, 2, 3};
  double rowShift[M] = {0, 0, 0};
  double lower[ITEMS] = {0, 0, 1, 2, -inf, -inf};
  double upper[ITEMS] = {4, 4, 1, inf, 4, inf};
  double w[14][ITEMS];
  double merged[2][N];
  int colRecord[N], rowType[M], colCount[N], colIndex[2 * NNZ];
  int iw[11][ITEMS];
  int colType[ITEMS] = {0};
  int nonzeros = NNZ, elimCount = 0, statusCode = 0, removedRows = 0;
  double objConst = 0.0;
  PresolveParams params;
  params.printLevel = 0;
  params.messageCallback = printLine;

  presolveDriver(M, N, &nonzeros, CAP, 2 * NNZ, cost, rowShift, lower, upper, w[0], w[1], w[2],
                 w[3], w[4], w[5], merged[0], w[6], merged[1], w[7], w[8], w[9], w[10], w[11],
                 colValue, colRecord, rowType, colStart, iw[0], iw[1], iw[2], iw[3], iw[4],
                 iw[5], iw[6], iw[7], iw[8], colType, colCount, rowIndex, colIndex, &elimCount,
                 &statusCode, &objConst, inf, &removedRows, PRESOLVE_DEFAULT_MASK, 0, 1, &params);
  printf("presolve %s built %s: status %d, %d rows removed, objective constant %g\n",
         presolve_version, presolve_build_date, statusCode, removedRows, objConst);
  return statusCode < 0 ? 1 : 0;
}
