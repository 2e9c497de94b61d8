#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang, address and
# undefined-behaviour checks into build-fuzz/, then runs each one for a bounded
# time, starting from its checked-in corpus (fuzz/corpus/<name>/).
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

probe_fuzzer() {
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null >/dev/null 2>&1
}
if ! command -v clang++ >/dev/null || ! probe_fuzzer; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "fuzz: clang with libFuzzer is missing; as root: apt-get install clang libclang-rt-dev" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends clang
  if ! probe_fuzzer; then
    # libFuzzer and the sanitizer runtimes come with the versioned runtime package.
    major="$(clang++ -dumpversion | cut -d. -f1)"
    apt-get install -y -qq --no-install-recommends "libclang-rt-${major}-dev"
  fi
  probe_fuzzer || { echo "fuzz: clang cannot link -fsanitize=fuzzer" >&2; exit 1; }
fi

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CC=clang CXX=clang++ cmake -S . -B "$build" -DQUENORA_FUZZ=ON -DQUENORA_HOST=headless \
  -DQUENORA_BENCHMARKS=OFF -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" "${launcher[@]}" >/dev/null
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
