#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, when they are missing.
# Usage: deps.sh [--soak | package...]   (default: everything the test command needs)
set -eu
want=("$@")
# --soak: what tests/soak/run.sh needs besides the Windows build (openbox makes hides fast).
if [ "${1:-}" = "--soak" ]; then
  want=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth xdotool x11-utils imagemagick python3
        openbox)
fi
if [ ${#want[@]} -eq 0 ]; then
  want=(cmake ninja-build g++ clang libgtest-dev libbenchmark-dev googletest
        g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth xdotool imagemagick fzf
        libfuzzer-14-dev libclang-rt-14-dev ccache)
fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" >/dev/null
