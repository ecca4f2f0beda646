#!/usr/bin/env bash
# Builds and starts the program. Without a display it runs on a virtual one of
# its own, with a window manager (openbox) and a session bus, all ended with it.
# ORVANE_PROGRAM names a program built already: then nothing is built.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${ORVANE_PROGRAM:-}" ]; then
  bash scripts/build.sh
  program=build/release/src/app/orvane
else
  program=$ORVANE_PROGRAM
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then exec "$program"; fi

# A running program takes this start over (and says so): no display for it.
if "$program" --hand-over; then exit 0; fi

folder=$(mktemp -d "${TMPDIR:-/tmp}/orvane-display.XXXXXX")
children=()
finish() {
  trap - EXIT INT TERM HUP
  local pid
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${children[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$folder"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# The server takes every cookie of its authority file; the clients' entry
# names the display, known once the server has picked a free number.
export XAUTHORITY=$folder/Xauthority
cookie=$(mcookie)
touch "$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$cookie"
Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 1920x1080x24 -nolisten tcp \
  3>"$folder/display" >"$folder/xvfb.log" 2>&1 &
children+=($!)
# Bounded waits: the server's number, then the manager's check window.
wait_for() {
  local tries=100
  until "$@"; do
    tries=$((tries - 1))
    if [ "$tries" -eq 0 ]; then return 1; fi
    sleep 0.1
  done
}
if ! wait_for grep -q . "$folder/display"; then
  echo "The virtual display did not start:" >&2
  cat "$folder/xvfb.log" >&2
  exit 1
fi
export DISPLAY=:$(head -n 1 "$folder/display")
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie"

# Windows that can be moved, closed and focused, as on a desktop.
openbox >"$folder/openbox.log" 2>&1 &
children+=($!)
wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
  echo "The window manager did not start; the program runs without one." >&2

# A session bus of its own: the keyring it starts talks to the bus's log,
# not to this terminal.
dbus-daemon --session --nofork --print-address=3 3>"$folder/bus" >"$folder/bus.log" 2>&1 &
children+=($!)
if ! wait_for grep -q . "$folder/bus"; then
  echo "The session bus did not start:" >&2
  cat "$folder/bus.log" >&2
  exit 1
fi
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$folder/bus")
export DBUS_SESSION_BUS_ADDRESS

echo "No display: running on the virtual display $DISPLAY (XAUTHORITY=$XAUTHORITY)."
echo "Ctrl+C ends the program and the virtual display."
"$program" &
children=("$!" "${children[@]}")
status=0
wait "${children[0]}" || status=$?
exit "$status"
