#!/usr/bin/env bash
# End to end: the kill and password tools in the real launcher window. Two copies of the marker
# program under a unique name show windows; their rows carry the windows' titles (read back
# through kestrune-cli, which builds the same rows), "kill PID" and Enter ends only that copy, and
# "kill NAME" and Enter ends the other. Then "gen 18" and Enter puts a password on the clipboard with
# the formats that keep it out of clipboard history and cloud sync. The processes contract runs
# here too, where a window can be shown.
# Usage: tools.sh WINE_RUN PREFIX KESTRUNE_EXE MARKER_EXE KESTRUNE_TESTS_EXE KESTRUNE_CLI_EXE
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_session_start "$1" "$2" "$3" || exit 1
MARKER_EXE=$4 TESTS=$5 CLI=$6

fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }
run() { "$WINE_RUN" --prefix="$WINEPREFIX" "$@"; }
win_path() { local p="Z:${1//\//\\}"; echo "$p"; }

BG='#1E1E2E' MATCH='#D9B130'
W=768 H=460 LIST_TOP=62 ROW_H=52
title_band() { echo "700x26+50+$(( LIST_TOP + ROW_H * $1 + 2 ))"; }
win_shot() { shot_window "$X_TMP/w.png" "$WX" "$WY" "$W" "$H"; }
painted() { win_shot && [ "$(pixel "$X_TMP/w.png" 700 $(( H - 60 )))" = "$BG" ]; }
first_row_matched() { win_shot && [ "$(count_colour "$X_TMP/w.png" "$(title_band 0)" "$MATCH")" -gt 40 ]; }
list_empty() { win_shot && [ "$(count_colour "$X_TMP/w.png" "$(title_band 0)" "$MATCH")" -lt 5 ]; }
# The hotkey reaches wine while one of its windows has the X focus: the tray's window stands in for
# the program in front (there is no window manager here).
show_with_hotkey() {
  local tray; tray=$(first_window_named "Wine System Tray")
  [ -n "$tray" ] && xdotool windowfocus --sync "$tray"
  xdotool key alt+space
  wait_until 10 is_viewable "$MAIN" && wait_until 10 painted && xdotool windowfocus --sync "$MAIN"
}

# --- two windowed processes of our own under a name nothing else has ------------------------------
# Letters only: a process id typed after "kill" must not match the name too.
NAME="kmark$(tr -dc 'a-z' </dev/urandom | head -c 10)"
cp "$MARKER_EXE" "$X_TMP/$NAME.exe"
for peer in A B; do
  ( run "$X_TMP/$NAME.exe" --window "Kestrune peer $peer" 120 >/dev/null 2>&1 </dev/null
    echo $? >"$X_TMP/exit.$peer" ) &
done
peer_ended() { [ -s "$X_TMP/exit.$1" ]; }
wait_until 30 bash -c "xdotool search --name '^Kestrune peer B\$' >/dev/null && xdotool search --name '^Kestrune peer A\$' >/dev/null" \
  || fail "the peers' windows never showed"

# --- the processes contract, with a display -------------------------------------------------------
if run "$TESTS" --gtest_filter='Backends/ProcessesContract.*' --gtest_brief=1 >"$X_TMP/unit.log" 2>&1 &&
   ! grep -q SKIPPED "$X_TMP/unit.log"; then
  pass "processes contract with windows"
else
  fail "processes contract:"; cat "$X_TMP/unit.log"
fi

# --- the rows name the windows; each copy's id -----------------------------------------------------
rows=$(run "$CLI" query "kill $NAME" | tr -d '\r')
pid_of() { grep -F "Kill $NAME.exe · Kestrune peer $1" <<<"$rows" | cut -f5 | sed -n 's/^PID \([0-9]*\) - .*/\1/p'; }
PID_A=$(pid_of A) PID_B=$(pid_of B)
check "a group row and one row per copy" test "$(grep -c . <<<"$rows")" = 3
check "each row carries its window's title" test -n "$PID_A" -a -n "$PID_B"
[ "$failures" = 0 ] || printf '%s\n' "$rows"

# --- "kill PID" ends that copy only; "kill NAME" ends the other ------------------------------------
start_launcher || { fail "no launcher window"; echo "e2e: $failures failed"; exit 1; }
wait_until 30 painted || fail "window never painted"

xdotool windowfocus --sync "$MAIN"
xdotool type --delay 20 "kill ${PID_A:-0}"
sleep 1
xdotool key Return
check "Enter on \"kill PID\" ends that copy" wait_until 20 peer_ended A
check "the other copy runs on" bash -c "sleep 1; ! test -s '$X_TMP/exit.B'"
check "the window hides after the end" wait_until 10 is_unmapped "$MAIN"

check "the hotkey shows the window again" show_with_hotkey
xdotool type --delay 20 "kill $NAME"
check "the remaining copy is listed first, its name matched" wait_until 20 first_row_matched
[ -n "${KESTRUNE_E2E_KEEP:-}" ] && { win_shot; cp "$X_TMP/w.png" "$KESTRUNE_E2E_KEEP/tools-kill-name.png"; }
xdotool key Return
check "Enter ends it" wait_until 20 peer_ended B

# --- a password goes on the clipboard kept out of history and cloud sync -----------------------------
wait_until 10 is_unmapped "$MAIN"
check "the hotkey shows the window again" show_with_hotkey
check "shown again with an empty search" list_empty
xdotool type --delay 20 "gen 18"
sleep 1
[ -n "${KESTRUNE_E2E_KEEP:-}" ] && { win_shot; cp "$X_TMP/w.png" "$KESTRUNE_E2E_KEEP/tools-gen.png"; }
xdotool key Return
sleep 1
run "$MARKER_EXE" --save-clipboard "$(win_path "$X_TMP/clip.txt")" >/dev/null 2>&1
run "$MARKER_EXE" --clipboard-formats "$(win_path "$X_TMP/formats.txt")" >/dev/null 2>&1
password=$(iconv -f UTF-16LE -t UTF-8 "$X_TMP/clip.txt" 2>/dev/null)
check "Enter copies the password" grep -qE '^[a-zA-Z0-9]{6}(-[a-zA-Z0-9]{6}){2}$' <<<"$password"
check "formats that keep it out of clipboard history and cloud sync" diff <(tr -d '\r' <"$X_TMP/formats.txt") - <<'EOF'
ExcludeClipboardContentFromMonitorProcessing=0
CanIncludeInClipboardHistory=0
CanUploadToCloudClipboard=0
EOF

echo "e2e: $failures failed"
[ "$failures" = 0 ]
