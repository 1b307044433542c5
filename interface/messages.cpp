// Parameter block defaults and the message channel.
#include "interface/messages.h"

#include <cstdarg>
#include <cstdio>

namespace presolve {

// Fills the parameter block with its starting values and passes finished text to the host. The
// emit functions share the block's one messageBuffer, so each new line overwrites the previous
// one.
void setDefaults(PresolveParams& params) {
  params.fixTol = 1e-10;
  params.zeroTol = 1e-35;
  params.bigBound = 1e30;
  // Kept below bigBound, so a bound stored as 1e30 compares as infinite.
  params.infBound = 9e29;
  params.scaleIterations = 5;
  params.scaleMethod = 2;
  params.scaleDropTol = 1e-12;
  params.passMask = PRESOLVE_DEFAULT_MASK;
  params.maxRounds = 4;
  params.presolveMode = 0;
  params.feasTol = 1e-8;
  params.impliedCap = 1000.0;
  params.dualCap = 10000.0;
  params.relPivotTol = 0.01;
  params.absPivotTol = 1e-4;
  params.fillLimit = 40.0;
  params.depZeroTol = 1e-8;
  params.dualSweeps = 10;
  params.boundSweeps = 5;
  params.depRhsTol = 1e-12;
  params.depDropTol = 1e-15;
}

void emitMessage(PresolveParams& params) {
  if (params.messageCallback != nullptr) params.messageCallback(params.messageBuffer);
}

void emitLine(PresolveParams& params, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // sizeof covers the whole buffer because messageBuffer is an array, not a pointer.
  std::vsnprintf(params.messageBuffer, sizeof params.messageBuffer, format, args);
  va_end(args);
  emitMessage(params);
}

}  // namespace presolve
