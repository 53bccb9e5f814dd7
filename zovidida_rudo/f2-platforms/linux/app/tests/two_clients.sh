#!/usr/bin/env bash
# Two clients on one data folder: the second asks the first to come forward through the
# message port and exits 0 without opening a window; the first keeps running.
set -euo pipefail
client="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/kestrel-two.XXXXXX")"
first=""
cleanup() {
  if [ -n "$first" ] && [ -f "$work/first.pid" ]; then kill "$(cat "$work/first.pid")" 2>/dev/null || true; fi
  if [ -n "$first" ]; then wait "$first" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/run"
export TMPDIR="$work/" HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run"

# The first client runs until this script ends it (the frame cap only bounds a stray run).
timeout 120 xvfb-run -a -s "-screen 0 1440x900x24" \
  sh -c 'echo $$ >"$0/first.pid"; exec "$1" -quit-after-frames 100000' "$work" "$client" \
  >"$work/first.txt" 2>&1 &
first=$!
for _ in $(seq 600); do
  [ -S "$work/run/com.kestrel.message.port" ] && break
  sleep 0.1
done
[ -S "$work/run/com.kestrel.message.port" ] || { echo "the first client did not open its port" >&2; cat "$work/first.txt" >&2; exit 1; }

# The second needs no display: it hands over before opening anything.
status=0
env -u DISPLAY timeout 30 "$client" >"$work/second.txt" 2>&1 || status=$?
[ "$status" -eq 0 ] || { echo "the second client exited with $status" >&2; cat "$work/second.txt" >&2; exit 1; }

# With no display the second could not have opened a window: its clean exit shows it handed over.
kill -0 "$(cat "$work/first.pid")" || { echo "the first client is gone" >&2; exit 1; }
echo "two clients ok"
