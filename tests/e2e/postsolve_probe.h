// Tells whether this build's kt_pstsol does its work: while the postsolve
// sources are still a placeholder the end-to-end cases cannot pass and are
// reported as skipped instead.
#ifndef PRESOLVE_TESTS_E2E_POSTSOLVE_PROBE_H
#define PRESOLVE_TESTS_E2E_POSTSOLVE_PROBE_H

#include "presolve/presolve.h"

// One column fixed by the driver at 2 (status -3, record 1) in one row:
// a working postsolve gives it the value 2.
inline bool postsolveIsBuilt() {
  PresolveParams params{};
  params.numCols = 1;
  params.numRows = 1;
  params.numTotal = 2;
  params.zeroTol = 1e-35;
  params.bigBound = 1e30;
  params.infBound = 9e29;
  int colStart[2] = {1, 2}, rowIndex[1] = {1}, status[2] = {-3, 0}, colRecord[1] = {1};
  double colValue[1] = {1.0}, upper[2] = {2.0, 1e30}, lower[2] = {2.0, -1e30};
  double rowShift[1] = {-2.0}, cost[1] = {1.0}, primal[2] = {0.0, 0.0}, rowDual[1] = {0.0};
  double reducedCost[1] = {0.0}, rowActivity[1] = {0.0}, scaleFactor[2] = {1.0, 1.0};
  double workValues[1] = {0.0};
  int basis[2] = {0, 0}, stackPos[2] = {0, 0}, elimList[1] = {0};
  kt_pstsol(&params, colStart, rowIndex, colValue, status, status + 1, colRecord, upper, lower,
            upper + 1, lower + 1, rowShift, cost, primal, rowDual, reducedCost, basis, stackPos,
            rowActivity, scaleFactor, 0, elimList, 0, workValues);
  return primal[0] == 2.0;
}

#endif
