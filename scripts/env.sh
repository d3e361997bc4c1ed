# Sourced by the other scripts: paths, the project's own Wine prefix, and the
# virtual display / sound / wineserver that runs and tests need.
VEXA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VEXA_BUILD=${VEXA_BUILD:-$VEXA_ROOT/build}
# The loaders of the two Windows builds (overridable only so the choice can be tested).
VEXA_WINE32=${VEXA_WINE32:-/usr/lib/wine/wine}
VEXA_WINE64=${VEXA_WINE64:-/usr/lib/wine/wine64}
VEXA_SHIP_BUILD=$VEXA_BUILD/win-i686          # the 32-bit program as shipped

# The Wine loader that runs a Windows tree of the given architecture.
vexa_loader() { # i686|x86_64
  if [ "$1" = i686 ]; then echo "$VEXA_WINE32"; else echo "$VEXA_WINE64"; fi
}

# 32-bit Wine needs a kernel that runs 32-bit code; some virtual machines refuse it
# ("Exec format error"). There the tests run the x86_64 build of the same sources
# under wine64, and the 32-bit program is still built as the product.
vexa_can_run_32() {
  [ -x "$VEXA_WINE32" ] && "$VEXA_WINE32" --version >/dev/null 2>&1
}
vexa_wine_installed() { [ -x "$VEXA_WINE32" ] && [ -x "$VEXA_WINE64" ]; }

# Chooses the tested architecture and sets the Wine environment for it. Only meaningful
# once Wine is installed: before that every machine would look like one without 32-bit
# support, so a caller that may run first on a fresh machine installs the dependencies
# (vexa_deps) before asking. VEXA_ARCH given by the caller is kept.
vexa_arch() {
  if [ -z "${VEXA_ARCH:-}" ]; then
    if vexa_can_run_32; then VEXA_ARCH=i686; else VEXA_ARCH=x86_64; fi
  fi
  export VEXA_ARCH
  export VEXA_WINE
  VEXA_WINE=$(vexa_loader "$VEXA_ARCH")
  if [ "$VEXA_ARCH" = i686 ]; then
    export WINEARCH=win32
    unset WINELOADER
  else
    export WINEARCH=win64 WINELOADER=$VEXA_WINE64
  fi
  export WINEPREFIX=${VEXA_WINEPREFIX:-$VEXA_BUILD/wineprefix-$VEXA_ARCH}
  VEXA_WIN_BUILD=$VEXA_BUILD/win-$VEXA_ARCH      # the tree that is run and tested
}

# What the tested build is, for a reader of a test log.
vexa_tested_build() {
  if [ "$VEXA_ARCH" = i686 ]; then
    echo "the 32-bit program"
  elif vexa_can_run_32; then
    echo "the 64-bit build of the same sources: VEXA_ARCH=x86_64 was asked for"
  else
    echo "the 64-bit build of the same sources: this machine does not run 32-bit code"
  fi
}

# Installs what is missing (once a run: the scripts it starts inherit the mark), then
# makes the choice that needs Wine in place.
vexa_deps() {
  if [ -z "${VEXA_DEPS_DONE:-}" ]; then
    bash "$VEXA_ROOT/scripts/install-deps.sh"
    export VEXA_DEPS_DONE=1
  fi
  vexa_arch
}

# Scripts that are run inside a set-up environment (tests, benchmarks) get the choice now;
# the entry points call vexa_deps first.
if [ -n "${VEXA_ARCH:-}" ] || vexa_wine_installed; then vexa_arch; fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
VEXA_NATIVE_BUILD=$VEXA_BUILD/native
VEXA_RUNTIME=$VEXA_BUILD/runtime
VEXA_PIDS=()

vexa_cleanup() {
  local p
  for p in "${VEXA_PIDS[@]:-}"; do [ -n "$p" ] && kill "$p" 2>/dev/null || true; done
  if [ -n "${VEXA_PREFIX_HOLDER:-}" ]; then
    wait "$VEXA_PREFIX_HOLDER" 2>/dev/null || true
    # Stopping the server ends every Wine process of the prefix: only the last run does it.
    if flock -n -x "$WINEPREFIX/.vexa-runs" true; then wineserver -k 2>/dev/null || true; fi
  fi
}

# Runs of ours may share a prefix (a test run, a benchmark, the program): each that keeps
# the Wine server up holds a shared lock on the prefix for its length, so that the end of
# one never kills another's programs half-way (a test ending at once with no output).
vexa_hold_prefix() {
  mkdir -p "$WINEPREFIX"
  ( exec 9>>"$WINEPREFIX/.vexa-runs" </dev/null >/dev/null 2>&1; flock -s 9; exec sleep infinity ) &
  VEXA_PREFIX_HOLDER=$!
  VEXA_PIDS+=($!)
  local i
  for i in $(seq 1 50); do flock -n -x "$WINEPREFIX/.vexa-runs" true || break; sleep 0.02; done
}

# Builds a Windows tree: its libraries (cached; VEXA_LIBS_READY=1 when the caller built
# them), its configuration, then all or the given targets. Every run configures the tree
# again (configure-win-tree.sh), so a tree first configured with the wrong Wine loader runs
# its tests right from the next build on.
vexa_win_tree() { # triple dir [targets...]
  local triple=$1 dir=$2; shift 2
  if [ -z "${VEXA_LIBS_READY:-}" ]; then bash "$VEXA_ROOT/scripts/build-libs.sh" "$triple"; fi
  bash "$VEXA_ROOT/scripts/configure-win-tree.sh" "$triple" "$dir"
  if [ $# -gt 0 ]; then
    cmake --build "$dir" -j"${VEXA_JOBS:-$(nproc)}" --target "$@"
  else
    cmake --build "$dir" -j"${VEXA_JOBS:-$(nproc)}"
  fi
}

# The Windows directory of the prefix: C:\windows.
vexa_windir() { echo "$WINEPREFIX/drive_c/windows"; }

# Creates the prefix on first need (about 20 s once).
vexa_prefix() {
  # Wine's Recycle Bin is the XDG trash, which it makes only where the folder above it is
  # there: in a new user's home without it every drive would have no bin.
  mkdir -p "${XDG_DATA_HOME:-$HOME/.local/share}"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    echo "Creating the Wine prefix in $WINEPREFIX ..." >&2
    "$VEXA_WINE" wineboot -i >/dev/null 2>&1 || true
    wineserver -w 2>/dev/null || true
  fi
}

# A display: the current one, or a private Xvfb when there is none (or VEXA_XVFB=1).
vexa_display() {
  if [ -n "${DISPLAY:-}" ] && [ -z "${VEXA_XVFB:-}" ]; then return 0; fi
  local n=90
  while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n+1)); done
  Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  VEXA_PIDS+=($!)
  export DISPLAY=:$n
  local i
  for i in $(seq 1 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
  VEXA_OWN_DISPLAY=1
}

# A PulseAudio daemon of our own with a null sink, so MCI playback advances in real time.
vexa_sound() {
  if [ -n "${PULSE_SERVER:-}" ]; then return 0; fi
  local dir=$VEXA_RUNTIME/pulse-$$
  mkdir -p "$dir"
  PULSE_RUNTIME_PATH=$dir PULSE_STATE_PATH=$dir HOME=$dir pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --disallow-exit --use-pid-file=no --system=no \
    -L "module-null-sink sink_name=vexa_null" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$dir/native" \
    >"$dir/log" 2>&1 &
  VEXA_PIDS+=($!)
  export PULSE_SERVER=unix:$dir/native
  local i
  for i in $(seq 1 50); do [ -S "$dir/native" ] && break; sleep 0.1; done
}

# Keeps the Wine server up for the whole run: each Wine start then costs ~0.2 s, not ~1 s.
vexa_wineserver() {
  vexa_hold_prefix
  wineserver -p 2>/dev/null || true
  # The first Wine process starts Wine's own services, which live on with the server and
  # keep whatever output they inherited open: start them here with none, or a test runner
  # reading a test's output would wait for them forever.
  "$VEXA_WINE" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
}

# Whether Wine's top-level windows are left to a window manager. The private test display
# has none: there every hidden window would wait 2 s for one, so its windows are unmanaged.
# A real desktop has one and wants its title bars.
vexa_managed() { # yes|no
  local key='HKCU\Software\Wine\X11 Driver'
  if [ "$1" = no ]; then
    grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null ||
      "$VEXA_WINE" reg add "$key" /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
  else
    ! grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null ||
      "$VEXA_WINE" reg delete "$key" /v Managed /f </dev/null >/dev/null 2>&1 || true
  fi
}

# The environment the tests run in: a private virtual display, a null sound sink, the
# prefix with its services up and unmanaged windows, and the encoders installed in it.
vexa_test_env() {
  VEXA_XVFB=1 vexa_display
  vexa_sound
  vexa_prefix
  vexa_wineserver
  vexa_managed no
  bash "$VEXA_ROOT/scripts/install-into-prefix.sh"
}
