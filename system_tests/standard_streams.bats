#!/usr/bin/env bats
# Runs of the adjuster started with standard input, or all three standard streams, closed. No
# file of the run may take the number of a standard stream (read from the system calls with
# strace); a closed standard input reads as its end, so the first pause ends the run with exit
# code 1 and nothing written, and a run that does not pause writes its complete output. Where
# /dev/null cannot be opened in a closed stream's place (a bare /dev), the program stops first.
load helper

setup() {
  need_tool strace strace
  need_programs
  make_scratch
  run_dir="$scratch/run"
  mkdir "$run_dir"
  cp "$fixtures/small/DRIVERS3.TXT" "$run_dir/"
  printf 'OLD WORKING ROSTER\r\n' >"$run_dir/DRIVERS2.TXT"
  cp "$run_dir/DRIVERS2.TXT" "$scratch/old"
}

teardown() {
  remove_scratch
}

# Runs the adjuster under strace with the redirections $1 (the shell closes the streams before
# it starts the program) and checks its exit code against $2; fails when a file of the run's
# folder was opened as descriptor 0, 1 or 2 (the loader may take one for a moment).
run_closed() {
  local code=0 taken
  (cd "$run_dir" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -e trace=open,openat -o "$scratch/trace" \
    sh -c "exec \"\$0\" $1" "$(program_file adjuster)" 3>&-) || code=$?
  taken=$(grep -E '^[0-9]+ +open(at)?\(.*"[^"]*(DRIVERS|TUNEPICK)[^"]*".*\) = [012]$' \
    "$scratch/trace" || true)
  [ -z "$taken" ] || fail "a file took a standard stream's number: $taken"
  assert_equal "exit code $code" "exit code $2"
}

@test "standard input closed: the first pause is the end of the answers, nothing written" {
  : >"$run_dir/TUNEPICK.TXT"
  run_closed '<&- >/dev/null' 1
  cmp -s "$run_dir/DRIVERS2.TXT" "$scratch/old" || fail "DRIVERS2.TXT changed"
}

@test "all three standard streams closed: the first pause ends the run, nothing written" {
  : >"$run_dir/TUNEPICK.TXT"
  run_closed '<&- >&- 2>&-' 1
  cmp -s "$run_dir/DRIVERS2.TXT" "$scratch/old" || fail "DRIVERS2.TXT changed"
  [ -z "$(cd "$run_dir" && ls -A | grep '^\.')" ] || fail "a hidden file was left"
}

@test "all three closed and nothing to ask: the complete output" {
  cp "$fixtures/small/SETTINGS.TXT" "$run_dir/TUNEPICK.TXT"
  run_closed '<&- >&- 2>&-' 0
  cmp -s "$run_dir/DRIVERS2.TXT" "$run_dir/DRIVERS3.TXT" ||
    fail "DRIVERS2.TXT is not the complete output"
}

# A bare /dev (a container's or a chroot's): a tmpfs mounted on /dev in a mount namespace of the
# case's own. A closed stream cannot be opened on /dev/null there, so the program must not go
# on: exit 1, nothing created or changed, and a line on standard error when that is open. The
# settings match every car: a run that went on would write its output without a pause.
@test "a closed standard stream where /dev/null cannot be opened: exit 1, nothing created" {
  [ "$(id -u)" -eq 0 ] || skip "mounting a bare /dev needs root"
  need_tool unshare util-linux
  local redirections want_line code
  cp "$fixtures/small/SETTINGS.TXT" "$run_dir/TUNEPICK.TXT"
  snapshot "$run_dir" "$scratch/before"
  for redirections in '<&-:input' '>&-:output' '<&- >&- 2>&-:'; do
    want_line=${redirections#*:}
    [ -z "$want_line" ] || want_line="adjuster: standard $want_line is closed, and /dev/null \
cannot be opened in its place: No such file or directory"
    code=0
    unshare --mount --propagation private sh -c \
      'mount -t tmpfs -o size=64k tmpfs /dev && cd "$0" && exec "$1" '"${redirections%:*}" \
      "$run_dir" "$(program_file adjuster)" >"$scratch/log" 2>"$scratch/err" 3>&- || code=$?
    assert_equal "${redirections%:*}: exit code $code, $(cat "$scratch/err")" \
      "${redirections%:*}: exit code 1, $want_line"
    snapshot "$run_dir" "$scratch/after"
    assert_equal "$(cat "$scratch/after/sums")" "$(cat "$scratch/before/sums")"
  done
}
