#!/usr/bin/env bats
# Command-line arguments against the built programs: --help, --version and a bad argument each
# answer on the right stream with the right exit code, and leave the folder exactly as it was:
# no file opened (checked with strace), created, changed or touched. Each test runs the three
# programs.
load helper
load cases

setup() {
  need_tool strace strace
  make_scratch
  install_programs
  version=$(sed -n 's/^project(rosterprep VERSION \([0-9.]*\).*/\1/p' "$repository/CMakeLists.txt")
}
teardown() { remove_scratch; }

# Everything that would show a change: names, sizes, times to the nanosecond, contents.
folder_state() {
  (cd "$1" && ls -lAR --time-style=full-iso && cat -- * 2>/dev/null | cksum)
}

# $1 program, $2 exit code, $3 "out" or "err" for the stream that must hold the answer (the
# other stays empty), $4 a line the answer must hold, then the arguments.
check_arguments() {
  local program=$1 want_exit=$2 stream=$3 want_line=$4 run code=0 label other=err
  shift 4
  label="$program $*"
  run=$(mktemp -d "$scratch/run-XXXXXX")
  (cd "$run" && default_files "$program" && printf 'N\n\n\n' >answers)
  folder_state "$run" >"$run.before"
  # LeakSanitizer cannot work under a tracer: a sanitized build is traced without it.
  (cd "$run" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -e trace=%file -o "$run.trace" \
    "$(program_path "$program")" "$@" <answers >"$run.out" 2>"$run.err") || code=$?
  folder_state "$run" >"$run.after"
  [ "$code" -eq "$want_exit" ] || fail "$label: exit code $code, expected $want_exit"
  cmp -s "$run.before" "$run.after" ||
    fail "$label: the folder changed: $(diff "$run.before" "$run.after" | head -5)"
  # The program's own files are named without a folder; the rest are the system's libraries.
  ! grep -E '"(DRIVERS|TUNEPICK|PITPREP|\.)' "$run.trace" | grep -v '"/' >"$run.opened" ||
    fail "$label: opened $(head -3 "$run.opened")"
  [ "$stream" = err ] && other=out
  [ ! -s "$run.$other" ] || fail "$label: standard $other: $(head -c 200 "$run.$other")"
  grep -qxF -- "$want_line" "$run.$stream" ||
    fail "$label: no line '$want_line' on standard $stream: $(head -c 300 "$run.$stream")"
  [ "$stream" = out ] || [ "$(wc -l <"$run.err")" -eq 1 ] ||
    fail "$label: the error takes $(wc -l <"$run.err") lines"
}

@test "the control: a run without arguments opens its files and writes its output" {
  mkdir "$scratch/control"
  (cd "$scratch/control" && default_files adjuster &&
    "$(program_path adjuster)" </dev/null >/dev/null 2>&1)
  assert_not_equal "$(head -n 1 "$scratch/control/DRIVERS2.TXT")" $'OLD WORKING ROSTER\r'
}

@test "-h, --help and /? give the usage on standard output, exit 0" {
  local program help
  for program in TUNEPICK adjuster evener; do
    for help in -h --help '/?'; do
      check_arguments "$program" 0 out "Usage: $program [--help | --version]" "$help"
    done
  done
  # Only the two programs that read settings lines warn of a car-number mismatch; no line is
  # wider than a terminal of 80 columns can show.
  for program in TUNEPICK adjuster evener; do
    "$(program_path "$program")" --help >"$scratch/help"
    ! awk 'length > 79' "$scratch/help" | grep -q . ||
      fail "$program --help has lines over 79 columns: $(awk 'length > 79' "$scratch/help")"
    if [ "$program" = TUNEPICK ]; then
      ! grep -qi 'mismatch\|differs from the roster' "$scratch/help" ||
        fail "TUNEPICK --help names car-number warnings it never gives"
    else
      grep -q 'differs from the roster' "$scratch/help" || fail "$program --help omits its warning"
    fi
  done
}

@test "--version gives the name and version on standard output, exit 0" {
  local program
  for program in TUNEPICK adjuster evener; do
    check_arguments "$program" 0 out "$program (rosterprep) $version" --version
  done
}

@test "--version is the one line, and a build on the plain code paths says so on a second" {
  local program expected
  for program in TUNEPICK adjuster evener; do
    expected="$program (rosterprep) $version"
    if grep -qx 'ROSTERPREP_PLAIN:BOOL=ON' "${ROSTERPREP_BUILD:-$repository/build}/CMakeCache.txt"; then
      expected+=$'\nbuilt on the plain code paths'
    fi
    assert_equal "$("$(program_path "$program")" --version)" "$expected"
  done
}

@test "an unknown argument gives one line on standard error, exit 2" {
  local program
  for program in TUNEPICK adjuster evener; do
    check_arguments "$program" 2 err \
      "$program: unknown argument 'DRIVERS2.TXT'; see $program --help" DRIVERS2.TXT
    check_arguments "$program" 2 err "$program: unknown argument '-x'; see $program --help" \
      --help -x
    check_arguments "$program" 2 err "$program: unknown argument ''; see $program --help" ''
  done
  for program in adjuster evener; do
    check_arguments "$program" 2 err \
      "$program: --changes takes no other argument than --csv; see $program --help" \
      --changes --CSV
  done
}

# A report that cannot be written to standard output (a full disk: /dev/full) is a failure, as
# the usual tools take it: exit 1 and one line on standard error. A plain run's screen log is
# not its output: one that cannot be written leaves the run's exit code 0 and its file written.
@test "--help, --version, --check, --changes whose report cannot be written: exit 1, a line on stderr" {
  local program arguments code
  local NOT_WRITTEN='the report could not be written to standard output'
  mkdir "$scratch/run"
  (cd "$scratch/run" && default_files adjuster)
  # A working roster that pairs with the master, so that --changes would end with 0.
  cp "$scratch/run/DRIVERS3.TXT" "$scratch/run/DRIVERS2.TXT"
  (cd "$scratch/run" && "$(program_path adjuster)" --changes >/dev/null) ||
    fail "adjuster --changes to a file ended with $?"
  for program in TUNEPICK adjuster evener; do
    for arguments in --help --version --check --changes '--changes --csv'; do
      [[ "$arguments" != --ch* ]] || [ "$program" != TUNEPICK ] || continue
      code=0
      (cd "$scratch/run" && "$(program_path "$program")" $arguments >/dev/full \
        2>"$scratch/err") || code=$?
      assert_equal "$program $arguments: exit code $code, $(cat "$scratch/err")" \
        "$program $arguments: exit code 1, $program: $NOT_WRITTEN: No space left on device"
    done
  done
  for program in adjuster evener; do
    printf 'OLD WORKING ROSTER\r\n' >"$scratch/run/DRIVERS2.TXT"
    code=0
    (cd "$scratch/run" && printf 'N\n' | "$(program_path "$program")" >/dev/full) || code=$?
    assert_equal "$program, its log to /dev/full: exit code $code" \
      "$program, its log to /dev/full: exit code 0"
    cmp -s "$scratch/run/DRIVERS2.TXT" "$scratch/run/DRIVERS3.TXT" ||
      fail "$program did not write DRIVERS2.TXT"
  done
}
