#!/usr/bin/env bash
# Builds the headless build's tests (the unit suite and the page-script
# renderer) under sanitizers (gcc) and runs them with CTest, once per sanitizer
# set, each in a build folder of its own (build-sanitize-<set>/). Any report
# fails the run.
#
#   scripts/test-sanitizers.sh [set ...]   default: address,undefined thread
#
# The thread sanitizer cannot be mixed with the address one, hence two builds.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$#" -gt 0 ]; then sets=("$@"); else sets=("address,undefined" thread); fi

bash scripts/setup.sh

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi

# Reports stop the test that made them: an undefined-behaviour report or a
# race fails that test rather than scrolling past.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

root="$(pwd)"
failed=()
for set in "${sets[@]}"; do
  build="$root/build-sanitize-${set//,/-}"
  echo "sanitizers: $set in $build"
  # Unoptimized with assertions on: quicker to build, and the sanitizers see
  # every access as written.
  cmake -S "$root" -B "$build" -DQUENORA_HOST=headless -DQUENORA_BENCHMARKS=OFF \
    -DQUENORA_SANITIZE="$set" -DCMAKE_BUILD_TYPE=Debug "${launcher[@]}" >/dev/null
  cmake --build "$build" -j"$(nproc)"
  if ! (cd "$build" && ctest --output-on-failure -j"$(nproc)"); then
    failed+=("$set")
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "sanitizers: failures under ${failed[*]}"
  exit 1
fi
echo "sanitizers: the unit suite ran clean under ${sets[*]}"
