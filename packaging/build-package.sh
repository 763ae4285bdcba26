#!/bin/sh
# Builds the Debian packages: a Release build of the game, configured for the
# prefix /usr with the distribution's hardening flags, and the browser
# gateway with its npm packages installed afresh from web/package-lock.json,
# offline (from the npm cache that scripts/install-web-deps.sh filled), packed
# by CPack into mossglen, mossglen-dbgsym (the game's debug symbols) and
# mossglen-web. Usage: build-package.sh BUILD_FOLDER [JOBS]; the packages are
# left in BUILD_FOLDER and their paths printed last, one a line.
#
# The same sources give the same bytes wherever and whenever they are built,
# with nothing set by the caller: every time stamp is the changelog's newest
# entry (SOURCE_DATE_EPOCH, unless the caller gives one), the source and
# build folders are mapped out of the compiled code, and the locale, time
# zone and umask are fixed.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: build-package.sh BUILD_FOLDER [JOBS]}
jobs=${2:-2}
mkdir -p "$build"
build=$(cd "$build" && pwd)

export LC_ALL=C.UTF-8 TZ=UTC
umask 022
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$source_dir/packaging/changelog" -S Timestamp)
fi
export SOURCE_DATE_EPOCH

# The flags Debian builds its own packages with (stack protector, fortified
# functions, read-only relocations, immediate binding, debug information
# for the debug package), then the build folder's and the source's paths
# mapped to fixed names (the last map given is tried first).
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=+all"
cd "$source_dir"
maps="-ffile-prefix-map=$source_dir=. -ffile-prefix-map=$build=build"
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $maps"
CFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS) $maps"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS CFLAGS LDFLAGS

# The gateway's npm packages (no development ones), as the lock file pins
# them; node-pty's addon is compiled here against the local node headers
# with the flags above, then stripped as Debian strips shared objects.
modules=$build/web-modules
wanted="$(sha256sum web/package-lock.json | cut -d ' ' -f 1) node $(node --version) $CXXFLAGS $LDFLAGS"
if [ ! -f "$modules/.installed-from" ] || [ "$(cat "$modules/.installed-from")" != "$wanted" ]; then
  rm -rf "$modules"
  mkdir -p "$modules"
  cp web/package.json web/package-lock.json "$modules/"
  (cd "$modules" && npm_config_nodedir=/usr npm_config_build_from_source=true \
    npm ci --offline --omit=dev --no-audit --no-fund >npm.log 2>&1) || {
    cat "$modules/npm.log" >&2
    echo "build-package.sh: npm ci --offline failed; sh scripts/install-web-deps.sh fills the npm cache" >&2
    exit 1
  }
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$modules/node_modules/node-pty/build/Release/pty.node"
  printf '%s\n' "$wanted" >"$modules/.installed-from"
fi

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DMOSSGLEN_WEB_MODULES="$modules/node_modules" \
  -DMOSSGLEN_WARNINGS_AS_ERRORS=ON -DMOSSGLEN_TESTS=OFF -DMOSSGLEN_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/mossglen_*.deb "$build"/mossglen-dbgsym_*.deb "$build"/mossglen-web_*.deb
