#!/usr/bin/env bash
# Builds the headless unit suite with the address and undefined-behaviour
# sanitizers (gcc) into build-sanitize/ and runs it. Any report fails the run.
#
#   scripts/test-sanitizers.sh [sanitizers, default address,undefined]
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize="${1:-address,undefined}"
build="${QUENORA_SANITIZE_BUILD_DIR:-build-sanitize}"

bash scripts/setup.sh

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# Unoptimized with assertions on: quicker to build, and the sanitizers see
# every access as written.
cmake -S . -B "$build" -DQUENORA_HOST=headless -DQUENORA_BENCHMARKS=OFF \
  -DQUENORA_SANITIZE="$sanitize" -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" >/dev/null
cmake --build "$build" --target quenora_tests -j"$(nproc)"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
