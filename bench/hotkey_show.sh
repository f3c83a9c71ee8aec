#!/usr/bin/env bash
# Hotkey to painted window, measured by the launcher itself: the real kestrune.exe under wine on a
# private Xvfb with openbox, shown with Alt+Space and hidden again SHOWS times; every hide line in
# KESTRUNE_DIAG_FILE carries the last hotkey-to-painted-window time (hotkey_paint_ms), from the
# WM_HOTKEY to the end of the first frame that reached the window. Prints the median, the 90th and
# 99th percentiles and the worst. Not part of tools/test.sh.
#
# Usage: bench/hotkey_show.sh [SHOWS]   (default 500; about a second per show)
# KESTRUNE_BENCH_EXE=path measures another kestrune.exe (an older build, to compare).
set -u
main() {
cd "$(dirname "$0")/.."
root=$PWD
shows=${1:-500}
bash tools/deps.sh --soak >/dev/null
cmake --preset windows >/dev/null
cmake --build build/windows -j2 --target kestrune >/dev/null || exit 1
B="$root/build/windows"
source tests/e2e/x_session.sh
x_session_start "$root/tools/wine-run.sh" "$B/bench-hotkey-wineprefix" "$B/kestrune.exe" || exit 1
mkdir -p "$X_TMP/bin"
cp "${KESTRUNE_BENCH_EXE:-$B/kestrune.exe}" "$X_TMP/bin/kestrune.exe"
EXE="$X_TMP/bin/kestrune.exe"
# Without a window manager wine waits about 2 s for every hide; openbox answers at once.
openbox --sm-disable --config-file "$root/tests/soak/openbox-rc.xml" >"$X_TMP/openbox.log" 2>&1 &
X_PIDS+=($!)
wait_until 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window" || { echo "openbox did not start"; exit 1; }

diag="$X_TMP/diag.txt"
export KESTRUNE_DIAG_FILE="Z:${diag//\//\\}"
hides() { local n; n=$(grep -c ' event=hide ' "$diag" 2>/dev/null); echo "${n:-0}"; }
hides_above() { [ "$(hides)" -gt "$1" ]; }
start_launcher || { echo "no launcher window"; exit 1; }
wait_until 30 grep -q ' event=start ' "$diag" || { echo "no first paint"; exit 1; }
TRAY=$(windows_named "Wine System Tray" | while read -r w; do is_viewable "$w" && echo "$w"; done | head -1)
[ -n "$TRAY" ] || { echo "no Wine System Tray window"; exit 1; }
xdotool key alt+space
wait_until 10 is_unmapped "$MAIN" || { echo "the first hide did not happen"; exit 1; }
base=$(hides)
missed=0
for (( i = 0; i < shows; i++ )); do
  before=$(hides)
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$TRAY" ] || xdotool windowfocus --sync "$TRAY" 2>/dev/null
  xdotool key alt+space
  wait_until 5 is_viewable "$MAIN" || { missed=$((missed + 1)); continue; }
  sleep 0.1
  xdotool key alt+space
  wait_until 5 is_unmapped "$MAIN" || { xdotool windowfocus --sync "$MAIN"; xdotool key Escape; wait_until 5 is_unmapped "$MAIN"; }
  wait_until 5 hides_above "$before" || missed=$((missed + 1))
done
grep ' event=hide ' "$diag" | tail -n +"$((base + 1))" | grep -o 'hotkey_paint_ms=[0-9.]*' | cut -d= -f2 | sort -n >"$X_TMP/ms.txt"
n=$(wc -l <"$X_TMP/ms.txt")
[ "$n" -gt 0 ] || { echo "no measurements"; exit 1; }
pick() { sed -n "$(( ($1 * n + 99) / 100 ))p" "$X_TMP/ms.txt"; }
echo "hotkey to painted window over $n shows ($missed missed): median $(pick 50) ms, p90 $(pick 90) ms, p99 $(pick 99) ms, worst $(tail -1 "$X_TMP/ms.txt") ms"
}
main "$@"
