#!/usr/bin/env bash
# Checks that every function a Windows executable imports is exported by wine's own DLLs, so that it
# loads under wine (an API wine lacks must be looked up at run time with GetProcAddress instead).
# Usage: tools/check-imports.sh EXE...   Exit code 1 when something is missing.
set -u
dlls=$(dirname "$(find /usr/lib/x86_64-linux-gnu/wine /usr/lib/wine /opt/wine* -name kernel32.dll -path '*x86_64-windows*' 2>/dev/null | head -1)")
if [ ! -f "$dlls/kernel32.dll" ]; then echo "check-imports: wine's 64-bit DLLs not found" >&2; exit 2; fi
objdump=x86_64-w64-mingw32-objdump
missing=0
for exe in "$@"; do
  [ -f "$exe" ] || { echo "$exe: no such file"; missing=$((missing + 1)); continue; }
  # "DLL Name: X" opens a block of "<hint> <name>" lines.
  imports=$($objdump -p "$exe" | awk '/DLL Name:/ { dll = tolower($3) } /^\t[0-9a-f]+\t +[0-9]+ / && dll { print dll, $3 }')
  for dll in $(cut -d' ' -f1 <<<"$imports" | sort -u); do
    file=$(ls "$dlls" | grep -ix "$dll" | head -1)
    if [ -z "$file" ]; then echo "$(basename "$exe"): $dll is not one of wine's DLLs"; missing=$((missing + 1)); continue; fi
    exports=$($objdump -p "$dlls/$file" | awk '/\[Ordinal\/Name Pointer\] Table/ { t = 1; next } t && /\[/ { print $NF }')
    for fn in $(awk -v d="$dll" '$1 == d { print $2 }' <<<"$imports"); do
      grep -qxF "$fn" <<<"$exports" || { echo "$(basename "$exe"): $dll!$fn is not exported by wine"; missing=$((missing + 1)); }
    done
  done
  echo "$(basename "$exe"): $(wc -l <<<"$imports") imports checked"
done
[ "$missing" = 0 ]
