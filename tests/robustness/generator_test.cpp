// The random LP generator: a seed's model is a pure function of the seed,
// kind and profile; the planted point of feasible and unbounded models
// meets every bound; the models are valid programs; and the combined
// structures the suite relies on are in fact planted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "random_lp.h"

namespace presolve::robustness {
namespace {

// The first two tests run over every pairing of these two arrays, so a kind or profile added here
// is covered by both; the structure test names its kind and profile itself.
const LpKind kKinds[] = {LpKind::kFeasible, LpKind::kInfeasible, LpKind::kUnbounded};
const Profile kProfiles[] = {Profile::kMixed, Profile::kMerges};

// Compares the stored bytes, which is stricter than == on doubles: 0.0 and -0.0 differ, while two
// NaNs with the same bits are equal. T must be trivially copyable and free of padding for this to
// mean anything. The empty case is settled before memcmp because data() of an empty vector may be
// null.
template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

TEST(Generator, SameSeedGivesTheSameModel) {
  for (Profile profile : kProfiles)
    for (LpKind kind : kKinds)
      for (std::uint64_t seed = 0; seed < 60; ++seed) {
        // Both calls run back to back in one process, so state that the generator carried over
        // from one call to the next would show up as a difference.
        const GeneratedLp a = generateRandomLp(seed, kind, profile);
        const GeneratedLp b = generateRandomLp(seed, kind, profile);
        SCOPED_TRACE("seed " + std::to_string(seed) + " " + lpKindText(kind));
        EXPECT_TRUE(sameBytes(a.lp.colStart, b.lp.colStart));
        EXPECT_TRUE(sameBytes(a.lp.rowIndex, b.lp.rowIndex));
        EXPECT_TRUE(sameBytes(a.lp.value, b.lp.value));
        EXPECT_TRUE(sameBytes(a.lp.cost, b.lp.cost));
        EXPECT_TRUE(sameBytes(a.lp.colLower, b.lp.colLower));
        EXPECT_TRUE(sameBytes(a.lp.colUpper, b.lp.colUpper));
        EXPECT_TRUE(sameBytes(a.lp.rowLower, b.lp.rowLower));
        EXPECT_TRUE(sameBytes(a.lp.rowUpper, b.lp.rowUpper));
        EXPECT_TRUE(sameBytes(a.lp.isInteger, b.lp.isInteger));
        EXPECT_TRUE(sameBytes(a.optimalPoint, b.optimalPoint));
        EXPECT_EQ(a.planted, b.planted);
        EXPECT_EQ(a.structures, b.structures);
      }
}

// The planted point within every bound to a relative 1e-9, and no column
// with two entries in a row.
TEST(Generator, ModelsAreValidAndThePlantedPointMeetsEveryBound) {
  // The slack grows with the value: 1e-9 at v = 0, about 1e-6 at v = 1000. Infinite bounds need no
  // special case, and a NaN value fails both comparisons.
  const auto within = [](double v, double lo, double up) {
    const double tol = 1e-9 * (1.0 + std::fabs(v));
    return v >= lo - tol && v <= up + tol;
  };
  for (Profile profile : kProfiles)
    for (LpKind kind : kKinds)
      for (std::uint64_t seed = 0; seed < 1500; ++seed) {
        const GeneratedLp g = generateRandomLp(seed, kind, profile);
        SCOPED_TRACE("seed " + std::to_string(seed) + " " + lpKindText(kind) + ": " + g.planted);
        // An assertion rather than an expectation: an invalid model ends the test here, before the
        // code below indexes its arrays.
        ASSERT_NO_THROW(toolkit::validateLinearProgram(g.lp));
        // An infeasible model has no point that meets every bound, so only its validity is
        // checked.
        if (kind == LpKind::kInfeasible) continue;
        const std::vector<double> act = toolkit::rowActivities(g.lp, g.optimalPoint);
        for (int r = 0; r < g.lp.numRows; ++r)
          ASSERT_TRUE(within(act[r], g.lp.rowLower[r], g.lp.rowUpper[r])) << "row " << r;
        for (int j = 0; j < g.lp.numCols; ++j)
          ASSERT_TRUE(within(g.optimalPoint[j], g.lp.colLower[j], g.lp.colUpper[j]))
              << "column " << j;
      }
}

TEST(Generator, EveryCombinedStructureIsPlanted) {
  const std::set<std::string> expected = {"integer merge",
                                          "merge at lower end + doubleton row",
                                          "merge at lower end + forcing row",
                                          "merge at lower end + singleton column",
                                          "merge at lower end + singleton row",
                                          "merge at upper end + doubleton row",
                                          "merge at upper end + forcing row",
                                          "merge at upper end + singleton column",
                                          "merge at upper end + singleton row",
                                          "merge chain",
                                          "row without columns",
                                          "wide-magnitude block",
                                          "wide-magnitude dependent block",
                                          "wide-magnitude row"};
  std::set<std::string> seen;
  // The loop runs over a data member of the returned temporary, which keeps the whole GeneratedLp
  // alive until the loop ends; an accessor returning a reference would not guarantee that.
  for (std::uint64_t seed = 0; seed < 300; ++seed)
    for (const std::string& s : generateRandomLp(seed, LpKind::kFeasible).structures)
      seen.insert(s);
  // Set equality works both ways: a structure that no seed plants fails, and so does a new or
  // renamed one missing from the list above.
  EXPECT_EQ(seen, expected);
  // The merge profile always plants a merge group.
  for (std::uint64_t seed = 0; seed < 300; ++seed) {
    const GeneratedLp g = generateRandomLp(seed, LpKind::kFeasible, Profile::kMerges);
    bool merge = false;
    // rfind from position 0 is a prefix test: "merge at lower end + forcing row" counts, "merge
    // chain" and "integer merge" do not.
    for (const std::string& s : g.structures) merge = merge || s.rfind("merge at", 0) == 0;
    EXPECT_TRUE(merge) << "seed " << seed << ": " << g.planted;
  }
}

}  // namespace
}  // namespace presolve::robustness
