#!/usr/bin/env bash
# Builds Quenora's Windows installer with NSIS from a Windows build folder
# (scripts/build-windows.sh makes one): <build-dir>/quenora-<version>-setup.exe,
# the version being the build's CMake project version.
#
#   bash scripts/build-installer.sh [build-dir] [--output FILE]
#                                   [--test-bootstrapper FILE | --test-bootstrapper-url URL]
#
# build-dir defaults to build-win. The --test-* options are for the installer
# tests only: the installer then carries FILE and runs it instead of
# downloading the WebView2 Runtime's installer, or downloads from URL.
#
# QUENORA_WEBVIEW2_LOADER names Microsoft's WebView2Loader.dll (x64) for the
# installer to put beside quenora.exe; nothing is downloaded for it.
#
# With a certificate (QUENORA_SIGN_PKCS12, see scripts/sign-windows.sh) the
# installer and the uninstaller it writes are signed, and quenora.exe must be
# signed already (scripts/build-windows.sh signs it): nothing unsigned ships.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-win
output=
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --output) output="$2"; shift 2 ;;
    --test-bootstrapper) extra+=("-DQUENORA_TEST_BOOTSTRAPPER=$(realpath "$2")"); shift 2 ;;
    --test-bootstrapper-url) extra+=("-DQUENORA_TEST_BOOTSTRAPPER_URL=$2"); shift 2 ;;
    -h | --help)
      sed -n '2,10s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    -*)
      echo "build-installer: unknown option $1 (try --help)" >&2
      exit 2
      ;;
    *) build="$1"; shift ;;
  esac
done

if ! command -v makensis >/dev/null; then
  echo "build-installer: makensis not found; install the nsis package" >&2
  exit 1
fi
exe="$build/quenora.exe"
if [ ! -f "$exe" ] || [ ! -f "$build/CMakeCache.txt" ]; then
  echo "build-installer: no $exe; build it first (scripts/build-windows.sh)" >&2
  exit 1
fi
# Only the shipped program goes into an installer, never a development build
# (QUENORA_DEVELOPMENT): neither by the build folder's settings nor by what the
# program file holds.
if grep -Eiq '^QUENORA_DEVELOPMENT:BOOL=(ON|1|TRUE|YES|Y)$' "$build/CMakeCache.txt" ||
  grep -aq 'QUENORA_DEV_URL' "$exe"; then
  echo "build-installer: $exe is a development build (QUENORA_DEVELOPMENT); build the" \
    "shipped program (scripts/build-windows.sh) instead" >&2
  exit 1
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "build-installer: no three-part project version in $build/CMakeCache.txt" \
    "(found '$version')" >&2
  exit 1
fi
output="${output:-$build/quenora-$version-setup.exe}"

if [ -n "${QUENORA_SIGN_PKCS12:-}" ]; then
  if ! command -v osslsigncode >/dev/null; then
    echo "build-installer: osslsigncode not found; install the osslsigncode package" >&2
    exit 1
  fi
  probe="$(mktemp -d)"
  if ! osslsigncode extract-signature -in "$exe" -out "$probe/signature" >/dev/null 2>&1; then
    rm -rf "$probe"
    echo "build-installer: $exe is not signed; sign it first (scripts/sign-windows.sh)" >&2
    exit 1
  fi
  rm -rf "$probe"
  # makensis signs the installer and the uninstaller as it writes them.
  extra+=("-DQUENORA_SIGN_SCRIPT=$(realpath scripts/sign-windows.sh)")
fi

if [ -n "${QUENORA_WEBVIEW2_LOADER:-}" ]; then
  if [ ! -f "$QUENORA_WEBVIEW2_LOADER" ] || [ "$(head -c 2 "$QUENORA_WEBVIEW2_LOADER")" != "MZ" ]; then
    echo "build-installer: QUENORA_WEBVIEW2_LOADER=$QUENORA_WEBVIEW2_LOADER is no Windows library" >&2
    exit 1
  fi
  extra+=("-DQUENORA_WEBVIEW2_LOADER=$(realpath "$QUENORA_WEBVIEW2_LOADER")")
fi

# makensis reads paths relative to the script's folder: hand it absolute ones.
makensis -V2 -NOCD \
  "-DQUENORA_VERSION=$version" \
  "-DQUENORA_EXE=$(realpath "$exe")" \
  "-DQUENORA_ICON=$(realpath resources/icons/icon.ico)" \
  "-DQUENORA_OUTFILE=$(realpath -m "$output")" \
  "${extra[@]}" \
  packaging/windows/quenora.nsi
echo "build-installer: $output"
