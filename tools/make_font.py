"""Builds mcfont.ttf, the pixel font "Minecraft" that every text of Tarrowin is drawn in.

Regenerate with `/usr/bin/python3 tools/gen_assets.py` (writes all assets into resources/).
The glyph pictures live in tools/font_glyphs.txt; this file only turns them into outlines.
"""

import io
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable

UNITS_PER_EM = 1024
PIXEL = 128  # 8 font pixels per em
ROWS_ABOVE_BASELINE = 7
ASCENT = ROWS_ABOVE_BASELINE * PIXEL  # 896
DESCENT = UNITS_PER_EM - ASCENT  # 128: one pixel of descender, so ascent + descent is the em
GLYPH_COUNT = 128

# The executable's resource table gives this size for the embedded font, and the program writes exactly these
# bytes to mcfont.ttf; the name table's license text is padded so that the file comes out at this length.
FILE_SIZE = 11596

# 2024-01-01 00:00:00 in seconds since 1904, so every build of the font has the same bytes.
FIXED_TIMESTAMP = 3786912000

GLYPHS_FILE = Path(__file__).with_name("font_glyphs.txt")

POLISH = "ąćęłńóśźżĄĆĘŁŃÓŚŹŻ"


def read_glyphs(path=GLYPHS_FILE):
    """Returns [(codepoint or None for .notdef, rows)] in file order; rows run top to bottom."""
    glyphs = []
    lines = [ln.rstrip("\n") for ln in path.read_text(encoding="utf-8").splitlines()]
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip() or line.startswith("# "):
            i += 1
            continue
        if line == ".notdef":
            code = None
        elif line.startswith("U+"):
            code = int(line.split()[0][2:], 16)
        else:
            raise ValueError(f"{path.name}:{i + 1}: expected a glyph header, got {line!r}")
        rows = lines[i + 1:i + 9]
        if len(rows) != 8 or any(len(r) != len(rows[0]) or set(r) - set(".#") for r in rows):
            raise ValueError(f"{path.name}:{i + 1}: glyph needs eight rows of equal width made of '.' and '#'")
        glyphs.append((code, rows))
        i += 9
    return glyphs


def pixel_rectangles(rows):
    """Covers the set pixels with non-overlapping rectangles (x0, y0, x1, y1) in font pixels, y up from the baseline.

    Horizontal runs are taken row by row and a run is grown downwards while the row below has the very same run,
    so stems become one tall rectangle instead of a stack of squares.
    """
    height = len(rows)

    def runs(row):
        found, x = [], 0
        while x < len(row):
            if row[x] == "#":
                start = x
                while x < len(row) and row[x] == "#":
                    x += 1
                found.append((start, x))
            else:
                x += 1
        return found

    pending = [set(runs(r)) for r in rows]
    rects = []
    for top in range(height):
        for run in sorted(pending[top]):
            bottom = top
            while bottom + 1 < height and run in pending[bottom + 1]:
                bottom += 1
                pending[bottom].discard(run)
            # Row 0 of the picture is the topmost, ROWS_ABOVE_BASELINE - 1 pixels above the baseline.
            y_top = ROWS_ABOVE_BASELINE - top
            y_bottom = ROWS_ABOVE_BASELINE - 1 - bottom
            rects.append((run[0], y_bottom, run[1], y_top))
        pending[top] = set()
    return rects


def glyph_outline(rows):
    pen = TTGlyphPen(None)
    for x0, y0, x1, y1 in pixel_rectangles(rows):
        # Up the left side first: TrueType fills contours that run clockwise.
        pen.moveTo((x0 * PIXEL, y0 * PIXEL))
        pen.lineTo((x0 * PIXEL, y1 * PIXEL))
        pen.lineTo((x1 * PIXEL, y1 * PIXEL))
        pen.lineTo((x1 * PIXEL, y0 * PIXEL))
        pen.closePath()
    return pen.glyph()


def glyph_name(code):
    if code is None:
        return ".notdef"
    if code == 32:
        return "space"
    return f"uni{code:04X}"


def _name_strings(license_text):
    return {
        "copyright": "Drawn for Tarrowin.",
        "familyName": "Minecraft",
        "styleName": "Regular",
        "uniqueFontIdentifier": "Tarrowin: Minecraft Regular: 1.0",
        "fullName": "Minecraft Regular",
        "version": "Version 1.000",
        "psName": "Minecraft-Regular",
        "description": "A square-pixel font on a grid of eight pixels per em, made for Tarrowin's own windows.",
        "licenseDescription": license_text,
        "sampleText": "Zażółć gęślą jaźń",
    }


def _build(glyphs, license_text):
    order = [glyph_name(code) for code, _ in glyphs]
    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.updateHead(created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP, fontRevision=1.0, lowestRecPPEM=8,
                  flags=0x000B)  # baseline and left edge at 0, integer scaling keeps the pixels square
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({code: glyph_name(code) for code, _ in glyphs if code is not None})
    fb.setupGlyf({glyph_name(code): glyph_outline(rows) for code, rows in glyphs})
    # The pictures start at x = 0, so the left side bearing is 0 and one pixel of spacing follows on the right.
    fb.setupHorizontalMetrics({glyph_name(code): ((len(rows[0]) + 1) * PIXEL, 0) for code, rows in glyphs})
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable(_name_strings(license_text))
    fb.setupOS2(
        version=4,
        achVendID="TRWN",
        usWeightClass=400,
        usWidthClass=5,
        fsType=0,
        fsSelection=0x0040,  # REGULAR
        sTypoAscender=ASCENT,
        sTypoDescender=-DESCENT,
        sTypoLineGap=0,
        usWinAscent=ASCENT,
        usWinDescent=DESCENT,
        sxHeight=4 * PIXEL,
        sCapHeight=6 * PIXEL,
        yStrikeoutSize=PIXEL,
        yStrikeoutPosition=2 * PIXEL,
        ySubscriptXSize=512, ySubscriptYSize=512, ySubscriptXOffset=0, ySubscriptYOffset=128,
        ySuperscriptXSize=512, ySuperscriptYSize=512, ySuperscriptXOffset=0, ySuperscriptYOffset=384,
        # Latin 1 and Latin 2 (Central European): GDI picks the font for the Polish ANSI code page through these.
        ulCodePageRange1=(1 << 0) | (1 << 1),
        ulCodePageRange2=0,
        usDefaultChar=0,
        usBreakChar=32,
        usMaxContext=0,
    )
    fb.setupPost(keepGlyphNames=False, underlinePosition=-PIXEL // 2, underlineThickness=PIXEL // 2)
    # Ask for plain grid-fitted pixels at every size: smoothing would blur the square pixels.
    gasp = newTable("gasp")
    gasp.version = 1
    gasp.gaspRange = {0xFFFF: 0x0001 | 0x0004}
    fb.font["gasp"] = gasp
    out = io.BytesIO()
    fb.save(out)
    return out.getvalue()


def build_font(glyphs=None):
    glyphs = glyphs if glyphs is not None else read_glyphs()
    if len(glyphs) != GLYPH_COUNT:
        raise ValueError(f"the font needs {GLYPH_COUNT} glyphs, {GLYPHS_FILE.name} has {len(glyphs)}")
    codes = {code for code, _ in glyphs}
    missing = [chr(c) for c in list(range(32, 127)) + [ord(ch) for ch in POLISH] if c not in codes]
    if missing:
        raise ValueError("no glyph for " + "".join(missing))
    base = "This font may be used, copied and changed freely."
    size = len(_build(glyphs, base))
    if size > FILE_SIZE:
        raise ValueError(f"the font is {size} bytes before padding, more than the {FILE_SIZE} it must have")
    # Each character adds two bytes to the Windows name record and one to the Macintosh one; the table is padded
    # to four bytes, so try lengths until the file hits the size exactly.
    for extra in range(0, FILE_SIZE - size + 8):
        data = _build(glyphs, base + " " * extra)
        if len(data) == FILE_SIZE:
            return data
    raise ValueError(f"cannot pad the font to exactly {FILE_SIZE} bytes")

