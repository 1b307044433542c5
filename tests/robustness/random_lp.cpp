// The random LP generator: columns with a planted point x*, rows whose bounds
// are set from their activity at x* by kind, duals y* and reduced costs d*
// signed by which bounds x* meets, and costs c = A^T y* + d*, so that
// (x*, y*, d*) satisfies every optimality condition.  Infeasible and
// unbounded models add one planted contradiction or ray on top.
#include "random_lp.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace presolve::robustness {

using toolkit::kInfinity;
using toolkit::LinearProgram;

const char* lpKindText(LpKind kind) {
  switch (kind) {
    case LpKind::kFeasible:
      return "feasible";
    case LpKind::kInfeasible:
      return "infeasible";
    default:
      return "unbounded";
  }
}

std::uint64_t Random::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int Random::between(int low, int high) {
  if (high <= low) return low;
  const std::uint64_t span = static_cast<std::uint64_t>(high - low) + 1;
  return low + static_cast<int>(next() % span);
}

double Random::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

namespace {

enum class RowKind {
  kEquality,
  kAtLower,         // lo = activity, no upper bound
  kAtUpper,         // up = activity, no lower bound
  kLowerSlack,      // lo below the activity, no upper bound
  kUpperSlack,      // up above the activity, no lower bound
  kRangeAtLower,    // lo = activity, up above
  kRangeAtUpper,    // up = activity, lo below
  kRangeInterior,   // activity strictly inside
  kFree,            // no bounds
  kForcingUpper,    // up = smallest possible activity = activity
  kForcingLower,    // lo = largest possible activity = activity
  kRedundant,       // bounds outside the possible activities
  kProportional,    // bounds factor * the base row's bounds
  kOutOfReach,      // lo above the largest possible activity (infeasible)
  kInconsistentEq,  // equality with its right-hand side moved (infeasible)
  kCycleLink,       // lo = 1 whatever x* gives (a cycle of these is infeasible)
  kNearZero,        // a bound at exactly 0 where x* gives 0 up to rounding
};

struct Row {
  std::vector<std::pair<int, double>> entries;  // distinct columns
  RowKind kind = RowKind::kEquality;
  int base = -1;  // kProportional: this row is factor * rows[base]
  double factor = 1.0;
  double slack = 1.0;
  bool frozen = false;    // part of a planted relation: no further entries
  bool zeroDual = false;  // y* = 0 (rows whose large entries would make huge costs)
  int nearZero = 0;       // kNearZero: 0 equality, 1 upper, 2 lower, 3 range above, 4 below
  double lo = -kInfinity, up = kInfinity;
};

enum class Position { kAny, kAtLower, kAtUpper, kInterior, kFixed };

struct Column {
  double lo = 0.0, up = kInfinity, x = 0.0;
  bool integer = false;
  int partner = -1;  // duplicate of column partner, entries factor * its entries
  double factor = 1.0;
  bool proportionalCost = false;
  bool dominated = false;
  bool costGiven = false;  // cost set directly (rays)
  bool grouped = false;    // in a duplicate group: entries only together with the group
  double cost = 0.0;
};

bool isAtLower(const Column& c) { return c.lo > -kInfinity && c.x == c.lo; }
bool isAtUpper(const Column& c) { return c.up < kInfinity && c.x == c.up; }

class Builder {
 public:
  Builder(std::uint64_t seed, LpKind kind, Profile profile)
      : rng_(seed), kind_(kind), profile_(profile) {}
  GeneratedLp build();

 private:
  double round3(double v) const { return std::round(v * 1000.0) / 1000.0; }
  double coefficient();
  double smallValue(int low, int high) {
    const double v = rng_.between(low, high);
    return integral_ ? v : round3(v + rng_.unit());
  }
  int addColumn(Position want = Position::kAny);
  int addRow(RowKind kind, std::vector<std::pair<int, double>> entries);
  std::vector<std::pair<int, double>> randomEntries(int count);
  std::vector<int> pickColumns(int count, bool (*accept)(const Column&));
  RowKind randomBaseKind();
  void count(const char* what) { ++planted_[what]; }
  bool addEntry(int r, int j, double v);

  void plantRows();
  void plantColumns();
  void plantDependentAndProportionalRows();
  void plantDuplicateColumns();
  void plantDominatedColumns();
  void plantMergeGroup();
  void plantRowsWithoutColumns();
  void plantWideRow();
  void plantWideBlock();
  double realValue() { return round3(rng_.between(-40, 40) + rng_.unit()); }
  void tag(const std::string& what) { structures_.insert(what); }
  void plantInfeasibility();
  void finalizeRows();
  void computeCosts();
  void plantRay();
  GeneratedLp emit();

  Random rng_;
  LpKind kind_;
  Profile profile_;
  bool integral_ = true;
  std::vector<Column> cols_;
  std::vector<Row> rows_;
  std::map<std::string, int> planted_;
  std::set<std::string> structures_;
  std::string contradiction_;
  std::vector<double> y_, d_;
};

double Builder::coefficient() {
  const double sign = rng_.chance(0.5) ? 1.0 : -1.0;
  const int t = rng_.between(0, 199);
  if (t == 0) {
    count("tiny entries");
    return sign * 1e-40 * rng_.between(1, 9);  // below the zero tolerance: parked
  }
  if (t == 1) {
    count("tiny entries");
    return sign * 1e-9 * rng_.between(1, 9);
  }
  if (integral_) return sign * rng_.between(1, 6);
  return sign * round3(0.05 + 6.0 * rng_.unit());
}

int Builder::addColumn(Position want) {
  Column c;
  const int t = rng_.between(0, 99);
  if (want == Position::kFixed || (want == Position::kAny && t >= 68 && t < 75)) {
    c.lo = c.up = smallValue(-4, 4);
    count("fixed columns");
  } else if (t < 30 || want == Position::kInterior) {
    c.lo = smallValue(-5, 3);
    c.up = c.lo + rng_.between(1, 8);
  } else if (t < 50) {
    c.lo = smallValue(-3, 3);
  } else if (t < 60) {
    c.lo = -kInfinity;
    c.up = smallValue(-3, 5);
  } else if (t < 68 && want == Position::kAny) {
    c.lo = -kInfinity;
    count("free columns");
  } else {
    c.lo = 0.0;
  }
  if (want == Position::kAtLower && c.lo == -kInfinity) c.lo = c.up - rng_.between(1, 6);
  if (want == Position::kAtUpper && c.up == kInfinity) c.up = c.lo + rng_.between(1, 6);
  if (want == Position::kInterior && c.up - c.lo < 2) c.up = c.lo + 2;

  const bool loFinite = c.lo > -kInfinity, upFinite = c.up < kInfinity;
  Position at = want;
  if (at == Position::kAny) {
    const int p = rng_.between(0, 9);
    at = p < 4 ? Position::kAtLower : (p < 7 ? Position::kAtUpper : Position::kInterior);
    if (at == Position::kAtLower && !loFinite) at = upFinite ? Position::kAtUpper : at;
    if (at == Position::kAtUpper && !upFinite) at = loFinite ? Position::kAtLower : at;
  }
  if (c.lo == c.up) {
    c.x = c.lo;
  } else if (at == Position::kAtLower && loFinite) {
    c.x = c.lo;
  } else if (at == Position::kAtUpper && upFinite) {
    c.x = c.up;
  } else if (loFinite && upFinite) {
    c.x = c.up - c.lo >= 2 ? c.lo + std::floor((c.up - c.lo) / 2) : (c.lo + c.up) / 2;
  } else if (loFinite) {
    c.x = c.lo + rng_.between(1, 5);
  } else if (upFinite) {
    c.x = c.up - rng_.between(1, 5);
  } else {
    c.x = rng_.between(-5, 5);
  }
  const auto whole = [](double v) { return std::isinf(v) || v == std::floor(v); };
  if (integral_ && whole(c.lo) && whole(c.up) && whole(c.x) && rng_.chance(0.12)) {
    c.integer = true;
    count("integer columns");
  }
  cols_.push_back(c);
  return static_cast<int>(cols_.size()) - 1;
}

bool Builder::addEntry(int r, int j, double v) {
  for (const auto& e : rows_[r].entries)
    if (e.first == j) return false;
  rows_[r].entries.emplace_back(j, v);
  return true;
}

int Builder::addRow(RowKind kind, std::vector<std::pair<int, double>> entries) {
  Row row;
  row.kind = kind;
  row.entries = std::move(entries);
  row.slack = rng_.between(1, 4);
  rows_.push_back(row);
  return static_cast<int>(rows_.size()) - 1;
}

std::vector<std::pair<int, double>> Builder::randomEntries(int count) {
  std::vector<std::pair<int, double>> entries;
  const int n = static_cast<int>(cols_.size());
  count = std::min(count, n);
  std::vector<char> used(cols_.size(), 0);
  while (static_cast<int>(entries.size()) < count) {
    const int j = rng_.between(0, n - 1);
    if (used[j]) continue;
    used[j] = 1;
    entries.emplace_back(j, coefficient());
  }
  return entries;
}

std::vector<int> Builder::pickColumns(int count, bool (*accept)(const Column&)) {
  std::vector<int> candidates;
  for (int j = 0; j < static_cast<int>(cols_.size()); ++j)
    if (accept(cols_[j]) && cols_[j].partner < 0 && !cols_[j].grouped) candidates.push_back(j);
  std::vector<int> picked;
  while (static_cast<int>(picked.size()) < count && !candidates.empty()) {
    const int at = rng_.between(0, static_cast<int>(candidates.size()) - 1);
    picked.push_back(candidates[at]);
    candidates.erase(candidates.begin() + at);
  }
  return picked;
}

RowKind Builder::randomBaseKind() {
  const int t = rng_.between(0, 99);
  if (t < 25) return RowKind::kEquality;
  if (t < 40) return RowKind::kAtLower;
  if (t < 55) return RowKind::kAtUpper;
  if (t < 65) return RowKind::kLowerSlack;
  if (t < 75) return RowKind::kUpperSlack;
  if (t < 82) return RowKind::kRangeAtLower;
  if (t < 89) return RowKind::kRangeAtUpper;
  if (t < 97) return RowKind::kRangeInterior;
  count("free rows");
  return RowKind::kFree;
}

void Builder::plantRows() {
  for (int k = rng_.between(0, 3); k > 0; --k) {
    addRow(randomBaseKind(), randomEntries(1));
    count("singleton rows");
  }
  for (int k = rng_.between(0, 3); k > 0; --k) {
    addRow(RowKind::kEquality, randomEntries(2));
    count("two-entry equalities");
  }
  for (int k = rng_.between(0, 1); k > 0; --k) {
    addRow(RowKind::kFree, randomEntries(rng_.between(1, 4)));
    count("free rows");
  }
  // Forcing rows: columns that sit at a finite bound, signed so that x*
  // gives the row's smallest (or largest) possible activity.
  for (int k = rng_.between(0, 2); k > 0; --k) {
    const bool upper = rng_.chance(0.5);
    std::vector<int> picked = pickColumns(
        rng_.between(1, 4), [](const Column& c) { return isAtLower(c) || isAtUpper(c); });
    if (picked.empty()) break;
    std::vector<std::pair<int, double>> entries;
    for (int j : picked) {
      const double magnitude = std::fabs(coefficient()) + 1.0;
      // Smallest activity: positive entries at lower bounds, negative at upper.
      const double sign = isAtLower(cols_[j]) ? 1.0 : -1.0;
      entries.emplace_back(j, (upper ? sign : -sign) * magnitude);
    }
    const int r = addRow(upper ? RowKind::kForcingUpper : RowKind::kForcingLower, entries);
    rows_[r].frozen = true;
    count("forcing rows");
  }
  for (int k = rng_.between(0, 2); k > 0; --k) {
    std::vector<int> picked = pickColumns(
        rng_.between(1, 4), [](const Column& c) { return c.lo > -kInfinity && c.up < kInfinity; });
    if (picked.empty()) break;
    std::vector<std::pair<int, double>> entries;
    for (int j : picked) entries.emplace_back(j, coefficient());
    addRow(RowKind::kRedundant, entries);
    count("redundant rows");
  }
}

void Builder::plantColumns() {
  const int m = static_cast<int>(rows_.size());
  // Singleton columns (slacks of a row), with bounds of any kind.
  for (int k = rng_.between(0, 3); k > 0 && m > 0; --k) {
    const int r = rng_.between(0, m - 1);
    if (rows_[r].frozen) continue;
    const int j = addColumn();
    addEntry(r, j, coefficient());
    count("singleton columns");
  }
  // Implied free columns: wide bounds that an equality row over boxed
  // columns makes unreachable; mostly singletons, sometimes with more entries.
  for (int k = rng_.between(0, 2); k > 0; --k) {
    std::vector<int> boxed = pickColumns(rng_.between(1, 3), [](const Column& c) {
      return c.lo > -kInfinity && c.up < kInfinity && !c.integer;
    });
    if (boxed.empty()) break;
    Column c;
    c.x = 0.0;
    c.lo = rng_.chance(0.3) ? -kInfinity : -1000.0;
    c.up = rng_.chance(0.3) ? kInfinity : 1000.0;
    cols_.push_back(c);
    const int j = static_cast<int>(cols_.size()) - 1;
    std::vector<std::pair<int, double>> entries{{j, rng_.chance(0.5) ? 1.0 : -2.0}};
    for (int b : boxed) entries.emplace_back(b, coefficient());
    addRow(RowKind::kEquality, entries);
    if (rng_.chance(0.4) && m > 0) {
      const int r = rng_.between(0, m - 1);
      if (!rows_[r].frozen) addEntry(r, j, coefficient());
    }
    count("implied free columns");
  }
  for (int k = rng_.between(0, 1); k > 0; --k) {
    addColumn();
    count("empty columns");
  }
}

void Builder::plantDependentAndProportionalRows() {
  std::vector<int> equalities;
  for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
    if (rows_[r].kind == RowKind::kEquality && !rows_[r].entries.empty()) equalities.push_back(r);
  static const double kFactors[] = {1.0, -1.0, 2.0, -2.0, 0.5, 3.0};
  for (int k = rng_.between(0, 2); k > 0 && equalities.size() >= 2; --k) {
    std::map<int, double> combined;
    const int terms = rng_.between(2, std::min(3, static_cast<int>(equalities.size())));
    std::vector<int> used;
    while (static_cast<int>(used.size()) < terms) {
      const int r = equalities[rng_.between(0, static_cast<int>(equalities.size()) - 1)];
      if (std::find(used.begin(), used.end(), r) != used.end()) continue;
      used.push_back(r);
      const double lambda = kFactors[rng_.between(0, 5)];
      for (const auto& e : rows_[r].entries) combined[e.first] += lambda * e.second;
    }
    std::vector<std::pair<int, double>> entries;
    for (const auto& e : combined)
      if (e.second != 0.0) entries.push_back(e);
    if (entries.empty()) continue;
    for (int r : used) rows_[r].frozen = true;
    const int r = addRow(RowKind::kEquality, entries);
    rows_[r].frozen = true;
    count("dependent equalities");
  }
  const int m = static_cast<int>(rows_.size());
  for (int k = rng_.between(0, 3); k > 0 && m > 0; --k) {
    const int base = rng_.between(0, m - 1);
    if (rows_[base].entries.empty() || rows_[base].kind == RowKind::kFree) continue;
    const double beta = kFactors[rng_.between(0, 5)];
    std::vector<std::pair<int, double>> entries;
    for (const auto& e : rows_[base].entries) entries.emplace_back(e.first, beta * e.second);
    // Either the same constraint scaled, or a row of its own kind over the
    // same linear form (the duplicate pass intersects the two).
    const bool same = rng_.chance(0.4) && rows_[base].kind != RowKind::kProportional;
    const int r = addRow(same ? RowKind::kProportional : randomBaseKind(), entries);
    rows_[r].base = base;
    rows_[r].factor = beta;
    rows_[r].frozen = rows_[base].frozen = true;
    count("proportional rows");
  }
}

void Builder::plantDuplicateColumns() {
  static const double kFactors[] = {1.0, -1.0, 2.0, -0.5, 3.0};
  const int n = static_cast<int>(cols_.size());
  for (int k = rng_.between(0, 3); k > 0 && n > 0; --k) {
    const int j = rng_.between(0, n - 1);
    if (cols_[j].partner >= 0) continue;
    const double alpha = kFactors[rng_.between(0, 4)];
    const Column& src = cols_[j];
    // Mirror the partner's position so that d_k = alpha d_j keeps its sign.
    Position want = Position::kAny;
    if (src.lo == src.up)
      want = Position::kFixed;
    else if (isAtLower(src))
      want = alpha > 0 ? Position::kAtLower : Position::kAtUpper;
    else if (isAtUpper(src))
      want = alpha > 0 ? Position::kAtUpper : Position::kAtLower;
    const int c = addColumn(want);
    cols_[c].partner = j;
    cols_[c].factor = alpha;
    cols_[c].proportionalCost = rng_.chance(0.7);
    cols_[c].grouped = cols_[j].grouped = true;
    for (auto& row : rows_) {
      double a = 0.0;
      for (const auto& e : row.entries)
        if (e.first == j) a = e.second;
      if (a != 0.0) row.entries.emplace_back(c, alpha * a);
    }
    count("proportional columns");
  }
}

void Builder::plantDominatedColumns() {
  // Positive entries in rows bounded above only, a positive cost: raising
  // the column only hurts, so it belongs at its lower bound.
  for (int k = rng_.between(0, 2); k > 0; --k) {
    std::vector<int> rows;
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
      if (!rows_[r].frozen &&
          (rows_[r].kind == RowKind::kAtUpper || rows_[r].kind == RowKind::kUpperSlack))
        rows.push_back(r);
    if (rows.empty()) break;
    const int j = addColumn(Position::kAtLower);
    cols_[j].dominated = true;
    for (int t = rng_.between(1, 3); t > 0 && !rows.empty(); --t) {
      const int at = rng_.between(0, static_cast<int>(rows.size()) - 1);
      addEntry(rows[at], j, std::fabs(coefficient()) + 1.0);
      rows.erase(rows.begin() + at);
    }
    count("dominated columns");
  }
}

void Builder::plantMergeGroup() {
  // A base column at one of its bounds and one to three duplicates of it
  // (each a multiple of a column already in the group, so chains of merges
  // arise), every one at the bound that keeps the merged column
  // sum(m_i x_i) at the same end: its lower end when the base sits at its
  // lower bound, its upper end otherwise.  The other sides of the parts are
  // finite or infinite as addColumn draws them.
  static const double kFactors[] = {1.0, -1.0, 2.0, -0.5, 3.0, -2.0};
  const bool atUpperEnd = rng_.chance(0.5);
  const int base = addColumn(atUpperEnd ? Position::kAtUpper : Position::kAtLower);
  std::vector<std::pair<int, double>> group{{base, 1.0}};
  const int size = rng_.chance(0.25) ? rng_.between(3, 4) : 2;
  while (static_cast<int>(group.size()) < size) {
    const auto parent = group[rng_.between(0, static_cast<int>(group.size()) - 1)];
    const double alpha = kFactors[rng_.between(0, 5)];
    const Column& p = cols_[parent.first];
    const bool parentLower = isAtLower(p) && !(p.lo == p.up);
    Position want = p.lo == p.up
                        ? Position::kFixed
                        : ((parentLower == (alpha > 0)) ? Position::kAtLower : Position::kAtUpper);
    const int c = addColumn(want);
    cols_[c].partner = parent.first;
    cols_[c].factor = alpha;
    cols_[c].proportionalCost = true;
    group.emplace_back(c, parent.second * alpha);
  }
  if (size > 2) tag("merge chain");
  const auto whole = [](double v) { return std::isinf(v) || v == std::floor(v); };
  if (integral_ && rng_.chance(0.2)) {
    bool marked = false;
    for (const auto& g : group) {
      Column& c = cols_[g.first];
      if (whole(c.lo) && whole(c.up) && whole(c.x)) c.integer = marked = true;
    }
    if (marked) tag("integer merge");
  }
  for (const auto& g : group) cols_[g.first].grouped = true;
  count("merged column groups");
  const std::string end = atUpperEnd ? "merge at upper end" : "merge at lower end";
  // The group's entries in a row with coefficient a for the base.
  const auto groupEntries = [&group](double a) {
    std::vector<std::pair<int, double>> entries;
    for (const auto& g : group) entries.emplace_back(g.first, a * g.second);
    return entries;
  };
  const auto others = [this](int count) {
    return pickColumns(count, [](const Column& c) { return isAtLower(c) || isAtUpper(c); });
  };
  bool any = false;
  const bool merges = profile_ == Profile::kMerges;
  if (rng_.chance(merges ? 0.8 : 0.5)) {
    // A forcing row: x* gives its smallest (kForcingUpper) or largest
    // activity, the merged column at its end among columns at their bounds.
    const bool upperRow = rng_.chance(0.5);
    const double side = atUpperEnd ? -1.0 : 1.0;
    auto entries = groupEntries((upperRow ? side : -side) * (std::fabs(coefficient()) + 1.0));
    for (int j : others(rng_.between(0, 2))) {
      const double sign = isAtLower(cols_[j]) ? 1.0 : -1.0;
      entries.emplace_back(j, (upperRow ? sign : -sign) * (std::fabs(coefficient()) + 1.0));
    }
    const int r = addRow(upperRow ? RowKind::kForcingUpper : RowKind::kForcingLower, entries);
    rows_[r].frozen = true;
    count("forcing rows");
    tag(end + " + forcing row");
    any = true;
  }
  if (rng_.chance(0.35)) {
    // A singleton column beside the group in a row: its bounds go over to
    // the merged column.
    auto entries = groupEntries(coefficient());
    for (int j : others(rng_.between(0, 1))) entries.emplace_back(j, coefficient());
    entries.emplace_back(addColumn(), coefficient());
    addRow(rng_.chance(0.7) ? RowKind::kEquality : randomBaseKind(), entries);
    count("singleton columns");
    tag(end + " + singleton column");
    any = true;
  }
  if (rng_.chance(0.35)) {
    // A two-entry equality once the group is merged.
    std::vector<int> picked =
        pickColumns(1, [](const Column& c) { return c.lo > -kInfinity || c.up < kInfinity; });
    const int other = picked.empty() ? addColumn() : picked[0];
    auto entries = groupEntries(coefficient());
    entries.emplace_back(other, coefficient());
    addRow(RowKind::kEquality, entries);
    count("two-entry equalities");
    tag(end + " + doubleton row");
    any = true;
  }
  if (!any || rng_.chance(0.35)) {
    // A singleton row once the group is merged: it tightens the merged bounds.
    static const RowKind kKinds[] = {RowKind::kEquality,     RowKind::kAtLower,
                                     RowKind::kAtUpper,      RowKind::kRangeAtLower,
                                     RowKind::kRangeAtUpper, RowKind::kLowerSlack,
                                     RowKind::kUpperSlack,   RowKind::kRangeInterior};
    addRow(kKinds[rng_.between(0, 7)], groupEntries(coefficient()));
    count("singleton rows");
    tag(end + " + singleton row");
  }
  // The merged column also sits in ordinary rows.
  const int m = static_cast<int>(rows_.size());
  for (int k = rng_.between(0, 2); k > 0 && m > 0; --k) {
    const int r = rng_.between(0, m - 1);
    if (rows_[r].frozen) continue;
    bool present = false;
    for (const auto& e : rows_[r].entries)
      for (const auto& g : group) present = present || e.first == g.first;
    if (present) continue;
    for (const auto& e : groupEntries(coefficient())) rows_[r].entries.push_back(e);
  }
}

void Builder::plantRowsWithoutColumns() {
  // A row over columns that presolve fixes (fixed bounds, or an equality
  // singleton row of their own), with real data so that the bounds left
  // once the columns are gone carry rounding.  Half of them sum to 0 in
  // exact arithmetic and get bounds at exactly 0.
  const bool zeroSum = rng_.chance(0.5);
  const int terms = rng_.between(zeroSum ? 2 : 1, 4);
  std::vector<std::pair<int, double>> entries;
  double sum = 0.0;
  for (int t = 0; t < terms; ++t) {
    Column c;
    const double v = realValue();
    const bool last = zeroSum && t == terms - 1;
    c.x = last ? 1.0 : v;
    if (last || rng_.chance(0.6)) {
      c.lo = c.up = c.x;
    } else {
      c.lo = c.x - rng_.between(1, 5);
      c.up = rng_.chance(0.5) ? kInfinity : c.x + rng_.between(1, 5);
    }
    cols_.push_back(c);
    const int j = static_cast<int>(cols_.size()) - 1;
    cols_[j].grouped = true;  // no other entries: the row must end up empty
    if (c.lo != c.up) {
      addRow(RowKind::kEquality, {{j, round3(0.5 + 3.0 * rng_.unit())}});
      rows_.back().frozen = true;
      count("singleton rows");
    }
    const double a =
        last ? -sum : round3((rng_.chance(0.5) ? 1.0 : -1.0) * (0.05 + 9.0 * rng_.unit()));
    sum += a * c.x;
    if (a != 0.0) entries.emplace_back(j, a);
  }
  static const RowKind kKinds[] = {RowKind::kEquality, RowKind::kAtLower, RowKind::kAtUpper,
                                   RowKind::kRangeAtLower, RowKind::kRangeAtUpper};
  const int r = addRow(zeroSum ? RowKind::kNearZero : kKinds[rng_.between(0, 4)], entries);
  rows_[r].nearZero = rng_.between(0, 4);
  rows_[r].frozen = true;
  count("rows without columns");
  tag("row without columns");
}

void Builder::plantWideRow() {
  // Magnitudes from 1e-9 to 1e9 in one row over existing columns.
  // Boxed columns: a 1e9 entry on a column without a bound on one side
  // makes the solvers' own runs on the original fail.
  std::vector<int> picked = pickColumns(
      rng_.between(2, 6), [](const Column& c) { return c.lo > -kInfinity && c.up < kInfinity; });
  if (picked.size() < 2) return;
  std::vector<std::pair<int, double>> entries;
  for (size_t t = 0; t < picked.size(); ++t) {
    const int exponent = t == 0 ? -9 : (t == 1 ? 9 : rng_.between(-9, 9));
    const double sign = rng_.chance(0.5) ? 1.0 : -1.0;
    entries.emplace_back(picked[t], sign * rng_.between(1, 9) * std::pow(10.0, exponent));
  }
  // Inequalities with room at x* (1e-6 of the largest term or more) and a
  // zero dual: a row active at x* over 1e9 entries is met only to the
  // rounding of its terms, which the solvers' absolute tolerances reject.
  static const RowKind kKinds[] = {RowKind::kLowerSlack, RowKind::kUpperSlack};
  double largest = 0.0;
  for (const auto& e : entries) largest = std::max(largest, std::fabs(e.second * cols_[e.first].x));
  const int r = addRow(kKinds[rng_.between(0, 1)], entries);
  rows_[r].slack += std::ceil(1e-6 * largest);
  rows_[r].zeroDual = true;
  count("wide-magnitude rows");
  tag("wide-magnitude row");
}

void Builder::plantWideBlock() {
  // k equality rows over k new boxed columns with entries 4e-6 to 4e5: a
  // nonsingular system (the diagonal is always present), sometimes with a
  // combination of two of its rows added (a dependent row).
  const int k = rng_.between(2, 7);
  std::vector<int> cols;
  for (int t = 0; t < k; ++t) {
    const int j = addColumn(Position::kInterior);
    cols_[j].integer = false;
    cols_[j].grouped = true;
    cols.push_back(j);
  }
  const auto entry = [this]() {
    const double mantissa = std::round((1.0 + 9.0 * rng_.unit()) * 100.0) / 100.0;
    const double sign = rng_.chance(0.5) ? 1.0 : -1.0;
    return sign * 4.0 * mantissa / 10.0 * std::pow(10.0, rng_.between(-5, 5));
  };
  std::vector<int> block;
  for (int i = 0; i < k; ++i) {
    std::vector<std::pair<int, double>> entries;
    for (int t = 0; t < k; ++t)
      if (t == i || rng_.chance(0.5)) entries.emplace_back(cols[t], entry());
    const int r = addRow(RowKind::kEquality, entries);
    rows_[r].frozen = true;
    block.push_back(r);
  }
  tag("wide-magnitude block");
  count("wide-magnitude blocks");
  if (k >= 2 && rng_.chance(0.4)) {
    static const double kFactors[] = {1.0, -1.0, 2.0, 0.5, -3.0};
    std::map<int, double> combined;
    const int a = rng_.between(0, k - 1), b = (a + rng_.between(1, k - 1)) % k;
    for (int r : {block[a], block[b]}) {
      const double lambda = kFactors[rng_.between(0, 4)];
      for (const auto& e : rows_[r].entries) combined[e.first] += lambda * e.second;
    }
    std::vector<std::pair<int, double>> entries;
    for (const auto& e : combined)
      if (e.second != 0.0) entries.push_back(e);
    if (!entries.empty()) {
      const int r = addRow(RowKind::kEquality, entries);
      rows_[r].frozen = true;
      tag("wide-magnitude dependent block");
    }
  }
}

void Builder::plantInfeasibility() {
  const int variant = rng_.between(0, 4);
  if (variant == 0) {
    // Two equalities and a combination of them with its right-hand side moved.
    std::vector<int> eq;
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
      if (rows_[r].kind == RowKind::kEquality && !rows_[r].entries.empty() && !rows_[r].frozen)
        eq.push_back(r);
    while (eq.size() < 2) eq.push_back(addRow(RowKind::kEquality, randomEntries(3)));
    std::map<int, double> combined;
    for (int t = 0; t < 2; ++t) {
      const double lambda = t == 0 ? 1.0 : -2.0;
      for (const auto& e : rows_[eq[t]].entries) combined[e.first] += lambda * e.second;
      rows_[eq[t]].frozen = true;
    }
    std::vector<std::pair<int, double>> entries;
    for (const auto& e : combined)
      if (e.second != 0.0) entries.push_back(e);
    if (entries.empty()) entries = {{rows_[eq[0]].entries[0].first, 0.0}};
    const int r = addRow(RowKind::kInconsistentEq, entries);
    rows_[r].entries.erase(
        std::remove_if(rows_[r].entries.begin(), rows_[r].entries.end(),
                       [](const std::pair<int, double>& e) { return e.second == 0.0; }),
        rows_[r].entries.end());
    rows_[r].frozen = true;
    contradiction_ = "inconsistent dependent equality";
  } else if (variant == 1) {
    // A row whose lower bound lies above its largest possible activity.
    std::vector<int> boxed = pickColumns(
        rng_.between(1, 4), [](const Column& c) { return c.lo > -kInfinity && c.up < kInfinity; });
    if (boxed.empty()) boxed.push_back(addColumn(Position::kInterior));
    std::vector<std::pair<int, double>> entries;
    for (int j : boxed) entries.emplace_back(j, coefficient());
    const int r = addRow(RowKind::kOutOfReach, entries);
    rows_[r].frozen = true;
    contradiction_ = "row out of reach";
  } else if (variant == 2) {
    // A row and a multiple of it with disjoint bounds.
    const int r = addRow(RowKind::kAtLower, randomEntries(rng_.between(1, 3)));
    const double beta = rng_.chance(0.5) ? 2.0 : -1.0;
    std::vector<std::pair<int, double>> entries;
    for (const auto& e : rows_[r].entries) entries.emplace_back(e.first, beta * e.second);
    const int s = addRow(RowKind::kProportional, entries);
    rows_[s].base = r;
    rows_[s].factor = beta;
    rows_[s].slack = -rng_.between(1, 3);  // moves the copy's bound past the base row's
    rows_[r].frozen = rows_[s].frozen = true;
    contradiction_ = "proportional rows with disjoint bounds";
  } else if (variant == 3) {
    // A cycle u - v >= 1, v - w >= 1, w - u >= 1 over new columns.
    int c[3];
    for (int& j : c) {
      Column col;
      col.lo = rng_.chance(0.5) ? -kInfinity : 0.0;
      col.x = col.lo > -kInfinity ? col.lo : 0.0;
      cols_.push_back(col);
      j = static_cast<int>(cols_.size()) - 1;
    }
    for (int t = 0; t < 3; ++t) {
      const int r = addRow(RowKind::kCycleLink, {{c[t], 1.0}, {c[(t + 1) % 3], -1.0}});
      rows_[r].frozen = true;
    }
    contradiction_ = "cycle of rows";
  } else {
    // A singleton row that demands more than its column's upper bound.
    std::vector<int> boxed = pickColumns(1, [](const Column& c) { return c.up < kInfinity; });
    if (boxed.empty()) boxed.push_back(addColumn(Position::kInterior));
    const int r = addRow(RowKind::kOutOfReach, {{boxed[0], 1.0}});
    rows_[r].frozen = true;
    contradiction_ = "singleton row beyond a column bound";
  }
}

void Builder::finalizeRows() {
  for (Row& row : rows_) {
    double act = 0.0, minAct = 0.0, maxAct = 0.0;
    for (const auto& e : row.entries) {
      const Column& c = cols_[e.first];
      act += e.second * c.x;
      minAct += e.second * (e.second > 0 ? c.lo : c.up);
      maxAct += e.second * (e.second > 0 ? c.up : c.lo);
    }
    if (std::isnan(minAct)) minAct = -kInfinity;
    if (std::isnan(maxAct)) maxAct = kInfinity;
    const double s = row.slack;
    switch (row.kind) {
      case RowKind::kEquality:
        row.lo = row.up = act;
        break;
      case RowKind::kAtLower:
        row.lo = act;
        break;
      case RowKind::kAtUpper:
        row.up = act;
        break;
      case RowKind::kLowerSlack:
        row.lo = act - s;
        break;
      case RowKind::kUpperSlack:
        row.up = act + s;
        break;
      case RowKind::kRangeAtLower:
        row.lo = act;
        row.up = act + s;
        break;
      case RowKind::kRangeAtUpper:
        row.lo = act - s;
        row.up = act;
        break;
      case RowKind::kRangeInterior:
        row.lo = act - s;
        row.up = act + 1.0;
        break;
      case RowKind::kFree:
        break;
      case RowKind::kForcingUpper:
        row.lo = rng_.chance(0.5) ? -kInfinity : act - s;
        row.up = act;
        break;
      case RowKind::kForcingLower:
        row.lo = act;
        row.up = rng_.chance(0.5) ? kInfinity : act + s;
        break;
      case RowKind::kRedundant:
        row.lo = rng_.chance(0.5) ? -kInfinity : minAct - s;
        row.up = maxAct + s;
        break;
      case RowKind::kProportional: {
        const Row& base = rows_[row.base];
        double lo = row.factor * base.lo, up = row.factor * base.up;
        if (row.factor < 0) std::swap(lo, up);
        if (std::isnan(lo)) lo = -kInfinity;
        if (std::isnan(up)) up = kInfinity;
        if (s < 0) {
          // Disjoint copy of a row at its lower bound: demand a form value
          // below the base row's bound.
          const double limit = row.factor * (base.lo + s);
          if (row.factor > 0) {
            lo = -kInfinity;
            up = limit;
          } else {
            lo = limit;
            up = kInfinity;
          }
        }
        row.lo = lo;
        row.up = up;
        break;
      }
      case RowKind::kOutOfReach:
        row.lo = (maxAct < kInfinity ? maxAct : act) + s;
        row.up = rng_.chance(0.5) ? kInfinity : row.lo + s;
        break;
      case RowKind::kInconsistentEq:
        row.lo = row.up = act + s;
        break;
      case RowKind::kCycleLink:
        row.lo = 1.0;
        break;
      case RowKind::kNearZero:
        row.lo = row.nearZero == 1 ? -kInfinity : (row.nearZero == 4 ? -s : 0.0);
        row.up = row.nearZero == 2 ? kInfinity : (row.nearZero == 3 ? s : 0.0);
        break;
    }
  }
}

void Builder::computeCosts() {
  const int n = static_cast<int>(cols_.size()), m = static_cast<int>(rows_.size());
  y_.assign(m, 0.0);
  for (int r = 0; r < m; ++r) {
    const Row& row = rows_[r];
    double act = 0.0;
    for (const auto& e : row.entries) act += e.second * cols_[e.first].x;
    const bool atLo = row.lo > -kInfinity && act == row.lo;
    const bool atUp = row.up < kInfinity && act == row.up;
    if (row.zeroDual || rng_.chance(0.3)) continue;  // degenerate: a zero dual at an active bound
    if (atLo && atUp)
      y_[r] = rng_.between(-3, 3);
    else if (atLo)
      y_[r] = rng_.between(0, 3);
    else if (atUp)
      y_[r] = rng_.between(-3, 0);
  }
  std::vector<double> aty(n, 0.0);
  for (int r = 0; r < m; ++r)
    for (const auto& e : rows_[r].entries) aty[e.first] += e.second * y_[r];
  d_.assign(n, 0.0);
  for (int j = 0; j < n; ++j) {
    const Column& c = cols_[j];
    const bool atLo = isAtLower(c), atUp = isAtUpper(c);
    if (c.dominated) {
      d_[j] = std::max<double>(rng_.between(0, 2), -aty[j] + rng_.between(1, 3));
    } else if (c.partner >= 0 && c.proportionalCost) {
      d_[j] = c.factor * d_[c.partner];
    } else if (!rng_.chance(0.3)) {
      if (atLo && atUp)
        d_[j] = rng_.between(-3, 3);
      else if (atLo)
        d_[j] = rng_.between(0, 3);
      else if (atUp)
        d_[j] = rng_.between(-3, 0);
    }
    cols_[j].cost = aty[j] + d_[j];
    if (c.partner >= 0 && c.proportionalCost) cols_[j].cost = c.factor * cols_[c.partner].cost;
  }
}

void Builder::plantRay() {
  // Rays start at x* = 0 on new columns, so x* stays feasible.
  const int variant = rng_.between(0, 2);
  const int m = static_cast<int>(rows_.size());
  auto newColumn = [this](double lo, double cost) {
    Column c;
    c.lo = lo;
    c.x = lo > -kInfinity ? lo : 0.0;
    c.cost = cost;
    c.costGiven = true;
    cols_.push_back(c);
    return static_cast<int>(cols_.size()) - 1;
  };
  if (variant == 0) {
    // One column, cheaper the larger it gets, whose entries only loosen rows.
    const int z = newColumn(0.0, -rng_.between(1, 3));
    for (int r = 0; r < m; ++r) {
      if (rows_[r].frozen || !rng_.chance(0.3)) continue;
      if (rows_[r].up == kInfinity)
        addEntry(r, z, std::fabs(coefficient()) + 1.0);
      else if (rows_[r].lo == -kInfinity)
        addEntry(r, z, -std::fabs(coefficient()) - 1.0);
    }
    contradiction_ = "ray along one column";
  } else {
    // Two columns through an equality row: z1 - z2 keeps it, z1 + z2 falls in cost.
    int e = -1;
    for (int r = 0; r < m && e < 0; ++r)
      if (rows_[r].lo == rows_[r].up && !rows_[r].frozen) e = r;
    if (e < 0) {
      e = addRow(RowKind::kEquality, randomEntries(2));
      double act = 0.0;
      for (const auto& en : rows_[e].entries) act += en.second * cols_[en.first].x;
      rows_[e].lo = rows_[e].up = act;
    }
    const bool freeFirst = variant == 2;
    const int z1 = newColumn(freeFirst ? -kInfinity : 0.0, freeFirst ? -1.0 : -2.0);
    const int z2 = newColumn(0.0, freeFirst ? 0.0 : 1.0);
    const double a = std::fabs(coefficient()) + 1.0;
    addEntry(e, z1, a);
    addEntry(e, z2, -a);
    contradiction_ = freeFirst ? "ray through a free column" : "ray through an equality row";
  }
}

GeneratedLp Builder::emit() {
  const int n = static_cast<int>(cols_.size()), m = static_cast<int>(rows_.size());
  std::vector<int> colOrder(n), rowOrder(m);
  for (int j = 0; j < n; ++j) colOrder[j] = j;
  for (int r = 0; r < m; ++r) rowOrder[r] = r;
  for (int j = n - 1; j > 0; --j) std::swap(colOrder[j], colOrder[rng_.between(0, j)]);
  for (int r = m - 1; r > 0; --r) std::swap(rowOrder[r], rowOrder[rng_.between(0, r)]);
  std::vector<int> newRow(m);
  for (int r = 0; r < m; ++r) newRow[rowOrder[r]] = r;

  std::vector<std::vector<std::pair<int, double>>> byColumn(n);
  for (int r = 0; r < m; ++r)
    for (const auto& e : rows_[r].entries) byColumn[e.first].emplace_back(newRow[r], e.second);

  GeneratedLp out;
  out.kind = kind_;
  LinearProgram& lp = out.lp;
  lp.numRows = m;
  lp.numCols = n;
  lp.colStart.assign(1, 0);
  bool anyInteger = false;
  for (int k = 0; k < n; ++k) {
    const int j = colOrder[k];
    auto& entries = byColumn[j];
    std::sort(entries.begin(), entries.end());
    for (const auto& e : entries) {
      lp.rowIndex.push_back(e.first);
      lp.value.push_back(e.second);
    }
    lp.colStart.push_back(static_cast<int>(lp.value.size()));
    lp.colLower.push_back(cols_[j].lo);
    lp.colUpper.push_back(cols_[j].up);
    lp.cost.push_back(cols_[j].cost);
    lp.isInteger.push_back(cols_[j].integer ? 1 : 0);
    anyInteger = anyInteger || cols_[j].integer;
    out.optimalPoint.push_back(cols_[j].x);
  }
  if (!anyInteger) lp.isInteger.clear();
  for (int k = 0; k < m; ++k) {
    lp.rowLower.push_back(rows_[rowOrder[k]].lo);
    lp.rowUpper.push_back(rows_[rowOrder[k]].up);
  }
  lp.objOffset = rng_.between(-10, 10);
  out.optimalObjective = toolkit::objectiveValue(lp, out.optimalPoint);

  std::ostringstream text;
  text << (integral_ ? "integral" : "real") << " data, " << m << " rows, " << n << " columns";
  for (const auto& p : planted_) text << ", " << p.first << " " << p.second;
  if (!contradiction_.empty()) text << "; " << lpKindText(kind_) << ": " << contradiction_;
  out.planted = text.str();
  out.structures.assign(structures_.begin(), structures_.end());
  return out;
}

GeneratedLp Builder::build() {
  integral_ = rng_.chance(0.8);
  const bool merges = profile_ == Profile::kMerges;
  const bool big = !merges && rng_.chance(0.1);
  const int n0 = big ? rng_.between(30, 100) : rng_.between(2, merges ? 10 : 25);
  const int m0 = big ? rng_.between(20, 80) : rng_.between(1, merges ? 8 : 20);
  for (int j = 0; j < n0; ++j) addColumn();
  for (int r = 0; r < m0; ++r) addRow(randomBaseKind(), randomEntries(rng_.between(1, 6)));
  plantRows();
  plantColumns();
  plantDependentAndProportionalRows();
  plantDuplicateColumns();
  plantDominatedColumns();
  for (int k = merges ? rng_.between(1, 3) : std::max(0, rng_.between(-2, 2)); k > 0; --k)
    plantMergeGroup();
  for (int k = rng_.chance(merges ? 0.5 : 0.3) ? rng_.between(1, 2) : 0; k > 0; --k)
    plantRowsWithoutColumns();
  if (rng_.chance(merges ? 0.05 : 0.15)) plantWideRow();
  if (rng_.chance(merges ? 0.05 : 0.15)) plantWideBlock();
  if (kind_ == LpKind::kInfeasible) plantInfeasibility();
  finalizeRows();
  computeCosts();
  if (kind_ == LpKind::kUnbounded) plantRay();
  return emit();
}

}  // namespace

GeneratedLp generateRandomLp(std::uint64_t seed, LpKind kind, Profile profile) {
  // Different kinds of the same seed are different models, and so are the
  // profiles.
  std::uint64_t mixed = seed * 3 + static_cast<std::uint64_t>(kind);
  if (profile == Profile::kMerges) mixed ^= 0xA5A5A5A55A5A5A5AULL;
  return Builder(mixed, kind, profile).build();
}

}  // namespace presolve::robustness
