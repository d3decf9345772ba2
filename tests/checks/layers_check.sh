#!/usr/bin/env bash
# The folders are the layers: base (the owners of the system's handles, the accommodations for Wine) under
# everything, the store on it, the launch on the store, the toolkit beside those two on base, the windows on
# top. A file may include its own layer and those below it, never one above; and no header of the store, the
# launch or the windows hands out a mutable variable, except the few named here.
# Usage: bash tests/checks/layers_check.sh SOURCE_DIR [BUILD_DIR]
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
# or without an initialiser, function pointers too, `extern "C"` ones) and `inline`, `static` or `thread_local`
# ones, every name of a list; a constant (constexpr, or const on the object itself rather than on what a
# pointer points to) is no state, and a linkage block, a class's own members and a function's locals are not
# looked at.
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
      if (line ~ /(^|[^A-Za-z0-9_])namespace([^A-Za-z0-9_]|$)/ && line !~ /using[ \t]+namespace/ || line ~ /extern[ \t]*""[ \t]*(\{|$)/)
        pendingScope = 1
      n = length(line)
      for (i = 1; i <= n; i++) {
        c = substr(line, i, 1)
        if (c == "{") { kind[++depth] = pendingScope ? "n" : "o"; pendingScope = 0 }
        else if (c == "}" && depth > 0) depth--
      }
    }
    # The declaration on this line, from its storage words to its ";": attributes go first, template arguments
    # next (a "(" inside "<...>" is a type, not a function), then each declarator of a list is one name.
    function report(line,    decl, name, n, i, c, d, np, cur, parts, k, part, prefix, basetype) {
      decl = line
      gsub(/\[\[[^]]*\]\]/, " ", decl)
      sub(/^[ \t]+/, "", decl)
      if (decl !~ /^(extern|inline|static|thread_local)([ \t]|""|$)/) return
      if (decl ~ /^extern[ \t]*""[ \t]*(\{.*)?$/) return
      while (sub(/^extern[ \t]*""[ \t]*/, "", decl) || sub(/^(extern|inline|static|thread_local|constinit)[ \t]+/, "", decl)) {}
      if (decl ~ /^(namespace|using|typedef|class|struct|union|enum)([^A-Za-z0-9_]|$)/) return
      while (gsub(/<[^<>]*>/, "", decl)) {}
      if (match(decl, /\([ \t]*\*[ \t]*(const[ \t]+)?[A-Za-z_][A-Za-z0-9_]*[ \t]*\)[ \t]*\(/)) {
        name = substr(decl, RSTART, RLENGTH)
        if (name ~ /\*[ \t]*const[ \t]/) return
        gsub(/[^A-Za-z0-9_]/, "", name)
        print file "\t" name
        return
      }
      if (!match(decl, /[=;{]/)) return
      if (match(decl, /;/)) decl = substr(decl, 1, RSTART - 1)
      np = 0; cur = ""; d = 0; n = length(decl)
      for (i = 1; i <= n; i++) {
        c = substr(decl, i, 1)
        if (c == "(" || c == "{" || c == "[") d++
        else if (c == ")" || c == "}" || c == "]") d--
        if (c == "," && d == 0) { parts[++np] = cur; cur = "" } else cur = cur c
      }
      parts[++np] = cur
      for (k = 1; k <= np; k++) {
        part = parts[k]
        sub(/[={].*$/, "", part)
        gsub(/\[[^]]*\]/, "", part)
        # A "(" right after the name: a function.
        if (part ~ /\(/) return
        if (!match(part, /[A-Za-z_][A-Za-z0-9_]*[ \t]*$/)) continue
        name = substr(part, RSTART)
        sub(/[ \t]+$/, "", name)
        prefix = substr(part, 1, RSTART - 1)
        if (k == 1) { basetype = prefix; sub(/[*&].*$/, "", basetype) }
        else prefix = basetype " " prefix
        if (prefix ~ /^[ \t]*$/ || isConstant(prefix)) continue
        print file "\t" name
      }
    }
    # Constant: constexpr, or const on the object itself; a const before a "*" is the pointee, and the pointer
    # can still be set.
    function isConstant(prefix) {
      if (prefix ~ /(^|[^A-Za-z0-9_])(constexpr|consteval)([^A-Za-z0-9_]|$)/) return 1
      if (match(prefix, /\*[^*]*$/)) prefix = substr(prefix, RSTART)
      return prefix ~ /(^|[^A-Za-z0-9_])const([^A-Za-z0-9_]|$)/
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
  # One variable of each kind the globals scan knows, beside constants, functions, a linkage block and a class's
  # own member that it must let be.
  cat >"$probe/ui/Globals.h" <<'END'
inline int hoverShadow = 0;
static int lastPage;
extern TList shownList{};
inline std::function<void(int)> onTileClick;
[[maybe_unused]] inline int unusedShadow = 0;
inline const char* lastMessage = "x";
extern "C" int cHook;
static int firstOfTwo, secondOfTwo;
inline constexpr int kFine = 1;
inline const char* const kFineText = "x";
inline int fine() { return 0; }
[[nodiscard]] inline std::function<void(int)> fineMaker(int level);
extern "C" {
int fineCall(int);
}
struct S {
    static int fine;
};
END
  report=$(CHECK_ROOT=$probe bash "$0" "$SRC" 2>&1)
  found=$(grep -c '^layers_check: .* \(includes\|names\) ' <<<"$report")
  [ "$found" = 4 ] || fail "the check found $found of the 4 wrong includes and names planted in a probe tree"
  declared=$(grep '^layers_check: .* declares the global variable ' <<<"$report" | sed 's/.* variable \([^;]*\);.*/\1/' | sort | tr '\n' ' ')
  planted="cHook firstOfTwo hoverShadow lastMessage lastPage onTileClick secondOfTwo selectedIndex shownList unusedShadow "
  [ "$declared" = "$planted" ] ||
    fail "the globals planted in a probe tree were $planted; the check found: $declared"
fi

if [ "$failures" != 0 ]; then
  echo "layers_check: $failures fault(s)" >&2
  exit 1
fi
[ -n "${CHECK_ROOT:-}" ] || echo "layers_check: the layers hold and no header hands out state"
