#!/usr/bin/env bats
# The console on a real terminal: runs console_demo in tmux, types only once the program waits
# for input, and compares the screen (capture-pane) and the cursor with the expected ones.
load ../../system_tests/helper

setup() {
  demo=$(console_demo_file)
  tmux_start
  work=$tmux_dir
}
teardown() { tmux_stop; }

repeat() { printf "%${2}s" "" | tr ' ' "$1"; }
numbered_rows() { for i in $(seq "$1" 22); do printf 'ROW %02d\n' "$i"; done; }

# The fixed words of the notice that a terminal below 80 x 24 shows.
SIZE_WORDS="AT LEAST 80 X 24"

@test "the whole dialogue, then a run ended by Ctrl-C" {
  cat >"$work/run.sh" <<SCRIPT
printf 'LINE BEFORE 1\nLINE BEFORE 2\n'
stty -g >"$work/stty.before"
"$demo"; echo "EXIT \$?"
stty -g >"$work/stty.after-end"
"$demo" short; echo "EXIT \$?"
stty -g >"$work/stty.after-interrupt"
exec sleep 600
SCRIPT
  new_session main 80 25 "sh $work/run.sh"

  # Output continues below what the terminal showed; "?" right behind the question.
  wait_for main "WHAT IS YOUR NAME?"
  wait_cursor main "18 2"
  type_text main "BOB"
  send main Enter
  # A line that is not a whole number brings a new "?" at column 0 of the next row.
  wait_for main "HOW MANY CARS?"
  wait_cursor main "14 4"
  type_text main "1.5"
  send main Enter
  wait_cursor main "1 5"
  type_text main "+5"
  send main Enter
  wait_cursor main "1 6"
  type_text main "25"
  send main Enter
  # The quiet pause stays on its row, so the next output writes over what was typed.
  wait_for main "PRESS <ENTER> TO CONTINUE"
  wait_cursor main "0 9"
  type_text main "ABCDEFGHIJKLMNOPQ"
  wait_cursor main "17 9"
  send main Enter
  # Keys typed while the program works are discarded; arrow keys insert nothing; a typed
  # glyph becomes its byte (130 for é).
  wait_for main "WORKING"
  type_text main "JUNK"
  wait_for main "ANSWER?"
  type_text main "O"
  send main Left
  type_text main "K"
  send main Up
  type_text main "é"
  send main Enter
  wait_for main "GLYPHS"
  wait_cursor main "0 15"
  {
    cat <<'SCREEN'
LINE BEFORE 1
LINE BEFORE 2
WHAT IS YOUR NAME?BOB
HELLO, BOB
HOW MANY CARS?1.5
?+5
?25
CARS: 25
PRESS <ENTER> TO CONTINUE
OVERWRITTENLMNOPQ
WORKING
ANSWER?OKé
GOT OKé CODES 79 75 130
GLYPHS ☺♪◙←éÜß█⌂
PRESS <ENTER> TO CONTINUE
SCREEN
    blank_rows 10
  } | expect_screen main "first page"
  send main Enter

  # Printing past the last cell scrolls the 25 rows at once.
  wait_for main "EEEEE?"
  wait_cursor main "6 24"
  {
    numbered_rows 1
    repeat C 80
    echo
    echo "$(repeat D 40)$(repeat E 40)"
    echo "EEEEE?"
  } | expect_screen main "scrolled by printing"

  # Typing wraps and scrolls too, and takes at most 79 characters.
  type_text main "$(repeat x 85)"
  wait_cursor main "5 24"
  {
    numbered_rows 2
    repeat C 80
    echo
    echo "$(repeat D 40)$(repeat E 40)"
    echo "EEEEE?$(repeat x 74)"
    echo "xxxxx"
  } | expect_screen main "scrolled by typing"
  send main Enter
  wait_for main "END?"
  wait_cursor main "4 24"
  {
    numbered_rows 4
    repeat C 80
    echo
    echo "$(repeat D 40)$(repeat E 40)"
    echo "EEEEE?$(repeat x 74)"
    echo "xxxxx"
    echo "LENGTH 79"
    echo "END?"
  } | expect_screen main "after the long answer"
  type_text main "BYE"
  send main Enter

  # The program ends normally: the shell goes on below the output, the terminal as it was.
  wait_for main "INTERRUPT ME?"
  wait_cursor main "13 24"
  assert_equal "$(screen main | tail -n 3)" $'END?BYE\nEXIT 0\nINTERRUPT ME?'
  cmp -s "$work/stty.before" "$work/stty.after-end" ||
    fail "terminal settings after a normal end: '$(cat "$work/stty.after-end")'," \
      "at start: '$(cat "$work/stty.before")'"

  # Ctrl-C ends the program with code 130, the terminal restored, the shell on the next row.
  type_text main "abc"
  wait_cursor main "16 24"
  send main C-c
  wait_for main "EXIT 130"
  screen main | tail -n 3 >"$work/tail"
  printf 'INTERRUPT ME?abc\nEXIT 130\n\n' | diff -u - "$work/tail" ||
    fail "the end of the interrupted run is not as expected"
  wait_file "$work/stty.after-interrupt"
  cmp -s "$work/stty.before" "$work/stty.after-interrupt" ||
    fail "terminal settings after Ctrl-C: '$(cat "$work/stty.after-interrupt")'," \
      "at start: '$(cat "$work/stty.before")'"
}

# A terminal smaller than 80 x 24 at start: the notice alone, keys typed meanwhile ignored;
# once it is 80 x 25 the dialogue starts at the top left.
@test "a terminal of 70 x 20 at start: the notice until it is 80 x 25, then the dialogue" {
  new_session small 70 20 "sh -c '\"$demo\" short; echo \"EXIT \$?\"; exec sleep 600'"
  wait_for small "MAKE THE WINDOW"
  { echo "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 70 X 20)"; blank_rows 19; } |
    expect_screen small "the notice at start"
  type_text small "IGNORED"
  send small Enter
  tm resize-window -t small -x 75 -y 22
  wait_for small "(NOW 75 X 22)"
  tm resize-window -t small -x 80 -y 25
  wait_for small "INTERRUPT ME?"
  wait_cursor small "13 0"
  { echo "INTERRUPT ME?"; blank_rows 24; } |
    expect_screen small "the dialogue once the terminal is large enough"
  send small C-c
  wait_for small "EXIT 130"
}

# One column or one row short of 80 x 24 is too small as well: the notice, and nothing asked.
@test "terminals of 79 x 24 and 80 x 23 get the size notice" {
  local size
  for size in 79x24 80x23; do
    new_session "small-$size" "${size%x*}" "${size#*x}" \
      "sh -c '\"$demo\" short; echo \"EXIT \$?\"; exec sleep 600'"
  done
  for size in 79x24 80x23; do
    wait_for_joined "small-$size" "$SIZE_WORDS"
    ! screen "small-$size" | grep -qF "INTERRUPT ME" || fail "$size: the dialogue started"
  done
}

# On a terminal wider than 80 columns the cursor does not wrap after column 80: what follows a
# full line must still start on the next row, and column 81 on stays blank.
@test "a line of 80 characters on a terminal of 100 columns, then more output" {
  new_session wide 100 25 "sh -c '\"$demo\" line80; exec sleep 600'"
  wait_for wide "INTERRUPT ME?"
  wait_cursor wide "13 2"
  {
    echo "$(repeat F 40)$(repeat L 40)"
    echo "NEXT OUTPUT"
    echo "INTERRUPT ME?"
    blank_rows 22
  } | expect_screen wide "a full line at 100 columns"
}

# A taller terminal with the cursor below row 25: the terminal scrolls up until the cursor's
# row is the screen's last, so the output still follows what was shown. A termination signal
# ends the program with 143 and the terminal's settings restored.
@test "a taller terminal with the cursor below row 25, then a termination signal" {
  cat >"$work/tall.sh" <<SCRIPT
for i in \$(seq 28); do echo "OLD \$i"; done
stty -g >"$work/stty.tall-before"
sh -c 'echo \$\$ >"$work/demo.pid"; exec "$demo" short'; echo "EXIT \$?"
stty -g >"$work/stty.tall-after"
exec sleep 600
SCRIPT
  new_session tall 80 30 "sh $work/tall.sh"
  wait_for tall "INTERRUPT ME?"
  wait_cursor tall "13 24"
  {
    for i in $(seq 5 28); do echo "OLD $i"; done
    echo "INTERRUPT ME?"
    blank_rows 5
  } | expect_screen tall "taller terminal"
  kill -TERM "$(cat "$work/demo.pid")"
  wait_for tall "EXIT 143"
  wait_file "$work/stty.tall-after"
  cmp -s "$work/stty.tall-before" "$work/stty.tall-after" ||
    fail "terminal settings after a termination signal differ from those at start"
}

# A prompt line of exactly 80 characters on a wider terminal leaves the cursor in column 81:
# the screen starts on the next row, and the line keeps its 80th character.
@test "a terminal of 100 columns with the cursor in column 81 at start" {
  new_session col81 100 25 "sh -c 'printf \"%s\" $(repeat P 80); \"$demo\" short; exec sleep 600'"
  wait_for col81 "INTERRUPT ME?"
  wait_cursor col81 "13 1"
  {
    repeat P 80
    echo
    echo "INTERRUPT ME?"
    blank_rows 23
  } | expect_screen col81 "started in column 81"
}

# A termination signal at a pause (column 0 of a blank row): the cursor stays on that row,
# where the end of a run leaves it.
@test "a termination signal at a pause leaves the cursor on the pause's row" {
  new_session term 80 25 \
    "sh -c 'echo \$\$ >\"$work/term.pid\"; exec \"$demo\" pause'; echo \$? >\"$work/term.exit\"; exec sleep 600"
  wait_for term "PRESS <ENTER> TO CONTINUE"
  wait_cursor term "0 1"
  kill -TERM "$(cat "$work/term.pid")"
  wait_file "$work/term.exit"
  assert_equal "$(cat "$work/term.exit")" 143
  wait_cursor term "0 1"
}

# Made taller with history above, the terminal pulls that history into view and the screen's
# rows move down: the program draws its screen again where its cursor is, at the top 25 rows.
@test "a terminal made taller that pulls its history into view: the screen drawn again" {
  new_session taller 80 25 "sh -c 'seq 100; \"$demo\" short; exec sleep 600'"
  wait_for taller "INTERRUPT ME?"
  wait_cursor taller "13 24"
  type_text taller "AB"
  wait_cursor taller "15 24"
  tm resize-window -t taller -x 80 -y 30
  wait_cursor taller "15 24"
  type_text taller "CD"
  wait_cursor taller "17 24"
  assert_equal "$(screen taller | sed -n 25p)" "INTERRUPT ME?ABCD"
}

# Scrolling moves only the screen's 25 rows: the rows below it keep what they showed.
@test "scrolling keeps the rows below the screen; made smaller, the notice, then drawn again" {
  new_session below 80 30 \
    "sh -c 'seq -f \"OLD %g\" 30 | head -c -1; printf \"\\033[H\"; \"$demo\" rows 2>&1; echo EXIT \$?; exec sleep 600'"
  wait_for below "INTERRUPT ME?"
  wait_cursor below "13 24"
  {
    for i in $(seq 7 30); do printf 'NEW %02d\n' "$i"; done
    echo "INTERRUPT ME?"
    for i in $(seq 26 30); do echo "OLD $i"; done
  } | expect_screen below "scrolled with rows below the screen"
  # Made smaller while the program waits: the notice; keys typed meanwhile are ignored, and
  # once the terminal is large enough the screen is drawn again as it stood, the rows that were
  # below it cleared with the notice.
  tm resize-window -t below -x 60 -y 30
  wait_for below "(NOW 60 X 30)"
  { echo "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 60 X 30)"; blank_rows 29; } |
    expect_screen below "the notice while the program runs"
  type_text below "LOST"
  tm resize-window -t below -x 80 -y 30
  wait_for below "INTERRUPT ME?"
  wait_cursor below "13 24"
  {
    for i in $(seq 7 30); do printf 'NEW %02d\n' "$i"; done
    echo "INTERRUPT ME?"
    blank_rows 5
  } | expect_screen below "drawn again after the notice"
  type_text below "KEPT"
  wait_cursor below "17 24"
  send below C-c
  wait_for below "EXIT 130"
}

# A program that ends while the terminal is too small leaves its rows in place of the notice,
# at a signal too, with the terminal's settings back.
@test "a termination signal while the notice shows: the screen's rows in its place" {
  cat >"$work/notice.sh" <<SCRIPT
echo "SHELL LINE"
stty -g >"$work/stty.notice-before"
sh -c 'echo \$\$ >"$work/notice.pid"; exec "$demo" short'; echo "EXIT \$?"
stty -g >"$work/stty.notice-after"
exec sleep 600
SCRIPT
  new_session notice 80 25 "sh $work/notice.sh"
  wait_for notice "INTERRUPT ME?"
  type_text notice "ABC"
  wait_cursor notice "16 1"
  tm resize-window -t notice -x 60 -y 20
  wait_for notice "(NOW 60 X 20)"
  kill -TERM "$(cat "$work/notice.pid")"
  wait_for notice "EXIT 143"
  { echo "INTERRUPT ME?ABC"; echo "EXIT 143"; blank_rows 18; } |
    expect_screen notice "the rows after the signal"
  wait_file "$work/stty.notice-after"
  cmp -s "$work/stty.notice-before" "$work/stty.notice-after" ||
    fail "terminal settings after the signal differ from those at start"
}
