# Sourced by the scripts: one Wine prefix inside the build folder, quiet Wine, the Polish code page.
BUILD_DIR=${BUILD_DIR:-$PWD/build}
export WINEPREFIX=$BUILD_DIR/wineprefix
# Every prefix of a build folder is made from this one (scripts/wineprefix.sh).
WINE_BASE=${WINE_BASE:-$BUILD_DIR/wineprefix-base}
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winealsa.drv,winepulse.drv,mscoree,mshtml=d"
{ export LC_ALL=pl_PL.UTF-8; } 2>/dev/null # bash warns when the locale is not generated; Wine needs only the name

# Configures the build folder and builds what one command needs: run (the program), test (the program, every
# test and the helpers they start) or bench (the program and the benchmarks with the helpers they start).
# The CMake cache outlives each command, so the tests are switched on by the command that needs them and never
# switched off by another.
build_tarrowin() {
  local what=$1 options=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release)
  local targets=()
  case "$what" in
    run) targets=(--target Tarrowin) ;;
    test) options+=(-DTARROWIN_TESTS=ON) ;;
    bench) targets=(--target Tarrowin benchmarks) ;;
    *) echo "build_tarrowin: run, test or bench, not '$what'" >&2; return 2 ;;
  esac
  cmake -S . -B "$BUILD_DIR" "${options[@]}"
  cmake --build "$BUILD_DIR" "${targets[@]}" -j "$(nproc)"
}

# Starts Xvfb on a free display number with a small window manager on it; sets DISPLAY, XVFB_PID and WM_PID.
# With no window manager Wine waits about two seconds at every hide of a window, and activation and focus do
# not behave as on a person's desktop.
start_xvfb() {
  local n=99
  for _ in 1 2 3 4 5; do
    while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
    # -noreset: without it the server resets when the probe below disconnects, and on a single core the
    # window manager started right after found no display in half the runs.
    Xvfb :$n -screen 0 1920x1080x24 -nolisten tcp -noreset >"$BUILD_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    export DISPLAY=:$n
    # The socket appears before the server takes connections; a client that answers proves it is up. The
    # answer may come from a server that took the number just before ours: ours owns the display only once
    # the lock file carries its pid.
    for _ in $(seq 100); do
      kill -0 "$XVFB_PID" 2>/dev/null || break
      if xprop -root >/dev/null 2>&1 && [ "$({ tr -d ' \n' <"/tmp/.X$n-lock"; } 2>/dev/null)" = "$XVFB_PID" ]; then
        start_wm
        return
      fi
      sleep 0.1
    done
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    n=$((n + 1))
  done
  XVFB_PID=""
  echo "Xvfb did not start; see $BUILD_DIR/xvfb.log" >&2
  return 1
}

# Starts openbox on $DISPLAY and waits until it has taken the screen; sets WM_PID.
start_wm() {
  local config
  config=$(dirname "${BASH_SOURCE[0]}")/openbox.xml
  openbox --sm-disable --config-file "$config" >"$BUILD_DIR/openbox.log" 2>&1 </dev/null &
  WM_PID=$!
  for _ in $(seq 100); do
    # A window manager that has taken the screen names its check window on the root window.
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "openbox did not start on $DISPLAY; see $BUILD_DIR/openbox.log" >&2
  return 1
}

# Stops what start_xvfb started, by pid: the window manager first, so it never sees its display vanish.
stop_xvfb() {
  if [ -n "${WM_PID:-}" ]; then kill "$WM_PID" 2>/dev/null || true; wait "$WM_PID" 2>/dev/null || true; fi
  if [ -n "${XVFB_PID:-}" ]; then kill "$XVFB_PID" 2>/dev/null || true; wait "$XVFB_PID" 2>/dev/null || true; fi
  WM_PID="" XVFB_PID=""
}

# With the address space laid out at random, Wine 8's loader now and then (about once in a thousand starts)
# cannot map its shared user data and the program ends at once; with a fixed layout it never did. Children
# inherit the layout, so whatever a script starts through this runs with it.
wine() { setarch x86_64 --addr-no-randomize wine "$@"; }
fixed_layout() { setarch x86_64 --addr-no-randomize "$@"; }

# Prepares the prefix once and keeps a wineserver up so each process starts in a fraction of a second.
start_wine() {
  local make_prefix
  make_prefix=$(dirname "${BASH_SOURCE[0]}")/wineprefix.sh
  if ! bash "$make_prefix" "$WINE_BASE" "$WINEPREFIX" >"$BUILD_DIR/wineboot.log" 2>&1; then
    echo "The Wine prefix $WINEPREFIX could not be made; see $BUILD_DIR/wineboot.log" >&2
    return 1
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
