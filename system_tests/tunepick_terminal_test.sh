#!/usr/bin/env bash
# TUNEPICK on a real terminal: a tmux session of exactly 80 x 25 runs it on the small roster.
# Each answer is typed only once the cursor stands behind its question; refused answers bring
# their messages. The screen and the cursor are compared exactly with the expected ones, the
# terminal settings must be as before, the settings file is replaced only at the end, and the
# master roster stays as it was. Usage: tunepick_terminal_test.sh TUNEPICK adjuster evener
. "$(dirname "$0")/lib.sh"

need_tool tmux tmux
make_scratch
install_programs "$@"
run="$scratch/run"
mkdir "$run"
cp "$fixtures/small/DRIVERS3.TXT" "$run/"
printf 'OLD SETTINGS\r\n' >"$run/TUNEPICK.TXT"
socket="rosterprep-tunepick-$$"
printf 'set -g status off\n' >"$scratch/tmux.conf"
# kill-server leaves the socket file behind.
cleanup_extra='tmux -L "$socket" kill-server >/dev/null 2>&1; rm -f "${socket_path:-}"'

tm() { tmux -u -L "$socket" -f "$scratch/tmux.conf" "$@"; }
screen() { tm capture-pane -p -t main; }
cursor() { tm display -p -t main '#{cursor_x} #{cursor_y}'; }

# Polls until the cursor stands at "$1" ("column row"), for at most 5 seconds.
wait_cursor() {
  for _ in $(seq 100); do
    [ "$(cursor)" = "$1" ] && return 0
    sleep 0.05
  done
  fail "the cursor stands at '$(cursor)', expected '$1'; the screen was:"
  screen
  return 1
}

# Waits for the question whose answer goes to "$1", then types answer $2 and Enter.
answer() {
  wait_cursor "$1" || return 1
  tm send-keys -t main -l -- "$2"
  tm send-keys -t main Enter
}

# Compares the whole screen with standard input; $1 names the screen.
expect_screen() {
  cat >"$scratch/expected"
  screen >"$scratch/actual"
  if ! diff -u "$scratch/expected" "$scratch/actual" >"$scratch/diff"; then
    fail "screen '$1' differs (- expected, + shown):"
    cat "$scratch/diff"
  fi
}
blank_rows() { for _ in $(seq "$1"); do echo; done; }

cat >"$scratch/session.sh" <<EOF
cd "$run"
stty -g >"$scratch/stty.before"
"$TUNEPICK"
echo \$? >"$scratch/exit"
stty -g >"$scratch/stty.after"
exec sleep 600
EOF
tm new-session -d -s main -x 80 -y 25 "sh $scratch/session.sh"
socket_path=$(tm display -p '#{socket_path}')

# Car 1: a chance of 10 and a percentage of 150 are refused with both lines of their question
# again; a lower-case direction is refused with only the direction question again.
answer "45 2" 10
answer "45 5" 3
answer "49 7" 150
answer "49 10" 75
answer "56 11" b
wait_cursor "56 13"
{
  cat <<'EOF'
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
EOF
  blank_rows 11
} | expect_screen "car 1 after three refused answers"
# While the run goes on, the new settings are in a hidden file and the old file stands.
ls -A "$run" | grep -q '^\.TUNEPICK\.TXT\.' || fail "no hidden output file during the run"
[ "$(cat "$run/TUNEPICK.TXT")" = $'OLD SETTINGS\r' ] || fail "TUNEPICK.TXT changed during the run"
answer "56 13" B

# Car 12, then car 0 (asked like any other car).
answer "45 2" 0
answer "49 4" -5
answer "56 5" E
answer "45 2" 9
answer "49 4" 0
answer "56 5" W
for _ in $(seq 100); do
  [ -s "$scratch/stty.after" ] && break
  sleep 0.05
done
{
  cat <<'EOF'
CAR NUMBER:  0  DRIVER: Pace
ZERO (0) MEANS NO CHANCE
1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?9
(ie. 75 would equal 75% change)
POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):?0
PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?W
EOF
  blank_rows 19
} | expect_screen "car 0 at the end"
# The end leaves the cursor on the blank row below the last answer.
[ "$(cursor)" = "0 6" ] || fail "the cursor stands at '$(cursor)' at the end, expected '0 6'"
[ "$(cat "$scratch/exit" 2>/dev/null)" = 0 ] ||
  fail "exit code '$(cat "$scratch/exit" 2>/dev/null)', expected 0"
cmp -s "$scratch/stty.before" "$scratch/stty.after" ||
  fail "terminal settings at the end '$(cat "$scratch/stty.after" 2>/dev/null)'," \
    "at start '$(cat "$scratch/stty.before")'"
printf 'CARNO  1     3    75B\r\nCARNO 12     0    -5E\r\nCARNO  0     9     0W\r\n' |
  cmp - "$run/TUNEPICK.TXT" || fail "TUNEPICK.TXT is not the expected settings file"
cmp -s "$run/DRIVERS3.TXT" "$fixtures/small/DRIVERS3.TXT" || fail "DRIVERS3.TXT was changed"
[ "$(ls -A "$run" | tr '\n' ' ')" = "DRIVERS3.TXT TUNEPICK.TXT " ] ||
  fail "the folder holds $(ls -A "$run" | tr '\n' ' ')"

finish "TUNEPICK on a terminal"
