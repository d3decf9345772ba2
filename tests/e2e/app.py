"""Tarrowin as a user works it: where the tiles, buttons and dialog buttons are on the screen, what the screen
says, and the pointer and keyboard actions on them. Geometry comes from the sizes of the windows and the
program's layout rules (cells of at least 316 x 101 pixels after a 16-pixel gutter, a 102-pixel footer, the
button band of 40 or 80 pixels); everything is read back from screenshots.
"""

import threading
import time

import numpy as np

from harness import E2EFailure, Tarrowin, DIALOG_SIZE, check, wait_for
from screen import WHITE, SKY_BLUE, COUNTER_GREY, as_array, colour_mask

MAIN_BUTTONS = ["Dodaj", "Kopiuj", "Edytuj", "Usuń", "Przejdź do folderu"]
THUMB_COLOURS = [(255, 255, 255), (0xDB, 0xDB, 0xDB)]  # focused, not focused

# Dialog buttons: all at y 112, 150 wide, 32 high.
DIALOG_BUTTON_X = {"OK": 225, "OK-input": 125, "Tak": 125, "Nie": 325, "Anuluj": 325}
EDIT_BOX = (124, 65, 353, 32)


class Layout:
    def __init__(self, cw, ch):
        self.cw, self.ch = cw, ch
        self.wide = cw >= 800
        self.bottom_bar = 40 if self.wide else 80
        list_height = ch - 102 - self.bottom_bar
        self.columns = (cw - 16) // 316
        self.rows = (list_height - 16) // 101
        self.tile_width = (cw - 16) // self.columns if self.columns > 0 else 0
        self.tile_height = (list_height - 16) // self.rows if self.rows > 0 else 0
        self.per_page = max(0, self.columns * self.rows)
        self.thumb_left = cw // 2 - 197

    def cells(self):
        return [(c, r) for r in range(self.rows) for c in range(self.columns)]

    def tile_rect(self, c, r):
        return (c * self.tile_width + 16, r * self.tile_height + 16, (c + 1) * self.tile_width,
                (r + 1) * self.tile_height)

    def thumb_width(self, pages):
        q, rem = divmod(394, pages)
        if 2 * rem > pages or (2 * rem == pages and q % 2):
            q += 1
        return q


class App:
    def __init__(self, suite, sandbox, env=None, log_name="tarrowin.log"):
        self.suite = suite
        self.look = suite.look
        self.x = suite.x
        self.sb = sandbox
        self.run = Tarrowin(suite, sandbox, env, log_name)
        self.win = None

    # Start and end.
    def start(self, wait_paint=True, timeout=30):
        self.run.start()
        if wait_paint:
            self.win = self.run.wait_main(timeout)
            self.wait_painted()
        return self

    def close(self):
        self.run.close()

    def running(self):
        return self.run.running()

    # The main window.
    def geometry(self):
        g = self.x.geometry(self.win)
        check(g is not None, "the main window is gone")
        return g

    def layout(self):
        _, _, w, h = self.geometry()
        return Layout(w, h)

    def shot(self):
        return self.run.shot(self.win)

    def save(self, image, label):
        return self.suite.save(image, label)

    def painted_size(self, shot):
        """The client size the program painted for, read from its picture, or None where the picture does not
        show it. The footer's top row lies at CH - 102. The thumb of the page bar begins at CW div 2 - 197, which
        leaves CW's lowest bit open; the first tile ends at (CW - 16) div columns, which settles it when there
        is one column; otherwise the footer, which is painted across the whole width and nowhere beyond, tells
        by whether it reaches the column CW - 1 (a picture painted one pixel wider than the window it is shown
        in cannot be told from one painted for that window, as nothing of that column is shown)."""
        px = as_array(shot)
        # The footer's top rows look alike, so a block of them is matched, not one row.
        block = self.look.footer[0:12]
        ch = None
        if px.shape[1] >= 64:
            for y in range(px.shape[0] - len(block), -1, -1):
                if (px[y:y + len(block), 0:64] == block).all():
                    ch = y + 102
                    break
        if ch is None:
            return None
        y = ch - 71
        if y >= px.shape[0]:
            return None
        line = px[y]
        half = next((x + 197 for x in range(line.shape[0]) if tuple(line[x]) in THUMB_COLOURS), None)
        if half is None:
            return None
        widths = [2 * half, 2 * half + 1]
        tile_end = self.first_tile_end(px)
        if tile_end is not None:
            widths = [cw for cw in widths if Layout(cw, ch).tile_width == tile_end]
        if len(widths) == 2:
            x = widths[1] - 1
            rows = px[ch - 102:min(ch, px.shape[0])]
            footer = self.look.footer[:len(rows), x % self.look.footer.shape[1]]
            reaches = x < px.shape[1] and len(rows) > 0 and (rows[:, x] == footer).all()
            widths = widths[1:] if reaches else widths[:1]
        return (widths[0], ch) if widths else None

    def first_tile_end(self, px):
        """One past the last column of the first cell's tile (its tile width), or None with no tile there: the
        first column from x 16 on where the tile's upper rows show only the background texture."""
        band = px[18:40]
        if band.shape[0] < 22:
            return None
        ys, xs = np.mgrid[18:40, 0:band.shape[1]]
        bg = self.look.bg
        background = (band == bg[ys % bg.shape[0], xs % bg.shape[1]]).all(axis=2).all(axis=0)
        if background[16]:
            return None
        ends = np.nonzero(background[16:])[0]
        return int(ends[0]) + 16 if len(ends) else None

    def wait_painted(self, timeout=20):
        """Waits until the picture fills the window: the program painted for exactly the window's size."""
        def complete():
            shot = self.shot()
            size = self.painted_size(shot)
            _, _, w, h = self.geometry()
            return shot if size == (w, h) else None
        return wait_for(complete, timeout, "the main window's first complete paint")

    def wait_screen(self, predicate, what, timeout=20):
        last = []

        def attempt():
            shot = self.shot()
            last[:] = [shot]
            return shot if predicate(shot) else None
        try:
            return wait_for(attempt, timeout, what, interval=0.1)
        except E2EFailure:
            if last:
                self.save(last[0], "timed-out")  # what the screen showed instead
            raise

    def has_tile(self, shot, c, r, layout=None):
        lay = layout or self.layout()
        return not self.look.background_at(shot, *lay.tile_rect(c, r))

    def tiles_shown(self, shot, layout=None):
        lay = layout or self.layout()
        return [cell for cell in lay.cells() if self.has_tile(shot, *cell, layout=lay)]

    def name_score(self, shot, c, r, name, layout=None):
        lay = layout or self.layout()
        return self.look.text_score(shot, name, 12, WHITE, c * lay.tile_width + 26, r * lay.tile_height + 26)

    def name_at(self, shot, c, r, candidates, layout=None):
        lay = layout or self.layout()
        return self.look.best_text(shot, candidates, 12, WHITE, c * lay.tile_width + 26, r * lay.tile_height + 26)

    def size_score(self, shot, c, r, megabytes, layout=None):
        lay = layout or self.layout()
        text = f"{megabytes} MB"
        w = self.look.text_width(text, 8)
        return self.look.text_score(shot, text, 8, SKY_BLUE, (c + 1) * lay.tile_width - w - 3,
                                    (r + 1) * lay.tile_height - 16)

    def size_at(self, shot, c, r, candidates, layout=None):
        scored = sorted(((self.size_score(shot, c, r, mb, layout), mb) for mb in candidates), reverse=True)
        return scored[0][1], scored[0][0]

    def page_score(self, shot, page, pages, layout=None):
        lay = layout or self.layout()
        return self.look.text_score(shot, f"Strona: {page} z {pages}", 12, WHITE, lay.cw // 2 - 200, lay.ch - 60)

    def page_shown(self, shot, pages_max=4, layout=None):
        lay = layout or self.layout()
        candidates = [f"Strona: {p} z {n}" for n in range(1, pages_max + 1) for p in range(1, n + 1)]
        text, score = self.look.best_text(shot, candidates, 12, WHITE, lay.cw // 2 - 200, lay.ch - 60)
        return text, score

    def thumb_page(self, shot, pages, layout=None):
        """The page whose place the thumb is drawn at (the thumb is opaque white or light grey)."""
        lay = layout or self.layout()
        px = as_array(shot)
        tw = lay.thumb_width(pages)
        found = []
        for p in range(1, pages + 1):
            x = lay.thumb_left + tw * (p - 1) + tw // 2
            if tuple(px[lay.ch - 71, x]) in THUMB_COLOURS:
                found.append(p)
        return found

    def selected_frame(self, shot, c, r, layout=None):
        """True when the tile carries the 4-pixel selection frame: its third column from the left is much
        lighter than the tile's inside (the 1-pixel hover frame does not reach it)."""
        lay = layout or self.layout()
        left, top, right, bottom = lay.tile_rect(c, r)
        px = as_array(shot).astype(np.float64)
        mid = slice(top + 30, bottom - 20)
        edge = px[mid, left + 2].mean()
        inside = px[mid, left + 8].mean()
        return edge - inside > 40

    def main_buttons(self, shot, layout=None):
        """(left, right, look) of the five main buttons in button order, found by their caps."""
        lay = layout or self.layout()
        if lay.wide:
            return self.look.find_buttons(shot, lay.ch - 143)
        return self.look.find_buttons(shot, lay.ch - 183) + self.look.find_buttons(shot, lay.ch - 140)

    def button_row_y(self, index, layout=None):
        lay = layout or self.layout()
        if lay.wide:
            return lay.ch - 143
        return lay.ch - 183 if index < 3 else lay.ch - 140

    def press(self, caption, button=1):
        """Clicks a main button where the screen shows it."""
        index = MAIN_BUTTONS.index(caption)
        lay = self.layout()
        buttons = self.main_buttons(self.shot(), lay)
        check(len(buttons) == 5, f"five main buttons expected on the screen, found {len(buttons)}")
        left, right, _ = buttons[index]
        self.x.click(self.win, (left + right) // 2, self.button_row_y(index, lay) + 16, button)

    def cell_point(self, c, r, layout=None):
        lay = layout or self.layout()
        left, top, right, bottom = lay.tile_rect(c, r)
        return (left + right) // 2, top + 30

    def click_cell(self, c, r, button=1):
        self.x.click(self.win, *self.cell_point(c, r), button)

    def double_click_cell(self, c, r):
        self.x.double_click(self.win, *self.cell_point(c, r))

    def drag_thumb(self, from_page, to_page, pages):
        lay = self.layout()
        tw = lay.thumb_width(pages)
        y = lay.ch - 71
        start = (lay.thumb_left + tw * (from_page - 1) + tw // 2, y)
        end = (lay.thumb_left + tw * (to_page - 1) + tw // 2, y)
        self.x.drag(self.win, start, end)

    def alt_f4(self):
        _, _, w, h = self.geometry()
        # Right of the last tile column: a click there selects nothing, and it stays clear of windows that
        # open at the screen's top left (Wine's file browser).
        self.x.click(self.win, w - 5, h // 3)
        self.x.key("alt+F4")

    # The dialog.
    def dialog(self):
        return self.run.find_dialog()

    def dialog_shot(self, dlg=None):
        dlg = dlg or self.dialog()
        return self.x.screenshot(dlg) if dlg else None

    def dialog_score(self, shot, text, lines=1):
        """How well the dialog's message begins with the text (its first lines, wrapped as the dialog wraps)."""
        return self.look.description_score(shot, text, 14, WHITE, 25, 25, 550, 20, lines=lines)

    def wait_dialog(self, text, timeout=20, lines=1, threshold=0.9):
        """Waits for the dialog showing the text; returns (window, screenshot)."""
        self.look.description_layout(text, 14, 550, 20)

        def attempt():
            dlg = self.dialog()
            if not dlg:
                return None
            shot = self.x.screenshot(dlg)
            if shot is None or shot.size != DIALOG_SIZE:
                return None
            return (dlg, shot) if self.dialog_score(shot, text, lines) >= threshold else None
        try:
            return wait_for(attempt, timeout, f'the dialog saying "{text}"', interval=0.1)
        except E2EFailure as failure:
            screen = self.x.screenshot("root")
            if screen is not None:
                self.save(screen, "screen")
            dlg = self.dialog()
            probe = ""
            if dlg:
                shot = self.x.screenshot(dlg)
                if shot is not None:
                    self.save(shot, "unexpected-dialog")
                    try:
                        probe = self.liveness_probe(dlg, shot)
                    except Exception as e:  # the time-out is the failure to report, not the probe's trouble
                        probe = f"the probe of the dialog failed: {e}"
            if probe:
                raise E2EFailure(f"{failure} ({probe})") from None
            raise

    def liveness_probe(self, dlg, shot):
        """Whether a dialog that never showed its text is still answering: the pointer coming onto a button
        repaints the dialog at once when the program's thread is free. Tells a lost paint (a window never
        painted shows what lay under it) from a program that hangs. The pointer first goes off every button,
        as one already on it would change nothing; x 250 lies on "Tak", "OK" and the prompts' "OK" alike."""
        colours = shot.convert("RGB").getcolors(maxcolors=4096)
        shown = f"{len(colours)} colour(s)" if colours is not None else "many colours"
        self.x.move(dlg, 20, 20)
        time.sleep(0.3)
        self.x.move(dlg, 250, 128)
        time.sleep(1.0)
        after = self.x.screenshot(dlg)
        if after is None:
            return f"the dialog showed {shown}, then vanished"
        self.save(after, "unexpected-dialog-hovered")
        changed = after.convert("RGB").tobytes() != shot.convert("RGB").tobytes()
        return (f"the dialog showed {shown}; with the pointer brought onto a button it "
                + ("changed: the program answers" if changed
                   else "stayed the same: the program did not repaint (it hangs, or no button shows)"))

    def dialog_click(self, button):
        dlg = wait_for(self.dialog, 10, "the dialog")
        self.x.click(dlg, DIALOG_BUTTON_X[button] + 75, 128)

    def dialog_key(self, key):
        dlg = wait_for(self.dialog, 10, "the dialog")
        # A click away from every button gives the dialog the keyboard and presses nothing.
        self.x.click(dlg, 10, 150)
        self.x.key(key)

    def answer(self, prompt, text, submit="Return"):
        """Waits for an input prompt, types the text into its box, then presses Enter or a button."""
        dlg, _ = self.wait_dialog(prompt)
        x, y, w, h = EDIT_BOX
        self.x.click(dlg, x + w // 2, y + h // 2)
        if text:
            # As a user would: look at the box, and retype what did not arrive as typed.
            for attempt in range(4):
                self.x.type_text(text, slow=attempt > 0)
                if self.box_shows(dlg, text):
                    break
                self.x.key("End")
                self.x.run("xdotool", "key", "--repeat", str(len(text) + 8), "--delay", "10", "BackSpace")
            else:
                raise E2EFailure(f'the text box does not show "{text}" after four attempts')
        if submit in ("Return", "Escape"):
            self.x.key(submit)
        else:
            self.x.click(dlg, DIALOG_BUTTON_X["OK-input" if submit == "OK" else submit] + 75, 128)

    def box_shows(self, dlg, text, timeout=3):
        """The dialog's text box shows exactly the text (white, font size 18)."""
        mask = self.look.render(text, 18)
        ys, xs = np.nonzero(mask)
        # A longer text scrolls in the box; the suite types texts that fit.
        check(self.look.text_width(text, 18) <= EDIT_BOX[2] - 12, f'"{text}" is wider than the text box')

        def attempt():
            shot = self.x.screenshot(dlg)
            if shot is None:
                return False
            x, y, w, h = EDIT_BOX
            seen = colour_mask(as_array(shot), WHITE, x, y, w, h)
            oy, ox = np.nonzero(seen)
            if len(ox) == 0:
                return False
            left, top = x + ox.min() - xs.min(), y + oy.min() - ys.min()
            return self.look.mask_score(shot, mask, WHITE, left, top, search=1) >= 0.97
        try:
            return wait_for(attempt, timeout, "the typed text", interval=0.1)
        except E2EFailure:
            shot = self.x.screenshot(dlg)
            if shot is not None:
                self.save(shot, "typed-text-mismatch")
            return False

    def wait_no_dialog(self, timeout=20):
        self.run.wait_no_dialog(timeout)

    def counter_score(self, shot, done, total):
        return self.look.text_score(shot, f"{done} / {total}", 8, COUNTER_GREY, 100, 69)

    # Windows of the system: the top-level error report is a standard message box with the program's title.
    def message_boxes(self):
        out = []
        for w, g in self.run.windows():
            if w != self.win and (g[2], g[3]) != DIALOG_SIZE and not (g[2] >= 440 and g[3] >= 300):
                out.append(w)
        return out


class Recorder:
    """Screenshots of one window taken as fast as they come, on a thread, while a task runs."""

    def __init__(self, x, win):
        self.x, self.win = x, win
        self.frames = []
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._loop, daemon=True)

    def _loop(self):
        while not self._stop.is_set():
            shot = self.x.screenshot(self.win)
            if shot is not None:
                self.frames.append((time.monotonic(), shot))

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join(10)
