# The commands of the README: `make play`, `make test` and `make package`.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
PLAY_FOLDER ?= play
PACKAGE_BUILD ?= build-package
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# The project's own builds stop on any compiler warning, and need libpq
# (the players' games in PostgreSQL).
OWN_FLAGS = -DMOSSGLEN_WARNINGS_AS_ERRORS=ON -DMOSSGLEN_REQUIRE_DATABASE=ON

.PHONY: play test build configure deps bench package clean

# Only the game itself: the tests and benchmarks are left for `make test`.
play: configure
	cmake --build $(BUILD) -j $(JOBS) --target mossglen
	@mkdir -p $(PLAY_FOLDER)
	@# A first start needs PSAV.DAT and TIME.DAT. Copy them only into a folder
	@# without a character, and never over a file already there.
	@[ -e $(PLAY_FOLDER)/PLAYER.DAT ] || for f in PSAV.DAT TIME.DAT; do [ -e $(PLAY_FOLDER)/$$f ] || cp data/$$f $(PLAY_FOLDER)/$$f; done
	cd $(PLAY_FOLDER) && "$(CURDIR)/$(BUILD)/mossglen"

# The package test among the tests needs dpkg-dev and lintian; the SSH host's
# and the browser gateway's tests need sshd, node, chromium and npm packages.
test: export MOSSGLEN_PACKAGE_DEPS = 1
test: export MOSSGLEN_TEST_DEPS = 1
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Every figure beside its reference; strace and valgrind watch the game.
bench: build
	@MOSSGLEN_BENCH_DEPS=1 sh scripts/install-deps.sh
	"$(CURDIR)/$(BUILD)/bench/run-benchmarks"

# The Debian packages (mossglen, mossglen-web, mossglen-dbgsym), from a
# Release build of its own in $(PACKAGE_BUILD).
package: export MOSSGLEN_PACKAGE_DEPS = 1
package: deps
	sh packaging/build-package.sh $(PACKAGE_BUILD) $(JOBS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A build folder made before the newest of these flags is configured again.
configure: deps
	@grep -qs '^MOSSGLEN_REQUIRE_DATABASE:BOOL=ON$$' $(BUILD)/CMakeCache.txt || \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(OWN_FLAGS) $(CMAKE_FLAGS)

deps:
	@sh scripts/install-deps.sh

clean:
	rm -rf $(BUILD) $(PACKAGE_BUILD)
