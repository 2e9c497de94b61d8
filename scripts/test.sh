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
#   release     the GTK program and the benchmarks as users and the
#               benchmark figures build them (CMake's Release, its own flags),
#               the headless benchmark run once briefly
# Every step runs even when an earlier one failed; the run fails at the end,
# naming the steps that failed, with each step's wall time.
#
# The later steps' builds (asan-fuzz, tsan, windows, release) run ahead, one after
# another at the lowest CPU priority, from the end of the Linux build on,
# while the earlier steps' tests run: the real-engine and GTK host tests
# spend most of their time waiting on browsers and timers, and the builds
# take the idle cores. Each of those steps prints its build's log and time
# first, then runs its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
source scripts/lib/build.sh
build="${QUENORA_BUILD_DIR:-build}"

export DBUS_SESSION_BUS_ADDRESS=disabled:
ahead="$(mktemp -d)" # the builds ahead's logs (below)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -n "${home:-}" ]; then rm -rf "$home"; fi
  if [ -n "${ahead:-}" ]; then rm -rf "$ahead"; fi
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
# The browser is installed (scripts/setup.sh): a host test that finds none
# fails instead of skipping.
export QUENORA_REQUIRE_BROWSER=1

failed=()
# cpu_used: the CPU seconds (user + system) used so far by the programs this
# shell waited for; with the wall time it tells a step that waits from one
# that computes. (`times` runs in this shell: in a subshell it sees no one.)
cpu_now() {
  times >"$ahead/times.$$"
  cpu_used="$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m");
    t += p[1] * 60 + p[2] } printf "%d", t }' "$ahead/times.$$")"
}
step() {
  local name="$1" start=$SECONDS cpu result=passed
  shift
  cpu_now
  cpu=$cpu_used
  echo "test: $name"
  "$@" || result=FAILED
  cpu_now
  echo "test: $name: $result in $((SECONDS - start))s (CPU $((cpu_used - cpu))s)"
  [ "$result" = passed ] || failed+=("$name")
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
  # for the test build. Without benchmarks. The build also makes
  # quenora-chromium (the same core on the Chromium host), so that the
  # real-engine suite runs on both engines. CMake's Release with its own
  # flags, as the release step's build: only the origin differs, which one
  # source reads, so the compiler cache gives that build this one's objects.
  cmake -S . -B "$build" "${quenora_configure_args[@]}" "${quenora_test_build_args[@]}" \
    -DQUENORA_FRONTEND_URL="${QUENORA_TEST_FRONTEND_URL:-http://127.0.0.1:47801/}" \
    -DQUENORA_CHROMIUM_PROGRAM=ON -DQUENORA_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)"
}

# The build users and the benchmarks use: CMake's Release with its own flags
# (-O3), warnings as errors; the GTK program and the benchmarks, no tests.
# With the compiler cache, every object but the origin's source and the
# benchmarks' comes from the Linux build's.
build_release() {
  local build=build-release
  quenora_reset_if_other_generator "$build"
  cmake -S . -B "$build" "${quenora_configure_args[@]}" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DQUENORA_BENCHMARKS=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target quenora quenora_bench
}

# The builds ahead: each one's log, exit status and time go to $ahead/.
build_ahead() {
  local name="$1" start=$SECONDS status=0 cpu
  shift
  cpu_now
  cpu=$cpu_used
  "$@" >"$ahead/$name.log" 2>&1 || status=$?
  cpu_now
  echo "$status $((SECONDS - start)) $((cpu_used - cpu))" >"$ahead/$name.tmp"
  mv "$ahead/$name.tmp" "$ahead/$name.done"
}
# Started from a subshell that ends at once: the builds are no children of
# this shell, so their CPU time does not count in the step that reaps them.
start_builds_ahead() {
  (
    nice -n 19 bash -c "$(declare -f cpu_now build_ahead build_release quenora_reset_if_other_generator)
      ahead='$ahead'; quenora_configure_args=(${quenora_configure_args[*]})
      build_ahead asan-fuzz bash -c 'bash scripts/test-sanitizers.sh --build-only address,undefined &&
        bash scripts/fuzz.sh --build-only'
      build_ahead tsan bash scripts/test-sanitizers.sh --build-only thread
      build_ahead windows bash scripts/build-windows.sh
      build_ahead release build_release" &
    echo $! >"$ahead/pid"
  )
  pids+=("$(cat "$ahead/pid")")
}
# Waits for a build ahead, prints its log and time; fails when the build did.
built_ahead() {
  local name="$1" status seconds cpu
  while [ ! -f "$ahead/$name.done" ]; do sleep 1; done
  read -r status seconds cpu <"$ahead/$name.done"
  cat "$ahead/$name.log"
  echo "test: $name: built ahead in ${seconds}s (CPU ${cpu}s, exit status $status)"
  return "$status"
}

run_ctest() {
  local status=0
  build_linux || status=$?
  start_builds_ahead
  [ "$status" = 0 ] && (cd "$build" && ctest --no-tests=error --output-on-failure -j"$(nproc)" -E "^GtkHostTest\.")
}

step checks check_format
step ctest run_ctest
# The GTK host's own window-and-page tests, one at a time: each drives the
# one real browser engine of its process.
step gtk-host bash -c 'cd "$1" && ctest --no-tests=error --output-on-failure -R "^GtkHostTest\."' gtk-host "$build"
# One clang build with address and undefined-behaviour checks: the unit
# suite, then the page's decoders under libFuzzer from their corpus.
run_asan_fuzz() {
  built_ahead asan-fuzz && bash scripts/test-sanitizers.sh --test-only address,undefined &&
    bash scripts/fuzz.sh "${QUENORA_TEST_FUZZ_SECONDS:-10}"
}
step asan-fuzz run_asan_fuzz
step tsan eval 'built_ahead tsan && bash scripts/test-sanitizers.sh --test-only thread'
# The Windows program, cross-built with mingw-w64: the unit suite, the Windows
# host's tests and the program's own window run under Wine (the script
# installs what it needs).
step windows eval 'built_ahead windows && bash scripts/build-windows.sh --test-only'
# The Release build's benchmark, once and briefly: it must run, its figures
# are not looked at (docs/performance.md says how to measure).
step release eval 'built_ahead release &&
  build-release/bench/quenora_bench --benchmark_min_time=0.001 >/dev/null'

if [ "${#failed[@]}" -gt 0 ]; then
  echo "test: failed: ${failed[*]}"
  exit 1
fi
echo "test: every step passed"
