#!/usr/bin/env bash
# Remakes the README's pictures from the current build: docs/first-start.png (the first start) and
# docs/progress.png (a copy under way), on an Xvfb display with a window manager and in a Wine prefix of
# their own, with fixed contents of the store and of the default folder, so every run gives the same pixels
# (tests/checks/docs_check.sh compares them with the committed ones).
#   scripts/screenshots.sh                        build in $BUILD_DIR (build/) and write into docs/
#   scripts/screenshots.sh --exe FILE --out DIR   take them of an exe that is built already, into DIR
set -euo pipefail
cd "$(dirname "$0")/.."
exe="" out=docs
while [ $# -gt 0 ]; do
  case "$1" in
    --exe) exe=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    *) echo "usage: scripts/screenshots.sh [--exe FILE] [--out DIR]" >&2; exit 2 ;;
  esac
done
source scripts/env.sh
if [ -z "$exe" ]; then
  bash scripts/setup.sh
  build_tarrowin run
  exe=$BUILD_DIR/Tarrowin.exe
fi
[ -f "$exe" ] || { echo "screenshots.sh: no $exe" >&2; exit 1; }
exe=$(realpath "$exe")
mkdir -p "$out"
out=$(realpath "$out")

# Apart from the build's own prefix and display, which the tests share and may change (their display scale).
BUILD_DIR=$BUILD_DIR/screenshots
export WINEPREFIX=$BUILD_DIR/wineprefix
mkdir -p "$BUILD_DIR"
# One run at a time per build folder: they share the sandbox and the prefix.
exec 9>"$BUILD_DIR/lock"
flock 9
rm -rf "$BUILD_DIR/sandbox"
XVFB_PID="" WM_PID=""
cleanup() { stop_wine; stop_xvfb; }
trap cleanup EXIT
start_xvfb
start_wine
# The display scale of a new prefix, set so that no later default of Wine's moves a pixel.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1 </dev/null
gcc -shared -fPIC -O2 -Wall -Wextra -o "$BUILD_DIR/gate.so" scripts/screenshots_gate.c -ldl
/usr/bin/python3 scripts/screenshots.py "$exe" "$BUILD_DIR/sandbox" "$out" "$BUILD_DIR/gate.so"
echo "Pictures of $exe written: $out/first-start.png $out/progress.png"
