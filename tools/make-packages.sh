#!/usr/bin/env bash
# Makes every package from the sources: the Debian package and the .tar.gz (Linux build in
# build-packages) and the Windows zip (cross-built with mingw-w64 in build-packages-windows),
# all copied into packages/. Installs the Debian packages it needs when run as root.
# Usage: tools/make-packages.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/need-packages.sh
need_package_tools
need_packages x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64
jobs=${ROSTERPREP_JOBS:-$(nproc)}
version=$(sed -n 's/^project(rosterprep VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

cmake -S . -B build-packages -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=OFF >/dev/null
cmake -S . -B build-packages-windows -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=OFF \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null
mkdir -p packages
for build in build-packages build-packages-windows; do
  echo "Making the packages in $build ..."
  rm -f "$build"/rosterprep[-_]"$version"*
  cmake --build "$build" -j"$jobs" --target package >/dev/null
  cp "$build"/rosterprep[-_]"$version"* packages/
done
echo "The packages are in packages/:"
ls -1 packages/rosterprep[-_]"$version"*
