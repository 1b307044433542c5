// Model files by extension: MPS (mps_io.h) or CPLEX LP format (".lp"), each
// plain or gzip-compressed (".gz").
#ifndef PRESOLVE_TOOLS_MODEL_IO_H
#define PRESOLVE_TOOLS_MODEL_IO_H

#include <string>
#include <vector>

#include "tools/toolkit/linear_program.h"

namespace presolve::toolkit {

// Whether `path` names an LP-format file (".lp" or ".lp.gz", any case).
bool isLpFormatPath(const std::string& path);

// Reads an LP-format file through CoinLpIO.  A "Maximize" objective yields
// the equivalent minimisation with `maximize` set, as readMpsFile does; an
// objective constant becomes objOffset.  Throws std::runtime_error naming
// the file and CoinLpIO's complaint.
LinearProgram readLpFile(const std::string& path);

// A ranged row written in LP format as two rows: the row itself with its
// lower side and, after every other row, `upperName` with its upper side.
struct LpSplitRow {
  int row = 0;
  std::string upperName;
};

// Writes `lp` in CPLEX LP format with the shortest round-trip text of every
// number (Minimize or Maximize after `maximize`, the objective constant as
// a constant term, infinite bounds as -inf / +inf, integer columns under
// Generals).  LP format has no ranged rows: without `splitRows` a row with
// two different finite sides is refused (write MPS instead); with it, such
// a row is written as two (NAME >= lower, and NAME_up <= upper at the end,
// with as many underscores as make the name new) and listed there.  The
// objective is labelled obj, with underscores added while a row has that
// name.  Names
// LP format cannot hold are refused.  ".gz" is compressed.  Throws
// std::runtime_error.
void writeLpFile(const LinearProgram& lp, const std::string& path,
                 std::vector<LpSplitRow>* splitRows = nullptr);

// readLpFile or readMpsFile, writeLpFile or writeMpsFile, by the name.
LinearProgram readModelFile(const std::string& path);
void writeModelFile(const LinearProgram& lp, const std::string& path);

}  // namespace presolve::toolkit

#endif
