#!/usr/bin/env bash
# Builds Tarrowin.exe and packs the release a player downloads: dist/Tarrowin-<version>-win64.zip holding
# Tarrowin.exe, CZYTAJ.txt (the players' guide, in Polish) and SHA256SUMS.txt, and beside the zip its own
# SHA-256 sum (.sha256). The same commit gives the same bytes: the exe carries no link time, and the zip has
# fixed file times (the commit's), a fixed order and fixed attributes.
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
zip=$out/Tarrowin-$version-win64.zip

/usr/bin/python3 - "$exe" dist/CZYTAJ.txt "$zip" "$stamp" <<'PY'
import hashlib, sys, time, zipfile

exe_path, guide_path, zip_path, stamp = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
exe = open(exe_path, "rb").read()
# Notepad of every Windows since 7 reads UTF-8 with its byte-order mark, and CR LF line ends.
guide = b"\xef\xbb\xbf" + open(guide_path, encoding="utf-8").read().replace("\n", "\r\n").encode("utf-8")
sums = "".join(f"{hashlib.sha256(data).hexdigest()} *{name}\n"
               for name, data in (("Tarrowin.exe", exe), ("CZYTAJ.txt", guide))).encode("ascii")
# A zip time has two-second steps and no time zone; the commit's UTC time, rounded down, is the same anywhere.
when = time.gmtime(stamp - stamp % 2)[:6]
with zipfile.ZipFile(zip_path + ".part", "w") as z:
    for name, data in (("Tarrowin.exe", exe), ("CZYTAJ.txt", guide), ("SHA256SUMS.txt", sums)):
        info = zipfile.ZipInfo(name, date_time=max(when, (1980, 1, 1, 0, 0, 0)))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0
        info.external_attr = 0x20  # the archive attribute, as Windows' own zips carry
        z.writestr(info, data, compresslevel=9)
PY
mv "$zip.part" "$zip"
(cd "$out" && sha256sum "$(basename "$zip")" >"$(basename "$zip").sha256")
echo "Packed $zip ($(stat -c %s "$zip") bytes)"
cat "$zip.sha256"
