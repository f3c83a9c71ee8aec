#!/usr/bin/env bash
# kestrune-cli query shows the answers as the launcher does: the calculator's value first, an Open
# row for a typed address, the "Search the web" row last; and matching without accents.
set -u
IFS=';' read -ra CLI <<< "$1"
fail=0
check() {  # check DESCRIPTION GOT WANT
  if [[ "$2" != "$3" ]]; then
    printf 'FAIL: %s\n  want: %q\n  got:  %q\n' "$1" "$3" "$2"
    fail=1
  fi
}
query() { "${CLI[@]}" query "$1" | tr -d '\r'; }
# The fields of a row after its score: kind, tag, title, subtitle, path, target.
fields() { cut -f2- <<< "$1"; }

out=$(query '2^64')
check "value row" "$(fields "$(head -1 <<< "$out")")" \
  $'9\t=\t18,446,744,073,709,551,616\tCalculator \xc2\xb7 Enter copies the value, Tab for more\t\t18446744073709551616'
check "search row" "$(fields "$(tail -1 <<< "$out")")" \
  $'45\tB\tSearch the web\tSearch Bing for \xe2\x80\x9c2^64\xe2\x80\x9d\t\thttps://www.bing.com/search?q=2%5E64'
out=$(query '5 km in mi')
check "conversion" "$(head -1 <<< "$out" | cut -f4,7)" $'3.10685596118667 mi\t3.10685596118667'
out=$(query '1/0')
check "information row" "$(head -1 <<< "$out" | cut -f2-4)" $'0\t=\tCannot divide by zero'
out=$(query 'github.com/kestrune')
check "address row" "$(fields "$(head -1 <<< "$out")")" \
  $'1\tB\tOpen github.com/kestrune\thttps://github.com/kestrune\t\thttps://github.com/kestrune'
out=$(query 'localhost:8080')
check "local address" "$(head -1 <<< "$out" | cut -f7)" "http://localhost:8080"
for text in 7-zip notepad++ 'win 11' 42; do
  out=$(query "$text")
  check "no value for $text" "$(cut -f3 <<< "$out" | grep -c '^=$')" 0
done
out=$(query 'x')
check "no web search for one character" "$(grep -c 'Search the web' <<< "$out")" 0

check "accents score" "$("${CLI[@]}" score parametres 'Paramètres avancés' | tr -d '\r')" 100
check "accents ranges" "$("${CLI[@]}" ranges aether 'Æther' | tr -d '\r')" "0:5"
check "accents both ways" "$("${CLI[@]}" score 'straße' 'Strasse' | tr -d '\r')" 110
[ $fail = 0 ] && echo "answers: ok"
exit $fail
