#include "lp_format.h"

#include <CoinError.hpp>
#include <CoinLpIO.hpp>
#include <CoinPackedMatrix.hpp>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace presolve::python {
namespace {

double fromCoin(double v, double infinity) {
  if (v >= infinity) return toolkit::kInfinity;
  if (v <= -infinity) return -toolkit::kInfinity;
  return v;
}

double toCoin(double v, double infinity) {
  if (v == toolkit::kInfinity) return infinity;
  if (v == -toolkit::kInfinity) return -infinity;
  return v;
}

}  // namespace

toolkit::LinearProgram readLpFile(const std::string& path) {
  if (!std::ifstream(path)) throw std::runtime_error(path + ": cannot open the file");
  CoinLpIO io;
  io.messageHandler()->setLogLevel(0);
  try {
    io.readLp(path.c_str());
  } catch (const CoinError& e) {
    throw std::runtime_error(path + ": " + e.message());
  }
  const double inf = io.getInfinity();
  toolkit::LinearProgram lp;
  lp.name = io.getProblemName() ? io.getProblemName() : "";
  lp.numCols = io.getNumCols();
  lp.numRows = io.getNumRows();
  CoinPackedMatrix matrix(*io.getMatrixByCol());
  matrix.removeGaps();
  if (!matrix.isColOrdered()) matrix.reverseOrdering();
  lp.colStart.assign(matrix.getVectorStarts(), matrix.getVectorStarts() + lp.numCols + 1);
  lp.rowIndex.assign(matrix.getIndices(), matrix.getIndices() + matrix.getNumElements());
  lp.value.assign(matrix.getElements(), matrix.getElements() + matrix.getNumElements());
  for (int j = 0; j < lp.numCols; ++j) {
    lp.cost.push_back(io.getObjCoefficients()[j]);
    lp.colLower.push_back(fromCoin(io.getColLower()[j], inf));
    lp.colUpper.push_back(fromCoin(io.getColUpper()[j], inf));
    lp.colNames.emplace_back(io.columnName(j));
  }
  for (int r = 0; r < lp.numRows; ++r) {
    lp.rowLower.push_back(fromCoin(io.getRowLower()[r], inf));
    lp.rowUpper.push_back(fromCoin(io.getRowUpper()[r], inf));
    lp.rowNames.emplace_back(io.rowName(r));
  }
  // CoinLpIO keeps the objective constant with the sign it has on the
  // objective's side of the file.
  lp.objOffset = io.objectiveOffset();
  lp.maximize = io.wasMaximization();
  if (io.integerColumns()) {
    lp.isInteger.assign(io.integerColumns(), io.integerColumns() + lp.numCols);
    bool any = false;
    for (char c : lp.isInteger) any = any || c != 0;
    if (!any) lp.isInteger.clear();
  }
  return lp;
}

void writeLpFile(const toolkit::LinearProgram& lp, const std::string& path) {
  CoinLpIO io;
  io.messageHandler()->setLogLevel(0);
  const double inf = io.getInfinity();
  CoinPackedMatrix matrix(true, lp.numRows, lp.numCols, static_cast<int>(lp.value.size()),
                          lp.value.data(), lp.rowIndex.data(), lp.colStart.data(), nullptr);
  auto coin = [inf](const std::vector<double>& v) {
    std::vector<double> out(v.size());
    for (size_t k = 0; k < v.size(); ++k) out[k] = toCoin(v[k], inf);
    return out;
  };
  const std::vector<double> colLower = coin(lp.colLower), colUpper = coin(lp.colUpper),
                            rowLower = coin(lp.rowLower), rowUpper = coin(lp.rowUpper);
  std::vector<char> integrality(static_cast<size_t>(lp.numCols), 0);
  for (size_t j = 0; j < lp.isInteger.size() && j < integrality.size(); ++j)
    integrality[j] = lp.isInteger[j] ? 1 : 0;
  try {
    io.setLpDataWithoutRowAndColNames(matrix, colLower.data(), colUpper.data(), lp.cost.data(),
                                      integrality.data(), rowLower.data(), rowUpper.data());
    io.setObjectiveOffset(lp.objOffset);
    if (!lp.name.empty()) io.setProblemName(lp.name.c_str());
    if (!lp.colNames.empty() || !lp.rowNames.empty()) {
      std::vector<std::string> rows(static_cast<size_t>(lp.numRows) + 1), cols(lp.numCols);
      for (int r = 0; r < lp.numRows; ++r) rows[r] = lp.rowName(r);
      rows[lp.numRows] = "obj";
      for (int j = 0; j < lp.numCols; ++j) cols[j] = lp.colName(j);
      std::vector<const char*> rowPtr, colPtr;
      for (const std::string& s : rows) rowPtr.push_back(s.c_str());
      for (const std::string& s : cols) colPtr.push_back(s.c_str());
      io.setLpDataRowAndColNames(rowPtr.data(), colPtr.data());
    }
    io.setDecimals(17);
    if (io.writeLp(path.c_str(), 0.0, 8, 17, true) != 0)
      throw std::runtime_error(path + ": cannot write the file");
  } catch (const CoinError& e) {
    throw std::runtime_error(path + ": " + e.message());
  }
}

}  // namespace presolve::python
