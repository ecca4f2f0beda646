#!/usr/bin/env bash
# Builds and starts the program; under Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
program=build/release/src/app/orvane
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running on a virtual one (Xvfb :99)."
  exec xvfb-run -n 99 -s "-screen 0 1920x1080x24" dbus-run-session -- "$program"
fi
exec "$program"
