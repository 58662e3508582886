# Entry points for a fresh machine: `make run` and `make test`.
# `make build/run/test` (and CI): optimised, no debug information, unity
# batches; the cheapest clean build. `make debug` builds RelWithDebInfo (with
# -g, no unity batches, so an edit recompiles one file) in build-debug.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
UNITY ?= ON
UNITY_BATCH ?= 64
DEBUG_DIR ?= build-debug
ASAN_DIR  ?= build-asan
CLANG_DIR ?= build-clang
UNITY_CHECK_DIR ?= build-unity-check
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_COMPILERCHECK := content
# The cache looks a unit up by its source, flags and the headers the compiler
# listed last time (depend mode), so a miss costs no separate preprocessor run:
# about 20 CPU-s of a clean build.
export CCACHE_DEPEND := 1
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all deps asan-deps configure build run gui test bench debug test-asan asan-subset fuzz clang unity-check alone format clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DYXO_UNITY=$(UNITY) \
	  -DYXO_UNITY_BATCH=$(UNITY_BATCH) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@$(BUILD_DIR)/apps/yxo-sheets-cli/yxo-sheets-cli run --quiet --out $(BUILD_DIR)/budget.json --script examples/budget.jsonl
	@$(BUILD_DIR)/apps/yxo-sheets-cli/yxo-sheets-cli cat $(BUILD_DIR)/budget.json

# The desktop program; GUI_ARGS are passed on (files, --control PORT).
gui: build
	@$(BUILD_DIR)/apps/yxo-sheets/yxo-sheets $(GUI_ARGS)

# Builds the project and runs the whole suite, nothing else. CI then runs the
# short sanitized run of asan-subset below as a step of its own (.ci/run).
test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@$(BUILD_DIR)/bench/yxo_bench

debug: deps
	@cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYXO_UNITY=OFF >/dev/null
	@cmake --build $(DEBUG_DIR) -j $(JOBS)

# AddressSanitizer and UndefinedBehaviorSanitizer over the whole suite. -O1,
# line tables only and unity batches keep the build and the run short; the
# stacks still name file and line. The sanitized tree is built with clang and
# warnings as errors, so every CI run also compiles a good part of the tree
# with the second compiler.
ASAN_CONFIGURE = cmake -S . -B $(ASAN_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DYXO_SANITIZE=ON -DYXO_WERROR=ON \
	  -DYXO_UNITY=$(UNITY) -DYXO_UNITY_BATCH=$(UNITY_BATCH) -DYXO_BUILD_BENCH=OFF >/dev/null
# clang and its sanitizer runtime come with the fuzzers' packages.
asan-deps:
	@./scripts/install-deps.sh --fuzz
test-asan: asan-deps
	@$(ASAN_CONFIGURE)
	@cmake --build $(ASAN_DIR) -j $(JOBS)
	@cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS)

# The short sanitized run CI makes after `make test`: every fuzz corpus and
# once-failing input replayed, and the package layer's tests, in the same
# sanitized tree. Only what those two programs need is built (not the desktop
# program's library, nor the other test programs).
ASAN_SUBSET_TARGETS ?= fuzz_replay_tests package_tests
ASAN_SUBSET_TESTS ?= ^(fuzz_replay|package)\.
asan-subset: asan-deps
	@$(ASAN_CONFIGURE)
	@cmake --build $(ASAN_DIR) -j $(JOBS) --target $(ASAN_SUBSET_TARGETS)
	@cd $(ASAN_DIR) && ctest --output-on-failure -j $(JOBS) -R '$(ASAN_SUBSET_TESTS)'

fuzz:
	@./scripts/install-deps.sh --fuzz
	@JOBS=$(JOBS) ./fuzz/run_fuzzers.sh

# The whole project (libraries, programs, tests) built with Debian's clang,
# which the fuzz targets need, warnings as errors. UNITY=OFF compiles each
# file alone, as `make fuzz` and `make debug` do.
clang:
	@./scripts/install-deps.sh --fuzz
	@cmake -S . -B $(CLANG_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DYXO_UNITY=$(UNITY) -DYXO_WERROR=ON -DYXO_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(CLANG_DIR) -j $(JOBS)

# Each module's library compiled as a single unity batch, unoptimised: two
# files whose private names clash meet here whatever batch size and file
# order a later change brings, so no file needs keeping out of the batches.
MODULE_LIBS := $(patsubst src/%/CMakeLists.txt,yxo_%,$(wildcard src/*/CMakeLists.txt))
unity-check: deps
	@cmake -S . -B $(UNITY_CHECK_DIR) -G Ninja -DCMAKE_BUILD_TYPE= -DYXO_UNITY=ON \
	  -DYXO_UNITY_BATCH=100000 -DYXO_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(UNITY_CHECK_DIR) -j $(JOBS) --target $(MODULE_LIBS)

# Every source and header compiled on its own (-fsyntax-only) where its content is not yet
# recorded as checked, then the tree recorded in .ci/compiled-alone.txt.
alone: build
	@python3 scripts/compile_alone.py $(BUILD_DIR) --update --jobs $(JOBS)

format:
	@find src apps tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(DEBUG_DIR) $(ASAN_DIR) $(CLANG_DIR) $(UNITY_CHECK_DIR)
