#!/usr/bin/env bash
# Builds Quenora with the bundled demo page's loopback origin compiled in,
# serves examples/demo/ on 127.0.0.1 and opens the Quenora window on it.
# Without a display it runs under Xvfb, saves a screenshot to demo.png and exits.
#
#   bash scripts/run-demo.sh [--dev]
#
# --dev builds a development shell instead (-DQUENORA_DEVELOPMENT=ON, in
# build-demo-dev/): F12 or Ctrl+Shift+I opens the inspector, F5 or Ctrl+R reloads,
# the page's console goes to standard error, and QUENORA_DEV_URL points it at
# your own server for the run:
#   QUENORA_DEV_URL=http://127.0.0.1:5173/ bash scripts/run-demo.sh --dev
# QUENORA_HOST=chromium shows it in Chromium (the Chromium host) instead of
# WebKitGTK.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
development=OFF
for arg in "$@"; do
  case "$arg" in
    --dev) development=ON ;;
    *)
      echo "run-demo: unknown argument $arg (try --dev)" >&2
      exit 2
      ;;
  esac
done
bash scripts/setup.sh

port="${QUENORA_DEMO_PORT:-47900}"
host="${QUENORA_HOST:-gtk}"
case "$host" in
  gtk) targets=(quenora quenora-webext); default_build=build-demo ;;
  chromium) targets=(quenora); default_build=build-demo-chromium ;;
  *) echo "demo: QUENORA_HOST is gtk or chromium, not $host" >&2; exit 2 ;;
esac
if [ "$development" = ON ]; then
  build="${QUENORA_DEMO_BUILD_DIR:-$default_build-dev}"
else
  build="${QUENORA_DEMO_BUILD_DIR:-$default_build}"
  unset QUENORA_DEV_URL
fi
cmake -S . -B "$build" -DQUENORA_HOST="$host" -DQUENORA_FRONTEND_URL="http://127.0.0.1:${port}/" \
  -DQUENORA_DEVELOPMENT="$development" -DBUILD_TESTING=OFF -DQUENORA_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"${QUENORA_DEMO_JOBS:-$(nproc)}" --target "${targets[@]}"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${profile:-}" ] && rm -rf "$profile"
}
trap cleanup EXIT

python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/examples/demo" >/dev/null 2>&1 &
pids+=($!)

export DBUS_SESSION_BUS_ADDRESS=disabled:
headless=0
if [ -z "${DISPLAY:-}" ]; then
  headless=1
  Xvfb -displayfd 9 -screen 0 1600x1000x24 -nolisten tcp 9>"/tmp/quenora-demo-display.$$" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -s "/tmp/quenora-demo-display.$$" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "/tmp/quenora-demo-display.$$")"
  rm -f "/tmp/quenora-demo-display.$$"
  openbox >/dev/null 2>&1 &
  pids+=($!)
  # The window is placed and sized by the window manager: a program started
  # before openbox has taken the display keeps a size of its own choosing.
  for _ in $(seq 100); do wmctrl -m 2>/dev/null | grep -qi openbox && break; sleep 0.1; done
  if ! wmctrl -m 2>/dev/null | grep -qi openbox; then
    echo "demo: openbox did not take over the display" >&2
    exit 1
  fi
  # A private profile, so the demo leaves nothing behind.
  profile="$(mktemp -d)"
  export XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache" XDG_CONFIG_HOME="$profile/config"
fi

for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:${port}/')" 2>/dev/null && break
  sleep 0.1
done

if [ "$headless" = 1 ]; then
  "$build/quenora" &
  app=$!
  pids+=($app)
  if ! window="$(timeout 60 xdotool search --sync --onlyvisible --name '^Quenora$' | head -n 1)"; then
    echo "demo: the Quenora window did not appear" >&2
    exit 1
  fi
  # Time for the page to load and draw.
  sleep "${QUENORA_DEMO_SECONDS:-5}"
  # Resized away and back, so the page shows a live resize event in the
  # screenshot while the window keeps its own 1280 x 800 (the GTK window;
  # Chromium's window reports no resize to the shell).
  read -r width height < <(xdotool getwindowgeometry "$window" |
    awk '/Geometry:/ { split($2, s, "x"); print s[1], s[2] }')
  xdotool windowsize --sync "$window" 1180 760 >/dev/null 2>&1 || true
  xdotool windowsize --sync "$window" "$width" "$height" >/dev/null 2>&1 || true
  sleep 2
  echo "demo: window ${width} x ${height}"
  import -window root "$root/demo.png"
  echo "demo: screenshot saved to $root/demo.png"
  kill "$app" 2>/dev/null || true
else
  echo "demo: close the Quenora window to end"
  "$build/quenora"
fi
