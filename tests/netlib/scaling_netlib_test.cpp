// Scaling on real, badly scaled Netlib models: both iterative methods must
// lower the average deviation that their "Pass" lines report, and the whole
// scaling step must leave finite positive factors and unit row maxima.
#include <gtest/gtest.h>

#include <CoinMpsIO.hpp>
#include <CoinPackedMatrix.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "interface/problem.h"
#include "interface/stages.h"
#include "support/host_arrays.h"

using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;

namespace {

// Models: PRESOLVE_DATA_DIR from the environment, else the build's default.
std::string dataDir() {
  // An empty variable counts as unset. Taken as it is, it would make modelPath build
  // "/netlib/perold.mps.gz", a path at the root of the file system.
  const char* fromEnvironment = std::getenv("PRESOLVE_DATA_DIR");
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
  return PRESOLVE_TEST_DATA_DIR;
}

std::string modelPath(const std::string& name) { return dataDir() + "/netlib/" + name + ".mps.gz"; }

bool fileExists(const std::string& path) { return std::ifstream(path).good(); }

// Magnitudes of 1e30 or more become the host's infinity, the limit itself included: 1e30 maps to
// kInf and -1e31 to -kInf, while 5e29 stays an ordinary bound.
double hostBound(double value) {
  if (value >= 1e30) return kInf;
  if (value <= -1e30) return -kInf;
  return value;
}

// Reads an MPS model into the test host's 1-based form.
bool readModel(const std::string& path, LpData& lp) {
  // The loops below append to the vectors of `lp`, so it must arrive empty; both tests pass a
  // fresh LpData for each model. A failed read returns before `lp` is touched.
  CoinMpsIO reader;
  reader.messageHandler()->setLogLevel(0);
  if (reader.readMps(path.c_str(), "") != 0) return false;
  lp.m = reader.getNumRows();
  lp.n = reader.getNumCols();
  const CoinPackedMatrix* byColumn = reader.getMatrixByCol();
  for (int j = 0; j < lp.n; ++j) {
    // getVectorLast is the column's start plus its length, so gaps that Coin may keep between
    // columns are not read. Coin counts from 0 and the host from 1: Coin's row 0 in column 0
    // becomes the entry {1, 1, value}.
    const CoinBigIndex first = byColumn->getVectorFirst(j);
    const CoinBigIndex last = byColumn->getVectorLast(j);
    for (CoinBigIndex k = first; k < last; ++k)
      lp.entries.push_back({byColumn->getIndices()[k] + 1, j + 1, byColumn->getElements()[k]});
    lp.cost.push_back(reader.getObjCoefficients()[j]);
    lp.colLower.push_back(hostBound(reader.getColLower()[j]));
    lp.colUpper.push_back(hostBound(reader.getColUpper()[j]));
  }
  for (int r = 0; r < lp.m; ++r) {
    lp.rowLower.push_back(hostBound(reader.getRowLower()[r]));
    lp.rowUpper.push_back(hostBound(reader.getRowUpper()[r]));
  }
  return true;
}

// Returns the deviations in the order the passes were logged. Matching at position 0 picks the
// lines that begin with "Pass"; std::stod then skips blanks after "def." and stops at the first
// character that is no part of the number.
std::vector<double> passDeviations(const HostArrays& h) {
  std::vector<double> out;
  for (const std::string& line : h.lines)
    if (line.rfind("Pass", 0) == 0) out.push_back(std::stod(line.substr(line.find("def.") + 4)));
  return out;
}

const char* const kBadlyScaledModels[] = {"perold", "ganges", "scfxm1", "pilot4", "tuff"};

TEST(NetlibScaling, PassLinesFallForBothIterativeMethods) {
  for (const char* name : kBadlyScaledModels) {
    const std::string path = modelPath(name);
    // The skip leaves the whole test, not just this round of the loop, so models later in the list
    // are not tried once one is missing.
    if (!fileExists(path))
      GTEST_SKIP() << "Netlib model " << path
                   << " not found; set PRESOLVE_DATA_DIR to the folder holding netlib/";
    LpData lp;
    ASSERT_TRUE(readModel(path, lp)) << path;
    for (int method : {4, 5}) {
      SCOPED_TRACE(std::string(name) + ", method " + std::to_string(method));
      // Scaling works through the view on the arrays of `h`, so each method gets its own copy of
      // the model and does not start from what the previous method left.
      HostArrays h(lp);
      h.setUpBlock();
      // Drops whatever the set-up logged, so that the deviations come from runScaling alone.
      h.lines.clear();
      presolve::ProblemArrays p = h.view();
      presolve::runScaling(p, method, 5);
      const std::vector<double> deviations = passDeviations(h);
      // front() needs at least one value, and the comparison of first with last needs two. The
      // ASSERT ends the test before either is read from too short a list.
      ASSERT_GE(deviations.size(), 2u);
      EXPECT_GT(deviations.front(), 1.0);
      // Only the ends are compared, so a pass in between may rise: 3.0, 3.2, 1.5 is accepted.
      EXPECT_LT(deviations.back(), deviations.front());
      std::string report;
      for (double d : deviations) report += " " + std::to_string(d);
      std::printf("%s method %d:%s\n", name, method, report.c_str());
    }
  }
}

TEST(NetlibScaling, FullMethodsGiveFinitePositiveFactorsAndUnitRows) {
  for (const char* name : kBadlyScaledModels) {
    const std::string path = modelPath(name);
    if (!fileExists(path))
      GTEST_SKIP() << "Netlib model " << path
                   << " not found; set PRESOLVE_DATA_DIR to the folder holding netlib/";
    LpData lp;
    ASSERT_TRUE(readModel(path, lp)) << path;
    for (int method : {1, 2, 3}) {
      SCOPED_TRACE(std::string(name) + ", method " + std::to_string(method));
      HostArrays h(lp);
      h.setUpBlock();
      presolve::ProblemArrays p = h.view();
      presolve::runScaling(p, method, 5);
      // There is one factor for each column and each row, n + m in all. The message adds 1 because
      // the host numbers its items from 1.
      for (int i = 0; i < h.n + h.m; ++i) {
        ASSERT_TRUE(std::isfinite(h.scaleFactor[i]) && h.scaleFactor[i] > 0.0) << "item " << i + 1;
      }
      // rowIndex holds 1-based rows, hence m + 1 slots with slot 0 unused.
      std::vector<double> rowMax(h.m + 1, 0.0);
      for (int k = 0; k < h.nnz; ++k)
        rowMax[h.rowIndex[k]] = std::fmax(rowMax[h.rowIndex[k]], std::fabs(h.colValue[k]));
      for (int r = 1; r <= h.m; ++r) {
        // The comparison is exact: a largest entry of 0.9999999 fails. Zero is accepted for a row
        // without entries, whose maximum keeps its starting value.
        EXPECT_TRUE(rowMax[r] == 0.0 || rowMax[r] == 1.0) << "row " << r << ": " << rowMax[r];
      }
    }
  }
}

}  // namespace
