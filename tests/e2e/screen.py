"""Reading Tarrowin's windows from screenshots, the way a user reads them: which text stands where, which
buttons are drawn, where tiles are, how far the progress bar has come.

Texts are recognised by drawing the expected text with GDI in the program's own font file (resources/mcfont.ttf,
the pixel font the program embeds) and comparing it with the pixels of the text colour in the screenshot. The
program draws text without smoothing, in exact colours, so those pixels belong to text and nothing else. The
bitmaps (background, footer, buttons) are compared pixel for pixel with the files in resources/.
"""

from pathlib import Path

import numpy as np
from PIL import Image

WHITE = (255, 255, 255)
SILVER = (0xC0, 0xC0, 0xC0)
SKY_BLUE = (0x0C, 0xAF, 0xFE)  # the size text: Windows colour 16690956
COUNTER_GREY = (0xDB, 0xDB, 0xDB)
BAR_GREEN = (0x80, 0xFF, 0x80)
TRACK_GREY = (0x80, 0x80, 0x80)


class Look:
    """The pictures of resources/ and reference drawings of texts. `renderer` draws a list of (points, text) with
    GDI in the program's font (tests/helpers/textpicture.exe under Wine) and returns (width, mask) for each."""

    def __init__(self, source_dir, renderer):
        res = Path(source_dir) / "resources"
        self.font_path = res / "mcfont.ttf"
        load = lambda n: np.asarray(Image.open(res / f"{n}.bmp").convert("RGB"), dtype=np.int16)
        self.bg = load("bg")
        self.footer = load("footer")
        self.caps = {"normal": (load("btnl"), load("btnr")), "hover": (load("btnhl"), load("btnhr"))}
        self.renderer = renderer
        self._texts = {}

    def prefetch(self, requests):
        """Draws every (points, text) not drawn yet, in one batch."""
        missing = sorted({(p, t) for p, t in requests if (p, t) not in self._texts})
        if missing:
            for key, value in zip(missing, self.renderer(missing)):
                self._texts[key] = value

    def _drawn(self, text, points):
        self.prefetch([(points, text)])
        return self._texts[(points, text)]

    def text_width(self, text, points):
        return self._drawn(text, points)[0]

    def render(self, text, points):
        """The text as the program draws it at (0, 0): a boolean mask, top-left at the top of the line."""
        return self._drawn(text, points)[1]

    def text_score(self, shot, text, points, colour, x, y, search=3):
        """How well the text drawn at (x, y) in the colour matches the screenshot: the best overlap (0 to 1) of
        the drawn pixels with the pixels of that colour, over small shifts of up to `search` pixels."""
        return self.mask_score(shot, self.render(text, points), colour, x, y, search)

    def mask_score(self, shot, mask, colour, x, y, search=3):
        pixels = as_array(shot)
        if not mask.any():
            return 0.0
        h, w = mask.shape
        region = colour_mask(pixels, colour, x - search, y - search, w + 2 * search, h + 2 * search)
        best = 0.0
        for dy in range(2 * search + 1):
            for dx in range(2 * search + 1):
                window = region[dy:dy + h, dx:dx + w]
                inter = np.logical_and(window, mask).sum()
                union = np.logical_or(window, mask).sum()
                if union:
                    best = max(best, inter / union)
        return float(best)

    def best_text(self, shot, candidates, points, colour, x, y, search=3):
        """The candidate text that matches best at (x, y), with its score."""
        self.prefetch([(points, t) for t in candidates])
        scored = [(self.text_score(shot, t, points, colour, x, y, search), t) for t in candidates]
        scored.sort(reverse=True)
        return scored[0][1], scored[0][0]

    def description_layout(self, text, points, width, line_height):
        """Where the program's word wrap puts each piece (a space and a word): a new line when the next piece
        would pass the width."""
        words = split_words(text)
        self.prefetch([(points, " " + w) for w in words])
        layout, x, y = [], 0, 0
        for word in words:
            piece = " " + word
            w = self.text_width(piece, points)
            if x + w > width:
                x, y = 0, y + line_height
            layout.append((x, y, piece))
            x += w
        return layout

    def description_mask(self, text, points, width, line_height, lines=None):
        """The wrapped text as one mask, drawn piece by piece as the program draws it; `lines` keeps only the
        first lines."""
        layout = self.description_layout(text, points, width, line_height)
        if lines is not None:
            layout = [p for p in layout if p[1] < lines * line_height]
        if not layout:
            return np.zeros((1, 1), dtype=bool)
        masks = [(x, y, self.render(piece, points)) for x, y, piece in layout]
        w = max(x + m.shape[1] for x, y, m in masks)
        h = max(y + m.shape[0] for x, y, m in masks)
        out = np.zeros((h, w), dtype=bool)
        for x, y, m in masks:
            out[y:y + m.shape[0], x:x + m.shape[1]] |= m
        return out

    def description_score(self, shot, text, points, colour, x, y, width, line_height, lines=None, search=2):
        mask = self.description_mask(text, points, width, line_height, lines)
        return self.mask_score(shot, mask, colour, x, y, search)

    def background_at(self, shot, left, top, right, bottom):
        """True when the rectangle shows nothing but the main window's background texture (no tile there)."""
        pixels = as_array(shot)[top:bottom, left:right]
        ys, xs = np.mgrid[top:bottom, left:right]
        expected = self.bg[ys % self.bg.shape[0], xs % self.bg.shape[1]]
        return bool((pixels == expected).all())

    def find_buttons(self, shot, y):
        """The buttons drawn with their top at y: a list of (left, right, look) found by their left and right caps,
        where right is one past the last pixel (so the width is right - left)."""
        pixels = as_array(shot)
        band = pixels[y:y + 32]
        if band.shape[0] < 32:
            return []
        lefts, rights = [], []
        for look, (lcap, rcap) in self.caps.items():
            for x in range(0, band.shape[1] - 2):
                window = band[:, x:x + 3]
                if window.shape[1] < 3:
                    break
                if (window == lcap).all():
                    lefts.append((x, look))
                if (window == rcap).all():
                    rights.append(x + 3)
        lefts.sort()
        rights.sort()
        buttons = []
        for x, look in lefts:
            after = [r for r in rights if r > x + 6]
            if after:
                buttons.append((x, after[0], look))
        return buttons

    def bar_fill(self, shot):
        """Pixels of the dialog's progress bar that are green, along its middle row (the bar is 400 wide)."""
        row = as_array(shot)[89, 100:500]
        return int((row == np.array(BAR_GREEN)).all(axis=1).sum())

    def bar_present(self, shot):
        row = as_array(shot)[89, 100:500]
        green = (row == np.array(BAR_GREEN)).all(axis=1)
        grey = (row == np.array(TRACK_GREY)).all(axis=1)
        return bool((green | grey).all())

    def colour_count(self, shot, colour, left, top, right, bottom):
        return int(colour_mask(as_array(shot), colour, left, top, right - left, bottom - top).sum())


def split_words(text):
    """The program's splitting rules: space, CR and LF separate; a quote (' or ") opens a run up to the same
    quote in which nothing separates; empty words are dropped."""
    words, word, quote = [], "", None
    for ch in text:
        if quote:
            word += ch
            if ch == quote:
                quote = None
        elif ch in " \r\n":
            if word:
                words.append(word)
            word = ""
        else:
            word += ch
            if ch in "'\"":
                quote = ch
    if word:
        words.append(word)
    return words


def as_array(shot):
    if isinstance(shot, np.ndarray):
        return shot
    return np.asarray(shot.convert("RGB"), dtype=np.int16)


def colour_mask(pixels, colour, x0, y0, w, h):
    """Pixels of exactly that colour in the rectangle, as a boolean array of h x w; outside the picture is False."""
    out = np.zeros((h, w), dtype=bool)
    H, W = pixels.shape[:2]
    sx0, sy0 = max(0, x0), max(0, y0)
    sx1, sy1 = min(W, x0 + w), min(H, y0 + h)
    if sx1 <= sx0 or sy1 <= sy0:
        return out
    part = pixels[sy0:sy1, sx0:sx1]
    out[sy0 - y0:sy1 - y0, sx0 - x0:sx1 - x0] = (part == np.array(colour)).all(axis=2)
    return out
