#!/usr/bin/env bash
# Builds the library and the toolkit, then runs the whole pipeline on the
# bundled workshop LP: presolve, Clp on the reduced LP, postsolve, check.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build/release -j 4 --target presolve_cli
./build/release/tools/presolve solve examples/workshop.mps
