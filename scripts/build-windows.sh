#!/usr/bin/env bash
# Cross-builds Quenora for 64-bit Windows with mingw-w64: build-win/quenora.exe,
# the development shell beside it (build-win/quenora-dev.exe, for the tests and
# web developers, never shipped), the unit tests (build-win/tests/quenora_tests.exe), the Windows host's tests
# (build-win/tests/quenora_win32_tests.exe) and the page-script renderer, then
# the installer (build-win/quenora-<version>-setup.exe, scripts/build-installer.sh)
# and the MSI (build-win/quenora-<version>-x64.msi, scripts/build-msi.sh).
# With --test it then runs them with CTest under Wine, in a Wine prefix of its
# own that is removed afterwards, and the program itself on a display of its own
# (its screenshot: build-win/quenora-window.png), tests the installer and the
# MSI (tests/win32/installer_test.py, msi_test.py, in prefixes of their own),
# and builds quenora.exe a second time, from a copy of the sources in another
# folder without the compiler cache, to check that it is the same file.
#
#   bash scripts/build-windows.sh [--test | --test-only]
#
# --test-only runs the tests of an earlier build without building again
# (scripts/test.sh builds ahead while other steps run).
#
# Installs the Debian packages it needs when they are missing (as root).
# QUENORA_WIN_BUILD_DIR names another build folder. With a certificate in the
# environment (QUENORA_SIGN_PKCS12, QUENORA_SIGN_PASSWORD and optionally
# QUENORA_SIGN_TIMESTAMP_URL; see scripts/sign-windows.sh) quenora.exe, the
# installer, its uninstaller, the MSI and its program are signed; without one
# nothing is.
# QUENORA_WEBVIEW2_LOADER names Microsoft's WebView2Loader.dll (x64), which
# then goes beside quenora.exe in the build folder and into the installer;
# nothing is downloaded for it.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests=0
build_it=1
for arg in "$@"; do
  case "$arg" in
    --test) run_tests=1 ;;
    --test-only) run_tests=1 build_it=0 ;;
    -h | --help)
      sed -n '2,28s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    *)
      echo "build-windows: unknown argument $arg (try --help)" >&2
      exit 2
      ;;
  esac
done

build="${QUENORA_WIN_BUILD_DIR:-build-win}"
jobs="$(nproc)"
# The unit suite's unity sources need over a GiB each to compile at -O2: no
# more jobs than the memory holds at 1.5 GiB a job.
memory_jobs="$(awk '/^MemAvailable:/ { printf "%d", $2 / (1536 * 1024) }' /proc/meminfo 2>/dev/null || true)"
if [ -n "$memory_jobs" ] && [ "$memory_jobs" -ge 1 ] && [ "$memory_jobs" -lt "$jobs" ]; then
  jobs="$memory_jobs"
fi

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f s", b - a }'; }

# ---- packages ------------------------------------------------------------
# The test packages too, even for a build without --test: the build's
# configure registers the tests and finds Wine for them (the page scripts are
# rendered by the Windows program itself under Wine), and a build made
# before Wine was there would lack them. scripts/setup.sh installs the same.
packages=(
  cmake
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64
  nlohmann-json3-dev googletest
  nsis osslsigncode wixl
  # The tests: Wine; the program-window test's display, window tool and
  # screenshots; the Unicode data files the event-name table is checked
  # against. The installer test signs with a throw-away certificate (openssl).
  # The MSI test reads MSIs back (msitools); the second build of the
  # program copies the sources git knows of.
  wine64 python3 xvfb xauth xdotool imagemagick openbox unicode-data openssl msitools git
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "build-windows: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "build-windows: missing packages and not root; run as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run may hold the lock for a while: wait for it.
  apt-get -o DPkg::Lock::Timeout=300 update -qq
  apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"
fi

# ---- configure and build -------------------------------------------------
# Release at -O2: what the program ships with, and quicker to compile than -O3.
configure_args=(-S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
                -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
                "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" -DQUENORA_BENCHMARKS=OFF
                # The shipped program: never a development build, whatever the
                # folder's cache held before.
                -DQUENORA_DEVELOPMENT=OFF
                # A warning fails the build, and so does a test the build
                # cannot register (Wine missing): this build is the test's.
                -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DQUENORA_REQUIRE_TESTS=ON)
if command -v ninja >/dev/null; then configure_args+=(-G Ninja); fi
if command -v ccache >/dev/null; then
  configure_args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  # Lets ccache keep objects compiled with the precompiled headers.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
fi
# A build folder made with another generator cannot be configured again.
if [ -f "$build/CMakeCache.txt" ] && ! grep -q "CMAKE_TOOLCHAIN_FILE.*mingw-w64.cmake" "$build/CMakeCache.txt"; then
  echo "build-windows: $build holds another build; remove it or set QUENORA_WIN_BUILD_DIR" >&2
  exit 1
fi

# Builds of the same commit make the same bytes; tools that write times
# take this one (by default the last commit's).
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null || echo 0)"
fi
export SOURCE_DATE_EPOCH

if [ "$build_it" = 1 ]; then
  start="$(now)"
  cmake "${configure_args[@]}" >/dev/null
  echo "build-windows: configured in $(elapsed "$start")"

  start="$(now)"
  cmake --build "$build" -j"$jobs" --target quenora quenora-dev quenora_tests quenora_win32_tests render_page_scripts
  echo "build-windows: built $build/quenora.exe and the tests in $(elapsed "$start")"

  if [ -n "${QUENORA_SIGN_PKCS12:-}" ]; then
    bash scripts/sign-windows.sh "$build/quenora.exe"
  fi
  # The loader the program prefers; build-installer.sh checks and carries it.
  if [ -n "${QUENORA_WEBVIEW2_LOADER:-}" ]; then
    cp "$QUENORA_WEBVIEW2_LOADER" "$build/WebView2Loader.dll"
  else
    rm -f "$build/WebView2Loader.dll"
  fi

  start="$(now)"
  bash scripts/build-installer.sh "$build"
  echo "build-windows: built the installer in $(elapsed "$start")"

  start="$(now)"
  bash scripts/build-msi.sh "$build"
  echo "build-windows: built the MSI in $(elapsed "$start")"
elif [ ! -f "$build/quenora.exe" ] || [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "build-windows: --test-only needs a build in $build; run without it first" >&2
  exit 1
fi

[ "$run_tests" = 1 ] || exit 0

# ---- the same program from another folder --------------------------------
# A copy of the sources (the files git knows of, committed or not) in another
# folder, configured as above without the compiler cache, builds the program
# target only; its quenora.exe must be the built one byte for byte. It runs
# beside the tests under Wine, which mostly wait.
repro="$(mktemp -d "${TMPDIR:-/tmp}/quenora-reproduce.XXXXXX")"
reproduce() {
  local start status=0
  start="$(now)"
  mkdir "$repro/source"
  git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --ignore-failed-read --create --file=- | tar --extract --file=- --directory="$repro/source"
  local args=()
  for arg in "${configure_args[@]}"; do
    case "$arg" in
      -S | . | -B | "$build" | -DCMAKE_*_COMPILER_LAUNCHER=*) ;;
      *) args+=("$arg") ;;
    esac
  done
  (cd "$repro/source" && CCACHE_DISABLE=1 cmake -S . -B "$repro/build" "${args[@]}" >/dev/null &&
    CCACHE_DISABLE=1 nice cmake --build "$repro/build" -j"$jobs" --target quenora >/dev/null) ||
    status=$?
  echo "build-windows: second build of quenora.exe (another folder, no compiler cache) took" \
    "$(elapsed "$start")"
  if [ "$status" -ne 0 ]; then
    echo "build-windows: the second build failed" >&2
    return 1
  fi
  if ! cmp -s "$build/quenora.exe" "$repro/build/quenora.exe"; then
    echo "build-windows: FAILED: quenora.exe built in $repro differs from $build/quenora.exe:" >&2
    cmp -l "$build/quenora.exe" "$repro/build/quenora.exe" | head -20 >&2 || true
    return 1
  fi
  echo "build-windows: quenora.exe is reproducible: the same $(stat -c %s "$build/quenora.exe")" \
    "bytes from $repro (sha256 $(sha256sum "$build/quenora.exe" | cut -c1-16)...)"
}
# In a process group of its own, so that an early end stops all of it.
set -m
reproduce >"$repro/log" 2>&1 &
repro_pid=$!
set +m

# ---- tests under Wine ----------------------------------------------------
# Debian's wine64 keeps its programs out of PATH unless `wine` is installed.
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"

WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/quenora-wine.XXXXXX")"
export WINEPREFIX WINEARCH=win64 WINEDEBUG=-all
# Wine names files in the locale's character set: in the C locale (a CI
# machine without a locale set) a Windows name beyond ASCII cannot be made,
# and the tests make some. C.UTF-8 is always there.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then export LC_ALL=C.UTF-8; fi
# No prompts to install Wine's .NET and HTML engines into the new prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  if [ -n "${repro_pid:-}" ]; then
    kill -- "-$repro_pid" 2>/dev/null || true
    wait "$repro_pid" 2>/dev/null || true
  fi
  rm -rf "$repro"
}
trap cleanup EXIT

start="$(now)"
# One wineserver for the whole run: without -p each test program would start
# and stop its own.
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1
# Windows are made with the null graphics driver: no display needed, none used.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
# The display is scaled to 150 % (144 dots per inch), so the window tests see
# logical pixels turned into physical ones; they check against this scale.
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
export QUENORA_TEST_DISPLAY_SCALE=1.5
# The desktop process started by wineboot chose its driver before the
# settings above: start the server again so windows get the null driver.
"$wineserver" -k 2>/dev/null || true
"$wineserver" -w 2>/dev/null || true
"$wineserver" -p
# Wine's background services start now, not inside a test: CTest would wait
# for them, since they would hold its output pipe open.
"$wine" wineboot >/dev/null 2>&1
echo "build-windows: Wine prefix ready in $(elapsed "$start")"

start="$(now)"
status=0
(cd "$build" && ctest --no-tests=error --output-on-failure -j"$jobs") || status=$?
echo "build-windows: tests under Wine took $(elapsed "$start")"

start="$(now)"
python3 tests/win32/installer_test.py --build-dir "$build" --wine "$wine" \
  --wineserver "$wineserver" || status=$?
echo "build-windows: installer test took $(elapsed "$start")"

start="$(now)"
python3 tests/win32/msi_test.py --build-dir "$build" --wine "$wine" \
  --wineserver "$wineserver" || status=$?
echo "build-windows: MSI test took $(elapsed "$start")"

repro_status=0
wait "$repro_pid" || repro_status=$?
repro_pid=
cat "$repro/log"
[ "$repro_status" = 0 ] || status=1
exit "$status"
