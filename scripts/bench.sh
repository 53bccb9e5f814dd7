#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (pass a filter regex to run a subset), then
# prints each pair of bench/pairs.txt as a ratio, ours / reference, beside its goal.
#
# Environment:
#   BENCH_JOBS         build jobs (default: the number of processors)
#   BENCH_REPETITIONS  runs of each benchmark (default 3), interleaved at random so that a
#                      passing disturbance falls on both sides of a pair; ratios use medians
#   BENCH_ARGS         more flags for every program; they come last, so they win
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
jobs="${BENCH_JOBS:-$(nproc)}"
repetitions="${BENCH_REPETITIONS:-3}"
bash scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$jobs"

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
repeat=()
if [ "$repetitions" -gt 1 ]; then
  repeat=(--benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true)
fi
shopt -s nullglob
for b in build/bench/bench/*_bench; do
  # shellcheck disable=SC2086 # BENCH_ARGS is a list of flags
  "$b" --benchmark_filter="${1:-.}" "${repeat[@]}" \
    --benchmark_out="$results/$(basename "$b").txt" --benchmark_out_format=console ${BENCH_ARGS:-}
done

bash scripts/bench-ratios.sh "$results"
