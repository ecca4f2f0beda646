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

# The processes that carry the mark in their environment, as "pid command".
marked_processes() {
  local file pid
  for file in $(grep -lzxF "ORVANE_TEST_RUN=$1" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${file#/proc/}
    pid=${pid%/environ}
    echo "$pid $(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")"
  done
}

# Runs a command (the tests) with the user's folders pointed at a guard
# folder that no test may touch and a mark on every process it starts;
# afterwards nothing may have been written there and no marked process may
# be left (those are ended, and the stage fails).
run_guarded() {
  local guard mark status=0 written left
  guard=$(mktemp -d)
  mark="$$-$RANDOM$RANDOM"
  mkdir -p "$guard"/{home,roaming,local,config,data,cache,state,runtime}
  chmod 700 "$guard/runtime"
  (
    export HOME="$guard/home" USERPROFILE="$guard/home" APPDATA="$guard/roaming" \
      LOCALAPPDATA="$guard/local" XDG_CONFIG_HOME="$guard/config" XDG_DATA_HOME="$guard/data" \
      XDG_CACHE_HOME="$guard/cache" XDG_STATE_HOME="$guard/state" XDG_RUNTIME_DIR="$guard/runtime" \
      ORVANE_TEST_RUN="$mark"
    unset DBUS_SESSION_BUS_ADDRESS
    "$@"
  ) || status=$?
  written=$(find "$guard" -mindepth 2 | head -20)
  # Processes told to end at the last moment may take a moment to go.
  for _ in $(seq 20); do
    left=$(marked_processes "$mark")
    [ -z "$left" ] && break
    sleep 0.25
  done
  rm -rf "$guard"
  if [ -n "$written" ]; then
    echo "the tests wrote into the user's folders:" >&2
    echo "$written" >&2
    status=1
  fi
  if [ -n "$left" ]; then
    echo "processes of the tests were left running (now ended):" >&2
    echo "$left" >&2
    kill $(cut -d' ' -f1 <<<"$left") 2>/dev/null || true
    status=1
  fi
  return "$status"
}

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
  run_guarded ctest --preset sanitize -j "$jobs"
}

stage_test() {
  echo "== build and test"
  cmake --preset test >/dev/null
  cmake --build build/test -j "$jobs"
  run_guarded ctest --preset test -j "$jobs"
}

for stage in "${stages[@]}"; do "stage_$stage"; done
