#!/usr/bin/env bash
# Makes the Wine prefix PREFIX unless it is ready, as a copy of BASE, which is made first where it is not.
# Usage: bash scripts/wineprefix.sh BASE PREFIX (both absolute; Wine takes no relative prefix).
# A new prefix is some 700 MB, nearly all of it Wine's copies of its own programs under drive_c/windows;
# those are only read, so every prefix made from one base shares them as hard links (about 23 MB each of its
# own). Everything else (the registry, the users' folders) is copied: whatever a run writes stays its own.
set -euo pipefail
base=${1:?base prefix}
prefix=${2:?prefix}
[ -f "$prefix/.tarrowin-ready" ] && exit 0
source "$(dirname "$0")/env.sh" # Wine's settings and fixed_layout

# Made once, by whichever run comes first; the others wait for it.
mkdir -p "$(dirname "$base")"
exec 8>"$base.lock"
flock 8
if [ ! -f "$base/.tarrowin-ready" ]; then
  # What an earlier run left half made goes: Wine's own timestamp in it would keep wineboot from finishing it.
  rm -rf "$base"
  mkdir -p "$base"
  WINEPREFIX=$base fixed_layout wineboot -i || true
  WINEPREFIX=$base wineserver -w
  for made in user.reg drive_c/windows/system32/kernel32.dll; do
    [ -e "$base/$made" ] || { echo "wineprefix.sh: wineboot did not make $base (no $made)" >&2; exit 1; }
  done
  touch "$base/.tarrowin-ready"
fi
flock -u 8

# Made beside its place and moved there whole, with the base's mark of a ready prefix: a copy cut short is
# made again by the next run.
part=$prefix.part
rm -rf "$prefix" "$part"
mkdir -p "$part"
if cp -a --link "$base/." "$part/" 2>/dev/null; then
  find "$part" -type f ! -path "$part/drive_c/windows/system32/*" ! -path "$part/drive_c/windows/winsxs/*" \
    -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv -f "$f.own" "$f"; done' sh {} +
else
  # A file system without hard links gets a whole copy.
  rm -rf "$part"
  mkdir -p "$part"
  cp -a "$base/." "$part/"
fi
mv "$part" "$prefix"
