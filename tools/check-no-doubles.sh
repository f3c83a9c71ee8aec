#!/usr/bin/env bash
# Checks that a shipped executable holds none of the test doubles: no symbol of the fake platform,
# the fault wrappers or the fake text measure (their classes are all named Fake... or Fault...).
# Usage: tools/check-no-doubles.sh EXE...   Exit code 1 when one is found.
set -u
nm=${NM:-x86_64-w64-mingw32-nm}
found=0
for exe in "$@"; do
  [ -f "$exe" ] || { echo "$exe: no such file"; found=$((found + 1)); continue; }
  symbols=$("$nm" "$exe" 2>/dev/null) || { echo "$exe: $nm could not read it"; found=$((found + 1)); continue; }
  [ -n "$symbols" ] || { echo "$exe: no symbols to check"; found=$((found + 1)); continue; }
  doubles=$(grep -E '[0-9](Fake|Fault)[A-Z][A-Za-z]*' <<<"$symbols" | awk '{ print $NF }' | sort -u)
  if [ -n "$doubles" ]; then
    echo "$(basename "$exe") holds test doubles:"
    head -20 <<<"$doubles"
    found=$((found + 1))
  fi
done
[ "$found" -eq 0 ] && echo "no test doubles in: $*"
[ "$found" -eq 0 ]
