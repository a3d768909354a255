#!/usr/bin/env bash
# The Windows programs: cross-builds them with mingw-w64 (preset "windows", folder
# build-windows), checks that they need no DLL beyond those of Windows, runs the unit tests
# under wine, runs the .EXE files beside the Linux programs on the same files and answers, and
# runs TUNEPICK in a Win32 console in tmux beside the Linux TUNEPICK on a terminal.
# Usage: tools/windows-test.sh [LINUX_BUILD]
# LINUX_BUILD (default build) holds the Linux programs to compare with; when they are not
# built there, they are built in build-win-linux.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/need-packages.sh

need_packages cmake:cmake x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64 wine:wine \
  /usr/lib/wine/wine64:wine64 tmux:tmux g++:g++ bats:bats
need_files /usr/src/googletest/CMakeLists.txt:googletest \
  /usr/lib/bats/bats-support/load.bash:bats-support /usr/lib/bats/bats-assert/load.bash:bats-assert
jobs=${ROSTERPREP_JOBS:-$(nproc)} # ROSTERPREP_JOBS: fewer jobs on a shared machine

linux_build=${1:-build}
if [ ! -x "$linux_build/tunepick/TUNEPICK" ] || [ ! -x "$linux_build/adjuster/adjuster" ] ||
  [ ! -x "$linux_build/evener/evener" ]; then
  linux_build=build-win-linux
  echo "Building the Linux programs in $linux_build ..."
  cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=OFF >/dev/null
  cmake --build "$linux_build" -j"$jobs" --target TUNEPICK adjuster evener >/dev/null
fi
# The read errors of the .EXE files come from the Linux build's fault shim, preloaded into wine.
shim=$linux_build/system_tests/libfault_shim.so
if [ ! -f "$shim" ]; then
  echo "Building the fault shim in $linux_build ..."
  mkdir -p "$(dirname "$shim")"
  g++ -std=c++20 -O2 -shared -fPIC -o "$shim" system_tests/fault_shim.cpp -ldl
fi

echo "Building the Windows programs in build-windows ..."
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"

# Static programs: nothing but Windows' own DLLs.
for program in tunepick/TUNEPICK.EXE adjuster/ADJUSTER.EXE evener/EVENER.EXE; do
  dlls=$(x86_64-w64-mingw32-objdump -p "build-windows/$program" | sed -n 's/^\s*DLL Name: //p' |
    tr '\n' ' ')
  echo "$program imports: $dlls"
  for dll in $dlls; do
    case ${dll,,} in
      kernel32.dll | user32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
      *)
        echo "error: $program needs $dll, which Windows does not bring" >&2
        exit 1
        ;;
    esac
  done
done

# One wine prefix in the build folder for every run; its server is ended at the end.
export WINEPREFIX=$PWD/build-windows/wine WINEDEBUG=-all WINEARCH=win64
trap 'timeout 30 wineserver -k >/dev/null 2>&1 || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the wine prefix $WINEPREFIX ..."
  tools/wine-run.sh "$WINEPREFIX" cmd /c exit >/dev/null 2>&1 || true
fi

echo "Running the unit tests under wine ..."
ctest --preset windows -j"$jobs"

echo "Comparing the Windows programs with the Linux ones ..."
ROSTERPREP_BUILD=$(realpath "$linux_build") ROSTERPREP_WINDOWS_BUILD=$PWD/build-windows \
  bats system_tests/windows_programs.bats system_tests/windows_console.bats
