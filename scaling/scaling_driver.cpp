// Scaling step: not built yet (placeholder that changes nothing).
#include "interface/stages.h"

namespace presolve {

void runScaling(ProblemArrays& p, int /*method*/, int /*iterationLimit*/) {
  for (int i = 1; i <= p.n + p.m; ++i) p.stepScale[i] = 1.0;
}

}  // namespace presolve
