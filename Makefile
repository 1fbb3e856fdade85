# The two set-up commands of the README, and a few developer targets.
#   make run   installs what is missing, builds and starts the application
#   make test  installs what is missing, builds and runs every test (also under sanitizers)
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
CMAKE_FLAGS ?=

.PHONY: run test check-layering check-format deps build build-asan build-tsan test-unit test-asan test-tsan fuzz bench clean

deps:
	@scripts/install-deps

# Includes only point down the order of layers.
check-layering: deps
	@scripts/check-layering

# Every C++ file matches .clang-format.
check-format: deps
	@scripts/check-format

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/quorvale

test-unit: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure --timeout 600

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVALE_SANITIZE=ON \
	  -DQUORVALE_FUZZ=ON -DQUORVALE_BUILD_APP=OFF -DQUORVALE_BUILD_BENCH=OFF

build-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target quorvale_core_tests quorvale_fuzzers

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure --timeout 900

# The tests where threads meet (caches, shared decodes, prefetching, concurrent rendering),
# under the thread checker.
TSAN_TESTS ?= ImageCache.*:CompositorCache.*:ImageLoaderTest.ManyThreads*:ImageLoaderTest.AFailedLoad*:FrameRendererTest.Concurrent*:TextRasterizer.Many*:FileAccessTest.Concurrent*:BoundedParallelFor.*:Prefetcher*:RenderedFrameSource*:NaturalOrder.SortsFromManyThreads*:BookmarkKey.Concurrent*:MovieFrameFeed*:ExportRenderChain*

$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DQUORVALE_SANITIZE_THREAD=ON \
	  -DQUORVALE_BUILD_APP=OFF -DQUORVALE_BUILD_BENCH=OFF

build-tsan: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target quorvale_core_tests

test-tsan: build-tsan
	TSAN_OPTIONS=halt_on_error=1 ./$(TSAN_BUILD)/core/quorvale_core_tests --gtest_filter='$(TSAN_TESTS)'

# The fuzzers (built with the sanitizer build) run on one core while the thread checker's build
# takes the others; their report follows the thread checker's.
test: check-layering check-format test-unit test-asan
	@scripts/run-fuzzers --configured $(ASAN_BUILD) >$(ASAN_BUILD)/fuzzers.log 2>&1 & fuzz=$$!; \
	  $(MAKE) --no-print-directory test-tsan; tsan=$$?; \
	  wait $$fuzz; fuzzed=$$?; cat $(ASAN_BUILD)/fuzzers.log; \
	  test $$tsan -eq 0 && test $$fuzzed -eq 0

# The fuzzers alone, in a build of their own.
fuzz: deps
	scripts/run-fuzzers $(FUZZ_BUILD)

bench: build
	scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
