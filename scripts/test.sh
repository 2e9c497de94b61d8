#!/usr/bin/env bash
# Sets up the machine (Debian packages), configures, builds and runs every test:
# the unit tests on the headless host, the page-script tests in Node.js, the GTK
# host's tests and the real-engine tests of the whole program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build="${QUENORA_BUILD_DIR:-build}"
# Real-engine tests need a loopback origin compiled in; the port is fixed for the test build.
cmake -S . -B "$build" -DQUENORA_FRONTEND_URL="${QUENORA_TEST_FRONTEND_URL:-http://127.0.0.1:47801/}" >/dev/null
cmake --build "$build" -j"$(nproc)"

export DBUS_SESSION_BUS_ADDRESS=disabled:
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${home:-}" ] && rm -rf "$home"
}
trap cleanup EXIT

# The GTK host's tests open real windows: give them a display of their own
# with a window manager when there is none. (The real-engine tests start
# their own.)
if [ -z "${DISPLAY:-}" ]; then
  home="$(mktemp -d)"
  Xvfb -displayfd 9 -screen 0 1600x1000x24 -nolisten tcp 9>"$home/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$home/display")"
  HOME="$home" openbox >/dev/null 2>&1 &
  pids+=($!)
  export XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" XDG_CONFIG_HOME="$home/config"
fi

cd "$build"
# A test that fails is run again (up to three times) before it counts as failed:
# the GTK host tests drive a real browser engine whose timing varies.
ctest --output-on-failure -j"$(nproc)" --repeat until-pass:3

# ---- the Windows program ----
# Cross-built with mingw-w64; the unit suite, the Windows host's tests and the
# program's own window run under Wine (the script installs what it needs).
# The Linux tests above ran in "$build": back to the checkout first.
cd "$OLDPWD"
bash scripts/build-windows.sh --test
