"""Tarrowin at one display scale, driven from outside: an X display and a Wine prefix of this scale's own, the
prefix's LogPixels set before Wine starts, the built program started from a program folder with a store of two
pages, and a pointer and keyboard driven with xdotool at device pixels.

  /usr/bin/python3 tests/e2e/run_dpi.py SOURCE_DIR BUILD_DIR DPI

At 96 dpi the run keeps its pictures as the reference (BUILD_DIR/dpi-shots/96/). At every other scale s each
picture must be that reference enlarged by s without smoothing: the client area round(801 s) x round(464 s), the
same layout, no colour the reference lacks and, at whole-number scales, every design pixel an s x s block. The
steps: the first paint, a click at the scaled centre of the second tile (it is selected), the thumb dragged to
page 2, and the "Dodaj" prompt with typed text, which the text box shows at the size of the text around it,
whole. Every picture lands in BUILD_DIR/dpi-shots/<dpi>/; a failure says which one and leaves the expected
picture and the difference beside it.
"""

import json
import shutil
import sys
import time
import traceback
from pathlib import Path
from types import SimpleNamespace

import numpy as np
from PIL import Image

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))

from harness import (TITLE, WINE, Display, E2EFailure, Sandbox, Tarrowin, Wine, X, check,  # noqa: E402
                     wait_for, write_name_file)
from screen import Look  # noqa: E402

DESIGN = (801, 464)
DIALOG = (600, 160)
EDIT_BOX = (124, 65, 477, 97)  # the text box in the dialog's design units: left, top, right, bottom
WHITE = (255, 255, 255)
THUMB_GREY = (0xDB, 0xDB, 0xDB)
TYPED = "Nowa kopia ąę"


def to_device(n, dpi):
    """A design size as device pixels, to the nearest with halves away from zero, as the program sizes it."""
    return (n * dpi + 48) // 96


def edge(p, dpi):
    """The first device pixel of design pixel p's block."""
    return -((-p * dpi) // 96)


def centre(p, dpi):
    """The middle of design pixel p's block, where a person aims at it."""
    return (edge(p, dpi) + edge(p + 1, dpi) - 1) // 2


def enlarged(reference, dpi, width, height):
    """The reference picture as the program enlarges it: device pixel (x, y) shows design pixel
    (x * 96 div dpi, y * 96 div dpi)."""
    ys = np.minimum(np.arange(height) * 96 // dpi, reference.shape[0] - 1)
    xs = np.minimum(np.arange(width) * 96 // dpi, reference.shape[1] - 1)
    return reference[ys][:, xs]


def pixels(image):
    return np.asarray(image.convert("RGB"), dtype=np.uint8)


def colours(array):
    flat = array.reshape(-1, 3).astype(np.uint32)
    return set(np.unique(flat[:, 0] << 16 | flat[:, 1] << 8 | flat[:, 2]).tolist())


class Run:
    def __init__(self, source_dir, build_dir, dpi):
        # Absolute, since Wine takes no relative WINEPREFIX.
        self.source_dir, self.build_dir, self.dpi = Path(source_dir).resolve(), Path(build_dir).resolve(), dpi
        self.shots = self.build_dir / "dpi-shots" / str(dpi)
        self.reference_dir = self.build_dir / "dpi-shots" / "96"
        if self.shots.exists():
            for old in self.shots.iterdir():
                old.unlink()
        self.shots.mkdir(parents=True, exist_ok=True)
        self.counter = 0
        self.log = open(self.shots / "run.log", "w")
        self.display = self.wine = self.x = self.app = None
        self.look = Look(self.source_dir, None)

    def say(self, text):
        print(f"[{self.dpi} dpi] {text}", flush=True)
        self.log.write(text + "\n")
        self.log.flush()

    def save(self, image, label):
        self.counter += 1
        path = self.shots / f"{self.counter:02d}-{label}.png"
        image.save(path)
        return path

    # Display, prefix and program.
    def start(self):
        part = f"-dpi{self.dpi}"
        self.display = Display(self.build_dir, self.source_dir, part)
        self.display.start()
        self.x = X(self.display)
        self.wine = Wine(self.build_dir, self.display, part)
        self.set_log_pixels()
        self.wine.start()
        self.tmp = self.build_dir / "dpi-sandboxes" / str(self.dpi)
        if self.tmp.exists():
            shutil.rmtree(self.tmp)
        self.tmp.mkdir(parents=True)
        sandbox = Sandbox(self.tmp, self.build_dir, "user")
        (sandbox.appdata / ".minecraft").mkdir()
        (sandbox.appdata / ".minecraft" / "options.txt").write_text("lang:pl_pl\n")
        # Six copies beside the default entry: seven tiles, two pages of six at 801 x 464.
        for k in range(1, 7):
            write_name_file(sandbox.store / f"kopia{k}", f"Kopia {k}",
                            f"Świat numer {k} z opisem na dwie linijki, żeby zawijanie było widać")
        self.x.run("xdotool", "mousemove", "0", "0")
        suite = SimpleNamespace(x=self.x, wine=self.wine, case_runs=[])
        self.app = Tarrowin(suite, sandbox)
        self.app.start()

    def set_log_pixels(self):
        """The display scale is read by Wine when it starts, so it is written while no wineserver runs."""
        prefix = self.wine.prefix
        self.wine.make_prefix()
        self.wine._quiet(WINE + ["reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t",
                          "REG_DWORD", "/d", str(self.dpi), "/f"])
        self.wine._quiet(["wineserver", "-w"])
        user_reg = (prefix / "user.reg").read_text(errors="replace")
        check(f'"LogPixels"=dword:{self.dpi:08x}' in user_reg,
              f"the prefix {prefix} does not hold LogPixels = {self.dpi}; see {self.wine.log}")

    def stop(self):
        if self.app:
            self.app.close()
        if self.wine:
            self.wine.stop()
        if self.display:
            self.display.stop()
        self.log.close()

    # Pictures.
    def shot(self, win):
        return wait_for(lambda: self.x.screenshot(win), 10, "a screenshot")

    def reference(self, label):
        path = sorted(self.reference_dir.glob(f"*-{label}.png"))
        check(path, f"the 96-dpi picture '{label}' is missing from {self.reference_dir} (the 96-dpi run comes first)")
        return pixels(Image.open(path[-1]))

    def normalise(self, array, thumb_band):
        """The thumb is white while the window holds the keyboard focus and light grey otherwise, which the window
        manager decides; within its band both count as one."""
        out = array.copy()
        if thumb_band:
            top, bottom = thumb_band
            band = out[top:bottom]
            grey = (band == THUMB_GREY).all(axis=2)
            band[grey] = WHITE
        return out

    def expect_enlarged(self, win, label, design_size, thumb_band=None, mask=None, timeout=20):
        """Waits until the window shows the reference picture `label` enlarged to this scale; returns the shot.
        mask: a device rectangle left out of the comparison (the text box, which the system draws)."""
        w, h = to_device(design_size[0], self.dpi), to_device(design_size[1], self.dpi)
        reference = self.reference(label)
        check(reference.shape[:2] == (design_size[1], design_size[0]),
              f"the 96-dpi picture '{label}' is {reference.shape[1]} x {reference.shape[0]}")
        band = thumb_band and (edge(thumb_band[0], self.dpi), edge(thumb_band[1], self.dpi))
        expected = self.normalise(enlarged(reference, self.dpi, w, h), band)
        state = {}

        def matches():
            image = self.shot(win)
            got = pixels(image)
            state["image"], state["got"] = image, got
            if got.shape[:2] != (h, w):
                state["why"] = f"the picture is {got.shape[1]} x {got.shape[0]}, not {w} x {h}"
                return False
            differ = (self.normalise(got, band) != expected).any(axis=2)
            if mask:
                l, t, r, b = mask
                differ[t:b, l:r] = False
            state["differ"] = differ
            state["why"] = f"{int(differ.sum())} pixels differ from the 96-dpi picture enlarged"
            return not differ.any()
        try:
            wait_for(matches, timeout, f"the picture '{label}' enlarged", interval=0.2)
        except E2EFailure:
            path = self.save(state["image"], label)
            Image.fromarray(expected).save(self.shots / f"{path.stem}-expected.png")
            if "differ" in state:
                Image.fromarray((state["differ"] * 255).astype(np.uint8)).save(self.shots / f"{path.stem}-diff.png")
            raise E2EFailure(f"'{label}': {state['why']}; see {path} and the -expected and -diff pictures beside it")
        self.save(state["image"], label)
        got = state["got"]
        if mask:
            l, t, r, b = mask
            got = got.copy()
            got[t:b, l:r] = got[0, 0]
        extra = colours(got) - colours(reference)
        check(not extra, f"'{label}': colours the 96-dpi picture lacks: {sorted(extra)[:8]}")
        if self.dpi % 96 == 0:
            k = self.dpi // 96
            blocks = got[:h - h % k, :w - w % k].reshape(h // k, k, w // k, k, 3)
            uniform = (blocks == blocks[:, :1, :, :1]).all(axis=(1, 3, 4))
            check(uniform.all(), f"'{label}': {int((~uniform).sum())} design pixels are not {k} x {k} blocks")
        return state["image"]

    def wait_settled(self, win, what):
        """At 96 dpi: waits until two pictures a moment apart agree and the footer lies at the bottom."""
        footer = self.look.footer[0:12].astype(np.uint8)
        last = {}

        def settled():
            got = pixels(self.shot(win))
            h = got.shape[0]
            whole = h >= 102 and (got[h - 102:h - 90, 0:64] == footer).all()
            same = "prev" in last and last["prev"].shape == got.shape and (last["prev"] == got).all()
            last["prev"] = got
            return whole and same
        wait_for(settled, 20, what, interval=0.3)
        return self.shot(win)

    # The steps.
    def main_window(self):
        win = self.app.wait_main(60)
        g = wait_for(lambda: self.x.geometry(win), 10, "the main window's geometry")
        want = (to_device(DESIGN[0], self.dpi), to_device(DESIGN[1], self.dpi))
        check((g[2], g[3]) == want, f"the main window's client area is {g[2]} x {g[3]}, not {want[0]} x {want[1]}")
        self.say(f"client area {g[2]} x {g[3]}")
        return win

    def step(self, win, label, design_size=DESIGN, thumb=True, mask=None):
        band = (DESIGN[1] - 78, DESIGN[1] - 63) if thumb else None
        if self.dpi == 96:
            image = self.wait_settled(win, f"the picture '{label}'")
            self.save(image, label)
            return image
        return self.expect_enlarged(win, label, design_size, band, mask)

    def click(self, win, x, y):
        """A click at the middle of design pixel (x, y)."""
        self.x.click(win, centre(x, self.dpi), centre(y, self.dpi))

    def run(self):
        win = self.main_window()
        first = pixels(self.step(win, "first-paint"))
        buttons_file = self.shots.parent / "96-buttons.json"
        if self.dpi == 96:
            buttons = self.look.find_buttons(first, DESIGN[1] - 143)
            check(len(buttons) == 5, f"the 96-dpi first paint shows {len(buttons)} main buttons, not 5")
            buttons_file.write_text(json.dumps([[b[0], b[1]] for b in buttons]))
        buttons = json.loads(buttons_file.read_text())

        # The second tile of the first row: cell (1, 0) of the 392 x 102 grid, its tile from (408, 16) to (784, 102).
        self.click(win, 600, 59)
        shot = pixels(self.step(win, "tile-selected"))
        if self.dpi == 96:
            # The frame is blended with the tile, so it shows as a light column at the tile's left edge.
            lighter = shot[30:90, 409].astype(int).mean() - first[30:90, 409].astype(int).mean()
            check(lighter > 40, "the second tile shows no selection frame after the click")

        # The thumb of two pages is 197 wide from x 203, 15 high from CH - 78; page 2's place begins at 400.
        cy = DESIGN[1] - 71
        self.x.drag(win, (centre(300, self.dpi), centre(cy, self.dpi)), (centre(500, self.dpi), centre(cy, self.dpi)))
        shot = pixels(self.step(win, "page-2"))
        if self.dpi == 96:
            check(self.look.background_at(shot, 408, 16, 784, 102), "page 2 still shows a tile in its second cell")
            check(not self.look.background_at(shot, 16, 16, 392, 102), "page 2 shows no tile in its first cell")

        # "Dodaj": the first main button, at the middle of its place in the 96-dpi picture.
        left, right = buttons[0]
        self.click(win, (left + right) // 2, DESIGN[1] - 143 + 16)
        dialog_size = (to_device(DIALOG[0], self.dpi), to_device(DIALOG[1], self.dpi))

        def find_dialog():
            for w in self.x.visible_windows(TITLE):
                g = self.x.geometry(w)
                if g and (g[2], g[3]) == dialog_size:
                    return w
            return None
        dlg = wait_for(find_dialog, 20, f"the \"Dodaj\" prompt of {dialog_size[0]} x {dialog_size[1]}")
        self.x.click(dlg, centre(300, self.dpi), centre(10, self.dpi))  # the keyboard goes to the window clicked
        self.x.type_text(TYPED)
        box = tuple(edge(v, self.dpi) for v in EDIT_BOX)
        image = self.typed_text_shown(dlg, box)
        if self.dpi == 96:
            self.save(image, "prompt-typed")
        else:
            self.expect_enlarged(dlg, "prompt-typed", DIALOG, None, box)
        self.check_typed_text(pixels(image), box)
        self.x.key("Escape")
        wait_for(lambda: find_dialog() is None, 20, "the prompt to close")

    def typed_text_shown(self, dlg, box):
        """Waits until the box shows the whole typed text: as many white pixels twice in a row."""
        last = {}

        def shown():
            image = self.shot(dlg)
            l, t, r, b = box
            ink = int((pixels(image)[t:b, l:r] == WHITE).all(axis=2).sum())
            stable = ink > 0 and last.get("ink") == ink
            last["ink"] = ink
            return image if stable else None
        return wait_for(shown, 20, "the typed text in the box", interval=0.3)

    def check_typed_text(self, got, box):
        """The typed text is as large as the text around it at this scale and whole inside the box."""
        l, t, r, b = box
        ink = (got[t:b, l:r] == WHITE).all(axis=2)
        ys, xs = np.nonzero(ink)
        check(len(xs) > 0, "the box shows no typed text")
        width, height = int(xs.max() - xs.min() + 1), int(ys.max() - ys.min() + 1)
        check(xs.max() < ink.shape[1] - 2 and ys.min() > 0 and ys.max() < ink.shape[0] - 1,
              f"the typed text touches the edge of the box: {width} x {height} at ({xs.min()}, {ys.min()}) "
              f"in a box of {ink.shape[1]} x {ink.shape[0]}")
        size_file = self.shots.parent / "96-typed.json"
        if self.dpi == 96:
            size_file.write_text(json.dumps({"width": width, "height": height,
                                             "mask": ink[ys.min():ys.max() + 1, xs.min():xs.max() + 1].tolist()}))
            self.say(f"typed text {width} x {height}")
            return
        ref = json.loads(size_file.read_text())
        s = self.dpi / 96
        self.say(f"typed text {width} x {height}, at 96 dpi {ref['width']} x {ref['height']}")
        check(abs(height - ref["height"] * s) <= max(2, 0.1 * ref["height"] * s),
              f"the typed text is {height} pixels high, not about {ref['height']} x {s:g}")
        check(abs(width - ref["width"] * s) <= 0.08 * ref["width"] * s,
              f"the typed text is {width} pixels wide, not about {ref['width']} x {s:g}")
        # Readable: laid over the 96-dpi text (each of its pixels taking the scaled text's pixel at the same place
        # within the text), the glyphs are the same; at a scale that is no whole number the font's strokes come
        # out a pixel wider or narrower here and there, and the advances round differently.
        mask96 = np.array(ref["mask"], dtype=bool)
        crop = ink[ys.min():ys.max() + 1, xs.min():xs.max() + 1]
        h96, w96 = mask96.shape
        rows = ((np.arange(h96) + 0.5) * height / h96).astype(int)
        cols = ((np.arange(w96) + 0.5) * width / w96).astype(int)
        laid = crop[rows][:, cols]
        overlap = np.logical_and(laid, mask96).sum() / max(1, np.logical_or(laid, mask96).sum())
        self.say(f"typed text laid over the 96-dpi text: overlap {overlap:.2f}")
        check(overlap >= 0.8, f"the typed text does not read as the 96-dpi text (overlap {overlap:.2f})")

def main():
    source_dir, build_dir, dpi = sys.argv[1], sys.argv[2], int(sys.argv[3])
    run = Run(source_dir, build_dir, dpi)
    ok = False
    try:
        run.start()
        run.run()
        ok = True
    except Exception as e:  # the run reports what it saw and where its pictures are
        detail = "".join(traceback.format_exception_only(type(e), e)).strip()
        if not isinstance(e, AssertionError):
            detail += "\n" + traceback.format_exc()
        run.say(f"FAIL: {detail}")
    finally:
        run.stop()
    print(f"[{dpi} dpi] {'PASS' if ok else 'FAIL'}; pictures and log in {run.shots}", flush=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
