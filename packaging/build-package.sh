#!/bin/sh
# Builds the Debian package: a Release build of the game alone, configured
# for the prefix /usr with the distribution's hardening flags, packed by
# CPack. Usage: build-package.sh BUILD_FOLDER [JOBS]; the .deb is left in
# BUILD_FOLDER and its path printed last.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: build-package.sh BUILD_FOLDER [JOBS]}
jobs=${2:-2}

# The flags Debian builds its own packages with (stack protector, fortified
# functions, read-only relocations, immediate binding).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS

[ -f "$build/CMakeCache.txt" ] ||
  cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DMOSSGLEN_WARNINGS_AS_ERRORS=ON -DMOSSGLEN_TESTS=OFF -DMOSSGLEN_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/mossglen_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/mossglen_*.deb
