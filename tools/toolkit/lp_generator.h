// Generators of large linear programs with the structure of real planning
// models, for benchmarks and scale tests: a multicommodity network flow
// model and a multi-plant, multi-period (staircase) production plan.  Both
// are feasible and bounded, deterministic for a given seed, and keep the
// proportions of their structures (equality rows, free columns, singleton
// rows and columns, fixed columns, duplicate rows and columns) constant as
// the size grows.
#ifndef PRESOLVE_TOOLS_LP_GENERATOR_H
#define PRESOLVE_TOOLS_LP_GENERATOR_H

#include <cstdint>
#include <string>

#include "tools/toolkit/linear_program.h"

namespace presolve::toolkit {

enum class GeneratedFamily {
  // Node-arc multicommodity flow: conservation equalities per node and
  // commodity, arc bundle capacities, a second lane on some arcs
  // at the same price (duplicate columns), free flows on two-way exchange links with ranged
  // bundle rows, expansion columns (column singletons), tiered penalties
  // for unmet demand, per-commodity arc limits (singleton rows), forbidden
  // arc-commodity pairs (fixed columns) and bundle rows restated in other
  // units (duplicate rows).
  kMulticommodityFlow,
  // Production planning over periods, plants and products: inventory
  // balance equalities linking consecutive periods, shipments between
  // plants, resource capacities with overtime (column singletons), lost
  // sales (column singletons), cumulative production accounting through
  // free columns with contract minimums (singleton rows), fixed initial
  // stocks, second production lines (duplicate columns) and resources restated
  // in other units (duplicate rows).
  kProductionPlanning,
  // Many rows over the same five columns: a few coefficient patterns, each
  // row one of them times a factor.  Half the rows can never be violated
  // (redundant), a quarter restate another binding row in other units
  // (duplicate rows), a quarter differ from every other row in one
  // coefficient.  A scale test of the passes that meet many rows in the same
  // long columns.
  kParallelRows,
  // Many columns over the same five rows, the transpose of kParallelRows:
  // a quarter are another column in other units with the cost in the same
  // units (duplicate columns), the others differ in one coefficient.
  kParallelColumns,
};

struct GeneratorOptions {
  GeneratedFamily family = GeneratedFamily::kMulticommodityFlow;
  long targetNonzeros = 10000;  // the model has roughly this many entries
  std::uint64_t seed = 1;
};

// Builds the model.  Throws std::invalid_argument when the target is below
// 1000 or above what the library's 32-bit counts can hold.
LinearProgram generateLinearProgram(const GeneratorOptions& options);

// Parses a model name "KIND:NNZ[:SEED]" with KIND "mcf", "prod", "parrows" or
// "parcols" and NNZ a
// count that may use an exponent ("1e6").  Returns false when `name` has
// another form or the count is out of range; `error` then says why.
bool parseGeneratedModelName(const std::string& name, GeneratorOptions* options,
                             std::string* error);

// "mcf", "prod", "parrows" or "parcols".
const char* generatedFamilyName(GeneratedFamily family);

}  // namespace presolve::toolkit

#endif
