#!/usr/bin/env bash
# The Windows programs against the Linux ones: each case runs a Linux program and its .EXE
# under wine in scripted mode, in two folders holding the same files, with the same answers on
# standard input, and compares the exit codes, the screen logs, standard error and every file
# left in the folders byte for byte. The settings use only the chances 0 and 1 (never and
# always) and "E" only on the first line, whose direction draw comes before any seeding, so no
# output depends on the clock.
# Usage: windows-programs-test.sh LINUX_BUILD WINDOWS_BUILD   (wine prefix: WINDOWS_BUILD/wine)
set -u
cd "$(dirname "$0")/.."
linux_build=$(realpath "${1:?usage: windows-programs-test.sh LINUX_BUILD WINDOWS_BUILD}")
windows_build=$(realpath "${2:?usage: windows-programs-test.sh LINUX_BUILD WINDOWS_BUILD}")
examples=$PWD/examples
wine_run=("$PWD/tools/wine-run.sh" "$windows_build/wine")

linux_program() {
  case $1 in
    TUNEPICK) echo "$linux_build/tunepick/TUNEPICK" ;;
    adjuster) echo "$linux_build/adjuster/adjuster" ;;
    evener) echo "$linux_build/evener/evener" ;;
  esac
}
windows_program() {
  case $1 in
    TUNEPICK) echo "$windows_build/tunepick/TUNEPICK.EXE" ;;
    adjuster) echo "$windows_build/adjuster/ADJUSTER.EXE" ;;
    evener) echo "$windows_build/evener/EVENER.EXE" ;;
  esac
}
for program in TUNEPICK adjuster evener; do
  for file in "$(linux_program $program)" "$(windows_program $program)"; do
    if [ ! -x "$file" ]; then
      echo "FAIL: $file is not built"
      exit 1
    fi
  done
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cases=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Lists every entry of folder $1, hidden ones included, with the checksum of each file.
listing() {
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while read -r name; do
    if [ -f "$name" ]; then echo "$name $(md5sum <"$name" | cut -c1-32)"; else echo "$name/"; fi
  done)
}

# One case: $1 name, $2 program, $3 answers (printf %b), $4 the exit code both must give, then
# the set-up: a function run in each of the two folders before the programs start.
run_case() {
  local name=$1 program=$2 answers=$3 want_exit=$4 setup=$5 side
  cases=$((cases + 1))
  mkdir -p "$work/$name/linux" "$work/$name/windows"
  printf '%b' "$answers" >"$work/$name/answers"
  for side in linux windows; do
    (cd "$work/$name/$side" && "$setup")
  done
  (cd "$work/$name/linux" &&
    timeout 30 "$(linux_program "$program")" <"../answers" >"../linux.log" 2>"../linux.err")
  echo $? >"$work/$name/linux.exit"
  (cd "$work/$name/windows" &&
    "${wine_run[@]}" "$(windows_program "$program")" <"../answers" >"../windows.log" \
      2>"../windows.err")
  echo $? >"$work/$name/windows.exit"

  local linux_exit windows_exit
  linux_exit=$(cat "$work/$name/linux.exit")
  windows_exit=$(cat "$work/$name/windows.exit")
  [ "$linux_exit" = "$want_exit" ] || fail "$name: the Linux $program ended with $linux_exit"
  [ "$windows_exit" = "$linux_exit" ] ||
    fail "$name: the Windows $program ended with $windows_exit, the Linux one with $linux_exit"
  if ! cmp -s "$work/$name/linux.log" "$work/$name/windows.log"; then
    fail "$name: the screen logs differ (- Linux, + Windows):"
    diff -u "$work/$name/linux.log" "$work/$name/windows.log" | head -20
  fi
  [ -s "$work/$name/linux.err" ] && fail "$name: Linux standard error: $(head -c 300 "$work/$name/linux.err")"
  [ -s "$work/$name/windows.err" ] &&
    fail "$name: Windows standard error: $(head -c 300 "$work/$name/windows.err")"
  listing "$work/$name/linux" >"$work/$name/linux.files"
  listing "$work/$name/windows" >"$work/$name/windows.files"
  if ! cmp -s "$work/$name/linux.files" "$work/$name/windows.files"; then
    fail "$name: the folders differ afterwards (- Linux, + Windows):"
    diff -u "$work/$name/linux.files" "$work/$name/windows.files"
  fi
}

# The answers for the 43 cars of the example roster: the first car "E" (its direction draw is
# the first of the run), every other car chance 1 or 0 with "B" or "W". Some answers are
# refused first: a chance above 9, a percentage above 99, a lower-case direction, a line of
# 100 characters (79 are kept), text where a number belongs.
tunepick_answers() {
  printf '12\\n1\\n150\\n7\\nE\\n'
  for car in $(seq 2 43); do
    case $((car % 4)) in
      0) printf '1\\n%d\\nB\\n' "$car" ;;
      1) printf '0\\n%d\\nW\\n' "$car" ;;
      2) printf 'X\\n1\\n99\\nb\\n%s\\nW\\n' "$(printf 'W%.0s' $(seq 100))" ;;
      3) printf '0\\n1\\nB\\n' ;;
    esac
  done
}

roster_only() { cp "$examples/DRIVERS3.TXT" .; }
with_settings() {
  roster_only
  cp "$work/settings/TUNEPICK.TXT" TUNEPICK.TXT
  cp "$work/settings/TUNEPICK.TXT" PITPREP2.TXT
  printf 'OLD WORKING ROSTER\r\n' >DRIVERS2.TXT
}
lower_case_names() {
  cp "$examples/DRIVERS3.TXT" drivers3.txt
  cp "$work/settings/TUNEPICK.TXT" tunepick.txt
  printf 'OLD WORKING ROSTER\r\n' >drivers2.txt
}
nothing() { :; }
line_feeds_only() {
  roster_only
  tr -d '\r' <"$work/settings/TUNEPICK.TXT" >TUNEPICK.TXT
}
old_settings() {
  roster_only
  printf 'OLD SETTINGS\r\n' >TUNEPICK.TXT
}

run_case tunepick TUNEPICK "$(tunepick_answers)" 0 roster_only
mkdir -p "$work/settings"
cp "$work/tunepick/linux/TUNEPICK.TXT" "$work/settings/TUNEPICK.TXT" 2>/dev/null ||
  fail "tunepick: no TUNEPICK.TXT written"
if grep -qvE '^CARNO ..     [01].{6}[BW]'$'\r''$' <(tail -n +2 "$work/settings/TUNEPICK.TXT"); then
  fail "tunepick: the settings use other chances than 0 and 1; the runs would depend on the clock"
fi

run_case adjuster adjuster '\n\n\n' 0 with_settings
run_case evener-even evener 'y\nY\n5\nX\n25\nY\n50\n300\n\n' 0 with_settings
run_case evener-plain evener 'N\n\n' 0 with_settings
run_case lower-case-names adjuster '\n' 0 lower_case_names
run_case missing-roster adjuster 'typed\n' 1 nothing
run_case missing-roster-evener evener 'N\n\n' 1 nothing
run_case line-feeds-only adjuster '\n' 1 line_feeds_only
run_case end-of-input TUNEPICK '1\n5\nB\n0\n' 1 old_settings

# Arguments: $1 name, $2 program, $3 the exit code both must give, then the arguments. The
# .EXE answers with the line ends of Windows; otherwise its answer is the Linux program's, and
# neither touches the files of its folder.
arguments_case() {
  local name=$1 program=$2 want_exit=$3 side
  shift 3
  cases=$((cases + 1))
  mkdir -p "$work/$name/linux" "$work/$name/windows"
  for side in linux windows; do
    (cd "$work/$name/$side" && with_settings)
  done
  listing "$work/$name/linux" >"$work/$name/before.files"
  (cd "$work/$name/linux" && timeout 30 "$(linux_program "$program")" "$@" </dev/null \
    >"../linux.out" 2>"../linux.err")
  echo $? >"$work/$name/linux.exit"
  (cd "$work/$name/windows" && "${wine_run[@]}" "$(windows_program "$program")" "$@" </dev/null \
    >"../windows.out" 2>"../windows.err")
  echo $? >"$work/$name/windows.exit"
  for side in linux windows; do
    [ "$(cat "$work/$name/$side.exit")" = "$want_exit" ] ||
      fail "$name: the $side $program $* ended with $(cat "$work/$name/$side.exit")"
    listing "$work/$name/$side" >"$work/$name/$side.files"
    cmp -s "$work/$name/before.files" "$work/$name/$side.files" ||
      fail "$name: the $side $program $* changed its folder"
  done
  local stream
  for stream in out err; do
    if ! cmp -s "$work/$name/linux.$stream" <(tr -d '\r' <"$work/$name/windows.$stream"); then
      fail "$name: standard $stream differs (- Linux, + Windows):"
      diff -u "$work/$name/linux.$stream" <(tr -d '\r' <"$work/$name/windows.$stream") | head -10
    fi
  done
  [ -s "$work/$name/linux.out" ] || [ -s "$work/$name/linux.err" ] ||
    fail "$name: $program $* said nothing"
}
arguments_case help TUNEPICK 0 --help
arguments_case help-slash adjuster 0 '/?'
arguments_case version evener 0 --version
arguments_case bad-argument adjuster 2 DRIVERS2.TXT

if [ "$failures" -gt 0 ]; then
  echo "windows programs test: $failures of the checks failed in $cases cases"
  exit 1
fi
echo "windows programs test: $cases cases, Linux and Windows programs alike"
