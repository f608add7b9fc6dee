# SPDX-License-Identifier: GPL-2.0-or-later
# A thin front for CMake. `make play` and `make test` are the whole set-up.
BUILD    ?= build
ASAN     ?= build-asan
PACKAGE  ?= build-deb
FUZZ     ?= build-fuzz
FUZZ_SECONDS ?= 60
WEB      ?= build-web
WEB_PORT ?= 8022
JOBS     ?= $(shell nproc)
PREFIX   ?= /usr/local
DESTDIR  ?=
CMAKE_FLAGS ?=
# Our own builds treat warnings as errors; a plain CMake build does not.
WERROR   := -DGARVOLK_WERROR=ON

.PHONY: all bootstrap configure build play test test-web test-asan install package fuzz fuzz-ci bench web web-serve format clean

all: build

bootstrap:
	@scripts/bootstrap

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(WERROR) $(CMAKE_FLAGS)

configure: bootstrap $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The game starts in its play folder, where its screens, sprites, title and chart live.
play: build
	cd $(BUILD)/play && ./garvolk.bin

# A test skipped is named with its reason after the summary, and then what
# the scheduler watch did for the end-to-end scripts, passing or not.
test: build
	scripts/run-tests $(BUILD) $(JOBS)
	@$(MAKE) --no-print-directory test-web

# The web edition in Debian's Chromium, where Emscripten is installed; with
# WEB_TESTS=required (as CI runs them) a missing tool fails instead.
WEB_TESTS ?= where-installed
test-web:
	@skip() { echo "web tests skipped: $$1"; [ "$(WEB_TESTS)" != required ]; }; \
	if ! command -v emcmake >/dev/null; then \
		skip "Emscripten (Debian: emscripten) is not installed"; \
	elif ! command -v chromium >/dev/null; then \
		skip "Chromium (Debian: chromium) is not installed"; \
	elif ! command -v node >/dev/null; then \
		skip "Node.js (Debian: nodejs) is not installed"; \
	else \
		$(MAKE) --no-print-directory web && tests/web/run $(WEB)/site $(BUILD) $(JOBS); \
	fi

# The game in a web page: a static folder, $(WEB)/site, built with Debian's
# Emscripten from the same sources, with the native build's screens and pictures.
# Debian's Emscripten finds its JavaScript modules only on Debian's NODE_PATH.
web: build
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB) -DCMAKE_BUILD_TYPE=Release \
		-DGARVOLK_PLAY_DATA=$(abspath $(BUILD))/play -DGARVOLK_NATIVE_TOOLS=$(abspath $(BUILD)) $(WERROR)
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB) -j $(JOBS)

# The site as a host should serve it: the compressed copies sent as they are.
web-serve: web
	scripts/web-serve --port $(WEB_PORT) $(WEB)/site

# What a waiting game costs, in a terminal, in a window and in a web page,
# beside a peer terminal game: one table of figures against their targets.
# Not a test.
# The web page's figures come in the same run where Emscripten is installed.
bench: build
	cmake --build $(BUILD) -j $(JOBS) --target bench_programs
	@if command -v emcmake >/dev/null; then $(MAKE) --no-print-directory web; fi
	python3 bench/run.py $(BUILD) --site $(WEB)/site --json $(BUILD)/bench.json

# The same suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: bootstrap
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DGARVOLK_SANITIZE=ON $(WERROR) $(CMAKE_FLAGS)
	cmake --build $(ASAN) -j $(JOBS)
	scripts/run-tests $(ASAN) $(JOBS)

# The game for players: `garvolk` in $(PREFIX)/bin, its data in
# $(PREFIX)/share/garvolk, the game program in $(PREFIX)/lib/garvolk.
install: build
	DESTDIR='$(DESTDIR)' cmake --install $(BUILD) --prefix '$(PREFIX)'

# The Debian package, in Debian's games layout, built as a packager builds it
# and then read back to check its files and control fields. It is built with
# Debian's own build flags, every hardening on (stack protector, fortified
# functions, read-only relocations bound at start), as a Debian build gets them.
package: BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: bootstrap
	cmake -S . -B $(PACKAGE) -DCMAKE_BUILD_TYPE=Release -DGARVOLK_LAYOUT=games \
		-DBUILD_TESTING=OFF $(WERROR) \
		-DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
		-DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)" $(CMAKE_FLAGS)
	cmake --build $(PACKAGE) -j $(JOBS)
	cd $(PACKAGE) && cpack -G DEB
	tests/install/package.sh $(PACKAGE)

# Every fuzz target for FUZZ_SECONDS each, built with clang's libFuzzer and the
# sanitizers in a folder of its own; CI gives each ten seconds.
fuzz: bootstrap
	cmake -S . -B $(FUZZ) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DGARVOLK_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ) -j $(JOBS) --target fuzz_targets
	tests/fuzz/run $(FUZZ) $(FUZZ_SECONDS)

fuzz-ci:
	$(MAKE) fuzz FUZZ_SECONDS=10

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN) $(PACKAGE) $(FUZZ) $(WEB)
