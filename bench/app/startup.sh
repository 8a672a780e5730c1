#!/usr/bin/env bash
# Start of the real binary to the login window shown, headless, timed by hyperfine.
# The option --exit-after-show makes the program end once the login window has been shown and
# painted. Usage: bench/app/startup.sh [build dir]
set -euo pipefail
build=${1:-build}
app="$build/app/trainer"
[ -x "$app" ] || { echo "build the trainer first: $app missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$app")"/. "$work/"
QT_QPA_PLATFORM=offscreen \
  hyperfine --warmup 3 --runs 30 --export-markdown "$work/result.md" "$work/trainer --exit-after-show"
cat "$work/result.md"
