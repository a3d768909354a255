#!/usr/bin/env bats
# When the field changes: adjuster --check and evener --check on the example roster with a car
# taken out and one put in, traced to show that they open nothing for writing and create,
# rename or remove nothing (hidden files of earlier runs included); then TUNEPICK --update,
# scripted, asks only about the new car, after which the check finds nothing. After a race's
# run, --changes and --changes --csv report what it changed, traced the same way, the CSV read
# back by Python's csv module.
load helper

setup() {
  make_scratch
  install_programs
  work=$scratch/work
  mkdir "$work"
  cp "$repository/examples/"{DRIVERS3,TUNEPICK,PITPREP2}.TXT "$work/"
  # Car 36 (line 6) leaves; car 55, a copy of car 4 under another number, comes in after it.
  (cd "$work" && sed -n '3s/^\(DINFO  \) 4/\155/p' DRIVERS3.TXT >new-car &&
    sed -i -e '6d' -e '10r new-car' DRIVERS3.TXT && rm new-car)
}
teardown() { remove_scratch; }

# Everything that would show a change: names, sizes, times to the nanosecond, contents.
folder_state() {
  (cd "$1" && ls -lAR --time-style=full-iso && cat -- * .[!.]* 2>/dev/null | cksum)
}

# $1 program, then its option and operand; runs it in $work under strace and checks that the
# folder is as it was and that no file was opened for writing, created, renamed or removed.
traced_report() {
  local program=$1 trace=$scratch/check.trace code=0
  shift
  folder_state "$work" >"$scratch/before"
  (cd "$work" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -e trace=%file,%desc -o "$trace" "$(program_path "$program")" "$@" \
    >"$scratch/out" 2>"$scratch/err") || code=$?
  folder_state "$work" >"$scratch/after"
  cmp -s "$scratch/before" "$scratch/after" ||
    fail "$program $* changed its folder: $(diff "$scratch/before" "$scratch/after" | head -5)"
  ! grep -E 'O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|unlink|rename|mkdir|rmdir|ftruncate' "$trace" \
    >"$scratch/writes" || fail "$program $* wrote: $(head -3 "$scratch/writes")"
  check_exit=$code
}
traced_check() { traced_report "$1" --check; }

@test "adjuster --check and evener --check report the changed field and change nothing" {
  need_tool strace strace
  printf 'LEFT BY A KILLED RUN' >"$work/.DRIVERS2.TXT.999999999.AbCdE1"
  printf 'LEFT BY A KILLED RUN' >"$work/.TUNEPICK.TXT.999999999.AbCdE1"
  local program settings update
  for program in adjuster evener; do
    settings=$(settings_of "$program")
    update="TUNEPICK --update"
    [ "$program" = evener ] && update="TUNEPICK --update PITPREP2.TXT"
    traced_check "$program"
    [ "$check_exit" -eq 1 ] || fail "$program --check ended with $check_exit"
    [ ! -s "$scratch/err" ] || fail "standard error: $(cat "$scratch/err")"
    grep -qxF "$settings:4: car 36, but DRIVERS3.TXT:6 is car 31" "$scratch/out" ||
      fail "no finding for the car that left: $(head -5 "$scratch/out")"
    grep -qxF "DRIVERS3.TXT:10: car 55 has no line in $settings" "$scratch/out" ||
      fail "no line for the car that came: $(tail -6 "$scratch/out")"
    grep -qxF "$settings:4: car 36 is no longer in DRIVERS3.TXT" "$scratch/out" ||
      fail "no line for the car that left: $(tail -6 "$scratch/out")"
    grep -qxF "$update puts $settings in step with DRIVERS3.TXT." "$scratch/out" ||
      fail "no hint: $(tail -3 "$scratch/out")"
    assert_equal "$(tail -n 1 "$scratch/out")" \
      "43 driver lines in DRIVERS3.TXT, 43 lines in $settings, 5 findings"
  done
}

@test "--check of files in step says so with exit 0; a missing file is named on standard error" {
  need_tool strace strace
  cp "$repository/examples/DRIVERS3.TXT" "$work/"
  traced_check adjuster
  [ "$check_exit" -eq 0 ] || fail "adjuster --check ended with $check_exit: $(cat "$scratch/out")"
  assert_equal "$(cat "$scratch/out")" \
    "43 driver lines in DRIVERS3.TXT, 43 lines in TUNEPICK.TXT, 0 findings"
  rm "$work/PITPREP2.TXT"
  traced_check evener
  [ "$check_exit" -eq 1 ] || fail "evener --check ended with $check_exit"
  [ ! -s "$scratch/out" ] || fail "standard output: $(cat "$scratch/out")"
  assert_equal "$(cat "$scratch/err")" \
    "PITPREP2.TXT: there is no such file in this folder; run TUNEPICK --update PITPREP2.TXT"
}

# $1 program, $2 its option; runs it in $work with the fault shim preloaded and the rest of the
# arguments in its environment (its settings), leaving the exit code in check_exit and the
# option in check_option. The time limit only stops a run that would never end; a run it stops
# fails.
shimmed_report() {
  local program=$1 code=0
  check_option=$2
  shift 2
  (cd "$work" && timeout 10 env "LD_PRELOAD=$(fault_shim_file)${LD_PRELOAD:+:$LD_PRELOAD}" \
    "$@" "$(program_path "$program")" "$check_option" >"$scratch/out" 2>"$scratch/err") ||
    code=$?
  [ "$code" -ne 124 ] || fail "$program $check_option did not end within 10 seconds"
  check_exit=$code
}

# shimmed_report of $1 --check.
shimmed_check() {
  local program=$1
  shift
  shimmed_report "$program" --check "$@"
}

# The end of a report that could not read file $2 ($1 the program): exit 1, the error on
# standard error alone, no report.
expect_not_read() {
  [ "$check_exit" -eq 1 ] || fail "$1 ${check_option:---check} ended with $check_exit"
  assert_equal "$(cat "$scratch/err")" \
    "$2: cannot be read; check that it is a file and that you may read it"
  [ ! -s "$scratch/out" ] || fail "standard output: $(head -c 300 "$scratch/out")"
}

# A report on a file that fails to read part way, after findings or changes of the lines before
# the fault (the fault shim; "stream": only the reading of the lines fails, not the line-end
# check before it; "scan": only the line-end check, whose reading is the report's own).
# $1 program, $2 the file whose reads fail, $3 the byte they fail from, $4 stream, scan or check,
# $5 the option (--check when not given).
check_read_fails() {
  local calls=()
  [ "$4" = stream ] && calls=(SHIM_READ_FAIL_CALLS=read)
  [ "$4" = scan ] && calls=(SHIM_READ_FAIL_CALLS=pread)
  shimmed_report "$1" "${5:---check}" SHIM_READ_FAIL="$2:$3" "${calls[@]}"
  expect_not_read "$1" "$2"
}

# program  the failing file  from byte  reads that fail
@test "adjuster --check, the roster failing while its lines are read" { check_read_fails adjuster DRIVERS3.TXT 2000 stream; }
@test "adjuster --check, the roster failing from the line-end check on" { check_read_fails adjuster DRIVERS3.TXT 2000 check; }
@test "adjuster --check, the roster failing in the line-end check alone" { check_read_fails adjuster DRIVERS3.TXT 2000 scan; }
@test "evener --check, the settings failing while their lines are read" { check_read_fails evener PITPREP2.TXT 200 stream; }
@test "evener --check, the settings failing in the line-end check alone" { check_read_fails evener PITPREP2.TXT 200 scan; }
@test "adjuster --changes, DRIVERS2.TXT failing while its lines are read" { cp "$work/DRIVERS3.TXT" "$work/DRIVERS2.TXT" && check_read_fails adjuster DRIVERS2.TXT 2000 stream --changes; }

# The check reads both files twice (the findings, then the cars by car number): the second time
# it reads the files the first one read. The roster replaced in between (the fault shim, at the
# end of the first reading) changes nothing in the report; cut short in between, it is a file
# that could not be read to its end.
@test "--check reads the same roster twice: replaced in between, the same report; cut short, a read error" {
  (cd "$work" && "$(program_path adjuster)" --check >"$scratch/report") || true
  cp "$work/DRIVERS3.TXT" "$scratch/master"
  sed '/^DINFO  55 /d' "$work/DRIVERS3.TXT" >"$scratch/replacement"
  shimmed_check adjuster SHIM_CHANGE=DRIVERS3.TXT:end:replace SHIM_REPLACEMENT="$scratch/replacement"
  [ "$check_exit" -eq 1 ] || fail "adjuster --check ended with $check_exit"
  [ ! -s "$scratch/err" ] || fail "standard error: $(cat "$scratch/err")"
  cmp -s "$scratch/out" "$scratch/report" ||
    fail "another report: $(diff "$scratch/report" "$scratch/out" | head -5)"
  cp "$scratch/master" "$work/DRIVERS3.TXT"
  shimmed_check adjuster SHIM_CHANGE=DRIVERS3.TXT:end:cut
  expect_not_read adjuster DRIVERS3.TXT
}

# --changes reads both files twice (to see that they read to their end, then for the report as
# it is written): the second time it reads the files the first one read. DRIVERS2.TXT replaced
# in between (at the end of the first reading) changes nothing in the report; cut short in
# between, it is a file that could not be read to its end, and nothing is written.
@test "--changes reads the same files twice: replaced in between, the same report; cut short, a read error" {
  cp "$work/DRIVERS3.TXT" "$work/DRIVERS2.TXT"
  sed -i '3s/^\(DINFO   4 1 0 0 \)611/\1672/' "$work/DRIVERS2.TXT"
  (cd "$work" && "$(program_path adjuster)" --changes >"$scratch/report")
  grep -qxF 'DRIVERS2.TXT:3: car 4, Dusty Carburetti' "$scratch/report" ||
    fail "no change of car 4: $(head -n 3 "$scratch/report")"
  cp "$work/DRIVERS2.TXT" "$scratch/working"
  sed '3s/^\(DINFO   4 1 0 0 \)672/\1700/' "$scratch/working" >"$scratch/replacement"
  shimmed_report adjuster --changes SHIM_CHANGE=DRIVERS2.TXT:end:replace \
    SHIM_REPLACEMENT="$scratch/replacement"
  [ "$check_exit" -eq 0 ] || fail "adjuster --changes ended with $check_exit: $(cat "$scratch/err")"
  [ ! -s "$scratch/err" ] || fail "standard error: $(cat "$scratch/err")"
  cmp -s "$scratch/out" "$scratch/report" ||
    fail "another report: $(diff "$scratch/report" "$scratch/out" | head -5)"
  cp "$scratch/working" "$work/DRIVERS2.TXT"
  shimmed_report adjuster --changes SHIM_CHANGE=DRIVERS2.TXT:end:cut
  expect_not_read adjuster DRIVERS2.TXT
}

# A "regular file" whose size says 0 and that gives bytes without end, read as an ordinary user.
@test "--check of /proc/self/pagemap as the roster: a read error, not a reading without end" {
  local runner=() code=0
  ln -sf /proc/self/pagemap "$work/DRIVERS3.TXT"
  if [ "$(id -u)" -eq 0 ]; then
    need_tool setpriv util-linux
    runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  fi
  (cd "$work" && timeout 10 "${runner[@]}" "$(program_path adjuster)" --check >"$scratch/out" \
    2>"$scratch/err") || code=$?
  [ "$code" -ne 124 ] || fail "adjuster --check did not end within 10 seconds"
  check_exit=$code
  expect_not_read adjuster DRIVERS3.TXT
}

@test "TUNEPICK --update asks only about the new car; then the check finds nothing" {
  local before settings_before
  settings_before=$(cksum <"$work/TUNEPICK.TXT")
  (cd "$work" && printf '1\n5\nB\n' | "$(program_path TUNEPICK)" --update PITPREP2.TXT >"$scratch/log")
  assert_equal "$(grep -c '^CAR NUMBER:' "$scratch/log")" 1
  grep -qxF 'CAR NUMBER: 55  DRIVER: Dusty' "$scratch/log" || fail "$(head -3 "$scratch/log")"
  assert_equal "$(tail -n 4 "$scratch/log")" "KEPT THE SETTINGS OF 42 CARS.
ASKED ABOUT CAR NUMBER 55.
DROPPED CAR NUMBER 36: NO LONGER IN DRIVERS3.TXT.
PITPREP2.TXT WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT."
  assert_equal "$(cksum <"$work/TUNEPICK.TXT")" "$settings_before"
  assert_equal "$(sed -n 8p "$work/PITPREP2.TXT")" $'CARNO 55     1     5B\r'
  (cd "$work" && "$(program_path evener)" --check >"$scratch/out") ||
    fail "evener --check after the update: $(cat "$scratch/out")"
  # Answers that run out: exit 1, TUNEPICK.TXT as it was and no file left beside it.
  before=$(ls -A "$work")
  run bash -c "cd '$work' && printf '1\n5\n' | '$(program_path TUNEPICK)' --update"
  assert_equal "$status" 1
  assert_equal "$(cksum <"$work/TUNEPICK.TXT")" "$settings_before"
  assert_equal "$(ls -A "$work")" "$before"
  (cd "$work" && printf '0\n1\nW\n' | "$(program_path TUNEPICK)" --update >/dev/null)
  (cd "$work" && "$(program_path adjuster)" --check >"$scratch/out") ||
    fail "adjuster --check after the update: $(cat "$scratch/out")"
  assert_equal "$(ls -A "$work")" "$before"
}

# A full disk during the update: writes of the new file fail from its 4 KiB on (the fault
# shim). The kept lines reach the file once its 64 KiB buffer is full, which the write of kept
# car 2850 finds; car 2851 is new. The error comes before any question, the old file stays and
# no file is left beside it.
@test "TUNEPICK --update on a full disk stops at the kept line whose write fails, asking nothing" {
  local full=$scratch/full line=$'CARNO 12     0     1B\r\n' kept code=0 before
  kept=$((65536 / ${#line} + 1))
  mkdir "$full"
  (cd "$work" && sed -n 1,2p DRIVERS3.TXT && sed -n 3p DRIVERS3.TXT | awk -v kept="$kept" '{
    for (car = 1; car <= kept + 1; ++car) {
      number = car == kept + 1 ? 5 : 10 + car % 90
      printf "%s%2d%s\n", substr($0, 1, 7), number, substr($0, 10)
    }
  }') >"$full/DRIVERS3.TXT"
  for car in $(seq "$kept"); do printf 'CARNO %2d     0     1B\r\n' $((10 + car % 90)); done \
    >"$full/TUNEPICK.TXT"
  before=$(cd "$full" && ls -A && cksum TUNEPICK.TXT)
  (cd "$full" && printf '1\n5\nB\n\n' | env "LD_PRELOAD=$(fault_shim_file)${LD_PRELOAD:+:$LD_PRELOAD}" \
    SHIM_WRITE_FAIL=4096 "$(program_path TUNEPICK)" --update >"$scratch/log") || code=$?
  [ "$code" -eq 1 ] || fail "TUNEPICK --update ended with $code: $(tail -n 3 "$scratch/log")"
  assert_equal "$(head -n 2 "$scratch/log")" "***ERROR - TUNEPICK.TXT FILE COULD NOT BE WRITTEN
*** CHECK THE FREE SPACE ON THE DISK; NOTHING WAS CHANGED"
  ! grep -q '^CAR NUMBER:' "$scratch/log" || fail "asked about a car: $(head -n 3 "$scratch/log")"
  assert_equal "$(cd "$full" && ls -A && cksum TUNEPICK.TXT)" "$before"
}

# --update reads DRIVERS3.TXT twice (the cars, then the new file in their order) and
# TUNEPICK.TXT again where it keeps a line: either file cut short (the fault shim, at the end of
# its first reading) is one that could not be read to its end. Nothing is written: TUNEPICK.TXT
# is as the cut left it, or as it was, and nothing is left beside it.
@test "TUNEPICK --update reads each file again as it was: cut short in between, nothing written" {
  local file code expected
  cp "$work/DRIVERS3.TXT" "$work/TUNEPICK.TXT" "$scratch/"
  for file in DRIVERS3.TXT TUNEPICK.TXT; do
    cp "$scratch/DRIVERS3.TXT" "$scratch/TUNEPICK.TXT" "$work/"
    expected=$(cksum <"$scratch/TUNEPICK.TXT")
    [ "$file" = DRIVERS3.TXT ] ||
      expected=$(head -c $(($(stat -c %s "$scratch/TUNEPICK.TXT") / 2)) "$scratch/TUNEPICK.TXT" | cksum)
    code=0
    (cd "$work" && printf '1\n5\nB\n\n' |
      env "LD_PRELOAD=$(fault_shim_file)${LD_PRELOAD:+:$LD_PRELOAD}" SHIM_CHANGE="$file:end:cut" \
        "$(program_path TUNEPICK)" --update >"$scratch/log") || code=$?
    [ "$code" -eq 1 ] || fail "$file cut: TUNEPICK --update ended with $code: $(tail -n 3 "$scratch/log")"
    assert_equal "$(tail -n 2 "$scratch/log")" "***ERROR - $file FILE CANNOT BE OPENED
*** IT COULD NOT BE READ TO ITS END; NOTHING WAS CHANGED"
    assert_equal "$(cksum <"$work/TUNEPICK.TXT")" "$expected"
    assert_equal "$(ls -A "$work" | tr '\n' ' ')" "DRIVERS3.TXT PITPREP2.TXT TUNEPICK.TXT "
  done
}

# After a race's run in a folder of the example's files (car 4 named with a quote and a comma,
# which CSV must quote, and changed on every run): --changes names every changed driver line,
# and the CSV form holds the same lines and values; neither touches a file.
@test "adjuster --changes and --changes --csv report what the run changed and change nothing" {
  need_tool strace strace
  need_tool python3 python3
  work=$scratch/race
  mkdir "$work"
  cp "$repository/examples/"{DRIVERS3,TUNEPICK}.TXT "$work/"
  sed -i '3s/Dusty Carburetti/Dusty "Fuel", Jr/' "$work/DRIVERS3.TXT"
  sed -i '1s/.*/CARNO  4     1     4W\r/' "$work/TUNEPICK.TXT"
  (cd "$work" && frozen_clock '2024-03-09 14:05:00' "$(program_path adjuster)" </dev/null >/dev/null)
  traced_report adjuster --changes
  [ "$check_exit" -eq 0 ] || fail "adjuster --changes ended with $check_exit: $(cat "$scratch/err")"
  [ ! -s "$scratch/err" ] || fail "standard error: $(cat "$scratch/err")"
  cp "$scratch/out" "$scratch/text"
  local changed
  changed=$(grep -c '^DRIVERS2.TXT:' "$scratch/text")
  [ "$changed" -gt 0 ] || fail "the run changed no car: $(tail -n 1 "$scratch/text")"
  assert_equal "$(tail -n 1 "$scratch/text" | cut -d: -f1)" "43 driver lines, $changed changed"
  ! awk 'length > 79' "$scratch/text" | grep -q . || fail "lines over 79 columns"
  traced_report adjuster --changes --csv
  [ "$check_exit" -eq 0 ] || fail "adjuster --changes --csv ended with $check_exit"
  # Each row made into the lines of the text report: "DRIVERS2.TXT:LINE: car N, NAME", then
  # one line for each changed field.
  python3 - "$scratch/out" >"$scratch/from-csv" <<'PYTHON'
import csv, sys
names = ["performance 1 low", "performance 1 high", "performance 2 low", "performance 2 high",
         "performance 3 low", "performance 3 high", "aggression low", "aggression high"]
with open(sys.argv[1], newline="") as f:
    rows = list(csv.reader(f, strict=True))
assert rows[0][:3] == ["line", "car number", "driver name"] and len(rows[0]) == 27, rows[0]
for row in rows[1:]:
    assert len(row) == 27, row
    print(f"DRIVERS2.TXT:{row[0]}: car {row[1]}, {row[2]}")
    for k, name in enumerate(names):
        old, new, percent = row[3 + 3 * k:6 + 3 * k]
        if old:
            shown = percent if percent == "-" else f"{float(percent):+.1f}%"
            print(f"  {name:<18} {old:>4} -> {new:>4}  {shown:>7}")
PYTHON
  diff <(sed '$d' "$scratch/text") "$scratch/from-csv" ||
    fail "the CSV differs from the text report"
  grep -qxF 'DRIVERS2.TXT:3: car 4, Dusty "Fuel", Jr' "$scratch/from-csv" ||
    fail "car 4's name did not come back from the CSV: $(head -n 1 "$scratch/from-csv")"
}
