// The parameter block defaults and the message channel.
#include "interface/messages.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "support/host_arrays.h"

namespace {

// Shared by the tests in this file, so each test that counts lines clears it first. The callback
// takes only the text, which leaves no argument to pass a destination through.
std::vector<std::string> received;
void receive(const char* line) { received.emplace_back(line); }

TEST(SetDefaults, LeavesHostFieldsAndDimensionsAlone) {
  PresolveParams params{};
  // Nonzero markers: a setDefaults that cleared the whole block or wrote one of these fields would
  // fail the checks below.
  params.numCols = 7;
  params.rowFileCapacity = 11;
  params.printLevel = 5;
  params.messageCallback = receive;
  std::strcpy(params.messageBuffer, "kept");
  presolve::setDefaults(params);
  EXPECT_EQ(params.numCols, 7);
  EXPECT_EQ(params.rowFileCapacity, 11);
  EXPECT_EQ(params.printLevel, 5);
  EXPECT_EQ(params.messageCallback, receive);
  EXPECT_STREQ(params.messageBuffer, "kept");
  // 383 is 0x17F: bits 0 to 6 and bit 8 are on, bit 7 (0x80) is off.
  EXPECT_EQ(params.passMask, 383);
  EXPECT_EQ(params.feasTol, 1e-8);
  EXPECT_EQ(params.infBound, 9e29);
  EXPECT_EQ(params.boundSweeps, 5);
}

TEST(EmitLine, WithoutCallbackOnlyFormats) {
  PresolveParams params{};
  params.messageCallback = nullptr;
  // The width pads 12 to eight characters, so six blanks follow the one in the format.
  presolve::emitLine(params, "Presolve stopped in row %8ld", 12L);
  EXPECT_STREQ(params.messageBuffer, "Presolve stopped in row       12");
}

TEST(EmitLine, LongestLibraryLinesArriveWhole) {
  PresolveParams params{};
  params.messageCallback = receive;
  received.clear();
  // The widest arguments each format can meet.
  presolve::emitLine(params, "Inconsistent row: %8ld   RHS: %12.5e   Expected RHS: %12.5e",
                     static_cast<long>(INT_MAX), -DBL_MAX, -DBL_MAX);
  // The label is exactly 22 characters, so neither the width nor the precision changes it. INT_MIN
  // needs 11 characters and overruns the width of 8, which is only a minimum.
  presolve::emitLine(params, "%22.22s%8ld", "Number of rows       :", static_cast<long>(INT_MIN));
  presolve::emitLine(params, "%s%5ld%s%5ld%s", "BNDCHK:", static_cast<long>(INT_MIN), " columns,",
                     static_cast<long>(INT_MIN), " bnds tightened");
  presolve::emitLine(params, "%s%2ld%s%16.9e", "Pass", static_cast<long>(INT_MAX), ". Average def.",
                     -DBL_MAX);
  presolve::emitLine(params, "%7ld%s%7ld%s", static_cast<long>(INT_MIN), " row/cols eliminated, ",
                     static_cast<long>(INT_MIN), " fill-in created.");
  presolve::emitLine(params, "%s", "NOT ENOUGH MEMORY DETECTED IN SUBROUTINE CCOMPRESS");
  ASSERT_EQ(received.size(), 6u);
  // At 79 characters this is the longest of the six lines, so it is compared in full.
  EXPECT_EQ(received[0],
            "Inconsistent row: 2147483647   RHS: -1.79769e+308   Expected RHS: "
            "-1.79769e+308");
  for (const std::string& line : received) EXPECT_LT(line.size(), 128u) << line;
}

TEST(EmitLine, OverlongTextIsCutAtTheBuffer) {
  PresolveParams params{};
  params.messageCallback = receive;
  received.clear();
  const std::string text(300, 'x');
  presolve::emitLine(params, "%s", text.c_str());
  ASSERT_EQ(received.size(), 1u);
  // 127 characters plus the terminating null fill 128 bytes. The rest is dropped, not sent as a
  // second line.
  EXPECT_EQ(received[0].size(), 127u);
}

}  // namespace
