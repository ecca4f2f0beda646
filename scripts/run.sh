#!/usr/bin/env bash
# Builds and starts the program; under Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
program=build/release/src/app/orvane
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # A free display number; its name and authority file are printed, so that
  # another terminal can look at it (see the README).
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    echo "No display: running on the virtual display $DISPLAY (XAUTHORITY=$XAUTHORITY)."
    echo "Ctrl+C ends the program and the virtual display."
    exec dbus-run-session -- "$0"' "$program"
fi
exec "$program"
