"""Faults a user's machine can hold. For each: what the user sees (screenshots, windows, texts) and what remains on
disk; nothing may be lost and the program must keep running. What each case saw is noted for the closing report
(suite.note)."""

import os
import stat
import subprocess
import time
from pathlib import Path

from app import App
from harness import (DIALOG_SIZE, WINE, E2EFailure, check, make_game_tree, pattern, read_name_file, to_wine,
                     wait_for, write_name_file)
from screen import WHITE, as_array, colour_mask
from journeys import expect_text, trees_equal

FAIL_DELETE = "BŁĄD: Z jakiegoś powodu nie udało się usunąć wszystkich plików."
FAIL_COPY = "BŁĄD: Nie udało się skopiować wszystkich plików. Ta kopia gry może nie działać poprawnie."
DELETED = "Kopia gry została usunęta."
CREATED = "Kopia gry została utworzona."
BOX_FRAME = (0xA0, 0xA0, 0xA0)  # the frame the input window draws around its text box


def snapshot(folder):
    """Every file below folder with its bytes, links not followed: what must not be lost."""
    out = {}
    folder = Path(folder)
    for dirpath, dirs, names in os.walk(folder):
        for n in names:
            p = Path(dirpath) / n
            out[str(p.relative_to(folder))] = p.read_bytes() if not p.is_symlink() else ("link", os.readlink(p))
    return out


def make_copy(sb, folder, name, files=30, seed=5):
    write_name_file(sb.store / folder, name, f"Opis: {name}")
    make_game_tree(sb.store / folder / ".minecraft", files, seed=seed)
    return sb.store / folder


def find_cell(app, shot, name, lay):
    for cell in lay.cells():
        if app.has_tile(shot, *cell, layout=lay) and app.name_score(shot, *cell, name, lay) >= 0.95:
            return cell
    raise E2EFailure(f'no tile named "{name}" on the screen')


def select(app, name):
    lay = app.layout()
    cell = find_cell(app, app.shot(), name, lay)
    app.click_cell(*cell)
    app.wait_screen(lambda s: app.selected_frame(s, *cell, lay), f'the selection of "{name}"')
    return cell


def wait_for_tile(app, name):
    """Until "Kopiuj" rewrites it, a new copy shows the name file it brought along, so two tiles read the same
    for a moment: this waits for the list the command ends with, before anything is selected by name."""
    lay = app.layout()
    app.wait_screen(lambda s: any(app.has_tile(s, *cell, layout=lay) and app.name_score(s, *cell, name, lay) >= 0.95
                                  for cell in lay.cells()), f'the tile "{name}"')


def copy_selected(app, folder, name):
    app.press("Kopiuj")
    app.answer("Podaj nazwę dla KATALOGU nowej kopii gry:", folder)
    app.answer("Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:", name)
    app.answer("Podaj OPIS dla nowej kopii gry (lub zostaw puste):", "")
    app.wait_dialog("Czy na pewno chcesz skopiować")
    app.dialog_click("Tak")


def delete_selected(app, name):
    app.press("Usuń")
    app.wait_dialog(f'Czy na pewno chcesz usunąć "{name}"?')
    app.dialog_click("Tak")


def task_outcome(app, texts, timeout=120):
    """Waits for one of the closing texts of a task; returns it with the dialog's screenshot."""
    def seen():
        dlg = app.dialog()
        shot = app.x.screenshot(dlg) if dlg else None
        if shot is None or shot.size != (600, 160):
            return None
        for t in texts:
            if app.dialog_score(shot, t) >= 0.9:
                return t, shot
        return None
    return wait_for(seen, timeout, f"one of {texts}", interval=0.1)


class HeldFile:
    """A file held open with no sharing by another program (tests/helpers/holdfile.exe) until released."""

    def __init__(self, suite, path):
        # Its output goes to a file, as every Wine program's in this suite: a pipe would stay open as long as
        # anything Wine starts meanwhile lives.
        self.log = Path(suite.tmp_root) / f"holdfile-{time.monotonic_ns()}.log"
        with open(self.log, "w") as out:
            self.proc = subprocess.Popen(WINE + [str(suite.build_dir / "helpers" / "holdfile.exe"),
                                          to_wine(path)], env=suite.wine.env, stdin=subprocess.PIPE, stdout=out,
                                         stderr=subprocess.STDOUT)
        first = lambda: self.log.read_text(errors="replace").splitlines()[:1]
        wait_for(lambda: first() or self.proc.poll() is not None, 30, "holdfile to answer")
        check(first() == ["held"], f"holdfile could not hold {path}: {first()!r}")

    def release(self):
        if self.proc.poll() is None:
            self.proc.stdin.close()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()


def fault_held_file(suite):
    """A file held open by another program during "Usuń": the failure message; the held file, its folder and the
    copy's name file stay, so the copy stays listed under its name; once the file is released, deleting again
    works."""
    sb = suite.sandbox("fault-held-file")
    make_game_tree(sb.appdata / ".minecraft", 50)
    copy = make_copy(sb, "zajeta", "Zajęta kopia")
    name_before = (copy / "name").read_bytes()
    # Held right in .minecraft, as a running launcher holds its log: the walk of .minecraft ends there and the
    # walk of the copy folder goes on to its other entries, the name file among them, whatever their order.
    held_path = copy / ".minecraft" / "launcher_log.txt"
    held_path.write_bytes(pattern(5000, 3))
    default_before = snapshot(sb.appdata)
    held = HeldFile(suite, held_path)
    app = App(suite, sb).start()
    try:
        cell = select(app, "Zajęta kopia")
        delete_selected(app, "Zajęta kopia")
        text, shot = task_outcome(app, [FAIL_DELETE, DELETED])
        suite.save(shot, "delete-failed")
        check(text == FAIL_DELETE, "deleting a copy with a file in use reported success")
        app.dialog_click("OK")
        app.wait_no_dialog()
        check(held_path.read_bytes() == pattern(5000, 3), "the file in use was changed or lost")
        check(copy.is_dir(), "the copy folder holding the file in use is gone")
        # The name file goes last, once nothing else is left: a copy that could not be deleted whole must not
        # drop out of the list with its files still on disk.
        check((copy / "name").exists(), "the failed delete removed the copy's name file: the copy is no longer "
                                        "listed, its files stay on disk")
        check((copy / "name").read_bytes() == name_before, "the failed delete changed the copy's name file")
        lay = app.layout()
        shot = app.wait_screen(lambda s: len(app.tiles_shown(s, lay)) == 2 and
                               app.name_score(s, *cell, "Zajęta kopia", lay) >= 0.95,
                               "the copy's tile, still there after the failed delete")
        suite.save(shot, "after-failed-delete")
        left = sum(1 for _ in copy.rglob("*") if _.is_file())
        suite.note(f"held file: the delete stops with \"{FAIL_DELETE}\"; the held file, its folder, the name file "
                   f"and {left} file(s) in all stay; the tile stays")
        held.release()
        select(app, "Zajęta kopia")
        delete_selected(app, "Zajęta kopia")
        text, shot = task_outcome(app, [FAIL_DELETE, DELETED])
        check(text == DELETED, "deleting again after the release failed")
        app.dialog_click("OK")
        app.wait_no_dialog()
        check(not copy.exists(), "the released copy is still on disk")
        shot = app.wait_screen(lambda s: app.tiles_shown(s, lay) == [(0, 0)], "the deleted copy's tile to go")
        check(snapshot(sb.appdata) == default_before, "the user's own folder changed")
    finally:
        held.release()
        app.close()


def read_only_files(folder):
    """The files below folder that Wine shows as read-only (no write permission for the owner)."""
    return sorted(str(p.relative_to(folder)) for p in Path(folder).rglob("*")
                  if p.is_file() and not p.stat().st_mode & stat.S_IWUSR)


def fault_read_only(suite):
    """Read-only files: "Kopiuj" copies them with their attributes, so the copies are read-only too (the system's
    file copy takes the attributes along); "Usuń" deletes them (both the copy and the original)."""
    sb = suite.sandbox("fault-read-only")
    make_game_tree(sb.appdata / ".minecraft", 30)
    copy = make_copy(sb, "tylko-odczyt", "Tylko do odczytu", files=40)
    for p in (copy / ".minecraft").rglob("*"):
        if p.is_file():
            p.chmod(0o444)  # Wine shows these as read-only
    read_only = read_only_files(copy / ".minecraft")
    check(len(read_only) == 40, "the fixture's files are not all read-only")
    app = App(suite, sb).start()
    try:
        select(app, "Tylko do odczytu")
        copy_selected(app, "kopia-ro", "Kopia odczytu")
        text, shot = task_outcome(app, [CREATED, FAIL_COPY])
        suite.save(shot, "copied")
        check(text == CREATED, "copying read-only files failed")
        app.dialog_click("OK")
        app.wait_no_dialog()
        new = sb.store / "kopia-ro"
        check(trees_equal(copy / ".minecraft", new / ".minecraft"), "the copy of the read-only files differs")
        copied = read_only_files(new / ".minecraft")
        check(copied == read_only, f"{len(read_only) - len(copied)} of the {len(read_only)} read-only files lost "
                                   f"the attribute in the copy")
        wait_for_tile(app, "Kopia odczytu")

        select(app, "Tylko do odczytu")
        delete_selected(app, "Tylko do odczytu")
        text, shot = task_outcome(app, [DELETED, FAIL_DELETE])
        suite.save(shot, "deleted")
        check(text == DELETED, "deleting read-only files failed")
        app.dialog_click("OK")
        app.wait_no_dialog()
        check(not copy.exists(), "the read-only copy is still on disk")
        select(app, "Kopia odczytu")
        delete_selected(app, "Kopia odczytu")
        text, _ = task_outcome(app, [DELETED, FAIL_DELETE])
        check(text == DELETED, "deleting the copy of the read-only files failed")
        app.dialog_click("OK")
        app.wait_no_dialog()
        check(not new.exists(), "the copy of the read-only files is still on disk")
        suite.note(f"read-only files: all {len(read_only)} copied read-only, and deleted without a message")
    finally:
        app.close()


def fault_folder_link(suite):
    """A folder link inside a copy to a non-empty folder outside the store, and one to the copy's own folder:
    "Kopiuj" succeeds, copies the outside folder's content as a folder of its own and makes the link back to the
    copy's own folder an empty folder (a folder already on the walk's path is not entered again). "Usuń" never
    enters a link, so no file of the target is deleted; under Wine, whose folder removal acts on a link's
    target, the links stay, the failure message shows, and the name file, which goes last, keeps the copy
    listed."""
    sb = suite.sandbox("fault-folder-link")
    make_game_tree(sb.appdata / ".minecraft", 30)
    outside = sb.root / "outside"
    make_game_tree(outside, 12, seed=9)
    outside_before = snapshot(outside)
    copy = make_copy(sb, "linki", "Kopia z linkami", files=20)
    name_before = (copy / "name").read_bytes()
    links = [copy / ".minecraft" / "shared", copy / ".minecraft" / "loop"]
    os.symlink(outside, links[0])
    os.symlink(copy, links[1])
    app = App(suite, sb).start()
    try:
        select(app, "Kopia z linkami")
        copy_selected(app, "po-linkach", "Po linkach")
        text, shot = task_outcome(app, [CREATED, FAIL_COPY], timeout=180)
        suite.save(shot, "copy-outcome")
        check(text == CREATED, "copying a copy that holds folder links failed")
        app.dialog_click("OK")
        app.wait_no_dialog()
        wait_for_tile(app, "Po linkach")
        new = sb.store / "po-linkach" / ".minecraft"
        check((new / "shared").is_dir() and not (new / "shared").is_symlink(),
              "the linked folder's content was not copied as a folder")
        check(trees_equal(outside, new / "shared"), "the copy of the linked folder differs from the folder")
        loop = new / "loop"
        check(loop.is_dir() and not loop.is_symlink() and not any(loop.iterdir()),
              "the link back to the copy's own folder was not made an empty folder in the copy")
        check(trees_equal(copy / ".minecraft", new, skip={"shared", "loop"}),
              "the copy's files beside the links differ from the source's")
        suite.note("folder links, Kopiuj: succeeds; the outside folder's content is copied as a folder, the link "
                   "to the copy's own folder becomes an empty folder")

        select(app, "Kopia z linkami")
        delete_selected(app, "Kopia z linkami")
        text, shot = task_outcome(app, [DELETED, FAIL_DELETE])
        suite.save(shot, "delete-outcome")
        check(snapshot(outside) == outside_before, "a file of the linked folder outside the store was deleted")
        check(all(link.is_symlink() for link in links), "a folder link inside the copy was removed under Wine")
        check(text == FAIL_DELETE, "the links stayed but the delete reported success")
        app.dialog_click("OK")
        app.wait_no_dialog()
        check((copy / "name").read_bytes() == name_before, "the failed delete removed or changed the name file")
        lay = app.layout()
        app.wait_screen(lambda s: any(app.name_score(s, *c, "Kopia z linkami", lay) >= 0.95 for c in lay.cells()),
                        "the copy with the links, still listed after the failed delete")
        suite.note(f"folder links, Usuń: \"{text}\"; the linked folder outside keeps all its files; both links "
                   f"and the name file stay, the copy stays listed")
    finally:
        app.close()


def fault_long_paths(suite):
    """A copy whose paths pass 260 characters goes through "Kopiuj" and "Usuń" whole."""
    sb = suite.sandbox("fault-long-paths")
    make_game_tree(sb.appdata / ".minecraft", 20)
    copy = make_copy(sb, "gleboka", "Głęboka kopia", files=10)
    deep = copy / ".minecraft"
    for i in range(6):
        deep = deep / (f"poziom{i}_" + "x" * 50)
    deep.mkdir(parents=True)
    for i in range(5):
        (deep / f"plik{i}.dat").write_bytes(pattern(3000 + i, i))
    longest = len(to_wine(deep / "plik0.dat"))
    check(longest > 300, "the fixture's paths are not long enough")
    app = App(suite, sb).start()
    try:
        select(app, "Głęboka kopia")
        copy_selected(app, "gleboka2", "Druga głęboka")
        text, shot = task_outcome(app, [CREATED, FAIL_COPY])
        suite.save(shot, "copied")
        check(text == CREATED, f"copying paths of {longest} characters failed")
        app.dialog_click("OK")
        app.wait_no_dialog()
        wait_for_tile(app, "Druga głęboka")
        new = sb.store / "gleboka2"
        check(trees_equal(copy / ".minecraft", new / ".minecraft"), "the deep copy differs")
        for name in ("Głęboka kopia", "Druga głęboka"):
            select(app, name)
            delete_selected(app, name)
            text, shot = task_outcome(app, [DELETED, FAIL_DELETE])
            check(text == DELETED, f'deleting "{name}" with long paths failed')
            app.dialog_click("OK")
            app.wait_no_dialog()
        check(not copy.exists() and not new.exists(), "a deep copy is still on disk")
        suite.note(f"paths of {longest} characters: copied and deleted whole")
    finally:
        app.close()


def fault_name_files(suite):
    """Name files of binary junk, without a line break, of 10 MB on one line, and with LF only: the program
    starts, lists them all and rewrites none of them."""
    sb = suite.sandbox("fault-name-files")
    make_game_tree(sb.appdata / ".minecraft", 20)
    files = {
        "smieci": bytes((i * 37 + 11) % 256 for i in range(400)) + b"\0\r\0\n\xff",
        "bez-konca": "Kraina".encode("cp1250"),
        "dlugi": ("Bardzo długa nazwa " * 600000).encode("cp1250")[:10 * 1024 * 1024],
        "unix": "Nazwa z LF\nOpis z LF\n".encode("cp1250"),
    }
    for folder, data in files.items():
        (sb.store / folder).mkdir(parents=True)
        (sb.store / folder / "name").write_bytes(data)
    t0 = time.monotonic()
    app = App(suite, sb).start(timeout=120)
    try:
        started = time.monotonic() - t0
        lay = app.layout()
        shot = app.wait_screen(lambda s: len(app.tiles_shown(s, lay)) == 5, "five tiles")
        suite.save(shot, "listed")
        kraina = find_cell(app, shot, "Kraina", lay)
        unix = find_cell(app, shot, "Nazwa z LF", lay)
        score = app.look.description_score(shot, "Brak opisu", 8, (0xC0, 0xC0, 0xC0),
                                           kraina[0] * lay.tile_width + 23, kraina[1] * lay.tile_height + 46,
                                           lay.tile_width - 32, 16)
        expect_text(score, "the description of a name file with one line is \"Brak opisu\"", 0.9)
        score = app.look.description_score(shot, "Opis z LF", 8, (0xC0, 0xC0, 0xC0),
                                           unix[0] * lay.tile_width + 23, unix[1] * lay.tile_height + 46,
                                           lay.tile_width - 32, 16)
        expect_text(score, "the description of a name file with LF line ends", 0.9)
        # Still answering: a click selects a tile at once.
        t1 = time.monotonic()
        app.click_cell(*kraina)
        app.wait_screen(lambda s: app.selected_frame(s, *kraina, lay), "the selection", timeout=60)
        react = time.monotonic() - t1
        for folder, data in files.items():
            check((sb.store / folder / "name").read_bytes() == data, f"the name file of {folder} was rewritten")
        suite.note(f"odd name files: all four listed, none rewritten; one line gives \"Brak opisu\", LF ends "
                   f"read as lines; window up after {started:.1f} s, a click answered in {react:.1f} s "
                   f"(the 10 MB name is drawn whole on every repaint)")
    finally:
        app.close()


def fault_edit_unwritable(suite):
    """A name file that cannot be written during "Edytuj" (held open by another program): the top-level error
    report, a standard message box; the program runs on and the name file is unchanged."""
    sb = suite.sandbox("fault-edit-unwritable")
    make_game_tree(sb.appdata / ".minecraft", 20)
    copy = make_copy(sb, "zablokowana", "Zablokowana")
    before = (copy / "name").read_bytes()
    app = App(suite, sb).start()
    held = None
    try:
        select(app, "Zablokowana")
        held = HeldFile(suite, copy / "name")
        app.press("Edytuj")
        app.answer("Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:", "Nowa nazwa")
        app.answer("Podaj OPIS dla tej kopii gry (lub zostaw puste):", "Nowy opis")
        box = wait_for(lambda: (app.message_boxes() or [None])[0], 20, "the error report's message box")
        shot = suite.x.screenshot(box)
        if shot is not None:
            suite.save(shot, "error-report")
        g = suite.x.geometry(box)
        check(suite.x.title(box) == "Tarrowin - Alpha", "the error report's title")
        suite.x.click(box, 10, 10)
        suite.x.key("Return")
        wait_for(lambda: not app.message_boxes(), 20, "the message box to close")
        check(app.running(), "Tarrowin ended after the error report")
        held.release()
        check((copy / "name").read_bytes() == before, "the name file changed")
        # The program runs on: the same edit now goes through.
        app.press("Edytuj")
        app.answer("Podaj nazwę WYŚWIETLANĄ dla tej kopii gry:", "Odblokowana")
        app.answer("Podaj OPIS dla tej kopii gry (lub zostaw puste):", "")
        app.wait_no_dialog()
        wait_for(lambda: read_name_file(copy) == "Odblokowana\r\n\r\n", 10, "the rewritten name file")
        lay = app.layout()
        app.wait_screen(lambda s: any(app.name_score(s, *c, "Odblokowana", lay) >= 0.95 for c in lay.cells()),
                        "the new name on its tile")
        suite.note(f"unwritable name file during Edytuj: a message box ({g[2]} x {g[3]}) titled \"Tarrowin - "
                   f"Alpha\" with the system's description; the program runs on, the name file is unchanged")
    finally:
        if held:
            held.release()
        app.close()


def white_pixels(shot, left, top, right, bottom):
    return int(colour_mask(as_array(shot), WHITE, left, top, right - left, bottom - top).sum())


def fault_temp_unwritable(suite):
    """TEMP pointing at a folder that cannot be written (a plain file stands where the folder should be): the
    font file cannot be written, so its face is never registered; start-up completes, the window and the dialog
    work, and every text comes in the substitute font the system gives for the face: drawn, but not in the
    program's pixel font."""
    sb = suite.sandbox("fault-temp-unwritable")
    make_game_tree(sb.appdata / ".minecraft", 20)
    blocker = sb.root / "not-a-folder"
    blocker.write_bytes(b"plain file\r\n")
    app = App(suite, sb, env={"TEMP": to_wine(blocker), "TMP": to_wine(blocker)}).start()
    try:
        shot = app.shot()
        suite.save(shot, "started")
        lay = app.layout()
        check(app.geometry()[2:] == (801, 464), "the window's size")
        check(len(app.main_buttons(shot, lay)) == 5, "the five buttons are drawn")
        check(app.tiles_shown(shot, lay) == [(0, 0)], "the default tile is drawn")
        page_text = white_pixels(shot, lay.cw // 2 - 200, lay.ch - 63, lay.cw // 2 + 200, lay.ch - 40)
        page_score = app.page_score(shot, 1, 1, lay)
        check(page_text > 20, f"no page text is drawn ({page_text} white pixels where it stands)")
        check(page_score < 0.8, f"the page text is drawn in the pixel font (match {page_score:.2f}), which "
                                f"was never registered")

        app.press("Dodaj")
        prompt = "Podaj nazwę dla KATALOGU nowej kopii gry:"

        def input_dialog():
            dlg = app.dialog()
            dshot = app.dialog_shot(dlg) if dlg else None
            if dshot is None or dshot.size != DIALOG_SIZE:
                return None
            # The input window's own marks, which no font changes: "OK" at x 125, "Anuluj" at x 325, the frame
            # of the text box.
            lefts = [left for left, _right, _look in app.look.find_buttons(dshot, 112)]
            frame = colour_mask(as_array(dshot), BOX_FRAME, 123, 64, 357, 36).sum()
            return (dlg, dshot) if lefts == [125, 325] and frame > 700 else None
        dlg, dshot = wait_for(input_dialog, 20, "the input window of the folder name")
        suite.save(dshot, "dialog")
        drawn = white_pixels(dshot, 20, 20, 580, 60)
        score = app.dialog_score(dshot, prompt)
        suite.note(f"TEMP not writable: the page text {page_text} white pixels (pixel font match "
                   f"{page_score:.2f}), the prompt {drawn} (match {score:.2f})")
        check(drawn > 100, f"the prompt is not drawn ({drawn} white pixels where it stands)")
        check(score < 0.8, f"the prompt is drawn in the pixel font (match {score:.2f}), which was never "
                           f"registered")
        app.dialog_key("Escape")
        app.wait_no_dialog()
        check(blocker.read_bytes() == b"plain file\r\n", "the plain file in TEMP's place changed")
        check(app.running(), "Tarrowin ended")
        suite.note("TEMP not writable: start-up completes, buttons, tiles and the input window work; texts in a "
                   "substitute font")
    finally:
        app.close()


def fault_store_is_file(suite):
    """A plain file named minecrafts in the program folder: the store-folder message, the 0default message and the
    error report at creation, the last two again at the first activation; then the main window with no tile.
    The file is untouched and "Dodaj" reports that it cannot create the copy's folder."""
    sb = suite.sandbox("fault-store-is-file")
    make_game_tree(sb.appdata / ".minecraft", 20)
    (sb.prog / "minecrafts").write_bytes(b"not a folder\r\n")
    messages = {"store": "BŁĄD: Nie można utworzyć folderu na kopie gry.",
                "0default": "BŁĄD: Nie można utworzyć folderu na opis podstawowej wersji gry."}
    app = App(suite, sb).start(wait_paint=False)
    try:
        seen = []
        quiet_since = None
        deadline = time.monotonic() + 60
        # Answers every window that comes up, in order, until the main window stands alone for two seconds.
        while time.monotonic() < deadline:
            dlg = app.dialog()
            boxes = app.message_boxes()
            if dlg:
                shot = suite.x.screenshot(dlg)
                if shot is None or shot.size != (600, 160):
                    continue
                kind = max(messages, key=lambda k: app.dialog_score(shot, messages[k], lines=2))
                if app.dialog_score(shot, messages[kind], lines=2) < 0.9:
                    time.sleep(0.1)
                    continue
                suite.save(shot, f"message-{kind}")
                seen.append(kind)
                app.dialog_key("Return")
                wait_for(lambda: app.dialog() is None or app.dialog_score(app.dialog_shot() or shot,
                                                                          messages[kind], 2) < 0.9,
                         10, "the message to close")
                quiet_since = None
            elif boxes:
                shot = suite.x.screenshot(boxes[0])
                if shot is not None:
                    suite.save(shot, "error-report")
                seen.append("error report")
                suite.x.click(boxes[0], 10, 10)
                suite.x.key("Return")
                wait_for(lambda: boxes[0] not in app.message_boxes(), 10, "the message box to close")
                quiet_since = None
            elif app.run.find_main():
                quiet_since = quiet_since or time.monotonic()
                if time.monotonic() - quiet_since > 2:
                    break
            time.sleep(0.1)
        expected = ["store", "0default", "error report", "0default", "error report"]
        check(seen == expected, f"the windows shown at start-up: {seen}, expected {expected}")
        app.win = app.run.wait_main(10)
        lay = app.layout()
        shot = app.wait_screen(lambda s: app.painted_size(s) and not app.tiles_shown(s, lay), "a window with no tile")
        suite.save(shot, "main-window")
        check((sb.prog / "minecrafts").read_bytes() == b"not a folder\r\n", "the file minecrafts changed")
        app.press("Dodaj")
        app.answer("Podaj nazwę dla KATALOGU nowej kopii gry:", "nowa")
        app.answer("Podaj nazwę WYŚWIETLANĄ dla nowej kopii gry:", "Nowa")
        app.answer("Podaj OPIS dla nowej kopii (lub zostaw puste):", "")
        dlg, shot = app.wait_dialog("BŁĄD: Nie można utworzyć katalogu dla nowej kopii gry.", lines=2)
        suite.save(shot, "add-message")
        app.dialog_key("Return")
        app.wait_no_dialog()
        check((sb.prog / "minecrafts").read_bytes() == b"not a folder\r\n", "the file minecrafts changed")
        check(app.running(), "Tarrowin ended")
        suite.note("a file named minecrafts: at creation the store-folder message, the 0default message and the "
                   "error report, at the first activation the last two again; then "
                   "the main window with no tile; \"Dodaj\" says it cannot create the folder; the file is untouched")
    finally:
        app.close()


def fault_launch(suite):
    """No Minecraft.exe beside the program, and a copy folder removed while the program runs: a double click shows
    the reason, the program runs on; the vanished copy's tile is gone when the message shows."""
    sb = suite.sandbox("fault-launch")
    make_game_tree(sb.appdata / ".minecraft", 20)
    make_copy(sb, "znikajaca", "Znikająca")
    (sb.prog / "Minecraft.exe").unlink()
    app = App(suite, sb).start()
    try:
        app.double_click_cell(0, 0)
        dlg, shot = app.wait_dialog("BŁĄD: Brak pliku Minecraft.exe. Bez niego uruchomienie gry nie jest możliwe.",
                                    lines=2)
        suite.save(shot, "no-launcher")
        app.dialog_click("OK")
        app.wait_no_dialog()
        check(app.running(), "Tarrowin ended without a launcher")

        lay = app.layout()
        cell = find_cell(app, app.shot(), "Znikająca", lay)
        app.click_cell(*cell)
        app.wait_screen(lambda s: app.selected_frame(s, *cell, lay), "the selection")
        for p in sorted((sb.store / "znikajaca").rglob("*"), key=lambda p: -len(p.parts)):
            p.unlink() if p.is_file() else p.rmdir()
        (sb.store / "znikajaca").rmdir()
        app.double_click_cell(*cell)
        dlg, shot = app.wait_dialog("BŁĄD: Folder kopii gry nie instnieje, nie można uruchomić gry.", lines=2)
        suite.save(shot, "copy-gone")
        main = app.shot()  # the dialog covers the middle of the window; the copy's cell is above it
        check(cell[1] == 0 and not app.has_tile(main, *cell, layout=lay),
              "the vanished copy's tile is still shown with the message")
        app.dialog_click("OK")
        app.wait_no_dialog()
        check(app.running() and not sb.report.exists(), "a launch happened or Tarrowin ended")
        suite.note("launch faults: no Minecraft.exe and a vanished copy each give their message; the program runs "
                   "on; the vanished copy's tile is already gone when the message shows")
    finally:
        app.close()


FAULTS = [
    ("fault-held-file", fault_held_file),
    ("fault-read-only", fault_read_only),
    ("fault-folder-link", fault_folder_link),
    ("fault-long-paths", fault_long_paths),
    ("fault-name-files", fault_name_files),
    ("fault-edit-unwritable", fault_edit_unwritable),
    ("fault-temp-unwritable", fault_temp_unwritable),
    ("fault-store-is-file", fault_store_is_file),
    ("fault-launch", fault_launch),
]
