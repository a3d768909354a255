#!/usr/bin/env bats
# The tests of the Windows console driver in a real console. Under wine a program gets a Win32
# console when it is started on a terminal, so the test program runs in tmux at 80 x 25; its
# report goes to a file and is shown when it fails.
load ../../system_tests/helper

setup() { tmux_start; }
teardown() { tmux_stop; }

@test "the console driver's tests in a Win32 console" {
  local test_exe=${ROSTERPREP_CONSOLE_TEST:-}
  [ -f "$test_exe" ] || fail "ROSTERPREP_CONSOLE_TEST names no built console test: '$test_exe'"
  printf '%q ' "$repository/tools/wine-run.sh" \
    "${ROSTERPREP_WINDOWS_BUILD:-$repository/build-windows}/wine" "$test_exe" >"$tmux_dir/command"
  printf '>%q 2>&1; echo $? >%q.tmp; mv %q.tmp %q\n' "$tmux_dir/report" "$tmux_dir/code" \
    "$tmux_dir/code" "$tmux_dir/code" >>"$tmux_dir/command"
  new_session console 80 25 "bash $tmux_dir/command; exec sleep 600"
  local wait_seconds=100
  wait_file "$tmux_dir/code"
  [ "$(cat "$tmux_dir/code")" -eq 0 ] ||
    fail "the console tests failed with exit code $(cat "$tmux_dir/code"):
$(cat "$tmux_dir/report")"
}
