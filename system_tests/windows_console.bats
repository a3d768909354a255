#!/usr/bin/env bats
# TUNEPICK and the adjuster on a console: the Linux program on a terminal and the .EXE in the
# Win32 console that wine gives a program started on a terminal, each in tmux at 80 x 25, get
# the same keys, each typed once the program waits for it. The screens (capture-pane) and the
# cursor are compared at every step, and so are the settings files written. Run by
# tools/windows-test.sh
# (ROSTERPREP_BUILD and ROSTERPREP_WINDOWS_BUILD name the two builds).
load helper

setup() {
  need_programs windows
  wait_seconds=10
  tmux_start
  work=$tmux_dir
  # A small roster: the example's two comment lines and its first three cars.
  head -n 5 "$repository/examples/DRIVERS3.TXT" >"$work/DRIVERS3.TXT"
}
teardown() { tmux_stop; }

CHANCE="1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?"
PERCENT="POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):?"
DIRECTION="PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?"

# Starts TUNEPICK ($2: linux or windows) in a new session $1 of $3 columns and $4 rows, in a
# folder of its own holding the roster and an old settings file.
start() {
  local session=$1 side=$2 columns=${3:-80} rows=${4:-25} command
  mkdir -p "$work/$session"
  cp "$work/DRIVERS3.TXT" "$work/$session/"
  printf 'OLD SETTINGS\r\n' >"$work/$session/TUNEPICK.TXT"
  if [ "$side" = linux ]; then
    command=$(program_file TUNEPICK)
  else
    command="$repository/tools/wine-run.sh ${ROSTERPREP_WINDOWS_BUILD:-$repository/build-windows}/wine"
    command+=" $(windows_program_file TUNEPICK)"
  fi
  new_session "$session" "$columns" "$rows" \
    "cd $work/$session && $command; echo \"EXIT \$?\"; exec sleep 600"
}
# Starts the pair $pair: sessions $pair-linux and $pair-windows.
start_pair() {
  start "$pair-linux" linux
  start "$pair-windows" windows
}

# Both sessions of the pair: wait until each shows $1 with the cursor where it stops, then
# compare their screens and cursors ($2 names the step).
same_screens() {
  local text=$1 step=$2 side
  for side in linux windows; do
    wait_for "$pair-$side" "$text"
  done
  # The cursor settles once the program waits for the next key.
  sleep 0.3
  for side in linux windows; do
    screen "$pair-$side" >"$work/$pair-$side.screen"
    cursor "$pair-$side" >>"$work/$pair-$side.screen"
  done
  diff -u "$work/$pair-linux.screen" "$work/$pair-windows.screen" >"$work/diff" ||
    fail "the screens differ at '$step' (- Linux, + Windows; last line: the cursor):
$(cat "$work/diff")"
}

# Types $1 into both sessions of the pair, then Enter unless $2 is "noenter".
type_both() {
  local side
  for side in linux windows; do
    type_text "$pair-$side" "$1"
    [ "${2:-}" = noenter ] || send "$pair-$side" Enter
  done
}
# Sends the tmux key names $@ to both sessions of the pair.
keys_both() {
  local side
  for side in linux windows; do send "$pair-$side" "$@"; done
}
bells() { tm display -p -t "$pair-$1" '#{window_bell_flag}'; }

# Both folders of pair $1 hold just the roster and the old settings file, as at the start.
assert_nothing_written() {
  local side
  for side in linux windows; do
    assert_equal "$(ls -A "$work/$1-$side" | tr '\n' ' ')" "DRIVERS3.TXT TUNEPICK.TXT "
    printf 'OLD SETTINGS\r\n' | cmp -s - "$work/$1-$side/TUNEPICK.TXT" ||
      fail "$1-$side: the old settings file was changed"
  done
}

@test "a whole session: refused answers, Backspace, a line past 79 characters, scrolling" {
  local side i
  pair=whole
  start_pair
  same_screens "$CHANCE" "the first question"
  type_both 12
  same_screens "***ERROR: THIS MUST BE A SINGLE DIGIT***" "a chance above 9"
  type_both 1
  same_screens "$PERCENT" "the percentage"
  type_both "7x" noenter
  keys_both BSpace
  same_screens "${PERCENT}7" "a Backspace"
  type_both ""
  same_screens "$DIRECTION" "the direction"
  for side in linux windows; do
    [ "$(bells $side)" = 0 ] || fail "$pair-$side: a beep before any key was refused"
  done
  type_both "$(printf 'E%.0s' $(seq 85))"
  same_screens "UPPER CASE 'B', 'W' OR 'E'" "a line past 79 characters"
  # The keys past the 79th were refused with a beep.
  for side in linux windows; do
    [ "$(bells $side)" = 1 ] || fail "$pair-$side: no beep for the refused keys"
  done
  type_both E
  same_screens "CAR NUMBER: 78" "the second car"
  type_both 0
  same_screens "$PERCENT" "the second percentage"
  type_both 1
  same_screens "$DIRECTION" "the second direction"
  # Refused directions fill the screen and scroll it.
  for i in $(seq 12); do
    type_both "x$i"
    same_screens "?x$i" "refused direction $i"
  done
  type_both B
  same_screens "CAR NUMBER: 90" "the third car"
  type_both 0
  type_both 2
  type_both W
  same_screens "EXIT 0" "the end"
  cmp -s "$work/whole-linux/TUNEPICK.TXT" "$work/whole-windows/TUNEPICK.TXT" ||
    fail "the settings files differ"
  printf 'CARNO  4     1     7E\r\nCARNO 78     0     1B\r\nCARNO 90     0     2W\r\n' |
    cmp -s - "$work/whole-windows/TUNEPICK.TXT" ||
    fail "TUNEPICK.TXT is not the one answered: $(cat -A "$work/whole-windows/TUNEPICK.TXT")"
}

@test "Ctrl-C: exit code 130, the old settings file kept, no output file left behind" {
  pair=interrupt
  start_pair
  same_screens "$CHANCE" "the first question"
  type_both 1
  same_screens "$PERCENT" "the percentage"
  keys_both C-c
  same_screens "EXIT 130" "after Ctrl-C"
  assert_nothing_written interrupt
}

# An invented roster whose car numbers and names hold the bytes 1 to 31 (but for LF and CR,
# which end a line), 127, bytes above 127 and escape sequences that would clear the screen,
# home or save the cursor, colour or reset the terminal if they reached it as controls.
control_record() {
  printf 'DINFO  %s 0 0 0 500 550 600 650 400 450 300 400 ' "$1"
  printf "$2"
  printf '%*sInvented Team  KESTROX\r\n' 40 ''
}
control_roster() {
  printf '; CONTROL BYTES IN CAR NUMBERS AND NAMES - NO REAL DRIVER IS MEANT\r\n'
  control_record $'\x1b7' 'Esc\x1b7Sv\x1b[2J\x1b[HClr\x1bc\x1b[31mRed'
  control_record 18 '\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0b\x0c\x0e\x0f\x10\x11\x12\x13\x14'
  control_record 19 '\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f\x80\x9b\xb0\xdb\xe1\xfe\xff'
  printf '; END OF FIELD\r\n'
}

# Starts program $2 (TUNEPICK or adjuster) on both sides of the pair $pair at 80 x 25, each in
# a folder of its own holding the control roster and a TUNEPICK.TXT: empty for TUNEPICK; for
# the adjuster two lines of car "<ESC>7", the second of which does not match the roster's car
# 18.
start_pair_on_control_roster() {
  local program=$1 side session command
  for side in linux windows; do
    session=$pair-$side
    mkdir -p "$work/$session"
    control_roster >"$work/$session/DRIVERS3.TXT"
    : >"$work/$session/TUNEPICK.TXT"
    if [ "$program" = adjuster ]; then
      printf 'CARNO \x1b7     0     0B\r\n%.0s' 1 2 >"$work/$session/TUNEPICK.TXT"
    fi
    if [ "$side" = linux ]; then
      command=$(program_file "$program")
    else
      command="$repository/tools/wine-run.sh ${ROSTERPREP_WINDOWS_BUILD:-$repository/build-windows}/wine"
      command+=" $(windows_program_file "$program")"
    fi
    new_session "$session" 80 25 "cd $work/$session && $command; echo \"EXIT \$?\"; exec sleep 600"
  done
}

@test "control bytes in the roster: every byte shows as its glyph, none acts on the console" {
  local car_row car
  pair=control
  start_pair_on_control_roster TUNEPICK
  # Each car's first row as it must show, the glyphs themselves: a byte lost or turned into a
  # control on both sides would not pass the comparison alone.
  local car_rows=(
    'CAR NUMBER: ←7  DRIVER: Esc←7Sv←[2J←[HClr←c←[31mRed'
    'CAR NUMBER: 18  DRIVER: ☺☻♥♦♣♠•◘○♂♀♫☼►◄↕‼¶'
    'CAR NUMBER: 19  DRIVER: §▬↨↑↓→←∟↔▲▼⌂Ç¢░█ß■'
  )
  for car_row in "${car_rows[@]}"; do
    car=${car_row%%  DRIVER*}
    same_screens "$car_row" "$car"
    type_both 0
    same_screens "$PERCENT" "the percentage of $car"
    type_both 0
    same_screens "$DIRECTION" "the direction of $car"
    type_both B
  done
  same_screens "EXIT 0" "the end"
  cmp -s "$work/control-linux/TUNEPICK.TXT" "$work/control-windows/TUNEPICK.TXT" ||
    fail "the settings files differ"
}

# The adjuster shows the mismatch of car "←7" with car 18 and waits at its pause.
@test "Ctrl-C at a pause: the cursor, at column 0 of a blank row, stays on that row" {
  local side paused_at exit_row
  local mismatch="CAR NUMBER ←7 IN TUNEPICK.TXT DOES NOT MATCH CAR NUMBER 18 IN DRIVERS3.TXT."
  pair=pause
  start_pair_on_control_roster adjuster
  for side in linux windows; do wait_for "pause-$side" "$mismatch"; done
  same_screens "PRESS <ENTER> TO CONTINUE" "the pause"
  paused_at=$(cursor pause-linux)
  [ "${paused_at% *}" = 0 ] || fail "pause-linux: the pause's cursor is at $paused_at, not column 0"
  keys_both C-c
  same_screens "EXIT 130" "after Ctrl-C at the pause"
  # The shell's next line starts where the program left the cursor: on the pause's row.
  for side in linux windows; do
    exit_row=$(($(screen "pause-$side" | grep -n "^EXIT 130" | cut -d: -f1) - 1))
    [ "$exit_row" = "${paused_at#* }" ] ||
      fail "pause-$side: the cursor left the pause's row ${paused_at#* } for row $exit_row"
  done
}

# A console smaller than 80 x 25 at start: the notice, nothing of the keys typed meanwhile
# shown, and Ctrl-C still ends the program with nothing written. (Wine's console on a terminal
# keeps the size it had at start, so a window made larger again is tested in the console
# driver's own tests.)
@test "a console of 70 x 20 at start: the notice, typed keys not shown, Ctrl-C ends the run" {
  pair=small
  start small-linux linux 70 20
  start small-windows windows 70 20
  same_screens "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 70 X 20)" "the notice"
  type_both 5
  sleep 0.3
  same_screens "MAKE THE WINDOW" "keys typed while the notice shows"
  keys_both C-c
  same_screens "EXIT 130" "after Ctrl-C"
  assert_nothing_written small
}

# EVENER.EXE typed with its output to a file: the question in the console, the screen's log in
# the file, and the rows the console shows at the end the log's last lines.
@test "EVENER.EXE typed with its log in a file" {
  local folder=$work/logged
  mkdir -p "$folder"
  cp "$repository/examples/DRIVERS3.TXT" "$repository/examples/PITPREP2.TXT" "$folder/"
  new_session logged 80 25 "cd $folder && $repository/tools/wine-run.sh \
    ${ROSTERPREP_WINDOWS_BUILD:-$repository/build-windows}/wine \
    $(windows_program_file evener) >run.log; echo \$? >exit; exec sleep 600"
  wait_for logged "SUPER SPEEDWAY RACE? (Y/N)?"
  type_text logged N
  send logged Enter
  wait_file "$folder/exit"
  assert_equal "$(cat "$folder/exit")" 0
  assert_equal "$(sed -n 2p "$folder/run.log")" \
    "DO YOU WANT TO EVEN THE CARS OUT FOR A SUPER SPEEDWAY RACE? (Y/N)?N"
  screen logged | sed '/^$/d' >"$work/logged.screen"
  tail -n "$(wc -l <"$work/logged.screen")" "$folder/run.log" |
    diff -u - "$work/logged.screen" >"$work/diff" ||
    fail "the console's rows are not the log's last lines (- log, + console):
$(cat "$work/diff")"
  ! grep -q $'\e' "$folder/run.log" || fail "the log holds escape sequences"
}

# TUNEPICK.EXE with its answers from a file and no `>`: the log goes to the console, written as
# its characters, so the names' bytes above 127 show as their glyphs (not as the UTF-8 bytes
# read in the console's code page) and every row is a line of the Linux program's log.
@test "a scripted run's log on the console shows every glyph as the log file holds it" {
  local folder side
  for side in linux windows; do
    folder=$work/scripted-$side
    mkdir -p "$folder"
    {
      printf '; GLYPHS ABOVE 127 IN THE NAMES\r\n'
      control_record 44 '\x8e\x99\x81\xe1'
      control_record 55 '\xb0\xdb\x9b\xe0'
    } >"$folder/DRIVERS3.TXT"
    printf '0\n0\nB\n1\n5\nW\n' >"$folder/answers"
  done
  folder=$work/scripted-linux
  (cd "$folder" && "$(program_file TUNEPICK)" <answers >linux.log) ||
    fail "the Linux TUNEPICK failed on the answers"
  new_session scripted 80 25 "cd $work/scripted-windows && $repository/tools/wine-run.sh \
    ${ROSTERPREP_WINDOWS_BUILD:-$repository/build-windows}/wine \
    $(windows_program_file TUNEPICK) <answers; echo \"EXIT \$?\"; exec sleep 600"
  wait_for scripted "EXIT 0"
  grep -qF 'DRIVER: ÄÖüß' "$folder/linux.log" || fail "the Linux log lacks the glyphs"
  # The console's rows but the exit line, against the log's lines but its form feeds.
  screen scripted | sed '/^$/d; /^EXIT 0$/d' >"$work/scripted.screen"
  grep -v $'^\f$' "$folder/linux.log" | tail -n "$(wc -l <"$work/scripted.screen")" |
    diff -u - "$work/scripted.screen" >"$work/diff" ||
    fail "the console's rows are not the log's lines (- log, + console):
$(cat "$work/diff")"
}

# A double-clicked program's window closes when it ends; its launcher waits for a key first.
# ADJUSTER-RUN.CMD, beside ADJUSTER.EXE in the roster's folder, runs it there, keeps its
# announcements on the screen until a key comes, and ends with the adjuster's exit code.
@test "ADJUSTER-RUN.CMD runs the adjuster in its folder and waits for a key before it ends" {
  local build=${ROSTERPREP_WINDOWS_BUILD:-$repository/build-windows} folder=$work/launcher
  mkdir -p "$folder"
  cp "$work/DRIVERS3.TXT" "$(windows_program_file adjuster)" "$build/docs/ADJUSTER-RUN.CMD" \
    "$folder/"
  printf 'CARNO  4     1     7B\r\nCARNO 78     1    12W\r\nCARNO 90     0     2W\r\n' \
    >"$folder/TUNEPICK.TXT"
  new_session launcher 80 25 "cd $folder && $repository/tools/wine-run.sh $build/wine \
    cmd /c ADJUSTER-RUN.CMD; echo \"EXIT \$?\"; exec sleep 600"
  wait_for launcher "Press any key"
  sleep 0.5
  screen launcher >"$work/launcher.screen"
  grep -qF "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER  4 BY  7% B." "$work/launcher.screen" &&
    grep -qF "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 78 BY 12% W." \
      "$work/launcher.screen" || fail "the announcements are not shown: $(cat "$work/launcher.screen")"
  ! grep -q '^EXIT' "$work/launcher.screen" || fail "the launcher ended without waiting"
  [ -f "$folder/DRIVERS2.TXT" ] || fail "the adjuster wrote no DRIVERS2.TXT in the folder"
  send launcher Enter
  wait_for launcher "EXIT 0"
}
