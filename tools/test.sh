#!/usr/bin/env bash
# Builds the suite and runs every test: the unit, program, terminal and system tests; the same
# again under AddressSanitizer and UndefinedBehaviorSanitizer; a short run of each fuzzer; and
# the Windows build with its tests under wine; and the packages, unpacked and run.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/need-packages.sh

need_packages cmake:cmake g++:g++ tmux:tmux faketime:faketime setpriv:util-linux strace:strace bats:bats
need_files /usr/lib/bats/bats-support/load.bash:bats-support \
  /usr/lib/bats/bats-assert/load.bash:bats-assert
jobs=$(nproc)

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
echo "all test stages passed"
