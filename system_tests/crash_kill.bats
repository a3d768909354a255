#!/usr/bin/env bats
# The adjuster and the evener killed with SIGKILL at random moments of rewriting a roster of a
# few MB: after each kill DRIVERS2.TXT is byte for byte the old file or the complete output of
# an unkilled run at the same frozen clock, the inputs are unchanged, and the next run leaves no
# hidden file behind. Then the hidden files the next run removes, and those it keeps, also
# when another user's run, still going, shares the folder.

load helper
load roster_runs

drivers=40000       # about 4 MB of roster
kills=60            # per program, or as many as fit in the time below
kill_seconds=60
frozen_time="2026-01-01 12:00:00"

# Starts program $1 in the folder $run with the answers $answers_file and the clock frozen, in
# the background; $! is the program itself (the subshell execs it), so a kill reaches it.
start_frozen() {
  (
    cd "$run" || exit 1
    export TZ=UTC FAKETIME="$frozen_time" FAKETIME_DONT_FAKE_MONOTONIC=1
    export LD_PRELOAD="$faketime_lib${LD_PRELOAD:+:$LD_PRELOAD}"
    exec "$1" <"$answers_file" >/dev/null 2>&1 3>&-
  ) &
}

now_us() { echo $(($(date +%s%N) / 1000)); }

setup_file() {
  export scratch faketime_lib shm_before
  shm_before=$(shm_listing)
  need_programs
  faketime_lib=$(faketime_library)
  make_scratch
  mkdir "$scratch/inputs"
  make_roster "$scratch/inputs" "$drivers"
  printf 'OLD WORKING ROSTER\r\n; KEPT AS IT WAS UNLESS A RUN ENDS\r\n' >"$scratch/inputs/old"
}

teardown_file() {
  # A kill inside libfaketime's sem_open at start-up leaves the half-made semaphore.
  remove_half_made_semaphores "$shm_before"
  remove_scratch
}

# Kills program $1 (answers $2, printf %b) at random moments and checks what each kill leaves.
kill_at_random() {
  local name=$1 program code started took pid delay left deadline
  local count=0 mid_rewrite=0 finished=0
  program=$(program_file "$name")
  run="$scratch/$name"
  answers_file="$scratch/$name.answers"
  printf '%b' "$2" >"$answers_file"
  mkdir "$run"
  cp "$scratch/inputs/DRIVERS3.TXT" "$scratch/inputs/TUNEPICK.TXT" \
    "$scratch/inputs/PITPREP2.TXT" "$run/"
  cp "$scratch/inputs/old" "$run/DRIVERS2.TXT"

  # The unkilled run: its output is the one complete new file, its time the span of the kills.
  started=$(now_us)
  start_frozen "$program"
  code=0
  wait $! || code=$?
  took=$(($(now_us) - started))
  assert_equal "unkilled run's exit code $code" "unkilled run's exit code 0"
  cp "$run/DRIVERS2.TXT" "$scratch/$name.new"
  if cmp -s "$scratch/$name.new" "$scratch/inputs/old"; then
    fail "the unkilled run left DRIVERS2.TXT as it was"
  fi

  deadline=$((SECONDS + kill_seconds))
  while [ "$count" -lt "$kills" ] && [ "$SECONDS" -lt "$deadline" ]; do
    count=$((count + 1))
    cp "$scratch/inputs/old" "$run/DRIVERS2.TXT"
    # Anywhere in the span of an unkilled run; starting sleep takes a little time of its own.
    delay=$(((RANDOM * 32768 + RANDOM) % (took + 1)))
    start_frozen "$program"
    pid=$!
    sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
    kill -KILL "$pid" 2>/dev/null || true
    code=0
    wait "$pid" || code=$?
    [ "$code" -ne 137 ] || frozen_clock_killed "$pid"
    [ "$code" -eq 0 ] && finished=$((finished + 1))
    [ "$code" -eq 0 ] || [ "$code" -eq 137 ] ||
      fail "kill $count after ${delay} us: exit code $code"

    if ! cmp -s "$run/DRIVERS2.TXT" "$scratch/inputs/old" &&
      ! cmp -s "$run/DRIVERS2.TXT" "$scratch/$name.new"; then
      fail "kill $count after ${delay} us: DRIVERS2.TXT ($(stat -c %s "$run/DRIVERS2.TXT") bytes)" \
        "is neither the old file nor the complete output: $(cmp "$run/DRIVERS2.TXT" "$scratch/$name.new" 2>&1)"
    fi
    if [ "$code" -eq 0 ] && ! cmp -s "$run/DRIVERS2.TXT" "$scratch/$name.new"; then
      fail "kill $count: the run ended by itself but left DRIVERS2.TXT as it was"
    fi
    for file in DRIVERS3.TXT TUNEPICK.TXT PITPREP2.TXT; do
      cmp -s "$run/$file" "$scratch/inputs/$file" || fail "kill $count after ${delay} us: $file changed"
    done
    left=$(cd "$run" && ls -A | grep -c '^\.' || true)
    [ "$left" -gt 0 ] && mid_rewrite=$((mid_rewrite + 1))

    # The next run, unkilled: the complete output, and no hidden file left, the killed one's too.
    start_frozen "$program"
    code=0
    wait $! || code=$?
    [ "$code" -eq 0 ] || fail "the run after kill $count: exit code $code"
    cmp -s "$run/DRIVERS2.TXT" "$scratch/$name.new" ||
      fail "the run after kill $count did not write the complete output"
    left=$(cd "$run" && ls -A | grep '^\.' | tr '\n' ' ' || true)
    [ -z "$left" ] || fail "after the run that followed kill $count the folder holds $left"
  done
  echo "# $name: $count kills, $mid_rewrite during the rewrite, $finished after the run ended" >&3
  # Kills that all fell before or after the rewrite would show nothing.
  [ "$mid_rewrite" -gt 0 ] || fail "none of the $count kills fell while the hidden output was there"
}

@test "adjuster killed during its rewrite leaves the old roster or the complete one" {
  kill_at_random adjuster ''
}

@test "evener killed during its rewrite leaves the old roster or the complete one" {
  kill_at_random evener 'Y\n25\nY\n500\n'
}

# A folder with the small roster, its settings and the old output, for the clean-up tests.
small_run() {
  run="$scratch/$1"
  mkdir "$run"
  cp "$fixtures/small/DRIVERS3.TXT" "$run/"
  cp "$fixtures/small/SETTINGS.TXT" "$run/TUNEPICK.TXT"
  cp "$scratch/inputs/old" "$run/DRIVERS2.TXT"
}

# The clean-up as user $1 ("self", or "other": 65534, through setpriv) with the file system's
# locks as $2 ("local", or "nfs": the fault shim makes an exclusive lock of a file not open for
# writing fail, as NFS does). The run removes the hidden outputs no run holds, whatever their
# mode, and only those: not a look-alike with a process id or a person's, a file held with flock,
# a second name of another file, another user's (for root, another user's goes too: a run of
# root over that user's file leaves one).
cleanup_case() {
  local user=$1 locks=$2 program ended held removed name holder runner=()
  program=$(program_file adjuster)
  small_run "stale-$user-$locks"
  sh -c : &
  ended=$!
  wait "$ended"
  removed=(
    ".DRIVERS2.TXT.rosterprep-k1LLed"
    ".DRIVERS2.TXT.rosterprep-wr0nly" # from a write-only DRIVERS2.TXT: mode 0200
  )
  held=".DRIVERS2.TXT.rosterprep-runnin" # locked, as a run still writing it holds it
  kept=(
    "$held"
    ".DRIVERS2.TXT.$ended.k1LLed"     # an ended run's process id: not the programs' naming
    ".DRIVERS2.TXT.20240101.backup"   # a person's
    ".TUNEPICK.TXT.rosterprep-k1LLed" # of another target
    ".DRIVERS2.TXT.rosterprep-k1LLed~"
    ".drivers2.txt.rosterprep-k1LLed" # another spelling
  )
  for name in "${removed[@]}" "${kept[@]}"; do echo "left as $name" >"$run/$name"; done
  chmod 200 "$run/${removed[1]}"
  # A second name of the old output: the run must leave the old roster a name.
  ln "$run/DRIVERS2.TXT" "$run/.DRIVERS2.TXT.rosterprep-keep01"
  if [ "$user" = other ]; then
    chown -R 65534:65534 "$run"
    runner=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    program=$(program_path adjuster) # a copy any user may run
  fi
  if [ "$(id -u)" -eq 0 ] && [ "$user" = self ]; then
    removed+=(".DRIVERS2.TXT.rosterprep-others") # another user's, left by a run of root
  else
    kept+=(".DRIVERS2.TXT.rosterprep-others") # another user's
  fi
  echo "left as .DRIVERS2.TXT.rosterprep-others" >"$run/.DRIVERS2.TXT.rosterprep-others"
  [ "$(id -u)" -ne 0 ] || chown 65533:65533 "$run/.DRIVERS2.TXT.rosterprep-others"
  flock "$run/$held" sleep 30 3>&- &
  holder=$!
  for _ in $(seq 100); do
    flock -n "$run/$held" true || break
    sleep 0.05
  done
  [ "$locks" = local ] || runner+=(env SHIM_FLOCK=nfs "LD_PRELOAD=$(fault_shim_file)")

  (cd "$run" && "${runner[@]}" "$program" </dev/null >/dev/null 2>&1 3>&-)
  kill "$holder"
  wait "$holder" 2>/dev/null || true

  for name in "${removed[@]}"; do
    [ ! -e "$run/$name" ] || fail "$user, $locks locks: $name, which no run holds, is still there"
  done
  for name in "${kept[@]}"; do
    assert_equal "$name: $(cat "$run/$name" 2>&1)" "$name: left as $name"
  done
  assert_equal "$(cat "$run/.DRIVERS2.TXT.rosterprep-keep01")" "$(cat "$scratch/inputs/old")"
  # Nothing else is left: the run's own hidden output is in place.
  assert_equal "$(cd "$run" && ls -A | grep '^\.' | LC_ALL=C sort)" \
    "$(printf '%s\n' "${kept[@]}" .DRIVERS2.TXT.rosterprep-keep01 | grep '^\.' | LC_ALL=C sort)"
  cmp -s "$run/DRIVERS2.TXT" "$run/DRIVERS3.TXT" || fail "the run did not write DRIVERS2.TXT"
}

@test "a run removes the hidden outputs no run holds, and only those" {
  cleanup_case self local
}

@test "on NFS, where a lock needs a file open for writing, the clean-up still removes them" {
  cleanup_case self nfs
}

# An ordinary user, for whom a write-only leftover cannot be opened for reading.
@test "an ordinary user's run removes its leftovers whatever their mode" {
  [ "$(id -u)" -eq 0 ] || skip "a run as another user needs root (setpriv)"
  need_tool setpriv util-linux
  install_programs
  cleanup_case other local
  cleanup_case other nfs
}

# The new output's first lock fails as when another run's clean-up holds the file (the shim):
# that run will remove it, and another run may own the name by then, so the writer leaves it
# and writes another. The next run's clean-up removes it.
@test "a new output whose lock another run holds is left to that run" {
  local program left code=0
  program=$(program_file adjuster)
  small_run busy
  (cd "$run" && SHIM_NEW_OUTPUT_FAIL=flock-busy LD_PRELOAD="$(fault_shim_file)" \
    "$program" </dev/null >/dev/null 2>&1 3>&-) || code=$?
  assert_equal "exit code $code" "exit code 0"
  cmp -s "$run/DRIVERS2.TXT" "$run/DRIVERS3.TXT" || fail "the run did not write DRIVERS2.TXT"
  left=$(cd "$run" && ls -A | grep -c '^\.DRIVERS2\.TXT\.rosterprep-' || true)
  assert_equal "hidden outputs left: $left" "hidden outputs left: 1"
  (cd "$run" && "$program" </dev/null >/dev/null 2>&1 3>&-)
  assert_equal "left: $(cd "$run" && ls -A | grep '^\.' | tr '\n' ' ' || true)" "left: "
}

# Two users share a folder: the second one's run leaves the hidden output of the first one's
# run, which is waiting at a pause, as it is, and the first run then ends writing its output.
@test "a run in a shared folder keeps the hidden output of another user's live run" {
  [ "$(id -u)" -eq 0 ] || skip "two unprivileged users need a run as root (setpriv)"
  need_tool setpriv util-linux
  local first=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  local second=(setpriv --reuid=65533 --regid=65533 --clear-groups)
  local pid hidden code=0
  install_programs
  run="$scratch/shared"
  mkdir "$run"
  chmod 777 "$run" # anyone may make and remove files here
  cp "$fixtures/small/DRIVERS3.TXT" "$run/"
  : >"$run/TUNEPICK.TXT" # matches no car: the run pauses after the first one
  cp "$scratch/inputs/old" "$run/DRIVERS2.TXT"
  chmod 644 "$run"/*
  chmod 666 "$run/DRIVERS2.TXT" # and either may replace the old output
  mkfifo -m 666 "$scratch/first.answers"

  (cd "$run" && exec "${first[@]}" "$(program_path adjuster)" <"$scratch/first.answers" \
    >/dev/null 2>&1 3>&-) &
  pid=$!
  exec 5>"$scratch/first.answers" # the first run waits at its pause while this stays open
  for _ in $(seq 100); do
    hidden=$(cd "$run" && ls -A | grep '^\.DRIVERS2\.TXT\.' || true)
    [ -z "$hidden" ] || break
    sleep 0.05
  done
  [ -n "$hidden" ] || fail "the first run made no hidden output"

  (cd "$run" && yes '' | head -n 50 | "${second[@]}" "$(program_path adjuster)" \
    >/dev/null 2>&1 3>&-) || code=$?
  assert_equal "second run's exit code $code" "second run's exit code 0"
  [ -e "$run/$hidden" ] || fail "the second run removed $hidden of the first, still running"

  yes '' | head -n 50 >&5 || true # a first run that ended already fails below
  exec 5>&-
  code=0
  wait "$pid" || code=$?
  assert_equal "first run's exit code $code" "first run's exit code 0"
  assert_equal "$(stat -c %u "$run/DRIVERS2.TXT")" 65534
  assert_equal "left: $(cd "$run" && ls -A | grep '^\.' | tr '\n' ' ' || true)" "left: "
}

# A run in a pid namespace of its own (a container that shares the folder) waits at a pause
# with its hidden output made, under a process id that no process outside has; a run outside
# then writes the same file. The waiting run's output must stay, and it finishes afterwards.
@test "a live run in another pid namespace keeps its hidden output" {
  [ "$(id -u)" -eq 0 ] || skip "a pid namespace of its own needs root"
  need_tool unshare util-linux
  local program pid inner outside code
  program=$(program_file adjuster)
  small_run namespaced
  : >"$run/TUNEPICK.TXT" # the first car pauses
  mkfifo "$scratch/answers"
  # A process id free outside, for the inner run (when the system lets it be chosen).
  pid=$(($(cat /proc/sys/kernel/pid_max) - 50))
  while [ -e "/proc/$pid" ]; do pid=$((pid - 1)); done
  (
    cd "$run" || exit 1
    exec unshare --pid --fork --mount-proc sh -c \
      'echo $(($1 - 1)) >/proc/sys/kernel/ns_last_pid 2>/dev/null
      "$0" <"$2" >/dev/null 2>&1
      echo $? >"$3"' "$program" "$pid" "$scratch/answers" "$scratch/inner.code" 3>&-
  ) &
  inner=$!
  exec 5>"$scratch/answers"
  for _ in $(seq 100); do
    ls -A "$run" | grep -q '^\.DRIVERS2\.TXT\.' && break
    sleep 0.05
  done
  outside=$(ls -A "$run" | grep '^\.DRIVERS2\.TXT\.' || true)
  [ -n "$outside" ] || fail "the run in the namespace made no hidden output"
  sleep 0.2

  code=0
  (cd "$run" && printf '\n\n\n\n' | "$program" >/dev/null 2>&1 3>&-) || code=$?
  assert_equal "outer run's exit code $code" "outer run's exit code 0"
  [ -e "$run/$outside" ] || fail "the outer run removed $outside of the live run"
  printf '\n\n\n\n' >&5
  exec 5>&-
  wait "$inner" || true
  assert_equal "inner run's exit code $(cat "$scratch/inner.code")" "inner run's exit code 0"
  [ -z "$(ls -A "$run" | grep '^\.' || true)" ] || fail "a hidden file was left"
}
