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
TEST_PACKAGES := $(PLAY_PACKAGES) xvfb xauth emscripten openssl python3

.PHONY: play test build build-game build-san deps-play deps-test check-web format bench clean

play: deps-play build-game
	./$(BUILD)/escape-room

# The game alone, without the tests and benchmarks.
build-game:
	$(call configure,$(BUILD)) $(RELEASE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target escape-room

test: deps-test build build-san
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory check-web

# Release for playing and benchmarks; the sanitizer build keeps line tables
# only (-g1), enough for its reports to name files and lines.
build:
	$(call configure,$(BUILD)) $(RELEASE) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-san:
	$(call configure,$(BUILD_SAN)) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DESCAPE_SANITIZE=ON >/dev/null
	cmake --build $(BUILD_SAN) -j $(JOBS)

# The engine core must keep compiling for the web build (em++, clang with libc++).
check-web:
	JOBS=$(JOBS) sh tools/check-web.sh

deps-play:
	@sh tools/install-packages.sh $(PLAY_PACKAGES)

deps-test:
	@sh tools/install-packages.sh $(TEST_PACKAGES)

bench: build
	sh tools/run-benchmarks.sh $(BUILD)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD_SAN) build-web
