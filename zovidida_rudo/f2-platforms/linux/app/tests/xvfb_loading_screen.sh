#!/usr/bin/env bash
# Starts the client under a virtual X server, lets it run 30 frames, and checks that the frame it
# presented is the loading screen: its background with the theme image of the archive centred on
# it (nothing black, white or garbage), and that it quit cleanly.
set -euo pipefail
client="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/kestrel-xvfb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
shot="$work/shot.ppm"

check_shot() {
python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(b'\n', 3)
assert parts[0] == b'P6', 'not a PPM'
width, height = map(int, parts[1].split())
pixels = parts[3]
assert (width, height) == (1340, 750), f'window is {width}x{height}, expected 1340x750 on a 1440x900 screen'
assert len(pixels) == width * height * 3, 'short pixel data'
background = bytes([0x1C, 0x2B, 0x3D])
# The archive's logobig.png: 160 x 96, its top half orange and its bottom half teal, drawn
# centred at its own size.
top, bottom = bytes([0xF2, 0x8C, 0x28]), bytes([0x2A, 0xB3, 0xA6])
def at(x, y):
    i = (y * width + x) * 3
    return pixels[i:i + 3]
counts = {}
for i in range(0, len(pixels), 3):
    counts[pixels[i:i + 3]] = counts.get(pixels[i:i + 3], 0) + 1
others = {k: v for k, v in counts.items() if k not in (background, top, bottom)}
assert not others, f'{sum(others.values())} pixels are neither background nor image: {list(others)[:4]}'
for name, colour in (('top', top), ('bottom', bottom)):
    n = counts.get(colour, 0)
    assert abs(n - 160 * 48) <= 2 * 160, f'{n} pixels of the image\'s {name} half, expected about {160 * 48}'
cx, cy = width // 2, height // 2
assert at(cx, cy - 24) == top and at(cx, cy + 24) == bottom, 'the image is not centred the right way up'
for x, y in ((0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1), (cx - 90, cy), (cx, cy - 55)):
    assert at(x, y) == background, f'pixel {x},{y} is not the background'
print('loading screen ok')
PY
}
# The OpenGL 3 path, then the legacy OpenGL 2.1 one (its own shaders) forced by Mesa.
for legacy in 0 1; do
  status=0
  env $( [ "$legacy" = 1 ] && echo MESA_GL_VERSION_OVERRIDE=2.1 MESA_GLSL_VERSION_OVERRIDE=120 ) \
    TMPDIR="$work/" HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
    timeout 90 xvfb-run -a -s "-screen 0 1440x900x24" "$client" -quit-after-frames 30 -screenshot "$shot" \
    >"$work/out.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "client exited with $status (legacy GL: $legacy)" >&2
    cat "$work/out.txt" >&2
    exit 1
  fi
  check_shot "$shot"
done
# "rect" from the command line sets the window's size. This run is from a bundle of its own with a
# stand-in update task beside the client, which records that it was started.
mkdir -p "$work/Kestrel.app/Contents/MacOS"
cp "$client" "$work/Kestrel.app/Contents/MacOS/Kestrel"
printf '#!/bin/sh\ntouch "%s/update-task-started"\n' "$work" >"$work/Kestrel.app/Contents/MacOS/KestrelUpdateTask"
chmod +x "$work/Kestrel.app/Contents/MacOS/KestrelUpdateTask"
TMPDIR="$work/" HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  timeout 90 xvfb-run -a -s "-screen 0 1440x900x24" "$work/Kestrel.app/Contents/MacOS/Kestrel" -rect 10,20,800,600 \
  -quit-after-frames 5 \
  -screenshot "$work/rect.ppm" >"$work/out.txt" 2>&1 || { echo "client with -rect failed" >&2; exit 1; }
[ "$(head -c 11 "$work/rect.ppm" | sed -n 2p)" = "800 600" ] || { echo "-rect 10,20,800,600 not honoured" >&2; exit 1; }

# The orderly shutdown writes the window configuration.
grep -q "^// Desktop confguration$" "$work/data/Kestrel/desktop.cfg" || { echo "no window configuration written" >&2; exit 1; }

# Start-up armed crash reporting (its private database in the temporary folder) and started the
# update manager once the application ran (no update service runs here, so it tried to start the
# update task).
[ "$(stat -c %a "$work/.sentry-native")" = "700" ] || { echo "no private crash database folder" >&2; exit 1; }
for _ in $(seq 100); do
  [ -e "$work/update-task-started" ] && break
  sleep 0.05
done
[ -e "$work/update-task-started" ] || { echo "update manager not started" >&2; exit 1; }
# Informational lines and the missing update service are no errors.
! grep -q "\[error\] GPU:\|IO error: cannot connect\|Updater" "$work/data/Kestrel/log.txt" ||
  { echo "errors logged by a normal start:" >&2; cat "$work/data/Kestrel/log.txt" >&2; exit 1; }
