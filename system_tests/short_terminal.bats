#!/usr/bin/env bats
# The programs on a terminal of 80 x 24, one row short of the screen. Each run goes in tmux
# beside the same run on a terminal of 80 x 25, started below five lines of the shell's own,
# with the clock frozen; both get the same keys, each typed once both programs wait for it. At
# every step the 24 rows shown must be, cell by cell, the 25-row terminal's first 24 rows (the
# screen's rows 0 to 23) until the screen's cursor has reached its last row since the start or
# the last clear, its last 24 rows after (the screen's rows 1 to 24, the shell's lines above
# moved with them), with the cursor one row higher. Also: a terminal made 80 x 24 and back while
# TUNEPICK runs, and the adjuster ending in a window too small.
load helper

setup() {
  make_scratch
  install_programs
  tmux_start
  mkdir "$scratch/files"
}
teardown() {
  tmux_stop
  remove_scratch
}

FROZEN='2026-12-22 10:00:00'
CHANCE="1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?"
PERCENT="POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):?"
DIRECTION="PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?"

# Writes the session script of program $1 in folder $2 (a copy of $scratch/files), exit code
# and terminal settings around it in $2.exit and $2.stty-*.
session_script() {
  local program=$1 folder=$2
  mkdir -p "$folder"
  cp "$scratch/files/"* "$folder/"
  cat >"$folder.sh" <<SCRIPT
cd "$folder"
for i in 1 2 3 4 5; do echo "SHELL LINE \$i"; done
stty -g >"$folder.stty-before"
TZ=UTC FAKETIME='$FROZEN' FAKETIME_DONT_FAKE_MONOTONIC=1 LD_PRELOAD='$(faketime_library)' \
  "$(program_path "$program")"
code=\$?
stty -g >"$folder.stty-after"
echo "EXIT \$code"
echo \$code >"$folder.exit"
exec sleep 600
SCRIPT
}

# Starts program $1 in the sessions $pair-24 (80 x 24, or $2 rows) and $pair-25 (80 x 25).
start_pair() {
  local program=$1 rows
  for rows in 24 25; do session_script "$program" "$scratch/$pair-$rows"; done
  new_session "$pair-24" 80 "${2:-24}" "sh $scratch/$pair-24.sh"
  new_session "$pair-25" 80 25 "sh $scratch/$pair-25.sh"
}

# Waits until both sessions show $1 and their cursors settle, then compares them: a session
# of 24 rows shows the 25-row session's rows from $3 + 1 (the screen's first row in view: 0 or
# 1), its cursor $3 rows higher; one of 25 rows shows the same. $2 names the step.
same_rows() {
  local text=$1 step=$2 view=$3 rows x y
  wait_for "$pair-24" "$text"
  wait_for "$pair-25" "$text"
  sleep 0.3
  rows=$(tm display -p -t "$pair-24" '#{pane_height}')
  [ "$rows" = 24 ] || view=0
  screen "$pair-25" | sed -n "$((view + 1)),$((view + rows))p" >"$scratch/expected"
  read -r x y < <(cursor "$pair-25")
  echo "$x $((y - view))" >>"$scratch/expected"
  { screen "$pair-24"; cursor "$pair-24"; } >"$scratch/shown"
  diff -u "$scratch/expected" "$scratch/shown" >"$scratch/diff" ||
    fail "at '$step' the $rows rows differ from the 25 from row $((view + 1)) (- expected, + shown; last line: the cursor):
$(cat "$scratch/diff")"
}

# Types $1 and Enter into both sessions of the pair.
type_both() {
  local rows
  for rows in 24 25; do
    type_text "$pair-$rows" "$1"
    send "$pair-$rows" Enter
  done
}

# Both runs ended with exit code $1 and wrote the same file $2; the terminal of 24 rows got its
# settings back.
same_ends() {
  wait_file "$scratch/$pair-24.exit"
  wait_file "$scratch/$pair-25.exit"
  assert_equal "$(cat "$scratch/$pair-24.exit")" "$1"
  assert_equal "$(cat "$scratch/$pair-25.exit")" "$1"
  cmp "$scratch/$pair-24/$2" "$scratch/$pair-25/$2" || fail "the two runs wrote different $2"
  cmp -s "$scratch/$pair-24.stty-before" "$scratch/$pair-24.stty-after" ||
    fail "the terminal's settings at the end differ from those at start"
}

@test "TUNEPICK at 80 x 24: four cars, one of them scrolled by refused answers" {
  local i
  pair=tunepick
  head -n 6 "$repository/examples/DRIVERS3.TXT" >"$scratch/files/DRIVERS3.TXT"
  start_pair TUNEPICK
  same_rows "$CHANCE" "car 4: the chance" 0
  type_both 3
  same_rows "$PERCENT" "car 4: the percentage" 0
  type_both 10
  same_rows "$DIRECTION" "car 4: the direction" 0
  type_both E
  same_rows "CAR NUMBER: 78" "car 78" 0
  type_both 0
  type_both 1
  same_rows "$DIRECTION" "car 78: the direction" 0
  # Each refused direction takes two rows: the tenth brings the cursor to the screen's last
  # row, and from then on the screen scrolls.
  for i in $(seq 12); do
    type_both "x$i"
    same_rows "?x$i" "refused direction $i" $((i >= 10))
  done
  type_both B
  same_rows "CAR NUMBER: 90" "car 90, after a clear" 0
  type_both 0
  type_both 2
  type_both W
  same_rows "CAR NUMBER: 36" "car 36" 0
  type_both 1
  type_both 5
  type_both B
  same_rows "EXIT 0" "the end" 0
  same_ends 0 TUNEPICK.TXT
  printf 'CARNO  4     3    10E\r\nCARNO 78     0     1B\r\nCARNO 90     0     2W\r\nCARNO 36     1     5B\r\n' |
    cmp -s - "$scratch/tunepick-24/TUNEPICK.TXT" ||
    fail "TUNEPICK.TXT is not the one answered: $(cat -A "$scratch/tunepick-24/TUNEPICK.TXT")"
}

@test "evener at 80 x 24: a dialogue long enough to scroll, then the announcements" {
  local question
  pair=evener
  cp "$repository/examples/DRIVERS3.TXT" "$repository/examples/PITPREP2.TXT" "$scratch/files/"
  start_pair evener
  same_rows "SUPER SPEEDWAY RACE? (Y/N)?" "the first question" 0
  type_both y
  same_rows "UPPER CASE 'Y' OR 'N'" "a lower-case answer" 0
  type_both Y
  # Refused percentages, each three rows, then refused aggression floors past the last row.
  for question in 5 X 150 9; do
    same_rows "CARS RUN TOGETHER:" "before the percentage $question" 0
    type_both "$question"
  done
  same_rows "CARS RUN TOGETHER:" "the percentage asked again" 0
  type_both 25
  same_rows "INCREASE THE AGRESSION RANGES? (Y/N)?" "the aggression question" 0
  type_both Y
  same_rows "LOWEST AGGRESSION VALUE:" "the aggression floor" 0
  type_both 50
  same_rows "RANGE OF 100 - 999" "a floor too low" 0
  type_both X
  same_rows "NUMBERIC" "a floor that is no number" 1
  type_both 1000
  same_rows "RANGE OF 100 - 999" "a floor too high" 1
  type_both 500
  same_rows "EXIT 0" "the end" 1
  same_ends 0 DRIVERS2.TXT
}

# Every car of the example has a chance of 1, so that each is announced; the settings of the
# 4th, the 12th and the 35th car name other cars, so that the adjuster pauses with the screen's
# rows 0 to 23 in view, right after the step to rows 1 to 24 (the shell's lines moved up one
# row with them), and once the screen has scrolled.
@test "adjuster at 80 x 24 below the shell's lines: mismatch pauses before, at and after the step" {
  pair=adjuster
  cp "$repository/examples/DRIVERS3.TXT" "$scratch/files/"
  sed 's/^\(.\{13\}\)./\11/; 4s/^CARNO ../CARNO 97/; 12s/^CARNO ../CARNO 98/; 35s/^CARNO ../CARNO 99/' \
    "$repository/examples/TUNEPICK.TXT" >"$scratch/files/TUNEPICK.TXT"
  start_pair adjuster
  same_rows "CAR NUMBER 97 IN TUNEPICK.TXT" "the first pause" 0
  assert_equal "$(screen adjuster-24 | head -n 1)" "SHELL LINE 1"
  type_both ""
  same_rows "CAR NUMBER 98 IN TUNEPICK.TXT" "the second pause, on the screen's last row" 1
  assert_equal "$(screen adjuster-25 | head -n 1)" "SHELL LINE 1"
  assert_equal "$(screen adjuster-24 | head -n 1)" "SHELL LINE 2"
  type_both ""
  same_rows "CAR NUMBER 99 IN TUNEPICK.TXT" "the third pause, after scrolling" 1
  type_both ""
  same_rows "EXIT 0" "the end" 1
  same_ends 0 DRIVERS2.TXT
}

@test "TUNEPICK made 80 x 24 and back to 80 x 25 while it runs" {
  local i
  pair=resize
  head -n 6 "$repository/examples/DRIVERS3.TXT" >"$scratch/files/DRIVERS3.TXT"
  start_pair TUNEPICK 25
  same_rows "$CHANCE" "car 4 at 80 x 25" 0
  type_both 3
  tm resize-window -t resize-24 -x 80 -y 24
  same_rows "$PERCENT" "made 80 x 24" 0
  type_both 10
  type_both E
  same_rows "CAR NUMBER: 78" "car 78" 0
  type_both 0
  type_both 1
  for i in $(seq 11); do
    type_both "x$i"
    same_rows "?x$i" "refused direction $i" $((i >= 10))
  done
  # Back to 80 x 25 after the screen has scrolled: all 25 rows again; then 80 x 24 once more,
  # rows 1 to 24 at once.
  tm resize-window -t resize-24 -x 80 -y 25
  same_rows "?x11" "made 80 x 25 again" 0
  type_both x12
  same_rows "?x12" "refused direction 12 at 80 x 25" 0
  tm resize-window -t resize-24 -x 80 -y 24
  same_rows "?x12" "made 80 x 24 again" 1
  type_both B
  same_rows "CAR NUMBER: 90" "car 90" 0
  for i in 0 2 W 1 5 B; do type_both "$i"; done
  same_rows "EXIT 0" "the end" 0
  same_ends 0 TUNEPICK.TXT
}

# The adjuster asks nothing: started in a window too small it no longer waits. It writes
# DRIVERS2.TXT, the notice goes, its rows come as plain lines (the run's log), and it ends with
# its exit code and the terminal as it was.
@test "the adjuster ending in a window of 70 x 20: its rows as lines, no wait" {
  pair=small
  cp "$repository/examples/DRIVERS3.TXT" "$repository/examples/TUNEPICK.TXT" "$scratch/files/"
  session_script adjuster "$scratch/small"
  new_session small 70 20 "sh $scratch/small.sh"
  wait_file "$scratch/small.exit"
  assert_equal "$(cat "$scratch/small.exit")" 0
  { cat "$fixtures/examples/adjuster.log"; echo "EXIT 0"; blank_rows 7; } |
    expect_screen small "the rows in place of the notice"
  cmp "$scratch/small/DRIVERS2.TXT" "$fixtures/examples/adjuster.DRIVERS2.TXT" ||
    fail "DRIVERS2.TXT is not the frozen-clock run's"
  cmp -s "$scratch/small.stty-before" "$scratch/small.stty-after" ||
    fail "the terminal's settings at the end differ from those at start"
}
