#!/usr/bin/env bash
# Checks the resources of the built Tarrowin.exe with tools that share no code with the program or with
# tools/gen_assets.py: wrestool and icotool (icoutils), fc-scan (fontconfig), soxi (sox), identify (ImageMagick).
# Usage: bash tests/checks/resources_check.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=${1:?source folder}
EXE=${2:?build folder}/Tarrowin.exe
PY=/usr/bin/python3 # Debian's Python, for the two parsers below

failures=0
fail() { echo "resources_check: FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "resources_check: ok: $*"; }

[ -f "$EXE" ] || { echo "resources_check: FAIL: $EXE is missing (build first)"; exit 1; }
for tool in wrestool icotool fc-scan soxi identify "$PY"; do
  command -v "$tool" >/dev/null || { echo "resources_check: FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wrestool -l "$EXE" >"$work/list" 2>"$work/list.err" || { fail "wrestool cannot read $EXE: $(cat "$work/list.err")"; exit 1; }

# Exactly one entry of the type and name; wrestool prints names of string-typed resources wrongly (the type name
# in place of the name), so such entries are counted by type and then extracted by name.
listed() { grep -c -- "--type=$1 --name=$2 " "$work/list"; }
extract() { wrestool -x "$@" "$EXE" 2>/dev/null; }

le16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }
le32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

# Bitmaps: name, width, height. wrestool adds the file header back, so the extracted file is a plain BMP.
while read -r name width height; do
  if [ "$(listed 2 "'$name'")" != 1 ]; then fail "bitmap $name is not in the executable"; continue; fi
  bmp="$work/$name.bmp"
  extract --type=2 --name="$name" -o "$bmp"
  got=$(identify -format '%m %w %h %[compression]' "$bmp" 2>&1)
  bits=$(le16 "$bmp" 28)
  compression=$(le32 "$bmp" 30)
  if [ "$got" = "BMP3 $width $height None" ] && [ "$bits" = 24 ] && [ "$compression" = 0 ]; then
    pass "bitmap $name ${width}x${height}, 24 bits, BI_RGB"
  else
    fail "bitmap $name: expected ${width}x${height} 24-bit BI_RGB, identify says '$got', bits $bits, compression $compression"
  fi
done <<'EOF'
BG 48 48
FOOTER 64 102
BTNL 3 32
BTNM 314 32
BTNR 3 32
BTNHL 3 32
BTNHM 314 32
BTNHR 3 32
EOF

# The font: raw data named MCFONT, the very bytes of resources/mcfont.ttf.
font="$work/mcfont.ttf"
if [ "$(listed 10 "'MCFONT'")" != 1 ]; then
  fail "MCFONT (RCDATA) is not in the executable"
else
  extract -R --type=10 --name=MCFONT -o "$font"
  cmp -s "$font" "$SRC/resources/mcfont.ttf" && pass "MCFONT equals resources/mcfont.ttf" ||
    fail "MCFONT differs from resources/mcfont.ttf"
  family=$(fc-scan --format '%{family}' "$font")
  style=$(fc-scan --format '%{style}' "$font")
  format=$(fc-scan --format '%{fontformat}' "$font")
  [ "$family" = Minecraft ] && pass "font family Minecraft" || fail "font family is '$family', expected Minecraft"
  [ "$style" = Regular ] && pass "font style Regular" || fail "font style is '$style', expected Regular"
  [ "$format" = TrueType ] && pass "font format TrueType" || fail "font format is '$format', expected TrueType"
  # fc-scan prints the charset as hex code points and ranges ("20-7e a7 104-107 ..."); expand and look up.
  charset=$(fc-scan --format '%{charset}' "$font")
  missing=$(
    for range in $charset; do
      lo=$((16#${range%-*})); hi=$((16#${range#*-}))
      for ((c = lo; c <= hi; c++)); do echo "$c"; done
    done | sort -n | uniq >"$work/covered"
    for c in $(seq 32 126) 260 261 262 263 280 281 321 322 323 324 211 243 346 347 377 378 379 380; do
      grep -qx "$c" "$work/covered" || printf 'U+%04X ' "$c"
    done
  )
  [ -z "$missing" ] && pass "font covers printable ASCII and ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ" ||
    fail "font charset misses $missing"
  # Numbers fontconfig does not print, read with fontTools' parser.
  if metrics=$("$PY" - "$font" 2>&1 <<'EOF'
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
os2 = f["OS/2"]
print(f["maxp"].numGlyphs, f["head"].unitsPerEm, os2.usWinAscent + os2.usWinDescent, f["hmtx"]["space"][0] > 0,
      all(t in f for t in ("OS/2", "hhea", "name", "post", "glyf", "loca", "cmap", "hmtx")))
EOF
  ); then
    [ "$metrics" = "128 1024 1024 True True" ] && pass "font has 128 glyphs, 1024 units per em, ascent + descent 1024" ||
      fail "font glyphs / units per em / ascent+descent / space advance / tables: '$metrics', expected '128 1024 1024 True True'"
  else
    fail "fontTools cannot read MCFONT: $metrics"
  fi
  # The ems off the eight-pixel grid (8 and 14 pt at 96 and 192 dpi) have 1-bit strikes of every glyph, and
  # hdmx gives the outlines the strikes' advances there, so text measures as it is drawn.
  if strikes=$("$PY" - "$font" 2>&1 <<'EOF'
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
order = f.getGlyphOrder()
problems = []
for size, glyphs in zip(f["EBLC"].strikes, f["EBDT"].strikeData):
    table = size.bitmapSizeTable
    ppem = table.ppemY
    if (table.ppemX, table.bitDepth, table.flags) != (ppem, 1, 1):
        problems.append(f"strike {ppem}: ppemX {table.ppemX}, bit depth {table.bitDepth}, flags {table.flags}")
    if sorted(glyphs) != sorted(order):
        problems.append(f"strike {ppem} has {len(glyphs)} of {len(order)} glyphs")
    widths = f["hdmx"].hdmx.get(ppem, {})
    for name, glyph in glyphs.items():
        if widths.get(name) != glyph.metrics.horiAdvance:
            problems.append(f"strike {ppem}: {name} advances {glyph.metrics.horiAdvance}, hdmx {widths.get(name)}")
            break
print(" ".join(str(s.bitmapSizeTable.ppemY) for s in f["EBLC"].strikes), "; ".join(problems) or "fine")
EOF
  ); then
    [ "$strikes" = "11 19 21 37 fine" ] &&
      pass "font has 1-bit strikes of every glyph at 11, 19, 21 and 37 px, advancing as its hdmx says" ||
      fail "font strikes: '$strikes', expected '11 19 21 37 fine'"
  else
    fail "fontTools cannot read MCFONT's strikes: $strikes"
  fi
fi

# The click: resource type WAVE, name CLICK.
wav="$work/click.wav"
if [ "$(grep -c -- "--type='WAVE' " "$work/list")" != 1 ] || ! extract -R --type=WAVE --name=CLICK -o "$wav" || [ ! -s "$wav" ]; then
  fail "CLICK (type WAVE) is not in the executable"
else
  size=$(stat -c %s "$wav")
  fmt="$(soxi -t "$wav") $(soxi -e "$wav" | tr ' ' _) $(soxi -c "$wav") $(soxi -r "$wav") $(soxi -b "$wav") $(soxi -s "$wav")"
  want="wav Signed_Integer_PCM 2 44100 16 2644"
  [ "$fmt" = "$want" ] && pass "CLICK: PCM, 2 channels, 44100 Hz, 16 bits, 2644 frames" ||
    fail "CLICK format is '$fmt', expected '$want'"
  data_tag=$(head -c 40 "$wav" | tail -c 4)
  data_size=$(le32 "$wav" 40)
  [ "$size" = 10620 ] && [ "$data_tag" = data ] && [ "$data_size" = 10576 ] &&
    pass "CLICK is 10620 bytes with a plain 44-byte header and 10576 bytes of samples" ||
    fail "CLICK is $size bytes, chunk at 36 is '$data_tag' of $data_size bytes; expected 10620, 'data', 10576"
fi

# The icon group and its seven images.
ico="$work/mainicon.ico"
if [ "$(listed 14 "'MAINICON'")" != 1 ]; then
  fail "MAINICON (icon group) is not in the executable"
else
  extract --type=14 --name=MAINICON -o "$ico"
  sizes=$(icotool -l "$ico" 2>&1 | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2x\3/p' | tr '\n' ' ')
  want="256x256x32 128x128x32 64x64x32 48x48x32 32x32x32 24x24x32 16x16x32 "
  [ "$sizes" = "$want" ] && pass "MAINICON has 7 square 32-bit images 256..16" ||
    fail "MAINICON images are '$sizes', expected '$want'"
  images=$(grep -c -- "--type=3 " "$work/list")
  [ "$images" = 7 ] && pass "7 icon images" || fail "$images icon images in the executable, expected 7"
fi

# The version block, parsed from the raw VS_VERSIONINFO.
ver="$work/version.bin"
if [ "$(grep -c -- "--type=16 " "$work/list")" != 1 ]; then
  fail "no single version block in the executable"
else
  # The file's properties show the language the block is tagged with: Polish, 1045.
  grep -q -- "--type=16 --name=1 --language=1045 " "$work/list" && pass "the version block is tagged Polish (1045)" ||
    fail "the version block is not tagged Polish: $(grep -- "--type=16 " "$work/list")"
  extract -R --type=16 -o "$ver"
  if report=$("$PY" - "$ver" 2>&1 <<'EOF'
import struct, sys

data = open(sys.argv[1], "rb").read()

def node(off):
    """(key, value bytes, children, end) of one version node at off."""
    length, value_len, kind = struct.unpack_from("<HHH", data, off)
    end = off + length
    p = off + 6
    key_end = p
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[p:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    size = value_len * 2 if kind == 1 else value_len
    value = data[p:p + size]
    p = (p + size + 3) & ~3
    children = []
    while p < end:
        child = node(p)
        children.append(child)
        p = (child[3] + 3) & ~3
    return key, value, children, end

key, fixed, children, _ = node(0)
problems = []
if key != "VS_VERSION_INFO":
    problems.append(f"root key {key!r}")
sig, _, fms, fls, pms, pls = struct.unpack_from("<IIIIII", fixed)
file_version = (fms >> 16, fms & 0xFFFF, fls >> 16, fls & 0xFFFF)
product_version = (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF)
if sig != 0xFEEF04BD:
    problems.append("no fixed file info")
if file_version != (1, 0, 0, 38):
    problems.append(f"FILEVERSION {file_version}")
if product_version != (1, 0, 0, 0):
    problems.append(f"PRODUCTVERSION {product_version}")
blocks = {c[0]: c for c in children}
tables = {t[0]: t for t in blocks.get("StringFileInfo", ("", b"", [], 0))[2]}
if list(tables) != ["041504E2"]:
    problems.append(f"string tables {list(tables)}, expected ['041504E2']")
strings = {s[0]: s[1].decode("utf-16-le").rstrip("\0") for s in tables.get("041504E2", ("", b"", [], 0))[2]}
want = {"FileVersion": "1.0.0.38", "ProductVersion": "1.0.0.0"}
for empty in ("CompanyName", "FileDescription", "InternalName", "LegalCopyright", "LegalTrademarks",
              "OriginalFilename", "ProductName", "Comments"):
    want[empty] = ""
for k, v in want.items():
    if strings.get(k) != v:
        problems.append(f"{k} = {strings.get(k)!r}, expected {v!r}")
translation = [c[1] for c in blocks.get("VarFileInfo", ("", b"", [], 0))[2] if c[0] == "Translation"]
if translation != [struct.pack("<HH", 0x0415, 1250)]:
    problems.append(f"Translation {translation}")
print("; ".join(problems) if problems else "fine")
EOF
  ) && [ "$report" = fine ]; then
    pass "version 1.0.0.38 / 1.0.0.0, block 041504E2 with the standard keys, translation 0x415 1250"
  else
    fail "version block: $report"
  fi
fi

# The application manifest: resource id 1 of type 24.
man="$work/manifest.xml"
if [ "$(listed 24 1)" != 1 ]; then
  fail "no manifest (type 24, id 1) in the executable"
else
  extract -R --type=24 --name=1 -o "$man"
  if report=$("$PY" - "$man" 2>&1 <<'EOF'
import sys
import xml.etree.ElementTree as ET
v1, v3 = "{urn:schemas-microsoft-com:asm.v1}", "{urn:schemas-microsoft-com:asm.v3}"
root = ET.parse(sys.argv[1]).getroot()
deps = [a.attrib for a in root.iter(v1 + "assemblyIdentity")
        if a.get("name") == "Microsoft.Windows.Common-Controls"]
levels = [e.attrib for e in root.iter(v3 + "requestedExecutionLevel")]
problems = []
if [d.get("version") for d in deps] != ["6.0.0.0"]:
    problems.append(f"common controls dependency {deps}")
if levels != [{"level": "asInvoker", "uiAccess": "false"}]:
    problems.append(f"requestedExecutionLevel {levels}")
print("; ".join(problems) if problems else "fine")
EOF
  ) && [ "$report" = fine ]; then
    pass "manifest asks for common controls 6.0.0.0, asInvoker, no uiAccess"
  else
    fail "manifest: $report"
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "resources_check: $failures check(s) failed"
  exit 1
fi
echo "resources_check: all resources are as expected"
