#!/usr/bin/env bash
# The README's commands in the order run, test, bench, run, test on one fresh build folder: each must configure
# and build everything it needs, whatever the commands before it left in the CMake cache. The scripts run for
# real up to their build; there a stand-in for cmake lists every target that the build would make (from the
# target graph of the Makefiles that the configure step wrote) and ends the script, before any display or Wine.
# Usage: bash tests/checks/order_check.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC=${1:?source folder}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export BUILD_DIR=$work/build
export ORDER_LOG=$work/built
export CMAKE_GENERATOR="Unix Makefiles"

cmake() {
  [ "${1:-}" = --build ] || { command cmake "$@"; return; }
  local dir=$2 goals=() collecting=0 arg
  shift 2
  for arg in "$@"; do
    case "$arg" in
      --target) collecting=1 ;;
      -*) collecting=0 ;;
      *) [ "$collecting" = 1 ] && goals+=("$arg") ;;
    esac
  done
  local graph=$dir/CMakeFiles/Makefile2 todo=() seen=" " node
  [ -f "$graph" ] || { echo "order_check: no $graph after the configure step" >&2; exit 1; }
  if [ ${#goals[@]} = 0 ]; then
    mapfile -t todo < <(sed -n 's/^all: \(.*\)$/\1/p' "$graph")
  else
    for arg in "${goals[@]}"; do todo+=("CMakeFiles/$arg.dir/all"); done
  fi
  while [ ${#todo[@]} -gt 0 ]; do
    node=${todo[0]}
    todo=("${todo[@]:1}")
    case "$seen" in *" $node "*) continue ;; esac
    seen="$seen$node "
    mapfile -t -O ${#todo[@]} todo < <(grep -F "$node: " "$graph" | sed -n "s|^${node//./\\.}: \(.*/all\)$|\1|p")
  done
  for node in $seen; do node=${node%.dir/all}; echo "${node##*/}"; done >"$ORDER_LOG"
  exit 0
}
export -f cmake

failures=0
fail() { echo "order_check: FAIL: $*"; failures=$((failures + 1)); }
names() { for f in "$@"; do [ -e "$f" ] && basename "${f%.*}"; done; }
tests=$(names "$SRC"/tests/unit/*_test.cpp "$SRC"/tests/windows/*_test.cpp)
checks=$(names "$SRC"/tests/checks/*_check.sh "$SRC"/tests/windows/*_check.sh "$SRC"/tests/e2e/*_check.sh)
helpers=$(names "$SRC"/tests/helpers/*.cpp)
benches=$(names "$SRC"/bench/*_bench.cpp)

expect_built() {
  local label=$1 target
  shift
  for target in "$@"; do grep -qx "$target" "$ORDER_LOG" || fail "$label does not build $target"; done
}

step=0
for command in run test bench run test; do
  step=$((step + 1))
  label="step $step ($command.sh)"
  rm -f "$ORDER_LOG"
  if ! bash "$SRC/scripts/$command.sh" >"$work/$command.out" 2>&1 </dev/null; then
    fail "$label failed:"
    cat "$work/$command.out"
    continue
  fi
  [ -s "$ORDER_LOG" ] || { fail "$label never built"; continue; }
  # shellcheck disable=SC2086
  case "$command" in
    run) expect_built "$label" Tarrowin ;;
    test)
      expect_built "$label" Tarrowin $tests $helpers
      listed=$(command ctest --test-dir "$BUILD_DIR" -N 2>&1)
      for t in $tests $checks; do
        # The end-to-end suite is listed as its parts, e2e_check_1 and on.
        grep -q "Test *#[0-9]*: $t\(_[0-9]*\)\?\$" <<<"$listed" || fail "$label: ctest does not list $t"
      done ;;
    bench) expect_built "$label" Tarrowin $benches $helpers ;;
  esac
  echo "order_check: $label builds $(wc -l <"$ORDER_LOG") targets"
done

if [ "$failures" -gt 0 ]; then
  echo "order_check: $failures problem(s)"
  exit 1
fi
echo "order_check: every command builds everything it needs, in any order"
