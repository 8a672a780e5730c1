#!/usr/bin/env bash
# Checks the format, builds the libraries without widgets and their tests alone (the proof that the
# cores need no Qt Widgets), then builds the program and its tests twice (plain, then with the
# address and undefined-behaviour sanitizers) and runs every test headless. Exits non-zero when
# anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-format.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
for variant in cores plain asan; do
  dir=build-$variant
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAINER_TESTS=ON)
  [ "$variant" = cores ] && flags+=(-DTRAINER_GUI=OFF)
  [ "$variant" = asan ] && flags+=(-DTRAINER_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # Qt's own libraries keep a few allocations for the process lifetime.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" --timeout 600
done
