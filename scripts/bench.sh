#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (pass a filter regex to run a subset).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
bash scripts/install-deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"
shopt -s nullglob
for b in build/bench/bench/*_bench; do
  "$b" --benchmark_filter="${1:-.}" ${BENCH_ARGS:-}
done
