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
# that every command speaks through, and the replaceable shell and sound calls (seams for tests, not state).
allowed_globals=" Form1 Form2 shellOpen playSound "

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

# One line per mutable variable a header declares at namespace scope: file, then the name. `extern` ones (with
# or without an initialiser, function pointers too) and `inline`, `static` or `thread_local` ones; a constant
# (const, constexpr) is no state, and a class's own members and a function's locals are not looked at.
globals_in_headers() {
  (cd "$root" && find . -name '*.h' -print0 | sort -z | xargs -0 -r awk '
    FNR == 1 { depth = 0; split("", kind); pendingScope = 0; inComment = 0; file = substr(FILENAME, 3) }
    {
      line = $0
      if (inComment) { if (!sub(/^.*\*\//, "", line)) next; inComment = 0 }
      gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, " ", line)
      if (sub(/\/\*.*$/, "", line)) inComment = 1
      gsub(/"([^"\\]|\\.)*"/, "\"\"", line)
      gsub(/'"'"'([^'"'"'\\]|\\.)*'"'"'/, "0", line)
      sub(/\/\/.*$/, "", line)
      atNamespaceScope = 1
      for (i = 1; i <= depth; i++) if (kind[i] != "n") atNamespaceScope = 0
      if (atNamespaceScope) report(line)
      if (line ~ /(^|[^A-Za-z0-9_])namespace([^A-Za-z0-9_]|$)/ && line !~ /using[ \t]+namespace/ || line ~ /extern[ \t]*""/)
        pendingScope = 1
      n = length(line)
      for (i = 1; i <= n; i++) {
        c = substr(line, i, 1)
        if (c == "{") { kind[++depth] = pendingScope ? "n" : "o"; pendingScope = 0 }
        else if (c == "}" && depth > 0) depth--
      }
    }
    function report(line,    decl, head, name) {
      decl = line
      sub(/^[ \t]+/, "", decl)
      if (decl !~ /^(extern|inline|static|thread_local)[ \t]/) return
      if (decl ~ /^extern[ \t]*""/) return
      while (sub(/^(extern|inline|static|thread_local|constinit|volatile)[ \t]+/, "", decl)) {}
      if (decl ~ /^(const|constexpr|consteval)[ \t]/) return
      if (match(decl, /\([ \t]*\*[ \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*\)[ \t]*\(/)) {
        name = substr(decl, RSTART, RLENGTH)
        gsub(/[^A-Za-z0-9_]/, "", name)
        print file "\t" name
        return
      }
      if (!match(decl, /[=;{]/)) return
      head = substr(decl, 1, RSTART - 1)
      if (head ~ /\(/) return
      sub(/([ \t]*\[[^]]*\])+[ \t]*$/, "", head)
      if (!match(head, /[A-Za-z_][A-Za-z0-9_]*[ \t]*$/)) return
      name = substr(head, RSTART)
      sub(/[ \t]+$/, "", name)
      print file "\t" name
    }')
}
while IFS=$'\t' read -r rel name; do
  case "$rel" in ui/toolkit/*) continue ;; esac
  case "$allowed_globals" in
    *" $name "*) ;;
    *) fail "$rel declares the global variable $name; state belongs to the object that owns it" ;;
  esac
done < <(globals_in_headers)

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
  # One variable of each kind the globals scan knows, beside a constant, a function and a class's own member
  # that it must let be.
  printf 'inline int hoverShadow = 0;\nstatic int lastPage;\nextern TList shownList{};\ninline constexpr int kFine = 1;\ninline int fine() { return 0; }\nstruct S {\n    static int fine;\n};\n' >"$probe/ui/Globals.h"
  report=$(CHECK_ROOT=$probe bash "$0" "$SRC" 2>&1)
  found=$(grep -c '^layers_check: .* \(includes\|names\) ' <<<"$report")
  [ "$found" = 4 ] || fail "the check found $found of the 4 wrong includes and names planted in a probe tree"
  declared=$(grep '^layers_check: .* declares the global variable ' <<<"$report" | sed 's/.* variable \([^;]*\);.*/\1/' | sort | tr '\n' ' ')
  [ "$declared" = "hoverShadow lastPage selectedIndex shownList " ] ||
    fail "the globals planted in a probe tree were hoverShadow lastPage selectedIndex shownList; the check found: $declared"
fi

if [ "$failures" != 0 ]; then
  echo "layers_check: $failures fault(s)" >&2
  exit 1
fi
[ -n "${CHECK_ROOT:-}" ] || echo "layers_check: the layers hold and no header hands out state"
