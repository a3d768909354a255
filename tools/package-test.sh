#!/usr/bin/env bash
# The packages as a user gets them: builds the Debian package and the .tar.gz in a Linux build
# folder and the zip in a Windows one (CPack), unpacks each into a folder of its own, checks
# the files it holds and runs the programs from there (the .EXE files under wine) on a copy of
# its examples. The files they write and their screen logs must be those of the Linux programs
# of the build folder, byte for byte. The settings use only the chances 0 and 1 and no "E", so
# nothing depends on the clock. The .deb must pass lintian, the manual pages render with man,
# the user guide holds every message of the README's tables as the screen shows it, and a
# plain configuration of the sources has no -Werror. The Debian package gives each program and
# manual page its name in the other case as a link; the .tar.gz holds each name once, and its
# install.sh makes those links where the folder tells upper and lower case apart (as root, also
# tried on an exFAT image that does not). Each launcher of the zip runs under wine.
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
exfat_mount="" exfat_device=""
# The exFAT image, when one was mounted, is let go before the folder is removed.
clean_up() {
  if [ -n "$exfat_mount" ]; then umount "$exfat_mount"; fi
  if [ -n "$exfat_device" ]; then losetup -d "$exfat_device"; fi
  rm -rf "$work"
}
trap clean_up EXIT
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
  (cd "$1" && find . -mindepth 1 \( -type f -printf '%P\n' \) -o \( -type l -printf '%P -> %l\n' \) |
    LC_ALL=C sort)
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

# The installed files, the aliases as links: those of the Debian package, and what the
# .tar.gz's install.sh installs in a folder that tells upper and lower case apart.
linux_contents="bin/ADJUSTER -> adjuster
bin/EVENER -> evener
bin/TUNEPICK
bin/adjuster
bin/evener
bin/tunepick -> TUNEPICK
share/doc/rosterprep/USERGUIDE.TXT
share/doc/rosterprep/changelog.gz
share/doc/rosterprep/copyright
share/doc/rosterprep/examples/DRIVERS3.TXT
share/doc/rosterprep/examples/PITPREP2.TXT
share/doc/rosterprep/examples/README.md
share/doc/rosterprep/examples/TUNEPICK.TXT
share/man/man1/ADJUSTER.1.gz -> adjuster.1.gz
share/man/man1/EVENER.1.gz -> evener.1.gz
share/man/man1/TUNEPICK.1.gz
share/man/man1/adjuster.1.gz
share/man/man1/evener.1.gz
share/man/man1/tunepick.1.gz -> TUNEPICK.1.gz"
# Those without the links, and the .tar.gz itself: those with its install step beside them.
plain_contents=$(grep -v ' -> ' <<<"$linux_contents")
tgz_contents=$( (echo "$plain_contents" && echo install.sh) | LC_ALL=C sort)

# Checks folder $2 where package $1 is installed: the files it holds, the guide, the examples and
# the manual pages, and runs the programs from there, by the aliases.
check_linux_package() {
  local name=$1 root=$2 run=$work/$1.run
  [ "$(contents "$root")" = "$linux_contents" ] ||
    fail "$name holds (- expected, + found):$(diff <(echo "$linux_contents") <(contents "$root") | grep '^[<>]')"
  check_guide "$name" "$root/share/doc/rosterprep/USERGUIDE.TXT"
  ! grep -q $'\r' "$root/share/doc/rosterprep/USERGUIDE.TXT" ||
    fail "$name: USERGUIDE.TXT holds CR LF line ends"
  for file in DRIVERS3.TXT TUNEPICK.TXT PITPREP2.TXT; do
    cmp -s "$root/share/doc/rosterprep/examples/$file" "examples/$file" ||
      fail "$name: examples/$file differs from the sources'"
  done
  for page in TUNEPICK adjuster evener tunepick ADJUSTER EVENER; do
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
  # Each program by its name in the other case, the link.
  run_all "$run" "$root/bin/tunepick" "$root/bin/ADJUSTER" "$root/bin/EVENER"
  compare_outputs "$name" "$run"
}

echo "Checking $(basename "$deb") ..."
mkdir "$work/deb"
if dpkg-deb -x "$deb" "$work/deb"; then
  check_linux_package deb "$work/deb/usr"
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

# The .tar.gz's install step in a folder that does not tell upper and lower case apart: an
# exFAT image, mounted through FUSE from a loop device, which needs root. The install must
# succeed without links, leave each file as the archive holds it, and every name must run.
check_install_without_case() {
  local unpacked=$1 image=$work/exfat.img folder name
  if [ "$(id -u)" -ne 0 ] || [ ! -e /dev/fuse ] ||
    ! need_packages mkfs.exfat:exfatprogs mount.exfat-fuse:exfat-fuse >/dev/null ||
    ! truncate -s 16M "$image" || ! mkfs.exfat "$image" >/dev/null 2>&1 ||
    ! exfat_device=$(losetup --find --show "$image" 2>/dev/null); then
    echo "note: no exFAT image could be mounted here (it needs root, FUSE and a loop device):" \
      "the install step was not tried in a folder that does not tell case apart"
    exfat_device=""
    return 0
  fi
  mkdir "$work/exfat"
  if ! mount.exfat-fuse "$exfat_device" "$work/exfat" >/dev/null 2>&1; then
    echo "note: the exFAT image could not be mounted: the install step was not tried in a" \
      "folder that does not tell case apart"
    return 0
  fi
  exfat_mount=$work/exfat
  folder=$exfat_mount/installed
  : >"$exfat_mount/probe"
  [ -e "$exfat_mount/PROBE" ] || fail "tgz: the exFAT image tells upper and lower case apart"
  sh "$unpacked/install.sh" "$folder" >"$work/exfat.log" 2>&1 ||
    fail "tgz: install.sh failed on exFAT: $(cat "$work/exfat.log")"
  [ "$(contents "$folder")" = "$plain_contents" ] ||
    fail "tgz: on exFAT install.sh installed (- expected, + found):$(diff <(echo "$plain_contents") <(contents "$folder") | grep '^[<>]')"
  while IFS= read -r name; do
    cmp -s "$unpacked/$name" "$folder/$name" || fail "tgz: on exFAT $name differs from the archive's"
  done <<<"$plain_contents"
  for name in TUNEPICK tunepick adjuster ADJUSTER evener EVENER; do
    "$folder/bin/$name" --version >/dev/null || fail "tgz: on exFAT $name does not run"
  done
  umount "$exfat_mount" && exfat_mount=""
  losetup -d "$exfat_device" && exfat_device=""
}

echo "Checking $(basename "$tgz") ..."
mkdir "$work/tgz"
if tar -xzf "$tgz" -C "$work/tgz"; then
  unpacked=$work/tgz/rosterprep-$version-linux
  [ "$(contents "$unpacked")" = "$tgz_contents" ] ||
    fail "tgz holds (- expected, + found):$(diff <(echo "$tgz_contents") <(contents "$unpacked") | grep '^[<>]')"
  twins=$(tar -tzf "$tgz" | LC_ALL=C tr '[:upper:]' '[:lower:]' | LC_ALL=C sort | uniq -d | tr '\n' ' ')
  [ -z "$twins" ] || fail "tgz holds names that differ only in case: $twins"
  # Installed into a folder of its own, it holds what the Debian package holds.
  if sh "$unpacked/install.sh" "$work/tgz.installed" >"$work/install.log" 2>&1; then
    check_linux_package tgz "$work/tgz.installed"
  else
    fail "tgz: install.sh failed: $(cat "$work/install.log")"
  fi
  check_install_without_case "$unpacked"
else
  fail "tgz: tar failed"
fi

echo "Checking $(basename "$zip") (the programs under wine) ..."
windows_contents="ADJUSTER-CHANGES.CMD
ADJUSTER-CHECK.CMD
ADJUSTER-RUN.CMD
ADJUSTER.EXE
EVENER-CHANGES.CMD
EVENER-CHECK.CMD
EVENER-RUN.CMD
EVENER.EXE
LICENSE.TXT
TUNEPICK-RUN.CMD
TUNEPICK-UPDATE-PITPREP2.CMD
TUNEPICK-UPDATE.CMD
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
  for file in "$root"/LICENSE.TXT "$root"/*.CMD; do
    check_crlf zip "$file"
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
  # A launcher runs its program with its arguments in the current folder, waits for a key at
  # the end (here its input's last line) and passes the program's exit code on. Each runs in a
  # folder of its own: ADJUSTER-RUN in an empty one (no roster: 1), the others in a copy of the
  # examples where the settings file the launcher's program reads lacks the last car's line
  # (--check: a finding, 1), or has every line (0 findings, 0); --update asks about that car.
  # ADJUSTER-CHANGES finds a DRIVERS2.TXT with car 4 changed (0), EVENER-CHANGES none (1).
  launchers=$work/launchers
  mkdir -p "$launchers/ADJUSTER-RUN"
  for name in ADJUSTER-CHECK EVENER-CHECK TUNEPICK-UPDATE TUNEPICK-UPDATE-PITPREP2 \
    ADJUSTER-CHANGES EVENER-CHANGES; do
    mkdir -p "$launchers/$name"
    cp "$root"/examples/{DRIVERS3,TUNEPICK,PITPREP2}.TXT "$launchers/$name/"
  done
  for file in ADJUSTER-CHECK/TUNEPICK.TXT TUNEPICK-UPDATE/TUNEPICK.TXT \
    TUNEPICK-UPDATE-PITPREP2/PITPREP2.TXT; do
    sed -i '$d' "$launchers/$file"
  done
  sed '3s/^\(DINFO   4 1 0 0 \)611/\1672/' "$root/examples/DRIVERS3.TXT" \
    >"$launchers/ADJUSTER-CHANGES/DRIVERS2.TXT"
  while IFS='|' read -r name answers code line; do
    (cd "$launchers/$name" && printf '%b' "$answers" |
      "$OLDPWD/tools/wine-run.sh" "$windows_build/wine" cmd /c "$(winepath_of "$root/$name.CMD")" \
        >../"$name.log" 2>&1; echo $? >../"$name.exit")
    [ "$(cat "$launchers/$name.exit")" = "$code" ] && grep -qF -- "$line" "$launchers/$name.log" &&
      grep -q 'Press any key' "$launchers/$name.log" ||
      fail "zip: $name.CMD did not run its program and wait (exit $(cat "$launchers/$name.exit"), expected $code with '$line'):
$(cat "$launchers/$name.log")"
  done <<'EOF'
ADJUSTER-RUN|\n|1|***ERROR - DRIVERS3.TXT FILE DOES NOT EXIST
ADJUSTER-CHECK|\n|1|has no line in TUNEPICK.TXT
EVENER-CHECK|\n|0|43 driver lines in DRIVERS3.TXT, 43 lines in PITPREP2.TXT, 0 findings
TUNEPICK-UPDATE|1\n5\nB\n\n|0|TUNEPICK.TXT WRITTEN: ONE LINE PER CAR
TUNEPICK-UPDATE-PITPREP2|1\n5\nB\n\n|0|PITPREP2.TXT WRITTEN: ONE LINE PER CAR
ADJUSTER-CHANGES|\n|0|43 driver lines, 1 changed: 1 better, 0 worse, 0 evened; aggression same
EVENER-CHANGES|\n|1|DRIVERS2.TXT: there is no such file in this folder
EOF
  # Each --update wrote the file its launcher names, and only that one.
  [ "$(grep -c $'\r$' "$launchers/TUNEPICK-UPDATE/TUNEPICK.TXT")" = 43 ] &&
    [ "$(grep -c $'\r$' "$launchers/TUNEPICK-UPDATE-PITPREP2/PITPREP2.TXT")" = 43 ] &&
    cmp -s "$launchers/TUNEPICK-UPDATE-PITPREP2/TUNEPICK.TXT" examples/TUNEPICK.TXT &&
    cmp -s "$launchers/TUNEPICK-UPDATE/PITPREP2.TXT" examples/PITPREP2.TXT ||
    fail "zip: the --update launchers did not write the settings file each names"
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
