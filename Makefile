# A thin front for CMake. `make play` and `make test` are the whole set-up.
BUILD    ?= build
ASAN     ?= build-asan
JOBS     ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all bootstrap configure build play test test-asan bench format clean

all: build

bootstrap:
	@scripts/bootstrap

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

configure: bootstrap $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The game starts in its play folder, where its screens, sprites, title and chart live.
play: build
	cd $(BUILD)/play && ./garvolk.bin

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# What a waiting game costs, in a terminal and in a window, beside a peer
# terminal game: one table of figures against their targets. Not a test.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target bench_programs
	python3 bench/run.py $(BUILD) --json $(BUILD)/bench.json

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: bootstrap
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DGARVOLK_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN)
