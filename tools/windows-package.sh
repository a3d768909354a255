#!/usr/bin/env bash
# Makes the zip that Windows users unpack: TUNEPICK.EXE, ADJUSTER.EXE and EVENER.EXE, cross-built
# with mingw-w64 in build-win-package, and the example files.
# Usage: tools/windows-package.sh   (writes build-win-package/rosterprep-windows.zip)
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/need-packages.sh
need_packages cmake:cmake x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64

build=build-win-package
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target TUNEPICK adjuster evener >/dev/null

folder=$build/rosterprep-windows
rm -rf "$folder" "$build/rosterprep-windows.zip"
mkdir -p "$folder/examples"
for program in tunepick/TUNEPICK.EXE adjuster/ADJUSTER.EXE evener/EVENER.EXE; do
  x86_64-w64-mingw32-strip -o "$folder/$(basename "$program")" "$build/$program"
done
cp examples/DRIVERS3.TXT examples/TUNEPICK.TXT examples/PITPREP2.TXT "$folder/examples/"
# The notes on the examples with the line ends Windows editors expect.
sed 's/$/\r/' examples/README.md >"$folder/examples/README.TXT"
(cd "$build" && cmake -E tar cf rosterprep-windows.zip --format=zip rosterprep-windows)
echo "Wrote $build/rosterprep-windows.zip:"
(cd "$build" && cmake -E tar tf rosterprep-windows.zip)
