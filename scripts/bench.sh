#!/usr/bin/env bash
# Regenerates docs/benchmarks.md and its plot docs/benchmarks.svg (with the
# measurements behind it, docs/benchmarks_{mcf,prod}.tsv): builds the
# benchmark program (optimised), times the library's presolve against Clp's
# presolve on every Netlib model in both configurations and on the scale
# series of generated models (mcf and prod, plotted; parrows and parcols,
# tables only), and plots time against nonzeros with gnuplot
# (installed from Debian when missing).
#
#   scripts/bench.sh
#
# Environment: PRESOLVE_DATA_DIR (folder with netlib/, default ../shared/data),
# BENCH_REPS (repetitions per model, default 5; 3 for the two largest sizes),
# BENCH_LARGEST (largest generated size, default 1e7), BENCH_COUNT_LARGEST
# (largest size whose instructions callgrind counts, default 1e6; 0 leaves
# the count out), BENCH_BUILD_DIR (default build/bench).  Takes about twenty
# minutes on a quiet two-core machine and needs about 2 GB of memory for the
# largest model.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
missing=()
command -v gnuplot > /dev/null || missing+=(gnuplot-nox)
command -v valgrind > /dev/null || missing+=(valgrind)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
data_dir=${PRESOLVE_DATA_DIR:-$(pwd)/../shared/data}
build_dir=${BENCH_BUILD_DIR:-build/bench}
reps=${BENCH_REPS:-5}
largest=${BENCH_LARGEST:-1e7}
count_largest=${BENCH_COUNT_LARGEST:-1e6}
all_sizes=(1e4 3e4 1e5 3e5 1e6 3e6 1e7)

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DPRESOLVE_BUILD_TESTS=OFF \
      -DPRESOLVE_DATA_DIR="$data_dir" > /dev/null
cmake --build "$build_dir" -j2 --target presolve_bench
bench="$build_dir/tools/presolve_bench"

netlib=("$data_dir"/netlib/*.mps.gz)
[ -e "${netlib[0]}" ] || { echo "bench.sh: no Netlib models in $data_dir/netlib" >&2; exit 1; }

# Sizes up to the largest asked for; the two largest with fewer repetitions.
small=() large=()
for s in "${all_sizes[@]}"; do
  awk -v s="$s" -v l="$largest" 'BEGIN { exit !(s + 0 <= l + 0) }' || continue
  if awk -v s="$s" 'BEGIN { exit !(s + 0 >= 3e6) }'; then large+=("$s"); else small+=("$s"); fi
done
large_reps=$(( reps < 3 ? reps : 3 ))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== Netlib, both configurations" >&2
"$bench" --reps "$reps" --markdown "${netlib[@]}" > "$work/netlib.md"

for family in mcf prod parrows parcols; do
  echo "== scale series: $family" >&2
  models=() big=()
  for s in "${small[@]}"; do models+=("$family:$s"); done
  # Clp's presolve grows quadratically on parrows (some 20 s at a million
  # nonzeros), so the parallel families stop there.
  if [[ $family != par* ]]; then
    for s in "${large[@]}"; do big+=("$family:$s"); done
  fi
  "$bench" --config default --reps "$reps" --markdown --series --tsv "$work/$family.small.tsv" \
           "${models[@]}" > "$work/$family.small.md"
  if [ ${#big[@]} -gt 0 ]; then
    "$bench" --config default --reps "$large_reps" --markdown --series \
             --tsv "$work/$family.large.tsv" "${big[@]}" > "$work/$family.large.md"
    # One table: the second run's rows (without its header) before the shared footer.
    { sed -n '/^|/p' "$work/$family.small.md"; sed -n '/^| [A-Z]/p' "$work/$family.large.md"
      echo; sed -n '/^Arrays/p' "$work/$family.small.md"; } > "$work/$family.md"
    tail -n +2 "$work/$family.large.tsv" >> "$work/$family.small.tsv"
  else
    cp "$work/$family.small.md" "$work/$family.md"
  fi
  cp "$work/$family.small.tsv" "$work/$family.tsv"
done

# Instructions inside presolveDriver alone, counted by callgrind: a count per
# nonzero that stays flat while the time per nonzero grows points at the
# memory system, not at the algorithm.
count_rows=""
for family in mcf prod; do
  for s in "${all_sizes[@]}"; do
    awk -v s="$s" -v l="$count_largest" -v m="$largest" \
        'BEGIN { exit !(s + 0 <= l + 0 && s + 0 <= m + 0) }' || continue
    echo "== instruction count: $family:$s" >&2
    log="$work/callgrind.$family.$s.log"
    valgrind --tool=callgrind --toggle-collect=presolveDriver \
             --callgrind-out-file="$work/callgrind.out" \
             "$bench" --reps 1 --no-clp --config default --json "$family:$s" > "$work/count.json" 2> "$log"
    instructions=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log" | tail -1)
    nnz=$(sed -n 's/.*"nnz":\([0-9]*\).*/\1/p' "$work/count.json")
    count_rows+=$(awk -v f="$family:$s" -v i="$instructions" -v z="$nnz" \
                  'BEGIN { printf "| %s | %d | %.0f | %.0f |\\n", f, z, i, i / z }')
  done
done

mkdir -p docs
# The measurements behind the plot stay beside it.
cp "$work/mcf.tsv" docs/benchmarks_mcf.tsv
cp "$work/prod.tsv" docs/benchmarks_prod.tsv
gnuplot <<EOF
set terminal svg size 1000,420 dynamic font "sans,12"
set output "docs/benchmarks.svg"
set datafile separator "\t"
set key top left
set logscale xy
set grid
set format x "10^{%L}"
set multiplot layout 1,2
set title "Presolve time"
set xlabel "nonzeros"
set ylabel "seconds (median)"
plot "docs/benchmarks_mcf.tsv" every ::1 using 5:6 with linespoints lw 2 lc rgb "#1f5fa8" pt 7 title "ours, mcf", \
     "docs/benchmarks_mcf.tsv" every ::1 using 5:7 with linespoints lw 2 dt 2 lc rgb "#1f5fa8" pt 6 title "Clp, mcf", \
     "docs/benchmarks_prod.tsv" every ::1 using 5:6 with linespoints lw 2 lc rgb "#c0392b" pt 5 title "ours, prod", \
     "docs/benchmarks_prod.tsv" every ::1 using 5:7 with linespoints lw 2 dt 2 lc rgb "#c0392b" pt 4 title "Clp, prod"
set title "Time per nonzero"
set ylabel "nanoseconds per nonzero"
unset logscale y
set yrange [0:*]
plot "docs/benchmarks_mcf.tsv" every ::1 using 5:(1e9*\$6/\$5) with linespoints lw 2 lc rgb "#1f5fa8" pt 7 title "ours, mcf", \
     "docs/benchmarks_mcf.tsv" every ::1 using 5:(1e9*\$7/\$5) with linespoints lw 2 dt 2 lc rgb "#1f5fa8" pt 6 title "Clp, mcf", \
     "docs/benchmarks_prod.tsv" every ::1 using 5:(1e9*\$6/\$5) with linespoints lw 2 lc rgb "#c0392b" pt 5 title "ours, prod", \
     "docs/benchmarks_prod.tsv" every ::1 using 5:(1e9*\$7/\$5) with linespoints lw 2 dt 2 lc rgb "#c0392b" pt 4 title "Clp, prod"
unset multiplot
EOF

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
{
  cat <<'EOF'
# Benchmarks

Speed, reductions and memory of the library's presolve, side by side with
Clp's presolve (`ClpPresolve::presolvedModel`, Debian's Clp), regenerated by

    scripts/bench.sh

(see the head of the script for its settings).  Nothing here runs in CI: the
tests only check that the benchmark program runs (`bench.smoke`).

## Method

- `presolve_bench` (`tools/bench/presolve_bench.cpp`) reads or generates each
  model once, then alternates the two presolvers on it in the same process
  (the first one to run changes with every repetition) and quotes the median
  of the repetitions.
- Ours: the `presolveDriver` call alone, as the C++ API (`presolveProblem`)
  times it; copying the model into the library's arrays and extracting the
  reduced model are left out.  Clp: `presolvedModel(model, 1e-8, false, 5,
  true)` (five passes, names dropped since the library has none), timed
  around that call; loading the `ClpSimplex` model is left out.
- Configurations: `default` is the library's defaults (pass mask 383, mode
  0); `all_mode1` switches on every pass bit (0x17ff) in presolve mode 1.
  Clp runs with its defaults in both.
- Ratio = our time / Clp's time; the summary gives its geometric mean.
  Removed rows, columns and nonzeros are summed over the models that both
  presolvers reduced (a model that a presolver proves infeasible shows as
  "stopped").
- Scale series: generated models (`tools/toolkit/lp_generator.h`) of two
  families, `mcf` (node-arc multicommodity flow: conservation equalities,
  bundle capacities, ranged rows and free flows on exchange links, second
  lanes as duplicate columns, bundle rows restated in other units as
  duplicate rows, expansion columns as column singletons, per-commodity
  limits as singleton rows, forbidden pairs as fixed columns) and `prod`
  (multi-plant, multi-period production planning: inventory balances linking
  the periods, shipments, resources with overtime, lost sales, cumulative
  production through free columns with contract minimums, fixed opening
  stocks, second production lines, resources restated in minutes).  Their
  proportions stay the same at every size; `presolve_bench --write-mps
  OUT.mps mcf:1e5` writes one out.  Two more families test the passes
  against many items of one pattern: `parrows` (rows over the same five
  columns: half redundant, a quarter restating another binding row, a
  quarter of a direction of their own) and `parcols` (its transpose, with
  costs in the same units for the restated columns); their series stop at a
  million nonzeros, where Clp's presolve already takes 20 s on `parrows`.
- Memory: "API peak" is the largest amount of heap the API held during one
  `presolveProblem` call (every allocation of the process is counted), the
  reduced model and the postsolve record included; "arrays (formula)" is what
  the arrays handed to the library take by their lengths.  Peak RSS is the
  resident high-water mark while one presolver ran (the model itself
  included), read from `/proc/self/status`.

EOF
  echo "## This run"
  echo
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), commit $commit, $cpu, $(nproc) processors,"
  echo "load average before the run $load_before, $reps repetitions"
  echo "($large_reps for the largest generated models)."
  echo
  echo "## Netlib"
  cat "$work/netlib.md"
  echo
  echo "## Scale series"
  echo
  echo '![presolve time and time per nonzero against nonzeros](benchmarks.svg)'
  echo
  echo "### mcf (multicommodity flow), default configuration"
  echo
  cat "$work/mcf.md"
  echo
  echo "### prod (production planning), default configuration"
  echo
  cat "$work/prod.md"
  echo
  echo "### parrows (many rows over five columns), default configuration"
  echo
  cat "$work/parrows.md"
  echo
  echo "### parcols (many columns over five rows), default configuration"
  echo
  cat "$work/parcols.md"
  if [ -n "$count_rows" ]; then
    echo
    echo "### Instructions per nonzero (callgrind, \`presolveDriver\` alone, default configuration)"
    echo
    echo "| model | nnz | instructions | per nonzero |"
    echo "|---|--:|--:|--:|"
    printf "%b" "$count_rows"
  fi
  if [ -f docs/benchmarks_notes.md ]; then
    echo
    cat docs/benchmarks_notes.md
  fi
} > docs/benchmarks.md
echo "bench.sh: wrote docs/benchmarks.md and docs/benchmarks.svg" >&2
