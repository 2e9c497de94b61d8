#!/usr/bin/env bash
# Builds the Debian package of the GTK program, quenora_<version>_<arch>.deb:
#
#   /usr/bin/quenora                                  the program ("DEB" marker)
#   /usr/lib/<triplet>/quenora/quenora-webext.so      its web-process extension
#   /usr/share/applications/quenora.desktop           the menu entry
#   /usr/share/icons/hicolor/<n>x<n>/apps/quenora.png the icons
#   /usr/share/man/man1/quenora.1.gz                  its manual page
#   /usr/share/doc/quenora/{copyright,changelog.gz}
#
#   bash scripts/build-deb.sh [--build-dir DIR] [--output FILE]
#
# Without --build-dir it configures and builds the shipped program in
# build-deb/ (Release, the product's origin, no tests, objects that name no
# folder: QUENORA_REPRODUCIBLE). --build-dir packages
# the program of an existing GTK build folder instead (the package test
# packages the test build, whose loopback origin is compiled in); a
# development build (QUENORA_DEVELOPMENT) is refused either way. The package
# goes to FILE, by default quenora_<version>_<arch>.deb in the build folder.
#
# The dependencies come from the libraries the program and its extension
# link (dpkg-shlibdeps). The program in the package is the built one,
# stripped, with the "DEB" bundle-type marker written in
# (scripts/lib/bundle_marker.py), so `bundle_type` answers "deb". File times
# are SOURCE_DATE_EPOCH (by default the last commit's time), so two builds of
# the same commit make the same package.
set -euo pipefail
cd "$(dirname "$0")/.."

build=
output=
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build="$2"; shift 2 ;;
    --output) output="$2"; shift 2 ;;
    -h | --help)
      sed -n '2,26s/^# \{0,1\}//p' "$0"
      exit 0
      ;;
    *)
      echo "build-deb: unknown argument $1 (try --help)" >&2
      exit 2
      ;;
  esac
done

for tool in dpkg-deb dpkg-shlibdeps dpkg-architecture strip python3 gzip; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-deb: $tool not found; install dpkg-dev, binutils and python3 (scripts/setup.sh)" >&2
    exit 1
  fi
done

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git log -1 --format=%ct 2>/dev/null || echo 0)"
fi
export SOURCE_DATE_EPOCH

if [ -z "$build" ]; then
  build=build-deb
  source scripts/lib/build.sh
  quenora_reset_if_other_generator "$build"
  cmake -S . -B "$build" "${quenora_configure_args[@]}" -DQUENORA_HOST=gtk \
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" -DQUENORA_BENCHMARKS=OFF -DBUILD_TESTING=OFF \
    -DQUENORA_DEVELOPMENT=OFF -DQUENORA_REPRODUCIBLE=ON >/dev/null
  cmake --build "$build" --target quenora quenora-webext
fi

if [ ! -f "$build/CMakeCache.txt" ] || [ ! -x "$build/quenora" ]; then
  echo "build-deb: no GTK program in $build; build quenora and quenora-webext first" >&2
  exit 1
fi
if ! grep -q '^QUENORA_HOST:STRING=gtk$' "$build/CMakeCache.txt" &&
  ! grep -q '^QUENORA_GTK_PROBE_FOUND:INTERNAL=1$' "$build/CMakeCache.txt"; then
  echo "build-deb: $build is not a GTK build" >&2
  exit 1
fi
if grep -Eiq '^QUENORA_DEVELOPMENT:BOOL=(ON|1|TRUE|YES|Y)$' "$build/CMakeCache.txt" ||
  grep -aq 'QUENORA_DEV_URL' "$build/quenora"; then
  echo "build-deb: $build/quenora is a development build (QUENORA_DEVELOPMENT); package" \
    "the shipped program instead" >&2
  exit 1
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "build-deb: no three-part project version in $build/CMakeCache.txt (found '$version')" >&2
  exit 1
fi
arch="$(dpkg-architecture -qDEB_HOST_ARCH)"
output="${output:-$build/quenora_${version}_${arch}.deb}"

work="$(mktemp -d "${TMPDIR:-/tmp}/quenora-deb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
root="$work/root"
umask 022

# The installed layout is the build's own (packaging/linux/install.cmake).
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
program="$root/usr/bin/quenora"
extension="$(find "$root/usr/lib" -name quenora-webext.so)"
if [ ! -f "$program" ] || [ -z "$extension" ]; then
  echo "build-deb: the install of $build lacks the program or its extension" >&2
  exit 1
fi
# As Debian strips: the symbols and the compiler's notes go, the code stays.
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$program"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$extension"
python3 scripts/lib/bundle_marker.py "$program" DEB "$program"
chmod 0755 "$program"
chmod 0644 "$extension"

man="$root/usr/share/man/man1"
mkdir -p "$man"
gzip -9nc packaging/linux/quenora.1 >"$man/quenora.1.gz"
doc="$root/usr/share/doc/quenora"
mkdir -p "$doc"
cp packaging/linux/copyright "$doc/copyright"
date_text="$(LC_ALL=C date -u -d "@$SOURCE_DATE_EPOCH" '+%a, %d %b %Y %H:%M:%S +0000')"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$date_text/" packaging/linux/changelog.in |
  gzip -9nc >"$doc/changelog.gz"

# Dependencies from the shared libraries both files link. dpkg-shlibdeps
# reads the package's name from debian/control.
mkdir -p "$work/debian"
printf 'Source: quenora\n\nPackage: quenora\nArchitecture: any\n' >"$work/debian/control"
depends="$(cd "$work" && dpkg-shlibdeps -O -xquenora "${program#"$work"/}" "${extension#"$work"/}" 2>"$work/shlibdeps.log" |
  sed -n 's/^shlibs:Depends=//p')" || {
  cat "$work/shlibdeps.log" >&2
  echo "build-deb: dpkg-shlibdeps failed" >&2
  exit 1
}
if [ -z "$depends" ]; then
  cat "$work/shlibdeps.log" >&2
  echo "build-deb: dpkg-shlibdeps found no dependencies" >&2
  exit 1
fi

mkdir -p "$root/DEBIAN"
installed_size="$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@DEPENDS@/$depends/" \
  -e "s/@SIZE@/$installed_size/" packaging/linux/control.in >"$root/DEBIAN/control"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"

# Same bytes from the same commit: every file's time is the commit's, and
# dpkg-deb orders the members and clamps their times by SOURCE_DATE_EPOCH.
find "$root" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
mkdir -p "$(dirname "$output")"
dpkg-deb --root-owner-group -Zxz --build "$root" "$output.tmp" >/dev/null
mv -f "$output.tmp" "$output"
echo "build-deb: $output"
