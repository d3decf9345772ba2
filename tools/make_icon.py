"""Draws tarrowin.ico: two grass blocks, one behind the other, for "copies of the game".

Regenerate with `/usr/bin/python3 tools/gen_assets.py` (writes all assets into resources/).
Each size is drawn on its own with 4 x 4 samples per pixel, so small icons keep crisp block edges.
"""

import struct
import zlib

from make_bitmaps import noise

SIZES = (256, 128, 64, 48, 32, 24, 16)
SAMPLES = 4

GRASS = [(74, 128, 46), (86, 146, 52), (98, 160, 58), (112, 174, 66)]
DIRT = [(102, 70, 45), (118, 82, 53), (134, 94, 62), (92, 62, 40)]


def texel_colour(face, u, v, texels, salt):
    """Colour of face 'top', 'left' or 'right' at face coordinates u, v in [0, 1)."""
    tx, ty = int(u * texels), int(v * texels)
    pick = noise(tx, ty, salt + {"top": 0, "left": 1, "right": 2}[face])
    if face == "top":
        return GRASS[int(pick * len(GRASS))]
    # Grass hangs over the side: two rows of green with a ragged lower edge.
    hang = 2 if noise(tx, 0, salt + 7) < 0.5 else 1
    if ty < (hang * texels) // 8 + (1 if texels < 8 else 0):
        return GRASS[int(pick * (len(GRASS) - 1))]
    return DIRT[int(pick * len(DIRT))]


class Block:
    """An isometric cube: centre of its top face at (cx, cy), edge a, in units of the icon's side."""

    def __init__(self, cx, cy, a, light, salt):
        self.cx, self.cy, self.a, self.light, self.salt = cx, cy, a, light, salt
        self.dx = a * 0.866  # half the width of the top rhombus
        self.dy = a * 0.5

    def face_at(self, x, y):
        """(face, u, v) of the point, or None when it is outside the cube."""
        px, py = x - self.cx, y - self.cy
        # Top: the rhombus spanned by the vectors to its right and left corners from its back corner.
        # Solve p = back + u * (dx, dy) + v * (-dx, dy).
        bx, by = px, py + self.dy
        u = (bx / self.dx + by / self.dy) / 2
        v = (by / self.dy - bx / self.dx) / 2
        if 0 <= u < 1 and 0 <= v < 1:
            return "top", u, v
        # Sides: the left face runs from the left corner to the front corner and down by a.
        if -self.dx <= px < 0:
            u = (px + self.dx) / self.dx
            top = self.dy * u  # top edge of the left face rises from the left corner to the front corner
            v = (py - top) / self.a
            if 0 <= v < 1:
                return "left", u, v
        if 0 <= px < self.dx:
            u = px / self.dx
            top = self.dy * (1 - u)
            v = (py - top) / self.a
            if 0 <= v < 1:
                return "right", u, v
        return None

    def colour(self, x, y, texels):
        hit = self.face_at(x, y)
        if hit is None:
            return None
        face, u, v = hit
        r, g, b = texel_colour(face, u, v, texels, self.salt)
        f = {"top": 1.0, "left": 0.82, "right": 0.64}[face] * self.light
        # A dark rim along every face edge keeps the cube readable against any desktop.
        rim = 0.035 if texels >= 8 else 0.07
        if min(u, v, 1 - u, 1 - v) < rim:
            f *= 0.55
        return (r * f, g * f, b * f)


def render(size):
    texels = 8 if size >= 48 else 4
    back = Block(0.62, 0.24, 0.32, 0.72, 50)
    front = Block(0.38, 0.44, 0.32, 1.0, 60)
    pixels = []
    for py in range(size):
        for px in range(size):
            acc = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / size
                    y = (py + (sy + 0.5) / SAMPLES) / size
                    c = front.colour(x, y, texels) or back.colour(x, y, texels)
                    if c is not None:
                        covered += 1
                        for i in range(3):
                            acc[i] += c[i]
            if covered:
                rgb = tuple(int(round(acc[i] / covered)) for i in range(3))
                alpha = int(round(255 * covered / (SAMPLES * SAMPLES)))
            else:
                rgb, alpha = (0, 0, 0), 0
            pixels.append((*rgb, alpha))
    return pixels


def png_bytes(size, pixels):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))

    raw = bytearray()
    for y in range(size):
        raw.append(0)  # no filter
        for r, g, b, a in pixels[y * size:(y + 1) * size]:
            raw += bytes((r, g, b, a))
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(
        b"IEND", b"")


def dib_bytes(size, pixels):
    """The icon image as Windows keeps it: a 32-bit DIB of double height, then the 1-bit AND mask."""
    mask_stride = ((size + 31) // 32) * 4
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        row = pixels[y * size:(y + 1) * size]
        for r, g, b, a in row:
            colour += bytes((b, g, r, a))
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return info + bytes(colour) + bytes(mask)


def ico_bytes():
    images = []
    for size in SIZES:
        pixels = render(size)
        # Vista and later read PNG inside an icon; it keeps the 256 image small.
        images.append((size, png_bytes(size, pixels) if size == 256 else dib_bytes(size, pixels)))
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries = bytearray()
    for size, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + bytes(entries) + b"".join(data for _, data in images)
