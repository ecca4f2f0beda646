#!/usr/bin/env bash
# Builds and runs the tests in stages:
#   format    the source format (clang-format for C++, Prettier for the pages)
#   windows   the Windows adapters cross-built with MinGW-w64 and checked under Wine
#   sanitize  the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer
#   test      the whole suite (unit, service and end-to-end tests) on the ordinary build
# The trees are those of the presets in CMakePresets.json (build/windows,
# build/sanitize, build/test).
#   bash scripts/test.sh [format|windows|sanitize|test ...]   (none: all four, in this order)
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: bash scripts/test.sh [format|windows|sanitize|test ...]" >&2; }
stages=("$@")
[ ${#stages[@]} -gt 0 ] || stages=(format windows sanitize test)
for stage in "${stages[@]}"; do
  case "$stage" in
    format | windows | sanitize | test) ;;
    -h | --help) usage; exit 0 ;;
    *) echo "no stage \"$stage\"" >&2; usage; exit 2 ;;
  esac
done

bash scripts/install-deps.sh
jobs=$(nproc)

stage_format() {
  echo "== source format"
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
  (cd web && npm run --silent format:check)
}

stage_windows() {
  echo "== Windows cross build"
  cmake --preset windows >/dev/null
  cmake --build build/windows -j "$jobs"
  echo "== Windows adapters under Wine"
  local wine_prefix status=0
  wine_prefix=$(mktemp -d)
  # On a virtual display: the drop-target check needs windows.
  WINEPREFIX="$wine_prefix" WINEDEBUG=-all xvfb-run -a /usr/lib/wine/wine64 \
    build/windows/tests/windows/windows_adapters_check.exe 2>/dev/null || status=$?
  WINEPREFIX="$wine_prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$wine_prefix"
  if [ "$status" -ne 0 ]; then
    echo "the Windows adapter check failed under Wine" >&2
    exit "$status"
  fi
}

stage_sanitize() {
  echo "== unit tests with sanitizers"
  cmake --preset sanitize >/dev/null
  cmake --build build/sanitize -j "$jobs"
  ctest --preset sanitize -j "$jobs"
}

stage_test() {
  echo "== build and test"
  cmake --preset test >/dev/null
  cmake --build build/test -j "$jobs"
  ctest --preset test -j "$jobs"
}

for stage in "${stages[@]}"; do "stage_$stage"; done
