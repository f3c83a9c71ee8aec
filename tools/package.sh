#!/usr/bin/env bash
# Builds the Release kestrune.exe and kestrune-cli.exe and writes dist/kestrune-<version>-win64.zip
# with both programs (stripped), README.md, LICENSE and the passphrase word list's notice in a folder
# of the same name, then prints the zip's SHA-256. The version is the one in src/core/version.h.
# Files in the zip carry a fixed date, so the same build gives the same zip.  Usage: tools/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh cmake ninja-build g++-mingw-w64-x86-64-posix zip wine wine64

version=$(sed -n 's/.*kKestruneVersion = "\([^"]*\)".*/\1/p' src/core/version.h)
[ -n "$version" ] || { echo "package: no version in src/core/version.h" >&2; exit 1; }
grep -q "VALUE \"ProductVersion\", \"$version\"" src/app/kestrune.rc \
  || { echo "package: src/app/kestrune.rc does not carry version $version" >&2; exit 1; }

cmake --preset windows >/dev/null   # a Release build
cmake --build build/windows -j2 --target kestrune kestrune-cli

exe=build/windows/kestrune.exe
# The icon (resource 1) and the version record are compiled in: a resource section holding the
# version strings.
x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.rsrc' || { echo "package: $exe has no resources" >&2; exit 1; }
utf16() { printf '%s' "$1" | sed 's/./&\\x00/g'; }  # a grep -P pattern of the text in UTF-16LE
grep -qaP "$(utf16 "ProductVersion")" "$exe" && grep -qaP "$(utf16 "Kestrune keystroke launcher")" "$exe" \
  || { echo "package: $exe lacks its version record" >&2; exit 1; }
# Nothing that wine lacks is imported (the tests run the programs under wine).
bash tools/check-imports.sh "$exe" build/windows/kestrune-cli.exe >/dev/null || { echo "package: imports wine lacks" >&2; exit 1; }

name="kestrune-$version-win64"
stage="dist/$name"
rm -rf "$stage" "dist/$name.zip"
mkdir -p "$stage"
cp "$exe" build/windows/kestrune-cli.exe README.md LICENSE src/sources/password_words_NOTICE.txt "$stage/"
# strip writes the PE time stamp from SOURCE_DATE_EPOCH when set (else the current time).
SOURCE_DATE_EPOCH=1767225600 x86_64-w64-mingw32-strip "$stage/kestrune.exe" "$stage/kestrune-cli.exe"
touch -d '2026-01-01 00:00:00 UTC' "$stage" "$stage"/*
(cd dist && TZ=UTC zip -q -X -r "$name.zip" "$name")
rm -rf "$stage"
echo "dist/$name.zip: $(stat -c %s "dist/$name.zip") bytes"
(cd dist && sha256sum "$name.zip")
