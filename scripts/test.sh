#!/usr/bin/env bash
# Checks the format, then builds the program, its tests and the fuzz harnesses once, with the address
# and undefined-behaviour sanitizers and warnings as errors, and runs every test headless: the cores,
# the windows offscreen, the installed program, and every file of the fuzz corpora. Leak detection is
# on; tests/leaks.supp names the leaks that belong to Qt or the system libraries. That the libraries
# below the windows need no Qt Widgets is checked when the build is configured. Exits non-zero when
# anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen
dir=build-test
# Debug information as line tables only (-g1): a sanitizer report still names file and line, and the
# build takes a tenth less time. The LLVM linker links the sanitized programs in a fraction of the
# time the default one takes. The sources of each library are compiled in batches of up to 16 as one
# unit each (a unity build), so the Qt headers are read once per batch instead of once per file.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRAINER_TESTS=ON -DTRAINER_SANITIZE=ON \
  -DTRAINER_WERROR=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld \
  -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 >/dev/null
cmake --build "$dir" -j "$(nproc)"
# The log shows what everything was built and runs with: one compile line, the sanitizers' options.
echo "A compile line: $(ninja -C "$dir" -t commands trading_core | grep -m1 -- ' -c ')"
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tests/leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
echo "ASAN_OPTIONS=$ASAN_OPTIONS LSAN_OPTIONS=$LSAN_OPTIONS UBSAN_OPTIONS=$UBSAN_OPTIONS"
ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$(nproc)" --timeout 600
