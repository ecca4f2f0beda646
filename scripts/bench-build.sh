#!/usr/bin/env bash
# The one build tree of the benchmarks, build/bench (the bench preset: a
# release program with the test control socket, and the benchmark targets):
# configures it and builds the targets given.
#   bash scripts/bench-build.sh orvane minimal_webview
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
  echo "usage: bash scripts/bench-build.sh TARGET..." >&2
  exit 2
fi
bash scripts/install-deps.sh >/dev/null
cmake --preset bench >/dev/null
cmake --build build/bench --target "$@" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
