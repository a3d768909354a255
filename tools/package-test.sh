#!/usr/bin/env bash
# The packages as a user gets them: builds the Debian package and the .tar.gz in a Linux build
# folder and the zip in a Windows one (CPack), unpacks each into a folder of its own, checks
# the files it holds and runs the programs from there (the .EXE files under wine) on a copy of
# its examples. The files they write and their screen logs must be those of the Linux programs
# of the build folder, byte for byte. The settings use only the chances 0 and 1 and no "E", so
# nothing depends on the clock. The .deb must pass lintian, the manual pages render with man,
# the user guide holds every message of the README's tables as the screen shows it, and a
# plain configuration of the sources has no -Werror.
# Usage: tools/package-test.sh [LINUX_BUILD [WINDOWS_BUILD]]   (defaults build, build-windows;
# both configured already, the Windows one with the wine prefix WINDOWS_BUILD/wine)
set -uo pipefail
cd "$(dirname "$0")/.."
. tools/need-packages.sh
need_package_tools && need_packages dpkg-deb:dpkg unzip:unzip lintian:lintian man:man-db \
  dpkg-parsechangelog:dpkg-dev || exit 1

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
  # Configured again, so that a pandoc installed since the first configuration is found.
  if ! cmake "$build" >"$work/cpack.log" 2>&1 ||
    ! cmake --build "$build" --target package >>"$work/cpack.log" 2>&1; then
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

# The path $1 as a Windows program under wine sees it.
winepath_of() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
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

# The message texts of the README's tables of messages: every code span in the first column.
readme_messages() {
  awk -F'|' '/^\| message \|/ { table = 1; next }
    table && /^\|/ { print $2; next }
    { table = 0 }' README.md | grep -o '`[^`]*`' | tr -d '`' | LC_ALL=C sort -u
}
if [ "$(readme_messages | grep -c '^\*\*\*')" -lt 10 ]; then
  echo "FAIL: the README's tables of messages were not found"
  exit 1
fi

# Checks the user guide $2 of package $1: made from the README, without its parts for the
# source tree and its markup, every message as on the screen, no line over 80 columns.
check_guide() {
  local guide=$work/guide.txt message
  tr -d '\r' <"$2" >"$guide"
  [ "$(head -n 1 "$guide")" = "Roster preparation tools" ] ||
    fail "$1: USERGUIDE.TXT does not begin with the README's title"
  grep -q '^The workflow' "$guide" || fail "$1: USERGUIDE.TXT lacks the workflow"
  ! grep -q 'tools/test.sh\|tools/run-example.sh\|source tree only\|`\|\*\*[A-Z]\?[a-z]' "$guide" ||
    fail "$1: USERGUIDE.TXT holds the README's parts for the source tree or its markup"
  while IFS= read -r message; do
    grep -qF -- "$message" "$guide" || fail "$1: USERGUIDE.TXT lacks the message '$message'"
  done < <(readme_messages)
  LC_ALL=C.UTF-8 awk 'length($0) > 80 { print "line " NR ": " length($0) " columns" }' \
    "$guide" >"$work/wide"
  [ ! -s "$work/wide" ] || fail "$1: USERGUIDE.TXT has lines over 80 columns: $(head -3 "$work/wide")"
}

# Checks the manual page $2 of package $1: it renders without a warning and has its sections.
check_manual_page() {
  local text
  text=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$2" 2>"$work/man.err") ||
    fail "$1: man -l $(basename "$2") failed"
  [ ! -s "$work/man.err" ] || fail "$1: man -l $(basename "$2") warns: $(cat "$work/man.err")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" "SEE ALSO"; do
    grep -qx "$section" <<<"$text" || fail "$1: $(basename "$2") has no $section section"
  done
}

linux_contents="bin/TUNEPICK
bin/adjuster
bin/evener
bin/tunepickTUNEPICK
share/doc/rosterprep/USERGUIDE.TXT
share/doc/rosterprep/changelog.gz
share/doc/rosterprep/copyright
share/doc/rosterprep/examples/DRIVERS3.TXT
share/doc/rosterprep/examples/PITPREP2.TXT
share/doc/rosterprep/examples/README.md
share/doc/rosterprep/examples/TUNEPICK.TXT
share/man/man1/TUNEPICK.1.gz
share/man/man1/adjuster.1.gz
share/man/man1/evener.1.gz
share/man/man1/tunepick.1.gzTUNEPICK.1.gz"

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
  for page in TUNEPICK adjuster evener tunepick; do
    check_manual_page "$name" "$root/share/man/man1/$page.1.gz"
  done
  # The Debian changelog's newest entry is this version; the copyright file names the licence.
  [ "$(zcat "$root/share/doc/rosterprep/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = \
    "$version" ] || fail "$name: changelog.gz does not begin with version $version"
  grep -qx 'License: Expat' "$root/share/doc/rosterprep/copyright" &&
    grep -qF 'Permission is hereby granted' "$root/share/doc/rosterprep/copyright" ||
    fail "$name: copyright does not hold the licence"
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
  # No error or warning, but the one about the default contact address, which whoever
  # packages the programs sets (ROSTERPREP_PACKAGE_CONTACT).
  lintian --fail-on none "$deb" 2>/dev/null | grep '^[EW]: ' |
    grep -v '^E: rosterprep: bogus-mail-host\(-in-debian-changelog\)\? .*rosterprep@localhost' \
      >"$work/lintian" || true
  [ ! -s "$work/lintian" ] || fail "deb: lintian reports:
$(cat "$work/lintian")"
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
windows_contents="ADJUSTER-RUN.CMD
ADJUSTER.EXE
EVENER-RUN.CMD
EVENER.EXE
LICENSE.TXT
TUNEPICK-RUN.CMD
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
  for file in LICENSE.TXT TUNEPICK-RUN.CMD ADJUSTER-RUN.CMD EVENER-RUN.CMD; do
    check_crlf zip "$root/$file"
  done
  tr -d '\r' <"$root/LICENSE.TXT" | cmp -s - LICENSE || fail "zip: LICENSE.TXT is not the licence"
  for file in DRIVERS3.TXT TUNEPICK.TXT PITPREP2.TXT; do
    cmp -s "$root/examples/$file" "examples/$file" || fail "zip: examples/$file differs from the sources'"
  done
  run=$work/zip.run
  mkdir "$run"
  cp "$root/examples/DRIVERS3.TXT" "$run/"
  run_all "$run" "$root/TUNEPICK.EXE" "$root/ADJUSTER.EXE" "$root/EVENER.EXE" \
    "$PWD/tools/wine-run.sh" "$windows_build/wine"
  compare_outputs zip "$run"
  # A launcher runs its program in the current folder, waits for a key at the end (here the
  # end of its input) and passes the program's exit code on: 1, as no roster is there.
  mkdir "$work/launcher"
  (cd "$work/launcher" && printf '\n' |
    "$OLDPWD/tools/wine-run.sh" "$windows_build/wine" cmd /c "$(winepath_of "$root/ADJUSTER-RUN.CMD")" \
      >launcher.log 2>&1; echo $? >launcher.exit)
  [ "$(cat "$work/launcher/launcher.exit")" = 1 ] &&
    grep -q '^\*\*\*ERROR - DRIVERS3.TXT FILE DOES NOT EXIST' "$work/launcher/launcher.log" &&
    grep -q 'Press any key' "$work/launcher/launcher.log" ||
    fail "zip: ADJUSTER-RUN.CMD did not run ADJUSTER.EXE and wait (exit $(cat "$work/launcher/launcher.exit")):
$(cat "$work/launcher/launcher.log")"
else
  fail "zip: unzip failed"
fi

echo "Checking a plain configuration of the sources ..."
env -u ROSTERPREP_WERROR cmake -S . -B "$work/plain" >/dev/null 2>&1 || fail "a plain cmake -S . -B failed"
! grep -rqs -e '-Werror' "$work/plain" --include=flags.make ||
  fail "a plain configuration compiles with -Werror"

echo "Checking a build without pandoc ..."
nopandoc=$work/nopandoc
if cmake -S . -B "$nopandoc" -DROSTERPREP_TESTS=OFF -DROSTERPREP_PANDOC=OFF >/dev/null 2>&1 &&
  cmake --build "$nopandoc" -j"${ROSTERPREP_JOBS:-$(nproc)}" >/dev/null 2>&1; then
  if cmake --build "$nopandoc" --target package >"$nopandoc.log" 2>&1; then
    fail "without pandoc a package was made"
  else
    grep -q 'No package can be made: pandoc' "$nopandoc.log" ||
      fail "without pandoc the package target fails without naming pandoc: $(tail -5 "$nopandoc.log")"
  fi
else
  fail "without pandoc the programs do not build"
fi

if [ "$failures" -ne 0 ]; then
  echo "package test: $failures failure(s)"
  exit 1
fi
echo "package test: the Debian package, the .tar.gz and the zip hold their files and run"
