#!/usr/bin/env bash
# Windows Search end to end under wine: the client in kestrune-cli and in the real launcher against
# tools/wsearch-peer, our stand-in for the Windows Search OLE DB provider (an in-process COM server
# registered under the collator's CLSID), which answers the SQL it is sent from a listing file,
# records every statement, and can fail at each step, answer slowly, or return NULL and over-long
# columns. A test service named WSearch (the marker program) plays the indexing service's state.
# Usage: windows_search.sh WINE_RUN PREFIX KESTRUNE_EXE CLI_EXE PEER_DLL MARKER_EXE
# KESTRUNE_E2E_KEEP=DIR keeps screenshots of the window in DIR.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/x_session.sh"
x_session_start "$1" "$2" "$3" || exit 1
CLI=$4 PEER_DLL=$5 MARKER=$6

winpath() { echo "Z:${1//\//\\}"; }
run() { "$WINE_RUN" --prefix="$WINEPREFIX" "$@"; }
WSP="$X_TMP/wspeer"
mkdir -p "$WSP"
export KESTRUNE_WSPEER_DIR
KESTRUNE_WSPEER_DIR=$(winpath "$WSP")
LOG="$WSP/log.txt"
mode() { printf '%s\n' "$@" >"$WSP/mode.new"; mv "$WSP/mode.new" "$WSP/mode.txt"; }
mode ""

# --- the peer registered as the collator data source, the WSearch service ---------------------------
# Wine's COM reads only HKLM\Software\Classes (a per-user registration under HKCU is not found), so
# the peer registers itself there in this prefix.
CLSID='{9E175B8B-F52A-11D8-B9A5-505054503030}'
run regsvr32 /s "$(winpath "$PEER_DLL")" >/dev/null 2>&1
check "the peer is registered under the collator's CLSID" \
  bash -c "'$WINE_RUN' --prefix='$WINEPREFIX' reg query 'HKLM\\Software\\Classes\\CLSID\\$CLSID\\InprocServer32' 2>/dev/null | grep -qi wsearch_peer.dll"
# The service is made afresh in each run (the prefix outlives the run's files).
service_state() { run sc query WSearch 2>/dev/null | tr -d '\r' | grep -q "STATE *: *$1"; }
service_start() { run sc start WSearch >/dev/null 2>&1; wait_until 15 service_state 4; }
service_stop() { run sc stop WSearch >/dev/null 2>&1; wait_until 15 service_state 1; }
service_state 4 && service_stop
run sc delete WSearch >/dev/null 2>&1
cp "$MARKER" "$X_TMP/wsearch_service.exe"
run sc create WSearch binPath= "$(winpath "$X_TMP/wsearch_service.exe") --service WSearch" >/dev/null 2>&1

# --- fixtures: the index (listing.txt) and real files for the rows the launcher opens -----------------
F="$X_TMP/files"
mkdir -p "$F/wsfolder/deep"
cp "$MARKER" "$F/wsprobe_fixture.exe"
for n in a b; do cp "$MARKER" "$F/wsfast_$n.exe"; done
: >"$F/wsfolder/wsf_one.txt"
: >"$F/wsfolder/wsf_two.txt"
export KESTRUNE_MARKER
KESTRUNE_MARKER=$(winpath "$X_TMP/marker.txt")
# The fixture folder is drive W: (a short path to type, and a scope whose parents are not /tmp,
# which a scoped search would otherwise walk while the path is typed).
ln -sfn "$F" "$WINEPREFIX/dosdevices/w:"
wineserver -w
WF='W:'

long="wsodd_$(printf 'x%.0s' $(seq 600))"
{
  printf '%s\n' "$WF\\wsprobe_fixture.exe" "$WF\\wsfast_a.exe" "$WF\\wsfast_b.exe"
  printf '%s\tfolder\n' "$WF\\wsfolder"
  printf '%s\n' "$WF\\wsfolder\\wsf_one.txt" "$WF\\wsfolder\\wsf_two.txt" "$WF\\wsfolder\\deep\\wsf_indexed_only.txt"
  # Columns that do not come back whole: NULL, cut (600 units) or not convertible. Skipped.
  printf '%s\tnull-name\n' "$WF\\wsodd_nullname.txt"
  printf '%s\tnull-folder\n' "$WF\\wsodd_nullfolder.txt"
  printf '%s\tcant-convert\n' "$WF\\wsodd_unreadable.txt"
  printf '%s\n' "$WF\\$long" "$WF\\wsodd_whole.txt"
  for i in $(seq -w 1 2100); do printf '%s\n' "$WF\\bulk\\wsbulk_$i.txt"; done
} >"$WSP/listing.txt"

q() { run "$CLI" query "$@" 2>&1 | tr -d '\r'; }
statements() { grep -c '^statement ' "$LOG" 2>/dev/null || echo 0; }
# The row lines (score kind tag title subtitle path target) tagged T whose title is N.
row_of() { awk -F'\t' -v t="$1" -v n="$2" '$3 == t && $4 == n' "$X_TMP/out"; }
titles() { awk -F'\t' -v t="$1" '$3 == t { print $4 }' "$X_TMP/out" | sort | tr '\n' ' '; }
FAIL_TITLE="Windows Search did not answer"  # the service runs: the row names the failed step
guidance_only() { [ "$(titles '?')" = "Get Everything $FAIL_TITLE " ] && [ -z "$(titles W)" ]; }

# --- kestrune-cli: rows from the peer, the statements it was sent -----------------------------------
service_start
q wsprobe_fix >"$X_TMP/out"
check "kestrune-cli query lists the fixture from Windows Search" env P="$WF\\wsprobe_fixture.exe" \
  bash -c '[ "$(awk -F"\t" "\$3 == \"W\" && \$4 == \"wsprobe_fixture.exe\" { print \$6 }" "'"$X_TMP/out"'")" = "$P" ]'
run "$CLI" sql wsprobe_fix 2>&1 | tr -d '\r' >"$X_TMP/sql"
check "the peer received the client's CONTAINS statement, byte for byte" \
  bash -c "grep '^statement ' '$LOG' | head -1 | cut -c11- | cmp -s - <(head -1 '$X_TMP/sql')"
check "no refused call, no call from a wrong thread" bash -c "! grep -q '^misuse\|^wrong-thread' '$LOG'"

q wsodd >"$X_TMP/out"
check "NULL, cut and unreadable columns are skipped; the whole row is kept" test "$(titles W)" = "wsodd_whole.txt "

q wsf_ --scope "$WF\\wsfolder" >"$X_TMP/out"
check "a scoped search lists the folder's files, the indexed-only one from the peer" \
  test "$(titles W)$(titles F)" = "wsf_indexed_only.txt wsf_one.txt wsf_two.txt "
check "the scoped statements stay inside the folder" \
  bash -c "tail -2 <(grep '^statement ' '$LOG') | grep -c \"System.ItemFolderPathDisplay LIKE '\" | grep -qx 2"

# --- every failure mode gives the row the client promises ---------------------------------------------
for step in create initialize session command text execute accessor rows; do
  mode "fail=$step"
  q wsbulk >"$X_TMP/out"
  check "$step failing: the guidance rows only" guidance_only
done
# Half way (an extension query asks for up to 2,000 rows): the first batch's rows stay (64, less the
# three of them that do not come back whole), and the failure is still reported.
mode "fail=rows" "fail_at=1"
q '*.txt' >"$X_TMP/out"
check "GetNextRows failing half way: the first batch's rows and the failure row" \
  test "$(titles W | wc -w),$(titles '?')" = "61,Get Everything $FAIL_TITLE "
check "each failure was the peer's, as asked" test "$(grep -c ' failed 0x80004005$' "$LOG")" -ge 9
mode "execute_delay_ms=800"
t0=$(now_ms)
q wsprobe_fix >"$X_TMP/out"
took=$(( $(now_ms) - t0 ))
check "a slow answer is waited for ($took ms)" test -n "$(row_of W wsprobe_fixture.exe)" -a "$took" -ge 800
mode ""

# --- the service's state, as the options view reports it ----------------------------------------------
check "the WSearch test service runs" service_state 4
check "indexer-status: Windows Search on" test "$(run "$CLI" indexer-status | tr -d '\r')" = \
  $'2\tWindows Search running - Everything not found'
service_stop
check "indexer-status: Windows Search off once the service stops" test "$(run "$CLI" indexer-status | tr -d '\r')" = \
  $'1\tWindows Search is off - turn it on or pick Everything'
service_start

# --- one round trip, statement to rows, for 50 and for 2,000 results -------------------------------------
for n in 50 2000; do
  bench=$(run "$CLI" windows-search-bench wsbulk --limit "$n" --repeat 10 2>&1 | tr -d '\r')
  echo "measure: $bench"
  check "the round trip read $n rows" grep -q "round trip, $n results" <<<"$bench"
done

# --- the real launcher ----------------------------------------------------------------------------------
W=768 H=460 LIST_TOP=62 ROW_H=52 MATCH='#D9B130'
if ! start_launcher; then
  echo "FAIL no launcher window"
  echo "e2e: $(( failures + 1 )) failed"
  exit 1
fi
TRAY=$(first_window_named "Wine System Tray")
sleep 1
xdotool windowfocus --sync "$MAIN"
win_shot() { shot_window "$X_TMP/w.png" "$WX" "$WY" "$W" "$H"; }
keep() { [ -n "${KESTRUNE_E2E_KEEP:-}" ] && cp "$X_TMP/w.png" "$KESTRUNE_E2E_KEEP/$1" 2>/dev/null; true; }
first_row_matched() { win_shot && [ "$(count_colour "$X_TMP/w.png" "700x26+50+$(( LIST_TOP + 2 ))" "$MATCH")" -gt 40 ]; }
# The options view's indexer row (the sixth): its title turns the warning colour when the selected
# indexer cannot answer; with Windows Search on, only "Everything not found" in its subtitle does.
WARN='#F38B8B'
warn_pixels() { count_colour "$X_TMP/w.png" "$1" "$WARN"; }
options_say() {  # on | off
  win_shot || return 1
  local title sub
  title=$(warn_pixels "140x20+58+$(( LIST_TOP + ROW_H * 5 + 4 ))")
  sub=$(warn_pixels "130x16+195+$(( LIST_TOP + ROW_H * 5 + 28 ))")
  if [ "$1" = on ]; then [ "$title" -lt 5 ] && [ "$sub" -gt 40 ]; else [ "$title" -gt 40 ]; fi
}
marker_says() { [ -s "$X_TMP/marker.txt" ] && iconv -f UTF-16LE -t UTF-8 "$X_TMP/marker.txt" | grep -q "$1"; }
# (BackSpace rather than Ctrl+A: in an empty box Ctrl+A opens the apps view.)
clear_box() { xdotool key --delay 15 $(printf 'BackSpace %.0s' $(seq 16)); sleep 0.3; }
# The hotkey shows the window again after Enter hid it (a wine window must hold the X focus).
show_again() {
  wait_until 10 is_unmapped "$MAIN"
  local try
  for try in 1 2 3; do
    xdotool windowfocus --sync "$TRAY"
    xdotool key alt+space
    wait_until 5 is_viewable "$MAIN" && break
  done
  check "the hotkey shows the window again" is_viewable "$MAIN"
  sleep 0.3
  xdotool windowfocus --sync "$MAIN"
  clear_box
}
answered() { [ "$(grep -c '^rows ' "$LOG")" -ge "$1" ]; }

xdotool key ctrl+o
check "the options view reports Windows Search as on" wait_until 10 options_say on
keep wsearch-options-on.png
xdotool key ctrl+o
service_stop
xdotool key ctrl+o
check "and as off once the service stops" wait_until 10 options_say off
xdotool key ctrl+o
service_start

: >"$LOG"
xdotool type --delay 20 wsprobe_fix
check "the launcher lists the file Windows Search found" wait_until 20 first_row_matched
keep wsearch-row.png
check "the launcher asked the peer" grep -q "^statement .*wsprobe_fix" "$LOG"
xdotool key Return
check "Enter opens it" wait_until 30 marker_says wsprobe_fixture
rm -f "$X_TMP/marker.txt"

# A failure is never cached as the answer: the same text again, once the provider is back, asks
# again and shows the file.
show_again
mode "fail=execute"
: >"$LOG"
xdotool type --delay 20 wsprobe_fix
check "the failing provider was asked for the text" \
  wait_until 20 bash -c "grep -A1 '^statement .*wsprobe_fix' '$LOG' | grep -q '^execute failed'"
sleep 0.5
mode ""
clear_box
: >"$LOG"
xdotool type --delay 20 wsprobe_fix
check "after a failure the same text is asked again" wait_until 20 grep -q "^statement .*wsprobe_fix" "$LOG"
check "and lists the file" wait_until 20 first_row_matched
xdotool key Return
check "Enter opens it" wait_until 30 marker_says wsprobe_fixture
rm -f "$X_TMP/marker.txt"

# Typing fast against a slow provider: a late answer for an earlier text never takes the place of
# the newest text's rows.
show_again
mode "execute_delay_ms=700"
: >"$LOG"
xdotool type --delay 20 wsfast_a
wait_until 10 grep -q "^statement .*wsfast_a" "$LOG"
xdotool key BackSpace
xdotool type --delay 20 b
typed_at=$(now_ms)
check "the slow answers for wsfast_b came" wait_until 30 bash -c "grep -A1 '^statement .*wsfast_b' '$LOG' | grep -q '^rows '"
sleep 1
check "the provider answered wsfast_a too, late" bash -c "grep -A1 '^statement .*wsfast_a' '$LOG' | grep -q '^rows '"
check "the newest text's file is listed" wait_until 10 first_row_matched
xdotool key Return
check "Enter opens wsfast_b, never the late wsfast_a" wait_until 30 marker_says wsfast_b
check "wsfast_a was never opened" bash -c "! iconv -f UTF-16LE -t UTF-8 '$X_TMP/marker.txt' | grep -q wsfast_a"
mode ""
echo "note: $(statements) statements for the fast typing, $(( $(now_ms) - typed_at )) ms after the last key"

# A scoped search: inside the fixture folder, the file only the index knows (it sits one level down).
show_again
: >"$LOG"
xdotool type --delay 20 "$WF\\wsfolder\\"
sleep 0.5
xdotool type --delay 20 wsf_indexed
check "a scoped search lists the folder's file from Windows Search" wait_until 20 first_row_matched
keep wsearch-scoped.png
check "asking inside the folder" grep -q "^statement .*wsf_indexed.*System.ItemFolderPathDisplay LIKE '.*wsfolder" "$LOG"
[ "$failures" = 0 ] || { echo "the peer's last lines:"; tail -n 8 "$LOG" | cut -c1-200; }

echo "e2e: $failures failed"
[ "$failures" = 0 ]
