#!/usr/bin/env bash
# The packages as a user gets them: builds the Debian package and the .tar.gz in a Linux build
# folder and the zip in a Windows one (CPack), unpacks each into a folder of its own, checks
# the files it holds and runs the programs from there (the .EXE files under wine) on a copy of
# its examples. The files they write and their screen logs must be those of the Linux programs
# of the build folder, byte for byte. The settings use only the chances 0 and 1 and no "E", so
# nothing depends on the clock.
# Usage: tools/package-test.sh [LINUX_BUILD [WINDOWS_BUILD]]   (defaults build, build-windows;
# both configured already, the Windows one with the wine prefix WINDOWS_BUILD/wine)
set -uo pipefail
cd "$(dirname "$0")/.."
. tools/need-packages.sh
need_packages dpkg-deb:dpkg dpkg-shlibdeps:dpkg-dev unzip:unzip || exit 1

linux_build=$(realpath "${1:-build}")
windows_build=$(realpath "${2:-build-windows}")
version=$(sed -n 's/^project(rosterprep VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

echo "Making the packages ..."
for build in "$linux_build" "$windows_build"; do
  rm -f "$build"/rosterprep[-_]"$version"*
  if ! cmake --build "$build" --target package >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: the packages of $build could not be made"
    exit 1
  fi
done
deb=$linux_build/rosterprep_${version}_amd64.deb
tgz=$linux_build/rosterprep-$version-linux.tar.gz
zip=$windows_build/rosterprep-$version-windows.zip

# The answers to TUNEPICK for the examples' 43 cars: always worse by 7 and never better by 5,
# by turns.
answers=$work/tunepick.answers
for _ in $(seq 22); do printf '1\n7\nW\n0\n5\nB\n'; done >"$answers"

# What the Linux programs of the build folder write in a copy of the examples, for each run
# name: the run's screen log and the folder's files afterwards (TUNEPICK first, as the
# settings of the two others).
run_all() {
  local folder=$1 tunepick=$2 adjuster=$3 evener=$4
  (
    cd "$folder" || exit 1
    "${@:5}" "$tunepick" <"$answers" >tunepick.log 2>&1
    echo $? >tunepick.exit
    cp TUNEPICK.TXT PITPREP2.TXT
    "${@:5}" "$adjuster" </dev/null >adjuster.log 2>&1
    echo $? >adjuster.exit
    cp DRIVERS2.TXT adjuster.DRIVERS2.TXT
    printf 'Y\n25\nY\n500\n' | "${@:5}" "$evener" >evener.log 2>&1
    echo $? >evener.exit
  )
}
expected=$work/expected
mkdir "$expected"
cp examples/DRIVERS3.TXT "$expected/"
run_all "$expected" "$linux_build/tunepick/TUNEPICK" "$linux_build/adjuster/adjuster" \
  "$linux_build/evener/evener"
[ "$(cat "$expected"/{tunepick,adjuster,evener}.exit 2>/dev/null | tr -d "\n")" = 000 ] || {
  echo "FAIL: the Linux programs of $linux_build did not run through the examples"
  exit 1
}

# Compares the outputs in folder $2 with the expected ones, for the package named $1.
compare_outputs() {
  local name=$1 folder=$2 file
  for file in tunepick.exit adjuster.exit evener.exit tunepick.log adjuster.log evener.log \
    TUNEPICK.TXT adjuster.DRIVERS2.TXT DRIVERS2.TXT; do
    cmp -s "$expected/$file" "$folder/$file" || fail "$name: $file differs from the build's"
  done
  cmp -s "$folder/DRIVERS3.TXT" examples/DRIVERS3.TXT || fail "$name: DRIVERS3.TXT was changed"
}

# The files and links under folder $1, one a line, links with their targets.
contents() {
  (cd "$1" && find . -mindepth 1 \( -type f -o -type l \) -printf '%P%l\n' | LC_ALL=C sort)
}

# Checks that every line of file $2 of package $1 ends with CR LF.
check_crlf() {
  local lines crlf
  lines=$(wc -l <"$2")
  crlf=$(grep -c $'\r$' "$2")
  [ "$lines" -gt 0 ] && [ "$crlf" -eq "$lines" ] ||
    fail "$1: $(basename "$2"): $crlf of $lines lines end with CR LF"
}

# Checks the user guide $2 of package $1: made from the README, without its parts for the
# source tree and its markup.
check_guide() {
  [ "$(head -n 1 "$2" | tr -d '\r')" = "Roster preparation tools" ] ||
    fail "$1: USERGUIDE.TXT does not begin with the README's title"
  grep -q '^The workflow' "$2" || fail "$1: USERGUIDE.TXT lacks the workflow"
  ! grep -q 'tools/test.sh\|source tree only\|`' "$2" ||
    fail "$1: USERGUIDE.TXT holds the README's parts for the source tree or its markup"
}

linux_contents="bin/TUNEPICK
bin/adjuster
bin/evener
bin/tunepickTUNEPICK
share/doc/rosterprep/USERGUIDE.TXT
share/doc/rosterprep/examples/DRIVERS3.TXT
share/doc/rosterprep/examples/PITPREP2.TXT
share/doc/rosterprep/examples/README.md
share/doc/rosterprep/examples/TUNEPICK.TXT"

# A Linux package unpacked in $2 with its files under $2/$3, for package $1.
check_linux_package() {
  local name=$1 root=$2/$3 run=$work/$1.run
  [ "$(contents "$root")" = "$linux_contents" ] ||
    fail "$name holds (- expected, + found):$(diff <(echo "$linux_contents") <(contents "$root") | grep '^[<>]')"
  check_guide "$name" "$root/share/doc/rosterprep/USERGUIDE.TXT"
  ! grep -q $'\r' "$root/share/doc/rosterprep/USERGUIDE.TXT" ||
    fail "$name: USERGUIDE.TXT holds CR LF line ends"
  for file in DRIVERS3.TXT TUNEPICK.TXT PITPREP2.TXT; do
    cmp -s "$root/share/doc/rosterprep/examples/$file" "examples/$file" ||
      fail "$name: examples/$file differs from the sources'"
  done
  [ "$("$root/bin/adjuster" --version)" = "adjuster (rosterprep) $version" ] ||
    fail "$name: adjuster --version does not give $version"
  mkdir "$run"
  cp "$root/share/doc/rosterprep/examples/DRIVERS3.TXT" "$run/"
  # TUNEPICK by its lower-case name.
  run_all "$run" "$root/bin/tunepick" "$root/bin/adjuster" "$root/bin/evener"
  compare_outputs "$name" "$run"
}

echo "Checking $(basename "$deb") ..."
mkdir "$work/deb"
if dpkg-deb -x "$deb" "$work/deb"; then
  check_linux_package deb "$work/deb" usr
  dpkg-deb -f "$deb" Package Version Depends >"$work/deb.control"
  grep -qx "Version: $version" "$work/deb.control" || fail "deb: its version is not $version"
  grep -q '^Depends: .*libc6' "$work/deb.control" || fail "deb: it does not depend on libc6"
else
  fail "deb: dpkg-deb -x failed"
fi

echo "Checking $(basename "$tgz") ..."
mkdir "$work/tgz"
if tar -xzf "$tgz" -C "$work/tgz"; then
  check_linux_package tgz "$work/tgz" "rosterprep-$version-linux"
else
  fail "tgz: tar failed"
fi

echo "Checking $(basename "$zip") (the programs under wine) ..."
windows_contents="ADJUSTER.EXE
EVENER.EXE
TUNEPICK.EXE
USERGUIDE.TXT
examples/DRIVERS3.TXT
examples/PITPREP2.TXT
examples/README.TXT
examples/TUNEPICK.TXT"
mkdir "$work/zip"
if unzip -q "$zip" -d "$work/zip"; then
  root=$work/zip/rosterprep-$version-windows
  [ "$(contents "$root")" = "$windows_contents" ] ||
    fail "zip holds (- expected, + found):$(diff <(echo "$windows_contents") <(contents "$root") | grep '^[<>]')"
  check_guide zip "$root/USERGUIDE.TXT"
  check_crlf zip "$root/USERGUIDE.TXT"
  check_crlf zip "$root/examples/README.TXT"
  for file in DRIVERS3.TXT TUNEPICK.TXT PITPREP2.TXT; do
    cmp -s "$root/examples/$file" "examples/$file" || fail "zip: examples/$file differs from the sources'"
  done
  run=$work/zip.run
  mkdir "$run"
  cp "$root/examples/DRIVERS3.TXT" "$run/"
  run_all "$run" "$root/TUNEPICK.EXE" "$root/ADJUSTER.EXE" "$root/EVENER.EXE" \
    "$PWD/tools/wine-run.sh" "$windows_build/wine"
  compare_outputs zip "$run"
else
  fail "zip: unzip failed"
fi

if [ "$failures" -ne 0 ]; then
  echo "package test: $failures failure(s)"
  exit 1
fi
echo "package test: the Debian package, the .tar.gz and the zip hold their files and run"
