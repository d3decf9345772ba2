# Sourced by the scripts: one Wine prefix inside the build folder, quiet Wine, the Polish code page.
BUILD_DIR=${BUILD_DIR:-$PWD/build}
export WINEPREFIX=$BUILD_DIR/wineprefix
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winealsa.drv,winepulse.drv,mscoree,mshtml=d"
{ export LC_ALL=pl_PL.UTF-8; } 2>/dev/null # bash warns when the locale is not generated; Wine needs only the name

build_tarrowin() {
  cmake -S . -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release "$@"
  cmake --build "$BUILD_DIR" -j "$(nproc)"
}

# Starts Xvfb on a free display number unless one is given; sets DISPLAY and XVFB_PID.
start_xvfb() {
  local n=99
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  Xvfb :$n -screen 0 1920x1080x24 -nolisten tcp >"$BUILD_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=:$n
  for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && return 0; sleep 0.1; done
  echo "Xvfb did not start" >&2; return 1
}

# Prepares the prefix once and keeps a wineserver up so each process starts in a fraction of a second.
start_wine() {
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/.tarrowin-ready" ]; then
    wineboot -i >"$BUILD_DIR/wineboot.log" 2>&1 || true
    wineserver -w
    touch "$WINEPREFIX/.tarrowin-ready"
  fi
  if [ -f "$WINEPREFIX/.tarrowin-unmanaged" ]; then
    # Unmanaged windows cannot take the keyboard focus here; undo that setting where it was made.
    wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 </dev/null
    wineserver -w
    rm -f "$WINEPREFIX/.tarrowin-unmanaged"
  fi
  wineserver -p >/dev/null 2>&1 </dev/null &
  sleep 0.5
  # Wine's background services start with the first program and inherit its output; start them here
  # with nowhere to write, so no test's output pipe stays open after the test.
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
}

stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
