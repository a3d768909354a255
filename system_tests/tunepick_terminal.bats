#!/usr/bin/env bats
# TUNEPICK on a real terminal: a tmux session of exactly 80 x 25 runs it on the small roster.
# Each answer is typed only once the cursor stands behind its question; refused answers bring
# their messages. The screen and the cursor are compared exactly with the expected ones, the
# terminal settings must be as before, the settings file is replaced only at the end, and the
# master roster stays as it was.
load helper

setup() {
  make_scratch
  install_programs
  tmux_start
  run="$scratch/run"
  mkdir "$run"
  cp "$fixtures/small/DRIVERS3.TXT" "$run/"
  printf 'OLD SETTINGS\r\n' >"$run/TUNEPICK.TXT"
  cat >"$scratch/session.sh" <<SCRIPT
cd "$run"
stty -g >"$scratch/stty.before"
"$(program_path TUNEPICK)"
echo \$? >"$scratch/exit"
stty -g >"$scratch/stty.after"
exec sleep 600
SCRIPT
}
teardown() {
  tmux_stop
  remove_scratch
}

# Waits for the question whose answer goes to "$1", then types answer $2 and Enter.
answer() {
  wait_cursor main "$1"
  type_text main "$2"
  send main Enter
}

@test "TUNEPICK on an 80 x 25 terminal: refused answers, three cars, the settings at the end" {
  new_session main 80 25 "sh $scratch/session.sh"
  # Car 1: a chance of 10 and a percentage of 150 are refused with both lines of their question
  # again; a lower-case direction is refused with only the direction question again.
  answer "45 2" 10
  answer "45 5" 3
  answer "49 7" 150
  answer "49 10" 75
  answer "56 11" b
  wait_cursor main "56 13"
  {
    cat <<'SCREEN'
CAR NUMBER:  1  DRIVER: Wendel
ZERO (0) MEANS NO CHANCE
1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?10
***ERROR: THIS MUST BE A SINGLE DIGIT***
ZERO (0) MEANS NO CHANCE
1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?3
(ie. 75 would equal 75% change)
POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):?150
***ERROR: THIS MUST BE NO LONGER THAN 2 DIGITS***
(ie. 75 would equal 75% change)
POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):?75
PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?b
***ERROR: THIS MUST BE AN UPPER CASE 'B', 'W' OR 'E'***
PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?
SCREEN
    blank_rows 11
  } | expect_screen main "car 1 after three refused answers"
  # While the run goes on, the new settings are in a hidden file and the old file stands.
  ls -A "$run" | grep -q '^\.TUNEPICK\.TXT\.' || fail "no hidden output file during the run"
  assert_equal "$(cat "$run/TUNEPICK.TXT")" $'OLD SETTINGS\r'
  answer "56 13" B

  # Car 12, then car 0 (asked like any other car).
  answer "45 2" 0
  answer "49 4" -5
  answer "56 5" E
  answer "45 2" 9
  answer "49 4" 0
  answer "56 5" W
  wait_file "$scratch/stty.after"
  {
    cat <<'SCREEN'
CAR NUMBER:  0  DRIVER: Pace
ZERO (0) MEANS NO CHANCE
1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?9
(ie. 75 would equal 75% change)
POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):?0
PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?W
SCREEN
    blank_rows 19
  } | expect_screen main "car 0 at the end"
  # The end leaves the cursor on the blank row below the last answer.
  assert_equal "$(cursor main)" "0 6"
  assert_equal "$(cat "$scratch/exit")" 0
  cmp -s "$scratch/stty.before" "$scratch/stty.after" ||
    fail "terminal settings at the end '$(cat "$scratch/stty.after")'," \
      "at start '$(cat "$scratch/stty.before")'"
  printf 'CARNO  1     3    75B\r\nCARNO 12     0    -5E\r\nCARNO  0     9     0W\r\n' |
    cmp - "$run/TUNEPICK.TXT" || fail "TUNEPICK.TXT is not the expected settings file"
  cmp -s "$run/DRIVERS3.TXT" "$fixtures/small/DRIVERS3.TXT" || fail "DRIVERS3.TXT was changed"
  assert_equal "$(ls -A "$run" | tr '\n' ' ')" "DRIVERS3.TXT TUNEPICK.TXT "
}
