#!/usr/bin/env bash
# CPU use of the whole process tree of the program (browser, renderer and GPU
# processes included) and of the X server, over 30 s in each of three states
# of one run on a virtual display: the pill at rest after the greeting, the
# panel open with the pointer still on it, and paused (the island folded
# away). Beside them, on the same display and in the same run: an animating
# yardstick (bench/animated-pill.html in minimal_webview: a 288 x 32 pill of
# three small canvases redrawn every 33 ms, in the same kind of window and
# with default settings) and the static minimal window. It prints the
# figures with their ratios to the yardsticks (figures, not tests).
#   bash scripts/bench-island-cpu.sh [seconds per state, default 30]
# Builds the program (with the test control socket: the tray's pause) and the
# yardstick in the benchmarks' tree, build/bench.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bench-build.sh orvane minimal_webview >/dev/null
ORVANE_PROGRAM="$PWD/build/bench/src/app/orvane" \
  ORVANE_MINIMAL="$PWD/build/bench/bench/minimal_webview" \
  node --experimental-websocket scripts/bench-island-cpu.mjs "${1:-30}"
