#!/usr/bin/env bash
# The folders are the layers: base (the owners of the system's handles, the accommodations for Wine) under
# everything, the store on it, the launch on the store, the toolkit beside those two on base, the windows on
# top. A file may include its own layer and those below it, never one above; and no header of the store, the
# launch or the windows hands out a mutable variable, except the few named here.
# Usage: bash tests/layers_check.sh SOURCE_DIR [BUILD_DIR]
# With CHECK_ROOT set, looks at that tree instead of SOURCE_DIR/src (the check of the check uses it).
set -uo pipefail
SRC=${1:?source folder}
root=${CHECK_ROOT:-$SRC/src}

# Which project folders a file of a layer may include from.
allowed() {
  case "$1" in
    base) echo "base" ;;
    store) echo "base store" ;;
    launch) echo "base store launch" ;;
    ui/toolkit) echo "base ui/toolkit" ;;
    ui) echo "base store launch ui ui/toolkit" ;;
  esac
}

# The layer of a file or an included path: ui/toolkit/... is the toolkit, any other ui/... the windows.
layer_of() {
  case "$1" in
    ui/toolkit/*) echo "ui/toolkit" ;;
    base/* | store/* | launch/* | ui/*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

# The program's globals that are meant to be there (the toolkit's own application object aside): the two windows
# that every command speaks through, and the launch's replaceable shell call (a seam for tests, not state).
allowed_globals=" Form1 Form2 shellOpen "

failures=0
fail() {
  echo "layers_check: $*" >&2
  failures=$((failures + 1))
}

# One line per include of a project header: file, then the included path. Quoted or angled, and a path
# relative to the including file taken as the path it names.
while IFS=$'\t' read -r rel target; do
  case "$target" in
    ../* | ./*) target=$(realpath -m --relative-to="$root" "$root/$(dirname "$rel")/$target") ;;
  esac
  own=$(layer_of "$rel")
  layer=$(layer_of "$target")
  [ -n "$own" ] && [ -n "$layer" ] || continue
  case " $(allowed "$own") " in
    *" $layer "*) ;;
    *) fail "$rel includes \"$target\": the $own layer may include only from: $(allowed "$own")" ;;
  esac
done < <(cd "$root" && grep -r --include='*.h' --include='*.cpp' -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]*[">]' . |
  sed 's#^\./##; s#:[^"<]*["<]\([^">]*\)[">]$#\t\1#' | sort)

# Without any include the store or the launch could still reach a window: by declaring its class, a variable or
# a function of it themselves. The names of the windows' side must not appear there at all.
while IFS= read -r hit; do
  fail "${hit#./} names the windows' side"
done < <(cd "$root" && grep -rnwE --include='*.h' --include='*.cpp' \
  'TForm1|TForm2|Form1|Form2|showDialog|InitWindow|TWindow|TMCButtons|TResources|tk' store launch 2>/dev/null)

# One line per global a header declares: file, then the name.
while IFS=$'\t' read -r rel name; do
  case "$rel" in ui/toolkit/*) continue ;; esac
  case "$allowed_globals" in
    *" $name "*) ;;
    *) fail "$rel declares the global variable $name; state belongs to the object that owns it" ;;
  esac
done < <(cd "$root" && grep -r --include='*.h' '^[[:space:]]*extern ' . | sed 's#:[[:space:]]*extern #:extern #' | sed -n \
  's#^\./\([^:]*\):extern .*(\*\([A-Za-z_][A-Za-z0-9_]*\))(.*#\1\t\2#p; t; s#^\./\([^:]*\):extern[^(]*[[:space:]&*]\([A-Za-z_][A-Za-z0-9_]*\)[[:space:]]*\(\[[^]]*\]\)*;.*#\1\t\2#p' | sort)

# The check of the check: a store file that includes a window header and a header that exports a variable must
# both be found, or the check above would pass whatever the tree held.
if [ -z "${CHECK_ROOT:-}" ]; then
  probe=$(mktemp -d)
  trap 'rm -rf "$probe"' EXIT
  mkdir -p "$probe/store" "$probe/launch" "$probe/ui/toolkit"
  printf '#include "ui/Dialog.h"\n' >"$probe/store/Bad.cpp"
  printf '#include <ui/toolkit/Window.h>\n' >"$probe/launch/Bad.cpp"
  printf '#include "../MainWindow.h"\n' >"$probe/ui/toolkit/Bad.cpp"
  printf 'class TForm1;\n' >"$probe/store/Quiet.h"
  printf 'namespace x {\n    extern int selectedIndex;\n}\n' >"$probe/ui/Bad.h"
  found=$(CHECK_ROOT=$probe bash "$0" "$SRC" 2>&1 | grep -c '^layers_check: .* \(includes\|declares\|names\) ')
  [ "$found" = 5 ] || fail "the check found $found of the 5 faults planted in a probe tree"
fi

if [ "$failures" != 0 ]; then
  echo "layers_check: $failures fault(s)" >&2
  exit 1
fi
[ -n "${CHECK_ROOT:-}" ] || echo "layers_check: the layers hold and no header hands out state"
