#!/usr/bin/env bash
# Sets up, builds and starts Tarrowin under Wine.
#   scripts/run.sh           opens the program from build/run/ (its program folder)
#   scripts/run.sh --demo    first lays out a few sample copies of different sizes there, and a small
#                            .minecraft for the Wine user; both stay for the runs after
#   scripts/run.sh --clean   first deletes the copies in build/run/minecrafts and the Wine user's .minecraft,
#                            so the program starts as on a new machine (with --demo: a fresh demo)
# With $DISPLAY set the window opens there and the script waits until it is closed. Without a display it
# starts its own Xvfb with a window manager, saves a screenshot of the window to build/run-screenshot.png and
# closes the program.
set -euo pipefail
cd "$(dirname "$0")/.."
demo=0 clean=0
for arg in "$@"; do
  case "$arg" in
    --demo) demo=1 ;;
    --clean) clean=1 ;;
    *) echo "usage: scripts/run.sh [--clean] [--demo]" >&2; exit 2 ;;
  esac
done
bash scripts/setup.sh
source scripts/env.sh
build_tarrowin run

RUN_DIR=$BUILD_DIR/run
if [ "$clean" = 1 ]; then
  # Only what the program and --demo make: the store beside the exe and the game folder of the Wine user.
  rm -rf "$RUN_DIR/minecrafts" "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/.minecraft"
  echo "Clean start: removed $RUN_DIR/minecrafts and the Wine user's %APPDATA%\.minecraft"
fi
mkdir -p "$RUN_DIR"
cp "$BUILD_DIR/Tarrowin.exe" "$RUN_DIR/"

XVFB_PID="" WM_PID=""
own_display=0
# Set before the display starts, so a window manager that fails to start leaves no Xvfb behind.
cleanup() { stop_wine; stop_xvfb; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_xvfb
  own_display=1
fi
start_wine

if [ "$demo" = 1 ]; then
  LC_ALL=C.UTF-8 bash scripts/demo-store.sh "$RUN_DIR"
fi

if [ "$own_display" = 0 ]; then
  echo "Starting $RUN_DIR/Tarrowin.exe on $DISPLAY"
  wine "$RUN_DIR/Tarrowin.exe" >"$BUILD_DIR/run.log" 2>&1 </dev/null
  exit 0
fi

wine "$RUN_DIR/Tarrowin.exe" >"$BUILD_DIR/run.log" 2>&1 </dev/null &
PROGRAM_PID=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --onlyvisible --name '^Tarrowin - Alpha$' 2>/dev/null | head -n 1 || true)
  [ -n "$win" ] && break
  sleep 0.2
done
if [ -z "$win" ]; then
  echo "Tarrowin's window did not appear; see $BUILD_DIR/run.log" >&2
  exit 1
fi
sleep 1.5 # let the first paint land
shot=$BUILD_DIR/run-screenshot.png
import -window "$win" "$shot"
echo "Tarrowin started; screenshot of its window: $shot"
wine taskkill /im Tarrowin.exe >/dev/null 2>&1 || true
for _ in $(seq 50); do kill -0 "$PROGRAM_PID" 2>/dev/null || break; sleep 0.2; done
kill "$PROGRAM_PID" 2>/dev/null || true
