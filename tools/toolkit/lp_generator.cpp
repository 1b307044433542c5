// The two model generators and the parser of generated-model names.  Models
// are built column by column straight into the LinearProgram's arrays, so a
// ten-million-entry model costs no more memory than the program itself.
#include "tools/toolkit/lp_generator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

namespace presolve::toolkit {

namespace {

constexpr long kMinTarget = 1000;
// The library needs 3 * nnz positions in 32-bit counts; leave headroom for
// the generators' rounding of the target.
constexpr long kMaxTarget = 600000000L;

// splitmix64: small, fast and identical on every platform.
class Random {
 public:
  explicit Random(std::uint64_t seed)
      : state_(seed * 0x9E3779B97F4A7C15ULL + 0x632BE59BD9B4E019ULL) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double uniform(double low, double high) { return low + (high - low) * unit(); }
  // Uniform in [0, count).
  int below(int count) {
    return static_cast<int>((next() >> 33) % static_cast<std::uint64_t>(count));
  }
  bool chance(double probability) { return unit() < probability; }

 private:
  std::uint64_t state_;
};

// Data of real models is written with a few digits.
double roundTo(double value, double step) { return std::round(value / step) * step; }

struct Entry {
  int row;
  double value;
};

// A column's entries before they go into the program, sorted by row.
class ColumnEntries {
 public:
  void add(int row, double value) {
    if (count_ == kCapacity) throw std::logic_error("generated column has too many entries");
    entries_[count_++] = Entry{row, value};
  }
  void clear() { count_ = 0; }
  Entry* begin() { return entries_; }
  Entry* end() { return entries_ + count_; }

 private:
  static constexpr int kCapacity = 8;
  Entry entries_[kCapacity];
  int count_ = 0;
};

// Appends rows and columns to a LinearProgram.
class ModelBuilder {
 public:
  ModelBuilder(LinearProgram& lp, long nonzeroHint, long columnHint) : lp_(lp) {
    lp_ = LinearProgram{};
    lp_.rowIndex.reserve(static_cast<size_t>(nonzeroHint));
    lp_.value.reserve(static_cast<size_t>(nonzeroHint));
    lp_.colStart.reserve(static_cast<size_t>(columnHint) + 1);
    lp_.colLower.reserve(static_cast<size_t>(columnHint));
    lp_.colUpper.reserve(static_cast<size_t>(columnHint));
    lp_.cost.reserve(static_cast<size_t>(columnHint));
  }

  int addRow(double lower, double upper) {
    lp_.rowLower.push_back(lower);
    lp_.rowUpper.push_back(upper);
    return lp_.numRows++;
  }
  void addColumn(double cost, double lower, double upper, ColumnEntries& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.row < b.row; });
    for (const Entry& e : entries) {
      lp_.rowIndex.push_back(e.row);
      lp_.value.push_back(e.value);
    }
    if (lp_.value.size() > static_cast<size_t>(kMaxTarget) + kMaxTarget / 2)
      throw std::invalid_argument("generated model exceeds the library's 32-bit counts");
    lp_.colStart.push_back(static_cast<int>(lp_.value.size()));
    lp_.colLower.push_back(lower);
    lp_.colUpper.push_back(upper);
    lp_.cost.push_back(cost);
    ++lp_.numCols;
    entries.clear();
  }

 private:
  LinearProgram& lp_;
};

// Multicommodity flow.  Per arc and commodity about 3.64 entries: two in
// the conservation rows, one in the bundle row, plus the second mode on a
// fifth of the arcs and the occasional singleton or restated row.
void buildMulticommodityFlow(LinearProgram& lp, long target, std::uint64_t seed) {
  Random random(seed);
  const int commodities = std::clamp(
      static_cast<int>(std::lround(std::cbrt(static_cast<double>(target)) / 2.0)), 4, 200);
  const long arcsWanted =
      std::max(8L, std::lround(static_cast<double>(target) / (3.64 * commodities)));
  const int nodes = static_cast<int>(std::max(4L, arcsWanted / 4));
  const int arcs = static_cast<int>(std::max(static_cast<long>(nodes), arcsWanted));

  struct Arc {
    int tail, head;
    double length, capacity;
    bool exchange, secondMode, expandable, restated;
  };
  std::vector<Arc> arcList(static_cast<size_t>(arcs));
  for (int a = 0; a < arcs; ++a) {
    Arc& arc = arcList[a];
    if (a < nodes) {  // a ring keeps the network strongly connected
      arc.tail = a;
      arc.head = (a + 1) % nodes;
    } else {
      arc.tail = random.below(nodes);
      arc.head = (arc.tail + 1 + random.below(nodes - 1)) % nodes;
    }
    arc.length = roundTo(random.uniform(1.0, 20.0), 0.1);
    arc.capacity = 0.0;  // set from the demands below
    arc.exchange = a >= nodes && random.chance(0.10);
    arc.secondMode = !arc.exchange && random.chance(0.20);
    arc.expandable = !arc.exchange && random.chance(0.30);
    arc.restated = a % 50 == 7;  // exactly one arc in fifty, even in small models
  }

  struct Commodity {
    int source, sink;
    double demand, weight;
  };
  std::vector<Commodity> commodityList(static_cast<size_t>(commodities));
  double totalVolume = 0.0;
  for (Commodity& c : commodityList) {
    c.source = random.below(nodes);
    c.sink = (c.source + 1 + random.below(nodes - 1)) % nodes;
    c.demand = roundTo(random.uniform(10.0, 100.0), 1.0);
    static const double kWeights[] = {0.5, 1.0, 1.0, 1.5, 2.0};
    c.weight = kWeights[random.below(5)];
    totalVolume += c.demand * c.weight;
  }
  // Capacities of the order of a few commodities' volume make the bundle
  // rows bind on busy arcs.
  const double typicalCapacity = 3.0 * totalVolume / commodities;
  for (Arc& arc : arcList) arc.capacity = roundTo(random.uniform(0.5, 1.5) * typicalCapacity, 1.0);

  const long columnHint = static_cast<long>(arcs) * commodities * 12 / 10 + 2L * commodities + arcs;
  ModelBuilder builder(lp, target + target / 10, columnHint);
  lp.name = "MCF";

  // Conservation rows, commodity-major: out-flow minus in-flow equals the
  // node's supply (demand at the source, minus it at the sink).
  auto conservationRow = [nodes](int commodity, int node) { return commodity * nodes + node; };
  for (int k = 0; k < commodities; ++k)
    for (int v = 0; v < nodes; ++v) {
      const Commodity& c = commodityList[k];
      const double supply = v == c.source ? c.demand : (v == c.sink ? -c.demand : 0.0);
      builder.addRow(supply, supply);
    }
  // Bundle rows: weighted flow of all commodities within the arc's capacity;
  // an exchange link carries net flow either way.
  const int firstBundleRow = commodities * nodes;
  for (const Arc& arc : arcList)
    builder.addRow(arc.exchange ? -arc.capacity : -kInfinity, arc.capacity);

  ColumnEntries entries;
  for (int a = 0; a < arcs; ++a) {
    const Arc& arc = arcList[a];
    const int bundle = firstBundleRow + a;
    // The same bundle row restated in kilograms: a duplicate row.
    const int restated = arc.restated
                             ? builder.addRow(arc.exchange ? -1000.0 * arc.capacity : -kInfinity,
                                              1000.0 * arc.capacity)
                             : -1;
    for (int k = 0; k < commodities; ++k) {
      const Commodity& c = commodityList[k];
      const int modes = arc.secondMode ? 2 : 1;
      for (int mode = 0; mode < modes; ++mode) {
        entries.add(conservationRow(k, arc.tail), 1.0);
        entries.add(conservationRow(k, arc.head), -1.0);
        entries.add(bundle, c.weight);
        if (restated >= 0) entries.add(restated, 1000.0 * c.weight);
        const double lower = arc.exchange ? -kInfinity : 0.0;
        double upper = kInfinity;
        const double cost = arc.exchange ? 0.0 : roundTo(arc.length * c.weight, 0.01);
        if (mode == 1) upper = roundTo(0.5 * arc.capacity, 1.0);
        if (!arc.exchange && mode == 0) {
          if (random.chance(0.05)) {
            upper = 0.0;  // commodity not allowed on this arc: a fixed column
          } else if (random.chance(0.02)) {
            // A per-commodity limit written as a row of its own.
            const int limit =
                builder.addRow(-kInfinity, roundTo(random.uniform(0.2, 0.8) * arc.capacity, 1.0));
            entries.add(limit, 1.0);
          }
        }
        builder.addColumn(cost, lower, upper, entries);
      }
    }
    if (arc.expandable) {  // extra capacity at a price: a column singleton
      entries.add(bundle, -1.0);
      if (restated >= 0) entries.add(restated, -1000.0);
      builder.addColumn(roundTo(5.0 * arc.length, 0.01), 0.0, roundTo(0.5 * arc.capacity, 1.0),
                        entries);
    }
  }
  // Unmet demand in two price tiers: parallel columns from source to sink.
  double longest = 0.0;
  for (const Arc& arc : arcList) longest = std::max(longest, arc.length);
  const double penalty = roundTo(longest * nodes, 1.0);
  for (int k = 0; k < commodities; ++k) {
    const Commodity& c = commodityList[k];
    for (int tier = 0; tier < 2; ++tier) {
      entries.add(conservationRow(k, c.source), 1.0);
      entries.add(conservationRow(k, c.sink), -1.0);
      builder.addColumn(penalty * c.weight * (tier + 1), 0.0,
                        tier == 0 ? roundTo(0.5 * c.demand, 1.0) : kInfinity, entries);
    }
  }
}

// Production planning.  Per period, product and plant about 13.8 entries:
// production (4, its alternative recipe on a fifth of the pairs), stock (2),
// lost sales (1) and shipments on two lanes (3 each).
void buildProductionPlanning(LinearProgram& lp, long target, std::uint64_t seed) {
  Random random(seed);
  const int periods = std::clamp(
      static_cast<int>(std::lround(6.0 * std::log10(static_cast<double>(target)))), 12, 52);
  const double perTriple = 13.8;
  const long pairs = std::max(4L, std::lround(static_cast<double>(target) / (perTriple * periods)));
  const int plants =
      static_cast<int>(std::max(2L, std::lround(std::sqrt(static_cast<double>(pairs) / 5.0))));
  const int products = static_cast<int>(std::max(2L, pairs / plants));
  constexpr int kResources = 4;
  constexpr int kLanes = 2;

  // Each product uses two of the plant's resources.
  struct Product {
    int resource[2];
    double usage[2];
    double contractShare;
  };
  std::vector<Product> productList(static_cast<size_t>(products));
  for (Product& p : productList) {
    p.resource[0] = random.below(kResources);
    p.resource[1] = (p.resource[0] + 1 + random.below(kResources - 1)) % kResources;
    p.usage[0] = roundTo(random.uniform(0.2, 3.0), 0.05);
    p.usage[1] = roundTo(random.uniform(0.2, 3.0), 0.05);
    p.contractShare = random.chance(0.5) ? 0.3 : 0.0;
  }
  // Demand per period, product and plant; six in ten pairs have any.
  const size_t triples = static_cast<size_t>(periods) * products * plants;
  auto tripleIndex = [products, plants](int t, int p, int f) {
    return (static_cast<size_t>(t) * products + p) * plants + f;
  };
  std::vector<float> demand(triples, 0.0f);
  std::vector<char> hasDemand(static_cast<size_t>(products) * plants);
  std::vector<char> alternative(static_cast<size_t>(products) * plants);
  for (size_t pf = 0; pf < hasDemand.size(); ++pf) {
    hasDemand[pf] = random.chance(0.6);
    alternative[pf] = random.chance(0.2);
  }
  std::vector<double> productDemand(static_cast<size_t>(products), 0.0);
  for (int t = 0; t < periods; ++t) {
    const double season = 1.0 + 0.3 * std::sin(6.283185307179586 * t / 12.0);
    for (int p = 0; p < products; ++p)
      for (int f = 0; f < plants; ++f)
        if (hasDemand[static_cast<size_t>(p) * plants + f]) {
          const double d = roundTo(season * random.uniform(0.0, 100.0), 1.0);
          demand[tripleIndex(t, p, f)] = static_cast<float>(d);
          productDemand[p] += d;
        }
  }
  // Resource capacity per plant: about nine tenths of what the plant's own
  // demand needs on average, so overtime and shipments are used.
  std::vector<double> capacity(static_cast<size_t>(plants) * kResources, 0.0);
  for (int p = 0; p < products; ++p)
    for (int f = 0; f < plants; ++f)
      for (int t = 0; t < periods; ++t) {
        const double d = demand[tripleIndex(t, p, f)];
        for (int u = 0; u < 2; ++u)
          capacity[static_cast<size_t>(f) * kResources + productList[p].resource[u]] +=
              0.9 * d * productList[p].usage[u] / periods;
      }
  for (double& c : capacity) c = std::max(10.0, roundTo(c, 1.0));
  // Two shipping lanes per plant: to the next plant and to another one.
  std::vector<int> laneTarget(static_cast<size_t>(plants) * kLanes);
  for (int f = 0; f < plants; ++f) {
    laneTarget[static_cast<size_t>(f) * kLanes] = (f + 1) % plants;
    laneTarget[static_cast<size_t>(f) * kLanes + 1] =
        plants > 2 ? (f + 2 + random.below(plants - 2)) % plants : (f + 1) % plants;
  }
  // Resources restated in minutes instead of hours: duplicate rows.  One
  // resource in every fifth plant (one in twenty), a resource that some
  // product uses.
  std::vector<char> restated(static_cast<size_t>(plants) * kResources, 0);
  for (int f = 0; f < plants; f += 5)
    restated[static_cast<size_t>(f) * kResources + productList[f % products].resource[0]] = 1;

  const long columnHint = static_cast<long>(triples) * 6;
  ModelBuilder builder(lp, target + target / 10, columnHint);
  lp.name = "PROD";

  // Row layout per period: balance rows (product, plant), resource rows
  // (plant, resource), restated resource rows, lane rows (plant, lane),
  // accounting rows (product); contract rows at the very end.
  std::vector<int> balanceRow(triples), accountingRow(static_cast<size_t>(periods) * products);
  std::vector<int> resourceRow(static_cast<size_t>(periods) * plants * kResources);
  std::vector<int> restatedRow(resourceRow.size(), -1);
  std::vector<int> laneRow(static_cast<size_t>(periods) * plants * kLanes);
  for (int t = 0; t < periods; ++t) {
    // s[t-1] + make + alternative + arrivals + lost - departures - s[t] = demand
    for (int p = 0; p < products; ++p)
      for (int f = 0; f < plants; ++f) {
        const double d = demand[tripleIndex(t, p, f)];
        balanceRow[tripleIndex(t, p, f)] = builder.addRow(d, d);
      }
    for (int f = 0; f < plants; ++f)
      for (int r = 0; r < kResources; ++r) {
        const size_t fr = static_cast<size_t>(f) * kResources + r;
        const size_t index = static_cast<size_t>(t) * plants * kResources + fr;
        resourceRow[index] = builder.addRow(-kInfinity, capacity[fr]);
        if (restated[fr]) restatedRow[index] = builder.addRow(-kInfinity, 60.0 * capacity[fr]);
      }
    for (int f = 0; f < plants; ++f)
      for (int l = 0; l < kLanes; ++l)
        laneRow[(static_cast<size_t>(t) * plants + f) * kLanes + l] = builder.addRow(
            -kInfinity, roundTo(random.uniform(0.2, 0.6) * 100.0 * products / 4.0, 1.0));
    // Cumulative production: cum[t-1] + make over all plants - cum[t] = 0.
    for (int p = 0; p < products; ++p)
      accountingRow[static_cast<size_t>(t) * products + p] = builder.addRow(0.0, 0.0);
  }
  std::vector<int> contractRow(static_cast<size_t>(products), -1);
  for (int p = 0; p < products; ++p)
    if (productList[p].contractShare > 0.0)
      contractRow[p] =
          builder.addRow(roundTo(productList[p].contractShare * productDemand[p], 1.0), kInfinity);

  ColumnEntries entries;
  for (int t = 0; t < periods; ++t) {
    for (int p = 0; p < products; ++p) {
      const Product& product = productList[p];
      for (int f = 0; f < plants; ++f) {
        const size_t pf = static_cast<size_t>(p) * plants + f;
        const int balance = balanceRow[tripleIndex(t, p, f)];
        const double makeCost = roundTo(1.0 + 0.1 * (p % 7) + 0.05 * (f % 5), 0.01);
        const double makeLimit = 200.0;
        const int recipes = alternative[pf] ? 2 : 1;
        for (int recipe = 0; recipe < recipes; ++recipe) {
          entries.add(balance, 1.0);
          for (int u = 0; u < 2; ++u) {
            const size_t index =
                (static_cast<size_t>(t) * plants + f) * kResources + product.resource[u];
            entries.add(resourceRow[index], product.usage[u]);
            if (restatedRow[index] >= 0) entries.add(restatedRow[index], 60.0 * product.usage[u]);
          }
          entries.add(accountingRow[static_cast<size_t>(t) * products + p], 1.0);
          builder.addColumn(makeCost, 0.0, recipe ? makeLimit / 2 : makeLimit, entries);
        }
        // Stock at the end of period t; the opening stock is fixed.
        if (t == 0) {
          entries.add(balance, 1.0);
          const double opening = hasDemand[pf] ? roundTo(random.uniform(0.0, 50.0), 1.0) : 0.0;
          builder.addColumn(0.0, opening, opening, entries);
        }
        entries.add(balance, -1.0);
        if (t + 1 < periods) entries.add(balanceRow[tripleIndex(t + 1, p, f)], 1.0);
        builder.addColumn(roundTo(0.02 * makeCost * (t + 1 < periods ? 1.0 : 5.0), 0.001), 0.0,
                          500.0, entries);
        // Lost sales at a penalty: a column singleton.
        if (hasDemand[pf]) {
          entries.add(balance, 1.0);
          builder.addColumn(roundTo(20.0 * makeCost, 0.01), 0.0, kInfinity, entries);
        }
        for (int l = 0; l < kLanes; ++l) {
          const int g = laneTarget[static_cast<size_t>(f) * kLanes + l];
          entries.add(balance, -1.0);
          entries.add(balanceRow[tripleIndex(t, p, g)], 1.0);
          entries.add(laneRow[(static_cast<size_t>(t) * plants + f) * kLanes + l], 1.0);
          builder.addColumn(roundTo(0.3 + 0.1 * l, 0.01), 0.0, kInfinity, entries);
        }
      }
      // Cumulative production of the product up to period t: a free column.
      entries.add(accountingRow[static_cast<size_t>(t) * products + p], -1.0);
      if (t + 1 < periods)
        entries.add(accountingRow[static_cast<size_t>(t + 1) * products + p], 1.0);
      if (t + 1 == periods && contractRow[p] >= 0) entries.add(contractRow[p], 1.0);
      builder.addColumn(0.0, -kInfinity, kInfinity, entries);
    }
    // Overtime on each resource: a column singleton.
    for (int f = 0; f < plants; ++f)
      for (int r = 0; r < kResources; ++r) {
        const size_t fr = static_cast<size_t>(f) * kResources + r;
        const size_t index = static_cast<size_t>(t) * plants * kResources + fr;
        entries.add(resourceRow[index], -1.0);
        if (restatedRow[index] >= 0) entries.add(restatedRow[index], -60.0);
        builder.addColumn(3.0, 0.0, roundTo(0.25 * capacity[fr], 1.0), entries);
      }
  }
}

// Parallel rows: five columns x in [0, 10] with costs -1..-5, and target / 5
// rows, each over all five columns.  Row i is pattern i % 3 times a factor;
// the rows are written column by column in increasing row order, as a model
// file lists them.
constexpr int kParallelWidth = 5;
constexpr double kParallelPattern[3][kParallelWidth] = {
    {2, 3, 1, 2, 3}, {1, 2, 3, 1, 2}, {3, 1, 2, 3, 1}};

void buildParallelRows(LinearProgram& lp, long target, std::uint64_t seed) {
  Random random(seed);
  const int rows = static_cast<int>(std::max(4L, target / kParallelWidth));
  ModelBuilder builder(lp, target, kParallelWidth);
  lp.name = "PARROWS";
  // Per row its coefficients; the right-hand side follows from them.
  std::vector<double> coef(static_cast<size_t>(rows) * kParallelWidth);
  int lastBinding = -1;
  for (int i = 0; i < rows; ++i) {
    double* a = &coef[static_cast<size_t>(i) * kParallelWidth];
    const double* pattern = kParallelPattern[i % 3];
    const int kind = random.below(4);  // 0, 1 redundant; 2 restated; 3 distinct
    if (kind == 2 && lastBinding >= 0) {
      // Another binding row in other units: a duplicate row.
      const double factor = 1 + random.below(4);
      const double* b = &coef[static_cast<size_t>(lastBinding) * kParallelWidth];
      double activity = 0.0;
      for (int j = 0; j < kParallelWidth; ++j) {
        a[j] = factor * b[j];
        activity += a[j] * 10.0;
      }
      builder.addRow(-kInfinity, roundTo(random.uniform(0.3, 0.9) * activity, 1.0));
      continue;
    }
    const double factor = 1 + random.below(3);
    double activity = 0.0;
    for (int j = 0; j < kParallelWidth; ++j) {
      a[j] = factor * pattern[j];
      activity += a[j] * 10.0;
    }
    if (kind <= 1) {
      builder.addRow(-kInfinity, activity + 1 + random.below(40));
      continue;
    }
    // A binding row of its own: one coefficient differs from the pattern.
    a[i % kParallelWidth] += 0.001 * (1 + i);
    activity += 0.01 * (1 + i);
    builder.addRow(-kInfinity, roundTo(random.uniform(0.3, 0.9) * activity, 1.0));
    lastBinding = i;
  }
  ColumnEntries entries;
  for (int j = 0; j < kParallelWidth; ++j) {
    // Straight into the program: a column of this family is long.
    for (int i = 0; i < rows; ++i) {
      lp.rowIndex.push_back(i);
      lp.value.push_back(coef[static_cast<size_t>(i) * kParallelWidth + j]);
    }
    builder.addColumn(-(j + 1.0), 0.0, 10.0, entries);
  }
}

// Parallel columns: five rows sum a_rj x_j <= 1000 and target / 5 columns,
// each over all five rows, column j pattern j % 3 times a factor, bounds
// [0, 1 + j % 5], cost -(1 + 0.001 * j) times the pattern's first entry.
void buildParallelColumns(LinearProgram& lp, long target, std::uint64_t seed) {
  Random random(seed);
  const int cols = static_cast<int>(std::max(4L, target / kParallelWidth));
  ModelBuilder builder(lp, target, cols);
  lp.name = "PARCOLS";
  for (int r = 0; r < kParallelWidth; ++r) builder.addRow(-kInfinity, 1000.0);
  ColumnEntries entries;
  int lastDistinct = -1;
  std::vector<double> last(kParallelWidth);
  double lastCost = 0.0;
  for (int j = 0; j < cols; ++j) {
    const double* pattern = kParallelPattern[j % 3];
    const double upper = 1 + j % 5;
    if (random.below(4) == 0 && lastDistinct >= 0) {
      // Another column in other units, its cost in the same units.
      const double factor = 1 + random.below(4);
      for (int r = 0; r < kParallelWidth; ++r) entries.add(r, factor * last[r]);
      builder.addColumn(factor * lastCost, 0.0, upper, entries);
      continue;
    }
    double cost = -(1 + 0.001 * j) * pattern[0];
    for (int r = 0; r < kParallelWidth; ++r) {
      last[r] = pattern[r] + (r == j % kParallelWidth ? 0.001 * (1 + j) : 0.0);
      entries.add(r, last[r]);
    }
    lastCost = cost;
    lastDistinct = j;
    builder.addColumn(cost, 0.0, upper, entries);
  }
}
}  // namespace

const char* generatedFamilyName(GeneratedFamily family) {
  switch (family) {
    case GeneratedFamily::kMulticommodityFlow:
      return "mcf";
    case GeneratedFamily::kProductionPlanning:
      return "prod";
    case GeneratedFamily::kParallelRows:
      return "parrows";
    case GeneratedFamily::kParallelColumns:
      return "parcols";
  }
  return "?";
}

LinearProgram generateLinearProgram(const GeneratorOptions& options) {
  if (options.targetNonzeros < kMinTarget || options.targetNonzeros > kMaxTarget)
    throw std::invalid_argument("generated model size must be between " +
                                std::to_string(kMinTarget) + " and " + std::to_string(kMaxTarget) +
                                " nonzeros, got " + std::to_string(options.targetNonzeros));
  LinearProgram lp;
  switch (options.family) {
    case GeneratedFamily::kMulticommodityFlow:
      buildMulticommodityFlow(lp, options.targetNonzeros, options.seed);
      break;
    case GeneratedFamily::kProductionPlanning:
      buildProductionPlanning(lp, options.targetNonzeros, options.seed);
      break;
    case GeneratedFamily::kParallelRows:
      buildParallelRows(lp, options.targetNonzeros, options.seed);
      break;
    case GeneratedFamily::kParallelColumns:
      buildParallelColumns(lp, options.targetNonzeros, options.seed);
      break;
  }
  lp.name += "_" + std::to_string(options.targetNonzeros);
  return lp;
}

bool parseGeneratedModelName(const std::string& name, GeneratorOptions* options,
                             std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  const size_t colon = name.find(':');
  if (colon == std::string::npos) return fail("'" + name + "' is not of the form KIND:NNZ[:SEED]");
  const std::string kind = name.substr(0, colon);
  GeneratorOptions parsed;
  if (kind == "mcf")
    parsed.family = GeneratedFamily::kMulticommodityFlow;
  else if (kind == "prod")
    parsed.family = GeneratedFamily::kProductionPlanning;
  else if (kind == "parrows")
    parsed.family = GeneratedFamily::kParallelRows;
  else if (kind == "parcols")
    parsed.family = GeneratedFamily::kParallelColumns;
  else
    return fail("unknown model kind '" + kind + "' (mcf, prod, parrows or parcols)");
  const size_t second = name.find(':', colon + 1);
  const std::string count =
      name.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
  char* end = nullptr;
  const double value = std::strtod(count.c_str(), &end);
  if (count.empty() || *end != '\0' || !std::isfinite(value) || value != std::floor(value))
    return fail("'" + count + "' is not a whole number of nonzeros");
  if (value < static_cast<double>(kMinTarget) || value > static_cast<double>(kMaxTarget))
    return fail("generated model size must be between " + std::to_string(kMinTarget) + " and " +
                std::to_string(kMaxTarget) + " nonzeros");
  parsed.targetNonzeros = static_cast<long>(value);
  if (second != std::string::npos) {
    const std::string seed = name.substr(second + 1);
    char* seedEnd = nullptr;
    const unsigned long long s = std::strtoull(seed.c_str(), &seedEnd, 10);
    if (seed.empty() || *seedEnd != '\0' || seed[0] == '-')
      return fail("'" + seed + "' is not a seed (a whole number)");
    parsed.seed = s;
  }
  *options = parsed;
  return true;
}

}  // namespace presolve::toolkit
