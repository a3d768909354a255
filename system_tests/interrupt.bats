#!/usr/bin/env bats
# Ctrl-C on a real terminal (tmux, 80 x 25) while each program waits with its output half
# written: TUNEPICK at its first question, the adjuster and the evener at the pause after a
# car-number mismatch (their settings file is empty). Each must end with exit code 130, give
# the terminal back its settings (stty -g before and after), remove its hidden output file and
# leave the old output and the master roster as they were. Then the same for a scripted run of
# the adjuster ended at its pause by TERM, by HUP and by a log reader that went away.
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

# Starts program $1 in a folder of its own, prepared by the commands $2, in session $1.
start() {
  local name=$1 folder="$scratch/$1"
  mkdir -p "$folder/run"
  cp "$fixtures/small/DRIVERS3.TXT" "$folder/run/"
  printf 'OLD WORKING ROSTER\r\n' >"$folder/run/DRIVERS2.TXT"
  (cd "$folder/run" && eval "$2")
  cat >"$folder/session.sh" <<SCRIPT
cd "$folder/run"
stty -g >"$folder/stty.before"
"$(program_path "$name")"
echo \$? >"$folder/exit"
stty -g >"$folder/stty.after"
exec sleep 600
SCRIPT
  snapshot "$folder/run" "$folder/before"
  new_session "$name" 80 25 "sh $folder/session.sh"
}

# Waits until the cursor of session $1 stands at "$2" and its screen shows the text $3.
wait_question() {
  wait_for "$1" "$3"
  wait_cursor "$1" "$2"
}

# Sends Ctrl-C to session $1, whose output is half written, and checks how it ended. With $2,
# the text of the next question, the Ctrl-C must come while the program is busy before it.
interrupt() {
  local name=$1 next=${2:-} folder="$scratch/$1" target
  target=$(target_of "$name")
  ls -A "$folder/run" | grep -q "^\.$target\." || fail "no hidden output file while it waits"
  send "$name" C-c
  if [ -n "$next" ]; then
    ! screen "$name" | grep -qF -- "$next" ||
      fail "the program was no longer busy when Ctrl-C came: the screen shows '$next'"
  fi
  wait_file "$folder/stty.after"
  assert_equal "$(cat "$folder/exit")" 130
  cmp -s "$folder/stty.before" "$folder/stty.after" ||
    fail "terminal settings after Ctrl-C '$(cat "$folder/stty.after")'," \
      "at start '$(cat "$folder/stty.before")'"
  snapshot "$folder/run" "$folder/after"
  cmp -s "$folder/before/names" "$folder/after/names" ||
    fail "files appeared or went away: $(changed_names "$folder/before" "$folder/after")"
  cmp -s "$folder/before/sums" "$folder/after/sums" ||
    fail "files changed: $(diff "$folder/before/sums" "$folder/after/sums" | tr '\n' ' ')"
}

@test "Ctrl-C at TUNEPICK's first question" {
  start TUNEPICK "printf 'OLD SETTINGS\r\n' >TUNEPICK.TXT"
  wait_question TUNEPICK "45 2" "1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?"
  interrupt TUNEPICK
}

@test "Ctrl-C at the adjuster's pause after a mismatch" {
  start adjuster ": >TUNEPICK.TXT"
  wait_question adjuster "0 4" "PRESS <ENTER> TO CONTINUE"
  interrupt adjuster
}

@test "Ctrl-C at the evener's pause after a mismatch" {
  start evener ": >PITPREP2.TXT"
  wait_question evener "66 0" "SUPER SPEEDWAY RACE? (Y/N)?"
  type_text evener N
  send evener Enter
  wait_question evener "0 5" "PRESS <ENTER> TO CONTINUE"
  interrupt evener
}

# A terminal that answers where its cursor stands only after a while: Ctrl-C typed before the
# answer still ends TUNEPICK with 130, the terminal's settings restored and nothing written.
@test "Ctrl-C before the terminal answers where its cursor stands" {
  local terminal folder="$scratch/slow" code=0
  terminal=${ROSTERPREP_BUILD:-$repository/build}/system_tests/slow_terminal
  [ -x "$terminal" ] || fail "$terminal is not built (ROSTERPREP_BUILD names the build folder)"
  mkdir -p "$folder/run"
  cp "$fixtures/small/DRIVERS3.TXT" "$folder/run/"
  printf 'OLD SETTINGS\r\n' >"$folder/run/TUNEPICK.TXT"
  snapshot "$folder/run" "$folder/before"
  (cd "$folder/run" && "$terminal" 200 "$(program_path TUNEPICK)" >"$folder/shown" 3>&-) ||
    code=$?
  [ "$code" -eq 130 ] || fail "exit code $code, expected 130; the terminal showed:
$(cat -v "$folder/shown" | tail -c 400)"
  snapshot "$folder/run" "$folder/after"
  cmp -s "$folder/before/names" "$folder/after/names" ||
    fail "files appeared or went away: $(changed_names "$folder/before" "$folder/after")"
  cmp -s "$folder/before/sums" "$folder/after/sums" || fail "files changed"
}

# A roster of 30000 cars that the settings change (chance 1) and then a car they do not name:
# on a terminal, the 30000 announcements keep the adjuster busy for a while before the pause.
busy_roster() {
  local car
  car=$(sed -n 2p "$fixtures/small/DRIVERS3.TXT")
  {
    sed -n 1p "$fixtures/small/DRIVERS3.TXT"
    yes -- "$car" | head -n 30000
    sed -n 3p "$fixtures/small/DRIVERS3.TXT"
  } >DRIVERS3.TXT
  yes -- $'CARNO  1     1    10B\r' | head -n 30000 >TUNEPICK.TXT
}

@test "Ctrl-C while the adjuster is busy: exit 130 at its next question" {
  local wait_seconds=60 # the busy stretch takes longer in a sanitizer build
  start adjuster busy_roster
  wait_for adjuster "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER  1"
  interrupt adjuster "PRESS <ENTER> TO CONTINUE"
  # It went on to the pause and ended there, after the car that the settings do not name.
  screen adjuster | grep -qF "PRESS <ENTER> TO CONTINUE" || fail "the pause was never shown"
  screen adjuster | grep -qF "DOES NOT MATCH CAR NUMBER 12" || fail "no mismatch before the pause"
}

# Scripted runs: the answers come through a FIFO that stays open, so the adjuster waits at its
# pause; its log goes through a FIFO to a reader that can be stopped.
# $1 names the way the run is ended (TERM, HUP or PIPE), $2 is the expected exit code.
scripted_end() {
  local how=$1 want=$2 folder="$scratch/scripted-$1" pid reader code=0
  mkdir -p "$folder/run"
  cp "$fixtures/small/DRIVERS3.TXT" "$folder/run/"
  printf 'OLD WORKING ROSTER\r\n' >"$folder/run/DRIVERS2.TXT"
  : >"$folder/run/TUNEPICK.TXT"
  mkfifo "$folder/answers" "$folder/log"
  snapshot "$folder/run" "$folder/before"
  cat "$folder/log" >/dev/null 3>&- &
  reader=$!
  (cd "$folder/run" && exec "$(program_path adjuster)" <"$folder/answers" >"$folder/log" 3>&-) &
  pid=$!
  exec 5>"$folder/answers" # the writing end, held open until the run has ended
  for _ in $(seq 100); do
    ls -A "$folder/run" | grep -q '^\.DRIVERS2\.TXT\.' && break
    sleep 0.05
  done
  ls -A "$folder/run" | grep -q '^\.DRIVERS2\.TXT\.' ||
    fail "no hidden output file while it waits"
  sleep 0.2 # the pause is reached right after the output file is made
  case "$how" in
    PIPE)
      kill "$reader"
      wait "$reader" 2>/dev/null || true
      printf '\n' >&5 # the next log row then has no reader
      ;;
    *) kill -"$how" "$pid" ;;
  esac
  wait "$pid" || code=$?
  exec 5>&-
  kill "$reader" 2>/dev/null || true
  wait "$reader" 2>/dev/null || true
  [ "$code" -eq "$want" ] || fail "exit code $code, expected $want"
  snapshot "$folder/run" "$folder/after"
  cmp -s "$folder/before/names" "$folder/after/names" ||
    fail "files appeared or went away: $(changed_names "$folder/before" "$folder/after")"
  cmp -s "$folder/before/sums" "$folder/after/sums" || fail "files changed"
}

@test "scripted run ended by TERM at its pause: exit 143" { scripted_end TERM 143; }
@test "scripted run ended by HUP at its pause: exit 129" { scripted_end HUP 129; }
@test "scripted run whose log reader went away: exit 141" { scripted_end PIPE 141; }
