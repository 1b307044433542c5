// LP-format input and output through CoinUtils' CoinLpIO, for the Python
// package's read() and LP.write().
#ifndef PRESOLVE_PYTHON_LP_FORMAT_H
#define PRESOLVE_PYTHON_LP_FORMAT_H

#include <string>

#include "presolve_api.h"

namespace presolve::python {

// Reads an LP-format file.  A maximisation is stored as the equivalent
// minimisation with `maximize` set (as readMpsFile does).  Throws
// std::runtime_error naming the file and what CoinLpIO reported.
toolkit::LinearProgram readLpFile(const std::string& path);

// Writes `lp` in LP format (ranged rows become two rows, as the format has
// no ranges; numbers with 17 significant digits).  A program with
// `maximize` set is written as the equivalent minimisation.  Throws
// std::runtime_error when CoinLpIO refuses the data or the file.
void writeLpFile(const toolkit::LinearProgram& lp, const std::string& path);

}  // namespace presolve::python

#endif
