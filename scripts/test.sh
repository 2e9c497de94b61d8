#!/usr/bin/env bash
# Sets up the machine (Debian packages), configures, builds and runs every test:
# the unit tests on the headless host, the page-script tests in Node.js, the GTK
# host's tests and the real-engine tests of the whole program under Xvfb; then
# fuzzes the page's decoders (scripts/fuzz.sh) and runs the headless tests
# under sanitizers (scripts/test-sanitizers.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build="${QUENORA_BUILD_DIR:-build}"
# Real-engine tests need a loopback origin compiled in; the port is fixed for the test build.
# The build also makes quenora-chromium (the same core on the Chromium host), so
# that the real-engine suite runs on both engines.
cmake -S . -B "$build" -DQUENORA_FRONTEND_URL="${QUENORA_TEST_FRONTEND_URL:-http://127.0.0.1:47801/}" \
  -DQUENORA_CHROMIUM_PROGRAM=ON >/dev/null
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

# Each step runs even when an earlier one failed; the run fails at the end,
# naming the steps that failed, with each step's wall time.
failed=()
step() {
  local name="$1" start=$SECONDS
  shift
  echo "test: $name"
  if "$@"; then
    echo "test: $name: passed in $((SECONDS - start))s"
  else
    echo "test: $name: FAILED in $((SECONDS - start))s"
    failed+=("$name")
  fi
}

step ctest bash -c 'cd "$1" && ctest --output-on-failure -j"$(nproc)" -E "^GtkHostTest\."' ctest "$build"
# The GTK host's own window-and-page tests, one at a time: each drives the
# one real browser engine of its process.
step gtk-host bash -c 'cd "$1" && ctest --output-on-failure -R "^GtkHostTest\."' gtk-host "$build"
# The page's decoders under libFuzzer, each for a short while from its corpus.
step fuzz bash scripts/fuzz.sh "${QUENORA_TEST_FUZZ_SECONDS:-10}"
# The headless tests again, built with address+undefined and with thread checks.
step sanitizers bash scripts/test-sanitizers.sh address,undefined thread
# The Windows program, cross-built with mingw-w64: the unit suite, the Windows
# host's tests and the program's own window run under Wine (the script
# installs what it needs).
step windows bash scripts/build-windows.sh --test

if [ "${#failed[@]}" -gt 0 ]; then
  echo "test: failed: ${failed[*]}"
  exit 1
fi
echo "test: every step passed"
