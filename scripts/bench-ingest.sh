#!/usr/bin/env bash
# The copy of a dropped file in the running program: a 1 GiB file through
# "ingest_file" timed beside `cp` of the same file, and the longest gap
# between the island page's frames meanwhile.
#   bash scripts/bench-ingest.sh [program] [MiB] [runs]   (default: the bench build's, 1024, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/bench/src/app/orvane}
[ -n "${1:-}" ] || bash scripts/bench-build.sh orvane >/dev/null
exec node --experimental-websocket scripts/bench-ingest.mjs "$(realpath "$program")" "${2:-1024}" "${3:-3}"
