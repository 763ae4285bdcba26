#!/bin/sh
# Installs the Debian packages the build and the tests need, when any is
# missing. Runs apt-get through sudo when not root. Safe to run again.
set -eu

# libpq-dev: the game keeps players' games in PostgreSQL with --store (the
# client library only: no server is needed to build or play).
packages="g++ cmake ninja-build pkg-config libncurses-dev libpq-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev tmux"
# The tests (make test asks for them) beyond the build's own packages:
# - the SSH host's tests run a private sshd and the ssh client;
# - the browser gateway runs on node and builds node-pty with node-gyp
#   (python3, make, the node headers); its tests drive chromium and pin the
#   game's clock with faketime so that two runs draw the same screens;
# - the database store's tests start a private PostgreSQL server.
if [ "${MOSSGLEN_TEST_DEPS:-}" = 1 ]; then
  packages="$packages openssh-server openssh-client postgresql"
  packages="$packages python3 make chromium faketime"
  command -v node >/dev/null 2>&1 || packages="$packages nodejs"
  command -v npm >/dev/null 2>&1 || packages="$packages npm"
  [ -f /usr/include/node/node.h ] || packages="$packages libnode-dev"
fi
# The benchmarks count the game's writes with strace and check a session
# with valgrind (make bench asks for them).
if [ "${MOSSGLEN_BENCH_DEPS:-}" = 1 ]; then
  packages="$packages strace valgrind"
fi
# The package test and make package build the .debs (dpkg-deb,
# dpkg-shlibdeps and file, which CPack uses to find the programs; node, npm,
# the node headers, python3 and make for the gateway's npm packages, built
# from the lock file) and check them with lintian, appstreamcli,
# desktop-file-validate and systemd-analyze.
if [ "${MOSSGLEN_PACKAGE_DEPS:-}" = 1 ]; then
  packages="$packages dpkg-dev file lintian appstream desktop-file-utils systemd python3 make"
  command -v node >/dev/null 2>&1 || packages="$packages nodejs"
  command -v npm >/dev/null 2>&1 || packages="$packages npm"
  [ -f /usr/include/node/node.h ] || packages="$packages libnode-dev"
fi
# clang builds the fuzz targets and the clang builds of CI.
if [ "${MOSSGLEN_FUZZ_DEPS:-}" = 1 ]; then
  packages="$packages clang libclang-rt-14-dev"
fi

missing=""
for package in $packages; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $package" ;;
  esac
done
# The gateway's npm packages, once node is there (the package build installs
# them again, offline, from the npm cache this fills); and, for root, the
# account the tests run their PostgreSQL server as (initdb refuses root).
web_deps() {
  [ "${MOSSGLEN_TEST_DEPS:-}" = 1 ] || [ "${MOSSGLEN_WEB_DEPS:-}" = 1 ] || [ "${MOSSGLEN_PACKAGE_DEPS:-}" = 1 ] || return 0
  sh "$(dirname "$0")/install-web-deps.sh"
}
test_account() {
  [ "${MOSSGLEN_TEST_DEPS:-}" = 1 ] && [ "$(id -u)" -eq 0 ] || return 0
  getent passwd mossglen-test >/dev/null && return 0
  echo "Adding the account mossglen-test, which the tests run their database server as"
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin mossglen-test
}
if [ -z "$missing" ]; then
  test_account
  web_deps
  exit 0
fi

echo "Installing build packages:$missing"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "These packages are missing and there is no sudo to install them:$missing" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt or dpkg at work (other builds on the machine) is waited for, up
# to ten minutes, rather than failed on.
lock_wait="-o DPkg::Lock::Timeout=600"
# shellcheck disable=SC2086
$sudo apt-get $lock_wait update -q
# Installing openssh-server or postgresql would start the machine's sshd or
# its database cluster where an init system runs one: a policy that forbids
# starting services keeps it stopped
# for the length of the install (an existing policy is left as it is).
policy=/usr/sbin/policy-rc.d
own_policy=""
case "$missing" in
  *openssh-server* | *postgresql*)
    if [ ! -e "$policy" ]; then
      printf '#!/bin/sh\n# Left by an interrupted install of the build packages: remove it.\nexit 101\n' | $sudo tee "$policy" >/dev/null
      $sudo chmod 0755 "$policy"
      own_policy=1
    fi
    ;;
esac
status=0
# shellcheck disable=SC2086
$sudo apt-get $lock_wait install -y -q --no-install-recommends $missing || status=$?
[ -n "$own_policy" ] && $sudo rm -f "$policy"
[ "$status" -eq 0 ] || exit "$status"
test_account
web_deps
