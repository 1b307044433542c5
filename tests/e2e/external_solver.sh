#!/bin/bash
# One model through an external solver as a separate process:
#   presolve MODEL -o REDUCED --postsolve-file STATE
#   highs REDUCED --solution_file SOL   (or: glpsol --freemps REDUCED --write SOL)
#   presolve postsolve STATE SOL -o OUT --original MODEL --json
# Passes when the postsolved solution is verified on the original (duals
# included) and its objective is the model's optimum from optimal.tsv; for
# HiGHS also when its primal values alone, as `name value` lines, postsolve
# to a verified point at that objective.
# Exit 77 (skip) when the solver is absent or does not run.
# usage: external_solver.sh highs|glpsol PRESOLVE SOLVER MODEL OPTIMAL_TSV
set -u
solver=$1 presolve=$2 solver_path=$3 model=$4 optimal=$5

if [ "$solver" = highs ]; then
  # The HiGHS program's library sits beside it or in HIGHS_LIBRARY_PATH.
  export LD_LIBRARY_PATH=${HIGHS_LIBRARY_PATH:-/work/highslib}:$(dirname "$solver_path")/../lib:${LD_LIBRARY_PATH:-}
fi
if [ ! -x "$solver_path" ] || ! "$solver_path" --version >/dev/null 2>&1; then
  echo "skipped: $solver not found or does not run at $solver_path"
  exit 77
fi
if [ ! -f "$model" ]; then
  echo "skipped: model $model not found"
  exit 77
fi

dir=$(mktemp -d /tmp/presolve_external_XXXXXX)
trap 'rm -rf "$dir"' EXIT
name=$(basename "$model")
name=${name%.gz}
name=${name%.mps}

if ! "$presolve" "$model" -o "$dir/reduced.mps" --postsolve-file "$dir/state" --quiet \
    >"$dir/presolve.out" 2>&1; then
  cat "$dir/presolve.out"
  echo "FAIL: presolve did not write a reduced model"
  exit 1
fi
case $solver in
  highs)
    "$solver_path" "$dir/reduced.mps" --solution_file "$dir/reduced.sol" >"$dir/solver.out" 2>&1
    grep -q '^Optimal$' "$dir/reduced.sol" 2>/dev/null
    ;;
  glpsol)
    "$solver_path" --freemps "$dir/reduced.mps" --write "$dir/reduced.sol" >"$dir/solver.out" 2>&1
    grep -q '^s bas .* f f ' "$dir/reduced.sol" 2>/dev/null
    ;;
esac
if [ $? -ne 0 ]; then
  tail -20 "$dir/solver.out"
  echo "FAIL: $solver did not solve the reduced model of $name to optimality"
  exit 1
fi
"$presolve" postsolve "$dir/state" "$dir/reduced.sol" -o "$dir/original.sol" \
  --original "$model" --json >"$dir/report.json" 2>"$dir/postsolve.err"
code=$?
cat "$dir/report.json" "$dir/postsolve.err"
if [ $code -ne 0 ] || ! grep -q '"verified":true' "$dir/report.json" ||
   ! grep -q '"duals":true' "$dir/report.json"; then
  echo "FAIL: the postsolved solution of $name is not verified on the original (exit $code)"
  exit 1
fi
expected=$(awk -v p="$name" '$1 == p { print $2 }' "$optimal")
if [ -n "$expected" ]; then
  objective=$(sed -n 's/.*"objective":\([^,}]*\).*/\1/p' "$dir/report.json")
  if ! awk -v a="$objective" -v b="$expected" \
      'BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; exit !(d <= 1e-6 * (1 + m)) }'; then
    echo "FAIL: objective $objective of $name, optimum $expected"
    exit 1
  fi
fi
# The same answer as primal values alone (`name value` lines): the primal
# side must verify at the same objective.
if [ "$solver" = highs ]; then
  awk '/^# Primal solution values/ { p = 1 } /^# Dual solution values/ { p = 0 }
       p && /^# Columns/ { c = 1; next } p && /^# Rows/ { c = 0 }
       c && NF == 2 { print }' "$dir/reduced.sol" >"$dir/primal.txt"
  "$presolve" postsolve "$dir/state" "$dir/primal.txt" -o "$dir/primal.out" \
    --original "$model" --json >"$dir/primal.json" 2>&1
  code=$?
  primal=$(sed -n 's/.*"objective":\([^,}]*\).*/\1/p' "$dir/primal.json")
  if [ $code -ne 0 ] || ! grep -q '"verified":true' "$dir/primal.json" ||
     ! awk -v a="$primal" -v b="$objective" \
       'BEGIN { d = a - b; if (d < 0) d = -d; m = b < 0 ? -b : b; exit !(d <= 1e-6 * (1 + m)) }'; then
    cat "$dir/primal.json"
    echo "FAIL: the primal values alone of $name do not postsolve to the same verified point"
    exit 1
  fi
fi
echo "ok: $name through $solver, objective $objective"
