#!/usr/bin/env bash
# End-to-end smoke test of the built client under a virtual X server, driven from inside by an
# autotest library loaded with -libname: a timer fires on the frame thread, a message sent to
# the client's message port reaches its handler on the frame thread, the library's frame
# callback runs on every frame and asks the client to exit after a set number of frames, and
# the client then ends with exit code 0 through its orderly shutdown.
# Usage: client_smoke.sh <client> <autotest library>
set -euo pipefail
client="$1"
library="$2"
if ! command -v xvfb-run >/dev/null; then
  echo "SKIPPED: xvfb-run is not installed (apt-get install xvfb)"
  exit 77
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/kestrel-smoke.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
frames=90

status=0
TMPDIR="$work/" HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" \
  KESTREL_SMOKE_REPORT="$work/report.txt" KESTREL_SMOKE_FRAMES="$frames" \
  KESTREL_SMOKE_PORT="$work/run/com.kestrel.message.port" \
  timeout 120 xvfb-run -a -s "-screen 0 1440x900x24" "$client" -libname "$library" \
  >"$work/out.txt" 2>&1 || status=$?
log="$work/data/Kestrel/log.txt"
fail() {
  echo "$1" >&2
  echo "--- client output" >&2; cat "$work/out.txt" >&2 || true
  echo "--- client log" >&2; cat "$log" >&2 || true
  [ -f "$work/report.txt" ] && { echo "--- report" >&2; cat "$work/report.txt" >&2; }
  exit 1
}
[ "$status" -eq 0 ] || fail "client exited with $status"
[ -f "$work/report.txt" ] || fail "the autotest library never reached frame $frames"

declare -A seen
while IFS='=' read -r key value; do seen[$key]="$value"; done <"$work/report.txt"
expect() { [ "${seen[$1]:-}" = "$2" ] || fail "$1 is '${seen[$1]:-}', expected '$2'"; }
expect frames "$frames"
expect frame_thread_stable 1
expect timer_fired 1
expect timer_on_frame_thread 1
expect message_sent 1
expect message_id 4242
expect message_size 5
expect message_on_frame_thread 1
[ "${seen[message_frame]}" -gt 0 ] || fail "the message never reached its handler"

# The exit asked for from the frame callback went through the orderly shutdown.
# The orderly shutdown writes the window configuration; a normal exit loses no GL context.
grep -q "^// Desktop confguration$" "$work/data/Kestrel/desktop.cfg" || fail "no orderly shutdown"
! grep -q "OpenGL context lost" "$log" "$work/out.txt" || fail "a normal exit logged a lost context"
# Informational lines are not errors; a missing update service is one warning.
! grep -q "\[error\] GPU:" "$log" || fail "the GPU line is logged as an error"
! grep -q "IO error: cannot connect" "$log" || fail "a missing update service logged an IO error"
[ "$(grep -c "\[error\] Updater\|\[warning\] Updater" "$log")" -le 1 ] || fail "more than one line about the update service"

# SIGTERM (and SIGINT) end the client through the same orderly shutdown, with exit code 0.
for sig in TERM INT; do
  rm -f "$work/data/Kestrel/desktop.cfg" "$work/client.pid" "$work/run/com.kestrel.message.port"
  TMPDIR="$work/" HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" \
    timeout 120 xvfb-run -a -s "-screen 0 1440x900x24" \
    sh -c 'echo $$ >"$0/client.pid"; exec "$1"' "$work" "$client" >"$work/out.txt" 2>&1 &
  runner=$!
  pid=""
  # The pid comes from the client's own start, never from a name search: other tests run the
  # same program at the same time.
  for _ in $(seq 200); do
    [ -S "$work/run/com.kestrel.message.port" ] && [ -s "$work/client.pid" ] && pid="$(cat "$work/client.pid")"
    [ -n "$pid" ] && break
    sleep 0.05
  done
  [ -n "$pid" ] || fail "the client did not come up for SIG$sig"
  sleep 0.5
  kill -"$sig" "$pid"
  status=0
  wait "$runner" || status=$? # xvfb-run ends with the client's status
  [ "$status" -eq 0 ] || fail "SIG$sig: exit status $status"
  grep -q "^// Desktop confguration$" "$work/data/Kestrel/desktop.cfg" || fail "SIG$sig: no orderly shutdown"
  ! grep -q "OpenGL context lost" "$log" "$work/out.txt" || fail "SIG$sig: a lost context at exit"
done

echo "client smoke ok (timer in frame ${seen[timer_frame]}, message in frame ${seen[message_frame]})"
