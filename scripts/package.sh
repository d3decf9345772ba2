#!/usr/bin/env bash
# Builds Tarrowin.exe and packs the release a player downloads: dist/Tarrowin-<version>-win64.zip holding one
# folder Tarrowin\ with Tarrowin.exe (stripped), CZYTAJ.txt (the players' guide, in Polish) and SHA256SUMS.txt;
# beside the zip its own SHA-256 sum (.sha256) and the exe's symbols (Tarrowin-<version>-win64.debug, named by
# the exe's debug link), so a crash address can still be read. The same commit gives the same bytes: the exe
# and the symbols carry no time, and the zip has fixed file times (the commit's), a fixed order and fixed
# attributes.
#   scripts/package.sh                        build in $BUILD_DIR (build/) and write into dist/
#   scripts/package.sh --exe FILE --out DIR   pack an exe that is built already into DIR
set -euo pipefail
cd "$(dirname "$0")/.."
exe="" out=dist
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    *) echo "usage: scripts/package.sh [--exe FILE] [--out DIR]" >&2; exit 2 ;;
  esac
done
if [ -z "$exe" ]; then
  bash scripts/setup.sh
  source scripts/env.sh
  build_tarrowin run
  exe=$BUILD_DIR/Tarrowin.exe
fi
[ -f "$exe" ] || { echo "package.sh: no $exe" >&2; exit 1; }

version=$(sed -n 's/^ *VALUE "FileVersion", "\([0-9.]*\)" *$/\1/p' resources/Tarrowin.rc)
[ -n "$version" ] || { echo "package.sh: no FileVersion in resources/Tarrowin.rc" >&2; exit 1; }
# The commit's time, so a rebuild of the same commit dates the files alike; outside a clone, a fixed day.
stamp=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1767225600)}
mkdir -p "$out"
base=Tarrowin-$version-win64
zip=$out/$base.zip
symbols=$out/$base.debug

# The MinGW runtime brings its debug information into the exe: half its size, and nothing a player needs.
# binutils stamps the PE header of what it writes with SOURCE_DATE_EPOCH, else with the time of day; 0 is what
# the linker wrote.
stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-objcopy --only-keep-debug "$exe" "$symbols"
chmod 644 "$symbols"
cp "$exe" "$stripped"
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-strip --strip-all "$stripped"
# The link names the symbol file by its base name and carries its CRC, so a debugger finds it beside the exe.
SOURCE_DATE_EPOCH=0 x86_64-w64-mingw32-objcopy --add-gnu-debuglink="$symbols" "$stripped"

/usr/bin/python3 - "$stripped" dist/CZYTAJ.txt "$zip" "$stamp" "$version" <<'PY'
import hashlib, sys, time, zipfile

exe_path, guide_path, zip_path, stamp, version = sys.argv[1:6]
stamp = int(stamp)
exe = open(exe_path, "rb").read()
# Notepad of every Windows since 7 reads UTF-8 with its byte-order mark, and CR LF line ends (with LF alone,
# Windows 7's shows the whole file as one line); sha256sum -c takes CR LF lines as well.
text = open(guide_path, encoding="utf-8").read().replace("@VERSION@", version)
guide = b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8")
sums = "".join(f"{hashlib.sha256(data).hexdigest()} *{name}\r\n"
               for name, data in (("Tarrowin.exe", exe), ("CZYTAJ.txt", guide))).encode("ascii")
# A zip time has two-second steps and no time zone; the commit's UTC time, rounded down, is the same anywhere.
when = max(time.gmtime(stamp - stamp % 2)[:6], (1980, 1, 1, 0, 0, 0))
# One top folder, so "Extract here" makes Tarrowin\ and the store folder later lands inside it.
with zipfile.ZipFile(zip_path + ".part", "w") as z:
    folder = zipfile.ZipInfo("Tarrowin/", date_time=when)
    folder.create_system = 0
    folder.external_attr = 0x10  # the directory attribute
    z.writestr(folder, b"")
    for name, data in (("Tarrowin.exe", exe), ("CZYTAJ.txt", guide), ("SHA256SUMS.txt", sums)):
        info = zipfile.ZipInfo("Tarrowin/" + name, date_time=when)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0
        info.external_attr = 0x20  # the archive attribute, as Windows' own zips carry
        z.writestr(info, data, compresslevel=9)
PY
mv "$zip.part" "$zip"
(cd "$out" && sha256sum "$(basename "$zip")" >"$(basename "$zip").sha256")
echo "Packed $zip ($(stat -c %s "$zip") bytes) and its symbols $symbols"
cat "$zip.sha256"
