#!/usr/bin/env bash
# Builds the library and runs the example host on a small bundled LP.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/release -j 4 --target example_host
./build/release/example_host
