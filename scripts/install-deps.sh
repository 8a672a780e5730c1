#!/usr/bin/env bash
# Installs every Debian package that the build, the tests, the benchmarks and the program need.
# Does nothing when they are all present already.
set -euo pipefail
pkgs=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev lld
  qt6-base-dev qt6-base-dev-tools libsqlite3-dev libgl-dev
  libjpeg62-turbo-dev
  fonts-wqy-microhei
  xvfb xauth x11-apps imagemagick
  libbenchmark-dev hyperfine python3-pandas
  libqcustomplot-dev libqcustomplot2.1-qt6
  fp-utils xchm
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
