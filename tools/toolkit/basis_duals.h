// Row duals of a linear program from a basis: solves B^T y = c_B, where the
// basic items are columns of A (equation a_j . y = c_j) and row slacks
// (y_r = 0).  Standard library only.
//
// The triangular part of the basis (equations with one unknown left, unknowns
// left in one equation) is peeled off repeatedly; what remains, the nucleus,
// is solved by a dense LU factorisation with partial pivoting, up to a size
// cap above which the solve gives up.  One step of iterative refinement
// follows.
#ifndef PRESOLVE_TOOLS_BASIS_DUALS_H
#define PRESOLVE_TOOLS_BASIS_DUALS_H

#include <string>
#include <vector>

#include "tools/toolkit/linear_program.h"

namespace presolve::toolkit {

struct BasisDualsResult {
  bool solved = false;
  std::string reason;           // why not, when solved is false
  std::vector<double> rowDual;  // y, numRows entries, when solved
  int nucleusSize = 0;          // order of the dense nucleus
  double residual = 0.0;        // max |c_B - B^T y| after refinement
};

// The largest nucleus factorised densely by default (its matrix takes
// 8 * size^2 bytes).
constexpr int kDefaultNucleusCap = 2500;

// colBasic / rowBasic mark the basic columns and rows (nonzero: basic); the
// basis must have numRows basic items.  Fails cleanly (solved false, with
// the reason) when the count is wrong, the basis is singular or the nucleus
// is larger than nucleusCap.
BasisDualsResult basisRowDuals(const LinearProgram& lp, const std::vector<char>& colBasic,
                               const std::vector<char>& rowBasic,
                               int nucleusCap = kDefaultNucleusCap);

}  // namespace presolve::toolkit

#endif
