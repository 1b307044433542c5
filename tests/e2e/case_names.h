// Names of parameterised test cases made from their `what` text: gtest
// takes letters, digits and underscores only.
#ifndef PRESOLVE_TESTS_E2E_CASE_NAMES_H
#define PRESOLVE_TESTS_E2E_CASE_NAMES_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace presolve::toolkit {

struct CaseNameFromWhat {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name = info.param.what;
    for (char& ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
  }
};

}  // namespace presolve::toolkit

#endif
