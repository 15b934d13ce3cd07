# The front door. `make play` plays the game, `make test` builds and runs the tests.
# Builds and tests use every core this process may run on (nproc honours taskset); more test jobs than
# cores only makes the long whole-level tests run into their timeouts.
JOBS ?= $(shell nproc)
export CCACHE_SLOPPINESS = pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: deps play test test-asan test-tsan bench build build-asan release fuzz clean screenshots web web-test

deps:
	@scripts/install-deps.sh

build: deps
	@[ -f build/dev/build.ninja ] || cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

build-asan: deps
	@[ -f build/asan/build.ninja ] || cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

release: deps
	@[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

# A window when a display exists; otherwise a headless run that prints its result.
play: build
	scripts/play.sh build/dev/stompville $(ARGS)

test: build
	ctest --preset dev -j $(JOBS)

# Only what the sanitizer suite runs (the suite_programs target), not the tools and benchmarks.
test-asan: deps
	@[ -f build/asan/build.ninja ] || cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS) --target suite_programs
	ctest --preset asan -j $(JOBS)

# The threaded parts (advert network, analytics writer, sound device, save writer) under ThreadSanitizer
# (clang, build/tsan): only their tests, named in the tsan test preset.
test-tsan: deps
	@[ -f build/tsan/build.ninja ] || cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS) --target platform_tests game_tests
	ctest --preset tsan -j $(JOBS)

# The docs' screenshots into docs/screenshots (SDL's offscreen driver when there is no display).
screenshots: build
	@if [ -z "$$DISPLAY" ]; then export SDL_VIDEODRIVER=offscreen; fi; build/dev/stompville_shots docs/screenshots

bench: release
	@for b in build/release/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

# libFuzzer targets (clang, tests/fuzz/): each runs FUZZ_SECONDS (default 30) from the shipped assets.
fuzz: deps
	@[ -f build/fuzz/build.ninja ] || cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	tests/fuzz/run.sh

# The browser build into build/web (Debian's emscripten; its libraries built once into build/web-deps),
# and its test in Debian's chromium, headless (scripts/web/web_test.mjs).
web:
	@scripts/install-deps.sh --web
	scripts/web/build.sh

web-test: web
	scripts/web/web_test.sh

clean:
	rm -rf build
