"""Paints a sample of Tarrowin's look from the files in resources/, to judge the assets by eye.

Usage: /usr/bin/python3 tools/preview_assets.py [OUT.png]   (default /tmp/h1_preview.png)
Text is rasterised without smoothing by FreeType, near to what GDI does with the font; font sizes are in pixels
(12 points on a 96 DPI screen are 16 pixels).
"""

import sys
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

RES = Path(__file__).resolve().parent.parent / "resources"


def load(name):
    return Image.open(RES / name).convert("RGB")


def tile(canvas, picture, box):
    x0, y0, x1, y1 = box
    for y in range(y0, y1, picture.height):
        for x in range(x0, x1, picture.width):
            piece = picture.crop((0, 0, min(picture.width, x1 - x), min(picture.height, y1 - y)))
            canvas.paste(piece, (x, y))


def font(px):
    return ImageFont.truetype(str(RES / "mcfont.ttf"), px)


def text(draw, xy, s, px, fill=(255, 255, 255), shadow=None):
    f = font(px)
    if shadow:
        draw.text((xy[0] + shadow, xy[1] + shadow), s, font=f, fill=(63, 63, 63))
    draw.text(xy, s, font=f, fill=fill)


def button(canvas, draw, x, y, caption, hover):
    prefix = "btnh" if hover else "btn"
    left, middle, right = (load(f"{prefix}{part}.bmp") for part in "lmr")
    width = int(draw.textlength(caption, font=font(19))) + 40  # measured at 14 points, drawn at 12
    canvas.paste(left, (x, y))
    canvas.paste(middle.crop((0, 0, width - 6, 32)), (x + 3, y))
    canvas.paste(right, (x + width - 3, y))
    tw = int(draw.textlength(caption, font=font(16)))
    tx = width // 2 + x - tw // 2
    text(draw, (tx, y + 4), caption, 16, shadow=2)
    return width


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/h1_preview.png"
    w, h = 900, 620
    canvas = Image.new("RGB", (w, h))
    draw = ImageDraw.Draw(canvas)
    draw.fontmode = "1"  # no smoothing: the pixels stay square
    tile(canvas, load("bg.bmp"), (0, 0, w, h - 102))
    tile(canvas, load("footer.bmp"), (0, h - 102, w, h))

    y = 8
    for px in (11, 16, 19, 24):
        text(draw, (10, y), "Zażółć gęślą jaźń! ZAŻÓŁĆ GĘŚLĄ JAŹŃ 0123456789", px)
        y += px + 4
        text(draw, (10, y), "The quick brown fox jumps over the lazy dog. ŁÓDŹ, ŚĆIŃ?", px)
        y += px + 6
    text(draw, (10, y), " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ „cytat” “quote” ’ «»  – — … 20° § € öü", 16)
    y += 22
    text(draw, (10, y), "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz", 16)
    y += 22
    text(draw, (10, y), "BŁĄD: Nie można utworzyć folderu.  Przejdź do folderu  Usuń  Edytuj", 16, shadow=2)
    y += 24
    text(draw, (10, y), "Rozmiar: 1234 MB   12 / 345   (8 pt)", 11, fill=(219, 219, 219))

    x = 10
    for i, caption in enumerate(["Dodaj", "Kopiuj", "Edytuj", "Usuń", "Przejdź do folderu"]):
        x += button(canvas, draw, x, h - 102 + 35, caption, hover=(i == 1)) + 8
    x = 10
    for i, caption in enumerate(["Tak", "Nie", "OK", "Anuluj"]):
        x += button(canvas, draw, x, y + 30, caption, hover=(i == 0)) + 8
    canvas.save(out)
    # The same sample doubled, to see single pixels.
    canvas.crop((0, 0, w // 2, h // 2)).resize((w, h), Image.NEAREST).save(out.replace(".png", "_zoom.png"))


if __name__ == "__main__":
    main()
