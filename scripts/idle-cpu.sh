#!/usr/bin/env bash
# How much CPU an idle client costs: the client shows its loading screen under a virtual X
# server with nothing changing, and the CPU seconds it used per minute are measured from
# /proc. For scale, the same client is then measured drawing and presenting every frame
# (-draw-every-frame); the idle figure must stay below it. Exit status 1 when it does not.
# Usage: scripts/idle-cpu.sh [client] [seconds]   (default: the client preset's build, 60 s)
set -euo pipefail
cd "$(dirname "$0")/.."
client="${1:-}"
seconds="${2:-60}"
if [ -z "$client" ]; then
  source scripts/ccache-env.sh
  cmake --preset client >/dev/null
  cmake --build --preset client -j "${JOBS:-$(nproc)}" >/dev/null
  client=build/client/Kestrel.app/Contents/MacOS/Kestrel
fi
client="$(realpath "$client")"
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed (apt-get install xvfb)" >&2; exit 2; }
work="$(mktemp -d "${TMPDIR:-/tmp}/kestrel-idle.XXXXXX")"
trap 'rm -rf "$work"' EXIT
ticks=$(getconf CLK_TCK)

# CPU seconds per minute the client used over the measured window (after a 5 s warm-up).
measure() {
  local label="$1"; shift
  mkdir -p "$work/$label/run"
  chmod 700 "$work/$label/run"
  TMPDIR="$work/$label/" HOME="$work/$label" XDG_DATA_HOME="$work/$label/data" \
    XDG_CACHE_HOME="$work/$label/cache" XDG_RUNTIME_DIR="$work/$label/run" \
    xvfb-run -a -s "-screen 0 1440x900x24" "$client" "$@" >"$work/$label.out" 2>&1 &
  local runner=$!
  local pid=""
  for _ in $(seq 100); do
    pid="$(pgrep -n -f "^$client" || true)"
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "the client did not start" >&2; cat "$work/$label.out" >&2; exit 2; }
  sleep 5
  local before after
  before=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  sleep "$seconds"
  after=$(awk '{print $14 + $15}' "/proc/$pid/stat")
  kill -TERM "$pid"
  wait "$runner" || true
  awk -v a="$after" -v b="$before" -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "%.2f", (a - b) / t * 60 / s }'
}

idle=$(measure idle)
busy=$(measure busy -draw-every-frame)
echo "idle client (loading screen):  $idle CPU seconds per minute"
echo "drawing every frame:           $busy CPU seconds per minute"
if awk -v i="$idle" -v b="$busy" 'BEGIN { exit !(i < b) }'; then
  echo "idle stays below drawing every frame"
else
  echo "idle costs as much as drawing every frame" >&2
  exit 1
fi
