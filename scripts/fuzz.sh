#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang, address and
# undefined-behaviour checks into build-fuzz/ (scripts/configure-fuzz.sh; the
# unit suite under those sanitizers shares the build), then runs each one for
# a bounded time, starting from its checked-in corpus (fuzz/corpus/<name>/).
#
#   scripts/fuzz.sh [seconds per target, default 20] [target ...]
#
# New inputs the fuzzer keeps go to build-fuzz/corpus/<name>/ (the tree's
# corpus is only read); a crashing input is written to
# build-fuzz/artifacts/<name>/ and the script fails after running every target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
build="${QUENORA_FUZZ_BUILD_DIR:-build-fuzz}"

bash scripts/setup.sh
bash scripts/configure-fuzz.sh "$build"
cmake --build "$build" --target quenora_fuzzers -j"$(nproc)"

if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for source in fuzz/*_fuzz.cpp; do
    name="$(basename "$source" _fuzz.cpp)"
    targets+=("$name")
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for name in "${targets[@]}"; do
  work="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  log="$build/logs/$name.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  seeds=()
  if [ -d "fuzz/corpus/$name" ]; then seeds=("fuzz/corpus/$name"); fi
  if "$build/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "${seeds[@]}" >"$log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
    echo "fuzz: $name: ok (${runs:-?} runs in ${seconds}s)"
  else
    echo "fuzz: $name: FAILED, log $log, input in $artifacts/"
    tail -n 40 "$log"
    failed+=("$name")
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran clean"
