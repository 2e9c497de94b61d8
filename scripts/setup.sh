#!/usr/bin/env bash
# Installs, as root and only when missing, every Debian package that building,
# running and testing Quenora needs: the Linux builds and the cross build of
# the Windows program with its tests under Wine, so that nothing a later step
# needs is missing when an earlier one configures (scripts/build-windows.sh
# checks its own list too, for use on its own). Safe to run again: it does
# nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git ca-certificates
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libgl1-mesa-dri xvfb xauth openbox x11-apps imagemagick xdotool wmctrl
  # The real-engine tests' own desktop program (Xlib) and window properties.
  libx11-dev x11-utils
  nodejs python3 clang-format unicode-data
  # The page declarations (docs/quenora.d.ts) are type-checked with tsc; the
  # real-engine test of the page package bundles its page with esbuild.
  node-typescript esbuild
  # The second engine of the real-engine tests and of the Chromium host.
  chromium
  # The fuzz targets and the address + undefined-behaviour build: clang with
  # libFuzzer and its sanitizer runtimes.
  clang libclang-rt-14-dev
  # The Windows program: mingw-w64, its tests under Wine, the installer (NSIS)
  # and its signing test (osslsigncode with a throw-away openssl certificate).
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
  binutils-mingw-w64-x86-64 googletest nsis wine64 osslsigncode openssl
  # The packages: the Debian package's tools and its check (dpkg-dev, lintian),
  # the MSI's (wixl, with msitools to read one back).
  dpkg-dev lintian wixl msitools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm packs the page package (packages/quenora-api). It comes with Node.js
# where Node.js was installed from elsewhere than Debian; Debian has it in a
# package of its own, installed only when there is no npm at all (on top of
# such a Node.js it would clash with the npm that came with it).
if ! command -v npm >/dev/null; then missing+=(npm); fi

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages and not root; run as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run may hold the lock for a while: wait for it.
  apt-get -o DPkg::Lock::Timeout=300 update -qq
  apt-get -o DPkg::Lock::Timeout=300 install -y -qq --no-install-recommends "${missing[@]}"
fi
