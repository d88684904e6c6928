# The two commands: `make play` plays the game, `make test` runs every test.
# Both install the Debian packages they need when they are missing.

BUILD      ?= build
BUILD_SAN  ?= build-san
JOBS       ?= $(shell nproc)
# Ninja when it is there (looked up when a recipe runs, after the packages
# are installed); a build folder keeps the generator it was made with.
GENERATOR   = $(shell command -v ninja >/dev/null 2>&1 && echo -G Ninja)
RELEASE     = -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
configure   = cmake -S . -B $(1) $(if $(wildcard $(1)/CMakeCache.txt),,$(GENERATOR))

PLAY_PACKAGES := cmake ninja-build g++ pkg-config nlohmann-json3-dev libgtest-dev libgmock-dev \
                 libbenchmark-dev libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev \
                 fonts-dejavu-core xdg-utils \
                 libcurl4-openssl-dev libpng-dev
TEST_PACKAGES := $(PLAY_PACKAGES) xvfb xauth emscripten chromium openssl python3 vorbis-tools
FUZZ_PACKAGES := $(PLAY_PACKAGES) clang libclang-rt-14-dev

.PHONY: fuzz soak play test build build-game build-san deps-play deps-test web serve-web test-web format bench clean

play: deps-play build-game
	./$(BUILD)/escape-room

# The game alone, without the tests and benchmarks.
build-game:
	$(call configure,$(BUILD)) $(RELEASE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target escape-room

test: deps-test build build-san
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory test-web

# Release for playing and benchmarks. The sanitizer build keeps line tables
# only (-g1), enough for its reports to name files and lines, and is
# optimised lightly (-O1), as the sanitizers' own guides advise: unoptimised,
# the checker and hint tests run some 30 times slower than in the release
# build and the suite takes four times the processor time, for a build only
# a sixth faster (docs/performance.md).
build:
	$(call configure,$(BUILD)) $(RELEASE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-san:
	$(call configure,$(BUILD_SAN)) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" -DESCAPE_SANITIZE=ON >/dev/null
	cmake --build $(BUILD_SAN) -j $(JOBS)

# The web build: the game compiled with Debian's emscripten in
# build-web-tree/, and in build-web/ only the files a host serves (the page,
# the program, the data, each with its .br and .gz). `make serve-web` serves
# that folder as a host would (tools/serve_web.py), on this machine only.
web:
	JOBS=$(JOBS) sh tools/build-web.sh

serve-web: web
	@echo "Open http://127.0.0.1:8080/ (Ctrl-C stops the server)"
	python3 tools/serve_web.py build-web --port 8080

# The web build played in Debian's Chromium through Playwright.
test-web: web
	@command -v npm >/dev/null 2>&1 || sh tools/install-packages.sh nodejs npm
	cd tests/web && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund; }
	node tests/web/run.mjs build-web $(BUILD)/escape-room

deps-play:
	@sh tools/install-packages.sh $(PLAY_PACKAGES)

deps-test:
	@sh tools/install-packages.sh $(TEST_PACKAGES)

# Fuzzes every reader of outside input for FUZZ_SECONDS each (tests/fuzz/),
# FUZZ_JOBS of them side by side.
fuzz:
	@sh tools/install-packages.sh $(FUZZ_PACKAGES)
	FUZZ_SECONDS=$(or $(FUZZ_SECONDS),180) FUZZ_JOBS=$(or $(FUZZ_JOBS),1) JOBS=$(JOBS) sh tools/fuzz.sh

# The long reliability runs: a million frames of the random player on every
# platform setting, a thousand runs killed at random moments (tools/soak.sh).
soak: build
	JOBS=$(JOBS) sh tools/soak.sh $(BUILD)

# Every benchmark program, then the walkthrough played in a window at 720p
# and 1080p with its frame figures and resident size (tools/bench-window.sh).
bench: build
	sh tools/run-benchmarks.sh $(BUILD)
	sh tools/bench-window.sh $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h' '*.cc')

clean:
	rm -rf $(BUILD) $(BUILD_SAN) build-web build-web-tree tests/web/node_modules
