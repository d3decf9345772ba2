#!/usr/bin/env bash
# The program at the display scales 96, 120, 144 and 192 dpi, each on an X display and in a Wine prefix of its
# own with the prefix's LogPixels set before Wine starts (see tests/e2e/run_dpi.py). The 96-dpi run comes first:
# its pictures are what the other scales must show enlarged. Usage: bash tests/e2e/dpi_check.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
build_dir=$2
runner=(/usr/bin/python3 -B "$source_dir/tests/e2e/run_dpi.py" "$source_dir" "$build_dir")
mkdir -p "$build_dir/dpi-shots"

failed=()
"${runner[@]}" 96 || failed+=(96)
if [ ${#failed[@]} -gt 0 ]; then
  echo "dpi_check: the 96-dpi run failed, so the other scales have nothing to compare with"
  exit 1
fi
pids=()
for dpi in 120 144 192; do
  "${runner[@]}" "$dpi" >"$build_dir/dpi-shots/$dpi.out" 2>&1 &
  pids+=("$dpi:$!")
done
for entry in "${pids[@]}"; do
  dpi=${entry%%:*}
  wait "${entry#*:}" || failed+=("$dpi")
  cat "$build_dir/dpi-shots/$dpi.out"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "dpi_check: failed at ${failed[*]} dpi; pictures and logs in $build_dir/dpi-shots/<dpi>/"
  exit 1
fi
echo "dpi_check: the picture, the clicks, the drag and the prompt agree at 96, 120, 144 and 192 dpi"
