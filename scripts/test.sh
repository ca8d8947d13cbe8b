#!/usr/bin/env bash
# Builds with warnings as errors under AddressSanitizer and UndefinedBehaviorSanitizer,
# fuzzes the JSON readers, the register XML reader and the photo decoders for a bounded time
# and runs the whole test suite; then builds the tests of threaded code alone under
# ThreadSanitizer and runs them. Each stage ends with its wall time, so that a run's log
# shows where its time went.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

stage_start=$SECONDS
stage_done() {
  echo "== $1: $((SECONDS - stage_start)) s (total $SECONDS s)"
  stage_start=$SECONDS
}

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DBROVIK_WERROR=ON -DBROVIK_SANITIZE=ON -DBROVIK_BENCH=ON
stage_done "configure test"
cmake --build build/test -j "$jobs"
stage_done "build test"

CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DBROVIK_WERROR=ON -DBROVIK_SANITIZE=ON -DBROVIK_FUZZ=ON -DBROVIK_TESTS=OFF
stage_done "configure fuzz"
cmake --build build/fuzz -j "$jobs" --target fuzzers
stage_done "build fuzz"

# A fuzzer keeps one processor busy: they run side by side, one per processor, each for the
# same time as alone. Each one's last lines are shown when it ends; a crash fails the run.
fuzz_logs=$(mktemp -d)
fuzz_one() {
  local fuzzer=$1 corpus
  corpus=$(mktemp -d)
  cp fuzz/corpus/* "$corpus"/ 2>/dev/null || true
  local status=0
  "$fuzzer" -max_total_time="${FUZZ_SECONDS:-30}" -rss_limit_mb=2048 -max_len=65536 -print_final_stats=0 "$corpus" \
    >"$fuzz_logs/$(basename "$fuzzer").log" 2>&1 || status=$?
  rm -rf "$corpus"
  return "$status"
}
fuzz_pids=()
fuzz_names=()
for fuzzer in build/fuzz/*_fuzz; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$fuzzer" &
  fuzz_pids+=("$!")
  fuzz_names+=("$(basename "$fuzzer")")
done
fuzz_failed=0
for i in "${!fuzz_pids[@]}"; do
  status=0
  wait "${fuzz_pids[$i]}" || status=$?
  echo "${fuzz_names[$i]}:"
  if [ "$status" -eq 0 ]; then
    tail -n 3 "$fuzz_logs/${fuzz_names[$i]}.log"
  else
    tail -n 60 "$fuzz_logs/${fuzz_names[$i]}.log"
    fuzz_failed=1
  fi
done
rm -rf "$fuzz_logs"
[ "$fuzz_failed" -eq 0 ]
stage_done "fuzz"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test --output-on-failure -j "$jobs"
stage_done "ctest"

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DBROVIK_WERROR=ON -DBROVIK_TSAN=ON
stage_done "configure tsan"
cmake --build build/tsan -j "$jobs" --target threaded_tests
stage_done "build tsan"
# The program's tests split into one shard per processor, run side by side (gtest's own
# sharding: every test runs once, in one of them); each shard's output is shown when it ends.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan_desktop.supp
shard_logs=$(mktemp -d)
shard_pids=()
for ((shard = 0; shard < jobs; shard++)); do
  GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard build/tsan/threaded_tests >"$shard_logs/$shard.log" 2>&1 &
  shard_pids+=("$!")
done
shards_failed=0
for shard in "${!shard_pids[@]}"; do
  wait "${shard_pids[$shard]}" || shards_failed=1
  echo "threaded_tests, shard $((shard + 1)) of $jobs:"
  cat "$shard_logs/$shard.log"
done
rm -rf "$shard_logs"
[ "$shards_failed" -eq 0 ]
stage_done "threaded tests"
