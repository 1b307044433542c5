#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 60) over a
# working copy of its corpus in fuzz/corpus/.  Inputs that crash are kept in
# build/fuzz/artifacts/; replay one with build/fuzz/fuzz/TARGET_fuzz FILE.
#   ./scripts/fuzz.sh          # a short run
#   ./scripts/fuzz.sh 14400    # the long run: four hours per target
# PRESOLVE_FUZZ_TARGETS picks targets (default: mps_reader lp_reader
# solution_files lp_api c_interface); PRESOLVE_FUZZ_JOBS=N runs N fuzzing
# processes per target (-jobs=N -workers=N, each for SECONDS; their logs go
# to build/fuzz/logs/).
# With PRESOLVE_FUZZ_RUNS=N each target instead runs N inputs from a fixed
# seed, so that the run of CI is the same every time
# (PRESOLVE_FUZZ_READER_RUNS sets the model readers' own count: each of
# their inputs costs a process, since the MPS and LP readers run in a child
# process).  lp_api also checks that a feasible point of the reduced LP
# postsolves to a feasible one; PRESOLVE_FUZZ_CHECK_FEASIBLE=0 leaves that out.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
budget="-max_total_time=$seconds"
if [ -n "${PRESOLVE_FUZZ_RUNS:-}" ]; then
  budget="-seed=1 -runs=$PRESOLVE_FUZZ_RUNS"
fi
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPRESOLVE_FUZZ=ON -DPRESOLVE_BUILD_TESTS=OFF > /dev/null
targets=${PRESOLVE_FUZZ_TARGETS:-mps_reader lp_reader solution_files lp_api c_interface}
build_targets=""
for target in $targets; do build_targets="$build_targets ${target}_fuzz"; done
cmake --build build/fuzz -j "$jobs" --target $build_targets
mkdir -p build/fuzz/artifacts build/fuzz/logs
parallel=""
if [ -n "${PRESOLVE_FUZZ_JOBS:-}" ]; then
  parallel="-jobs=$PRESOLVE_FUZZ_JOBS -workers=$PRESOLVE_FUZZ_JOBS"
fi
for target in $targets; do
  work=build/fuzz/corpus-$target
  mkdir -p "$work"
  # CoinMpsIO and CoinLpIO are not instrumented, may keep memory on bad
  # input and ask malloc for absurd sizes on some (then they get null, as
  # they would without the sanitizer): neither is checked for the readers.
  asan=detect_leaks=1
  limits=""
  reader=false
  case $target in mps_reader | lp_reader) reader=true ;; esac
  if $reader; then
    asan=detect_leaks=0:allocator_may_return_null=1
    limits="-malloc_limit_mb=65536"
  fi
  run_budget=$budget
  if $reader && [ -n "${PRESOLVE_FUZZ_READER_RUNS:-}" ]; then
    run_budget="-seed=1 -runs=$PRESOLVE_FUZZ_READER_RUNS"
    [ "$PRESOLVE_FUZZ_READER_RUNS" = 0 ] && run_budget="-runs=0"
  fi
  echo "fuzzing $target ($run_budget $parallel)"
  logs=$(pwd)/build/fuzz/logs/$target
  mkdir -p "$logs"
  binary=$(pwd)/build/fuzz/fuzz/${target}_fuzz
  artifacts=$(pwd)/build/fuzz/artifacts/${target}-
  corpus_work=$(pwd)/$work
  corpus_seed=$(pwd)/fuzz/corpus/$target
  # With -jobs libFuzzer writes each job's log into the working directory.
  (cd "$logs" && PRESOLVE_MPS_READ_SECONDS=5 ASAN_OPTIONS=$asan \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$binary" $run_budget $parallel -timeout=20 -rss_limit_mb=4096 $limits \
    -print_final_stats=1 -artifact_prefix="$artifacts" \
    "$corpus_work" "$corpus_seed") 2>&1 | grep -E "^#|stat::|ERROR|SUMMARY|Done" | tail -8
  status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    echo "fuzz target $target failed (exit $status); inputs in build/fuzz/artifacts/" >&2
    exit 1
  fi
done
