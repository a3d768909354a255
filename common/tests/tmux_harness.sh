# Sourced by the console tests that run programs in tmux: a scratch folder ($work), a tmux
# server of the test's own (socket name from $1), and the helpers to read and wait on panes.
# $2 is how many seconds a wait may take. Failures are counted in $failures.
if ! command -v tmux >/dev/null 2>&1; then
  echo "FAIL: tmux is not installed; install the Debian package 'tmux' to run this test"
  exit 1
fi

work=$(mktemp -d)
socket="$1-$$-$RANDOM"
wait_polls=$(($2 * 20))
export LC_ALL=C.UTF-8
unset TMUX  # run from inside a tmux session too
printf 'set -g status off\n' >"$work/tmux.conf"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

tm() { tmux -u -L "$socket" -f "$work/tmux.conf" "$@"; }
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
screen() { tm capture-pane -p -t "$1"; }
cursor() { tm display -p -t "$1" '#{cursor_x} #{cursor_y}'; }

# Polls until the screen of session $1 holds the text $2.
wait_for() {
  for _ in $(seq "$wait_polls"); do
    if screen "$1" | grep -qF -- "$2"; then return 0; fi
    sleep 0.05
  done
  fail "session $1: timed out waiting for '$2'; the screen was:"
  screen "$1"
  return 1
}
