#!/usr/bin/env bash
# The time a chat question takes through the running program on a virtual
# display: from the Enter key in the island's chat view to the answer drawn
# in the log, with a fake agent on PATH that answers at once, beside the time
# of running that same fake agent directly, and beside the engine's floor: the
# minimal window answering at once through its web channel (bench/
# chat_floor_webview.cpp), on both drawing paths, before and after.
#   bash scripts/bench-chat.sh [questions, default 20]
# Builds the program in the benchmarks' tree, build/bench.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/bench-build.sh orvane chat_floor_webview >/dev/null
ORVANE_PROGRAM="$PWD/build/bench/src/app/orvane" \
  ORVANE_CHAT_FLOOR="$PWD/build/bench/bench/chat_floor_webview" \
  node --experimental-websocket scripts/bench-chat.mjs "${1:-20}"
