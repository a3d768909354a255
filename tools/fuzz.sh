#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (and AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for a few seconds, or for the seconds given: `tools/fuzz.sh 600`.
# Each run starts from a fresh copy of fuzz/corpus/<target> in build-fuzz, so the seeds in the
# repository stay as they are. Fails on any crash, sanitizer report or broken invariant.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/need-packages.sh

seconds=${1:-5}
if ! [[ $seconds =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: tools/fuzz.sh [seconds per target]" >&2
  exit 2
fi

need_packages cmake:cmake clang++:clang

# libFuzzer's runtime is a library, not a command: it is there when a target links with it.
fuzzer_runtime_links() {
  mkdir -p build-fuzz
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >build-fuzz/runtime_check.cpp
  clang++ -fsanitize=fuzzer,address,undefined build-fuzz/runtime_check.cpp \
    -o build-fuzz/runtime_check >/dev/null 2>&1
}
if ! fuzzer_runtime_links; then
  install_packages libclang-rt-14-dev || exit 1
  fuzzer_runtime_links || {
    echo "error: clang++ cannot link libFuzzer even with libclang-rt-14-dev installed" >&2
    exit 1
  }
fi

targets=(rewrite_pass settings_line whole_numbers screen terminal_render fast_bytes)
jobs=${ROSTERPREP_JOBS:-$(nproc)} # ROSTERPREP_JOBS: fewer jobs on a shared machine
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

# Every library gets the coverage hooks and the sanitizers; -O1 -g without NDEBUG keeps the
# library's assertions on.
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
  -DROSTERPREP_FUZZ=ON -DROSTERPREP_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target "${targets[@]/#/fuzz_}"

# The targets write their files in a folder of their own under TMPDIR: on a memory-backed one
# when there is one (the output is synced to disk on every close), removed afterwards.
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm=$PWD/build-fuzz
scratch=$(mktemp -d "$shm/rosterprep-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  artifacts=build-fuzz/artifacts/$target
  log=build-fuzz/$target.log
  rm -rf "$corpus"
  mkdir -p "$corpus" "$artifacts"
  cp fuzz/corpus/"$target"/* "$corpus"/
  if build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts"/ "$corpus" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz $target: ${seconds}s, $runs inputs, no fault"
  else
    echo "fuzz $target: FAILED (log $log)"
    grep -E 'invariant broken|ERROR: |runtime error|SUMMARY|Test unit written' "$log" | head -20 || true
    echo "reproduce: build-fuzz/fuzz/fuzz_$target $artifacts/<file named above>"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing: all ${#targets[@]} targets ran ${seconds}s each without a fault"
