#!/usr/bin/env bats
# The order of the steps that make an output durable, read from the system calls of each built
# program (strace): all of the output's data written to its hidden file, that file flushed, the
# rename over the target, then the folder flushed; never a write to the target's own name.

load helper
load roster_runs

setup() {
  need_tool strace strace
  need_programs
  make_scratch
  # The tracer shows each descriptor's path with the links resolved.
  run_dir=$(realpath "$scratch")/run
  mkdir "$run_dir"
  # Enough drivers for the output to take several writes.
  make_roster "$run_dir" 2000
  printf 'OLD OUTPUT\r\n' >"$run_dir/DRIVERS2.TXT"
}

teardown() {
  remove_scratch
}

# The durable steps in the trace $1 of a run in folder $2 that writes target $3, one word for
# each run of the same step: output-written, output-flushed, renamed, folder-flushed, and
# target-opened, target-written, target-changed for any touch of the target's own name.
durable_steps() {
  awk -v folder="$2" -v target="$3" '
    function leaf(path) { sub(/.*\//, "", path); return path }
    function hidden(path) {
      return index(path, "." target ".rosterprep-") == 1 && length(path) == length(target) + 19 &&
        substr(path, length(target) + 14) ~ /^[A-Za-z0-9]+$/
    }
    function step(word) { if (word != last) printf "%s ", word; last = word }
    {
      sub(/^[0-9]+ +/, "")
      call = $0; sub(/\(.*/, "", call)
      # The path of the first argument when it is a descriptor (strace -y shows it).
      fdpath = ""
      if (match($0, /^[a-z0-9_]+\([0-9]+</)) {
        fdpath = substr($0, RLENGTH + 1); sub(/>.*/, "", fdpath)
      }
      # The quoted names among the arguments, for the calls that take names.
      n = 0; rest = $0
      while (call !~ /write/ && match(rest, /"[^"]*"/)) {
        names[++n] = leaf(substr(rest, RSTART + 1, RLENGTH - 2)); rest = substr(rest, RSTART + RLENGTH)
      }
    }
    call ~ /^(write|pwrite64|writev|pwritev2?)$/ {
      if (fdpath == folder "/" target) step("target-written")
      else if (hidden(leaf(fdpath))) step("output-written")
    }
    call ~ /^(fsync|fdatasync)$/ {
      if (fdpath == folder) step("folder-flushed")
      else if (hidden(leaf(fdpath))) step("output-flushed")
    }
    call ~ /^(open|openat|creat)$/ && n >= 1 && names[1] == target &&
      /O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|creat\(/ { step("target-opened") }
    call ~ /^rename/ && n >= 2 {
      if (hidden(names[1]) && names[2] == target) step("renamed")
      else if (names[1] == target || names[2] == target) step("target-changed")
    }
    call ~ /^(truncate|unlink|unlinkat|link|linkat|symlink|symlinkat)$/ {
      for (i = 1; i <= n; i++) if (names[i] == target) step("target-changed")
    }
  ' "$1"
}

# Runs program $1 in the folder under strace with the answers $2 (printf %b) and checks the
# order of its durable steps.
check_durable_order() {
  local name=$1 target program code
  target=$(target_of "$name")
  program=$(program_file "$name")
  printf '%b' "$2" >"$run_dir.answers"
  cp "$run_dir/$target" "$run_dir.old"
  code=0
  # LeakSanitizer cannot work under a tracer: a sanitized build is traced without it.
  (cd "$run_dir" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -y -e trace=%file,%desc -o "$run_dir.trace" \
    "$program" <"$run_dir.answers" >/dev/null 2>"$run_dir.err") || code=$?
  assert_equal "exit code $code" "exit code 0"
  ! cmp -s "$run_dir/$target" "$run_dir.old" || fail "the run left $target as it was"
  assert_equal "$(durable_steps "$run_dir.trace" "$run_dir" "$target")" \
    "output-written output-flushed renamed folder-flushed "
}

@test "adjuster: written, flushed, renamed, folder flushed" {
  check_durable_order adjuster ''
}

@test "evener: written, flushed, renamed, folder flushed" {
  check_durable_order evener 'Y\n25\nY\n500\n'
}

@test "TUNEPICK: written, flushed, renamed, folder flushed" {
  check_durable_order TUNEPICK "$(for _ in $(seq 2000); do printf '0\\n0\\nB\\n'; done)"
}
