// The extension module behind the Python package `presolve`: converts
// between numpy arrays and the C++ API's LinearProgram / LpSolution, runs
// presolve and postsolve with the GIL released, and reads and writes model
// files when the I/O library is built in.  The package's Python layer
// (presolve/__init__.py) builds the arrays from user input and gives the
// results their documented form; this module does no checking of its own
// beyond shapes, so that the C++ API's messages reach the user.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "presolve_api.h"
#ifdef PRESOLVE_PYTHON_WITH_IO
#include "tools/toolkit/model_io.h"
#include "tools/toolkit/mps_io.h"
#endif

namespace py = pybind11;
using presolve::toolkit::LinearProgram;
using presolve::toolkit::LpSolution;
using presolve::toolkit::PresolveOutcome;
using presolve::toolkit::PresolveSettings;

namespace {

using DoubleArray = py::array_t<double, py::array::c_style | py::array::forcecast>;
using IntArray = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>;
using ByteArray = py::array_t<std::int8_t, py::array::c_style | py::array::forcecast>;

template <typename T, typename Array>
std::vector<T> toVector(const Array& a, const char* name) {
  if (a.ndim() != 1)
    throw std::invalid_argument(std::string(name) + " must be one-dimensional, got " +
                                std::to_string(a.ndim()) + " dimensions");
  const auto* p = a.data();
  return std::vector<T>(p, p + a.size());
}

template <typename T>
py::array_t<T> toArray(const std::vector<T>& v) {
  py::array_t<T> out(static_cast<py::ssize_t>(v.size()));
  std::copy(v.begin(), v.end(), out.mutable_data());
  return out;
}

py::array_t<std::int8_t> toByteArray(const std::vector<char>& v) {
  py::array_t<std::int8_t> out(static_cast<py::ssize_t>(v.size()));
  for (size_t k = 0; k < v.size(); ++k) out.mutable_data()[k] = static_cast<std::int8_t>(v[k]);
  return out;
}

// The program as the dictionary the Python layer builds: numCols, numRows,
// the column-wise matrix (col_start, row_index, value), bounds, cost,
// offset, integrality (empty or one mark per column), names.
LinearProgram programFromDict(const py::dict& d) {
  LinearProgram lp;
  lp.name = d["name"].cast<std::string>();
  lp.numCols = d["num_cols"].cast<int>();
  lp.numRows = d["num_rows"].cast<int>();
  lp.colStart = toVector<int>(d["col_start"].cast<IntArray>(), "col_start");
  lp.rowIndex = toVector<int>(d["row_index"].cast<IntArray>(), "row_index");
  lp.value = toVector<double>(d["value"].cast<DoubleArray>(), "value");
  lp.cost = toVector<double>(d["cost"].cast<DoubleArray>(), "c");
  lp.colLower = toVector<double>(d["col_lower"].cast<DoubleArray>(), "col_lower");
  lp.colUpper = toVector<double>(d["col_upper"].cast<DoubleArray>(), "col_upper");
  lp.rowLower = toVector<double>(d["row_lower"].cast<DoubleArray>(), "row_lower");
  lp.rowUpper = toVector<double>(d["row_upper"].cast<DoubleArray>(), "row_upper");
  lp.objOffset = d["offset"].cast<double>();
  const std::vector<std::int8_t> marks =
      toVector<std::int8_t>(d["integrality"].cast<ByteArray>(), "integrality");
  lp.isInteger.assign(marks.begin(), marks.end());
  lp.colNames = d["col_names"].cast<std::vector<std::string>>();
  lp.rowNames = d["row_names"].cast<std::vector<std::string>>();
  return lp;
}

py::dict programToDict(const LinearProgram& lp) {
  py::dict d;
  d["name"] = lp.name;
  d["num_cols"] = lp.numCols;
  d["num_rows"] = lp.numRows;
  d["col_start"] = toArray(lp.colStart);
  d["row_index"] = toArray(lp.rowIndex);
  d["value"] = toArray(lp.value);
  d["cost"] = toArray(lp.cost);
  d["col_lower"] = toArray(lp.colLower);
  d["col_upper"] = toArray(lp.colUpper);
  d["row_lower"] = toArray(lp.rowLower);
  d["row_upper"] = toArray(lp.rowUpper);
  d["offset"] = lp.objOffset;
  d["maximize"] = lp.maximize;
  d["integrality"] = toByteArray(lp.isInteger);
  d["col_names"] = lp.colNames;
  d["row_names"] = lp.rowNames;
  return d;
}

// One presolve: the outcome of the C++ API, kept for postsolve.
class Presolved {
 public:
  explicit Presolved(PresolveOutcome outcome) : outcome_(std::move(outcome)) {}

  int status() const { return outcome_.status; }
  const std::vector<std::string>& messages() const { return outcome_.messages; }
  bool hasReduced() const { return outcome_.hasReducedProblem(); }
  double seconds() const { return outcome_.presolveSeconds; }
  py::object reduced() const {
    if (!outcome_.hasReducedProblem()) return py::none();
    return programToDict(outcome_.reduced);
  }
  py::array_t<int> colMap() const { return toArray(outcome_.reducedColToOriginal); }
  py::array_t<int> rowMap() const { return toArray(outcome_.reducedRowToOriginal); }

  // x, d per reduced column, y per reduced row, in the toolkit's sign
  // conventions; colBasic/rowBasic empty or one mark each.
  py::dict postsolve(const DoubleArray& x, const DoubleArray& y, const DoubleArray& d,
                     const ByteArray& colBasic, const ByteArray& rowBasic) const {
    LpSolution reduced;
    reduced.colValue = toVector<double>(x, "x");
    reduced.rowDual = toVector<double>(y, "y");
    reduced.reducedCost = toVector<double>(d, "d");
    const auto cb = toVector<std::int8_t>(colBasic, "basis (columns)");
    const auto rb = toVector<std::int8_t>(rowBasic, "basis (rows)");
    reduced.colBasic.assign(cb.begin(), cb.end());
    reduced.rowBasic.assign(rb.begin(), rb.end());
    LpSolution original;
    presolve::toolkit::RecoveryNotes notes;
    {
      py::gil_scoped_release release;
      original = outcome_.postsolver.recover(reduced, &notes);
    }
    py::dict out;
    out["x"] = toArray(original.colValue);
    out["row_activity"] = toArray(original.rowActivity);
    out["y"] = toArray(original.rowDual);
    out["d"] = toArray(original.reducedCost);
    out["col_basic"] = toByteArray(original.colBasic);
    out["row_basic"] = toByteArray(original.rowBasic);
    out["duals_recomputed"] = notes.dualsRecomputed;
    out["duals_note"] = notes.dualsNote;
    return out;
  }

 private:
  PresolveOutcome outcome_;
};

Presolved runPresolve(const py::dict& program, int passMask, int mode, bool scaling,
                      double bigBound) {
  LinearProgram lp = programFromDict(program);
  PresolveSettings settings;
  settings.passMask = passMask;
  settings.mode = mode;
  settings.scaling = scaling;
  settings.bigBound = bigBound;
  PresolveOutcome outcome;
  {
    py::gil_scoped_release release;
    presolve::toolkit::validateLinearProgram(lp);
    outcome = presolve::toolkit::presolveProblem(lp, settings);
  }
  return Presolved(std::move(outcome));
}

void validateProgram(const py::dict& program) {
  presolve::toolkit::validateLinearProgram(programFromDict(program));
}

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "Extension module of the presolve package (use the package, not this module).";
  py::class_<Presolved>(m, "Presolved")
      .def_property_readonly("status", &Presolved::status)
      .def_property_readonly("messages", &Presolved::messages)
      .def_property_readonly("has_reduced", &Presolved::hasReduced)
      .def_property_readonly("seconds", &Presolved::seconds)
      .def_property_readonly("reduced", &Presolved::reduced)
      .def_property_readonly("col_map", &Presolved::colMap)
      .def_property_readonly("row_map", &Presolved::rowMap)
      .def("postsolve", &Presolved::postsolve);
  m.def("presolve", &runPresolve);
  m.def("validate", &validateProgram);
  m.def("status_text", &presolve::toolkit::presolveStatusText);
  m.attr("DEFAULT_MASK") = PRESOLVE_DEFAULT_MASK;
#ifdef PRESOLVE_PYTHON_WITH_IO
  m.attr("HAVE_IO") = true;
  // The readers keep the GIL: CoinMpsIO's output redirection is not safe
  // from several threads at once.
  // MPS or LP format by the name, plain or ".gz".
  m.def("read_model", [](const std::string& path) {
    return programToDict(presolve::toolkit::readModelFile(path));
  });
  m.def("write_model", [](const py::dict& program, const std::string& path, bool maximize) {
    LinearProgram lp = programFromDict(program);
    lp.maximize = maximize;
    if (presolve::toolkit::isLpFormatPath(path)) {
      // LP format has no ranged rows: they are written as two rows.
      std::vector<presolve::toolkit::LpSplitRow> split;
      presolve::toolkit::writeLpFile(lp, path, &split);
    } else {
      presolve::toolkit::writeMpsFile(lp, path);
    }
  });
#else
  m.attr("HAVE_IO") = false;
#endif
}
