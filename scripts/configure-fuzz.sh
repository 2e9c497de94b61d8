#!/usr/bin/env bash
# Configures the clang build with address and undefined-behaviour checks that
# serves both the fuzz targets (scripts/fuzz.sh) and the unit suite under
# those sanitizers (scripts/test-sanitizers.sh): the core gets the fuzzer's
# coverage, which changes nothing for the tests.
#
#   scripts/configure-fuzz.sh <build folder>
#
# Installs clang with libFuzzer when it is missing (as root).
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"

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
  apt-get -o DPkg::Lock::Timeout=300 update -qq
  apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends clang
  if ! probe_fuzzer; then
    # libFuzzer and the sanitizer runtimes come with the versioned runtime package.
    major="$(clang++ -dumpversion | cut -d. -f1)"
    apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "libclang-rt-${major}-dev"
  fi
  probe_fuzzer || { echo "fuzz: clang cannot link -fsanitize=fuzzer" >&2; exit 1; }
fi

source scripts/lib/build.sh
quenora_reset_if_other_generator "$build"
CC=clang CXX=clang++ cmake -S . -B "$build" "${quenora_configure_args[@]}" "${quenora_test_build_args[@]}" -DQUENORA_FUZZ=ON \
  -DQUENORA_HOST=headless -DQUENORA_BENCHMARKS=OFF -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" \
  >/dev/null
