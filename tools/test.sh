#!/usr/bin/env bash
# Checks the formatting of the C++ files and that no include runs up against the order of
# common's groups, builds the suite and runs every test: the unit, program, terminal and system
# tests; the same again on the plain code paths alone (ROSTERPREP_PLAIN) and under
# AddressSanitizer and UndefinedBehaviorSanitizer; a short run of each fuzzer; the Windows
# build with its tests under wine; and the packages, unpacked and run.
# A run must leave /dev/shm as it found it.
set -euo pipefail
cd "$(dirname "$0")/.."

# The tests run in a mount namespace of their own with a private, empty tmpfs on /dev/shm:
# nothing they leave there reaches the machine, and nothing other processes keep there (such as
# libfaketime's files, named by process id) reaches the tests. Root makes the namespace itself;
# an ordinary user makes a user namespace in which it is root (unshare -rm) and, once the tmpfs
# is mounted, one more in which it is itself again, so that the tests see their own user.
private_shm_runs() {
  local mount_shm='mount -t tmpfs -o mode=1777 rosterprep-shm /dev/shm && exec "$@"'
  if [ "$(id -u)" -eq 0 ]; then
    unshare --mount --propagation private sh -c "$mount_shm" sh "$@"
  else
    unshare --user --map-root-user --mount --propagation private sh -c "$mount_shm" sh \
      unshare --user --map-user="$(id -u)" --map-group="$(id -g)" "$@"
  fi
}
if [ "${ROSTERPREP_PRIVATE_SHM:-}" != 1 ]; then
  if private_shm_runs true 2>/dev/null; then
    export ROSTERPREP_PRIVATE_SHM=1
    code=0
    private_shm_runs "$PWD/tools/test.sh" "$@" || code=$?
    exit "$code"
  fi
  echo "note: the tests share the machine's /dev/shm: no mount namespace of their own can be" \
    "made here (the system refuses \`unshare -m\` to root or \`unshare -rm\` to this user)." \
    "On a shared machine the check at the end fails when another process leaves a file there" \
    "during the run, and a frozen-clock test can fail when another process's stale libfaketime" \
    "file bears the process id its program gets." >&2
fi
. tools/need-packages.sh

need_packages clang-format:clang-format git:git
need_test_packages
jobs=${ROSTERPREP_JOBS:-$(nproc)} # ROSTERPREP_JOBS: fewer jobs on a shared machine
# Every build configured from here treats a warning as an error.
export ROSTERPREP_WERROR=ON

echo "== formatting (clang-format)"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

echo "== includes in the order of common's groups (tools/check-includes.sh)"
tools/check-includes.sh

shm_before=$(mktemp)
ls -A /dev/shm | LC_ALL=C sort >"$shm_before"
# Names that /dev/shm holds now and did not hold at the start.
check_shm() {
  local added
  added=$(ls -A /dev/shm | LC_ALL=C sort | LC_ALL=C comm -13 "$shm_before" - | tr '\n' ' ')
  rm -f "$shm_before"
  if [ -n "$added" ]; then
    echo "error: the tests left new files in${ROSTERPREP_PRIVATE_SHM:+ their own} /dev/shm: $added" >&2
    return 1
  fi
}

echo "== build and test (build/)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

echo "== the same on the plain code paths alone (build-plain/, ROSTERPREP_PLAIN=ON)"
cmake -S . -B build-plain -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=ON -DROSTERPREP_PLAIN=ON >/dev/null
cmake --build build-plain -j"$jobs"
ctest --test-dir build-plain --output-on-failure -j"$jobs"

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
