#!/usr/bin/env bash
# The console on a real terminal: runs console_demo in tmux at exactly 80 x 25, types only once
# the program waits for input, and compares the screen (capture-pane) and the cursor with the
# expected ones. Usage: tmux_console_test.sh path/to/console_demo
set -u

demo=${1:?usage: tmux_console_test.sh path/to/console_demo}
. "$(dirname "$0")/tmux_harness.sh" rosterprep-console 5

# Polls until the cursor of session $1 stands at "$2" ("column row", at most 5 seconds).
wait_cursor() {
  for _ in $(seq 100); do
    if [ "$(cursor "$1")" = "$2" ]; then return 0; fi
    sleep 0.05
  done
  fail "session $1: cursor at '$(cursor "$1")', expected '$2'"
  return 1
}

# Compares the whole screen of session $1 with the file $work/expected; $2 names the screen.
# (Not fed by a pipe: a pipeline's last command runs in a subshell and would lose the count.)
expect_screen() {
  local expected="$work/expected" actual="$work/actual"
  screen "$1" >"$actual"
  if ! diff -u "$expected" "$actual" >"$work/diff"; then
    fail "session $1: screen '$2' differs (- expected, + shown):"
    cat "$work/diff"
  fi
}

blank_rows() { for _ in $(seq "$1"); do echo; done; }
repeat() { printf "%${2}s" "" | tr ' ' "$1"; }
numbered_rows() { for i in $(seq "$1" 22); do printf 'ROW %02d\n' "$i"; done; }

send() { tm send-keys -t "$@"; }
type_text() { tm send-keys -t "$1" -l -- "$2"; }

# --- The whole dialogue, then a second run that is interrupted. ----------------------------
cat >"$work/run.sh" <<EOF
printf 'LINE BEFORE 1\nLINE BEFORE 2\n'
stty -g >"$work/stty.before"
"$demo"; echo "EXIT \$?"
stty -g >"$work/stty.after-end"
"$demo" short; echo "EXIT \$?"
stty -g >"$work/stty.after-interrupt"
exec sleep 600
EOF
tm new-session -d -s main -x 80 -y 25 "sh $work/run.sh"

# Output continues below what the terminal showed; "?" right behind the question.
wait_for main "WHAT IS YOUR NAME?" && wait_cursor main "18 2"
type_text main "BOB"
send main Enter
# A line that is not a whole number brings a new "?" at column 0 of the next row.
wait_for main "HOW MANY CARS?" && wait_cursor main "14 4"
type_text main "1.5"
send main Enter
wait_cursor main "1 5"
type_text main "+5"
send main Enter
wait_cursor main "1 6"
type_text main "25"
send main Enter
# The quiet pause stays on its row, so the next output writes over what was typed.
wait_for main "PRESS <ENTER> TO CONTINUE" && wait_cursor main "0 9"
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
wait_for main "GLYPHS" && wait_cursor main "0 15"
{
  cat <<'EOF'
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
EOF
  blank_rows 10
} >"$work/expected"
expect_screen main "first page"
send main Enter

# Printing past the last cell scrolls the 25 rows at once.
wait_for main "EEEEE?" && wait_cursor main "6 24"
{
  numbered_rows 1
  repeat C 80
  echo
  echo "$(repeat D 40)$(repeat E 40)"
  echo "EEEEE?"
} >"$work/expected"
expect_screen main "scrolled by printing"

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
} >"$work/expected"
expect_screen main "scrolled by typing"
send main Enter
wait_for main "END?" && wait_cursor main "4 24"
{
  numbered_rows 4
  repeat C 80
  echo
  echo "$(repeat D 40)$(repeat E 40)"
  echo "EEEEE?$(repeat x 74)"
  echo "xxxxx"
  echo "LENGTH 79"
  echo "END?"
} >"$work/expected"
expect_screen main "after the long answer"
type_text main "BYE"
send main Enter

# The program ends normally: the shell goes on below the output, the terminal as it was.
wait_for main "INTERRUPT ME?" && wait_cursor main "13 24"
screen main | tail -n 3 >"$work/tail"
printf 'END?BYE\nEXIT 0\nINTERRUPT ME?\n' | diff -u - "$work/tail" ||
  fail "session main: the end of the first run is not as expected"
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
  fail "session main: the end of the interrupted run is not as expected"
for _ in $(seq 100); do
  [ -s "$work/stty.after-interrupt" ] && break
  sleep 0.05
done
cmp -s "$work/stty.before" "$work/stty.after-interrupt" ||
  fail "terminal settings after Ctrl-C: '$(cat "$work/stty.after-interrupt" 2>/dev/null)'," \
    "at start: '$(cat "$work/stty.before")'"

# --- A terminal smaller than 80 x 25 at start: the notice alone, keys typed meanwhile ignored;
# once it is 80 x 25 the dialogue starts at the top left. -----------------------------------
tm new-session -d -s small -x 70 -y 20 "sh -c '\"$demo\" short; echo \"EXIT \$?\"; exec sleep 600'"
if wait_for small "MAKE THE WINDOW"; then
  { echo "MAKE THE WINDOW AT LEAST 80 X 25 TO GO ON (NOW 70 X 20)"; blank_rows 19; } >"$work/expected"
  expect_screen small "the notice at start"
  type_text small "IGNORED"
  send small Enter
  tm resize-window -t small -x 75 -y 22
  wait_for small "(NOW 75 X 22)"
  tm resize-window -t small -x 80 -y 25
  if wait_for small "INTERRUPT ME?" && wait_cursor small "13 0"; then
    { echo "INTERRUPT ME?"; blank_rows 24; } >"$work/expected"
    expect_screen small "the dialogue once the terminal is large enough"
    send small C-c
    wait_for small "EXIT 130"
  fi
fi

# --- A taller terminal with the cursor below row 25: the terminal scrolls up until the
# cursor's row is the screen's last, so the output still follows what was shown. A
# termination signal ends the program with 143 and the terminal's settings restored. --------
cat >"$work/tall.sh" <<EOF
for i in \$(seq 28); do echo "OLD \$i"; done
stty -g >"$work/stty.tall-before"
sh -c 'echo \$\$ >"$work/demo.pid"; exec "$demo" short'; echo "EXIT \$?"
stty -g >"$work/stty.tall-after"
exec sleep 600
EOF
tm new-session -d -s tall -x 80 -y 30 "sh $work/tall.sh"
if wait_for tall "INTERRUPT ME?" && wait_cursor tall "13 24"; then
  {
    for i in $(seq 5 28); do echo "OLD $i"; done
    echo "INTERRUPT ME?"
    blank_rows 5
  } >"$work/expected"
  expect_screen tall "taller terminal"
  kill -TERM "$(cat "$work/demo.pid")"
  if wait_for tall "EXIT 143"; then
    for _ in $(seq 100); do
      [ -s "$work/stty.tall-after" ] && break
      sleep 0.05
    done
    cmp -s "$work/stty.tall-before" "$work/stty.tall-after" ||
      fail "terminal settings after a termination signal differ from those at start"
  fi
fi

# --- A termination signal at a pause (column 0 of a blank row): the cursor stays on that row,
# where the end of a run leaves it. -----------------------------------------------------------
tm new-session -d -s term -x 80 -y 25 \
  "sh -c 'echo \$\$ >\"$work/term.pid\"; exec \"$demo\" pause'; echo \$? >\"$work/term.exit\"; exec sleep 600"
if wait_for term "PRESS <ENTER> TO CONTINUE" && wait_cursor term "0 1"; then
  kill -TERM "$(cat "$work/term.pid")"
  for _ in $(seq 100); do
    [ -s "$work/term.exit" ] && break
    sleep 0.05
  done
  [ "$(cat "$work/term.exit" 2>/dev/null)" = 143 ] ||
    fail "session term: exit code '$(cat "$work/term.exit" 2>/dev/null)', expected 143"
  wait_cursor term "0 1"
fi

# --- Scrolling moves only the screen's 25 rows: the rows below it keep what they showed. ----
tm new-session -d -s below -x 80 -y 30 \
  "sh -c 'seq -f \"OLD %g\" 30 | head -c -1; printf \"\\033[H\"; \"$demo\" rows 2>&1; echo EXIT \$?; exec sleep 600'"
if wait_for below "INTERRUPT ME?" && wait_cursor below "13 24"; then
  {
    for i in $(seq 7 30); do printf 'NEW %02d\n' "$i"; done
    echo "INTERRUPT ME?"
    for i in $(seq 26 30); do echo "OLD $i"; done
  } >"$work/expected"
  expect_screen below "scrolled with rows below the screen"
  # Made smaller while the program waits: the notice; keys typed meanwhile are ignored, and
  # once the terminal is large enough the screen is drawn again as it stood, the rows that were
  # below it cleared with the notice.
  tm resize-window -t below -x 60 -y 30
  if wait_for below "(NOW 60 X 30)"; then
    { echo "MAKE THE WINDOW AT LEAST 80 X 25 TO GO ON (NOW 60 X 30)"; blank_rows 29; } \
      >"$work/expected"
    expect_screen below "the notice while the program runs"
    type_text below "LOST"
    tm resize-window -t below -x 80 -y 30
    if wait_for below "INTERRUPT ME?" && wait_cursor below "13 24"; then
      {
        for i in $(seq 7 30); do printf 'NEW %02d\n' "$i"; done
        echo "INTERRUPT ME?"
        blank_rows 5
      } >"$work/expected"
      expect_screen below "drawn again after the notice"
      type_text below "KEPT"
      wait_cursor below "17 24"
      send below C-c
      wait_for below "EXIT 130"
    fi
  fi
fi

if [ "$failures" -gt 0 ]; then
  echo "tmux console test: $failures failed"
  exit 1
fi
echo "tmux console test: all checks passed"
