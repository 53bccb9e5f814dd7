#!/usr/bin/env bash
# Runs the unit tests under the sanitizers:
#   asan  the whole suite with the address, leak and undefined-behaviour sanitizers, in the clang
#         build that also builds the fuzzers (preset fuzz; leaks inside SDL, D-Bus and Mesa are
#         suppressed by .ci/lsan.supp);
#   tsan  the tests of the threaded libraries under the thread sanitizer (preset tsan).
# Usage: scripts/sanitizers.sh [asan|tsan|all, default all]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
which="${1:-all}"
bash scripts/install-deps.sh

stage() {
  local started=$SECONDS
  "$@"
  echo "-- $* took $(( SECONDS - started ))s"
}

if [ "$which" = asan ] || [ "$which" = all ]; then
  cmake --preset fuzz >/dev/null
  stage cmake --build --preset fuzz -- -j "$(nproc)"
  stage ctest --preset fuzz
fi
if [ "$which" = tsan ] || [ "$which" = all ]; then
  cmake --preset tsan >/dev/null
  stage cmake --build --preset tsan -- -j "$(nproc)"
  stage ctest --preset tsan
fi
