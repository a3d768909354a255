#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan and
# runs every test there. Any sanitizer report stops the faulty test, so ctest fails with it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/need-packages.sh

need_test_packages
jobs=${ROSTERPREP_JOBS:-$(nproc)} # ROSTERPREP_JOBS: fewer jobs on a shared machine
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-asan -j"$jobs"

# Leaks count as faults too; a report names its file and line. The frozen-clock tests preload
# libfaketime ahead of the sanitizer runtime, which only takes over the clock functions.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:verify_asan_link_order=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
ctest --test-dir build-asan --output-on-failure -j"$jobs"
