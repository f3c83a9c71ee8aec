#!/usr/bin/env bash
# End to end: the window switcher in the real launcher window. A peer (the marker's --window-set)
# shows, minimised, a window a switcher should offer beside hidden, tool, owned and untitled ones.
# kestrune-cli lists only the offered ones; in the launcher its title finds it, and Enter brings it
# to the front restored (the peer logs its own state); Tab and "Close window" close it. The
# capability's own tests run here too, where windows can be shown.
# Usage: switcher.sh WINE_RUN PREFIX KESTRUNE_EXE MARKER_EXE KESTRUNE_TESTS_EXE KESTRUNE_CLI_EXE
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_session_start "$1" "$2" "$3" || exit 1
MARKER_EXE=$4 TESTS=$5 CLI=$6

fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }
run() { "$WINE_RUN" --prefix="$WINEPREFIX" "$@"; }
win_path() { local p="Z:${1//\//\\}"; echo "$p"; }

BG='#1E1E2E'
W=768 H=460
win_shot() { shot_window "$X_TMP/w.png" "$WX" "$WY" "$W" "$H"; }
painted() { win_shot && [ "$(pixel "$X_TMP/w.png" 700 $(( H - 60 )))" = "$BG" ]; }
show_with_hotkey() {
  local tray; tray=$(first_window_named "Wine System Tray")
  [ -n "$tray" ] && xdotool windowfocus --sync "$tray"
  xdotool key alt+space
  wait_until 10 is_viewable "$MAIN" && wait_until 10 painted && xdotool windowfocus --sync "$MAIN"
}

# --- the capability with a display -----------------------------------------------------------------
if run "$TESTS" --gtest_filter='DesktopWindowsWin32.*' --gtest_brief=1 >"$X_TMP/unit.log" 2>&1 &&
   ! grep -q SKIPPED "$X_TMP/unit.log"; then
  pass "desktop windows: listed, switched to, restored and closed"
else
  fail "desktop windows capability:"; cat "$X_TMP/unit.log"
fi

# --- a peer with a window under a title nothing else has -------------------------------------------
WORD="kpeer$(tr -dc 'a-z' </dev/urandom | head -c 8)"
TITLE="Quarterly notes $WORD"
LOG=$X_TMP/peer.log
( run "$MARKER_EXE" --window-set "$TITLE" "$(win_path "$LOG")" 120 minimised >/dev/null 2>&1 </dev/null
  echo $? >"$X_TMP/exit.peer" ) &
last_state() { tr -d '\r' <"$LOG" 2>/dev/null | tail -1; }
state_is() { [ "$(last_state)" = "$1" ]; }
wait_until 30 test -s "$LOG" || fail "the peer's window never showed"

# --- kestrune-cli: only the windows a switcher offers ----------------------------------------------
rows=$(run "$CLI" query "switch $WORD" | tr -d '\r')
check "the page lists the window and the task bar tool window only" \
  test "$(cut -f4 <<<"$rows" | sort | tr '\n' '|')" = "$TITLE|$TITLE (task bar)|"
check "each row names the peer's executable" test "$(cut -f5 <<<"$rows" | grep -c 'kestrune_marker\.exe$')" = 2
merged=$(run "$CLI" query "$TITLE" | tr -d '\r')
check "the merged search finds it by title" bash -c "head -1 <<<'$merged' | cut -f3,4 | grep -qxF 'N	$TITLE'"
[ "$failures" = 0 ] || printf '%s\n---\n%s\n' "$rows" "$merged"

# --- the launcher: typed title, Enter, the peer comes to the front restored ------------------------
start_launcher || { fail "no launcher window"; echo "e2e: $failures failed"; exit 1; }
wait_until 30 painted || fail "window never painted"
xdotool windowfocus --sync "$MAIN"
check "the peer starts behind, minimised" state_is "back iconic"
xdotool type --delay 20 "$TITLE"
sleep 1
[ -n "${KESTRUNE_E2E_KEEP:-}" ] && { win_shot; cp "$X_TMP/w.png" "$KESTRUNE_E2E_KEEP/switcher.png"; }
xdotool key Return
check "Enter brings the window to the front, restored" wait_until 20 state_is "front normal"
check "the launcher hides" wait_until 10 is_unmapped "$MAIN"

# --- Tab, "Close window": the program is asked to close and does -----------------------------------
check "the hotkey shows the window again" show_with_hotkey
xdotool type --delay 20 "switch $WORD"
sleep 1
xdotool key Tab
sleep 0.5
xdotool key Down
sleep 0.3
xdotool key Return
check "Close window closes it" wait_until 20 grep -q closed "$LOG"
check "and the peer exits" wait_until 20 test -s "$X_TMP/exit.peer"

echo "e2e: $failures failed"
[ "$failures" = 0 ]
