#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the root .clang-format, and names the files.
set -euo pipefail
cd "$(dirname "$0")/.."
# clang-format names each file that differs in an "error: code should be clang-formatted" line;
# the files are checked in batches, one batch per processor at a time.
off=$(git ls-files -z '*.cpp' '*.h' |
  { xargs -0 -n 25 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 >/dev/null || true; } |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$off" ]; then
  echo "These files differ from .clang-format (run clang-format -i on them):"
  echo "$off"
  exit 1
fi
