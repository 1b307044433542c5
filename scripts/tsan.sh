#!/usr/bin/env bash
# Builds the determinism and thread tests with ThreadSanitizer (the library
# and the C++ API included) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRESOLVE_THREAD_SANITIZE=ON > /dev/null
cmake --build build/tsan -j "$jobs" --target robustness_tests
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/robustness/robustness_tests
