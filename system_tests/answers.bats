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

# Runs TUNEPICK on answers that come through a FIFO: "1", then, once the second read of the FIFO
# has failed with errno $1 (strace's fault injection), the answers $2 (printf %b). Leaves the
# exit code in answers_exit.
answers_with_a_failed_read() {
  need_tool strace strace
  local fifo=$scratch/answers
  answers_exit=0
  mkfifo "$fifo"
  (
    exec 3>"$fifo"
    printf 1 >&3
    for _ in $(seq 100); do
      grep -q INJECTED "$scratch/trace" 2>/dev/null && break
      sleep 0.05
    done
    printf '%b' "$2" >&3
  ) &
  (cd "$run_dir" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout 30 \
    strace -qq -o "$scratch/trace" -P "$fifo" -e trace=read -e inject=read:error="$1":when=2 \
    "$(program_path TUNEPICK)" <"$fifo" >"$scratch/log" 2>"$scratch/err") || answers_exit=$?
  wait
  grep -q "$1.*INJECTED" "$scratch/trace" || fail "no read failed: $(cat "$scratch/trace")"
}

@test "EIO inside an answer: the read error ends the run, the first digit is no answer" {
  answers_with_a_failed_read EIO "2\\nB\\n$ALL_ANSWERS"
  expect_unreadable_answers "$answers_exit" "Input/output error"
}

# An interrupted read is read again: the run is that of the same answers read without it ("12"
# a refused chance, then 1, 2 and B for the first car).
@test "EINTR inside an answer: the read is made again and the answer stays whole" {
  local rest='2\n1\n2\nB\n0\n0\nB\n0\n0\nB\n'
  answers_with_a_failed_read EINTR "$rest"
  [ "$answers_exit" -eq 0 ] || fail "exit code $answers_exit: $(cat "$scratch/err")"
  [ ! -s "$scratch/err" ] || fail "standard error: $(cat "$scratch/err")"
  mkdir "$scratch/clean"
  cp "$fixtures/small/DRIVERS3.TXT" "$scratch/clean/"
  (cd "$scratch/clean" && printf "1$rest" | "$(program_path TUNEPICK)" >"$scratch/clean.log")
  cmp -s "$scratch/log" "$scratch/clean.log" ||
    fail "another screen log: $(diff "$scratch/clean.log" "$scratch/log" | head -5)"
  cmp -s "$run_dir/TUNEPICK.TXT" "$scratch/clean/TUNEPICK.TXT" || fail "another TUNEPICK.TXT"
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
