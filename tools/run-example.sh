#!/usr/bin/env bash
# Builds the programs, runs adjuster on a copy of the bundled example in a scratch folder of
# its own, shows which roster lines it changed and how to install the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/need-packages.sh
need_packages cmake:cmake g++:g++

cmake -S . -B build-example -DCMAKE_BUILD_TYPE=Release -DROSTERPREP_TESTS=OFF >/dev/null
cmake --build build-example -j"$(nproc)" >/dev/null

mkdir -p scratch
run=$(mktemp -d "$PWD/scratch/example-XXXXXX")
cp examples/DRIVERS3.TXT examples/TUNEPICK.TXT examples/PITPREP2.TXT "$run"
echo "Running adjuster in $run"
(cd "$run" && "$OLDPWD/build-example/adjuster/adjuster")

echo
echo "Lines of DRIVERS2.TXT that differ from DRIVERS3.TXT (- master roster, + working roster):"
awk 'NR == FNR { master[FNR] = $0; next }
     master[FNR] != $0 { print "- " master[FNR]; print "+ " $0; changed++ }
     END { printf "%d of %d lines changed\n", changed, FNR }' \
  <(tr -d '\r' <"$run/DRIVERS3.TXT") <(tr -d '\r' <"$run/DRIVERS2.TXT")

echo
echo "The programs are built in build-example. To install them into ~/.local/bin (with the"
echo "user guide and the examples in ~/.local/share/doc/rosterprep), run:"
echo "  cmake --install build-example --prefix ~/.local"
