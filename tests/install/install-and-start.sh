#!/usr/bin/env bash
# Usage: install-and-start.sh BUILD_DIR
# Installs BUILD_DIR into a fresh prefix, starts the installed program the way its menu entry does,
# as a user who cannot write the prefix, and checks that the program's files land in that user's
# data folder and nothing under the prefix changes. Also checks that an unusable data folder ends
# the start with a message, not a crash.
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/trainer-install.XXXXXX)
trap 'chmod -R u+w "$work" 2>/dev/null || true; rm -rf "$work"' EXIT
chmod 755 "$work"
prefix=$work/prefix
home=$work/home
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
desktop=$(ls "$prefix"/share/applications/*.desktop)
command=$(sed -n 's/^Exec=//p' "$desktop")
[ -n "$command" ] || fail "no Exec line in $desktop"
# The menu entry names the program as found on PATH; the prefix's bin stands in for /usr/bin.
read -r -a words <<<"$command"

mkdir -p "$home/tmp" "$home/run"
chmod 700 "$home/run"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
snapshot() { (cd "$prefix" && find . -printf '%p %y %s %m %T@\n' | sort); }
chmod -R a-w "$prefix"
before=$(snapshot)

# Starts the installed program with its own environment: no variable of the caller leaks in.
start() {
  "${as_user[@]}" env -i PATH="$prefix/bin:/usr/bin:/bin" HOME="$home" USER=trainer-test \
    XDG_RUNTIME_DIR="$home/run" TMPDIR="$home/tmp" QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" "$@" "${words[@]}" --exit-after-show
}

start XDG_DATA_HOME="$home/data" || fail "the installed program did not start (status $?)"
mine=$home/data/tradetrainer
shared=$prefix/share/tradetrainer
for f in datalist.txt help.chm about.html $(cd "$shared" && ls Stock/*); do
  cmp -s "$shared/$f" "$mine/$f" || fail "$f was not copied to the per-user folder $mine"
done
[ -f "$mine/log.mdb" ] || fail "no log.mdb in the per-user folder $mine"

# A second start finds everything in place.
start XDG_DATA_HOME="$home/data" || fail "the second start failed (status $?)"

# A data folder that cannot be made: a clear message and status 1, never a crash.
touch "$home/file"
set +e
message=$(start XDG_DATA_HOME="$home/file/data" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -eq 1 ] || fail "an unusable data folder gave status $status: $message"
[[ $message == *"$home/file/data/tradetrainer for"*"Not a directory"* ]] || fail "unclear message: $message"

after=$(snapshot)
[ "$before" = "$after" ] || fail "the program changed files under the prefix: $(diff <(echo "$before") <(echo "$after"))"
echo "installed program keeps its files in $mine: $(cd "$mine" && ls | tr '\n' ' ')"
