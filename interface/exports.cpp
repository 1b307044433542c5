// The library's exported texts and its loader entry.
#include "presolve/presolve.h"

#ifndef PRESOLVE_VERSION_TEXT
#define PRESOLVE_VERSION_TEXT "0.0.0.0"
#endif

// Declared in the chief header with default visibility; __DATE__ has exactly
// the form "Mmm dd yyyy" with the day right-aligned.
const char* const presolve_version = PRESOLVE_VERSION_TEXT;
const char* const presolve_build_date = __DATE__;

#if defined(_WIN32)
#include "interface/win_loader.h"

// The library needs no notification of thread starts and ends; it does no work
// at load or unload.
extern "C" int __stdcall DllMain(void* module, unsigned long reason, void* /*reserved*/) {
  if (reason == presolve::kProcessAttach) presolve::disableThreadLibraryCalls(module);
  return 1;
}
#endif
