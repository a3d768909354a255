#!/usr/bin/env bats
# The Windows programs against the Linux ones: each case runs a Linux program and its .EXE
# under wine in scripted mode, in two folders holding the same files, with the same answers on
# standard input, and compares the exit codes, the screen logs, standard error and every file
# left in the folders byte for byte. The settings use only the chances 0 and 1 (never and
# always) and "E" only on the first line, whose direction draw comes before any seeding, so no
# output depends on the clock. Run by tools/windows-test.sh (ROSTERPREP_BUILD and
# ROSTERPREP_WINDOWS_BUILD name the two builds). Last, the fault table's read errors on the
# .EXE files alone.
load helper
load cases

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

# The settings file of the later cases: what the Linux TUNEPICK writes for those answers.
setup_file() {
  local folder=$BATS_FILE_TMPDIR/settings
  mkdir -p "$folder"
  cp "$repository/examples/DRIVERS3.TXT" "$folder/"
  (cd "$folder" && printf '%b' "$(tunepick_answers)" |
    timeout 30 "$(program_file TUNEPICK)" >/dev/null 2>&1) || true
}

setup() {
  need_programs windows
  make_scratch
  settings=$BATS_FILE_TMPDIR/settings/TUNEPICK.TXT
  examples=$repository/examples
}
teardown() { remove_scratch; }

# Lists every entry of folder $1, hidden ones included, with the checksum of each file.
listing() {
  (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while read -r name; do
    if [ -f "$name" ]; then echo "$name $(md5sum <"$name" | cut -c1-32)"; else echo "$name/"; fi
  done)
}

# One case: $1 program, $2 answers (printf %b), $3 the exit code both must give, $4 the set-up:
# a function run in each of the two folders before the programs start; the program's
# arguments after them.
compare_case() {
  local program=$1 answers=$2 want_exit=$3 setup=$4 side linux_exit=0 windows_exit=0
  shift 4
  local work=$scratch
  mkdir -p "$work/linux" "$work/windows"
  printf '%b' "$answers" >"$work/answers"
  for side in linux windows; do
    (cd "$work/$side" && "$setup")
  done
  (cd "$work/linux" &&
    timeout 30 "$(program_file "$program")" "$@" <../answers >../linux.log 2>../linux.err) ||
    linux_exit=$?
  (cd "$work/windows" &&
    wine_run "$(windows_program_file "$program")" "$@" <../answers >../windows.log 2>../windows.err) ||
    windows_exit=$?
  [ "$linux_exit" = "$want_exit" ] || fail "the Linux $program ended with $linux_exit"
  # The last lines of the log hold the error and its second line, which names the kind of
  # system error (a refused replace among them).
  [ "$windows_exit" = "$linux_exit" ] ||
    fail "the Windows $program ended with $windows_exit, the Linux one with $linux_exit;" \
      "the Windows log ends: $(tail -n 3 "$work/windows.log")"
  cmp -s "$work/linux.log" "$work/windows.log" ||
    fail "the screen logs differ (- Linux, + Windows):
$(diff -u "$work/linux.log" "$work/windows.log" | head -20)"
  [ ! -s "$work/linux.err" ] || fail "Linux standard error: $(head -c 300 "$work/linux.err")"
  [ ! -s "$work/windows.err" ] || fail "Windows standard error: $(head -c 300 "$work/windows.err")"
  listing "$work/linux" >"$work/linux.files"
  listing "$work/windows" >"$work/windows.files"
  cmp -s "$work/linux.files" "$work/windows.files" ||
    fail "the folders differ afterwards (- Linux, + Windows):
$(diff -u "$work/linux.files" "$work/windows.files")"
}

roster_only() { cp "$examples/DRIVERS3.TXT" .; }
with_settings() {
  roster_only
  cp "$settings" TUNEPICK.TXT
  cp "$settings" PITPREP2.TXT
  printf 'OLD WORKING ROSTER\r\n' >DRIVERS2.TXT
}
lower_case_names() {
  cp "$examples/DRIVERS3.TXT" drivers3.txt
  cp "$settings" tunepick.txt
  printf 'OLD WORKING ROSTER\r\n' >drivers2.txt
}
nothing() { :; }
roster_is_folder() { mkdir DRIVERS3.TXT && cp "$settings" TUNEPICK.TXT; }
settings_is_folder() { roster_only && mkdir TUNEPICK.TXT; }
line_feeds_only() {
  roster_only
  tr -d '\r' <"$settings" >TUNEPICK.TXT
}
old_settings() {
  roster_only
  printf 'OLD SETTINGS\r\n' >TUNEPICK.TXT
}
# Two cars without their lines, a line of a car not in the roster.
field_changed() {
  roster_only
  sed '5d;9d' "$settings" >TUNEPICK.TXT
  printf 'CARNO 55     1     5B\r\n' >>TUNEPICK.TXT
}

@test "TUNEPICK on the example, with refused answers" {
  compare_case TUNEPICK "$(tunepick_answers)" 0 roster_only
  cmp -s "$scratch/linux/TUNEPICK.TXT" "$settings" ||
    fail "the settings of the later cases are not those this run writes"
  ! grep -qvE '^CARNO ..     [01].{6}[BW]'$'\r''$' <(tail -n +2 "$settings") ||
    fail "the settings use other chances than 0 and 1; the runs would depend on the clock"
}

# program  answers  exit  set-up
@test "adjuster" { compare_case adjuster '\n\n\n' 0 with_settings; }
@test "evener evened" { compare_case evener 'y\nY\n5\nX\n25\nY\n50\n300\n\n' 0 with_settings; }
@test "evener plain" { compare_case evener 'N\n\n' 0 with_settings; }
@test "adjuster on lower-case names" { compare_case adjuster '\n' 0 lower_case_names; }
@test "adjuster, roster missing" { compare_case adjuster 'typed\n' 1 nothing; }
@test "evener, roster missing" { compare_case evener 'N\n\n' 1 nothing; }
@test "adjuster, settings with line feeds only" { compare_case adjuster '\n' 1 line_feeds_only; }
@test "adjuster, a folder for the roster" { compare_case adjuster '\n' 1 roster_is_folder; }
@test "adjuster, a folder for the settings" { compare_case adjuster "$(printf '\\n%.0s' $(seq 50))" 1 settings_is_folder; }
@test "TUNEPICK, the answers end early" { compare_case TUNEPICK '1\n5\nB\n0\n' 1 old_settings; }
@test "TUNEPICK --update" {
  compare_case TUNEPICK '1\n5\nB\nx\n0\n7\nw\nW\n' 0 field_changed --update
  grep -q '^DROPPED CAR NUMBER 55: NO LONGER IN DRIVERS3.TXT.$' "$scratch/linux.log" ||
    fail "the update dropped no car: $(tail -4 "$scratch/linux.log")"
}

# Arguments: $1 program, $2 the exit code both must give, then the arguments. The .EXE answers
# with the line ends of Windows; otherwise its answer is the Linux program's, and neither
# touches the files of its folder ($case_setup makes them, with_settings when not set).
arguments_case() {
  local program=$1 want_exit=$2 side stream work=$scratch code
  shift 2
  mkdir -p "$work/linux" "$work/windows"
  for side in linux windows; do
    (cd "$work/$side" && "${case_setup:-with_settings}")
  done
  listing "$work/linux" >"$work/before.files"
  code=0
  (cd "$work/linux" && timeout 30 "$(program_file "$program")" "$@" </dev/null \
    >../linux.out 2>../linux.err) || code=$?
  echo "$code" >"$work/linux.exit"
  code=0
  (cd "$work/windows" && wine_run "$(windows_program_file "$program")" "$@" </dev/null \
    >../windows.out 2>../windows.err) || code=$?
  echo "$code" >"$work/windows.exit"
  for side in linux windows; do
    [ "$(cat "$work/$side.exit")" = "$want_exit" ] ||
      fail "the $side $program $* ended with $(cat "$work/$side.exit")"
    listing "$work/$side" >"$work/$side.files"
    cmp -s "$work/before.files" "$work/$side.files" ||
      fail "the $side $program $* changed its folder"
  done
  for stream in out err; do
    cmp -s "$work/linux.$stream" <(tr -d '\r' <"$work/windows.$stream") ||
      fail "standard $stream differs (- Linux, + Windows):
$(diff -u "$work/linux.$stream" <(tr -d '\r' <"$work/windows.$stream") | head -10)"
  done
  [ -s "$work/linux.out" ] || [ -s "$work/linux.err" ] || fail "$program $* said nothing"
}

@test "TUNEPICK --help" { arguments_case TUNEPICK 0 --help; }
@test "adjuster /?" { arguments_case adjuster 0 '/?'; }
@test "evener --version" { arguments_case evener 0 --version; }
@test "adjuster with a bad argument" { arguments_case adjuster 2 DRIVERS2.TXT; }
@test "evener --check" { arguments_case evener 0 --check; }
after_a_run() {
  with_settings
  cp "$fixtures/examples/evener-even.DRIVERS2.TXT" DRIVERS2.TXT
}
@test "evener --changes after a run" { case_setup=after_a_run arguments_case evener 0 --changes; }

# The read-error rows of the fault table on the .EXE files: the reads of an input fail part way
# (the fault shim, preloaded into wine, knows the file at each read by the path of the
# descriptor that wine's server handed over). The message, exit 1, the old output kept, no file
# left behind. Wine hands EIO on as another error than the general failure of a disk, so the
# second line is the one for any read that failed.
windows_case() { case_windows=1 run_case "$@"; }
NOT_READ_TO_ITS_END='*** IT COULD NOT BE READ TO ITS END; NOTHING WAS CHANGED'
ROSTER_NOT_READ="***ERROR - DRIVERS3.TXT FILE CANNOT BE OPENED|$NOT_READ_TO_ITS_END"
TUNEPICK_NOT_READ="***ERROR - TUNEPICK.TXT FILE CANNOT BE OPENED|$NOT_READ_TO_ITS_END"
PITPREP2_NOT_READ="***ERROR - PITPREP2.TXT FILE CANNOT BE OPENED|$NOT_READ_TO_ITS_END"

# program  set-up  answers  exit output  message lines
@test "TUNEPICK.EXE roster_read_fails 0,0,B for every car" { windows_case TUNEPICK roster_read_fails 'many:0\n0\nB\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "ADJUSTER.EXE roster_read_fails \n" { windows_case adjuster roster_read_fails '\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "EVENER.EXE roster_read_fails N\n\n" { windows_case evener roster_read_fails 'N\n\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "EVENER.EXE roster_read_fails Y\n25\nN\n\n" { windows_case evener roster_read_fails 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "TUNEPICK.EXE roster_check_fails \n" { windows_case TUNEPICK roster_check_fails '\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "ADJUSTER.EXE roster_check_fails \n" { windows_case adjuster roster_check_fails '\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "EVENER.EXE roster_check_fails Y\n25\nN\n\n" { windows_case evener roster_check_fails 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "ADJUSTER.EXE settings_read_fails \n" { windows_case adjuster settings_read_fails '\n' 1 unchanged "$TUNEPICK_NOT_READ"; }
@test "EVENER.EXE settings_read_fails N\n\n" { windows_case evener settings_read_fails 'N\n\n' 1 unchanged "$PITPREP2_NOT_READ"; }
@test "ADJUSTER.EXE settings_check_fails \n" { windows_case adjuster settings_check_fails '\n' 1 unchanged "$TUNEPICK_NOT_READ"; }
@test "EVENER.EXE settings_check_fails N\n\n" { windows_case evener settings_check_fails 'N\n\n' 1 unchanged "$PITPREP2_NOT_READ"; }
# An input cut short or grown while it is read (the fault shim changes the file at a read of it):
# a read error on Windows too.
@test "TUNEPICK.EXE roster_cut_short 0,0,B for every car" { windows_case TUNEPICK roster_cut_short 'many:0\n0\nB\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "ADJUSTER.EXE roster_grown \n" { windows_case adjuster roster_grown '\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "EVENER.EXE roster_cut_short Y\n25\nN\n\n" { windows_case evener roster_cut_short 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "ADJUSTER.EXE settings_cut_short \n" { windows_case adjuster settings_cut_short '\n' 1 unchanged "$TUNEPICK_NOT_READ"; }
