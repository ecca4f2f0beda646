#!/usr/bin/env bash
# CPU use of the whole process tree of the program (browser, renderer and GPU
# processes included) over 30 s in three states of one run on a virtual
# display: paused (the island folded away, the baseline), the pill at rest
# after the greeting, and the panel open with the pointer still on it.
#   bash scripts/bench-island-cpu.sh [seconds per state, default 30]
# Builds a release program with the test control socket (the tray's pause)
# into build/bench-island.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/bench-island -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_TEST_HOOKS=ON >/dev/null
cmake --build build/bench-island --target orvane -j "$(nproc)" >/dev/null
ORVANE_PROGRAM="$PWD/build/bench-island/src/app/orvane" \
  node --experimental-websocket scripts/bench-island-cpu.mjs "${1:-30}"
