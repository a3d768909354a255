#!/usr/bin/env bash
# Builds the suite and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/need-packages.sh

need_packages cmake:cmake g++:g++ tmux:tmux faketime:faketime
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
