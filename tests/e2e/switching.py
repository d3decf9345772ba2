"""Tarrowin beside another program on a desktop with a window manager: the user switches to the other program
and back while a prompt is open, and expects the text box, the keyboard and the list to be where they left
them. The other program is Wine's notepad, started in the suite's prefix."""

import re
import subprocess
import time
from pathlib import Path

from app import App, DIALOG_BUTTON_X, EDIT_BOX
from faults import select
from harness import WINE, E2EFailure, check, make_game_tree, wait_for, write_name_file
from journeys import DEFAULT_NAME, expect_text

FOLDER_PROMPT = "Podaj nazwę dla KATALOGU nowej kopii gry:"
NAME_PROMPT = "Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:"
DESCR_PROMPT = "Podaj OPIS dla nowej kopii (lub zostaw puste):"


class OtherProgram:
    """Wine's notepad: a second program with a window of its own, out of Tarrowin's way until a case lays it
    over the dialog."""

    def __init__(self, suite):
        self.suite = suite
        self.x = suite.x
        self.log = open(Path(suite.tmp_root) / f"notepad-{time.monotonic_ns()}.log", "w")
        before = set(self.windows())
        # The loader runs the program in its own process, so this pid is the program's.
        self.proc = subprocess.Popen(WINE + ["notepad"], env=suite.wine.env, stdout=self.log,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.win = wait_for(lambda: (sorted(set(self.windows()) - before) or [None])[0], 30, "notepad's window")
        self.place(0, 40, 500, 300)

    def place(self, x, y, w, h):
        """Puts the page of its window at (x, y) on the screen, w x h; whether the window manager counts the
        position from the frame or from the page, the second move corrects it."""
        self.x.run("xdotool", "windowsize", str(self.win), str(w), str(h))
        ask = (x, y)
        for _ in range(3):
            self.x.run("xdotool", "windowmove", str(self.win), *map(str, ask))
            time.sleep(0.2)
            g = wait_for(lambda: self.x.geometry(self.win), 10, "notepad's window")
            if g[:2] == (x, y):
                return
            ask = (ask[0] + x - g[0], ask[1] + y - g[1])

    def cover(self, dlg):
        """Lays the window over the dialog's client area and text box, leaving the dialog's title bar free, so
        switching to it hides the box and switching back makes the dialog repaint."""
        g = self.x.geometry(dlg)
        check(g is not None, "the dialog is gone")
        self.place(g[0] - 40, g[1] + self.x.frame_top(self.win) + 2, g[2] + 80, g[3] + 40)

    def windows(self):
        out = self.x.run("xdotool", "search", "--onlyvisible", "--classname", "notepad", check_rc=False)
        return [int(w) for w in out.split()]

    def running(self):
        return self.proc.poll() is None and self.win in self.windows()

    def activate(self):
        """Asks the window manager to activate it, as a task bar does (Tarrowin's windows may cover it whole)."""
        self.x.run("xdotool", "windowactivate", str(self.win))
        wait_for(lambda: self.x.active_window() == self.win, 10, "notepad to become the active window")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()


def switch_away_and_back(app, other, dlg, label):
    """To the other program, laid over the dialog, and back to the dialog by its title bar, touching nothing
    inside it."""
    other.cover(dlg)
    other.activate()
    app.save(app.x.screenshot(other.win), f"{label}-away")
    app.x.click_title(dlg)
    active = wait_for(lambda: app.x.active_window() in (dlg, app.win) and app.x.active_window(), 10,
                      "Tarrowin to become the active window again")
    check(active == dlg, f"the window manager activated the main window {active}, not the open dialog {dlg}")


def expect_box(app, dlg, text, what):
    if not app.box_shows(dlg, text, timeout=2):
        raise E2EFailure(f'{what}: the box on the screen does not read "{text}" (see typed-text-mismatch)')


def wait_next_dialog(app, other, text, **kw):
    """The dialog that follows another one; when it never shows, says which window is active and whether the
    dialog lies beneath the other program in the window manager's stacking order."""
    try:
        return app.wait_dialog(text, **kw)
    except E2EFailure as e:
        dlg = app.dialog()
        out = app.x.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING", check_rc=False)
        stack = [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]
        names = {dlg: "the dialog", app.win: "the main window", other.win: "the other program"}
        order = ", ".join(names.get(w, hex(w)) for w in reversed(stack))
        active = names.get(app.x.active_window(), app.x.active_window())
        raise E2EFailure(f"{e}; active: {active}; stacked from the top: {order}") from None


def expect_active_prompt(app, other, dlg, what):
    try:
        wait_for(lambda: app.x.active_window() == dlg, 3, f"{what} to become active")
    except E2EFailure:
        active = app.x.active_window()
        who = "the other program" if active == other.win else f"window {active}"
        raise E2EFailure(f"{what} opened without the keyboard: {who} is the active window") from None


def expect_keyboard_at_main(app, other, what):
    """The main window is the active one and has the keyboard: Alt+F4, typed with nothing clicked first, closes
    Tarrowin and leaves the other program running."""
    try:
        wait_for(lambda: app.x.active_window() == app.win, 5, "the main window to become active")
    except E2EFailure:
        active = app.x.active_window()
        who = "the other program's" if active == other.win else f"window {active}, not the main"
        raise E2EFailure(f"{what}: {who} window is the active one") from None
    app.save(app.shot(), "main-active")
    app.x.key("alt+F4")
    try:
        app.run.wait_exit(10)
    except E2EFailure:
        where = "closed the other program" if not other.running() else "did nothing"
        raise E2EFailure(f"{what}: Alt+F4 typed next {where}; Tarrowin runs on") from None
    check(other.running(), f"{what}: the other program ended with Tarrowin")


def case_hover_keeps_text(suite):
    """The text box keeps showing what was typed while the pointer moves over "OK", over "Anuluj" and away: each
    move repaints the dialog, and the box's own pixels must survive it."""
    sb = suite.sandbox("hover-keeps-text")
    make_game_tree(sb.appdata / ".minecraft", 10)
    app = App(suite, sb).start()
    try:
        app.press("Dodaj")
        dlg, _ = app.wait_dialog(FOLDER_PROMPT)
        x, y, w, h = EDIT_BOX
        app.x.click(dlg, x + w // 2, y + h // 2)
        app.x.type_text("kopia")
        expect_box(app, dlg, "kopia", "typed")
        # Where the pointer goes, and the button drawn lit there (None: every button plain).
        for where, hovered in (("on OK", DIALOG_BUTTON_X["OK-input"]), ("on Anuluj", DIALOG_BUTTON_X["Anuluj"]),
                               ("away", None)):
            app.x.move(dlg, *((hovered + 75, 128) if hovered is not None else (40, 140)))

            def repainted():
                shot = app.x.screenshot(dlg)
                if shot is None:
                    return None
                looks = {left: kind for left, _, kind in app.look.find_buttons(shot, 112)}
                lit = [left for left, kind in looks.items() if kind == "hover"]
                return shot if len(looks) == 2 and lit == ([hovered] if hovered is not None else []) else None
            shot = wait_for(repainted, 5, f"the dialog repainted with the pointer {where}")
            app.save(shot, f"pointer-{where.replace(' ', '-')}")
            expect_box(app, dlg, "kopia", f"with the pointer {where}")
        app.x.key("Escape")
        app.wait_no_dialog()
    finally:
        app.close()


def case_switch_keeps_typing(suite):
    """Letters typed after switching to another program and back, with nothing clicked, land in the box after
    the ones typed before; the box shows the first ones again once the other program no longer covers it."""
    sb = suite.sandbox("switch-keeps-typing")
    make_game_tree(sb.appdata / ".minecraft", 10)
    app = App(suite, sb).start()
    other = OtherProgram(suite)
    try:
        app.press("Dodaj")
        dlg, _ = app.wait_dialog(FOLDER_PROMPT)
        x, y, w, h = EDIT_BOX
        app.x.click(dlg, x + w // 2, y + h // 2)
        app.x.type_text("abc")
        expect_box(app, dlg, "abc", "typed before the switch")
        switch_away_and_back(app, other, dlg, "prompt")
        expect_box(app, dlg, "abc", "back from the other program")
        app.x.type_text("def")
        expect_box(app, dlg, "abcdef", "typed after the switch")
        check(other.running(), "the other program ended")
        app.x.key("Escape")
        app.wait_no_dialog()
    finally:
        other.close()
        app.close()


def open_folder_prompt(app):
    app.press("Dodaj")
    return app.wait_dialog(FOLDER_PROMPT)[0]


def open_copy_confirmation(app):
    select(app, DEFAULT_NAME)
    app.press("Kopiuj")
    app.answer("Podaj nazwę dla KATALOGU nowej kopii gry:", "kopia")
    app.answer("Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:", "Kopia")
    app.answer("Podaj OPIS dla nowej kopii gry (lub zostaw puste):", "")
    return app.wait_dialog(f'Czy na pewno chcesz skopiować "{DEFAULT_NAME}"?')[0]


def close_by_anuluj(app, dlg):
    app.x.click(dlg, DIALOG_BUTTON_X["Anuluj"] + 75, 128)


def close_by_alt_f4(app, dlg):
    app.x.key("alt+F4")


def switch_then_close(opening, closing, expect_nothing_made):
    """A dialog opened, a switch to the other program and back, the dialog closed: the main window has the
    keyboard afterwards, not the other program."""
    def case(suite):
        sb = suite.sandbox(suite.current_case)
        make_game_tree(sb.appdata / ".minecraft", 10)
        app = App(suite, sb).start()
        other = OtherProgram(suite)
        try:
            dlg = opening(app)
            switch_away_and_back(app, other, dlg, "dialog")
            closing(app, dlg)
            app.wait_no_dialog()
            expect_keyboard_at_main(app, other, "after the dialog closed")
            if expect_nothing_made:
                check(sorted(p.name for p in sb.store.iterdir()) == ["0default"], "the closed dialog made a copy")
        finally:
            other.close()
            app.close()
    return case


def case_switch_then_chain(suite):
    """"Dodaj": a switch away and back during the folder prompt, Enter with nothing clicked; the display-name
    prompt that follows has the keyboard in its box, and after it is cancelled, so has the main window."""
    sb = suite.sandbox("switch-then-chain")
    make_game_tree(sb.appdata / ".minecraft", 10)
    app = App(suite, sb).start()
    other = OtherProgram(suite)
    try:
        dlg = open_folder_prompt(app)
        x, y, w, h = EDIT_BOX
        app.x.click(dlg, x + w // 2, y + h // 2)
        app.x.type_text("lancuch")
        expect_box(app, dlg, "lancuch", "the folder name")
        switch_away_and_back(app, other, dlg, "folder-prompt")
        app.x.key("Return")
        dlg, shot = wait_next_dialog(app, other, NAME_PROMPT)
        app.save(shot, "name-prompt")
        expect_active_prompt(app, other, dlg, "the display-name prompt")
        app.x.type_text("Druga")
        expect_box(app, dlg, "Druga", "typed into the next prompt with nothing clicked")
        app.x.key("Return")
        dlg, _ = wait_next_dialog(app, other, DESCR_PROMPT)
        expect_active_prompt(app, other, dlg, "the description prompt")
        app.x.key("Escape")
        dlg, _ = wait_next_dialog(app, other, "Czy chcesz teraz uruchomić grę", threshold=0.8)
        app.x.key("Escape")
        app.wait_no_dialog()
        check((sb.store / "lancuch").is_dir(), "the chain of prompts made no copy folder")
        expect_keyboard_at_main(app, other, "after the chain of prompts")
    finally:
        other.close()
        app.close()


def case_switch_shows_new_copy(suite):
    """A copy folder made by hand while another program is active shows as a tile once Tarrowin is active
    again: every activation rebuilds the list."""
    sb = suite.sandbox("switch-shows-new-copy")
    make_game_tree(sb.appdata / ".minecraft", 10)
    app = App(suite, sb).start()
    other = OtherProgram(suite)
    try:
        lay = app.layout()
        check(app.tiles_shown(app.shot(), lay) == [(0, 0)], "one tile at the start")
        other.activate()
        write_name_file(sb.store / "reczna", "Ręcznie zrobiona", "Dodana z boku")
        time.sleep(0.5)
        check(app.tiles_shown(app.shot(), lay) == [(0, 0)], "the tile showed before Tarrowin was active again")
        app.x.click_title(app.win)
        wait_for(lambda: app.x.active_window() == app.win, 10, "the main window to become active")
        shot = app.wait_screen(lambda s: app.has_tile(s, 1, 0, lay), "the hand-made copy's tile", timeout=10)
        app.save(shot, "new-tile")
        expect_text(app.name_score(shot, 1, 0, "Ręcznie zrobiona", lay), "the hand-made copy's name")
    finally:
        other.close()
        app.close()


SWITCHING = [
    ("hover-keeps-text", case_hover_keeps_text),
    ("switch-keeps-typing", case_switch_keeps_typing),
    ("switch-shows-new-copy", case_switch_shows_new_copy),
]

# The keyboard handed back to the main window when a dialog closes after a switch to another program. The
# program enables and activates its main window before the dialog hides, but Wine 8 never asks the window
# manager to activate a window (its X11 driver has no _NET_ACTIVE_WINDOW), and openbox then gives the keyboard
# to the window that last really had it: the other program. These cases fail under Wine 8 for that reason and
# run only on request (run_e2e.py --handback), for a Wine that does ask.
HANDBACK_SKIPPED = ("needs --handback: Wine 8 never asks the window manager to activate a window, so the keyboard "
                    "is not handed back to the main window after a switch")
HANDBACK = [
    ("switch-then-anuluj", switch_then_close(open_folder_prompt, close_by_anuluj, True)),
    ("switch-then-alt-f4-confirmation", switch_then_close(open_copy_confirmation, close_by_alt_f4, True)),
    ("switch-then-chain", case_switch_then_chain),
]
