#!/usr/bin/env bash
# The README's pictures are what scripts/screenshots.sh makes of the built program, pixel for pixel, and every
# file the project's notes link to exists.
# Usage: bash tests/checks/docs_check.sh SOURCE_DIR BUILD_DIR   (the pictures are taken on a display of their own)
set -uo pipefail
SRC=${1:?source folder}
BUILD=${2:?build folder}
PY=/usr/bin/python3

failures=0
fail() { echo "docs_check: FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "docs_check: ok: $*"; }

kept=$BUILD/docs-check
rm -rf "$kept"
mkdir -p "$kept"
if BUILD_DIR=$BUILD bash "$SRC/scripts/screenshots.sh" --exe "$BUILD/Tarrowin.exe" --out "$kept/made" \
     >"$kept/screenshots.log" 2>&1; then
  for picture in first-start.png progress.png; do
    if verdict=$("$PY" - "$SRC/docs/$picture" "$kept/made/$picture" "$kept/diff-$picture" 2>&1 <<'PY'
import sys
import numpy as np
from PIL import Image
committed, made = (np.array(Image.open(p).convert("RGB")) for p in sys.argv[1:3])
if committed.shape != made.shape:
    sys.exit(f"{committed.shape[1]} x {committed.shape[0]} committed, {made.shape[1]} x {made.shape[0]} made")
differ = (committed != made).any(axis=2)
if differ.any():
    ys, xs = np.nonzero(differ)
    marked = made.copy()
    marked[differ] = (255, 0, 0)
    Image.fromarray(marked).save(sys.argv[3])
    sys.exit(f"{int(differ.sum())} pixels differ within x {xs.min()}-{xs.max()}, y {ys.min()}-{ys.max()}"
             f" (marked red in {sys.argv[3]})")
PY
    ); then
      pass "docs/$picture is what the current build shows"
    else
      fail "docs/$picture is not what the current build shows: $verdict; the new one is $kept/made/$picture" \
           "(bash scripts/screenshots.sh remakes both)"
    fi
  done
else
  fail "scripts/screenshots.sh failed; see $kept/screenshots.log: $(tail -n 3 "$kept/screenshots.log")"
fi

# Links between the notes: a moved or renamed file leaves a reader at a dead end.
dead=$("$PY" - "$SRC" <<'PY'
import re, sys
from pathlib import Path
root = Path(sys.argv[1])
for note in ["README.md", *map(str, root.glob("*/README.md")), *map(str, root.glob("docs/*.md"))]:
    note = root / note
    for target in re.findall(r"\]\(([^)#\s]+)\)", note.read_text(encoding="utf-8")):
        if "://" not in target and not (note.parent / target).exists():
            print(f"{note.relative_to(root)} -> {target}")
PY
)
[ -z "$dead" ] && pass "every link in the notes leads to a file" || fail "links to no file: $dead"

if [ "$failures" -gt 0 ]; then
  echo "docs_check: $failures check(s) failed; what it saw is kept in $kept"
  exit 1
fi
echo "docs_check: the pictures match the build and the links hold"
