#!/usr/bin/env bash
# End to end: the real kestrune.exe under wine on a private virtual X server, driven with real X
# input (xdotool) and read back from screenshots and from the files it writes.
# Usage: launcher.sh WINE_RUN PREFIX KESTRUNE_EXE [KESTRUNE_TESTS_EXE [MARKER_EXE [CLI_EXE]]]
# With the test program, its window-procedure tests (ShellWindow.*) run first on the same display.
# With the marker program, a Start Menu shortcut to it is launched from the search box; with the
# CLI as well, keys sent in one burst launch the rows they aim at.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_session_start "$1" "$2" "$3" || exit 1

fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }
# The launcher windows that are shown, but for the one named (if any).
shown_launchers() { windows_named Kestrune | grep -vx "${1:-none}" | while read -r w; do is_viewable "$w" && echo "$w"; done; }
# expect_exit N WHAT: copy N ends within 30 s with code 0.
expect_exit() {
  if wait_until 30 exited "$1"; then
    [ "$(exit_code "$1")" = 0 ] && pass "$2 ends the launcher with code 0" || fail "$2: exit code $(exit_code "$1")"
  else
    fail "$2 did not end the launcher"
  fi
}

# Dark theme colours and the window's geometry at 96 DPI, 768 x 7 rows.
BG='#1E1E2E' SELECTED='#45475A' HOVER='#313244' MATCH='#D9B130' TEXT='#CDD6F4'
W=768 H=460 LIST_TOP=62 ROW_H=52
row_centre() { echo $(( LIST_TOP + ROW_H * $1 + ROW_H / 2 )); }
# The title line of row k, as a crop geometry inside the window.
title_band() { echo "700x26+50+$(( LIST_TOP + ROW_H * $1 + 2 ))"; }

win_shot() { shot_window "$X_TMP/w.png" "$WX" "$WY" "$W" "$H"; }
painted() { win_shot && [ "$(pixel "$X_TMP/w.png" 700 $(( H - 60 )))" = "$BG" ]; }
row_selected() { win_shot && [ "$(pixel "$X_TMP/w.png" 600 "$(row_centre "$1")")" = "$SELECTED" ]; }
first_row_is_bluetooth() {
  win_shot || return 1
  local hi text next_text
  hi=$(count_colour "$X_TMP/w.png" "$(title_band 0)" "$MATCH")
  text=$(count_colour "$X_TMP/w.png" "$(title_band 0)" "$TEXT")
  next_text=$(count_colour "$X_TMP/w.png" "$(title_band 1)" "$TEXT")
  # "Bluetooth" is matched whole: highlight and no plain title text; the next row ("Bluetooth
  # devices") has plain text after its match.
  [ "$hi" -gt 40 ] && [ "$text" -lt 5 ] && [ "$next_text" -gt 20 ]
}

# --- the window procedure's own tests, which need a display ---------------------------------------
if [ -n "${4:-}" ]; then
  if KESTRUNE_REQUIRE_WINDOW=1 "$WINE_RUN" --prefix="$WINEPREFIX" "$4" --gtest_filter='ShellWindow.*:A11yWindow.*' --gtest_brief=1 \
      >"$X_TMP/unit.log" 2>&1 && ! grep -q SKIPPED "$X_TMP/unit.log"; then
    pass "window procedure tests ($(grep -o '[0-9]* tests\? from' "$X_TMP/unit.log" | head -1 | cut -d' ' -f1) tests)"
  else
    fail "window procedure tests:"; cat "$X_TMP/unit.log"
  fi
fi

# A shortcut in the user's Start Menu, made before the launcher starts so its first scan finds it;
# the marker program it starts writes its command line to $KESTRUNE_MARKER (inherited through the
# launcher).
MARKER_NAME="Kestrune Marker Probe"
if [ -n "${5:-}" ]; then
  export KESTRUNE_MARKER="Z:${X_TMP//\//\\}\\marker.txt"
  "$WINE_RUN" --prefix="$WINEPREFIX" "$5" --make-shortcut "$MARKER_NAME" >/dev/null 2>&1 \
    && pass "test shortcut made in the Start Menu" || fail "could not make the test shortcut"
  # Three more for the bursts: one query lists them all.
  BURST_NAMES=("Kestrune Burst Alpha" "Kestrune Burst Bravo" "Kestrune Burst Charlie")
  [ -n "${6:-}" ] && for name in "${BURST_NAMES[@]}"; do
    "$WINE_RUN" --prefix="$WINEPREFIX" "$5" --make-shortcut "$name" >/dev/null 2>&1 || fail "could not make $name"
  done
fi

# --- start: the window appears at the default position and paints ---------------------------------
export KESTRUNE_DIAG_FILE="Z:${X_TMP//\//\\}\\diag.txt"
t0=$(now_ms)
start_launcher || { fail "no launcher window"; exit 1; }
first=$LAUNCHED
[ "$X,$Y,$WIDTH,$HEIGHT" = "576,237,$W,$H" ] && pass "default position 576,237 and size ${W}x$H" \
  || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"
if wait_until 30 painted; then
  echo "measure: process start to first painted frame: $(( $(now_ms) - t0 )) ms (wine start included)"
  pass "first frame painted"
else
  fail "window never painted"
fi
[ -s "$X_TMP/data/settings.dat" ] && pass "options saved at start-up" || fail "no settings.dat after start-up"

# --- typing: "bluetooth" puts the Bluetooth settings page first with its match highlighted ---------
xdotool mousemove 1900 1070  # away from the rows, so nothing is hovered
xdotool windowfocus --sync "$MAIN"
xdotool type --delay 20 bluetooth
check "Bluetooth row first, highlighted" wait_until 15 first_row_is_bluetooth
cp "$X_TMP/w.png" "$X_TMP/bluetooth.png" 2>/dev/null
check "first row selected" wait_until 5 row_selected 0
row_colour_is() { win_shot && [ "$(pixel "$X_TMP/w.png" 600 "$(row_centre "$1")")" = "$2" ]; }
xdotool mousemove $(( WX + 600 )) $(( WY + $(row_centre 2) ))
check "the row under the pointer is hovered" wait_until 5 row_colour_is 2 "$HOVER"
xdotool mousemove 1900 1070
check "hover ends when the pointer leaves the window" wait_until 5 row_colour_is 2 "$BG"

# --- Down and Up move the selection ---------------------------------------------------------------
xdotool key Down
check "Down selects the second row" wait_until 5 row_selected 1
xdotool key Down
check "Down again selects the third row" wait_until 5 row_selected 2
xdotool key Up
check "Up goes back to the second row" wait_until 5 row_selected 1

# --- Escape from the plain search state hides the window when it is released ------------------------
xdotool keydown Escape
sleep 0.5
check "window stays while Escape is held" is_viewable "$MAIN"
xdotool keyup Escape
check "Escape release hides the window" wait_until 5 is_unmapped "$MAIN"
grep -q '^monitor_x=576' "$X_TMP/data/settings.dat" && grep -q '^monitor_dev=[A-Za-z0-9]' "$X_TMP/data/settings.dat" \
  && pass "hiding remembers the spot" || fail "spot not saved on hide: $(grep monitor "$X_TMP/data/settings.dat" | tr '\n' ' ')"

# --- Alt+Space shows it again ------------------------------------------------------------------------
# Wine delivers a registered hotkey while one of its windows has the X focus (there is no window
# manager here): the notification area's window stands in for the program in front.
TRAY=$(first_window_named "Wine System Tray")
[ -n "$TRAY" ] && pass "tray icon window present" || fail "no Wine System Tray window (tray icon missing)"

# --- the hotkey held: its repeats never toggle the window ----------------------------------------------
# Whether the launcher hid is read from its own hide lines: without a window manager wine sometimes
# leaves a hidden window mapped on the X screen.
hides() { local n; n=$(grep -c ' event=hide ' "$X_TMP/diag.txt" 2>/dev/null); echo "${n:-0}"; }
hides_above() { [ "$(hides)" -gt "$1" ]; }
hides_are() { [ "$(hides)" = "$1" ]; }
shown_without_hide() { is_viewable "$MAIN" && hides_are "$1"; }
# Held 1.5 s on the hidden window: shown, and still shown after the release.
before=$(hides)
[ -n "$TRAY" ] && xdotool windowfocus --sync "$TRAY"
xdotool keydown alt keydown space; sleep 1.5; xdotool keyup space keyup alt
check "the hotkey held for 1.5 s shows the window" wait_until 5 is_viewable "$MAIN"
sleep 0.5
check "and leaves it shown" shown_without_hide "$before"
xdotool windowfocus --sync "$MAIN"
xdotool keydown Escape; sleep 0.2; xdotool keyup Escape
wait_until 5 is_unmapped "$MAIN"
[ -n "$TRAY" ] && xdotool windowfocus --sync "$TRAY"
t1=$(now_ms)
xdotool key alt+space
if wait_until 10 is_viewable "$MAIN" && wait_until 10 painted; then
  echo "measure: hotkey press to painted window: $(( $(now_ms) - t1 )) ms"
  pass "Alt+Space shows the window"
else
  fail "Alt+Space did not show the window"
fi
list_empty() { [ "$(count_colour "$X_TMP/w.png" "$(title_band 0)" "$MATCH")" -lt 5 ]; }
check "shown again with an empty search" list_empty


# --- an installed app's name and Enter: it starts, history.dat records it, the window hides ----------
show_with_hotkey() {
  [ -n "$TRAY" ] && xdotool windowfocus --sync "$TRAY"
  xdotool key alt+space
  wait_until 10 is_viewable "$MAIN" && wait_until 10 painted
}
if [ -n "${5:-}" ]; then
  xdotool windowfocus --sync "$MAIN"
  # The first two words of the name: the app comes first, and Windows Search's two guidance rows
  # (it is off under wine) sit below it: plain text, nothing of the query highlighted.
  xdotool type --delay 20 "kestrune marker"
  band() { count_colour "$X_TMP/w.png" "$(title_band "$1")" "$2"; }
  app_then_guidance() {
    win_shot && [ "$(band 0 "$MATCH")" -gt 40 ] &&
      [ "$(band 1 "$MATCH")" -lt 5 ] && [ "$(band 1 "$TEXT")" -gt 20 ] &&
      [ "$(band 2 "$MATCH")" -lt 5 ] && [ "$(band 2 "$TEXT")" -gt 20 ] &&
      [ "$(band 3 "$MATCH")" -lt 5 ] && [ "$(band 3 "$TEXT")" -gt 20 ] && [ "$(band 4 "$TEXT")" -lt 5 ]
  }
  # (the fourth row is the web search that ends every list)
  check "the app is listed first, the guidance rows below it" wait_until 15 app_then_guidance
  [ -n "${KESTRUNE_E2E_KEEP:-}" ] && cp "$X_TMP/w.png" "$KESTRUNE_E2E_KEEP/app_then_guidance.png"
  xdotool key Return
  marker_written() { [ -s "$X_TMP/marker.txt" ] && iconv -f UTF-16LE -t UTF-8 "$X_TMP/marker.txt" | grep -q launched-from-shortcut; }
  check "Enter starts the shortcut's target" wait_until 30 marker_written
  check "the window hides after the launch" wait_until 10 is_unmapped "$MAIN"
  check "history.dat records the launch" wait_until 10 grep -q "$MARKER_NAME" "$X_TMP/data/history.dat"
  check "the hotkey shows the window again" show_with_hotkey
fi

# --- keys sent in one burst act on the list of what was typed ------------------------------------
# One `xdotool key` command sends a whole burst before the launcher has answered its first key, as
# a macro tool does: Enter, Tab and the moves must still act on the rows of the text typed before
# them. kestrune-cli (the same engine, Start Menu and history) names the row each burst aims at.
if [ -n "${5:-}" ] && [ -n "${6:-}" ]; then
  CLI=$6
  # row_of SUBCOMMAND QUERY K: the title of row K (from 0) the CLI lists for QUERY.
  # `apps QUERY` lists what the all-apps view's filter shows (Windows Search is off under wine).
  row_of() {
    "$WINE_RUN" --prefix="$WINEPREFIX" "$CLI" "$1" "$2" 2>/dev/null | tr -d '\r' \
      | awk -F'\t' -v k="$3" 'NR == k + 1 { print $4 }'
  }
  # The keysyms of a text, one per character.
  keysyms() { local t=$1 i c; for ((i = 0; i < ${#t}; i++)); do c=${t:i:1}; [ "$c" = " " ] && c=space; printf '%s ' "$c"; done; }
  # launches TITLE: how often history.dat says the row titled TITLE ran.
  launches() {
    tr -d '\r' <"$X_TMP/data/history.dat" 2>/dev/null | awk -v t="title=$1" '
      /^\[hist\]/ { hit = 0 } $0 == t { hit = 1 } hit && /^count=/ { n += substr($0, 7) } END { print n + 0 }'
  }
  launched_once_more() { [ "$(launches "$1")" = $(( $2 + 1 )) ]; }
  # burst WHAT EXPECTED KEY...: sends the keys in one command; EXPECTED must start and be recorded.
  burst() {
    local what=$1 want=$2; shift 2
    rm -f "$X_TMP/marker.txt"
    if [ -z "$want" ]; then fail "$what: the CLI lists no such row"; return; fi
    local before; before=$(launches "$want")
    xdotool windowfocus --sync "$MAIN"
    xdotool key --delay 1 "$@"
    check "$what: runs $want" wait_until 20 launched_once_more "$want" "$before"
    check "$what: the launch happened" wait_until 20 marker_written
    wait_until 10 is_unmapped "$MAIN"
    show_with_hotkey || fail "$what: the window did not come back"
  }
  q="kestrune burst"
  burst "type, Down, Down, Enter in one burst" "$(row_of query "$q" 2)" $(keysyms "$q") Down Down Return
  burst "type, Down, Tab, Escape, Enter in one burst" "$(row_of query "$q" 1)" $(keysyms "$q") Down Tab Escape Return
  burst "Ctrl+A, a filter, Down, Enter in one burst" "$(row_of apps "$q" 1)" ctrl+a $(keysyms "$q") Down Return
  total=0; for name in "${BURST_NAMES[@]}"; do total=$(( total + $(launches "$name") )); done
  [ "$total" = 3 ] && pass "three bursts, three launches" || fail "burst rows launched $total times"
fi

# --- a second start answered No leaves one instance and exits 0 ------------------------------------
launch; second=$LAUNCHED
box_appeared() { windows_named Kestrune | grep -vx "$MAIN" | head -1 | grep -q .; }
if wait_until 60 box_appeared; then
  BOX=$(windows_named Kestrune | grep -vx "$MAIN" | head -1)
  shot "$X_TMP/question.png"
  wait_until 10 is_viewable "$BOX"
  xdotool windowfocus --sync "$BOX"
  xdotool key n
  if wait_until 30 exited "$second"; then
    [ "$(exit_code "$second")" = 0 ] && pass "second copy exits 0 after No" || fail "second copy exit code $(exit_code "$second")"
  else
    fail "second copy did not exit after No"
  fi
  [ "$(windows_named Kestrune | wc -l)" = 1 ] && pass "one launcher window left" || fail "windows: $(windows_named Kestrune | tr '\n' ' ')"
  exited "$first" && fail "the first copy ended" || pass "the first copy keeps running"
else
  fail "no question from the second copy"
fi

# --- the hotkey held on the window in front: nothing while held, one hide once it is let go -----------
# (Last in this copy's life: after a hotkey hide, wine without a window manager may leave the window
# mapped on the X screen for a while, which would confuse the checks of what is shown.)
if ! exited "$first"; then
  # Shown and holding the X focus before the hotkey goes down; on a loaded machine the show after the
  # second copy's question can take longer than one wait, and focusing an unmapped window fails.
  in_front() { is_viewable "$MAIN" && xdotool windowfocus --sync "$MAIN" 2>/dev/null; }
  for try in 1 2 3; do in_front && break; show_with_hotkey; done
  check "shown and in front before the hotkey is held" in_front
  before=$(hides)
  xdotool keydown alt keydown space; sleep 1.5
  check "held in front, the window stays while the keys are down" hides_are "$before"
  xdotool keyup space; sleep 0.2; xdotool keyup alt
  check "letting it go hides the window" wait_until 5 hides_above "$before"
  sleep 0.5
  check "exactly once" hides_are $((before + 1))
fi

# --- the tray menu's Exit ends the process through the normal shutdown --------------------------------
if [ -n "$TRAY" ]; then
  eval "$(geometry "$TRAY")"
  before=$(xwininfo -root -children | grep -c '^ *0x')
  xdotool mousemove $(( X + 10 )) $(( Y + 10 )) click 3
  menu_open() { [ "$(xwininfo -root -children | grep -c '^ *0x')" -gt "$before" ]; }
  wait_until 10 menu_open
  # The popup menu is the newest unnamed top-level window; Exit is its last item.
  menu=$(xwininfo -root -children | grep -E '^ *0x[0-9a-f]+ \(has no name\)' | while read -r id _; do
    is_viewable "$id" && echo "$id"; done | tail -1)
  if [ -n "$menu" ]; then
    eval "$(geometry "$menu")"
    xdotool mousemove $(( X + 30 )) $(( Y + HEIGHT - 10 )) click 1
  else
    fail "tray menu did not open"
  fi
  expect_exit "$first" "tray Exit"
  grep -q '^\[set\]' "$X_TMP/data/settings.dat" && pass "settings.dat whole after exit" || fail "settings.dat damaged"
fi

# --- a start answered Yes ends the running copy and starts in its place; Alt+F4 ends it -------------
launch; third=$LAUNCHED
wait_until 90 bash -c "xdotool search --name '^Kestrune\$' >/dev/null" && THIRD=$(first_window_named Kestrune)
wait_until 30 is_viewable "${THIRD:-0}" && wait_until 10 painted || fail "third copy did not show"
launch; fourth=$LAUNCHED
box_of_fourth() { windows_named Kestrune | grep -vx "$THIRD" | head -1 | grep -q .; }
if [ -n "${THIRD:-}" ] && wait_until 60 box_of_fourth; then
  BOX=$(windows_named Kestrune | grep -vx "$THIRD" | head -1)
  wait_until 10 is_viewable "$BOX"
  xdotool windowfocus --sync "$BOX"
  xdotool key y
  if wait_until 30 exited "$third"; then
    [ "$(exit_code "$third")" = 0 ] && pass "Yes ends the running copy with code 0" || fail "ended copy exit code $(exit_code "$third")"
  else
    fail "Yes did not end the running copy"
  fi
  new_window() { shown_launchers "$THIRD" | grep -q .; }
  if wait_until 30 new_window; then
    FOURTH=$(shown_launchers "$THIRD" | head -1)
    pass "the restarted copy shows its window"
    xdotool windowfocus --sync "$FOURTH"
    xdotool key alt+F4
    expect_exit "$fourth" "Alt+F4"
  else
    fail "the restarted copy shows no window"
  fi
else
  fail "no question for the Yes start"
fi

# --- "exit" and Enter on its row ends the launcher through the normal shutdown -------------------------
launch; fifth=$LAUNCHED
fifth_window() { shown_launchers | grep -q .; }
if wait_until 90 fifth_window; then
  FIFTH=$(shown_launchers | head -1)
  WX=$(geometry "$FIFTH" | sed -n 's/^X=//p') WY=$(geometry "$FIFTH" | sed -n 's/^Y=//p')
  wait_until 10 painted
  xdotool windowfocus --sync "$FIFTH"
  xdotool type --delay 20 exit
  exit_row() { win_shot && [ "$(count_colour "$X_TMP/w.png" "$(title_band 0)" "$MATCH")" -gt 20 ]; }
  wait_until 10 exit_row
  xdotool key Return
  expect_exit "$fifth" "Enter on the exit row"
else
  fail "fifth copy shows no window"
fi

# --- two copies started at the same moment: one runs, the other asks and leaves on No ----------------
launch; sixth=$LAUNCHED
launch; seventh=$LAUNCHED
# The copy that lost asks; its question box is the named window that is not a launcher window.
question_box() {
  local w; for w in $(windows_named Kestrune); do
    is_viewable "$w" && [ "$(geometry "$w" | sed -n 's/^WIDTH=//p')" != "$W" ] && echo "$w"
  done | head -1
}
asked() { [ -n "$(question_box)" ]; }
launcher_up() { [ -n "$(shown_launchers | while read -r w; do [ "$(geometry "$w" | sed -n 's/^WIDTH=//p')" = "$W" ] && echo "$w"; done)" ]; }
if wait_until 90 asked && wait_until 60 launcher_up; then
  # The copy that won claims the foreground for its first three seconds and sits on top of the
  # question: it is hidden first (Escape), then the question is clicked (wine gives a window the
  # keyboard on a click, not on an X focus change alone) and answered.
  sleep 3.5
  WINNER=$(shown_launchers | while read -r w; do [ "$(geometry "$w" | sed -n 's/^WIDTH=//p')" = "$W" ] && echo "$w"; done | head -1)
  # (It may have hidden already, when the question took the foreground: hide on focus loss.)
  if [ -n "$WINNER" ] && is_viewable "$WINNER"; then
    timeout 5 xdotool windowfocus --sync "$WINNER"
    xdotool key Escape
    wait_until 10 is_unmapped "$WINNER"
  fi
  both_settled() { { exited "$sixth" || exited "$seventh"; } && [ -z "$(question_box)" ]; }
  BOX=$(question_box)
  BX=$(geometry "$BOX" | sed -n 's/^X=//p') BY=$(geometry "$BOX" | sed -n 's/^Y=//p')
  xdotool mousemove $(( BX + 30 )) $(( BY + 30 )) click 1
  sleep 0.3
  xdotool key n
  xdotool mousemove 1900 1070
  check "the copy that asked leaves after No" wait_until 20 both_settled
  if exited "$sixth"; then gone=$sixth; kept=$seventh; else gone=$seventh; kept=$sixth; fi
  [ "$(exit_code "$gone")" = 0 ] && pass "it exits with code 0" || fail "exit code $(exit_code "$gone")"
  sleep 1
  exited "$kept" && fail "the other copy ended too" || pass "the other copy keeps running"
  launchers() { windows_named Kestrune | while read -r w; do [ "$(geometry "$w" | sed -n 's/^WIDTH=//p')" = "$W" ] && echo "$w"; done; }
  [ "$(launchers | wc -l)" = 1 ] && pass "exactly one launcher window" || fail "launcher windows: $(launchers | tr '\n' ' ')"
  SURVIVOR=$(launchers | head -1)
  if [ -n "$SURVIVOR" ]; then
    check "the survivor is hidden" wait_until 10 is_unmapped "$SURVIVOR"
    TRAY=$(first_window_named "Wine System Tray")
    [ -n "$TRAY" ] && xdotool windowfocus --sync "$TRAY"
    xdotool key alt+space
    check "the survivor's hotkey shows it" wait_until 10 is_viewable "$SURVIVOR"
    timeout 5 xdotool windowfocus --sync "$SURVIVOR"
    xdotool key alt+F4
    expect_exit "$kept" "Alt+F4 on the survivor"
  fi
else
  fail "neither copy asked: $(shown_launchers | wc -l) launcher windows"
fi

[ -n "${KESTRUNE_E2E_KEEP:-}" ] && cp "$X_TMP"/*.png "$KESTRUNE_E2E_KEEP"/ 2>/dev/null
echo "e2e: $failures failed"
[ "$failures" = 0 ]
