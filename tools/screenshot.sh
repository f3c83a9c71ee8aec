#!/usr/bin/env bash
# Runs the real launcher under wine on a private virtual X server, types a query and saves a PNG of
# the window.  Usage: tools/screenshot.sh [QUERY] [OUT.png] [KEY...]   (defaults: "bluetooth",
# /tmp/kestrune-screenshot.png). Each KEY (an xdotool key name such as Tab or Down) is pressed after the query.
# SCREENSHOT_DATA=DIR copies the files of DIR into the launcher's data folder first (pins, history).
# SCREENSHOT_SETUP=COMMANDS runs in the session before the launcher starts (programs whose windows
# the picture lists; `run PROGRAM ARGS...` starts one under wine).
set -euo pipefail
cd "$(dirname "$0")/.."
query=${1-bluetooth}  # an empty query is allowed (a view opened by its key)
out=${2:-/tmp/kestrune-screenshot.png}
keys=("${@:3}")
bash tools/deps.sh cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth xdotool imagemagick
cmake --preset windows >/dev/null
cmake --build build/windows --target kestrune >/dev/null
source tests/e2e/x_session.sh
x_session_start "$PWD/tools/wine-run.sh" "$PWD/build/windows/screenshot-wineprefix" "$PWD/build/windows/kestrune.exe"
if [ -n "${SCREENSHOT_DATA:-}" ]; then cp "$SCREENSHOT_DATA"/* "$X_TMP/data/"; fi
run() { "$WINE_RUN" --prefix="$WINEPREFIX" "$@"; }
if [ -n "${SCREENSHOT_SETUP:-}" ]; then eval "$SCREENSHOT_SETUP"; fi
start_launcher || { echo "no launcher window" >&2; exit 1; }
win=$MAIN
xdotool mousemove 1900 1070
xdotool windowfocus --sync "$win"
[ -z "$query" ] || xdotool type --delay 20 "$query"
for k in "${keys[@]}"; do
  sleep 0.5
  xdotool key "$k"
done
# The results arrive from the search workers: wait until two screenshots in a row agree.
prev=""
for _ in $(seq 1 50); do
  sleep 0.2
  shot_window "$X_TMP/s.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
  sum=$(md5sum <"$X_TMP/s.png")
  [ "$sum" = "$prev" ] && break
  prev=$sum
done
mkdir -p "$(dirname "$out")"
# A small palette PNG keeps the file light.
convert "$X_TMP/s.png" -strip -dither None -colors 64 "PNG8:$out"
echo "saved $out ($(stat -c %s "$out") bytes)"
