"""The outside of Tarrowin as a user meets it: an X display of our own, a Wine prefix of our own, a program
folder laid out like a user's, the program started from it, and a pointer and keyboard driven with xdotool.

Nothing here looks inside the program. What the suite checks is what a user could see or find: window
titles and sizes, pixels of screenshots, files on disk and the report the stand-in launcher leaves behind.
"""

import ctypes
import io
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

import numpy as np
from PIL import Image

from screen import Look

TITLE = "Tarrowin - Alpha"
# Wine 8's loader now and then cannot map the shared user data at its fixed address when the process's address
# space is laid out at random: the process ends at once with exit code 1 (or cmd, whose child it was, with 9009,
# seen as 49), saying "failed to map the shared user data: c0000018" only under WINEDEBUG=err. About one start
# in a thousand did so here, under load or not; with a fixed layout, which every process a Wine program starts
# inherits, none did. So every Wine program of the suite starts through this.
WINE = ["setarch", "x86_64", "--addr-no-randomize", "wine"]
MAKE_PREFIX = Path(__file__).resolve().parents[2] / "scripts" / "wineprefix.sh"
# The Polish letters the suite puts on the keyboard (Display.add_polish_keys), lower and upper case.
TYPABLE = "ąęłóśćńĄĘŁÓŚĆŃ"
DIALOG_SIZE = (600, 160)


class E2EFailure(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise E2EFailure(message)


def wait_for(predicate, timeout, what, interval=0.05):
    """Polls until predicate() gives something true and returns it; fails with `what` on time-out."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise E2EFailure(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def to_wine(path):
    """A Unix path as Wine's drive Z: shows it."""
    return "Z:" + str(path).replace("/", "\\")


def lock_owner(n):
    """The pid written in display n's lock file by the X server that holds it, or None."""
    try:
        return int(Path(f"/tmp/.X{n}-lock").read_text().strip())
    except (OSError, ValueError):
        return None


class Display:
    """An Xvfb of our own on a display number nobody uses, with a small window manager (openbox) as a person's
    desktop has one; both stopped by their pids. Without a window manager Wine waits about two seconds at every
    hide of a window, and there is no activation to switch between programs."""

    def __init__(self, log_dir, source_dir, part=""):
        self.log_path = Path(log_dir) / f"e2e-xvfb{part}.log"
        self.wm_log_path = Path(log_dir) / f"e2e-openbox{part}.log"
        self.wm_config = Path(source_dir) / "tests" / "e2e" / "openbox.xml"
        self.proc = None
        self.wm = None
        self.name = None

    def start(self):
        n = 140
        # Parts of the suite start side by side and may pick the same free number; the one whose server
        # finds it taken tries the next.
        for _ in range(20):
            while Path(f"/tmp/.X11-unix/X{n}").exists() or Path(f"/tmp/.X{n}-lock").exists():
                n += 1
            self.name = f":{n}"
            log = open(self.log_path, "w")
            self.proc = subprocess.Popen(
                # -noreset: the server keeps its keyboard map when its last client goes.
                ["Xvfb", self.name, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"],
                stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            # The socket may be another part's server that took the number a moment earlier; ours owns the
            # display only once the lock file carries its pid.
            wait_for(lambda: self.proc.poll() is not None or
                     (Path(f"/tmp/.X11-unix/X{n}").exists() and lock_owner(n) is not None), 10, "Xvfb to start")
            if self.proc.poll() is None and lock_owner(n) == self.proc.pid:
                break
            if self.proc.poll() is None:
                self.proc.kill()
            self.proc.wait()
            n += 1
        check(self.proc.poll() is None, f"no display number was left to Xvfb (the last tried {self.name}); "
                                        f"see {self.log_path}")
        self.add_polish_keys()
        self.start_window_manager()

    def start_window_manager(self):
        check(shutil.which("openbox"), "openbox is missing (scripts/setup.sh installs it)")
        env = dict(os.environ, DISPLAY=self.name)
        with open(self.wm_log_path, "w") as log:
            self.wm = subprocess.Popen(["openbox", "--sm-disable", "--config-file", str(self.wm_config)],
                                       env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

        def managing():
            check(self.wm.poll() is None, f"openbox ended at once; see {self.wm_log_path}")
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True)
            return b"window id" in out.stdout
        wait_for(managing, 10, "openbox to manage the display")

    def add_polish_keys(self):
        """Puts Polish letters on key codes that carry nothing, lower case plain and upper case with Shift, as
        a Polish keyboard would. Without them xdotool binds a spare key code for each letter just while it
        types it, and Wine, reading the event a moment later on a busy machine, finds the code bound to nothing
        and drops the letter (and a capital first letter, and Ó, come out wrong). The map is changed through
        the X library (XChangeKeyboardMapping, as xmodmap would; there is no xmodmap here)."""
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int)]
        x11.XStringToKeysym.restype = ctypes.c_ulong
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_int)]
        for name in ("XSync", "XCloseDisplay", "XFree"):
            getattr(x11, name).argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if name == "XSync" else [])
        display = x11.XOpenDisplay(self.name.encode())
        check(display, f"cannot open the display {self.name}")
        try:
            low, high = ctypes.c_int(), ctypes.c_int()
            x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
            per = ctypes.c_int()
            count = high.value - low.value + 1
            table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
            free = [low.value + i for i in range(1, count)
                    if all(table[i * per.value + j] == 0 for j in range(per.value))]
            x11.XFree(table)
            # Wine 8 gives keys whose symbols it does not know virtual-key codes from a small spare set: only
            # seven such keys come through, and then no passing binding either. So ź and ż are left out, and
            # the suite's typed texts do without them (TYPABLE).
            letters = ["aogonek", "eogonek", "lstroke", "oacute", "sacute", "cacute", "nacute"]
            check(len(free) >= len(letters), "the X keyboard map has no room for the Polish letters")
            pairs = [(code, x11.XStringToKeysym(letter.encode()),
                      x11.XStringToKeysym((letter[0].upper() + letter[1:]).encode()))
                     for code, letter in zip(free, letters)]

            def bound():
                for code, lower, _ in pairs:
                    entry = x11.XGetKeyboardMapping(display, code, 1, ctypes.byref(per))
                    ok = entry[0] == lower
                    x11.XFree(entry)
                    if not ok:
                        return False
                return True
            # Repeated until it reads back, in case the server was still setting up its own map.
            deadline = time.monotonic() + 10
            while True:
                for code, lower, upper in pairs:
                    x11.XChangeKeyboardMapping(display, code, 2, (ctypes.c_ulong * 2)(lower, upper), 1)
                x11.XSync(display, 0)
                time.sleep(0.2)
                if bound():
                    break
                check(time.monotonic() < deadline, "the Polish letters do not stay on the keyboard map")
        finally:
            x11.XCloseDisplay(display)

    def stop(self):
        for proc in (self.wm, self.proc):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()


class Wine:
    """A Wine prefix of the suite's own inside the build folder. A second display on the build's wineserver
    does work, but a prefix of its own keeps the suite's wineserver, temporary folder and font registrations
    apart from the tests running beside it, and stopping that wineserver at the end stops exactly the suite's
    programs. (APPDATA and TEMP come from the prefix's registry whatever the Unix environment says; see
    Tarrowin.start.)"""

    def __init__(self, build_dir, display, part=""):
        self.prefix = Path(build_dir) / f"e2e-wineprefix{part}"
        self.base = Path(build_dir) / "wineprefix-base"
        self.log_dir = Path(build_dir)
        self.env = dict(os.environ)
        self.env.update({
            "WINEPREFIX": str(self.prefix),
            "WINEARCH": "win64",
            "WINEDEBUG": "-all",
            "WINEDLLOVERRIDES": "winealsa.drv,winepulse.drv,mscoree,mshtml=d",
            "LC_ALL": "pl_PL.UTF-8",
            "DISPLAY": display.name,
        })
        self.server = None
        self.log = self.log_dir / f"e2e-wine{part}.log"
        self.log.write_text("")

    def _quiet(self, args, timeout=300):
        with open(self.log, "a") as log:
            subprocess.run(args, env=self.env, stdout=log, stderr=subprocess.STDOUT,
                           stdin=subprocess.DEVNULL, timeout=timeout, check=False)

    def make_prefix(self):
        """Made once per build folder from the base that every prefix shares Wine's programs with."""
        if (self.prefix / ".tarrowin-ready").exists():
            return
        with open(self.log, "a") as log:
            made = subprocess.run(["bash", str(MAKE_PREFIX), str(self.base), str(self.prefix)], env=self.env,
                                  stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=600)
        check(made.returncode == 0, f"the Wine prefix {self.prefix} could not be made; see {self.log}")

    def start(self):
        self.make_prefix()
        with open(self.log, "a") as log:
            self.server = subprocess.Popen(["wineserver", "-p"], env=self.env, stdout=log,
                                           stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        time.sleep(0.3)
        # Wine's services start with the first program and inherit its output: start them with nowhere to
        # write, so no later program's log stays open because of them.
        self._quiet(WINE + ["cmd", "/c", "exit"], timeout=120)

    def stop(self):
        self._quiet(["wineserver", "-k"], timeout=60)
        if self.server:
            try:
                self.server.wait(10)
            except subprocess.TimeoutExpired:
                self.server.kill()


class X:
    """xdotool, xwininfo, xprop and import on the suite's display. The window manager gives the keyboard to the
    window clicked last, so the suite clicks into a window before it types, except where a case checks where
    the keyboard went by itself."""

    def __init__(self, display):
        self.env = dict(os.environ)
        self.env["DISPLAY"] = display.name
        # xdotool turns typed text into key symbols through the C library's multibyte functions.
        self.env["LC_ALL"] = "C.UTF-8"

    def run(self, *args, check_rc=True, timeout=30):
        result = subprocess.run(list(args), env=self.env, capture_output=True, timeout=timeout)
        if check_rc and result.returncode != 0:
            raise E2EFailure(f"{' '.join(map(str, args))} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode(errors="replace")

    def visible_windows(self, title):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$",
                       check_rc=False)
        return [int(w) for w in out.split()]

    def geometry(self, win):
        """(x, y, width, height) of a window on the screen, or None once it is gone."""
        result = subprocess.run(["xwininfo", "-id", str(win)], env=self.env, capture_output=True)
        if result.returncode != 0:
            return None
        text = result.stdout.decode(errors="replace")
        values = {}
        for key, name in (("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                          ("w", "Width"), ("h", "Height")):
            m = re.search(rf"{name}:\s+(-?\d+)", text)
            if not m:
                return None
            values[key] = int(m.group(1))
        if "IsViewable" not in text:
            return None
        return values["x"], values["y"], values["w"], values["h"]

    def active_window(self):
        """The window the window manager calls active (_NET_ACTIVE_WINDOW), or None."""
        out = self.run("xdotool", "getactivewindow", check_rc=False).strip()
        return int(out) if out.isdigit() else None

    def frame_top(self, win):
        """The height of the title bar the window manager puts above the window (_NET_FRAME_EXTENTS)."""
        out = self.run("xprop", "-id", str(win), "_NET_FRAME_EXTENTS", check_rc=False)
        m = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        return int(m.group(3)) if m else 0

    def click_title(self, win):
        """Clicks the middle of the window's title bar, as a person brings a window back to the front without
        touching anything inside it."""
        g = self.geometry(win)
        check(g is not None, f"window {win} is gone")
        top = self.frame_top(win)
        check(top > 0, f"window {win} has no title bar from the window manager")
        self.run("xdotool", "mousemove", str(g[0] + g[2] // 2), str(g[1] - top // 2))
        time.sleep(0.05)
        self.run("xdotool", "click", "1")

    def title(self, win):
        return self.run("xdotool", "getwindowname", str(win), check_rc=False).strip()

    def screenshot(self, win):
        data = subprocess.run(["import", "-window", str(win), "png:-"], env=self.env, capture_output=True,
                              timeout=30)
        if data.returncode != 0 or not data.stdout:
            return None
        return Image.open(io.BytesIO(data.stdout)).convert("RGB")

    def move(self, win, x, y):
        # Two steps, so the program surely gets a move event at the final place even when the pointer was
        # already there; presses act on the state the last move left.
        self.run("xdotool", "mousemove", "--window", str(win), str(x + 1), str(y))
        self.run("xdotool", "mousemove", "--window", str(win), str(x), str(y))
        time.sleep(0.05)

    def click(self, win, x, y, button=1):
        self.move(win, x, y)
        self.run("xdotool", "click", str(button))

    def double_click(self, win, x, y):
        self.move(win, x, y)
        self.run("xdotool", "click", "--repeat", "2", "--delay", "80", "1")

    def drag(self, win, start, end, steps=8):
        self.move(win, *start)
        self.run("xdotool", "mousedown", "1")
        time.sleep(0.05)
        (x0, y0), (x1, y1) = start, end
        for i in range(1, steps + 1):
            self.run("xdotool", "mousemove", "--window", str(win),
                     str(x0 + (x1 - x0) * i // steps), str(y0 + (y1 - y0) * i // steps))
            time.sleep(0.03)
        self.run("xdotool", "mouseup", "1")
        time.sleep(0.05)

    def key(self, *names):
        self.run("xdotool", "key", *names)

    def type_text(self, text, slow=False):
        """Types text into the focused window. The Polish letters the keyboard map carries (TYPABLE, see
        Display.add_polish_keys) are typed like any other; each is followed by a short pause (a longer one,
        and slower typing, when slow is set), which a busy machine needs."""
        odd = sorted({ch for ch in text if ord(ch) >= 128 and ch not in TYPABLE})
        check(not odd, f"the suite cannot type {''.join(odd)!r} under Wine (see Display.add_polish_keys)")
        delay, pause = ("120", 0.25) if slow else ("30", 0.08)
        plain = ""
        for ch in text:
            if ord(ch) < 128:
                plain += ch
                continue
            if plain:
                self.run("xdotool", "type", "--delay", delay, plain)
                plain = ""
            self.run("xdotool", "type", ch)
            time.sleep(pause)
        if plain:
            self.run("xdotool", "type", "--delay", delay, plain)
        time.sleep(0.1)


class Sandbox:
    """A user's machine in miniature: a program folder holding Tarrowin.exe and the stand-in Minecraft.exe,
    an APPDATA folder with a .minecraft of its own and a temporary folder, all below one unique folder."""

    def __init__(self, root, build_dir, name):
        self.root = Path(root) / name
        self.root.mkdir(parents=True)
        self.prog = self.root / "prog"
        self.appdata = self.root / "appdata"
        self.temp = self.root / "temp"
        for d in (self.prog, self.appdata, self.temp):
            d.mkdir()
        shutil.copy2(Path(build_dir) / "Tarrowin.exe", self.prog / "Tarrowin.exe")
        shutil.copy2(Path(build_dir) / "helpers" / "Minecraft.exe", self.prog / "Minecraft.exe")

    @property
    def store(self):
        return self.prog / "minecrafts"

    @property
    def report(self):
        return self.prog / "launcher-report.txt"

    def read_report(self):
        """The stand-in's report as a dict (it writes UTF-8 key=value lines and renames the file into place)."""
        if not self.report.exists():
            return None
        values = {}
        for line in self.report.read_text(encoding="utf-8").splitlines():
            key, _, value = line.partition("=")
            values[key] = value
        return values


def make_game_tree(folder, files, seed=1, big=()):
    """A .minecraft-like tree of `files` small files in a few nested folders (one with Polish letters), plus
    the files of `big` sizes; returns the byte total. Content is deterministic, so copies can be compared."""
    folder = Path(folder)
    layout = ["versions/1.20.4", "saves/Świat nad rzeką/region", "saves/Świat nad rzeką/data",
              "resourcepacks", "config/mods", "logs"]
    total = 0
    for i in range(files):
        sub = folder / layout[i % len(layout)]
        sub.mkdir(parents=True, exist_ok=True)
        size = 512 + ((i * 7919 + seed * 104729) % 24000)
        (sub / f"plik{i:04d}.dat").write_bytes(pattern(size, i + seed))
        total += size
    for j, size in enumerate(big):
        sub = folder / "saves" / "Świat nad rzeką" / "region"
        sub.mkdir(parents=True, exist_ok=True)
        (sub / f"r.{j}.0.mca").write_bytes(pattern(size, 1000 + j))
        total += size
    return total


def pattern(size, salt):
    block = bytes(((salt * 31 + k * 17) & 0xFF) for k in range(4096))
    reps, rest = divmod(size, len(block))
    return block * reps + block[:rest]


def write_name_file(folder, name, descr):
    """A name file as the program writes it: two lines in the Polish ANSI code page, CR LF ends."""
    folder = Path(folder)
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "name").write_bytes((name + "\r\n" + descr + "\r\n").encode("cp1250"))


def read_name_file(folder):
    data = (Path(folder) / "name").read_bytes()
    return data.decode("cp1250")


def tree_bytes(folder):
    total = 0
    for dirpath, _dirs, names in os.walk(folder):
        for n in names:
            p = Path(dirpath) / n
            if not p.is_symlink():
                total += p.stat().st_size
    return total


def tree_listing(folder):
    """Relative paths and sizes of every file below folder, sorted, for comparing a copy with its source."""
    out = []
    folder = Path(folder)
    for dirpath, dirs, names in os.walk(folder):
        dirs.sort()
        rel = Path(dirpath).relative_to(folder)
        for d in dirs:
            out.append((str(rel / d) + "/", 0))
        for n in sorted(names):
            p = Path(dirpath) / n
            out.append((str(rel / n), p.stat().st_size))
    return sorted(out)


def pids_running(marker):
    """Pids of the processes whose command line names the given (unique) path: the programs one sandbox
    started, found so that exactly those, and nothing else, can be stopped."""
    pids = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            cmdline = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
        if marker in cmdline and int(entry.name) != os.getpid():
            pids.append(int(entry.name))
    return pids


class Tarrowin:
    """One run of the built program from a sandbox, started the way a user's shell starts it: with APPDATA and
    TEMP set in the environment it inherits, from the program folder as the current folder."""

    def __init__(self, suite, sandbox, env_overrides=None, log_name="tarrowin.log"):
        self.suite = suite
        self.sandbox = sandbox
        self.x = suite.x
        self.env_overrides = {"APPDATA": to_wine(sandbox.appdata), "TEMP": to_wine(sandbox.temp),
                              "TMP": to_wine(sandbox.temp)}
        self.env_overrides.update(env_overrides or {})
        self.log_path = sandbox.root / log_name
        self.proc = None
        self.main = None
        # How the run ended, for a failed case's record: its exit code when it ended by itself, None while it
        # runs or when close() had to stop it.
        self.exit_code = None
        self.ended_after = None
        self.closed_after = None
        suite.case_runs.append(self)

    def start(self):
        # Wine takes APPDATA and TEMP from the prefix's registry, not from the Unix environment; a Windows
        # shell that sets them and then starts the program hands them on as Windows does.
        sets = "&& ".join(f"set {k}={v}" for k, v in self.env_overrides.items())
        command = f"{sets}&& {to_wine(self.sandbox.prog / 'Tarrowin.exe')}"
        self.log = open(self.log_path, "w")
        self.started_at = time.monotonic()
        # Wine's own errors go to the run's log, so a run that ends at once says why (the loader's reasons
        # come only on that channel).
        env = dict(self.suite.wine.env, WINEDEBUG="-all,err+all")
        self.proc = subprocess.Popen(WINE + ["cmd", "/c", command], cwd=self.sandbox.prog, env=env,
                                     stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        return self

    def running(self):
        if self.proc is None:
            return False
        code = self.proc.poll()
        if code is not None and self.ended_after is None:
            self.exit_code = code
            self.ended_after = time.monotonic() - self.started_at
        return code is None

    def ending(self):
        """How the run ended, in words, for a failed case's record."""
        if self.proc is None:
            return "never started"
        self.running()
        if self.ended_after is None:
            return "still running when the case ended (stopped by the suite)"
        how = f"exit code {self.exit_code} ({self.exit_code & 0xFFFFFFFF:#x}) after {self.ended_after:.2f} s"
        if self.closed_after is not None and self.ended_after >= self.closed_after:
            how += f", on the Alt+F4 the suite gave at {self.closed_after:.2f} s"
        return how

    def windows(self):
        """(id, geometry) of every visible window with the program's title."""
        out = []
        for w in self.x.visible_windows(TITLE):
            g = self.x.geometry(w)
            if g:
                out.append((w, g))
        return out

    def find_main(self):
        """The main window: the program's title and at least its least client size (the dialog has the same title
        and 600 x 160; the top-level error report, a standard message box, is smaller)."""
        if self.main and self.x.geometry(self.main):
            return self.main
        for w, g in self.windows():
            if (g[2], g[3]) != DIALOG_SIZE and g[2] >= 440 and g[3] >= 300:
                return w
        return None

    def find_dialog(self):
        for w, g in self.windows():
            if (g[2], g[3]) == DIALOG_SIZE:
                return w
        return None

    def wait_main(self, timeout=30):
        def ready():
            if not self.running():
                raise E2EFailure(f"Tarrowin ended before its window appeared ({self.ending()}); see "
                                 f"{self.log_path.name}")
            return self.find_main()
        self.main = wait_for(ready, timeout, "the main window")
        return self.main

    def wait_dialog(self, timeout=20, what="the dialog"):
        return wait_for(self.find_dialog, timeout, what)

    def wait_no_dialog(self, timeout=20):
        wait_for(lambda: self.find_dialog() is None, timeout, "the dialog to close")

    def shot(self, win=None):
        win = win or self.main
        return wait_for(lambda: self.x.screenshot(win), 10, "a screenshot")

    def wait_exit(self, timeout=20):
        wait_for(lambda: not self.running(), timeout, "Tarrowin to end")

    def close(self):
        """Ends the run: Escape into any dialog, Alt+F4 to the main window as a user would; whatever is left of
        this sandbox's processes afterwards is stopped by pid."""
        if self.running():
            self.closed_after = time.monotonic() - self.started_at
            for _ in range(4):
                d = self.find_dialog()
                if not d:
                    break
                self.x.click(d, 10, 150)
                self.x.key("Escape")
                time.sleep(0.3)
            m = self.find_main()
            if m:
                g = self.x.geometry(m)
                if g:
                    self.x.click(m, 5, g[3] // 3)
                    self.x.key("alt+F4")
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                pass
            self.running()  # an exit that came with the Alt+F4 is still the program's own
        for pid in pids_running(str(self.sandbox.root).replace("/", "\\")):
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if getattr(self, "log", None):
            self.log.close()


class Suite:
    """Everything one run of the suite shares: display, Wine, xdotool, folders for sandboxes and screenshots."""

    def __init__(self, source_dir, build_dir, keep=False, part=""):
        """part: a suffix of the display's log and of the Wine prefix, so parts of the suite can run side by
        side; they share the folder of screenshots, one folder a case."""
        # Wine takes only an absolute WINEPREFIX (with a relative one every program ends at once with exit
        # code 1), and the programs run in folders of their own.
        self.source_dir = Path(source_dir).resolve()
        self.build_dir = Path(build_dir).resolve()
        self.shots_dir = self.build_dir / "e2e-shots"
        # What a failed case saw, kept after the run's temporary folder is gone: one folder a failed case.
        self.failures_dir = self.build_dir / "e2e-failures"
        self.keep = keep
        self.part = part
        self.display = Display(self.build_dir, self.source_dir, part)
        self.wine = None
        self.x = None
        self.tmp_root = None
        self.current_shots = None
        self.current_case = None
        self.case_runs = []
        self.case_sandboxes = []
        self.case_started = None
        self.notes = []

    def start(self):
        for exe in (self.build_dir / "Tarrowin.exe", self.build_dir / "helpers" / "Minecraft.exe",
                    self.build_dir / "helpers" / "textpicture.exe"):
            check(exe.exists(), f"{exe} is missing: build first")
        for folder in (self.shots_dir, self.failures_dir):
            if folder.exists() and not self.part:
                shutil.rmtree(folder)
        self.shots_dir.mkdir(parents=True, exist_ok=True)
        self.display.start()
        self.x = X(self.display)
        self.wine = Wine(self.build_dir, self.display, self.part)
        self.wine.start()
        self.tmp_root = Path(tempfile.mkdtemp(prefix="tarrowin-e2e."))
        self.look = Look(self.source_dir, self.render_texts)

    def stop(self):
        if self.wine:
            self.wine.stop()
        self.display.stop()
        if self.tmp_root and not self.keep:
            shutil.rmtree(self.tmp_root, ignore_errors=True)

    def render_texts(self, requests):
        """Draws (points, text) pairs with GDI under Wine in the program's font: [(width, mask), ...]."""
        work = Path(tempfile.mkdtemp(prefix="text.", dir=self.tmp_root))
        (work / "requests.txt").write_text("".join(f"{p}\t{t}\n" for p, t in requests), encoding="utf-8")
        helper = self.build_dir / "helpers" / "textpicture.exe"
        with open(work / "log.txt", "w") as log:
            rc = subprocess.run(WINE + [str(helper), to_wine(self.source_dir / "resources" / "mcfont.ttf"),
                                 to_wine(work / "requests.txt"), to_wine(work / "out.txt")],
                                env=self.wine.env, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, timeout=60).returncode
        if rc != 0 or not (work / "out.txt").exists():
            # The sandbox goes with the run, so what the helper said goes into the message.
            said = (work / "log.txt").read_text(errors="replace").strip()[-2000:]
            raise E2EFailure(f"textpicture failed (exit code {rc}): {said or 'it printed nothing'}")
        lines = (work / "out.txt").read_text().splitlines()
        out, i = [], 0
        while i < len(lines):
            w, h = map(int, lines[i].split())
            rows = lines[i + 1:i + 1 + h]
            mask = np.array([[c == "1" for c in row] for row in rows], dtype=bool).reshape(h, w)
            out.append((w - 8, mask))
            i += 1 + h
        check(len(out) == len(requests), "textpicture drew fewer texts than asked")
        return out

    def sandbox(self, name):
        box = Sandbox(self.tmp_root, self.build_dir, name)
        self.case_sandboxes.append(box)
        return box

    def keep_failure(self, name, detail):
        """Copies what the failed case saw into <build>/e2e-failures/<case>/ and returns that folder: the failure,
        how each run of the program ended (its exit code), every log of the case's sandboxes (the program's,
        the helpers' and a listing of the files), the Wine and display logs of this part, and the case's
        screenshots. The game trees themselves stay behind: they are large and made again by the case."""
        kept = self.failures_dir / name
        if kept.exists():
            shutil.rmtree(kept)
        kept.mkdir(parents=True)
        lines = [f"case {name}, part {self.part.lstrip('-') or 'all'}", "", detail, "", "Runs of Tarrowin:"]
        for run in self.case_runs:
            lines.append(f"  {run.log_path.relative_to(run.sandbox.root.parent)}: {run.ending()}")
        if not self.case_runs:
            lines.append("  none")
        (kept / "failure.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")
        for box in self.case_sandboxes:
            if not box.root.exists():
                continue
            listing = []
            for path in sorted(box.root.rglob("*")):
                rel = path.relative_to(box.root)
                if path.is_symlink():
                    listing.append(f"{rel} -> {os.readlink(path)}")
                    continue
                try:
                    listing.append(f"{rel}{'/' if path.is_dir() else ''} {path.stat().st_size}")
                except OSError as e:
                    listing.append(f"{rel} ({e.strerror})")
                if path.suffix in (".log", ".txt") and path.is_file() and "minecrafts" not in rel.parts \
                        and ".minecraft" not in rel.parts and path.stat().st_size < 4 * 1024 * 1024:
                    target = kept / box.root.name / rel
                    target.parent.mkdir(parents=True, exist_ok=True)
                    shutil.copy2(path, target)
            (kept / f"{box.root.name}-files.txt").write_text("\n".join(listing) + "\n", encoding="utf-8")
        # The helpers' logs (holdfile, notepad) lie beside the sandboxes; those written during the case count.
        for path in sorted(Path(self.tmp_root).glob("*.log")) if self.tmp_root else []:
            if path.stat().st_mtime >= self.case_started:
                shutil.copy2(path, kept / path.name)
        for path in (self.wine.log if self.wine else None, self.display.log_path, self.display.wm_log_path):
            if path and path.exists():
                shutil.copy2(path, kept / path.name)
        if self.current_shots and self.current_shots.exists():
            for shot in sorted(self.current_shots.glob("*.png")):
                shutil.copy2(shot, kept / shot.name)
        return kept

    def note(self, text):
        """What a case saw, for the summary at the end of the run."""
        self.notes.append((self.current_case, text))

    def begin_journey(self, name):
        self.current_case = name
        self.case_runs = []
        self.case_sandboxes = []
        self.case_started = time.time()
        # A folder kept from an earlier failure of this case would tell of a run that is not this one.
        if (self.failures_dir / name).exists():
            shutil.rmtree(self.failures_dir / name)
        self.current_shots = self.shots_dir / name
        if self.part and self.current_shots.exists():
            shutil.rmtree(self.current_shots)
        self.current_shots.mkdir(parents=True, exist_ok=True)
        self.shot_counter = 0

    def save(self, image, label):
        self.shot_counter += 1
        path = self.current_shots / f"{self.shot_counter:02d}-{label}.png"
        image.save(path)
        return path
