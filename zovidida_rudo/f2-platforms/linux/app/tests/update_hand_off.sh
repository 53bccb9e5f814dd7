#!/usr/bin/env bash
# With the lock file "update" in the bundle, the client must not start: it starts the bundle's
# relaunch tool (copied into a fresh private folder under TMPDIR) with the bundle path and its
# process id, and exits 0. A file planted at $TMPDIR/relaunch is never run.
set -euo pipefail
client="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/kestrel-handoff.XXXXXX")"
trap 'rm -rf "$work"' EXIT

bundle="$work/Kestrel.app"
mkdir -p "$bundle/Contents/MacOS" "$bundle/Contents/Resources" "$work/tmp"
cp "$client" "$bundle/Contents/MacOS/Kestrel"
printf 'PNG' >"$bundle/Contents/Resources/logobig.png"
cat >"$bundle/Contents/Resources/relaunch" <<TOOL
#!/bin/sh
# Records how it was started: the argument count, then each argument on its own line.
{ echo "\$#"; for a in "\$@"; do echo "\$a"; done; echo "\$0"; } >"$work/args.tmp"
mv "$work/args.tmp" "$work/args.txt"
TOOL
chmod +x "$bundle/Contents/Resources/relaunch"
touch "$bundle/update"
# What another user could leave in a shared temporary folder.
cat >"$work/tmp/relaunch" <<PLANT
#!/bin/sh
touch "$work/planted-ran"
PLANT
chmod +x "$work/tmp/relaunch"

status=0
env -u DISPLAY TMPDIR="$work/tmp/" HOME="$work" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" \
  "$bundle/Contents/MacOS/Kestrel" & pid=$!
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "client exited with $status" >&2; exit 1; }

for _ in $(seq 100); do
  [ -f "$work/args.txt" ] && break
  sleep 0.05
done
[ -f "$work/args.txt" ] || { echo "the relaunch tool was not started" >&2; exit 1; }
mapfile -t lines <"$work/args.txt"
[ "${lines[0]}" = 2 ] || { echo "expected 2 arguments, got ${lines[0]}" >&2; exit 1; }
[ "${lines[1]}" = "$bundle" ] || { echo "bundle argument '${lines[1]}' != '$bundle'" >&2; exit 1; }
[ "${lines[2]}" = "$pid" ] || { echo "pid argument '${lines[2]}' != '$pid'" >&2; exit 1; }
# A private copy outside the bundle was started, so the update may replace the bundle's own tool.
case "${lines[3]}" in
  "$work"/tmp/kestrel-relaunch-*/relaunch) ;;
  *) echo "started '${lines[3]}', not the private copy" >&2; exit 1 ;;
esac
folder="$(dirname "${lines[3]}")"
[ "$(stat -c %a "$folder")" = 700 ] || { echo "the copy's folder is not private" >&2; exit 1; }
[ ! -e "$work/planted-ran" ] || { echo "the planted \$TMPDIR/relaunch was run" >&2; exit 1; }
[ -f "$work/tmp/logobig.png" ] || { echo "logobig.png was not copied" >&2; exit 1; }
# No window was opened: no data folder and no log.
[ ! -e "$work/data/Kestrel" ] || { echo "the client started on the hand-off road" >&2; exit 1; }
echo "hand-off ok"
