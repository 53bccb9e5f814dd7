#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers) and runs
# each for a bounded time, several at once.
# Usage: scripts/fuzz.sh [seconds per target, default 30] [target name regex, default all]
# FUZZ_JOBS sets how many run at once (default: half the cores; each may use up to 2 GB).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
seconds="${1:-30}"
filter="${2:-.}"
jobs="${FUZZ_JOBS:-$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))}"
bash scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzzers -- -j "$(nproc)"

run_one() {
  local target="$1" seconds="$2" name corpus seeds=()
  name=$(basename "$target")
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="build/fuzz/$name-" "$corpus" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1; then
    echo "== $name: ${seconds}s clean"
  else
    echo "== $name: FAILED"; tail -n 60 "build/fuzz/$name.log"; return 1
  fi
}
export -f run_one

shopt -s nullglob
targets=()
for target in build/fuzz/fuzz/*_fuzzer; do
  [[ "$(basename "$target")" =~ $filter ]] && targets+=("$target")
done
[ "${#targets[@]}" -gt 0 ] || { echo "no fuzz target matches '$filter'"; exit 1; }
echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$1" "$2"' _ {} "$seconds"
