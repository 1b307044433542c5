// The scales by which violations of a solution are made relative.  Shared by
// the toolkit's checker and the tests' solution checks, so that a solution is
// judged by one definition everywhere.  Header-only and free of toolkit types
// so that the library's unit tests can use it without linking the toolkit.
//
//  - a column bound:  |violation| / (1 + |bound|);
//  - a row bound:     |violation| / (1 + max(|bound|, max_j |a_rj x_j|)):
//    the activity is a sum of terms, and its rounding error is a multiple of
//    the largest term, not of the (possibly cancelled) sum;
//  - a reduced cost d_j = c_j - sum_r a_rj y_r, likewise:
//    / (1 + max(|c_j|, max_r |a_rj y_r|)), for its residual and its sign;
//  - a row dual's sign: / (1 + |y_r|) (the reduced cost of the row's slack,
//    whose only term is y_r itself);
//  - complementarity |dual| * (distance to the bound):
//    / (1 + max(|objective|, max_j |c_j x_j|)).
#ifndef PRESOLVE_TOOLS_CHECKER_MEASURE_H
#define PRESOLVE_TOOLS_CHECKER_MEASURE_H

#include <algorithm>
#include <cmath>

namespace presolve::toolkit::measure {

// The largest magnitude among the terms of a sum (NaN terms propagate).
class TermScale {
 public:
  void add(double term) {
    const double a = std::fabs(term);
    if (std::isnan(a))
      largest_ = a;
    else if (!std::isnan(largest_))
      largest_ = std::max(largest_, a);
  }
  double largest() const { return largest_; }

 private:
  double largest_ = 0.0;
};

// The denominator for a violation of a finite `bound` by a value whose
// largest term is `largestTerm` (0 for a column's own value).
inline double boundDenominator(double bound, double largestTerm = 0.0) {
  return 1.0 + std::max(std::fabs(bound), largestTerm);
}

// max(lower - value, value - upper, 0) relative to the violated bound and
// the largest term; +inf for a NaN value.
inline double relativeBoundViolation(double value, double lower, double upper,
                                     double largestTerm = 0.0) {
  if (std::isnan(value) || std::isnan(largestTerm)) return HUGE_VAL;
  if (value < lower) return (lower - value) / boundDenominator(lower, largestTerm);
  if (value > upper) return (value - upper) / boundDenominator(upper, largestTerm);
  return 0.0;
}

}  // namespace presolve::toolkit::measure

#endif
