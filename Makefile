# The two commands of the README: `make play` and `make test`.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
PLAY_FOLDER ?= play
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: play test build configure deps bench clean

play: build
	@mkdir -p $(PLAY_FOLDER)
	@# A first start needs PSAV.DAT and TIME.DAT. Copy them only into a folder
	@# without a character, and never over a file already there.
	@[ -e $(PLAY_FOLDER)/PLAYER.DAT ] || for f in PSAV.DAT TIME.DAT; do [ -e $(PLAY_FOLDER)/$$f ] || cp data/$$f $(PLAY_FOLDER)/$$f; done
	cd $(PLAY_FOLDER) && "$(CURDIR)/$(BUILD)/mossglen"

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Every figure beside its reference; strace and valgrind watch the game.
bench: build
	@MOSSGLEN_BENCH_DEPS=1 sh scripts/install-deps.sh
	"$(CURDIR)/$(BUILD)/bench/run-benchmarks"

build: configure
	cmake --build $(BUILD) -j $(JOBS)

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

deps:
	@sh scripts/install-deps.sh

clean:
	rm -rf $(BUILD)
