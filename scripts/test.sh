#!/usr/bin/env bash
# Builds everything and runs every test: the unit, service and end-to-end tests,
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the Windows cross build of the Windows adapters.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

echo "== build and test"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORVANE_BUILD_TESTS=ON -DORVANE_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== unit tests with sanitizers"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_BUILD_TESTS=ON \
  -DORVANE_BUILD_SHELL=OFF -DORVANE_SANITIZE=ON -DORVANE_WERROR=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L unit

echo "== Windows cross build"
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DORVANE_WERROR=ON >/dev/null
cmake --build build/windows -j "$jobs"
echo "Windows adapters compiled"
