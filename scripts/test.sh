#!/usr/bin/env bash
# Builds everything and runs every test: the Windows adapters cross-built with
# MinGW-w64 and checked under Wine, the unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the whole suite (unit, service and
# end-to-end tests) on the ordinary build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

echo "== source format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== Windows cross build"
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DORVANE_WERROR=ON >/dev/null
cmake --build build/windows -j "$jobs"
echo "== Windows adapters under Wine"
wine_prefix=$(mktemp -d)
status=0
# On a virtual display: the drop-target check needs windows.
WINEPREFIX="$wine_prefix" WINEDEBUG=-all xvfb-run -a /usr/lib/wine/wine64 \
  build/windows/tests/windows/windows_adapters_check.exe 2>/dev/null || status=$?
WINEPREFIX="$wine_prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
rm -rf "$wine_prefix"
if [ "$status" -ne 0 ]; then
  echo "the Windows adapter check failed under Wine" >&2
  exit "$status"
fi

echo "== unit tests with sanitizers"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_BUILD_TESTS=ON \
  -DORVANE_BUILD_SHELL=OFF -DORVANE_SANITIZE=ON -DORVANE_WERROR=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L unit

echo "== build and test"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANE_BUILD_TESTS=ON -DORVANE_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"
