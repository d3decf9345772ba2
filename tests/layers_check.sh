#!/usr/bin/env bash
# The folders are the layers: the store at the bottom, the launch on it, the toolkit beside them, the windows on
# top. A file may include its own layer and those below it, never one above (the toolkit knows the store's one
# error type, which its error report describes); and no header of the store, the launch or the windows hands out a
# mutable variable, except the few named here.
# Usage: bash tests/layers_check.sh SOURCE_DIR [BUILD_DIR]
# With CHECK_ROOT set, looks at that tree instead of SOURCE_DIR/src (the check of the check uses it).
set -uo pipefail
SRC=${1:?source folder}
root=${CHECK_ROOT:-$SRC/src}

# Which project folders a file of a layer may include from.
allowed() {
  case "$1" in
    store) echo "store" ;;
    launch) echo "store launch" ;;
    ui/toolkit) echo "ui/toolkit" ;;
    ui) echo "store launch ui ui/toolkit" ;;
  esac
}

# The layer of a file or an included path: ui/toolkit/... is the toolkit, any other ui/... the windows.
layer_of() {
  case "$1" in
    ui/toolkit/*) echo "ui/toolkit" ;;
    store/* | launch/* | ui/*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}

# The program's globals that are meant to be there: the toolkit's application, the two windows that every command
# speaks through, and the launch's replaceable shell call (a seam for tests, not state).
allowed_globals=" tk::Application Form1 Form2 shellOpen "

failures=0
fail() {
  echo "layers_check: $*" >&2
  failures=$((failures + 1))
}

# One line per include of a project header: file, then the included path.
while IFS=$'\t' read -r rel target; do
  own=$(layer_of "$rel")
  layer=$(layer_of "$target")
  [ -n "$own" ] && [ -n "$layer" ] || continue
  [ "$own" = ui/toolkit ] && [ "$target" = store/IoError.h ] && continue
  case " $(allowed "$own") " in
    *" $layer "*) ;;
    *) fail "$rel includes \"$target\": the $own layer may include only from: $(allowed "$own")" ;;
  esac
done < <(cd "$root" && grep -r --include='*.h' --include='*.cpp' -o '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' . |
  sed 's#^\./##; s#:[^"]*"\([^"]*\)"$#\t\1#' | sort)

# One line per global a header declares: file, then the name.
while IFS=$'\t' read -r rel name; do
  case "$rel" in ui/toolkit/*) continue ;; esac
  case "$allowed_globals" in
    *" $name "*) ;;
    *) fail "$rel declares the global variable $name; state belongs to the object that owns it" ;;
  esac
done < <(cd "$root" && grep -r --include='*.h' '^extern ' . | sed -n \
  's#^\./\([^:]*\):extern .*(\*\([A-Za-z_][A-Za-z0-9_]*\))(.*#\1\t\2#p; t; s#^\./\([^:]*\):extern[^(]*[[:space:]&*]\([A-Za-z_][A-Za-z0-9_]*\)[[:space:]]*\(\[[^]]*\]\)*;.*#\1\t\2#p' | sort)

# The check of the check: a store file that includes a window header and a header that exports a variable must
# both be found, or the check above would pass whatever the tree held.
if [ -z "${CHECK_ROOT:-}" ]; then
  probe=$(mktemp -d)
  trap 'rm -rf "$probe"' EXIT
  mkdir -p "$probe/store" "$probe/launch" "$probe/ui/toolkit"
  printf '#include "ui/Dialog.h"\n' >"$probe/store/Bad.cpp"
  printf '#include "ui/toolkit/Window.h"\n' >"$probe/launch/Bad.cpp"
  printf '#include "ui/MainWindow.h"\n' >"$probe/ui/toolkit/Bad.cpp"
  printf 'extern int selectedIndex;\n' >"$probe/ui/Bad.h"
  found=$(CHECK_ROOT=$probe bash "$0" "$SRC" 2>&1 | grep -c '^layers_check: .* \(includes\|declares\) ')
  [ "$found" = 4 ] || fail "the check found $found of the 4 faults planted in a probe tree"
fi

if [ "$failures" != 0 ]; then
  echo "layers_check: $failures fault(s)" >&2
  exit 1
fi
[ -n "${CHECK_ROOT:-}" ] || echo "layers_check: the layers hold and no header hands out state"
