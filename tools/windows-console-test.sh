#!/usr/bin/env bash
# TUNEPICK and the adjuster on a console: the Linux program on a terminal and the .EXE in the
# Win32 console that wine gives a program started on a terminal, each in tmux at 80 x 25, get
# the same keys, each typed once the program waits for it. The screens (capture-pane) and the
# cursor are compared at every step, and so are the settings files written.
# Usage: windows-console-test.sh LINUX_BUILD WINDOWS_BUILD   (wine prefix: WINDOWS_BUILD/wine)
set -u
cd "$(dirname "$0")/.."
linux_build=$(realpath "${1:?usage: windows-console-test.sh LINUX_BUILD WINDOWS_BUILD}")
windows_build=$(realpath "${2:?usage: windows-console-test.sh LINUX_BUILD WINDOWS_BUILD}")
linux_tunepick=$linux_build/tunepick/TUNEPICK
windows_tunepick=$windows_build/tunepick/TUNEPICK.EXE
linux_adjuster=$linux_build/adjuster/adjuster
windows_adjuster=$windows_build/adjuster/ADJUSTER.EXE
wine_run="$PWD/tools/wine-run.sh $windows_build/wine"
for file in "$linux_tunepick" "$windows_tunepick" "$linux_adjuster" "$windows_adjuster"; do
  if [ ! -x "$file" ]; then
    echo "FAIL: $file is not built"
    exit 1
  fi
done
. common/tests/tmux_harness.sh rosterprep-windows-console 10

# A small roster: the example's two comment lines and its first three cars.
head -n 5 examples/DRIVERS3.TXT >"$work/DRIVERS3.TXT"

# Starts TUNEPICK ($2: linux or windows) in a new session $1 of $3 columns and $4 rows, in a
# folder of its own holding the roster and an old settings file.
start() {
  local session=$1 side=$2 columns=${3:-80} rows=${4:-25} command
  mkdir -p "$work/$session"
  cp "$work/DRIVERS3.TXT" "$work/$session/"
  printf 'OLD SETTINGS\r\n' >"$work/$session/TUNEPICK.TXT"
  if [ "$side" = linux ]; then command=$linux_tunepick; else command="$wine_run $windows_tunepick"; fi
  tm new-session -d -s "$session" -x "$columns" -y "$rows" \
    "cd $work/$session && $command; echo \"EXIT \$?\"; exec sleep 600"
}

# Both sessions of pair $1 (sessions $1-linux and $1-windows): wait until each shows $2 with
# the cursor where it stops, then compare their screens and cursors ($3 names the step).
same_screens() {
  local pair=$1 text=$2 step=$3 side
  for side in linux windows; do
    wait_for "$pair-$side" "$text" || return 1
  done
  # The cursor settles once the program waits for the next key.
  sleep 0.3
  for side in linux windows; do
    screen "$pair-$side" >"$work/$pair-$side.screen"
    cursor "$pair-$side" >>"$work/$pair-$side.screen"
  done
  if ! diff -u "$work/$pair-linux.screen" "$work/$pair-windows.screen" >"$work/diff"; then
    fail "$pair: the screens differ at '$step' (- Linux, + Windows; last line: the cursor):"
    cat "$work/diff"
  fi
}

# Types $1 into both sessions of the pair $pair, then Enter unless $2 is "noenter".
type_both() {
  local side
  for side in linux windows; do
    tm send-keys -t "$pair-$side" -l -- "$1"
    [ "${2:-}" = noenter ] || tm send-keys -t "$pair-$side" Enter
  done
}
# Sends the tmux key names $@ to both sessions of the pair $pair.
keys_both() {
  local side
  for side in linux windows; do tm send-keys -t "$pair-$side" "$@"; done
}

# --- A whole session: refused answers, Backspace, a line past 79 characters, scrolling. ----
CHANCE="1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?"
PERCENT="POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):?"
DIRECTION="PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?"
pair=whole
start whole-linux linux
start whole-windows windows
same_screens whole "$CHANCE" "the first question"
type_both 12
same_screens whole "***ERROR: THIS MUST BE A SINGLE DIGIT***" "a chance above 9"
type_both 1
same_screens whole "$PERCENT" "the percentage"
type_both "7x" noenter
keys_both BSpace
same_screens whole "${PERCENT}7" "a Backspace"
type_both ""
same_screens whole "$DIRECTION" "the direction"
bells() { tm display -p -t "$pair-$1" '#{window_bell_flag}'; }
for side in linux windows; do
  [ "$(bells $side)" = 0 ] || fail "$pair-$side: a beep before any key was refused"
done
type_both "$(printf 'E%.0s' $(seq 85))"
same_screens whole "UPPER CASE 'B', 'W' OR 'E'" "a line past 79 characters"
# The keys past the 79th were refused with a beep.
for side in linux windows; do
  [ "$(bells $side)" = 1 ] || fail "$pair-$side: no beep for the refused keys"
done
type_both E
same_screens whole "CAR NUMBER: 78" "the second car"
type_both 0
same_screens whole "$PERCENT" "the second percentage"
type_both 1
same_screens whole "$DIRECTION" "the second direction"
# Refused directions fill the screen and scroll it.
for i in $(seq 12); do
  type_both "x$i"
  same_screens whole "?x$i" "refused direction $i" || break
done
type_both B
same_screens whole "CAR NUMBER: 90" "the third car"
type_both 0
type_both 2
type_both W
same_screens whole "EXIT 0" "the end"
if ! cmp -s "$work/whole-linux/TUNEPICK.TXT" "$work/whole-windows/TUNEPICK.TXT"; then
  fail "whole: the settings files differ"
fi
printf 'CARNO  4     1     7E\r\nCARNO 78     0     1B\r\nCARNO 90     0     2W\r\n' |
  cmp -s - "$work/whole-windows/TUNEPICK.TXT" ||
  fail "whole: TUNEPICK.TXT is not the one answered: $(cat -A "$work/whole-windows/TUNEPICK.TXT")"

# --- Ctrl-C: exit code 130, the old settings file kept, no output file left behind. --------
pair=interrupt
start interrupt-linux linux
start interrupt-windows windows
same_screens interrupt "$CHANCE" "the first question"
type_both 1
same_screens interrupt "$PERCENT" "the percentage"
keys_both C-c
same_screens interrupt "EXIT 130" "after Ctrl-C"
for side in linux windows; do
  [ "$(ls -A "$work/interrupt-$side")" = "$(printf 'DRIVERS3.TXT\nTUNEPICK.TXT')" ] ||
    fail "interrupt-$side: the folder holds $(ls -A "$work/interrupt-$side" | tr '\n' ' ')"
  printf 'OLD SETTINGS\r\n' | cmp -s - "$work/interrupt-$side/TUNEPICK.TXT" ||
    fail "interrupt-$side: the old settings file was changed"
done

# --- Control bytes in the roster: every byte shows as its glyph, none acts on the console. ---
# An invented roster whose car numbers and names hold the bytes 1 to 31 (but for LF and CR,
# which end a line), 127, bytes above 127 and escape sequences that would clear the screen,
# home or save the cursor, colour or reset the terminal if they reached it as controls.
control_record() {
  printf 'DINFO  %s 0 0 0 500 550 600 650 400 450 300 400 ' "$1"
  printf "$2"
  printf '%*sInvented Team  KESTROX\r\n' 40 ''
}
mkdir -p "$work/control"
{
  printf '; CONTROL BYTES IN CAR NUMBERS AND NAMES - NO REAL DRIVER IS MEANT\r\n'
  control_record $'\x1b7' 'Esc\x1b7Sv\x1b[2J\x1b[HClr\x1bc\x1b[31mRed'
  control_record 18 '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14'
  control_record 19 '\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f\x80\x9b\xb0\xdb\xe1\xfe\xff'
  printf '; END OF FIELD\r\n'
} >"$work/control/DRIVERS3.TXT"

# Starts program $3 (TUNEPICK or adjuster) on side $2 in a new session $1 at 80 x 25, in a
# folder of its own holding the control roster and a TUNEPICK.TXT: empty for TUNEPICK; for the
# adjuster two lines of car "<ESC>7", the second of which does not match the roster's car 18.
start_on_control_roster() {
  local session=$1 side=$2 program=$3 command
  mkdir -p "$work/$session"
  cp "$work/control/DRIVERS3.TXT" "$work/$session/"
  : >"$work/$session/TUNEPICK.TXT"
  if [ "$program" = adjuster ]; then
    printf 'CARNO \x1b7     0     0B\r\n%.0s' 1 2 >"$work/$session/TUNEPICK.TXT"
  fi
  case "$side-$program" in
    linux-TUNEPICK) command=$linux_tunepick ;;
    linux-adjuster) command=$linux_adjuster ;;
    windows-TUNEPICK) command="$wine_run $windows_tunepick" ;;
    windows-adjuster) command="$wine_run $windows_adjuster" ;;
  esac
  tm new-session -d -s "$session" -x 80 -y 25 \
    "cd $work/$session && $command; echo \"EXIT \$?\"; exec sleep 600"
}

pair=control
start_on_control_roster control-linux linux TUNEPICK
start_on_control_roster control-windows windows TUNEPICK
# Each car's first row as it must show, the glyphs themselves: a byte lost or turned into a
# control on both sides would not pass the comparison alone.
car_rows=(
  'CAR NUMBER: ←7  DRIVER: Esc←7Sv←[2J←[HClr←c←[31mRed'
  'CAR NUMBER: 18  DRIVER: ☺☻♥♦♣♠•◘○♂♀♫☼►◄↕‼¶'
  'CAR NUMBER: 19  DRIVER: §▬↨↑↓→←∟↔▲▼⌂Ç¢░█ß■'
)
for car_row in "${car_rows[@]}"; do
  same_screens control "$car_row" "${car_row%%  DRIVER*}" || break
  type_both 0
  same_screens control "$PERCENT" "the percentage of ${car_row%%  DRIVER*}" || break
  type_both 0
  same_screens control "$DIRECTION" "the direction of ${car_row%%  DRIVER*}" || break
  type_both B
done
same_screens control "EXIT 0" "the end"
cmp -s "$work/control-linux/TUNEPICK.TXT" "$work/control-windows/TUNEPICK.TXT" ||
  fail "control: the settings files differ"

# --- Ctrl-C at a pause: the cursor, at column 0 of a blank row, stays on that row. ---------
# The adjuster shows the mismatch of car "←7" with car 18 and waits at its pause.
pair=pause
start_on_control_roster pause-linux linux adjuster
start_on_control_roster pause-windows windows adjuster
MISMATCH="CAR NUMBER ←7 IN TUNEPICK.TXT DOES NOT MATCH CAR NUMBER 18 IN DRIVERS3.TXT."
for side in linux windows; do wait_for "pause-$side" "$MISMATCH"; done
if same_screens pause "PRESS <ENTER> TO CONTINUE" "the pause"; then
  paused_at=$(cursor pause-linux)
  [ "${paused_at% *}" = 0 ] || fail "pause-linux: the pause's cursor is at $paused_at, not column 0"
  keys_both C-c
  same_screens pause "EXIT 130" "after Ctrl-C at the pause"
  # The shell's next line starts where the program left the cursor: on the pause's row.
  for side in linux windows; do
    exit_row=$(($(screen "pause-$side" | grep -n "^EXIT 130" | cut -d: -f1) - 1))
    [ "$exit_row" = "${paused_at#* }" ] ||
      fail "pause-$side: the cursor left the pause's row ${paused_at#* } for row $exit_row"
  done
fi

# --- A console smaller than 80 x 25 at start: the notice, nothing of the keys typed meanwhile
# shown, and Ctrl-C still ends the program with nothing written. (Wine's console on a
# terminal keeps the size it had at start, so a window made larger again is tested in the console driver's own tests.) --------
pair=small
start small-linux linux 70 20
start small-windows windows 70 20
same_screens small "MAKE THE WINDOW AT LEAST 80 X 25 TO GO ON (NOW 70 X 20)" "the notice"
type_both 5
sleep 0.3
same_screens small "MAKE THE WINDOW" "keys typed while the notice shows"
keys_both C-c
same_screens small "EXIT 130" "after Ctrl-C"
for side in linux windows; do
  [ "$(ls -A "$work/small-$side")" = "$(printf 'DRIVERS3.TXT\nTUNEPICK.TXT')" ] ||
    fail "small-$side: the folder holds $(ls -A "$work/small-$side" | tr '\n' ' ')"
  printf 'OLD SETTINGS\r\n' | cmp -s - "$work/small-$side/TUNEPICK.TXT" ||
    fail "small-$side: the old settings file was changed"
done

# --- EVENER.EXE typed with its output to a file: the question in the console, the screen's log
# in the file, and the rows the console shows at the end the log's last lines. --------------
mkdir -p "$work/logged"
cp examples/DRIVERS3.TXT examples/PITPREP2.TXT "$work/logged/"
tm new-session -d -s logged -x 80 -y 25 "cd $work/logged && $wine_run \
  $windows_build/evener/EVENER.EXE >run.log; echo \$? >exit; exec sleep 600"
if wait_for logged "SUPER SPEEDWAY RACE? (Y/N)?"; then
  tm send-keys -t logged -l -- N
  tm send-keys -t logged Enter
  for _ in $(seq 200); do
    [ -s "$work/logged/exit" ] && break
    sleep 0.05
  done
  [ "$(cat "$work/logged/exit" 2>/dev/null)" = 0 ] ||
    fail "logged: exit code '$(cat "$work/logged/exit" 2>/dev/null)'"
  [ "$(sed -n 2p "$work/logged/run.log")" = \
    "DO YOU WANT TO EVEN THE CARS OUT FOR A SUPER SPEEDWAY RACE? (Y/N)?N" ] ||
    fail "logged: the log does not hold the answered question: $(head -c 300 "$work/logged/run.log")"
  screen logged | sed '/^$/d' >"$work/logged.screen"
  tail -n "$(wc -l <"$work/logged.screen")" "$work/logged/run.log" |
    diff -u - "$work/logged.screen" >"$work/diff" ||
    {
      fail "logged: the console's rows are not the log's last lines (- log, + console):"
      cat "$work/diff"
    }
  grep -q $'\e' "$work/logged/run.log" && fail "logged: the log holds escape sequences"
fi

if [ "$failures" -gt 0 ]; then
  echo "windows console test: $failures failed"
  exit 1
fi
echo "windows console test: the Windows programs showed what the Linux ones showed at every step"
