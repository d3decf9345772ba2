#!/usr/bin/env bash
# Builds and runs every benchmark (bench/*_bench.cpp) under Wine on its own Xvfb and prints one table of the
# results. Timings are medians of alternating rounds; each ratio compares two things measured in the same run.
#   scripts/bench.sh           the full sizes (20,000 files for the tasks; a few minutes)
#   scripts/bench.sh --quick   small sizes, to see that everything runs
# Every result row says whether its goal was met; the script exits with 3 when any was missed (1 is kept for
# a benchmark that failed or printed fewer or more result rows than it has).
# The full output of each benchmark lands in $BUILD_DIR/bench/<name>.log.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    *) echo "usage: scripts/bench.sh [--quick]" >&2; exit 2 ;;
  esac
done
bash scripts/setup.sh
source scripts/env.sh
build_tarrowin bench

XVFB_PID="" WM_PID=""
cleanup() { stop_wine; stop_xvfb; }
trap cleanup EXIT
start_xvfb
start_wine

# How many result rows each benchmark prints when it has measured everything; a row gone missing (a comparison
# dropped, a run cut short) fails the run as a benchmark failure does. The clock benchmark only reports.
rows_expected() {
  case "$1" in
    clock_bench) echo 0 ;;
    dirutil_bench) echo 3 ;;
    paint_bench) echo 11 ;;
    refresh_bench) echo 1 ;;
    startup_bench) echo 2 ;;
    task_bench) echo 4 ;;
    *) echo "" ;;
  esac
}

args_for() {
  [ "$quick" = 1 ] || return 0
  case "$1" in
    dirutil_bench) echo "2000 20 3" ;;
    paint_bench) echo "--paints 50 --rounds 2" ;;
    task_bench) echo "--files 2000 --rounds 4" ;;
    refresh_bench) echo "--files 200 --rounds 5" ;;
    startup_bench) echo "--rounds 3" ;;
  esac
}

failed=0
results=()
for exe in "$BUILD_DIR"/bench/*.exe; do
  name=$(basename "$exe" .exe)
  log="$BUILD_DIR/bench/$name.log"
  echo "== $name $(args_for "$name")"
  code=0
  # shellcheck disable=SC2046
  wine "$exe" $(args_for "$name") >"$log" 2>&1 </dev/null || code=$?
  # A benchmark that missed a goal says so with 3 and has measured all the same.
  if [ "$code" != 0 ] && [ "$code" != 3 ]; then
    echo "   $name failed (exit code $code); see $log" >&2
    failed=1
  fi
  grep -v '^RESULT|' "$log" | tr -d '\r' | sed 's/^/   /'
  rows=$(grep -c '^RESULT|' "$log" || true)
  expected=$(rows_expected "$name")
  if [ -z "$expected" ]; then
    echo "   bench.sh does not know how many result rows $name prints; add it to rows_expected" >&2
    failed=1
  elif [ "$rows" != "$expected" ]; then
    echo "   $name printed $rows result rows of its $expected; see $log" >&2
    failed=1
  fi
  while IFS= read -r line; do results+=("$line"); done < <(grep '^RESULT|' "$log" | tr -d '\r' || true)
done

missed=()
echo
echo "| benchmark | measured | baseline | measured value | baseline value | ratio | goal | verdict |"
echo "|---|---|---|---:|---:|---:|---|---|"
for line in "${results[@]}"; do
  IFS='|' read -r _ bench measured baseline tm tb ratio goal verdict <<<"$line"
  echo "| $bench | $measured | $baseline | $tm | $tb | $ratio | $goal | $verdict |"
  case "$verdict" in
    met | "no goal") ;;
    missed) missed+=("$bench: $measured $tm against $baseline $tb, ratio $ratio (goal $goal)") ;;
    *) echo "bench.sh: a result row without a verdict: $line" >&2; failed=1 ;;
  esac
done

if [ "${#missed[@]}" != 0 ]; then
  echo
  echo "goals missed:"
  printf '  %s\n' "${missed[@]}"
fi
if [ "$failed" != 0 ]; then exit 1; fi
if [ "${#missed[@]}" != 0 ]; then exit 3; fi
exit 0
