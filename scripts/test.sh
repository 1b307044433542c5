#!/usr/bin/env bash
# Builds the library, the toolkit and the tests twice (optimised, and with
# AddressSanitizer + UndefinedBehaviorSanitizer) and runs every test; then
# fuzzes briefly and runs the thread tests under ThreadSanitizer.
# PRESOLVE_DATA_DIR points at the folder with netlib/ and infeas/
# (default: ../shared/data beside the project).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
data_dir=${PRESOLVE_DATA_DIR:-$(pwd)/../shared/data}

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DPRESOLVE_DATA_DIR="$data_dir"
cmake --build build/release -j "$jobs"
(cd build/release && ctest --output-on-failure -j "$jobs")

cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRESOLVE_SANITIZE=ON \
      -DPRESOLVE_DATA_DIR="$data_dir"
cmake --build build/sanitize -j "$jobs"
(cd build/sanitize && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$jobs" -LE slow)

# Robustness: a short libFuzzer run of the C++ API, C interface and
# solution/basis/postsolve file targets (a fixed number of inputs from a
# fixed seed, so it is the same run every time, about ten seconds each; the
# MPS and LP readers' targets only replay their corpus here, since their
# mutations mostly exercise CoinMpsIO and CoinLpIO themselves), and the
# thread tests under ThreadSanitizer.  The long fuzz run of every target:
# ./scripts/fuzz.sh 14400.
PRESOLVE_FUZZ_RUNS=100000 PRESOLVE_FUZZ_READER_RUNS=0 ./scripts/fuzz.sh
./scripts/tsan.sh
./scripts/consumer.sh  # install, find_package, pkg-config, add_subdirectory, Debian package
./scripts/python.sh    # pip install ./python into a fresh venv, then the Python tests
