#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tarrowin need, when any is missing, and
# generates the locale pl_PL.UTF-8 when it is not there. What it changes on the machine: the packages below
# (apt-get update, apt-get install), and for the locale /etc/locale.gen (the pl_PL.UTF-8 line enabled or
# added) followed by locale-gen. Tried on Debian 12 (bookworm).
set -euo pipefail
packages=(cmake make g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 xvfb openbox xdotool
          x11-utils imagemagick icoutils fontconfig locales python3 python3-fonttools python3-pil python3-numpy sox procps
          gcc libc6-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  # Another apt-get (a second command started at the same time) holds the lock for a while; wait for it.
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
fi

# Wine takes the Polish code page from LC_ALL=pl_PL.UTF-8, and reads and writes non-ASCII file names
# only when that locale really exists.
if ! locale -a 2>/dev/null | grep -qi '^pl_PL\.utf-\?8$'; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO sed -i 's/^# *\(pl_PL.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^pl_PL.UTF-8 UTF-8' /etc/locale.gen || echo 'pl_PL.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
fi
