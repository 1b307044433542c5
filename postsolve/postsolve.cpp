// Postsolve: not built yet.
#include "presolve/presolve.h"

extern "C" PRESOLVE_API void kt_pstsol(const PresolveParams*, const int*, const int*,
                                       const double*, const int*, const int*, const int*,
                                       double*, double*, double*, double*, double*, double*,
                                       double*, double*, double*, int*, int*, double*,
                                       const double*, int, const int*, int, double*) {}
