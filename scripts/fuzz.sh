#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang, address and
# undefined-behaviour checks into build-fuzz/ (scripts/configure-fuzz.sh; the
# unit suite under those sanitizers shares the build), then runs each one for
# a bounded time, starting from its checked-in corpus (fuzz/corpus/<name>/).
#
#   scripts/fuzz.sh [--build-only] [seconds per target, default 20] [target ...]
#
# The targets run side by side, as many at a time as there are cores
# (QUENORA_FUZZ_JOBS sets another number); each one's result is printed in
# turn when all are done. --build-only builds them and runs none.
#
# New inputs the fuzzer keeps go to build-fuzz/corpus/<name>/ (the tree's
# corpus is only read); a crashing input is written to
# build-fuzz/artifacts/<name>/ and the script fails after running every target.
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = --build-only ]; then build_only=1; shift; fi
seconds="${1:-20}"
shift || true
build="${QUENORA_FUZZ_BUILD_DIR:-build-fuzz}"

bash scripts/setup.sh
bash scripts/configure-fuzz.sh "$build"
cmake --build "$build" --target quenora_fuzzers -j"$(nproc)"
[ "$build_only" = 1 ] && exit 0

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
# One target's run; its result line goes to <log>.result.
fuzz_one() {
  local name="$1" work="$build/corpus/$1" artifacts="$build/artifacts/$1" log="$build/logs/$1.log"
  local seeds=() runs
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  if [ -d "fuzz/corpus/$name" ]; then seeds=("fuzz/corpus/$name"); fi
  if "$build/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "${seeds[@]}" >"$log" 2>&1; then
    runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)"
    echo "fuzz: $name: ok (${runs:-?} runs in ${seconds}s)" >"$log.result"
  else
    echo "fuzz: $name: FAILED, log $log, input in $artifacts/" >"$log.result"
  fi
}

parallel="${QUENORA_FUZZ_JOBS:-$(nproc)}"
for name in "${targets[@]}"; do
  rm -f "$build/logs/$name.log.result"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_one "$name" &
done
wait

failed=()
for name in "${targets[@]}"; do
  log="$build/logs/$name.log"
  if [ -f "$log.result" ]; then cat "$log.result"; else echo "fuzz: $name: FAILED, no result"; fi
  if ! grep -q ': ok ' "$log.result" 2>/dev/null; then
    tail -n 40 "$log" 2>/dev/null || true
    failed+=("$name")
  fi
done

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} targets ran clean"
