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
// MPS convention, followed by CoinMpsIO).  Throws std::runtime_error naming
// the file and what is wrong.  While CoinMpsIO reads, standard output is
// sent to /dev/null (CoinMpsIO prints remarks there): do not read from
// several threads at once.
LinearProgram readMpsFile(const std::string& path);

// Writes `lp` as fixed-format MPS (free-format names are kept when they do
// not fit).  The objective is written in the file's sense (negated back when
// `maximize` is set, with OBJSENSE MAX).  Throws std::runtime_error when the
// file cannot be written.
void writeMpsFile(const LinearProgram& lp, const std::string& path);

}  // namespace presolve::toolkit

#endif
