#!/usr/bin/env bash
# Instructions per step of the rope benchmarks, counted by valgrind's callgrind inside the timed step
# only (TimedStep in bench/rope_bench.cpp; the untimed steps, the measures and the set-up are not
# counted). Instruction counts do not depend on what else the machine is doing, unlike wall time.
#
#   bench/callgrind.sh [filter]     default filter: the game's step benchmarks, ours and Bullet's
#
# Needs valgrind (scripts/setup installs it) and a built bench (cmake --build --preset default
# --target pulpline_bench). Each benchmark runs once; the slowest takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

bench=${PULPLINE_BENCH:-build/default/bench/pulpline_bench}
filter=${1:-'^(RopeStep|BulletRopeStep|BulletRopeStepClean)/'}
[ -x "$bench" ] || { echo "no benchmark binary at $bench; build the pulpline_bench target first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is missing; run scripts/setup" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Benchmark families and arguments, e.g. RopeStep/128, without the iteration and repeat suffixes.
mapfile -t names < <("$bench" --benchmark_list_tests --benchmark_filter="$filter" | sed 's#/iterations:.*##' | sort -u)
[ ${#names[@]} -gt 0 ] || { echo "no benchmark matches $filter" >&2; exit 1; }

printf '%-28s %16s %8s %18s\n' benchmark instructions steps 'instructions/step'
for name in "${names[@]}"; do
  out="$work/callgrind.out"
  json="$work/result.json"
  PULPLINE_BENCH_REPEATS=1 valgrind --tool=callgrind --callgrind-out-file="$out" \
    --toggle-collect='*TimedStep*' \
    "$bench" --benchmark_filter="^${name}/" --benchmark_out="$json" --benchmark_out_format=json \
    >/dev/null 2>"$work/valgrind.log" || { cat "$work/valgrind.log" >&2; exit 1; }
  total=$(awk '/^(summary|totals):/ {print $2; exit}' "$out")
  steps=$(grep -o '"steps": [0-9.e+]*' "$json" | head -1 | awk '{printf "%d", $2}')
  per=$(awk -v t="$total" -v s="$steps" 'BEGIN { if (s > 0) printf "%.0f", t / s; else print "n/a" }')
  printf '%-28s %16s %8s %18s\n' "$name" "$total" "$steps" "$per"
done
