#!/usr/bin/env bash
# Builds Quenora's per-machine MSI with wixl (Debian's msitools) from a
# Windows build folder (scripts/build-windows.sh makes one):
# <build-dir>/quenora-<version>-x64.msi.
#
#   bash scripts/build-msi.sh [build-dir] [--output FILE] [--version X.Y.Z]
#
# build-dir defaults to build-win; the version is the build's CMake project
# version (--version gives the MSI another one: the upgrade tests build older
# and newer MSIs of the same program). The MSI installs a copy of
# quenora.exe that differs from the built one in the bundle-type marker
# only ("MSI" for "NSS", scripts/lib/bundle_marker.py), so `bundle_type`
# answers "msi"; the copy is kept beside the MSI as quenora-msi.exe.
# packaging/windows/quenora.wxs says what the MSI does.
#
# With a certificate (QUENORA_SIGN_PKCS12, see scripts/sign-windows.sh) the
# program copy is signed before it goes in, and the MSI itself after.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-win
output=
version=
while [ $# -gt 0 ]; do
  case "$1" in
    --output) output="$2"; shift 2 ;;
    --version) version="$2"; shift 2 ;;
    -h | --help)
      sed -n '2,17s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    -*)
      echo "build-msi: unknown option $1 (try --help)" >&2
      exit 2
      ;;
    *) build="$1"; shift ;;
  esac
done

if ! command -v wixl >/dev/null; then
  echo "build-msi: wixl not found; install the wixl package" >&2
  exit 1
fi
exe="$build/quenora.exe"
if [ ! -f "$exe" ] || [ ! -f "$build/CMakeCache.txt" ]; then
  echo "build-msi: no $exe; build it first (scripts/build-windows.sh)" >&2
  exit 1
fi
# Only the shipped program goes into an MSI, never a development build.
if grep -Eiq '^QUENORA_DEVELOPMENT:BOOL=(ON|1|TRUE|YES|Y)$' "$build/CMakeCache.txt" ||
  grep -aq 'QUENORA_DEV_URL' "$exe"; then
  echo "build-msi: $exe is a development build (QUENORA_DEVELOPMENT); build the shipped" \
    "program (scripts/build-windows.sh) instead" >&2
  exit 1
fi
version="${version:-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")}"
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "build-msi: no three-part version (found '$version')" >&2
  exit 1
fi
output="${output:-$build/quenora-$version-x64.msi}"
program="$(dirname "$output")/quenora-msi.exe"
mkdir -p "$(dirname "$output")"

python3 scripts/lib/bundle_marker.py "$exe" MSI "$program"
if [ -n "${QUENORA_SIGN_PKCS12:-}" ]; then
  # The marker was written after any signature the built program had.
  bash scripts/sign-windows.sh "$program"
fi

# The product code is one per version and the package code one per version
# and program: the same inputs make the same codes, so nothing random goes
# into the MSI.
codes="$(python3 - "$version" "$program" <<'EOF'
import hashlib, sys, uuid
space = uuid.UUID("78975097-EA97-498A-9F08-ED102B24F54C")  # the upgrade code
version, program = sys.argv[1], sys.argv[2]
digest = hashlib.sha256(open(program, "rb").read()).hexdigest()
print(str(uuid.uuid5(space, "product " + version)).upper(),
      str(uuid.uuid5(space, "package " + version + " " + digest)).upper())
EOF
)"
read -r product_code package_code <<<"$codes"

# wixl takes the files by paths relative to the current folder.
wixl -a x64 -o "$output.tmp" \
  -D "Version=$version" -D "ProductCode=$product_code" -D "PackageCode=$package_code" \
  -D "Exe=$(realpath --relative-to=. "$program")" -D "Icon=resources/icons/icon.ico" \
  packaging/windows/quenora.wxs
if [ -n "${QUENORA_SIGN_PKCS12:-}" ]; then
  bash scripts/sign-windows.sh "$output.tmp"
fi
mv -f "$output.tmp" "$output"
echo "build-msi: $output"
