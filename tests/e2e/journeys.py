"""The six journeys: Tarrowin used from the outside the way its users use it, each from a fresh program folder."""

import filecmp
import os
import signal
import subprocess
import time
from pathlib import Path

from app import App, Recorder
from harness import (WINE, E2EFailure, check, make_game_tree, pids_running, read_name_file, to_wine, tree_bytes,
                     tree_listing, wait_for, write_name_file)
from screen import as_array

MIB = 1024 * 1024
DEFAULT_NAME = "Domyślny (%APPDATA%)"
DEFAULT_DESCR = "Domyślny katalog Minecraft w danych aplikacji użytkownika."


def expect_text(score, what, threshold=0.95):
    check(score >= threshold, f"{what} (match {score:.2f})")


def expect_best(found, score, wanted, what, threshold=0.95):
    check(found == wanted and score >= threshold, f"{what}: the screen shows {found!r} (match {score:.2f})")


def expect_name_file(folder, text, what, timeout=10):
    """The name file comes to hold exactly the text (the program may still be writing it when a dialog closes)."""
    def holds():
        try:
            return read_name_file(folder) == text
        except OSError:
            return False
    try:
        wait_for(holds, timeout, what)
    except E2EFailure:
        raise E2EFailure(f"{what} holds {read_name_file(folder)!r}, expected {text!r}") from None


def trees_equal(a, b, skip=()):
    """Same files, same sizes, same bytes; entries of the top level named in skip are left out on both sides."""
    def listing(folder):
        return [(rel, size) for rel, size in tree_listing(folder) if Path(rel).parts[0] not in skip]
    la, lb = listing(a), listing(b)
    if la != lb:
        return False
    for rel, _size in la:
        if not rel.endswith("/") and not filecmp.cmp(Path(a) / rel, Path(b) / rel, shallow=False):
            return False
    return True


def journey_first_start(suite):
    """1. First start: the store and 0default\\name are made, the window is 801 x 464 and centred, one tile,
    "Strona: 1 z 1"."""
    sb = suite.sandbox("first-start")
    game = sb.appdata / ".minecraft"
    make_game_tree(game, 300)
    before = tree_listing(game)
    check(not sb.store.exists(), "the sandbox starts without a store")

    app = App(suite, sb).start()
    try:
        shot = app.shot()
        suite.save(shot, "first-start")
        x, y, w, h = app.geometry()
        check(suite.x.title(app.win) == "Tarrowin - Alpha", f"window title {suite.x.title(app.win)!r}")
        check((w, h) == (801, 464), f"client area {w} x {h}, expected 801 x 464")
        # Centred by its outer size: the frame is as wide on the left as on the right, and the caption lies
        # above, so the client area's centre is the screen's horizontally and half a caption lower.
        check(abs(x + w // 2 - 960) <= 1, f"not centred horizontally: client area at x {x}")
        check(0 <= y + h // 2 - 540 <= 16, f"not centred vertically: client area at y {y}")

        check((sb.store / "0default").is_dir(), "minecrafts\\0default was not created")
        data = (sb.store / "0default" / "name").read_bytes()
        expected = (DEFAULT_NAME + "\r\n" + DEFAULT_DESCR + "\r\n").encode("cp1250")
        check(data == expected, f"0default\\name holds {data!r}")
        check(sorted(p.name for p in sb.store.iterdir()) == ["0default"], "the store holds more than 0default")

        lay = app.layout()
        check((lay.columns, lay.rows) == (2, 3), "801 x 464 gives two columns and three rows")
        check(app.tiles_shown(shot, lay) == [(0, 0)], f"tiles at {app.tiles_shown(shot, lay)}, expected one")
        expect_text(app.name_score(shot, 0, 0, DEFAULT_NAME, lay), "the default tile's name")
        mb = tree_bytes(game) // MIB
        found, score = app.size_at(shot, 0, 0, [mb - 1, mb, mb + 1], lay)
        expect_best(found, score, mb, f"the default tile's size ({mb} MB)")
        found, score = app.page_shown(shot, 3, lay)
        expect_best(found, score, "Strona: 1 z 1", "the page text")
        check(app.thumb_page(shot, 1, lay) == [1], "the thumb of a single page")

        buttons = app.main_buttons(shot, lay)
        check(len(buttons) == 5, f"five buttons in one row at y {lay.ch - 143}, found {len(buttons)}")
        centre = (buttons[0][0] + buttons[-1][1]) / 2
        check(abs(centre - lay.cw / 2) <= 2, f"the button row is centred on {centre}, not {lay.cw / 2}")
        gaps = [buttons[i + 1][0] - buttons[i][1] for i in range(4)]
        check(all(g == 16 for g in gaps), f"gaps between the buttons {gaps}, expected 16")

        # "Przejdź do folderu" on the default entry: the system's file browser shows the user's .minecraft.
        app.click_cell(0, 0)
        app.wait_screen(lambda s: app.selected_frame(s, 0, 0, lay), "the default tile's selection frame")
        app.press("Przejdź do folderu")
        browser = wait_for(lambda: (suite.x.visible_windows(".minecraft") or [None])[0], 30,
                           "a file browser window titled .minecraft")
        suite.save(wait_for(lambda: suite.x.screenshot(browser), 10, "the browser's picture"), "file-browser")
        stop_browser(sb)

        app.alt_f4()
        app.run.wait_exit()
        check(tree_listing(game) == before, "the user's .minecraft changed")
    finally:
        app.close()


def stop_browser(sb):
    """Ends the file browser the program opened (found by its command line, which names the sandbox's folder),
    so its window covers no later screenshot."""
    for pid in pids_running(to_wine(sb.root)):
        try:
            if b"explorer" in Path(f"/proc/{pid}/cmdline").read_bytes().lower():
                os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def journey_add_and_launch(suite):
    """2. "Dodaj" a copy with a Polish display name, "Nie" to the offer, the new tile; a double click on it
    starts the stand-in with the copy folder as APPDATA, and Tarrowin ends."""
    sb = suite.sandbox("add-and-launch")
    make_game_tree(sb.appdata / ".minecraft", 300)
    folder, name, descr = "nowy-świat", "Gęślą pieśń łąki", "Mój świat z łąką"
    app = App(suite, sb).start()
    try:
        # Nothing selected yet: "Kopiuj" asks for a selection first; Escape closes the message.
        app.press("Kopiuj")
        dlg, shot = app.wait_dialog("Najpierw zaznacz kopię gry, którą chcesz skopiować.")
        suite.save(shot, "select-first")
        app.dialog_key("Escape")
        app.wait_no_dialog()
        check(sorted(p.name for p in sb.store.iterdir()) == ["0default"], "the refused copy left something")

        app.press("Dodaj")
        app.answer("Podaj nazwę dla KATALOGU nowej kopii gry:", folder, submit="Return")
        app.answer("Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:", name, submit="OK")
        app.answer("Podaj OPIS dla nowej kopii (lub zostaw puste):", descr, submit="Return")
        dlg, shot = app.wait_dialog("Czy chcesz teraz uruchomić grę w celu zainstalowania jej w nowo utworzonym "
                                    "katalogu?", lines=2)
        suite.save(shot, "offer")
        app.dialog_click("Nie")
        app.wait_no_dialog()

        copy = sb.store / folder
        check(copy.is_dir(), f"no folder {folder} in the store: {[p.name for p in sb.store.iterdir()]}")
        expect_name_file(copy, f"{name}\r\n{descr}\r\n", "the new name file")
        check(sorted(p.name for p in copy.iterdir()) == ["name"], "the new copy holds more than its name file")

        lay = app.layout()
        shot = app.wait_screen(lambda s: app.has_tile(s, 1, 0, lay), "the new tile")
        suite.save(shot, "new-tile")
        expect_text(app.name_score(shot, 1, 0, name, lay), "the new tile's Polish name")
        found, score = app.size_at(shot, 1, 0, [0, 1], lay)
        expect_best(found, score, 0, "the new tile's size")

        # A copy never started has no .minecraft to browse yet.
        app.click_cell(1, 0)
        app.wait_screen(lambda s: app.selected_frame(s, 1, 0, lay), "the new tile's selection frame")
        app.press("Przejdź do folderu")
        dlg, shot = app.wait_dialog("Aby przeglądać folder kopii gry musisz ją co najmniej raz uruchomić.", lines=2)
        suite.save(shot, "browse-fresh-copy")
        app.dialog_click("OK")
        app.wait_no_dialog()

        app.double_click_cell(1, 0)
        report = wait_for(sb.read_report, 20, "the stand-in's report")
        app.run.wait_exit()
        check(report.get("APPDATA") == to_wine(copy), f"the game got APPDATA {report.get('APPDATA')!r}")
        check(report.get("CWD", "").rstrip("\\") == to_wine(sb.prog), f"the game's current folder {report.get('CWD')!r}")
        check(report.get("ARGC") == "0", f"the game got arguments: {report}")
        check(not app.running(), "Tarrowin is still running after the launch")
    finally:
        app.close()


def journey_add_and_start(suite):
    """2b. "Dodaj" answered "Tak" to the offer: the game starts on the new copy at once and installs itself there;
    at the next start of Tarrowin the copy's .minecraft can be browsed."""
    sb = suite.sandbox("add-and-start")
    make_game_tree(sb.appdata / ".minecraft", 100)
    app = App(suite, sb, env={"STANDIN_CREATE_MINECRAFT": "1"}).start()
    try:
        app.press("Dodaj")
        app.answer("Podaj nazwę dla KATALOGU nowej kopii gry:", "od-razu")
        app.answer("Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:", "Od razu w grze")
        app.answer("Podaj OPIS dla nowej kopii (lub zostaw puste):", "", submit="Anuluj")
        app.wait_dialog("Czy chcesz teraz uruchomić grę w celu zainstalowania jej w nowo utworzonym katalogu?",
                        lines=2)
        app.dialog_key("Return")
        report = wait_for(sb.read_report, 20, "the stand-in's report")
        app.run.wait_exit()
        copy = sb.store / "od-razu"
        check(report.get("APPDATA") == to_wine(copy), f"the game got APPDATA {report.get('APPDATA')!r}")
        expect_name_file(copy, "Od razu w grze\r\n\r\n", "a cancelled description, written empty:")
        check((copy / ".minecraft" / "options.txt").exists(), "the game did not install into the copy")
    finally:
        app.close()

    sb.report.unlink()
    app = App(suite, sb, log_name="tarrowin-2.log").start()
    try:
        lay = app.layout()
        shot = app.shot()
        check(app.tiles_shown(shot, lay) == [(0, 0), (1, 0)], "the new copy's tile at the next start")
        expect_text(app.name_score(shot, 1, 0, "Od razu w grze", lay), "the new copy's name")
        app.click_cell(1, 0)
        app.wait_screen(lambda s: app.selected_frame(s, 1, 0, lay), "the copy's selection frame")
        app.press("Przejdź do folderu")
        wait_for(lambda: suite.x.visible_windows(".minecraft"), 30, "a file browser window titled .minecraft")
        browsers = [pid for pid in pids_running(to_wine(copy))
                    if b"explorer" in Path(f"/proc/{pid}/cmdline").read_bytes().lower()]
        check(browsers, "the file browser was not opened on the copy's .minecraft")
        stop_browser(sb)
    finally:
        app.close()


def journey_copy_edit_delete(suite):
    """3. Select the default tile, "Kopiuj" it, watch the progress, OK, the new tile with its size in MB.
    4. "Edytuj" the new copy, "Usuń" it with "Tak": gone from disk and from the screen."""
    sb = suite.sandbox("copy-edit-delete")
    game = sb.appdata / ".minecraft"
    # A few hundred files and some larger ones, so the copy lasts long enough to be watched.
    make_game_tree(game, 400, big=[12 * MIB] * 6)
    before = tree_listing(game)
    files = sum(1 for rel, _ in before if not rel.endswith("/"))
    app = App(suite, sb).start()
    try:
        app.click_cell(0, 0, button=3)  # a right click selects as a left one does
        lay = app.layout()
        shot = app.wait_screen(lambda s: app.selected_frame(s, 0, 0, lay), "the default tile's selection frame")
        suite.save(shot, "default-selected")

        app.press("Kopiuj")
        app.answer("Podaj nazwę dla KATALOGU nowej kopii gry:", "kopia", submit="Return")
        app.answer("Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:", "Kopia domyślnej", submit="Return")
        app.answer("Podaj OPIS dla nowej kopii gry (lub zostaw puste):", "Skopiowana z głównej", submit="Return")
        dlg, shot = app.wait_dialog(f'Czy na pewno chcesz skopiować "{DEFAULT_NAME}"?')
        suite.save(shot, "copy-confirmation")
        check(app.look.bar_present(shot) and app.look.bar_fill(shot) == 0, "the confirmation shows an empty bar")
        expect_text(app.counter_score(shot, 0, files), f"the counter 0 / {files}")

        with Recorder(suite.x, dlg) as rec:
            app.dialog_click("Tak")
            # Keys and clicks while the task runs find no button to press: the copy runs on, once.
            suite.x.key("Escape")
            suite.x.key("Return")
            suite.x.run("xdotool", "click", "1")
            done_dlg, done = app.wait_dialog("Kopia gry została utworzona.", timeout=120)
        suite.save(done, "copy-done")
        running = [(t, s) for t, s in rec.frames
                   if app.look.bar_present(s) and 0 < app.look.bar_fill(s) < 400
                   and app.dialog_score(s, "Trwa tworzenie kopii gry...") >= 0.9]
        check(running, f"no screenshot caught the copy half-way ({len(rec.frames)} taken)")
        # The picture for the README: the one nearest to half-way.
        mid = min(running, key=lambda f: abs(app.look.bar_fill(f[1]) - 200))[1]
        suite.save(mid, "progress")
        suite.progress_shot = mid
        check(app.look.colour_count(mid, (0xDB, 0xDB, 0xDB), 100, 69, 300, 84) > 20, "no counter while copying")
        check(app.look.bar_fill(done) == 400, "the bar is not full at the end")
        expect_text(app.counter_score(done, files, files), f"the counter {files} / {files}")

        app.dialog_click("OK")
        app.wait_no_dialog()
        copy = sb.store / "kopia"
        check(trees_equal(game, copy / ".minecraft"), "the copy's .minecraft differs from the original")
        expect_name_file(copy, "Kopia domyślnej\r\nSkopiowana z głównej\r\n", "the copy's name file")
        mb = tree_bytes(copy) // MIB
        shot = app.wait_screen(lambda s: app.has_tile(s, 1, 0, lay), "the copy's tile")
        suite.save(shot, "copy-tile")
        expect_text(app.name_score(shot, 1, 0, "Kopia domyślnej", lay), "the copy's name on its tile")
        found, score = app.size_at(shot, 1, 0, [mb - 1, mb, mb + 1], lay)
        expect_best(found, score, mb, f"the copy's size ({mb} MB)")

        # 4. Edit, then delete.
        app.click_cell(1, 0)
        app.wait_screen(lambda s: app.selected_frame(s, 1, 0, lay), "the copy's selection frame")
        app.press("Edytuj")
        app.answer("Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:", "Nowa łąka", submit="Return")
        app.answer("Podaj OPIS dla tej kopii gry (lub zostaw puste):", "Po zmianie", submit="OK")
        app.wait_no_dialog()
        expect_name_file(copy, "Nowa łąka\r\nPo zmianie\r\n", "the edited name file")
        shot = app.wait_screen(lambda s: app.name_score(s, 1, 0, "Nowa łąka", lay) >= 0.95, "the edited name")
        suite.save(shot, "edited")

        app.press("Usuń")
        dlg, shot = app.wait_dialog('Czy na pewno chcesz usunąć "Nowa łąka"?')
        suite.save(shot, "delete-confirmation")
        app.dialog_click("Tak")
        dlg, shot = app.wait_dialog("Kopia gry została usunęta.", timeout=120)
        suite.save(shot, "delete-done")
        app.dialog_click("OK")
        app.wait_no_dialog()
        check(not copy.exists(), "the deleted copy is still on disk")
        shot = app.wait_screen(lambda s: app.tiles_shown(s, lay) == [(0, 0)], "the copy's tile to go")
        suite.save(shot, "deleted")
        found, score = app.page_shown(shot, 3, lay)
        expect_best(found, score, "Strona: 1 z 1", "the page text after the delete")
        check(tree_listing(game) == before, "the user's .minecraft changed")
    finally:
        app.close()


def journey_pages(suite):
    """5. Eight copies: two pages; drag the thumb to page 2 and back."""
    sb = suite.sandbox("pages")
    make_game_tree(sb.appdata / ".minecraft", 100)
    names = [DEFAULT_NAME] + [f"Kopia {i}" for i in range(1, 9)]
    for i in range(1, 9):
        write_name_file(sb.store / f"k{i}", f"Kopia {i}", f"Opis {i}")
    app = App(suite, sb).start()
    try:
        lay = app.layout()
        shot = app.shot()
        suite.save(shot, "page-1")
        found, score = app.page_shown(shot, 3, lay)
        expect_best(found, score, "Strona: 1 z 2", "the page text with nine entries")
        check(len(app.tiles_shown(shot, lay)) == 6, "page 1 shows six tiles")
        check(app.thumb_page(shot, 2, lay) == [1], "the thumb stands at page 1")
        seen = [app.name_at(shot, c, r, names, lay) for c, r in lay.cells()]
        check(all(score >= 0.95 for _, score in seen), f"names on page 1: {seen}")
        check(seen[0][0] == DEFAULT_NAME, "the default entry comes first")

        app.drag_thumb(1, 2, 2)
        shot = app.wait_screen(lambda s: app.page_score(s, 2, 2, lay) >= 0.95, "page 2")
        suite.save(shot, "page-2")
        check(app.tiles_shown(shot, lay) == [(0, 0), (1, 0), (0, 1)], "page 2 shows three tiles in the first cells")
        check(app.thumb_page(shot, 2, lay) == [2], "the thumb stands at page 2")
        seen2 = [app.name_at(shot, c, r, names, lay) for c, r in [(0, 0), (1, 0), (0, 1)]]
        check(all(score >= 0.95 for _, score in seen2), f"names on page 2: {seen2}")
        all_names = sorted(n for n, _ in seen + seen2)
        check(all_names == sorted(names), f"the two pages show {all_names}")

        app.drag_thumb(2, 1, 2)
        shot = app.wait_screen(lambda s: app.page_score(s, 1, 2, lay) >= 0.95, "page 1 again")
        suite.save(shot, "page-1-again")
        check(len(app.tiles_shown(shot, lay)) == 6 and app.thumb_page(shot, 2, lay) == [1], "back on page 1")
    finally:
        app.close()


def journey_resize(suite):
    """6. Narrower than 800: the buttons go to two rows; a window shrunk below 452 x 350 (outer) is set back to that size."""
    sb = suite.sandbox("resize")
    make_game_tree(sb.appdata / ".minecraft", 50)
    # The frame Wine puts around a sizeable window, to turn the outer limit into client sizes.
    frame_file = sb.root / "frame.txt"
    with open(frame_file, "w") as out:
        subprocess.run(WINE + [str(suite.build_dir / "helpers" / "emptywindow.exe"), "--frame"],
                       env=suite.wine.env, stdout=out, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                       timeout=60)
    fx, fy = map(int, frame_file.read_text().split()[:2])
    min_w, min_h = 452 - fx, 350 - fy
    app = App(suite, sb).start()
    try:
        def resize(w, h):
            suite.x.run("xdotool", "windowsize", str(app.win), str(w), str(h))
            wait_for(lambda: app.geometry()[2:] == (w, h), 10, f"the window at {w} x {h}")

        def painted_for(size):
            return app.wait_screen(lambda s: app.painted_size(s) == size,
                                   f"a picture painted for {size[0]} x {size[1]}")

        resize(799, 464)
        shot = painted_for((799, 464))
        suite.save(shot, "799-wide")
        lay = app.layout()
        top = app.look.find_buttons(shot, 464 - 183)
        bottom = app.look.find_buttons(shot, 464 - 140)
        check(len(top) == 3 and len(bottom) == 2, f"buttons in rows of {len(top)} and {len(bottom)}, expected 3 and 2")
        check(top[0][0] == bottom[0][0], "the second row starts where the first does")
        check((lay.columns, lay.rows) == (2, 2), "799 x 464 gives two columns and two rows")

        resize(800, 464)
        shot = painted_for((800, 464))
        check(len(app.look.find_buttons(shot, 464 - 143)) == 5, "at exactly 800 the buttons form one row")

        # Down to the least size: accepted exactly there.
        resize(min_w, min_h)
        shot = painted_for((min_w, min_h))
        suite.save(shot, "smallest")
        # One pixel less either way is refused, and so is a size far below: the window manager is told no
        # least size (Wine passes none for a sizeable window), so the program sets the frame back to its least
        # size and paints for that size.
        for w, h in ((min_w - 1, min_h), (min_w, min_h - 1), (300, 200)):
            suite.x.run("xdotool", "windowsize", str(app.win), str(w), str(h))
            wait_for(lambda: app.geometry()[2:] == (min_w, min_h), 10,
                     f"the window set back to {min_w} x {min_h} after {w} x {h}")
            seen = painted_for((min_w, min_h))
            suite.save(seen, f"asked-{w}x{h}")
            check((as_array(seen) == as_array(shot)).all(),
                  f"asked for {w} x {h}: the picture is not the one painted for {min_w} x {min_h}")
        resize(min_w + 1, min_h + 1)
        shot = painted_for((min_w + 1, min_h + 1))
        resize(801, 464)
        shot = painted_for((801, 464))
        suite.save(shot, "801-again")
        check(len(app.look.find_buttons(shot, 464 - 143)) == 5, "back in one row at 801")
    finally:
        app.close()


JOURNEYS = [
    ("first-start", journey_first_start),
    ("add-and-launch", journey_add_and_launch),
    ("add-and-start", journey_add_and_start),
    ("copy-edit-delete", journey_copy_edit_delete),
    ("pages", journey_pages),
    ("resize", journey_resize),
]
