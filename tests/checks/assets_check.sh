#!/usr/bin/env bash
# Regenerates every asset with tools/gen_assets.py into a temporary folder and fails when any file differs by
# a single byte from the one committed in resources/, so the committed assets are always what the generators make.
# Usage: bash tests/checks/assets_check.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=${1:?source folder}
PY=/usr/bin/python3 # Debian's Python: it sees python3-fonttools and python3-pil

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$PY" "$SRC/tools/gen_assets.py" --out "$work/out" >"$work/log" 2>&1; then
  echo "assets_check: FAIL: tools/gen_assets.py failed:"
  cat "$work/log"
  exit 1
fi

failures=0
count=0
for made in "$work"/out/*; do
  name=$(basename "$made")
  count=$((count + 1))
  committed="$SRC/resources/$name"
  if [ ! -f "$committed" ]; then
    echo "assets_check: FAIL: resources/$name is not committed (run /usr/bin/python3 tools/gen_assets.py)"
    failures=$((failures + 1))
  elif ! diff=$(cmp "$made" "$committed" 2>&1); then
    echo "assets_check: FAIL: resources/$name is not what tools/gen_assets.py makes: $diff"
    failures=$((failures + 1))
  fi
done

# Every file that Tarrowin.rc embeds must exist, or windres would fail with a less helpful message.
for name in $(sed -n 's/^[^/]*"\([^"]*\.[a-z]*\)"[[:space:]]*$/\1/p' "$SRC/resources/Tarrowin.rc"); do
  if [ ! -f "$SRC/resources/$name" ]; then
    echo "assets_check: FAIL: Tarrowin.rc names resources/$name, which does not exist"
    failures=$((failures + 1))
  fi
done

if [ "$count" -lt 12 ]; then
  echo "assets_check: FAIL: the generators wrote only $count files, expected the 12 assets"
  failures=$((failures + 1))
fi
if [ "$failures" -gt 0 ]; then
  echo "assets_check: $failures problem(s)"
  exit 1
fi
echo "assets_check: all $count generated files match resources/"
