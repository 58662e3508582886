#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a while over its checked-in
# corpus. New inputs go to the build folder, never into fuzz/corpus; an input
# that breaks an invariant or crashes is left in the build folder's
# artifacts for fuzz/crashes/<target>/.
#
# Usage: fuzz/run_fuzzers.sh [target...]   (default: every fuzz/*_fuzz.cpp)
# Environment: FUZZ_TIME seconds per target (60), FUZZ_BUILD_DIR (build-fuzz),
# FUZZ_SOURCE_DIR (the checkout), JOBS (build jobs), FUZZ_SKIP_BUILD=1 to run
# what is built (for several runs side by side).
set -euo pipefail
cd "$(dirname "$0")/.."

SRC=${FUZZ_SOURCE_DIR:-.}
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
TIME=${FUZZ_TIME:-60}
JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}
FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

if [ "${FUZZ_SKIP_BUILD:-0}" != 1 ]; then
  if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is needed (Debian: clang and libclang-rt-dev)" >&2
    exit 2
  fi
  cmake -S "$SRC" -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DCMAKE_CXX_FLAGS="$FLAGS" -DYXO_FUZZ=ON -DYXO_BUILD_BENCH=OFF >/dev/null
  cmake --build "$BUILD" -j "$JOBS" --target yxo_fuzz_targets
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/*_fuzz.cpp; do
    name=$(basename "$f" _fuzz.cpp)
    targets+=("$name")
  done
fi

failed=()
for t in "${targets[@]}"; do
  work="$BUILD/fuzz-work/$t"
  mkdir -p "$work/corpus" "$work/artifacts"
  args=(-max_total_time="$TIME" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$work/artifacts/")
  if [ -f "fuzz/dict/$t.dict" ]; then args+=(-dict="fuzz/dict/$t.dict"); fi
  echo "fuzz: $t for ${TIME}s"
  if "$BUILD/fuzz/${t}_fuzz" "${args[@]}" "$work/corpus" "fuzz/corpus/$t" >"$work/log" 2>&1; then
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$work/log" | tr '\n' ' '
    echo
  else
    failed+=("$t")
    tail -n 40 "$work/log"
    echo "fuzz: $t FAILED; log $work/log, inputs in $work/artifacts/" >&2
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: failing targets: ${failed[*]}" >&2
  exit 1
fi
