#!/usr/bin/env bash
# Soak: drives the real kestrune.exe under wine for CYCLES show/hide cycles on a private Xvfb with
# a light window manager, then judges the counters the launcher wrote about itself (see judge.py).
# Not part of tools/test.sh: a full run takes most of an hour.
#
# Usage: tests/soak/run.sh [CYCLES] [RESTARTS]   (defaults: 2000 cycles, 5 timed restarts)
# Results (the launcher's diagnostics lines, outside timings, the verdict) go to build/windows/soak/.
#
# Every cycle: the hotkey shows the window; one of these runs on it, in turn:
#   a query from a varied list (apps, settings, files from the Everything peer, kill, gen, sys),
#     the selection moves, and every other time the context menu opens (Tab) and closes (Escape);
#   a folder path is typed (the folder becomes the scope), a subfolder dived into, searched in and
#     left again (Escape);
#   a view is opened (Ctrl+R, Ctrl+A, Ctrl+T, Ctrl+O, Ctrl+X), walked and closed;
#   every 25th cycle the marker program is launched from its Start Menu shortcut (the window hides
#     after the launch);
# then the hotkey hides it. After the cycles the launcher is ended through its exit row, and started
# RESTARTS more times to time start to first paint.
set -u
# The whole script is one function, read before it runs: editing the file during a run is harmless.
main() {
cd "$(dirname "$0")/../.."
root=$PWD
cycles=${1:-2000}
restarts=${2:-5}
out="${KESTRUNE_SOAK_OUT:-$root/build/windows/soak}"

bash tools/deps.sh --soak
cmake --preset windows >/dev/null
cmake --build build/windows -j2 --target kestrune kestrune-cli everything-peer kestrune_marker >/dev/null || exit 1
B="$root/build/windows"
source tests/e2e/x_session.sh
x_session_start "$root/tools/wine-run.sh" "$B/soak-wineprefix" "$B/kestrune.exe" || exit 1
# Copies of the programs: a rebuild during the run does not touch what runs.
mkdir -p "$X_TMP/bin"
cp "$B/kestrune.exe" "$B/tools/everything-peer/everything-peer.exe" "$B/tests/kestrune_marker.exe" "$X_TMP/bin/"
EXE="$X_TMP/bin/kestrune.exe" PEER="$X_TMP/bin/everything-peer.exe" MARKER="$X_TMP/bin/kestrune_marker.exe"
# Without a window manager wine waits about 2 s for every hide (for a WM_STATE change nobody
# makes); openbox answers at once, and it gives the shown launcher the keyboard as Windows does.
openbox --sm-disable --config-file "$root/tests/soak/openbox-rc.xml" >"$X_TMP/openbox.log" 2>&1 &
X_PIDS+=($!)
wait_until 10 bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window" || { echo "openbox did not start"; exit 1; }

rm -rf "$out"; mkdir -p "$out"
winpath() { echo "Z:${1//\//\\}"; }
run() { "$WINE_RUN" --prefix="$WINEPREFIX" "$@"; }
log() { echo "[$(date -u +%H:%M:%S)] $*" | tee -a "$out/run.log"; }

# --- fixtures: files the Everything peer lists (with pictures, so icons come from GDI+ too), a folder
# tree to dive into, a Start Menu shortcut to the marker program -----------------------------------
F="$X_TMP/files"
mkdir -p "$F/soakdir/inner/deeper" "$F/soakdir/other"
for i in $(seq 1 40); do echo "soak $i" >"$F/soakfile_$i.txt"; echo "r $i" >"$F/report_$i.csv"; done
for i in $(seq 1 12); do convert -size 32x32 "xc:#$(printf '%02x%02x%02x' $((i * 20)) 90 160)" "$F/photo_$i.png"; done
for i in $(seq 1 10); do echo "n" >"$F/soakdir/inner/notes_$i.txt"; echo "d" >"$F/soakdir/inner/deeper/file_$i.log"; done
{
  for f in "$F"/*.txt "$F"/*.csv "$F"/*.png; do
    printf '%s\t%s\t%s\t%s\n' "$(winpath "$f")" "$(stat -c %s "$f")" 133000000000000001 0x20
  done
  printf '%s\t%s\t%s\t%s\n' "$(winpath "$F/soakdir")" 0 133000000000000002 0x10
} >"$X_TMP/listing.txt"
run "$PEER" --listing "$(winpath "$X_TMP/listing.txt")" --log "$(winpath "$X_TMP/peer.log")" --lifetime 86400000 \
  >/dev/null 2>&1 &
wait_until 30 grep -q ready "$X_TMP/peer.log" || { echo "the Everything peer did not start"; exit 1; }
printf '[set]\r\nindexer=everything\r\n' >"$X_TMP/data/settings.dat"
MARKER_NAME="Kestrune Soak Marker"
run "$MARKER" --make-shortcut "$MARKER_NAME" >/dev/null 2>&1 || { echo "no marker shortcut"; exit 1; }
export KESTRUNE_MARKER; KESTRUNE_MARKER=$(winpath "$X_TMP/marker.txt")
SCOPE=$(winpath "$F/soakdir")

queries=("bluetooth" "display" "kestrune soak marker" "soakfile" "kill" "sound" "gen" "report_2" "mouse"
         "photo" "notepad" "gen 24" "power" "sys" "kill expl" "network" "soakfile_3" "regedit" "gen pin"
         "privacy" "uninstall" "soak" "wordpad" "taskbar")
views=(ctrl+r ctrl+a ctrl+t ctrl+o ctrl+x)

export KESTRUNE_DIAG_FILE; KESTRUNE_DIAG_FILE=$(winpath "$out/diag.txt")
hides() { cat "$out/diag.txt" 2>/dev/null | grep -c ' event=hide '; }
hides_above() { [ "$(hides)" -gt "$1" ]; }
start_launcher || { echo "no launcher window"; exit 1; }
first=$LAUNCHED
wait_until 30 grep -q ' event=start ' "$out/diag.txt" || { echo "no first paint"; exit 1; }
# The notification area's window is the wine window that holds the keyboard while the launcher is
# hidden (wine sees a hotkey only while one of its windows has the X focus).
TRAY=$(windows_named "Wine System Tray" | while read -r w; do is_viewable "$w" && echo "$w"; done | head -1)
[ -n "$TRAY" ] || { echo "no Wine System Tray window"; exit 1; }
# The start-up show: hide it, so every cycle starts hidden.
xdotool key alt+space
wait_until 10 is_unmapped "$MAIN" || { echo "the first hide did not happen"; exit 1; }

problems=0
problem() { problems=$((problems + 1)); log "cycle $i: $*"; }
focus_wine() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$TRAY" ] || xdotool windowfocus --sync "$TRAY" 2>/dev/null; }
show() {
  focus_wine
  local t0; t0=$(now_ms)
  xdotool key alt+space
  if wait_until 5 is_viewable "$MAIN"; then echo $(( $(now_ms) - t0 )) >>"$out/show_ms.txt"; return 0; fi
  return 1
}
hide() {
  local before=$1
  is_viewable "$MAIN" && xdotool key alt+space
  if ! wait_until 5 is_unmapped "$MAIN"; then
    problem "the hotkey did not hide the window (focus on $(xdotool getwindowfocus getwindowname 2>&1 | tr '\n' ' '))"
    xdotool windowfocus --sync "$MAIN"
    xdotool key alt+space
    wait_until 5 is_unmapped "$MAIN" || { problem "still shown"; return 0; }
  fi
  wait_until 5 hides_above "$before" || problem "no hide line ($(hides) hides, $before before; viewable $(is_viewable "$MAIN" && echo yes || echo no); last: $(tail -1 "$out/diag.txt" | grep -o 'event=[a-z]* uptime_ms=[0-9]*\|shows=[0-9]* painted=[0-9]*' | tr '\n' ' '))"
}

log "soak: $cycles cycles"
launches=0
t_start=$(now_ms)
for (( i = 0; i < cycles; i++ )); do
  before=$(hides)
  echo "$(now_ms) cycle $i show" >>"$out/trace.txt"
  if ! show; then
    problem "the hotkey did not show the window"
    xdotool windowfocus --sync "$TRAY"; show || { problem "still not shown"; continue; }
  fi
  q=${queries[i % ${#queries[@]}]}
  if (( i % 25 == 24 )); then
    xdotool type --delay 6 "$MARKER_NAME"
    sleep 0.3
    xdotool key Return
    launches=$((launches + 1))
    wait_until 10 is_unmapped "$MAIN" || problem "the window stayed after the launch"
    wait_until 5 hides_above "$before" || problem "no hide line after the launch"
  else
    case $(( i % 10 )) in
      4)  # dive into a folder and leave it
        xdotool type --delay 6 "$SCOPE\\"
        sleep 0.2
        xdotool type --delay 6 "inner\\"
        sleep 0.2
        xdotool type --delay 6 "not"
        sleep 0.25
        xdotool key --delay 30 Down Up BackSpace BackSpace BackSpace Escape Escape ;;
      9)  # a view
        xdotool key "${views[(i / 10) % ${#views[@]}]}"
        sleep 0.25
        xdotool key --delay 30 Down Down Down Up Escape ;;
      *)
        xdotool type --delay 6 "$q"
        sleep 0.25
        xdotool key --delay 30 Down Down Up
        if (( i % 2 )); then
          xdotool key Tab
          sleep 0.15
          xdotool key --delay 30 Down Escape
        fi ;;
    esac
    sleep 0.05
    hide "$before"
  fi
  if exited "$first"; then problem "the launcher ended (code $(exit_code "$first"))"; break; fi
  if (( (i + 1) % 100 == 0 )); then
    log "$((i + 1)) cycles, $(( ($(now_ms) - t_start) / (i + 1) )) ms a cycle, $(tail -1 "$out/diag.txt" | tr ' ' '\n' | grep -E '^(working_set|arena_used|icons_cached|gdi_held)=' | tr '\n' ' ')"
  fi
done
elapsed=$(( $(now_ms) - t_start ))
alive=no
exited "$first" || { xdotool search --name '^Kestrune$' >/dev/null && alive=yes; }
log "cycles done in $((elapsed / 1000)) s ($((elapsed / cycles)) ms a cycle); launches $launches; problems $problems; alive $alive"
history_count() { tr -d '\r' <"$X_TMP/data/history.dat" | awk -F= -v n="$MARKER_NAME" '$1 == "title" { t = $2 } $1 == "count" && t == n { print $2 }' | tail -1; }
log "history.dat counts the marker $(history_count) times"

# --- the exit row ends it; then timed restarts --------------------------------------------------------
end_launcher() {  # N: the launch number to wait for
  show || return 1
  xdotool type --delay 6 exit
  sleep 0.3
  xdotool key Return
  wait_until 30 exited "$1" && [ "$(exit_code "$1")" = 0 ]
}
if [ "$alive" = yes ]; then
  end_launcher "$first" && log "the exit row ended the launcher with code 0" || { log "the launcher did not end cleanly"; problems=$((problems + 1)); }
fi
for (( r = 1; r <= restarts; r++ )); do
  KESTRUNE_DIAG_FILE=$(winpath "$out/restart-$r.txt")
  t0=$(now_ms)
  launch; n=$LAUNCHED
  if wait_until 60 grep -q ' event=start ' "$out/restart-$r.txt"; then
    echo $(( $(now_ms) - t0 )) >>"$out/restart_ms.txt"
  else
    log "restart $r: no first paint"; problems=$((problems + 1))
  fi
  MAIN=$(first_window_named Kestrune)
  wait_until 10 is_viewable "$MAIN"
  # The start-up show has the keyboard: the exit row ends it.
  xdotool windowfocus --sync "$MAIN"
  xdotool type --delay 6 exit
  sleep 0.3
  xdotool key Return
  wait_until 30 exited "$n" && [ "$(exit_code "$n")" = 0 ] || { log "restart $r did not end cleanly"; problems=$((problems + 1)); }
done

python3 "$root/tests/soak/judge.py" "$out" --cycles "$cycles" --problems "$problems" --alive "$alive" \
  --elapsed-ms "$elapsed" --exe "$EXE" | tee "$out/verdict.txt"
return "${PIPESTATUS[0]}"
}
main "$@"
exit
