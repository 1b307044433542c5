// A minimal layer over the Windows loader: the one call the library makes when
// it is loaded into a process.  Only compiled on Windows builds.
#ifndef PRESOLVE_INTERFACE_WIN_LOADER_H
#define PRESOLVE_INTERFACE_WIN_LOADER_H

#if defined(_WIN32)
extern "C" __declspec(dllimport) int __stdcall DisableThreadLibraryCalls(void* module);

namespace presolve {
constexpr unsigned long kProcessAttach = 1;
inline void disableThreadLibraryCalls(void* module) { DisableThreadLibraryCalls(module); }
}  // namespace presolve
#endif

#endif
