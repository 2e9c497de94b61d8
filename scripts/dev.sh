#!/usr/bin/env bash
# One command for the hosted application's web developers: builds the
# development shell when it is missing or out of date, waits until the
# development server answers, then opens the window on it. Ctrl+C ends the
# shell (and this script) cleanly.
#
#   bash scripts/dev.sh URL
#
# URL is the development server's http or https origin (QUENORA_DEV_URL for
# the run). QUENORA_HOST=chromium uses the Chromium host instead of
# WebKitGTK; QUENORA_DEV_CERT=cert.pem trusts the server's own certificate
# (README, "Development builds"). The build goes to build-dev/ (build-dev-
# chromium/ for Chromium), or QUENORA_DEV_BUILD_DIR; QUENORA_DEV_PROGRAM
# names a development shell that is built already (nothing is built then).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: bash scripts/dev.sh URL   (the development server, http or https)" >&2
  exit 2
fi
url="$1"

program="${QUENORA_DEV_PROGRAM:-}"
if [ -z "$program" ]; then
  host="${QUENORA_HOST:-gtk}"
  case "$host" in
    gtk) targets=(quenora quenora-webext); build="${QUENORA_DEV_BUILD_DIR:-build-dev}" ;;
    chromium) targets=(quenora); build="${QUENORA_DEV_BUILD_DIR:-build-dev-chromium}" ;;
    *) echo "dev: QUENORA_HOST is gtk or chromium, not $host" >&2; exit 2 ;;
  esac
  source scripts/lib/build.sh
  quenora_reset_if_other_generator "$build"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" "${quenora_configure_args[@]}" -DQUENORA_HOST="$host" \
      -DQUENORA_DEVELOPMENT=ON -DBUILD_TESTING=OFF -DQUENORA_BENCHMARKS=OFF >/dev/null
  fi
  # Up to date, it does nothing.
  cmake --build "$build" -j"${QUENORA_DEV_JOBS:-$(nproc)}" --target "${targets[@]}"
  program="$build/quenora"
fi

# The server may still be starting: ask it until it answers (any HTTP status
# counts; the certificate is not checked here, the shell checks it).
echo "dev: waiting for $url" >&2
python3 - "$url" <<'PY'
import ssl, sys, time, urllib.error, urllib.request
url = sys.argv[1]
context = ssl.create_default_context()
context.check_hostname = False
context.verify_mode = ssl.CERT_NONE
try:
    while True:
        try:
            urllib.request.urlopen(url, timeout=2, context=context).close()
            break
        except urllib.error.HTTPError:
            break
        except ValueError as e:
            sys.exit(f"dev: {url} is not a URL: {e}")
        except OSError:
            time.sleep(0.25)
except KeyboardInterrupt:
    sys.exit(130)
PY
# The shell ends on Ctrl+C with this script; a Ctrl+C reaches both.
QUENORA_DEV_URL="$url" "$program" &
shell=$!
stop() {
  kill -TERM "$shell" 2>/dev/null || true
  wait "$shell" 2>/dev/null || true
  exit 130
}
trap stop INT TERM
status=0
wait "$shell" || status=$?
exit "$status"
