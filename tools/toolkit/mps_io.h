// MPS input and output through CoinUtils' CoinMpsIO: free and fixed format,
// gzip-compressed or plain, RANGES, every common bound type, objective
// constants and OBJSENSE.
#ifndef PRESOLVE_TOOLS_MPS_IO_H
#define PRESOLVE_TOOLS_MPS_IO_H

#include <string>

#include "tools/toolkit/linear_program.h"

namespace presolve::toolkit {

// Reads an MPS file (".gz" files are decompressed).  The objective constant
// is minus the RHS entry of the objective row; OBJSENSE MAX(IMIZE) yields
// the equivalent minimisation with `maximize` set.  An UP bound below zero
// on a column with lower bound 0 makes the lower bound -infinity (the usual
// MPS convention, followed by CoinMpsIO); CoinMpsIO takes column bounds
// beyond 1e25 in magnitude, and values from the largest double on, as
// infinite.  Every number reads as the correctly rounded double of its text
// (CoinMpsIO's own parser is not exact: the numbers are read again here);
// matrix entries below 1e-14 in magnitude are dropped, as CoinMpsIO does.
// Section headers other than NAME, ROWS, COLUMNS, RHS, RANGES, BOUNDS,
// OBJSENSE and ENDATA, and OBJSENSE words other than MAX(IMIZE/ISE) and
// MIN(IMIZE/ISE), are refused with the line's number.  Throws std::runtime_error naming
// the file and what is wrong.  While CoinMpsIO reads, standard output is
// sent to /dev/null (CoinMpsIO prints remarks there): do not read from
// several threads at once.
LinearProgram readMpsFile(const std::string& path);

// Writes `lp` as free-format MPS (NAME card marked FREE) with the shortest
// text of every number that reads back to the same double, so that
// readMpsFile gives back the same program bit for bit (up to the limits
// above).  Names must be non-empty and free of blanks (std::runtime_error
// otherwise).  The objective is written in the file's sense (negated back when
// `maximize` is set, with OBJSENSE MAX).  A path ending in ".gz" is written
// gzip-compressed.  Throws std::runtime_error when the file cannot be written.
void writeMpsFile(const LinearProgram& lp, const std::string& path);

// In a child process that reads a file with a library that may crash on
// it: the host's crash handlers (Python's faulthandler prints a traceback)
// are not for that crash, which the parent reports; the default ones are
// put back.
void restoreDefaultCrashSignals();

// Caps the CPU time of the calling process, a reader's child, at the
// seconds PRESOLVE_MPS_READ_SECONDS gives (default 600): some malformed
// files make CoinMpsIO or CoinLpIO loop.  The child then ends on SIGXCPU.
void limitReaderCpuTime();

}  // namespace presolve::toolkit

#endif
