#!/usr/bin/env bats
# Answers that cannot be read: TUNEPICK in scripted mode with standard input failing inside an
# answer (strace's fault injection: the C library's own reads cannot be preloaded), a standard
# input of NUL bytes without end, and one left non-blocking by whoever started the program. A
# read error is never the end of an answer: the run ends with exit code 1, a line on standard
# error and TUNEPICK.TXT as it was. Endless answers that hold line ends are answers.
load helper

setup() {
  need_programs
  make_scratch
  install_programs
  run_dir=$scratch/run
  mkdir "$run_dir"
  cp "$fixtures/small/DRIVERS3.TXT" "$run_dir/"
  printf 'OLD SETTINGS\r\n' >"$run_dir/TUNEPICK.TXT"
  cp "$run_dir/TUNEPICK.TXT" "$scratch/old"
}
teardown() { remove_scratch; }

# The answers 0, 0 and B for each of the small roster's three cars give its settings file.
ALL_ANSWERS='0\n0\nB\n0\n0\nB\n0\n0\nB\n'

# Checks the end of a run that could not read its answers: exit code $1 was 1, standard error
# the one line that says why ($2 the reason in it), and TUNEPICK.TXT and the folder as they were.
expect_unreadable_answers() {
  assert_equal "exit code $1" "exit code 1"
  assert_equal "$(cat "$scratch/err")" \
    "***ERROR: THE ANSWERS COULD NOT BE READ FROM STANDARD INPUT ($2); NOTHING WAS CHANGED"
  cmp -s "$run_dir/TUNEPICK.TXT" "$scratch/old" || fail "TUNEPICK.TXT changed"
  assert_equal "$(ls -A "$run_dir")" "$(printf 'DRIVERS3.TXT\nTUNEPICK.TXT')"
}

@test "EIO inside an answer: the read error ends the run, the first digit is no answer" {
  need_tool strace strace
  local code=0 fifo=$scratch/answers
  mkfifo "$fifo"
  # "1" is read, then the next read of the answers fails (the second read of the FIFO); the
  # rest of the answers comes only once the failure has been traced.
  (
    exec 3>"$fifo"
    printf 1 >&3
    for _ in $(seq 100); do
      grep -q INJECTED "$scratch/trace" 2>/dev/null && break
      sleep 0.05
    done
    printf "2\\nB\\n$ALL_ANSWERS" >&3
  ) &
  (cd "$run_dir" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout 30 \
    strace -qq -o "$scratch/trace" -P "$fifo" -e trace=read -e inject=read:error=EIO:when=2 \
    "$(program_path TUNEPICK)" <"$fifo" >"$scratch/log" 2>"$scratch/err") || code=$?
  wait
  grep -q 'EIO.*INJECTED' "$scratch/trace" || fail "no read failed: $(cat "$scratch/trace")"
  expect_unreadable_answers "$code" "Input/output error"
}

@test "NUL bytes without end on standard input: the answer line runs past 64 KiB and ends the run" {
  local code=0
  (cd "$run_dir" && timeout 10 "$(program_path TUNEPICK)" </dev/zero >"$scratch/log" \
    2>"$scratch/err") || code=$?
  expect_unreadable_answers "$code" "AN ANSWER LINE RAN PAST 65536 BYTES WITHOUT ITS END"
}

@test "endless answers with line ends (yes) are answers" {
  (cd "$run_dir" && yes $'0\n0\nB' | timeout 10 "$(program_path TUNEPICK)" >"$scratch/log" \
    2>"$scratch/err")
  [ ! -s "$scratch/err" ] || fail "standard error: $(cat "$scratch/err")"
  cmp -s "$run_dir/TUNEPICK.TXT" "$fixtures/small/SETTINGS.TXT" ||
    fail "TUNEPICK.TXT is not the settings of the answers"
}

# Standard input a pipe left non-blocking (the fault shim sets it as the program starts), the
# answers coming late: each read that finds nothing yet waits for them, as on a blocking one.
@test "a non-blocking standard input is waited on, not taken for the end of the answers" {
  (cd "$run_dir" && { sleep 0.3 && printf '0\n0\n' && sleep 0.3 && printf "B\\n0\\n0\\nB\\n0\\n0\\nB\\n"; } |
    timeout 10 env "LD_PRELOAD=$(fault_shim_file)${LD_PRELOAD:+:$LD_PRELOAD}" \
      SHIM_NONBLOCKING_INPUT=1 "$(program_path TUNEPICK)" >"$scratch/log" 2>"$scratch/err")
  [ ! -s "$scratch/err" ] || fail "standard error: $(cat "$scratch/err")"
  cmp -s "$run_dir/TUNEPICK.TXT" "$fixtures/small/SETTINGS.TXT" ||
    fail "TUNEPICK.TXT is not the settings of the answers"
}
