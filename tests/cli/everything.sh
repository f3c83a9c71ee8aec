#!/usr/bin/env bash
# kestrune-cli everything and query with indexer=everything when no Everything runs: the result
# code and the rows that lead on (get Everything, or search with Windows Search), never a hang or a
# crash.
set -u
IFS=';' read -ra CLI <<< "$1"
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("${CLI[@]}" everything abc def) || fail "everything exited $?"
out=$(printf '%s' "$out" | tr -d '\r')
[ "$out" = $'result 1 abc\nresult 1 def' ] || fail "no Everything: [$out]"
"${CLI[@]}" everything >/dev/null 2>&1 && fail "everything without TEXT succeeded"
"${CLI[@]}" everything x --max >/dev/null 2>&1 && fail "--max without a number succeeded"

# With the Everything indexer chosen, a search offers a way forward, below any real match (under
# wine: the native tool runs on a blank fake machine without a data folder). Everything is not
# installed in the test prefix.
case "${CLI[0]}" in *wine-run.sh) ;; *) exit 0 ;; esac
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
printf '[set]\r\nindexer=everything\r\n' >"$data/settings.dat"
export KESTRUNE_DATA_DIR="Z:${data//\//\\}"
out=$("${CLI[@]}" query zzqqfile) || fail "query exited $?"
out=$(printf '%s' "$out" | tr -d '\r')
# The web search row ends every list; the guidance rows come right before it.
tail -1 <<<"$out" | cut -f2-4 | grep -qx $'45\tB\tSearch the web' || fail "no web search row last: [$out]"
grep -v $'\tB\t' <<<"$out" | tail -2 | cut -f1-5 | diff - <(printf '%s\n' \
  $'2\t2\t?\tGet Everything\tEverything is not installed - get it at www.voidtools.com/downloads/' \
  $'1\t31\t?\tUse Windows Search\tSearch files with Windows Search instead of Everything') >/dev/null \
  || fail "no rows that lead on, last: [$out]"
grep -q 'Everything IPC error' <<<"$out" && fail "an IPC error row: [$out]"
exit 0
