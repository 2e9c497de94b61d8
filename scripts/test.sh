#!/usr/bin/env bash
# Sets up the machine (Debian packages), configures, builds and runs every test:
# the unit tests on the headless host, the page-script tests in Node.js, and the
# real-engine tests of the GTK host under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build="${QUENORA_BUILD_DIR:-build}"
# Real-engine tests need a loopback origin compiled in; the port is fixed for the test build.
cmake -S . -B "$build" -DQUENORA_FRONTEND_URL="${QUENORA_TEST_FRONTEND_URL:-http://127.0.0.1:47801/}" >/dev/null
cmake --build "$build" -j"$(nproc)"
export DBUS_SESSION_BUS_ADDRESS=disabled:
cd "$build"
ctest --output-on-failure -j"$(nproc)"
