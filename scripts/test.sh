#!/usr/bin/env bash
# Builds with warnings as errors under AddressSanitizer and UndefinedBehaviorSanitizer,
# fuzzes the JSON readers and the register XML reader for a bounded time and runs the whole
# test suite; then builds the tests of threaded code alone under ThreadSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DBROVIK_WERROR=ON -DBROVIK_SANITIZE=ON -DBROVIK_BENCH=ON
cmake --build build/test -j "$jobs"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DBROVIK_WERROR=ON -DBROVIK_SANITIZE=ON -DBROVIK_FUZZ=ON -DBROVIK_TESTS=OFF
cmake --build build/fuzz -j "$jobs" --target fuzzers
for fuzzer in build/fuzz/*_fuzz; do
  corpus=$(mktemp -d)
  cp fuzz/corpus/* "$corpus"/ 2>/dev/null || true
  "$fuzzer" -max_total_time="${FUZZ_SECONDS:-30}" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
done

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j "$jobs"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DBROVIK_WERROR=ON -DBROVIK_TSAN=ON
cmake --build build/tsan -j "$jobs" --target threaded_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan_desktop.supp \
  build/tsan/threaded_tests
