// The postsolve file: everything `presolve postsolve` needs to map a
// solution of a reduced LP, found by any solver in another process, back
// onto the original LP.  docs/postsolve_file.md describes the layout.
#ifndef PRESOLVE_TOOLS_POSTSOLVE_FILE_H
#define PRESOLVE_TOOLS_POSTSOLVE_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/toolkit/linear_program.h"
#include "tools/toolkit/presolve_api.h"
#include "tools/toolkit/solution_io.h"

namespace presolve::toolkit {

constexpr uint32_t kPostsolveFileVersion = 1;

// A 64-bit fingerprint of a program: dimensions, matrix, bounds, costs,
// objective constant and sense, integer marks and names (not the problem
// name).  Equal programs give equal fingerprints; the chance that two
// different ones agree is negligible.
uint64_t fingerprint(const LinearProgram& lp);

// What a postsolve file holds besides the postsolver itself.
struct PostsolveFileHeader {
  std::string problem;  // the original's problem name
  bool maximize = false;
  double originalOffset = 0.0, reducedOffset = 0.0;
  uint64_t originalFingerprint = 0, reducedFingerprint = 0;
  int originalRows = 0, originalCols = 0, reducedRows = 0, reducedCols = 0;
  std::vector<std::string> originalColNames, originalRowNames;
  std::vector<std::string> reducedColNames, reducedRowNames;
  // The original's bounds (minimisation form), for the basis status of a
  // nonbasic item in the solution written for it.
  std::vector<double> originalColLower, originalColUpper, originalRowLower, originalRowUpper;
  // The original's costs (minimisation form), for the objective of the
  // postsolved solution.
  std::vector<double> originalCost;
  // Rows the reduced model's file has beyond the reduced LP's own (LP format
  // writes a ranged row as two): reduced row splitRows[k] has its upper
  // side in the file's row splitRowNames[k], after every other row.
  std::vector<int> splitRows;
  std::vector<std::string> splitRowNames;
};

// The rows a written reduced model added (see PostsolveFileHeader).
struct SplitRows {
  std::vector<int> rows;
  std::vector<std::string> names;
};

struct PostsolveFile {
  PostsolveFileHeader header;
  Postsolver postsolver;
};

// Writes the postsolver of `outcome` (presolve of `original`) to `path`.
// Throws std::runtime_error when the file cannot be written,
// std::logic_error when the outcome holds no reduced problem.
void writePostsolveFile(const std::string& path, const LinearProgram& original,
                        const PresolveOutcome& outcome, const SplitRows& split = SplitRows());

// Reads a postsolve file back.  Throws std::runtime_error naming the file
// and what is wrong: not a postsolve file, another version, truncated, or
// corrupted (checksum mismatch, inconsistent sizes).
PostsolveFile readPostsolveFile(const std::string& path);

// The same in memory (the bytes of a file).
std::string encodePostsolveFile(const LinearProgram& original, const PresolveOutcome& outcome,
                                const SplitRows& split = SplitRows());
PostsolveFile decodePostsolveFile(const std::string& bytes, const std::string& where);

// The reduced model as its file has it (the rows LP format split off
// after the others), and the original, for reading and writing solutions.
SolutionModel reducedSolutionModel(const PostsolveFileHeader& h);
SolutionModel originalSolutionModel(const PostsolveFileHeader& h);

}  // namespace presolve::toolkit

#endif
