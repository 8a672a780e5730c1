#!/usr/bin/env bash
# Builds the trainer and starts it from its program folder, which holds the sample quote data.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAINER_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)"
exec ./build/app/trainer "$@"
