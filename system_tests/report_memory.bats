#!/usr/bin/env bats
# The memory of TUNEPICK --update and adjuster --check does not grow with the settings file,
# nor that of adjuster --changes with its report: a million lines of a car that left (--update),
# a million lines with two findings each (--check), a million changed driver lines (--changes)
# take at most 1 MiB more at their peak than the same program on the example's 43 lines, in the
# same test. The peak resident size is GNU time's (%M, KiB).
load helper

setup() {
  need_tool /usr/bin/time time
  make_scratch
  install_programs
  ! ldd "$(program_path adjuster)" | grep -q libasan ||
    skip "a sanitized program's memory is the sanitizer's, not its own"
  mkdir "$scratch/example" "$scratch/million"
  cp "$repository/examples/"{DRIVERS3,TUNEPICK}.TXT "$scratch/example/"
  cp "$repository/examples/DRIVERS3.TXT" "$scratch/million/"
}
teardown() { remove_scratch; }

# Runs `$2 $3...` in folder $1: its peak resident size in KiB in $peak, its exit code in
# $ran_exit, its standard output in $scratch/out.
measure() {
  local folder=$1
  shift
  ran_exit=0
  (cd "$folder" && /usr/bin/time -o "$scratch/peak" -f %M "$@" </dev/null >"$scratch/out" \
    2>/dev/null) || ran_exit=$?
  peak=$(tail -n 1 "$scratch/peak")
}

# measure, the standard output kept to its last two lines: a report too long to keep.
measure_to_tail() {
  local folder=$1
  shift
  ran_exit=0
  (cd "$folder" && set -o pipefail && /usr/bin/time -o "$scratch/peak" -f %M "$@" </dev/null \
    2>/dev/null | tail -n 2 >"$scratch/out") || ran_exit=$?
  peak=$(tail -n 1 "$scratch/peak")
}

# $1 the baseline's peak, $2 the large run's; at most 1 MiB apart.
within_a_mebibyte() {
  [ "$2" -le $(($1 + 1024)) ] || fail "peak $2 KiB on a million lines, $1 KiB on the example"
}

@test "TUNEPICK --update on a million lines of a car that left" {
  (cat "$repository/examples/TUNEPICK.TXT" && yes $'CARNO 55     1     5B\r' | head -n 1000000) \
    >"$scratch/million/TUNEPICK.TXT"
  local example
  measure "$scratch/example" "$(program_path TUNEPICK)" --update
  [ "$ran_exit" -eq 0 ] || fail "the update of the example ended with $ran_exit"
  example=$peak
  measure "$scratch/million" "$(program_path TUNEPICK)" --update
  [ "$ran_exit" -eq 0 ] || fail "the update of a million lines ended with $ran_exit"
  within_a_mebibyte "$example" "$peak"
  assert_equal "$(tail -n 3 "$scratch/out")" "NOTHING TO ASK.
DROPPED CAR NUMBER 55: NO LONGER IN DRIVERS3.TXT.
TUNEPICK.TXT WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT."
  cmp "$scratch/million/TUNEPICK.TXT" "$repository/examples/TUNEPICK.TXT"
}

@test "adjuster --check on a million lines with two findings each" {
  # Each line paired with no driver line (or with car 4) and its chance a column early.
  (cat "$repository/examples/TUNEPICK.TXT" && yes $'CARNO 55    1      5B\r' | head -n 1000000) \
    >"$scratch/million/TUNEPICK.TXT"
  local example
  measure "$scratch/example" "$(program_path adjuster)" --check
  [ "$ran_exit" -eq 0 ] || fail "the check of the example ended with $ran_exit"
  example=$peak
  measure "$scratch/million" "$(program_path adjuster)" --check
  [ "$ran_exit" -eq 1 ] || fail "the check of a million lines ended with $ran_exit"
  within_a_mebibyte "$example" "$peak"
  assert_equal "$(sed -n 1001p "$scratch/out")" "and 1999000 more findings"
  assert_equal "$(tail -n 1 "$scratch/out")" \
    "43 driver lines in DRIVERS3.TXT, 1000043 lines in TUNEPICK.TXT, 2000000 findings"
}

@test "adjuster --changes on a million changed driver lines" {
  local car example
  # Car 4's line to its 80 columns, and the same with its first value raised.
  car=$(sed -n 3p "$repository/examples/DRIVERS3.TXT" | cut -c 1-80)
  [ "${car:16:3}" = 611 ] || fail "car 4's first value is not 611: $car"
  sed "3s/^${car:0:16}611/${car:0:16}672/" "$scratch/example/DRIVERS3.TXT" \
    >"$scratch/example/DRIVERS2.TXT"
  yes "$car"$'\r' | head -n 1000000 >"$scratch/million/DRIVERS3.TXT"
  yes "${car:0:16}672${car:19}"$'\r' | head -n 1000000 >"$scratch/million/DRIVERS2.TXT"
  measure_to_tail "$scratch/example" "$(program_path adjuster)" --changes
  [ "$ran_exit" -eq 0 ] || fail "the report on the example ended with $ran_exit"
  assert_equal "$(tail -n 1 "$scratch/out")" \
    "43 driver lines, 1 changed: 1 better, 0 worse, 0 evened; aggression same"
  example=$peak
  measure_to_tail "$scratch/million" "$(program_path adjuster)" --changes
  [ "$ran_exit" -eq 0 ] || fail "the report on a million lines ended with $ran_exit"
  within_a_mebibyte "$example" "$peak"
  assert_equal "$(cat "$scratch/out")" \
    "1000000 driver lines, 1000000 changed: 1000000 better, 0 worse, 0 evened;
aggression same"
}
