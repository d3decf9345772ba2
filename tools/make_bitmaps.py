"""Draws Tarrowin's eight bitmaps: the background, the footer and the two three-slice buttons.

Regenerate with `/usr/bin/python3 tools/gen_assets.py` (writes all assets into resources/).
All randomness comes from `noise`, a hash of the coordinates, so the pictures are the same on every run.
"""

import struct


def noise(x, y, salt):
    """A value in [0, 1) that depends only on its arguments (a 32-bit integer hash, not Python's `hash`)."""
    h = (x * 374761393 + y * 668265263 + salt * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    h ^= h >> 16
    return h / 2**32


def bmp_bytes(pixels):
    """A 24-bit BI_RGB BMP file of `pixels`, a list of rows (top first) of (r, g, b)."""
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = bytearray()
    for row in reversed(pixels):  # bottom-up, as BMP stores it
        for r, g, b in row:
            body += bytes((b, g, r))
        body += bytes(stride - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + bytes(body)


def clamp(v):
    return max(0, min(255, int(round(v))))


def shade(rgb, f):
    return tuple(clamp(c * f) for c in rgb)


def background():
    """48 x 48 dark stone: 16 x 16 blocks of 3 pixels, whose shades wrap around so the tile has no seams."""
    size, block = 48, 3
    cells = size // block
    levels = [(36, 36, 39), (42, 42, 45), (48, 48, 51), (54, 54, 57), (61, 61, 64)]

    def cell_level(cx, cy):
        # A coarse wrapped blob pattern plus per-block jitter gives stone-like patches rather than static.
        coarse = sum(noise((cx + dx) % cells // 4, (cy + dy) % cells // 4, 11)
                     for dx in (0, 2) for dy in (0, 2)) / 4
        v = 0.55 * coarse + 0.45 * noise(cx, cy, 12)
        return min(len(levels) - 1, int(v * len(levels)))

    grid = [[cell_level(cx, cy) for cx in range(cells)] for cy in range(cells)]
    # A few darker pits, each with a lighter block to its lower right, read as a chipped surface.
    for cy in range(cells):
        for cx in range(cells):
            if noise(cx, cy, 13) < 0.06:
                grid[cy][cx] = 0
                grid[(cy + 1) % cells][(cx + 1) % cells] = len(levels) - 1
    return [[levels[grid[y // block][x // block]] for x in range(size)] for y in range(size)]


def footer():
    """64 x 102 earth: 4-pixel blocks of brown that wrap horizontally, under a dark edge."""
    width, height, block = 64, 102, 4
    edge = 2
    cells_x = width // block
    browns = [(44, 30, 21), (54, 37, 26), (63, 44, 31), (72, 51, 36), (82, 58, 41)]
    pebbles = [(70, 64, 58), (86, 79, 71)]
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if y < edge:
                row.append((18, 13, 10))
                continue
            cx, cy = x // block, (y - edge) // block
            v = 0.6 * noise(cx % cells_x, cy, 21) + 0.4 * noise((cx + 1) % cells_x // 2, cy // 2, 22)
            colour = browns[min(len(browns) - 1, int(v * len(browns)))]
            if noise(cx % cells_x, cy, 23) < 0.05:
                colour = pebbles[int(noise(cx, cy, 24) * len(pebbles))]
            # The earth darkens towards the edge as if it lay in the shadow of the tiles above.
            depth = y - edge
            if depth < 12:
                colour = shade(colour, 0.62 + 0.38 * depth / 12)
            row.append(colour)
        rows.append(row)
    return rows


BUTTON_HEIGHT = 32
CAP_WIDTH = 3
MIDDLE_WIDTH = 314

NORMAL = {"face": (118, 118, 118), "light": (168, 168, 168), "dark": (76, 76, 76), "border": (14, 14, 14)}
HOVER = {"face": (104, 116, 160), "light": (160, 176, 224), "dark": (62, 70, 104), "border": (14, 16, 24)}


def button_column(x, tone, kind):
    """One column of the button: kind is 'left', 'middle' or 'right'; x picks the face texture."""
    column = []
    for y in range(BUTTON_HEIGHT):
        if y == 0 or y == BUTTON_HEIGHT - 1:
            column.append(tone["border"])
        elif kind == "left" and x == 0 or kind == "right" and x == CAP_WIDTH - 1:
            column.append(tone["border"])
        elif y <= 2 or kind == "left" and x == 1:
            column.append(tone["light"])
        elif y >= BUTTON_HEIGHT - 4 or kind == "right" and x == CAP_WIDTH - 2:
            column.append(tone["dark"])
        else:
            # Gentle 2-pixel blocks keep the stone look without disturbing the caption.
            v = noise(x // 2, y // 2, 31 if kind == "middle" else 32 + x)
            column.append(shade(tone["face"], 0.95 + 0.1 * v))
    return column


def button_piece(width, tone, kind):
    columns = [button_column(x, tone, kind) for x in range(width)]
    return [[columns[x][y] for x in range(width)] for y in range(BUTTON_HEIGHT)]


def all_bitmaps():
    """{file name: bytes} for every bitmap resource."""
    pictures = {
        "bg.bmp": background(),
        "footer.bmp": footer(),
        "btnl.bmp": button_piece(CAP_WIDTH, NORMAL, "left"),
        "btnm.bmp": button_piece(MIDDLE_WIDTH, NORMAL, "middle"),
        "btnr.bmp": button_piece(CAP_WIDTH, NORMAL, "right"),
        "btnhl.bmp": button_piece(CAP_WIDTH, HOVER, "left"),
        "btnhm.bmp": button_piece(MIDDLE_WIDTH, HOVER, "middle"),
        "btnhr.bmp": button_piece(CAP_WIDTH, HOVER, "right"),
    }
    return {name: bmp_bytes(rows) for name, rows in pictures.items()}
