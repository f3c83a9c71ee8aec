#!/usr/bin/env bash
# Takes the README's pictures with tools/screenshot.sh: the main view with icons, the context menu,
# a folder scope with its breadcrumbs, the options view, the help sheet, a kill list and the window
# switcher, each in the dark and the light theme. Usage: tools/readme_shots.sh [OUT_DIR]   (default docs/)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs}
mkdir -p "$out"
data=$(mktemp -d /tmp/kestrune-shots.XXXXXX)
trap 'rm -rf "$data"' EXIT

# Pins of folders, files and our own executables (wine's stand-in programs carry no icons of their
# own), so the rows show real icons.
exe_dir=$(cd build/windows && pwd)
pins() {
  printf '\xef\xbb\xbf# Kestrune data v1\r\n'
  local p
  for p in 'C:\\windows' 'C:\\windows\\system32' 'C:\\windows\\win.ini' \
           "Z:${exe_dir//\//\\\\}\\\\kestrune.exe" "Z:${exe_dir//\//\\\\}\\\\kestrune-cli.exe"; do
    printf '\r\n[pin]\r\npath=%s\r\nact=1\r\n' "$p"
  done
}

for theme in dark light; do
  rm -f "$data"/*
  pins >"$data/quick_access.dat"
  printf '\xef\xbb\xbf# Kestrune data v1\r\n\r\n[set]\r\ntheme=%s\r\n' "$theme" >"$data/settings.dat"
  # take NAME QUERY [KEY...]: screenshot.sh takes the query, then the output, then the keys.
  take() {
    local name=$1 query=$2; shift 2
    SCREENSHOT_DATA="$data" bash tools/screenshot.sh "$query" "$out/$name-$theme.png" "$@" | sed 's/^/  /'
  }
  take main "win"
  take menu "kestrune.exe" Tab
  take scope 'C:\windows\system32\dr'
  take options "" ctrl+o
  take help "" ctrl+x
  take kill "kill "
  # Three programs' windows for the switcher (copies of the marker under names of their own).
  export SCREENSHOT_SETUP='for p in notes mail code; do cp build/windows/tests/kestrune_marker.exe "$X_TMP/$p.exe"; done
    (run "$X_TMP/notes.exe" --window "Quarterly report - Notes" 60 >/dev/null 2>&1 &)
    (run "$X_TMP/mail.exe" --window "Inbox (3) - Mail" 60 >/dev/null 2>&1 &)
    (run "$X_TMP/code.exe" --window "main.cpp - Code" 60 >/dev/null 2>&1 &)
    wait_until 30 bash -c "xdotool search --name \"main.cpp - Code\" >/dev/null"'
  take switch "switch "
  unset SCREENSHOT_SETUP
done
