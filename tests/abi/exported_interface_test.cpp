// The exported interface as a host program sees it: only the shared library's
// symbols, the two exported texts, and the promise that a presolve call
// allocates no memory.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "presolve/presolve.h"
#include "support/host_arrays.h"

namespace {
// Counts heap allocations while a presolve call runs and expects none. The process's allocators
// are replaced by counting ones, or under AddressSanitizer a malloc hook counts instead, and both
// report to noteAllocation. A test zeroes allocationCount, sets counting, makes its calls and
// clears counting before it checks anything, because assertions and test data may allocate too.
// One test first shows that known allocations are noticed, which gives the later zero its meaning.
// The rest parse the two exported texts and call the by-address entry with and without its
// scalars.
std::atomic<long> allocationCount{0};
std::atomic<bool> counting{false};
// Runs inside the allocator itself, so it may use nothing that allocates; two atomics keep it free
// of recursion.
void noteAllocation() {
  if (counting.load(std::memory_order_relaxed)) allocationCount.fetch_add(1);
}
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns the allocator; its hooks see every allocation.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            std::size_t),
                                                         void (*freeHook)(const volatile void*));
namespace {
void onMalloc(const volatile void*, std::size_t) { noteAllocation(); }
void onFree(const volatile void*) {}
// The initializer does the work: it installs the hooks during static initialization, ahead of the
// tests.
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace
#else
// Every C++ allocation of the process goes through these while the test counts.
void* operator new(std::size_t size) {
  // std::malloc below is the counting malloc of this branch, so one new adds two to the count.
  // That is harmless to tests that ask for zero or for a minimum, but an exact count would have to
  // allow for it.
  noteAllocation();
  // malloc(0) may return null, which would be taken for a failure, while new must give a non-null
  // pointer even for size 0.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Memory from the operators above comes from malloc, so the delete forms must all hand it to free;
// the sized ones have no use for the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// C allocations too, by interposing the C allocator.
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
// The __libc_ names are glibc's own entry points. Forwarding to them keeps malloc from calling
// itself, and ties this branch to glibc.
extern "C" void* malloc(std::size_t size) {
  noteAllocation();
  return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
  noteAllocation();
  return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
  noteAllocation();
  return __libc_realloc(p, size);
}
#endif

namespace {

using presolve_test::HostArrays;
using presolve_test::kInf;
using presolve_test::LpData;

// Entries are {row, column, value}, counted from 1. Column 3 has both bounds at 1, which the
// by-address test relies on when it expects that column to be fixed.
LpData smallLp() {
  LpData lp;
  lp.m = 3;
  lp.n = 4;
  lp.entries = {{1, 1, 1.0}, {2, 1, 2.0}, {1, 2, 1.0}, {3, 2, 1.0},
                {2, 3, 3.0}, {3, 3, 1.0}, {3, 4, 5.0}};
  lp.cost = {1.0, -1.0, 2.0, 0.0};
  lp.colLower = {0.0, 0.0, 1.0, 2.0};
  lp.colUpper = {4.0, 4.0, 1.0, kInf};
  lp.rowLower = {1.0, -kInf, 2.0};
  lp.rowUpper = {kInf, 9.0, 2.0};
  return lp;
}

// Empty text is refused, so a version with two dots in a row fails.
bool allDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

TEST(ExportedTexts, VersionHasFourNumbers) {
  ASSERT_NE(presolve_version, nullptr);
  std::string text = presolve_version;
  int parts = 0;
  for (std::size_t start = 0;; ++parts) {
    const std::size_t dot = text.find('.', start);
    EXPECT_TRUE(allDigits(text.substr(start, dot - start))) << text;
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  EXPECT_EQ(parts + 1, 4) << text;
}

TEST(ExportedTexts, BuildDateIsMonthDayYear) {
  ASSERT_NE(presolve_build_date, nullptr);
  const std::string date = presolve_build_date;
  ASSERT_EQ(date.size(), 11u);
  const std::string months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  // A multiple of 3 rejects matches across two names, such as "anF" at position 1. It does not
  // reject a missing name, since npos (2^64 - 1) is itself divisible by 3; hence the second check.
  EXPECT_EQ(months.find(date.substr(0, 3)) % 3, 0u) << date;
  EXPECT_NE(months.find(date.substr(0, 3)), std::string::npos) << date;
  EXPECT_EQ(date[3], ' ');
  // Days below 10 are padded with a space, not a zero.
  EXPECT_TRUE(date[4] == ' ' || (date[4] >= '1' && date[4] <= '3')) << date;
  EXPECT_TRUE(allDigits(date.substr(5, 1))) << date;
  EXPECT_EQ(date[6], ' ');
  EXPECT_TRUE(allDigits(date.substr(7, 4))) << date;
}

int linesSeen = 0;
void countLine(const char*) { ++linesSeen; }

TEST(ExportedInterface, AllocationCounterSeesAllocations) {
  allocationCount = 0;
  counting = true;
  std::vector<double>* probe = new std::vector<double>(100);
  void* raw = std::malloc(64);
  counting = false;
  delete probe;
  std::free(raw);
  // A minimum, because the total depends on the branch above: a new counts twice with the replaced
  // operators and once with the hook.
  EXPECT_GE(allocationCount.load(), 2);
}

TEST(ExportedInterface, PresolveCallAllocatesNothing) {
  for (int mask : {0, PRESOLVE_DEFAULT_MASK, 0x17ff}) {
    for (int scaling : {0, 1}) {
      // Built afresh for each combination, since presolve overwrites the arrays, and before
      // counting starts, so that its own vectors are not counted.
      HostArrays h(smallLp());
      h.params.messageCallback = countLine;  // a callback that allocates nothing itself
      linesSeen = 0;
      allocationCount = 0;
      counting = true;
      presolveDriver(h.m, h.n, &h.nonzeros, h.colFileCapacity, h.colIndexCapacity, h.cost.data(),
                     h.rowShift.data(), h.lower.data(), h.upper.data(), h.dwork1.data(),
                     h.dwork2.data(), h.dwork3.data(), h.dwork4.data(), h.dwork5.data(),
                     h.dwork6.data(), h.mergedUpper.data(), h.dwork7.data(), h.mergedLower.data(),
                     h.dualLower.data(), h.dualUpper.data(), h.dwork8.data(), h.stepScale.data(),
                     h.scaleFactor.data(), h.colValue.data(), h.colRecord.data(), h.rowType.data(),
                     h.colStart.data(), h.colBeg.data(), h.colEnd.data(), h.status.data(),
                     h.queue.data(), h.queueMark.data(), h.changedCols.data(), h.colMark.data(),
                     h.iwork1.data(), h.elimList.data(), h.colType.data(), h.colCount.data(),
                     h.rowIndex.data(), h.colIndex.data(), &h.elimCount, &h.statusCode, &h.objConst,
                     kInf, &h.removedRows, mask, 1, scaling, &h.params);
      counting = false;
      EXPECT_EQ(allocationCount.load(), 0) << "mask " << mask << " scaling " << scaling;
      // Message lines did reach the callback, so the zero above covers formatting and delivering
      // them as well.
      EXPECT_GT(linesSeen, 5);
    }
  }
}

TEST(ExportedInterface, ByAddressEntryWithoutCallbackRuns) {
  HostArrays h(smallLp());
  ifpres_cc(&h.m, &h.n, &h.nonzeros, &h.colFileCapacity, &h.colIndexCapacity, h.cost.data(),
            h.rowShift.data(), h.lower.data(), h.upper.data(), h.dwork1.data(), h.dwork2.data(),
            h.dwork3.data(), h.dwork4.data(), h.dwork5.data(), h.dwork6.data(),
            h.mergedUpper.data(), h.dwork7.data(), h.mergedLower.data(), h.dualLower.data(),
            h.dualUpper.data(), h.dwork8.data(), h.stepScale.data(), h.scaleFactor.data(),
            h.colValue.data(), h.colRecord.data(), h.rowType.data(), h.colStart.data(),
            h.colBeg.data(), h.colEnd.data(), h.status.data(), h.queue.data(), h.queueMark.data(),
            h.changedCols.data(), h.colMark.data(), h.iwork1.data(), h.elimList.data(),
            h.colType.data(), h.colCount.data(), h.rowIndex.data(), h.colIndex.data(), &h.elimCount,
            &h.statusCode, &h.objConst, nullptr, &h.removedRows, nullptr, nullptr, nullptr,
            nullptr);
  // Missing scalars read by value: refused instead of dereferenced.
  EXPECT_EQ(h.statusCode, PRESOLVE_STATUS_NO_BLOCK_OR_SPACE);
  // The second call uses the same arrays, so it also depends on the refused call having left the
  // problem usable.
  double bigBound = kInf;
  int passMask = PRESOLVE_DEFAULT_MASK, mode = 0, scaling = 1;
  ifpres_cc(&h.m, &h.n, &h.nonzeros, &h.colFileCapacity, &h.colIndexCapacity, h.cost.data(),
            h.rowShift.data(), h.lower.data(), h.upper.data(), h.dwork1.data(), h.dwork2.data(),
            h.dwork3.data(), h.dwork4.data(), h.dwork5.data(), h.dwork6.data(),
            h.mergedUpper.data(), h.dwork7.data(), h.mergedLower.data(), h.dualLower.data(),
            h.dualUpper.data(), h.dwork8.data(), h.stepScale.data(), h.scaleFactor.data(),
            h.colValue.data(), h.colRecord.data(), h.rowType.data(), h.colStart.data(),
            h.colBeg.data(), h.colEnd.data(), h.status.data(), h.queue.data(), h.queueMark.data(),
            h.changedCols.data(), h.colMark.data(), h.iwork1.data(), h.elimList.data(),
            h.colType.data(), h.colCount.data(), h.rowIndex.data(), h.colIndex.data(), &h.elimCount,
            &h.statusCode, &h.objConst, &bigBound, &h.removedRows, &passMask, &mode, &scaling,
            nullptr);
  EXPECT_GE(h.statusCode, 0);
  EXPECT_EQ(h.colStatus(3), -3);  // fixed at the start
}

}  // namespace
