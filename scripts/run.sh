#!/usr/bin/env bash
# Installs what is needed, builds and runs the client (under Xvfb when there is no display).
# Arguments go to the client, e.g. "-quit-after-frames 120" or "-rect 10,20,800,600".
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
bash scripts/install-deps.sh
# The client users run is built without the automation hook (the test builds keep it).
cmake --preset client >/dev/null
cmake --build --preset client -j "$(nproc)"
client=build/client/Kestrel.app/Contents/MacOS/Kestrel
if [ ! -x "$client" ]; then
  echo "The client program was not built: see the build output above." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1440x900x24" "$client" "$@"
fi
exec "$client" "$@"
