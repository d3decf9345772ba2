"""Builds mcfont.ttf, the pixel font "Minecraft" that every text of Tarrowin is drawn in.

Regenerate with `/usr/bin/python3 tools/gen_assets.py` (writes all assets into resources/).
The glyph pictures live in tools/font_glyphs.txt; this file turns them into outlines and bitmap strikes.
"""

import io
import struct
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import ttProgram
from fontTools.ttLib.tables.DefaultTable import DefaultTable

UNITS_PER_EM = 1024
PIXEL = 128  # 8 font pixels per em
ROWS_ABOVE_BASELINE = 7
ASCENT = ROWS_ABOVE_BASELINE * PIXEL  # 896
DESCENT = UNITS_PER_EM - ASCENT  # 128: one pixel of descender, so ascent + descent is the em
GLYPH_COUNT = 128

# Ems that are no whole multiple of the eight-pixel grid: the text sizes 8 and 14 pt at 96 and at 192 dpi.
# Scaled outlines would make a font pixel 1 or 2 screen pixels wide at random there, so each gets a strike of
# bitmaps with every font pixel drawn as the same square of screen pixels.
STRIKE_PPEMS = (11, 19, 21, 37)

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


def strike_scale(ppem):
    """Screen pixels per font pixel: the largest whole number whose em still fits the em asked for."""
    return max(1, ppem // 8)


def strike_advance(columns, ppem):
    """The advance of a glyph `columns` font pixels wide: its design advance (the picture and one pixel of
    spacing) enlarged as its pixels are, so every gap between letters is the design's gap enlarged too."""
    return (columns + 1) * strike_scale(ppem)


def strike_ascent(ppem):
    """The ascent GDI gives the outlines at this em (usWinAscent scaled and rounded), kept for the strike."""
    return (ASCENT * ppem + UNITS_PER_EM // 2) // UNITS_PER_EM


def strike_glyph(rows, ppem):
    """(big glyph metrics, bit-aligned image) of one glyph: each set font pixel becomes scale x scale screen
    pixels, and the ink stands where its design puts it, enlarged alike."""
    n = strike_scale(ppem)
    columns = len(rows[0])
    advance = strike_advance(columns, ppem)
    set_pixels = [(x, y) for y, row in enumerate(rows) for x, ch in enumerate(row) if ch == "#"]
    if not set_pixels:  # the space: one blank pixel, since not every rasteriser takes an empty image
        return struct.pack(">BBbbBbbB", 1, 1, 0, 0, advance, 0, 0, ppem), b"\0"
    x0 = min(x for x, _ in set_pixels)
    x1 = max(x for x, _ in set_pixels) + 1
    y0 = min(y for _, y in set_pixels)
    y1 = max(y for _, y in set_pixels) + 1
    width, height = (x1 - x0) * n, (y1 - y0) * n
    left = x0 * n
    top = (ROWS_ABOVE_BASELINE - y0) * n  # rows run down from ROWS_ABOVE_BASELINE font pixels above the baseline
    bits = []
    for py in range(height):
        for px in range(width):
            bits.append(rows[y0 + py // n][x0 + px // n] == "#")
    bits += [False] * (-len(bits) % 8)
    image = bytes(sum(bit << (7 - i) for i, bit in enumerate(bits[k:k + 8])) for k in range(0, len(bits), 8))
    metrics = struct.pack(">BBbbBbbB", height, width, left, top, advance, 0, 0, ppem)
    return metrics, image


def bitmap_strikes(glyphs):
    """The EBLC and EBDT tables: one 1-bit strike per STRIKE_PPEMS entry covering every glyph, index format 1
    (an offset per glyph) over image format 7 (big metrics, bit-aligned rows)."""
    ebdt = bytearray(struct.pack(">L", 0x00020000))
    header_size = 8
    size_table_size = 48
    sizes, subtables = [], []
    offset = header_size + size_table_size * len(STRIKE_PPEMS)
    for ppem in STRIKE_PPEMS:
        image_start = len(ebdt)
        offsets, metrics_seen = [], []
        for _, rows in glyphs:
            offsets.append(len(ebdt) - image_start)
            metrics, image = strike_glyph(rows, ppem)
            ebdt += metrics + image
            metrics_seen.append(struct.unpack(">BBbbBbbB", metrics))
        offsets.append(len(ebdt) - image_start)
        last = len(glyphs) - 1
        # One subtable array entry (8 bytes) and then the subtable: header and the offsets.
        subtable = struct.pack(">HHL", 0, last, 8) + struct.pack(">HHL", 1, 7, image_start)
        subtable += b"".join(struct.pack(">L", o) for o in offsets)
        ascent = strike_ascent(ppem)
        hori = struct.pack(
            ">bbBbbbbbbbbb", ascent, ascent - ppem, max(m[4] for m in metrics_seen), 1, 0, 0,
            min(m[2] for m in metrics_seen), min(m[4] - m[2] - m[1] for m in metrics_seen),
            max(m[3] for m in metrics_seen), min(m[3] - m[0] for m in metrics_seen), 0, 0)
        vert = struct.pack(">bbBbbbbbbbbb", ascent, ascent - ppem, ppem, 1, 0, 0, 0, 0, 0, 0, 0, 0)
        sizes.append(struct.pack(">LLLL", offset, len(subtable), 1, 0) + hori + vert +
                     struct.pack(">HHBBBB", 0, last, ppem, ppem, 1, 0x01))  # 1 bit deep, horizontal metrics
        subtables.append(subtable)
        offset += len(subtable)
    eblc = struct.pack(">LL", 0x00020000, len(STRIKE_PPEMS)) + b"".join(sizes) + b"".join(subtables)
    return eblc, bytes(ebdt)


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
    # Baseline and left edge at 0, integer scaling keeps the pixels square, and the advances at the strikes' ems
    # are the device widths of hdmx rather than scaled ones.
    fb.updateHead(created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP, fontRevision=1.0, lowestRecPPEM=8,
                  flags=0x001B)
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
    # Wine measures text (GetTextExtentPoint32, GetCharABCWidths) from the outlines and draws it from the strike,
    # so both must advance alike: hdmx gives the outlines the strike's advances at its ems. FreeType reads hdmx
    # only for bytecode-hinted glyphs, so a prep program keeps its auto-hinter away (which also moved stems), and
    # its INSTCTRL marks the font as one whose widths its newer interpreter must not second-guess.
    prep = newTable("prep")
    prep.program = ttProgram.Program()
    prep.program.fromAssembly(["PUSHB[ ]", "4 3", "INSTCTRL[ ]"])
    fb.font["prep"] = prep
    fb.font["maxp"].maxStackElements = 2
    hdmx = newTable("hdmx")
    hdmx.hdmx = {ppem: {glyph_name(code): strike_advance(len(rows[0]), ppem) for code, rows in glyphs}
                 for ppem in STRIKE_PPEMS}
    fb.font["hdmx"] = hdmx
    eblc, ebdt = bitmap_strikes(glyphs)
    for tag, data in (("EBLC", eblc), ("EBDT", ebdt)):
        table = DefaultTable(tag)
        table.data = data
        fb.font[tag] = table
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
    return _build(glyphs, "This font may be used, copied and changed freely.")
