#!/usr/bin/env bash
# Sets up, builds and runs every test of Tarrowin under Wine on its own Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/env.sh
build_tarrowin
XVFB_PID=""
cleanup() { stop_wine; [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true; }
trap cleanup EXIT
start_xvfb
start_wine
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" "$@"
