#!/usr/bin/env bats
# A terminal made too small while a program runs, and a typed run whose standard output is a
# file. In tmux: TUNEPICK shrunk below 80 x 24 in the middle of its cars shows the notice,
# ignores the keys typed meanwhile, draws the screen again as it stood once the window is large
# enough, and writes every answer; started too small it waits, and Ctrl-C during the notice
# ends it as ever, the notice replaced by the screen's rows; `TUNEPICK > run.log` has the rows shown so far in the file while its first
# question waits; `evener > run.log` shows each question on the terminal and writes the same
# log as a scripted run with the same answers.
load helper

setup() {
  make_scratch
  install_programs
  tmux_start
}
teardown() {
  tmux_stop
  remove_scratch
}

# Runs the shell commands $2 in a new session main of $3 columns and $4 rows (80 x 25 when not
# given), in the folder $run; the exit code goes to $scratch/exit.
run_in_session() {
  cat >"$scratch/session.sh" <<SCRIPT
cd "$run"
$1
echo \$? >"$scratch/exit"
exec sleep 600
SCRIPT
  new_session main "${2:-80}" "${3:-25}" "sh $scratch/session.sh"
}

@test "TUNEPICK made too small between two answers goes on where it was and keeps every answer" {
  run="$scratch/run"
  mkdir "$run"
  cp "$fixtures/small/DRIVERS3.TXT" "$run/"
  run_in_session "\"$(program_path TUNEPICK)\""
  # Car 1 whole, then the chance of car 12.
  local answer
  for answer in "45 2:3" "49 4:75" "56 5:B" "45 2:0"; do
    wait_cursor main "${answer%%:*}"
    type_text main "${answer#*:}"
    send main Enter
  done
  wait_cursor main "49 4"
  screen main >"$scratch/before"

  # Too small: the notice alone, whatever is typed is not taken, and a change of size while
  # too small gives the notice of the new size.
  tm resize-window -t main -x 70 -y 20
  wait_for main "(NOW 70 X 20)"
  { echo "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 70 X 20)"; blank_rows 19; } |
    expect_screen main "the notice"
  type_text main "99"
  send main Enter
  tm resize-window -t main -x 80 -y 23
  wait_for main "(NOW 80 X 23)"
  type_text main "W"
  send main Enter

  # Large enough again: the screen as it stood, the cursor behind the question.
  tm resize-window -t main -x 80 -y 25
  wait_cursor main "49 4"
  expect_screen main "drawn again as it stood" <"$scratch/before"
  for answer in "49 4:-5" "56 5:E" "45 2:9" "49 4:0" "56 5:W"; do
    wait_cursor main "${answer%%:*}"
    type_text main "${answer#*:}"
    send main Enter
  done
  wait_file "$scratch/exit"
  assert_equal "$(cat "$scratch/exit")" 0
  printf 'CARNO  1     3    75B\r\nCARNO 12     0    -5E\r\nCARNO  0     9     0W\r\n' |
    cmp - "$run/TUNEPICK.TXT" || fail "TUNEPICK.TXT is not the settings answered:
$(cat -A "$run/TUNEPICK.TXT")"
}

@test "TUNEPICK started in a window too small waits for it; Ctrl-C during the notice leaves its rows" {
  run="$scratch/run"
  mkdir "$run"
  cp "$fixtures/small/DRIVERS3.TXT" "$run/"
  run_in_session "stty -g >\"$scratch/stty.before\"
\"$(program_path TUNEPICK)\"
code=\$?
stty -g >\"$scratch/stty.after\"
(exit \$code)" 60 30
  wait_for main "(NOW 60 X 30)"
  type_text main "5"
  send main Enter
  tm resize-window -t main -x 80 -y 25
  wait_cursor main "45 2"
  assert_equal "$(screen main | head -n 3)" "CAR NUMBER:  1  DRIVER: Wendel
ZERO (0) MEANS NO CHANCE
1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?"
  # Too small again: Ctrl-C ends it at once, code 130, the terminal as it was, nothing written;
  # the notice goes and the screen's rows stay as plain lines.
  tm resize-window -t main -x 80 -y 20
  wait_for main "(NOW 80 X 20)"
  send main C-c
  wait_file "$scratch/exit"
  assert_equal "$(cat "$scratch/exit")" 130
  {
    printf '%s\n' "CAR NUMBER:  1  DRIVER: Wendel" "ZERO (0) MEANS NO CHANCE" \
      "1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?"
    blank_rows 17
  } | expect_screen main "the rows in place of the notice"
  assert_equal "$(cursor main)" "0 3"
  cmp -s "$scratch/stty.before" "$scratch/stty.after" ||
    fail "terminal settings at the end '$(cat "$scratch/stty.after")'," \
      "at start '$(cat "$scratch/stty.before")'"
  assert_equal "$(ls -A "$run")" DRIVERS3.TXT
}

# Whoever follows the log (tail -f, tee) sees what the screen showed before the question that
# waits: the rows the cursor left are in the file while TUNEPICK waits for its first answer.
@test "TUNEPICK typed with its output to a file: the log is in the file while a question waits" {
  run="$scratch/run"
  mkdir "$run"
  cp "$fixtures/small/DRIVERS3.TXT" "$run/"
  run_in_session "\"$(program_path TUNEPICK)\" >\"$scratch/run.log\""
  wait_cursor main "45 2"
  # The question is drawn just before the log goes out: the file may lag a moment behind.
  printf '\f\nCAR NUMBER:  1  DRIVER: Wendel\nZERO (0) MEANS NO CHANCE\n' >"$scratch/expected.log"
  for _ in $(seq $((wait_seconds * 20))); do
    cmp -s "$scratch/expected.log" "$scratch/run.log" && break
    sleep 0.05
  done
  cmp -s "$scratch/expected.log" "$scratch/run.log" || fail "run.log while the first question waits:
$(cat -A "$scratch/run.log")"
  send main C-c
  wait_file "$scratch/exit"
}

@test "evener typed with its output to a file: the questions on the terminal, the log in the file" {
  local examples="$repository/examples" frozen='2026-12-22 10:00:00'
  mkdir "$scratch/typed" "$scratch/scripted"
  cp "$examples/DRIVERS3.TXT" "$examples/PITPREP2.TXT" "$scratch/typed/"
  cp "$examples/DRIVERS3.TXT" "$examples/PITPREP2.TXT" "$scratch/scripted/"
  (cd "$scratch/scripted" && printf 'Y\n25\nY\n500\n' |
    frozen_clock "$frozen" "$(program_path evener)" >"$scratch/scripted.log")

  run="$scratch/typed"
  run_in_session "TZ=UTC FAKETIME='$frozen' FAKETIME_DONT_FAKE_MONOTONIC=1 \
LD_PRELOAD='$(faketime_library)' \"$(program_path evener)\" >\"$scratch/run.log\""
  local question answer
  for question in "SUPER SPEEDWAY RACE? (Y/N)?|Y" "CARS RUN TOGETHER:|25" \
    "INCREASE THE AGRESSION RANGES? (Y/N)?|Y" "LOWEST AGGRESSION VALUE:|500"; do
    wait_for main "${question%|*}"
    type_text main "${question#*|}"
    send main Enter
  done
  wait_file "$scratch/exit"
  assert_equal "$(cat "$scratch/exit")" 0
  # The terminal shows what the log holds after its form feed (the screen cleared at the start),
  # and the cursor on the blank row below it.
  assert_equal "$(head -n 1 "$scratch/run.log")" $'\f'
  assert_equal "$(screen main)" "$(tail -n +2 "$scratch/run.log")"
  assert_equal "$(cursor main)" "0 19"
  cmp "$scratch/scripted.log" "$scratch/run.log" ||
    fail "run.log differs from the scripted run's log (- scripted, + typed):
$(diff -u "$scratch/scripted.log" "$scratch/run.log" | head -n 40)"
  cmp "$scratch/scripted.log" "$fixtures/examples/evener-even.log" ||
    fail "the scripted log is not the example's"
  cmp "$scratch/typed/DRIVERS2.TXT" "$scratch/scripted/DRIVERS2.TXT" ||
    fail "the typed run's DRIVERS2.TXT differs from the scripted run's"
}
