#!/usr/bin/env bash
# Sets up the machine (Debian packages) and runs every test, one step after
# another, cheapest first:
#   checks      formatting (the project's .clang-format); the layers are
#               checked by the build itself (an upward include does not compile)
#   ctest       the Linux build: unit tests on the headless host, page-script
#               tests in Node.js, the Chromium host's tests, real-engine tests
#               of the whole program in WebKitGTK and in Chromium under Xvfb
#   gtk-host    the GTK host's own window-and-page tests
#   asan-fuzz   one clang build with address + undefined checks: the unit
#               suite, then each fuzz target for a short while
#   tsan        the unit suite under the thread sanitizer
#   windows     the Windows program cross-built with mingw-w64, its tests and
#               installer test under Wine
# Every step runs even when an earlier one failed; the run fails at the end,
# naming the steps that failed, with each step's wall time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/lib/build.sh
build="${QUENORA_BUILD_DIR:-build}"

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
# their own.) A display is always there for them, so a host test that finds
# none fails instead of skipping.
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
export QUENORA_REQUIRE_DISPLAY=1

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

check_format() {
  local unformatted
  unformatted="$(git ls-files '*.c' '*.h' '*.cpp' '*.hpp' | xargs clang-format --dry-run 2>&1 |
    grep -o '^[^ :]*:[0-9]*:[0-9]*: warning' | cut -d: -f1 | sort -u)"
  if [ -n "$unformatted" ]; then
    echo "checks: not formatted with .clang-format (run clang-format -i):"
    echo "$unformatted"
    return 1
  fi
}

build_linux() {
  quenora_reset_if_other_generator "$build"
  # Real-engine tests need a loopback origin compiled in; the port is fixed
  # for the test build. Lightly optimized, without benchmarks: the tests need
  # neither speed nor full debug information. The build also makes
  # quenora-chromium (the same core on the Chromium host), so that the
  # real-engine suite runs on both engines.
  cmake -S . -B "$build" "${quenora_configure_args[@]}" \
    -DQUENORA_FRONTEND_URL="${QUENORA_TEST_FRONTEND_URL:-http://127.0.0.1:47801/}" \
    -DQUENORA_CHROMIUM_PROGRAM=ON \
    -DQUENORA_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
    "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" >/dev/null
  cmake --build "$build" -j"$(nproc)"
}

run_ctest() {
  build_linux && (cd "$build" && ctest --output-on-failure -j"$(nproc)" -E "^GtkHostTest\.")
}

step checks check_format
step ctest run_ctest
# The GTK host's own window-and-page tests, one at a time: each drives the
# one real browser engine of its process.
step gtk-host bash -c 'cd "$1" && ctest --output-on-failure -R "^GtkHostTest\."' gtk-host "$build"
# One clang build with address and undefined-behaviour checks: the unit
# suite, then the page's decoders under libFuzzer from their corpus.
step asan-fuzz bash -c 'bash scripts/test-sanitizers.sh address,undefined &&
  bash scripts/fuzz.sh "${QUENORA_TEST_FUZZ_SECONDS:-10}"'
step tsan bash scripts/test-sanitizers.sh thread
# The Windows program, cross-built with mingw-w64: the unit suite, the Windows
# host's tests and the program's own window run under Wine (the script
# installs what it needs).
step windows bash scripts/build-windows.sh --test

if [ "${#failed[@]}" -gt 0 ]; then
  echo "test: failed: ${failed[*]}"
  exit 1
fi
echo "test: every step passed"
