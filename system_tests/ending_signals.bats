#!/usr/bin/env bats
# The signals that end a run, sent at the two moments a handler could not tell apart before:
# right after the hidden output is created (it must still be removed: exit 128 + the signal,
# the folder as it was) and right after it is renamed over its target (the run has written
# its output: exit 0, the new file in place). The run is held at each moment by the preloaded
# fault shim until the test lets it go on. Then the log's reader gone after the rename, TERM
# and HUP while a run waits after its commit (they end it at once, with exit 0), and the
# memory running out right after the rename (the shim refuses every allocation from then on):
# still exit 0, the failure named.
load helper

# Every signal that ends a run besides TERM, HUP and INT, as kill names them: the rest whose
# default ends the process (IO is POLL), and the first two and the last of the real-time
# signals.
OTHER_ENDING_SIGNALS=(QUIT PIPE ALRM USR1 USR2 VTALRM PROF XCPU IO PWR STKFLT RTMIN RTMIN+1 RTMAX)

setup() {
  need_programs
  make_scratch
  run="$scratch/run"
  mkdir "$run"
  cp "$fixtures/small/DRIVERS3.TXT" "$run/"
  # Car 1 changes (chance 1, better by 10 %): its announcement is logged, the roster differs.
  printf 'CARNO  1     1    10B\r\nCARNO 12     0     0B\r\n' >"$run/TUNEPICK.TXT"
  sed 's/^DINFO   1 0 0 0 500 550 600 650 400 450/DINFO   1 0 0 0 550 605 660 715 360 405/' \
    "$run/DRIVERS3.TXT" >"$scratch/new"
  printf 'OLD WORKING ROSTER\r\n' >"$run/DRIVERS2.TXT"
  mark="$scratch/held"
  snapshot "$run" "$scratch/before"
}

teardown() {
  rm -f "$mark"
  remove_scratch
}

# Starts the adjuster held at $1 (created or renamed) with its log going to $2; $! is the
# program.
start_held() {
  (
    cd "$run" || exit 1
    export SHIM_HOLD=$1 SHIM_HOLD_MARK=$mark
    export LD_PRELOAD="$(fault_shim_file)${LD_PRELOAD:+:$LD_PRELOAD}"
    exec "$(program_file adjuster)" </dev/null >"$2" 2>"$scratch/err" 3>&-
  ) &
}

wait_held() {
  for _ in $(seq 100); do
    [ -e "$mark" ] && return 0
    sleep 0.05
  done
  fail "the run never reached the point it is held at"
}

# Holds the adjuster at $1, sends it signal $2 there, lets it go on; checks exit code $3.
signal_at() {
  local pid code=0
  start_held "$1" "$scratch/log"
  pid=$!
  wait_held
  kill -"$2" "$pid"
  sleep 0.1
  rm -f "$mark"
  wait "$pid" || code=$?
  assert_equal "exit code $code after $2 at $1" "exit code $3 after $2 at $1"
  [ ! -s "$scratch/err" ] || fail "standard error: $(cat "$scratch/err")"
}

# The folder holds the same names as before (no hidden file left) and DRIVERS2.TXT is $1:
# "old" or "new" (the master roster with car 1 changed).
folder_after() {
  snapshot "$run" "$scratch/after"
  assert_equal "names: $(changed_names "$scratch/before" "$scratch/after")" "names: "
  if [ "$1" = old ]; then
    assert_equal "$(cat "$run/DRIVERS2.TXT")" $'OLD WORKING ROSTER\r'
  else
    cmp -s "$run/DRIVERS2.TXT" "$scratch/new" || fail "DRIVERS2.TXT is not the new roster"
  fi
}

@test "a signal right after the hidden output's creation still removes it" {
  local signal code
  for signal in TERM:143 HUP:129 INT:130; do
    signal_at created "${signal%:*}" "${signal#*:}"
    folder_after old
  done
}

@test "a signal right after the rename leaves exit code 0 and the new roster" {
  local signal
  for signal in TERM HUP INT; do
    printf 'OLD WORKING ROSTER\r\n' >"$run/DRIVERS2.TXT"
    signal_at renamed "$signal" 0
    folder_after new
  done
}

@test "every other ending signal right after the creation removes the hidden output" {
  local signal
  for signal in "${OTHER_ENDING_SIGNALS[@]}"; do
    signal_at created "$signal" $((128 + $(kill -l "$signal")))
    folder_after old
  done
}

@test "every other ending signal right after the rename leaves exit code 0" {
  local signal
  for signal in "${OTHER_ENDING_SIGNALS[@]}"; do
    printf 'OLD WORKING ROSTER\r\n' >"$run/DRIVERS2.TXT"
    signal_at renamed "$signal" 0
    folder_after new
  done
}

# A run held once its commit is done (the output renamed, the folder flushed, the signals let
# through again), as a run that waits after it would be: TERM and HUP end it at once, with exit
# 0, while it is still held. A signal held for the rest of the run would wait out the hold.
@test "TERM or HUP while a run waits after its output is in place: exit 0 at once" {
  local signal pid code
  for signal in TERM HUP; do
    printf 'OLD WORKING ROSTER\r\n' >"$run/DRIVERS2.TXT"
    start_held committed "$scratch/log"
    pid=$!
    wait_held
    kill -"$signal" "$pid"
    for _ in $(seq 40); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    [ -e "$mark" ] || fail "the hold ended before the run did"
    ! kill -0 "$pid" 2>/dev/null || fail "$signal did not end the run waiting after its commit"
    code=0
    wait "$pid" || code=$?
    assert_equal "exit code $code after $signal" "exit code 0 after $signal"
    rm -f "$mark"
    folder_after new
  done
}

@test "the log's reader gone after the rename: exit code 0" {
  local pid reader code=0
  mkfifo "$scratch/log.fifo"
  cat "$scratch/log.fifo" >/dev/null 3>&- &
  reader=$!
  start_held renamed "$scratch/log.fifo"
  pid=$!
  wait_held
  kill "$reader"
  wait "$reader" 2>/dev/null || true
  rm -f "$mark"
  wait "$pid" || code=$?
  assert_equal "exit code $code" "exit code 0"
  folder_after new
}

@test "no memory after the rename: exit code 0, the failure on standard error" {
  ! ldd "$(program_file TUNEPICK)" | grep -q libasan ||
    skip "a sanitized program allocates through the sanitizer, not through malloc"
  local code=0
  cp "$fixtures/small/SETTINGS.TXT" "$scratch/settings"
  # Car 99 is in no roster: the update drops it, and the summary it prints after the rename
  # says so.
  { cat "$scratch/settings" && printf 'CARNO 99     3    10B\r\n'; } >"$run/TUNEPICK.TXT"
  snapshot "$run" "$scratch/before"
  (cd "$run" && SHIM_NO_MEMORY_AFTER_RENAME=1 \
    LD_PRELOAD="$(fault_shim_file)${LD_PRELOAD:+:$LD_PRELOAD}" \
    "$(program_file TUNEPICK)" --update </dev/null >"$scratch/log" 2>"$scratch/err" 3>&-) ||
    code=$?
  assert_equal "exit code $code: $(cat "$scratch/err")" \
    "exit code 0: *** THE NEW FILE IS IN PLACE, BUT THE RUN FAILED AFTER IT: std::bad_alloc"
  cmp -s "$run/TUNEPICK.TXT" "$scratch/settings" || fail "TUNEPICK.TXT is not the updated file"
  snapshot "$run" "$scratch/after"
  assert_equal "names: $(changed_names "$scratch/before" "$scratch/after")" "names: "
}
