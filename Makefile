# The two set-up commands of the README, and a few developer targets.
#   make run   installs what is missing, builds and starts the application
#   make test  installs what is missing, builds and runs every test (also under sanitizers)
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
CMAKE_FLAGS ?=

.PHONY: run test check-layering check-format deps build build-asan build-tsan test-unit test-asan test-asan-app test-tsan fuzz bench clean

deps:
	@scripts/install-deps

# Includes only point down the order of layers.
check-layering: deps
	@scripts/check-layering

# Every C++ file matches .clang-format.
check-format: deps
	@scripts/check-format

# A unity build: a fresh build takes half the time. Rebuilding one file rebuilds its batch, so
# for many small rebuilds configure a folder without it (CMAKE_FLAGS=-DCMAKE_UNITY_BUILD=OFF).
$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_UNITY_BUILD=ON $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quorvale

UNIT_TESTS = ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 600
# make test runs the unit tests in the sanitizer build only (in both locales, as here): its
# optimised build leaves the test executables out, and its optimised tests leave out their
# tests (labelled after their executables) and the stand-ins ctest lists for executables that
# were not built. The optimised build runs the application's own checks: the self-check, the
# snapshot mode, the window on a display.
BUILD_CHECKED = cmake --build $(BUILD) -j $(JOBS) --target quorvale_optimised_checks
CHECKED_UNIT_TESTS = $(UNIT_TESTS) \
	  -LE '^(selfcheck|quorvale_core_tests|quorvale_app_tests|quorvale_devmodes_tests)$$' \
	  -E '_NOT_BUILT$$'

test-unit: build
	$(UNIT_TESTS)

# Every test, the application's and the developer modes' included, and the application they
# start, under AddressSanitizer, UBSan and the leak checker (which knows the prebuilt
# libraries' leaks from cmake/lsan-suppressions.txt), in one unity build that also holds the
# fuzzers. The self-check and the snapshot mode judge real-time playback, which the
# sanitizers' slowdown would fail, so they run in the optimised build only.
$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DQUORVALE_SANITIZE=ON \
	  -DQUORVALE_FUZZ=ON -DQUORVALE_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD=ON

# The fuzzers come first, so that they run while the rest is built.
BUILD_ASAN_FUZZERS = cmake --build $(ASAN_BUILD) -j $(JOBS) --target quorvale_fuzzers
BUILD_ASAN = cmake --build $(ASAN_BUILD) -j $(JOBS)
ASAN_TESTS = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure --timeout 900 -LE selfcheck \
	  -E '^quorvale\.snapshot_mode$$'

build-asan: deps $(ASAN_BUILD)/build.ninja
	$(BUILD_ASAN)

test-asan: build-asan
	$(ASAN_TESTS)

# The name the application's sanitizer run had while it was apart from make test.
test-asan-app: test-asan

# The tests where threads meet (caches, shared decodes, prefetching, concurrent rendering),
# under the thread checker; core/CMakeLists.txt names them.

$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DQUORVALE_SANITIZE_THREAD=ON \
	  -DQUORVALE_BUILD_APP=OFF -DQUORVALE_BUILD_BENCH=OFF -DCMAKE_UNITY_BUILD=ON

BUILD_TSAN_ON = cmake --build $(TSAN_BUILD) --target quorvale_core_tests -j
BUILD_TSAN = $(BUILD_TSAN_ON) $(JOBS)
# Beside the AddressSanitizer build, on a few jobs: it fills the cores that build leaves idle
# while a target waits for its precompiled header or its link.
BUILD_TSAN_BESIDE = $(BUILD_TSAN_ON) $$(( ($(JOBS) + 2) / 3 ))
RUN_TSAN_TESTS = ctest --test-dir $(TSAN_BUILD) --output-on-failure

build-tsan: deps $(TSAN_BUILD)/build.ninja
	$(BUILD_TSAN)

test-tsan: build-tsan
	$(RUN_TSAN_TESTS)

# make test keeps every core busy. The optimised build comes first, without the test
# executables whose tests only the sanitizers run. Its checks leave cores idle (the self-check
# entries run apart, after the others), so the sanitizer builds run beside them at the lowest
# priority, which leaves the checks the time they need. The fuzzers are built first in the
# AddressSanitizer build and start at normal priority, while the rest of that build and the
# thread checker's, on a few jobs beside it, take what they leave. Then the sanitizer tests
# run, side by side. Each part's output goes to a log of its own, printed when it ends.
test: check-layering check-format deps $(BUILD)/build.ninja $(ASAN_BUILD)/build.ninja $(TSAN_BUILD)/build.ninja
	$(BUILD_CHECKED)
	@{ nice -n 19 $(BUILD_ASAN_FUZZERS) || exit 1; \
	   scripts/run-fuzzers --built $(ASAN_BUILD) >$(ASAN_BUILD)/fuzzers.log 2>&1 & fuzz=$$!; \
	   nice -n 19 $(BUILD_TSAN_BESIDE) & tsan=$$!; nice -n 19 $(BUILD_ASAN); asan=$$?; \
	   wait $$tsan && test $$asan -eq 0; built=$$?; wait $$fuzz; fuzzed=$$?; \
	   test $$built -eq 0 || exit 1; test $$fuzzed -eq 0 || exit 2; } \
	  >$(ASAN_BUILD)/sanitizer-builds.log 2>&1 & sanitizers=$$!; \
	  $(CHECKED_UNIT_TESTS); unit=$$?; \
	  $(UNIT_TESTS) -L selfcheck; selfcheck=$$?; \
	  wait $$sanitizers; sanitized=$$?; cat $(ASAN_BUILD)/sanitizer-builds.log; \
	  test $$sanitized -ne 1 || exit 1; cat $(ASAN_BUILD)/fuzzers.log; \
	  $(RUN_TSAN_TESTS) >$(TSAN_BUILD)/tests.log 2>&1 & tsan=$$!; \
	  $(ASAN_TESTS); asan=$$?; \
	  wait $$tsan; tsanned=$$?; cat $(TSAN_BUILD)/tests.log; \
	  test $$unit -eq 0 && test $$selfcheck -eq 0 && test $$sanitized -eq 0 && test $$asan -eq 0 && \
	    test $$tsanned -eq 0

# The fuzzers alone, in a build of their own.
fuzz: deps
	scripts/run-fuzzers $(FUZZ_BUILD)

bench: build
	scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
