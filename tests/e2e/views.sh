#!/usr/bin/env bash
# End to end: the secondary views in the real window under wine. Ctrl+X shows the help sheet,
# Ctrl+O the options; stepping the theme repaints in the new palette; capturing Ctrl+Alt+K makes it
# the hotkey (Alt+Space no longer shows the window, Ctrl+Alt+K does); a combination another program
# holds is reported and Ctrl+Alt+K stays the hotkey; the confirmation dialog asks before "Log Off", and
# Escape and "No" leave the session alone.
# Usage: views.sh WINE_RUN PREFIX KESTRUNE_EXE HOTKEY_PEER_EXE MARKER_EXE
# KESTRUNE_E2E_KEEP=DIR keeps screenshots of the views in DIR.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_session_start "$1" "$2" "$3" || exit 1
PEER=$4 MARKER=$5

keep() { [ -n "${KESTRUNE_E2E_KEEP:-}" ] && cp "$X_TMP/w.png" "$KESTRUNE_E2E_KEEP/$1" 2>/dev/null; true; }

# Never a real session command: shutdown.exe is our marker program here, which only writes its
# command line (it must not be written at all: nothing below confirms).
cp "$MARKER" "$WINEPREFIX/drive_c/windows/system32/shutdown.exe" || { echo "e2e: cannot place the marker"; exit 1; }
export WINEDLLOVERRIDES="shutdown.exe=n;mscoree,mshtml="
export KESTRUNE_MARKER="Z:${X_TMP//\//\\}\\marker.txt"

# Dark and light palettes; the window at 96 DPI, 768 x 7 rows.
BG='#1E1E2E' LIGHT_BG='#C3CFE1' BADGE='#45475A' TOGGLE_OFF='#585B70' BORDER='#585B70'
W=768 H=460
win_shot() { shot_window "$X_TMP/w.png" "$WX" "$WY" "$W" "$H"; }
painted_in() { win_shot && [ "$(pixel "$X_TMP/w.png" 5 300)" = "$1" ]; }
badge_shown() { win_shot && [ "$(count_colour "$X_TMP/w.png" "60x18+10+$(( H - 28 ))" "$BADGE")" -gt 100 ]; }
# Row 0's toggle track, off: the options view is open.
options_shown() { win_shot && [ "$(pixel "$X_TMP/w.png" 735 88)" = "$TOGGLE_OFF" ]; }
# A popup (capture or confirmation) draws a two-line border and a button in its slot-7 colour.
# The border's two lines at both sides of the popup (the selected row's colour is close to it).
PX=$(( (W - 480) / 2 )) PY=$(( (H - 192) / 2 ))
on_border() { [ "$(pixel "$X_TMP/w.png" "$1" "$2")" = "$BORDER" ]; }
popup_shown() {
  win_shot && on_border "$PX" $(( PY + 100 )) && on_border $(( PX + 1 )) $(( PY + 100 )) \
    && on_border $(( PX + 479 )) $(( PY + 100 )) && on_border $(( PX + 300 )) $(( PY + 191 ))
}
popup_gone() { ! popup_shown; }
setting() { tr -d '\r' <"$X_TMP/data/settings.dat" | grep -qx "$1"; }
hotkey_is() { setting "hotkey_mod=$1" && setting "hotkey_vk=$2"; }
visible_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
message_box() { visible_named Kestrune | grep -vx "$MAIN" | head -1; }
box_shown() { [ -n "$(message_box)" ]; }
box_gone() { [ -z "$(message_box)" ]; }
# Home, then Down n times, in one burst: the options row n (every move counts, in order).
option_row() {
  local keys=(Home) i
  for ((i = 0; i < $1; i++)); do keys+=(Down); done
  xdotool key --delay 1 "${keys[@]}"
}
stable_shot() {  # waits until two screenshots agree, then keeps it as $1
  local prev="" sum _
  for _ in $(seq 1 20); do
    sleep 0.2; win_shot; sum=$(md5sum <"$X_TMP/w.png")
    [ "$sum" = "$prev" ] && break; prev=$sum
  done
  keep "$1"
}

start_launcher || { echo "FAIL no launcher window"; echo "e2e: 1 failed"; exit 1; }
TRAY=$(first_window_named "Wine System Tray")
check "first frame painted" wait_until 30 painted_in "$BG"
xdotool windowfocus --sync "$MAIN"

# --- help and options ---------------------------------------------------------------------------
xdotool key ctrl+x
check "Ctrl+X shows the help sheet" wait_until 10 badge_shown
stable_shot help.png
xdotool key ctrl+x
xdotool key ctrl+o
check "Ctrl+O shows the options" wait_until 10 options_shown
stable_shot options.png
option_row 8
xdotool key Return
check "Enter on the theme row repaints in the light palette" wait_until 10 painted_in "$LIGHT_BG"
check "the theme is saved" setting theme=light
xdotool key shift+Return
check "Shift+Enter steps back to dark" wait_until 10 painted_in "$BG"

# --- hotkey capture: Ctrl+Alt+K ------------------------------------------------------------------
option_row 4
xdotool key Return
check "Enter on the Hotkey row opens the capture popup" wait_until 10 popup_shown
xdotool keydown ctrl keydown alt
sleep 0.5
stable_shot capture.png
xdotool key k
xdotool keyup alt keyup ctrl
check "Ctrl+Alt+K is saved as the hotkey" wait_until 10 hotkey_is 3 75
check "the popup closes" wait_until 10 popup_gone
stable_shot options-hotkey.png

xdotool key Escape   # closes the options
xdotool key Escape   # hides the window on release
check "Escape hides the window" wait_until 10 is_unmapped "$MAIN"
# A hotkey arrives while one of wine's windows has the X focus: the tray's window stands in for
# the program in front.
xdotool windowfocus --sync "$TRAY"
xdotool key alt+space
sleep 1.5
check "Alt+Space no longer shows the window" is_unmapped "$MAIN"
xdotool windowfocus --sync "$TRAY"
xdotool key ctrl+alt+k
check "Ctrl+Alt+K shows it" wait_until 10 is_viewable "$MAIN"
check "shown and painted" wait_until 10 painted_in "$BG"

# --- a combination another program holds -----------------------------------------------------------
( "$WINE_RUN" --prefix="$WINEPREFIX" "$PEER" --hold 3 0x4A 60 >"$X_TMP/peer.out" 2>&1 </dev/null & )
check "the other program holds Ctrl+Alt+J" wait_until 30 grep -q registered "$X_TMP/peer.out"
xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+o
wait_until 10 options_shown
option_row 4
xdotool key Return
check "the capture popup is open again" wait_until 10 popup_shown
# Typed at the keyboard, Ctrl+Alt+J would go to the program that holds it.
"$WINE_RUN" --prefix="$WINEPREFIX" "$PEER" --press 0x11 0x12 0x4A >/dev/null 2>&1 </dev/null
check "the taken hotkey is reported" wait_until 20 box_shown
check "the launcher stays up behind the message box" is_viewable "$MAIN"
if box_shown; then
  shot "$X_TMP/screen.png"
  [ -n "${KESTRUNE_E2E_KEEP:-}" ] && cp "$X_TMP/screen.png" "$KESTRUNE_E2E_KEEP/hotkey-taken.png"
  xdotool windowfocus --sync "$(message_box)"
  xdotool key Return
fi
check "the message box closes" wait_until 10 box_gone
check "Ctrl+Alt+K stays the saved hotkey" hotkey_is 3 75
# Ctrl+Alt+K still works: hide the window and show it with Ctrl+Alt+K.
if is_viewable "$MAIN"; then
  xdotool windowfocus --sync "$MAIN"
  xdotool key Escape   # closes the options
  xdotool key Escape   # hides
  wait_until 10 is_unmapped "$MAIN"
fi
xdotool windowfocus --sync "$TRAY"
xdotool key ctrl+alt+k
check "Ctrl+Alt+K still shows the window" wait_until 10 is_viewable "$MAIN"
check "shown and painted again" wait_until 10 painted_in "$BG"

# --- the confirmation dialog ---------------------------------------------------------------------------
xdotool windowfocus --sync "$MAIN"
xdotool type --delay 20 "sys log off"
sleep 1
xdotool key Return
check "Enter on Log Off opens the confirmation dialog" wait_until 10 popup_shown
stable_shot confirm.png
xdotool key Escape
check "Escape closes the dialog" wait_until 10 popup_gone
check "the window stays shown" is_viewable "$MAIN"
xdotool key Return
check "the dialog opens again" wait_until 10 popup_shown
xdotool key Return   # "No" is highlighted
check "Enter presses No: the window hides" wait_until 10 is_unmapped "$MAIN"
sleep 1
check "no session command ran" test ! -e "$X_TMP/marker.txt"

echo "e2e: $failures failed"
[ "$failures" = 0 ]
