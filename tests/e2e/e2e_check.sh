#!/usr/bin/env bash
# The end-to-end suite: the built Tarrowin.exe driven from outside on an X display of its own (see
# tests/e2e/run_e2e.py). Usage: bash tests/e2e/e2e_check.sh SOURCE_DIR BUILD_DIR [run_e2e.py options]
set -euo pipefail
source_dir=$1
build_dir=$2
shift 2
exec /usr/bin/python3 -B "$source_dir/tests/e2e/run_e2e.py" "$source_dir" "$build_dir" "$@"
