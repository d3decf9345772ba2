#!/usr/bin/env bash
# Makes the Wine prefix PREFIX unless it is ready, as a copy of BASE, which is made first where it is not.
# Usage: bash scripts/wineprefix.sh BASE PREFIX (both absolute; Wine takes no relative prefix).
# A new prefix is some 700 MB, nearly all of it Wine's copies of its own programs under drive_c/windows;
# those are only read, so every prefix made from one base shares them as hard links (about 20 MB each of its
# own). Everything else (the registry, the users' folders) is copied: whatever a run writes stays its own.
set -euo pipefail
base=${1:?base prefix}
prefix=${2:?prefix}
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="winealsa.drv,winepulse.drv,mscoree,mshtml=d"
[ -f "$prefix/.tarrowin-ready" ] && exit 0

# Made once, by whichever run comes first; the others wait for it.
mkdir -p "$(dirname "$base")"
exec 8>"$base.lock"
flock 8
if [ ! -f "$base/.tarrowin-ready" ]; then
  # What an earlier run left half made goes: Wine's own timestamp in it would keep wineboot from finishing it.
  rm -rf "$base"
  mkdir -p "$base"
  WINEPREFIX=$base setarch x86_64 --addr-no-randomize wineboot -i || true
  WINEPREFIX=$base wineserver -w
  for made in user.reg drive_c/windows/system32/kernel32.dll; do
    [ -e "$base/$made" ] || { echo "wineprefix.sh: wineboot did not make $base (no $made)" >&2; exit 1; }
  done
  touch "$base/.tarrowin-ready"
fi
flock -u 8

rm -rf "$prefix"
mkdir -p "$prefix"
# A file system without hard links gets a whole copy.
if ! cp -a --link "$base/." "$prefix/" 2>/dev/null; then
  rm -rf "$prefix"
  mkdir -p "$prefix"
  cp -a "$base/." "$prefix/"
fi
rm "$prefix/.tarrowin-ready"
find "$prefix" -type f ! -path "$prefix/drive_c/windows/system32/*" ! -path "$prefix/drive_c/windows/winsxs/*" \
  -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv -f "$f.own" "$f"; done' sh {} +
# Marked only once made, so a copy cut short is made again by the next run.
touch "$prefix/.tarrowin-ready"
