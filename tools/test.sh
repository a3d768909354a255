#!/usr/bin/env bash
# Checks the formatting of the C++ files, builds the suite and runs every test: the unit,
# program, terminal and system tests; the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer; a short run of each fuzzer; the Windows build with its tests
# under wine; and the packages, unpacked and run. A run must leave /dev/shm as it found it.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/need-packages.sh

need_packages clang-format:clang-format git:git
need_test_packages
jobs=${ROSTERPREP_JOBS:-$(nproc)} # ROSTERPREP_JOBS: fewer jobs on a shared machine
# Every build configured from here treats a warning as an error.
export ROSTERPREP_WERROR=ON

echo "== formatting (clang-format)"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

shm_before=$(mktemp)
ls -A /dev/shm | LC_ALL=C sort >"$shm_before"
# Names that /dev/shm holds now and did not hold at the start.
check_shm() {
  local added
  added=$(ls -A /dev/shm | LC_ALL=C sort | LC_ALL=C comm -13 "$shm_before" - | tr '\n' ' ')
  rm -f "$shm_before"
  if [ -n "$added" ]; then
    echo "error: the tests left new files in /dev/shm: $added" >&2
    return 1
  fi
}

echo "== build and test (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== the same under the sanitizers (build-asan/)"
tools/sanitize.sh

echo "== fuzzing, a few seconds a target (build-fuzz/)"
tools/fuzz.sh

echo "== Windows build and its tests under wine (build-windows/)"
tools/windows-test.sh

echo "== the packages: Debian, .tar.gz and the Windows zip, unpacked and run"
tools/package-test.sh build build-windows

echo "== /dev/shm as it was"
check_shm
echo "all test stages passed"
