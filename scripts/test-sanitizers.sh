#!/usr/bin/env bash
# Builds the headless build's tests (the unit suite and the page-script
# renderer) under sanitizers and runs them with CTest, once per sanitizer set,
# each in a build folder of its own. Any report fails the run.
#
#   scripts/test-sanitizers.sh [--build-only | --test-only] [set ...]
#                                          default: address,undefined thread
#
# --build-only configures and builds without running; --test-only runs what
# an earlier --build-only built (scripts/test.sh builds ahead that way).
#
# address,undefined is built with clang in build-fuzz/, the folder the fuzz
# targets are built in (scripts/fuzz.sh): one build serves both. thread is
# built with gcc in build-sanitize-thread/ (it cannot be mixed with address).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=all
case "${1:-}" in
  --build-only) mode=build; shift ;;
  --test-only) mode=test; shift ;;
esac
if [ "$#" -gt 0 ]; then sets=("$@"); else sets=("address,undefined" thread); fi

bash scripts/setup.sh
source scripts/lib/build.sh

# Reports stop the test that made them: an undefined-behaviour report or a
# race fails that test rather than scrolling past.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

failed=()
for set in "${sets[@]}"; do
  if [ "$set" = "address,undefined" ]; then
    build="${QUENORA_FUZZ_BUILD_DIR:-build-fuzz}"
  else
    build="build-sanitize-${set//,/-}"
  fi
  if [ "$mode" = test ]; then
    echo "sanitizers: $set in $build"
    if ! (cd "$build" && ctest --no-tests=error --output-on-failure -j"$(nproc)"); then failed+=("$set"); fi
    continue
  fi
  if [ "$set" = "address,undefined" ]; then
    bash scripts/configure-fuzz.sh "$build"
  else
    quenora_reset_if_other_generator "$build"
    # Lightly optimized with line tables only: quick to build, and the
    # sanitizers still see every access as written.
    cmake -S . -B "$build" "${quenora_configure_args[@]}" "${quenora_test_build_args[@]}" -DQUENORA_HOST=headless \
      -DQUENORA_BENCHMARKS=OFF -DQUENORA_SANITIZE="$set" -DCMAKE_BUILD_TYPE=Debug \
      "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1" >/dev/null
  fi
  echo "sanitizers: $set in $build"
  cmake --build "$build" -j"$(nproc)" --target quenora_tests render_page_scripts
  [ "$mode" = build ] && continue
  if ! (cd "$build" && ctest --no-tests=error --output-on-failure -j"$(nproc)"); then
    failed+=("$set")
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "sanitizers: failures under ${failed[*]}"
  exit 1
fi
if [ "$mode" = build ]; then
  echo "sanitizers: built the unit suite under ${sets[*]}"
else
  echo "sanitizers: the unit suite ran clean under ${sets[*]}"
fi
