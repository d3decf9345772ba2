#!/usr/bin/env bash
# The release a player downloads: scripts/package.sh packs the built Tarrowin.exe twice into the same bytes,
# the zip holds the exe, the guide and their sums, and the exe unpacked into an empty folder starts under Wine
# and opens its main window there (and makes its store folder beside itself).
# Usage: bash tests/package_check.sh SOURCE_DIR BUILD_DIR   (on the test display, in the test Wine prefix)
set -uo pipefail
SRC=${1:?source folder}
BUILD=${2:?build folder}
PY=/usr/bin/python3

failures=0
fail() { echo "package_check: FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "package_check: ok: $*"; }

work=$(mktemp -d)
program=""
cleanup() { [ -n "$program" ] && kill "$program" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

for n in 1 2; do
  bash "$SRC/scripts/package.sh" --exe "$BUILD/Tarrowin.exe" --out "$work/out$n" >"$work/pack$n.log" 2>&1 ||
    { echo "package_check: FAIL: package.sh failed:"; cat "$work/pack$n.log"; exit 1; }
  sleep 1 # a zip that took the time of packing would differ now
done
zips=("$work"/out1/Tarrowin-*-win64.zip)
zip=${zips[0]}
[ -f "$zip" ] || { echo "package_check: FAIL: no Tarrowin-<version>-win64.zip in $(ls "$work/out1")"; exit 1; }
[ "$(basename "$zip")" = Tarrowin-1.0.0.38-win64.zip ] && pass "named $(basename "$zip")" ||
  fail "the zip is named $(basename "$zip"), expected Tarrowin-1.0.0.38-win64.zip"
cmp -s "$zip" "$work/out2/$(basename "$zip")" && pass "packed twice, the same bytes" ||
  fail "two packings of the same exe differ"
(cd "$work/out1" && sha256sum --quiet -c "$(basename "$zip").sha256") && pass "the zip's .sha256 matches" ||
  fail "the zip's .sha256 does not match the zip"

listing=$("$PY" -c 'import sys, zipfile; print(" ".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
[ "$listing" = "Tarrowin.exe CZYTAJ.txt SHA256SUMS.txt" ] && pass "holds Tarrowin.exe CZYTAJ.txt SHA256SUMS.txt" ||
  fail "the zip holds '$listing'"

# Into an empty folder whose name has no letter outside ASCII, so no locale can spoil the path.
game=$work/gra
mkdir "$game"
"$PY" -m zipfile -e "$zip" "$game" || fail "the zip does not unpack"
(cd "$game" && sha256sum --quiet -c SHA256SUMS.txt) && pass "SHA256SUMS.txt matches what is unpacked" ||
  fail "SHA256SUMS.txt does not match the unpacked files"
cmp -s "$game/Tarrowin.exe" "$BUILD/Tarrowin.exe" && pass "the exe is the built one" || fail "the packed exe differs"
guide=$(head -c 3 "$game/CZYTAJ.txt" | od -An -tx1 | tr -d ' ')
[ "$guide" = efbbbf ] && grep -q $'Minecraft.exe.*\r$' "$game/CZYTAJ.txt" &&
  tail -c +4 "$game/CZYTAJ.txt" | iconv -f UTF-8 -t UTF-16 >/dev/null 2>&1 &&
  pass "CZYTAJ.txt is UTF-8 with its mark and CR LF, and names Minecraft.exe" ||
  fail "CZYTAJ.txt is not UTF-8 with a byte-order mark and CR LF lines naming Minecraft.exe"

[ -n "${DISPLAY:-}" ] || { echo "package_check: FAIL: no DISPLAY (run through scripts/test.sh)"; exit 1; }
wine "$game/Tarrowin.exe" >"$work/wine.log" 2>&1 </dev/null &
program=$!
window=""
for _ in $(seq 150); do
  window=$(xdotool search --onlyvisible --pid "$program" --name '^Tarrowin - Alpha$' 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.2
done
if [ -n "$window" ]; then
  pass "the unpacked exe shows its window \"$(xdotool getwindowname "$window")\""
  # The window can reach the screen while the list is still being filled, so the folder may come a little later.
  for _ in $(seq 50); do [ -d "$game/minecrafts/0default" ] && break; sleep 0.2; done
  [ -d "$game/minecrafts/0default" ] && pass "it made minecrafts\\0default beside itself" ||
    fail "no minecrafts\\0default beside the unpacked exe within 10 s; the folder holds: $(ls -A "$game")"
else
  fail "no window \"Tarrowin - Alpha\" of the unpacked exe within 30 s; Wine said: $(tr -d '\r' <"$work/wine.log" | tail -5)"
fi
kill "$program" 2>/dev/null
wait "$program" 2>/dev/null
program=""

if [ "$failures" -gt 0 ]; then
  echo "package_check: $failures check(s) failed"
  exit 1
fi
echo "package_check: the release unpacks and starts"
