#!/usr/bin/env bash
# Sets up, builds and runs every test of Tarrowin under Wine on its own Xvfb with a window manager.
# Extra arguments go to ctest (for example -R dialog).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/env.sh
build_tarrowin test
XVFB_PID="" WM_PID=""
cleanup() { stop_wine; stop_xvfb; }
trap cleanup EXIT
start_xvfb
start_wine
fixed_layout ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$(nproc)" "$@"
