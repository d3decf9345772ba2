#!/usr/bin/python3
"""Takes the README's two pictures of the running program: the first start, and a copy under way. Started by
scripts/screenshots.sh on a display and in a Wine prefix of its own; see there.

  /usr/bin/python3 scripts/screenshots.py EXE WORK_DIR OUT_DIR GATE_SO

The pictures must come out the same on every run, so everything they show is fixed: an empty store, and a
default %APPDATA%\\.minecraft of 40 files of 1,031 bytes (the tile says "0 MB"). The program runs with the gate
of scripts/screenshots_gate.c preloaded, which holds the first read of each of those files until this script
lets it through: the script lets 25 through one by one, each after a pause long enough for the dialog to paint
its report, and takes the picture while the copy waits on the 26th: "25 / 40" and a bar at 62 %, whatever the
machine's speed.
"""

import os
import subprocess
import sys
import time
from pathlib import Path

import numpy as np
from PIL import Image

FILES = 40
FILE_SIZE = 1031  # a size nothing else the program reads has
LET_THROUGH = 25
TITLE = "^Tarrowin - Alpha$"
MAIN_SIZE = (801, 464)
DIALOG_SIZE = (600, 160)
# Places in the client areas, in the program's own layout at 801 x 464.
DEFAULT_TILE = (100, 50)
KOPIUJ = (218, 337)
TEXT_BOX = (300, 80)
TEXT_BOX_RECT = (124, 65, 353, 32)
OK_INPUT = (200, 128)
TAK = (200, 128)
OK = (300, 128)


def to_wine(path):
    return "Z:" + str(path).replace("/", "\\")


def x(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=30,
                          env=dict(os.environ, LC_ALL="C.UTF-8")).stdout


def windows(size):
    """Visible windows with the program's title and the given client size."""
    found = []
    for w in x("search", "--onlyvisible", "--name", TITLE).split():
        geometry = x("getwindowgeometry", w)
        for line in geometry.splitlines():
            if "Geometry:" in line and tuple(map(int, line.split()[-1].split("x"))) == size:
                found.append(w)
    return found


def wait_for(what, probe, timeout=60, interval=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(interval)
    sys.exit(f"screenshots: gave up waiting for {what}")


def grab(window):
    data = subprocess.run(["import", "-window", window, "ppm:-"], capture_output=True, timeout=30).stdout
    if not data:
        return None
    from io import BytesIO
    return np.array(Image.open(BytesIO(data)).convert("RGB"))


def settled(window, unlike=None, timeout=60, ignoring=None):
    """The window's picture once it has stopped changing (and differs from `unlike`, when given). Pixels inside
    `ignoring` (left, top, width, height) are left out of both comparisons: a text box holding the keyboard
    blinks its caret there for ever."""
    def seen(picture):
        if picture is None or ignoring is None:
            return picture
        left, top, width, height = ignoring
        masked = picture.copy()
        masked[top:top + height, left:left + width] = 0
        return masked

    last, since, latest = None, 0.0, None
    unlike = seen(unlike)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        shot = grab(window)
        latest = shot if shot is not None else latest
        now = seen(shot)
        if now is not None and (unlike is None or now.shape != unlike.shape or (now != unlike).any()):
            if last is not None and now.shape == last.shape and (now == last).all():
                if time.monotonic() - since >= 0.8:
                    return shot
            else:
                last, since = now, time.monotonic()
        time.sleep(0.1)
    seen = Path(os.environ.get("SHOTS_WORK", ".")) / f"unsettled-{window}.png"
    if latest is not None:
        save(latest, seen)
    sys.exit(f"screenshots: the picture of window {window} did not settle{' into a new one' if unlike is not None else ''}"
             f"; the last one seen: {seen}")


def click(window, point):
    # Two steps, so the program surely gets a move at the final place even when the pointer was already there
    # (a dialog opened again under a still pointer): a press acts on the state the last move left.
    x("mousemove", "--window", window, point[0] + 1, point[1])
    x("mousemove", "--window", window, *point)
    time.sleep(0.2)
    x("click", "1")


def type_into_box(dialog, text):
    """Types into the prompt's text box until the box shows text: under Wine on a busy machine keys typed
    right after the box took the keyboard are sometimes lost, so it looks, and types again as a user would."""
    left, top, width, height = TEXT_BOX_RECT
    for _ in range(5):
        click(dialog, TEXT_BOX)
        deadline = time.monotonic() + 5
        while x("getwindowfocus").strip() != dialog and time.monotonic() < deadline:
            time.sleep(0.1)
        x("key", "--delay", 20, "End", *["BackSpace"] * (len(text) + 4))
        x("type", "--delay", 80, text)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            pixels = grab(dialog)
            if pixels is not None and (pixels[top:top + height, left:left + width] == 255).all(axis=2).any():
                return
            time.sleep(0.1)
    sys.exit(f"screenshots: the prompt's text box never showed {text!r}")


def save(pixels, path):
    """Lossless in a palette of the picture's own colours (the program paints few), so the file is small and
    its pixels are exactly the screen's."""
    flat = pixels.reshape(-1, 3)
    colours, index = np.unique(flat, axis=0, return_inverse=True)
    if len(colours) > 256:
        Image.fromarray(pixels).save(path, optimize=True)
        return
    picture = Image.fromarray(index.reshape(pixels.shape[:2]).astype(np.uint8), "P")
    picture.putpalette(colours.astype(np.uint8).flatten().tolist())
    picture.save(path, optimize=True)


def waiting(control, released):
    """The files whose first read waits at the gate now and has not been let through."""
    return {p.name[:-len(".wait")] for p in control.glob("*.wait")} - released


def let_through(control, name, released):
    (control / f"{name}.go").touch()
    released.add(name)


def main():
    exe, work, out, gate = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3]), sys.argv[4]
    os.environ["SHOTS_WORK"] = str(work)
    prog, appdata, temp, control = work / "prog", work / "appdata", work / "temp", work / "gate"
    for folder in (prog, appdata / ".minecraft", temp, control):
        folder.mkdir(parents=True)
    (prog / "Tarrowin.exe").write_bytes(exe.read_bytes())
    names = [f"plik{i:02}.dat" for i in range(1, FILES + 1)]
    for name in names:
        (appdata / ".minecraft" / name).write_bytes(bytes(FILE_SIZE))
    released = set()

    sets = f"set APPDATA={to_wine(appdata)}&& set TEMP={to_wine(temp)}&& set TMP={to_wine(temp)}"
    log = open(work / "tarrowin.log", "w")
    env = dict(os.environ, LD_PRELOAD=gate, GATE_DIR=str(appdata / ".minecraft"), GATE_CONTROL=str(control),
               GATE_SIZE=str(FILE_SIZE))
    program = subprocess.Popen(["wine", "cmd", "/c", f"{sets}&& {to_wine(prog / 'Tarrowin.exe')}"], cwd=prog,
                               env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
    try:
        main_window = wait_for("the main window", lambda: (windows(MAIN_SIZE) or [None])[0])
        x("mousemove", 0, 0)  # no hover anywhere
        save(settled(main_window), out / "first-start.png")

        click(main_window, DEFAULT_TILE)
        click(main_window, KOPIUJ)
        dialog = wait_for("the dialog", lambda: (windows(DIALOG_SIZE) or [None])[0])
        picture = None
        for answer in ("kopia", "Kopia", ""):
            picture = settled(dialog, unlike=picture, ignoring=TEXT_BOX_RECT)
            if answer:
                type_into_box(dialog, answer)
            click(dialog, OK_INPUT)
        picture = settled(dialog, unlike=picture)  # the question, with the files counted
        click(dialog, TAK)
        x("mousemove", 0, 0)

        for _ in range(LET_THROUGH):
            name = min(wait_for("the copy to read the next file", lambda: waiting(control, released)))
            time.sleep(0.3)  # longer than the dialog's longest wait between two paints of its report
            let_through(control, name, released)
        wait_for("the copy to wait on the next file", lambda: waiting(control, released))
        save(settled(dialog), out / "progress.png")

        for name in names:
            let_through(control, name, released)
        settled(dialog, unlike=picture)  # "Kopia gry została utworzona."
        click(dialog, OK)
    finally:
        for name in names:
            (control / f"{name}.go").touch()
        program.terminate()


if __name__ == "__main__":
    main()
