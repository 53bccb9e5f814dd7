#!/usr/bin/env bash
# The demo run: the loopback broker with demo.json over TLS, and the client from the dev build
# pointed at it. Stops the broker (by the pid started here) when the client exits or on Ctrl-C.
# Arguments go to the client, e.g. "-quit-after-frames 600".
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${KESTREL_BUILD_DIR:-$ROOT/build/dev}
CLIENT=$BUILD/Kestrel.app/Contents/MacOS/Kestrel
CERTS=$BUILD/testbroker-certs
RUN=$BUILD/testbroker-demo

if [ ! -x "$CLIENT" ]; then
  echo "Build the client first: cmake --preset dev && cmake --build --preset dev" >&2
  exit 1
fi
bash "$HERE/mkcerts.sh" "$CERTS"
mkdir -p "$RUN"
chmod 700 "$RUN"

# The broker's standard input is a pipe held by this script: it ends when the script does.
coproc BROKER { exec /usr/bin/python3 -I -B "$HERE/testbroker.py" --scenario demo.json --tls "$CERTS" \
  --trace "$RUN/trace.jsonl" --max-seconds 7200 2>"$RUN/broker.log"; }
BROKER_PID=$BROKER_PID
stop_broker() {
  if kill -0 "$BROKER_PID" 2>/dev/null; then
    kill -TERM "$BROKER_PID" 2>/dev/null || true
    wait "$BROKER_PID" 2>/dev/null || true
  fi
}
trap stop_broker EXIT
trap 'exit 130' INT TERM

READY=""
read -r -t 10 READY <&"${BROKER[0]}" || true
case "$READY" in
  "READY port="*) ;;
  *) echo "The broker did not start; its log:" >&2; cat "$RUN/broker.log" >&2; exit 1 ;;
esac
PORT=$(sed -n 's/^READY port=\([0-9]*\) .*/\1/p' <<<"$READY")
CONTROL=$(sed -n 's/.* control=\([0-9]*\)$/\1/p' <<<"$READY")

read -r EMAIL PASSWORD < <(/usr/bin/python3 -I -c '
import json, sys
sys.path.insert(0, sys.argv[1])
from broker import scenario
u = scenario.load("demo.json")["user"]
print(u["email"], u["password"])' "$HERE")
echo "Broker on https://127.0.0.1:$PORT (control port $CONTROL, trace $RUN/trace.jsonl)"
echo "Demo user: $EMAIL  password: $PASSWORD"

ARGS=(-target-host "https://127.0.0.1:$PORT" -target-ws "wss://127.0.0.1:$PORT/echo/websocket" -ca-file "$CERTS/ca.crt" "$@")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1440x900x24" "$CLIENT" "${ARGS[@]}" || true
else
  "$CLIENT" "${ARGS[@]}" || true
fi
