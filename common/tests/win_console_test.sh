#!/usr/bin/env bash
# Runs the tests of the Windows console driver in a real console. Under wine a program gets a
# Win32 console when it is started on a terminal, so the tests run in tmux at 80 x 25; their
# report goes to a file and is shown here. Usage: win_console_test.sh RUNNER... TEST.EXE
set -u
if [ $# -lt 1 ]; then
  echo "usage: win_console_test.sh RUNNER... TEST.EXE" >&2
  exit 2
fi
if ! command -v tmux >/dev/null 2>&1; then
  echo "FAIL: tmux is not installed; install the Debian package 'tmux' to run this test"
  exit 1
fi
runner=("${@:1:$#-1}")
test_exe=${!#}

work=$(mktemp -d)
socket="rosterprep-winconsole-$$-$RANDOM"
unset TMUX
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

printf '%q ' "${runner[@]}" "$test_exe" >"$work/command"
printf '>%q 2>&1; echo $? >%q.tmp; mv %q.tmp %q\n' "$work/report" "$work/code" "$work/code" \
  "$work/code" >>"$work/command"
printf 'set -g status off\n' >"$work/tmux.conf"
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -x 80 -y 25 "bash $work/command; sleep 600"

for _ in $(seq 1000); do
  [ -f "$work/code" ] && break
  sleep 0.1
done
cat "$work/report" 2>/dev/null
if [ ! -f "$work/code" ]; then
  echo "FAIL: the console tests did not finish within 100 seconds"
  exit 1
fi
exit "$(cat "$work/code")"
