#!/usr/bin/env bash
# Ctrl-C on a real terminal (tmux, 80 x 25) while each program waits with its output half
# written: TUNEPICK at its first question, the adjuster and the evener at the pause after a
# car-number mismatch (their settings file is empty). Each must end with exit code 130, give
# the terminal back its settings (stty -g before and after), remove its hidden output file and
# leave the old output and the master roster as they were. Then the same for a scripted run of
# the adjuster ended at its pause by TERM, by HUP and by a log reader that went away.
# Usage: interrupt_test.sh TUNEPICK adjuster evener
. "$(dirname "$0")/lib.sh"

need_tool tmux tmux
make_scratch
install_programs "$@"
socket="rosterprep-interrupt-$$"
printf 'set -g status off\n' >"$scratch/tmux.conf"
# kill-server leaves the socket file behind.
cleanup_extra='tmux -L "$socket" kill-server >/dev/null 2>&1; rm -f "${socket_path:-}"'

tm() { tmux -u -L "$socket" -f "$scratch/tmux.conf" "$@"; }
cursor() { tm display -p -t "$1" '#{cursor_x} #{cursor_y}'; }

# Polls until the cursor of session $1 stands at "$2" and its screen shows the text $3.
wait_for() {
  for _ in $(seq 100); do
    if [ "$(cursor "$1")" = "$2" ] && tm capture-pane -p -t "$1" | grep -qF -- "$3"; then
      return 0
    fi
    sleep 0.05
  done
  fail "$1: timed out waiting for '$3' with the cursor at $2; the screen was:"
  tm capture-pane -p -t "$1" | sed '/^$/d'
  return 1
}

# Starts program $1 in a folder of its own, prepared by the commands $2, in session $1.
start() {
  local name=$1 folder="$scratch/$1"
  mkdir -p "$folder/run"
  cp "$fixtures/small/DRIVERS3.TXT" "$folder/run/"
  printf 'OLD WORKING ROSTER\r\n' >"$folder/run/DRIVERS2.TXT"
  (cd "$folder/run" && eval "$2")
  cat >"$folder/session.sh" <<EOF
cd "$folder/run"
stty -g >"$folder/stty.before"
"$(program_path "$name")"
echo \$? >"$folder/exit"
stty -g >"$folder/stty.after"
exec sleep 600
EOF
  snapshot "$folder/run" "$folder/before"
  tm new-session -d -s "$name" -x 80 -y 25 "sh $folder/session.sh"
  socket_path=$(tm display -p '#{socket_path}')
}

# Sends Ctrl-C to session $1, whose output is half written, and checks how it ended.
interrupt() {
  local name=$1 folder="$scratch/$1" target
  target=$(target_of "$name")
  ls -A "$folder/run" | grep -q "^\.$target\." || fail "$name: no hidden output file while it waits"
  tm send-keys -t "$name" C-c
  for _ in $(seq 100); do
    [ -s "$folder/stty.after" ] && break
    sleep 0.05
  done
  [ "$(cat "$folder/exit" 2>/dev/null)" = 130 ] ||
    fail "$name: exit code '$(cat "$folder/exit" 2>/dev/null)', expected 130"
  cmp -s "$folder/stty.before" "$folder/stty.after" ||
    fail "$name: terminal settings after Ctrl-C '$(cat "$folder/stty.after" 2>/dev/null)'," \
      "at start '$(cat "$folder/stty.before")'"
  snapshot "$folder/run" "$folder/after"
  cmp -s "$folder/before/names" "$folder/after/names" ||
    fail "$name: files appeared or went away: $(changed_names "$folder/before" "$folder/after")"
  cmp -s "$folder/before/sums" "$folder/after/sums" ||
    fail "$name: files changed: $(diff "$folder/before/sums" "$folder/after/sums" | tr '\n' ' ')"
}

start TUNEPICK "printf 'OLD SETTINGS\r\n' >TUNEPICK.TXT"
wait_for TUNEPICK "45 2" "1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?" && interrupt TUNEPICK

start adjuster ": >TUNEPICK.TXT"
wait_for adjuster "0 4" "PRESS <ENTER> TO CONTINUE" && interrupt adjuster

start evener ": >PITPREP2.TXT"
if wait_for evener "66 0" "SUPER SPEEDWAY RACE? (Y/N)?"; then
  tm send-keys -t evener -l N
  tm send-keys -t evener Enter
  wait_for evener "0 5" "PRESS <ENTER> TO CONTINUE" && interrupt evener
fi

# Scripted runs: the answers come through a FIFO that stays open, so the adjuster waits at its
# pause; its log goes through a FIFO to a reader that can be stopped.
# $1 names the way the run is ended (TERM, HUP or PIPE), $2 is the expected exit code.
scripted_end() {
  local how=$1 want=$2 folder="$scratch/scripted-$1" pid reader code
  mkdir -p "$folder/run"
  cp "$fixtures/small/DRIVERS3.TXT" "$folder/run/"
  printf 'OLD WORKING ROSTER\r\n' >"$folder/run/DRIVERS2.TXT"
  : >"$folder/run/TUNEPICK.TXT"
  mkfifo "$folder/answers" "$folder/log"
  snapshot "$folder/run" "$folder/before"
  cat "$folder/log" >/dev/null &
  reader=$!
  (cd "$folder/run" && exec "$ADJUSTER" <"$folder/answers" >"$folder/log") &
  pid=$!
  exec 3>"$folder/answers"  # the writing end, held open until the run has ended
  for _ in $(seq 100); do
    ls -A "$folder/run" | grep -q '^\.DRIVERS2\.TXT\.' && break
    sleep 0.05
  done
  ls -A "$folder/run" | grep -q '^\.DRIVERS2\.TXT\.' ||
    fail "scripted run ended by $how: no hidden output file while it waits"
  sleep 0.2  # the pause is reached right after the output file is made
  case "$how" in
    PIPE)
      kill "$reader"
      wait "$reader" 2>/dev/null
      printf '\n' >&3  # the next log row then has no reader
      ;;
    *) kill -"$how" "$pid" ;;
  esac
  wait "$pid"
  code=$?
  exec 3>&-
  kill "$reader" 2>/dev/null
  wait "$reader" 2>/dev/null
  [ "$code" -eq "$want" ] || fail "scripted run ended by $how: exit code $code, expected $want"
  snapshot "$folder/run" "$folder/after"
  cmp -s "$folder/before/names" "$folder/after/names" ||
    fail "scripted run ended by $how: files appeared or went away:" \
      "$(changed_names "$folder/before" "$folder/after")"
  cmp -s "$folder/before/sums" "$folder/after/sums" ||
    fail "scripted run ended by $how: files changed"
}
scripted_end TERM 143
scripted_end HUP 129
scripted_end PIPE 141

finish "interrupted runs"
