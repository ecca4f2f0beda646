#!/usr/bin/env bash
# The copy of a dropped file in the running program: a 1 GiB file through
# "ingest_file" timed beside `cp` of the same file, and the longest gap
# between the island page's frames meanwhile.
#   bash scripts/bench-ingest.sh [program] [MiB] [runs]   (default: the release build, 1024, 3)
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/src/app/orvane}
[ -x "$program" ] || bash scripts/build.sh >/dev/null
exec node --experimental-websocket scripts/bench-ingest.mjs "$(realpath "$program")" "${2:-1024}" "${3:-3}"
