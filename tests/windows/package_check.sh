#!/usr/bin/env bash
# The release a player downloads: scripts/package.sh packs the built Tarrowin.exe twice into the same bytes, dated
# by the commit; the zip holds one folder Tarrowin\ with the stripped exe, the guide and their sums; the symbol
# file beside it belongs to that exe; the guide names every text the program can show; and the exe unpacked into
# an empty folder starts under Wine and opens its main window there (and makes its store folder beside itself).
# Usage: bash tests/windows/package_check.sh SOURCE_DIR BUILD_DIR   (on the test display, in the test Wine prefix)
set -uo pipefail
SRC=${1:?source folder}
BUILD=${2:?build folder}
PY=/usr/bin/python3
OBJDUMP=x86_64-w64-mingw32-objdump
OBJCOPY=x86_64-w64-mingw32-objcopy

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
done
zips=("$work"/out1/Tarrowin-*-win64.zip)
zip=${zips[0]}
[ -f "$zip" ] || { echo "package_check: FAIL: no Tarrowin-<version>-win64.zip in $(ls "$work/out1")"; exit 1; }
# The version as the file's properties show it (Szczegóły, "Wersja pliku"): the numbers of FILEVERSION.
version=$(sed -n 's/^FILEVERSION *\([0-9]*\),\([0-9]*\),\([0-9]*\),\([0-9]*\) *$/\1.\2.\3.\4/p' \
  "$SRC/resources/Tarrowin.rc")
[ -n "$version" ] || { echo "package_check: FAIL: no FILEVERSION line in resources/Tarrowin.rc"; exit 1; }
[ "$(basename "$zip")" = "Tarrowin-$version-win64.zip" ] && pass "named $(basename "$zip")" ||
  fail "the zip is named $(basename "$zip"), expected Tarrowin-$version-win64.zip"
symbols=${zip%.zip}.debug
cmp -s "$zip" "$work/out2/$(basename "$zip")" && cmp -s "$symbols" "$work/out2/$(basename "$symbols")" &&
  pass "packed twice, the same bytes (zip and symbols)" || fail "two packings of the same exe differ"
(cd "$work/out1" && sha256sum --quiet -c "$(basename "$zip").sha256") && pass "the zip's .sha256 matches" ||
  fail "the zip's .sha256 does not match the zip"

# Every member dated by the commit (in UTC, two-second steps), so packing at another hour gives the same bytes.
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$SRC" log -1 --format=%ct 2>/dev/null || echo 1767225600)}
dates=$("$PY" - "$zip" "$stamp" <<'PY'
import sys, time, zipfile
stamp = int(sys.argv[2])
want = time.gmtime(stamp - stamp % 2)[:6]
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    if info.date_time != want:
        print(f"{info.filename} {info.date_time} (the commit: {want})")
PY
)
[ -z "$dates" ] && pass "every member carries the commit's time" || fail "members not dated by the commit: $dates"

listing=$("$PY" -c 'import sys, zipfile; print(" ".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
[ "$listing" = "Tarrowin/ Tarrowin/Tarrowin.exe Tarrowin/CZYTAJ.txt Tarrowin/SHA256SUMS.txt" ] &&
  pass "one top folder Tarrowin/ holding Tarrowin.exe CZYTAJ.txt SHA256SUMS.txt" || fail "the zip holds '$listing'"

# Into an empty folder whose name has no letter outside ASCII, so no locale can spoil the path.
game=$work/gra
mkdir "$game"
"$PY" -m zipfile -e "$zip" "$game" || fail "the zip does not unpack"
top=$game/Tarrowin
(cd "$top" && sha256sum --quiet -c SHA256SUMS.txt) && pass "SHA256SUMS.txt matches what is unpacked" ||
  fail "SHA256SUMS.txt does not match the unpacked files"
# CR LF, or Windows 7's Notepad shows both sums as one line.
sums=$(tr '\r\n' 'RN' <"$top/SHA256SUMS.txt" | sed 's/[0-9a-f]\{64\}/H/g')
[ "$sums" = "H *Tarrowin.exeRNH *CZYTAJ.txtRN" ] && pass "SHA256SUMS.txt has one CR LF line for each file" ||
  fail "SHA256SUMS.txt is not two CR LF lines 'sum *Tarrowin.exe', 'sum *CZYTAJ.txt': $sums"

# The shipped exe: no debug sections and no symbol table, the built exe's code, and a debug link to the symbols.
sections=$("$OBJDUMP" -h "$top/Tarrowin.exe" | awk '$2 ~ /^\./ {print $2}' | tr '\n' ' ')
case " $sections" in
  *" .debug"* | *" .zdebug"*) fail "the packed exe carries debug sections: $sections" ;;
  *) pass "no debug sections in the packed exe" ;;
esac
"$OBJDUMP" -f "$top/Tarrowin.exe" | grep -q HAS_SYMS && fail "the packed exe carries a symbol table" ||
  pass "no symbol table in the packed exe"
for part in .text .rdata .rsrc; do
  "$OBJCOPY" -O binary --only-section=$part "$top/Tarrowin.exe" "$work/packed$part"
  "$OBJCOPY" -O binary --only-section=$part "$BUILD/Tarrowin.exe" "$work/built$part"
  cmp -s "$work/packed$part" "$work/built$part" || fail "the packed exe's $part differs from the built exe's"
done
pass "the packed exe holds the built exe's code, data and resources"
link=$("$PY" - "$top/Tarrowin.exe" "$symbols" "$OBJDUMP" "$OBJCOPY" 2>&1 <<'PY'
import os, subprocess, sys, tempfile, zlib
exe, symbols, objdump, objcopy = sys.argv[1:5]
with tempfile.NamedTemporaryFile() as out:
    subprocess.run([objcopy, "--dump-section", f".gnu_debuglink={out.name}", exe, out.name + ".exe"], check=True)
    os.unlink(out.name + ".exe")
    data = open(out.name, "rb").read()
if not data:
    sys.exit("no .gnu_debuglink section")
name = data[:data.index(b"\0")].decode()
crc = int.from_bytes(data[-4:], "little")
if name != os.path.basename(symbols):
    sys.exit(f"the link names {name}, the symbols are {os.path.basename(symbols)}")
if crc != zlib.crc32(open(symbols, "rb").read()):
    sys.exit(f"the link's CRC {crc:08x} is not the symbol file's")
# The symbol file describes this exe: the same loaded sections at the same addresses and sizes.
def loaded(path):
    rows = subprocess.run([objdump, "-h", path], capture_output=True, text=True, check=True).stdout.split("\n")
    return [r.split()[1:4] for r in rows if r.split()[1:2] and r.split()[1][:1] == "." and
            "debug" not in r.split()[1]]
if loaded(exe) != loaded(symbols):
    sys.exit(f"the sections differ: exe {loaded(exe)}, symbols {loaded(symbols)}")
if b".debug_info" not in subprocess.run([objdump, "-h", symbols], capture_output=True).stdout:
    sys.exit("the symbol file holds no .debug_info")
PY
)
[ $? -eq 0 ] && pass "the symbol file $(basename "$symbols") belongs to the packed exe (debug link, CRC, sections)" ||
  fail "the symbol file does not match the exe: $link"

guide=$(head -c 3 "$top/CZYTAJ.txt" | od -An -tx1 | tr -d ' ')
[ "$guide" = efbbbf ] && grep -q $'Minecraft.exe.*\r$' "$top/CZYTAJ.txt" &&
  ! tr -d '\r' <"$top/CZYTAJ.txt" | cmp -s - "$top/CZYTAJ.txt" &&
  [ "$(grep -c $'[^\r]$' "$top/CZYTAJ.txt")" = 0 ] &&
  tail -c +4 "$top/CZYTAJ.txt" | iconv -f UTF-8 -t UTF-16 >/dev/null 2>&1 &&
  pass "CZYTAJ.txt is UTF-8 with its mark and CR LF, and names Minecraft.exe" ||
  fail "CZYTAJ.txt is not UTF-8 with a byte-order mark and CR LF lines naming Minecraft.exe"
grep -qF "Wersja $version"$'\r' "$top/CZYTAJ.txt" && pass "CZYTAJ.txt names the version $version" ||
  fail "CZYTAJ.txt does not name the version $version"
grep -qF "certutil -hashfile Tarrowin-$version-win64.zip SHA256"$'\r' "$top/CZYTAJ.txt" &&
  pass "CZYTAJ.txt names the zip of this version in its sum check" ||
  fail "CZYTAJ.txt does not say: certutil -hashfile Tarrowin-$version-win64.zip SHA256"
missing=$("$PY" "$SRC/scripts/messages.py" "$SRC" --check "$top/CZYTAJ.txt")
[ $? -eq 0 ] && pass "CZYTAJ.txt names every text the program can show ($("$PY" "$SRC/scripts/messages.py" "$SRC" | wc -l))" ||
  fail "CZYTAJ.txt misses texts of the program:"$'\n'"$missing"

[ -n "${DISPLAY:-}" ] || { echo "package_check: FAIL: no DISPLAY (run through scripts/test.sh)"; exit 1; }
wine "$top/Tarrowin.exe" >"$work/wine.log" 2>&1 </dev/null &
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
  for _ in $(seq 50); do [ -d "$top/minecrafts/0default" ] && break; sleep 0.2; done
  [ -d "$top/minecrafts/0default" ] && pass "it made minecrafts\\0default beside itself, inside Tarrowin\\" ||
    fail "no minecrafts\\0default beside the unpacked exe within 10 s; the folder holds: $(ls -A "$top")"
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
