#!/usr/bin/env bash
# Builds with warnings as errors under AddressSanitizer and UndefinedBehaviorSanitizer,
# fuzzes the JSON readers, the register XML reader and the photo decoders for a bounded time
# and runs the whole test suite; then builds the tests of threaded code alone under
# ThreadSanitizer and runs them. Each stage ends with its wall time, so that a run's log
# shows where its time went.
#
# The tests, and every benchmark once on its smallest case, run as a user whose home is a new
# empty folder and who has set no XDG folder: nothing of the workstation's may appear there (its
# data folders, a keyring), since a test or benchmark that writes there would write into a real
# user's own store or keyring.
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

empty_home=$(mktemp -d)
trap 'rm -rf "$empty_home"' EXIT
# A command run in that home, with every XDG variable unset.
in_empty_home() {
  local unset=() name
  for name in $(compgen -e); do
    case $name in XDG_*) unset+=(-u "$name") ;; esac
  done
  env "${unset[@]}" HOME="$empty_home" "$@"
}
# What the workstation would have written there, not yet named: each such file is named once,
# after the step that wrote it, and fails the run at its end.
home_named=""
home_dirty=0
expect_home_untouched() {
  local found
  found=$(cd "$empty_home" && find . \( -ipath '*brovik*' -o -path '*/keyrings/*' \) -type f | sort)
  found=$(comm -13 <(printf '%s\n' "$home_named" | sort) <(printf '%s\n' "$found") | sed '/^$/d')
  [ -z "$found" ] && return 0
  echo "$1 wrote into HOME ($empty_home), as into a user's own:"
  sed 's/^/  /' <<<"$found"
  home_named=$(printf '%s\n%s' "$home_named" "$found")
  home_dirty=1
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
in_empty_home ctest --test-dir build/test --output-on-failure -j "$jobs"
expect_home_untouched "the test suite"
stage_done "ctest"

# Every benchmark program once, on its smallest case (cases with a time or count of their own
# keep it); a program missing here fails the run, so that none is left unchecked. Those that
# draw start a display of their own; leaks are the tests' concern, not a benchmark's.
smallest_cases=(
  "json_bench BM_ReadProducts_ByteReader"
  "store_bench BM_Load_1_ReadRows"
  "photo_bench ScanFolder/5000"
  "font_atlas_bench BM_Atlas_WindowFaces"
  "catalog_import_bench BM_Import_4_ReplaceCatalog"
  "catalog_view_bench BM_Catalog_5_NothingChanged"
  "sale_screen_bench BM_Sale_3_FrameNothingChanged/0"
  "equipment_tab_bench BM_EquipmentTab_NothingChanged"
  "label_render_bench BM_ProcessStart"
  "label_dialog_bench BM_LabelFromDialog"
  "checkout_bench BM_ReceiptChildStart"
)
for source in bench/*_bench.cpp; do
  program=$(basename "$source" .cpp)
  printf '%s\n' "${smallest_cases[@]}" | grep -q "^$program " || { echo "$program has no smallest case in $0"; exit 1; }
done
bench_log=$(mktemp)
for entry in "${smallest_cases[@]}"; do
  read -r program case <<<"$entry"
  if ! in_empty_home env -u DISPLAY ASAN_OPTIONS=detect_leaks=0 "build/test/$program" \
      --benchmark_filter="^$case(/|\$)" --benchmark_min_time=0 >"$bench_log" 2>&1 ||
      grep -q "ERROR OCCURRED" "$bench_log"; then
    echo "$program failed on $case:"
    cat "$bench_log"
    exit 1
  fi
  expect_home_untouched "$program $case"
done
in_empty_home bench/window_idle.sh -s 1 -w 0 build/test/idle_window >"$bench_log" 2>&1 || { cat "$bench_log"; exit 1; }
expect_home_untouched "bench/window_idle.sh with idle_window"
rm -f "$bench_log"
stage_done "benchmarks once"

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
  GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard in_empty_home build/tsan/threaded_tests >"$shard_logs/$shard.log" 2>&1 &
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
expect_home_untouched "the threaded tests"
stage_done "threaded tests"
if [ "$home_dirty" -ne 0 ]; then
  echo "Tests or benchmarks wrote files of the workstation's into HOME (named above)."
  exit 1
fi
