#!/usr/bin/env bash
# Start-up figures of the program on a virtual display: the time from process
# start to the island window being mapped, and the resident memory of the whole
# process tree (browser, renderer and GPU processes included) 10 s after start.
#   bash scripts/bench-startup.sh [program]   (default: the release build)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/src/app/orvane}
[ -x "$program" ] || bash scripts/build.sh >/dev/null
program=$(realpath "$program")

scratch=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill -KILL -- "-$pid" 2>/dev/null || true
  [ -n "${DBUS_SESSION_BUS_PID:-}" ] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$scratch/display")"
eval "$(dbus-launch --sh-syntax)"
mkdir -p "$scratch"/{roaming,local,home,tmp}
export APPDATA="$scratch/roaming" LOCALAPPDATA="$scratch/local" USERPROFILE="$scratch/home" \
  HOME="$scratch/home" TMPDIR="$scratch/tmp" XDG_CONFIG_HOME="$scratch/home/.config"
# A set-up user, so that only the island shows.
mkdir -p "$APPDATA/Orvane"
sed 's/"setupDone": false/"setupDone": true/' tests/data/settings-default.json >"$APPDATA/Orvane/settings.json"

start=$(date +%s%N)
setsid "$program" >"$scratch/output" 2>&1 &
pid=$!
disown
mapped=
while [ -z "$mapped" ]; do
  if xdotool search --onlyvisible --name '^Orvane$' >/dev/null 2>&1; then mapped=$(date +%s%N); break; fi
  if ! kill -0 "$pid" 2>/dev/null; then cat "$scratch/output"; echo "the program ended early" >&2; exit 1; fi
  if (( ($(date +%s%N) - start) > 30000000000 )); then echo "no island window within 30 s" >&2; exit 1; fi
  sleep 0.01
done
printf 'island window mapped after   %6d ms\n' $(( (mapped - start) / 1000000 ))

sleep $(awk -v s="$start" -v n="$(date +%s%N)" 'BEGIN { d = 10 - (n - s) / 1e9; print (d > 0 ? d : 0) }')
pids=$(ps -o pid= -s "$pid")
rss=0; pss=0; count=0
for p in $pids; do
  r=$(awk '/^VmRSS:/ { print $2 }' "/proc/$p/status" 2>/dev/null || echo 0)
  s=$(awk '/^Pss:/ { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
  rss=$((rss + ${r:-0})); pss=$((pss + ${s:-0})); count=$((count + 1))
done
printf 'resident memory after 10 s   %6d MiB RSS, %d MiB PSS, in %d processes\n' $((rss / 1024)) $((pss / 1024)) "$count"
