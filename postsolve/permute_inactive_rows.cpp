// Inactive-row permutation: not built yet.
#include "presolve/presolve.h"

extern "C" PRESOLVE_API void permuteInactiveRows(int, int, int*, double, const double*,
                                                 const double*, const double*, double*, int*, int*,
                                                 int*, int*, int* retStatus, int*, int*, int*,
                                                 double, PresolveParams*) {
  *retStatus = -2;
}
