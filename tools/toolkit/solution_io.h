// Solutions of a linear program as other solvers write them: HiGHS's
// solution file (`highs --solution_file`), GLPK's plain-text solution
// (`glpsol --write`), the common `name value` file, and MPS basis files.
// Read against the names of the program they belong to, and written for
// another program (the original) in the same format.
#ifndef PRESOLVE_TOOLS_SOLUTION_IO_H
#define PRESOLVE_TOOLS_SOLUTION_IO_H

#include <string>
#include <vector>

#include "tools/toolkit/linear_program.h"

namespace presolve::toolkit {

enum class SolutionFormat {
  Highs,      // "Model status" ... "# Primal solution values" ... (HiGHS)
  Glpk,       // "c ..." comments, "s bas|ipt|mip ...", "i ...", "j ...", "e o f" (glpsol)
  NameValue,  // "name value" per column, optionally one "objective VALUE" line
};

const char* solutionFormatName(SolutionFormat format);

// The program a solution file is read against or written for: names, bounds
// and sense.  Duals in files follow the file's objective sense; the toolkit's
// follow the minimisation form (LinearProgram), so they are negated for a
// maximisation.
struct SolutionModel {
  std::vector<std::string> colNames, rowNames;
  std::vector<double> colLower, colUpper, rowLower, rowUpper;
  bool maximize = false;
};

SolutionModel solutionModelOf(const LinearProgram& lp);

// What was read.  `solution` is in the toolkit's conventions, its vectors
// sized for the model; rowDual and reducedCost are zero and colBasic /
// rowBasic empty where the file carried none.
struct SolutionRead {
  SolutionFormat format = SolutionFormat::NameValue;
  bool hasPrimal = false;
  bool hasDuals = false;
  bool hasBasis = false;
  bool hasObjective = false;
  double objective = 0.0;  // in the file's sense, as written
  std::string status;      // the solver's word for the outcome, when the file has one
  LpSolution solution;
};

// Whether the solver's status word says the values are an optimal solution
// (HiGHS "Optimal" or "Empty"; GLPK "f f" for a basic solution, "o" for an
// interior point or a MIP).  A file without a status word (name-value
// lines) counts as optimal: nothing in it says otherwise.
bool statusIsOptimal(SolutionFormat format, const std::string& status);

// Which format a file is in, from its first lines.  Throws
// std::runtime_error when it is none of them.
SolutionFormat detectSolutionFormat(const std::string& text, const std::string& where);

// Reads a solution of `model`.  Names must match: a name the model does not
// have, or a column (row, for the formats with rows) of the model that the
// file does not give, is refused naming the first one.  GLPK's file carries
// no names: its row and column counts must match.  Throws
// std::runtime_error naming the file, the line and what is wrong.
SolutionRead readSolution(const std::string& text, const std::string& where,
                          const SolutionModel& model);
SolutionRead readSolutionFile(const std::string& path, const SolutionModel& model);

// Writes `solution` of `model` in `format`: with duals and basis only when
// `withDuals` / `withBasis` (and the format carries them).  A nonbasic
// item's basis status comes from its bounds and the sign of its dual.
// `objective` is in the model's own sense.
std::string writeSolution(SolutionFormat format, const SolutionModel& model,
                          const LpSolution& solution, double objective, bool withDuals,
                          bool withBasis, const std::string& status);
void writeSolutionFile(const std::string& path, SolutionFormat format, const SolutionModel& model,
                       const LpSolution& solution, double objective, bool withDuals, bool withBasis,
                       const std::string& status);

// MPS basis files (XU, XL, UL, LL records; rows not named are basic,
// columns not named nonbasic).  Reading sets colBasic and rowBasic.
void readBasis(const std::string& text, const std::string& where, const SolutionModel& model,
               std::vector<char>& colBasic, std::vector<char>& rowBasic);
void readBasisFile(const std::string& path, const SolutionModel& model, std::vector<char>& colBasic,
                   std::vector<char>& rowBasic);
std::string writeBasis(const SolutionModel& model, const LpSolution& solution,
                       const std::string& name);
void writeBasisFile(const std::string& path, const SolutionModel& model, const LpSolution& solution,
                    const std::string& name);

}  // namespace presolve::toolkit

#endif
