# Loaded by the table tests after the helper: one case is one run of a program in a folder of
# its own, with the checks that every case makes. Call case_setup and case_teardown from the
# file's setup and teardown.
small="$fixtures/small"

case_setup() {
  make_scratch
  install_programs
  case_dir="$scratch/case"
}
# A failed case shows the start of its screen log.
case_teardown() {
  if [ -z "${BATS_TEST_COMPLETED:-}" ] && [ -f "${case_dir:-}/log" ]; then
    echo "the screen log of the case:"
    head -c 2000 "$case_dir/log" | cat -v | sed 's/^/  | /' | head -n 30
  fi
  remove_scratch
}

# The files every case starts with: the small roster, the settings files, an old working
# roster and, for TUNEPICK, an old settings file. The small roster's records change on no run,
# so a complete output is the master roster itself, or for TUNEPICK answered 0, 0 and B for
# each car the small settings file; a set-up that expects another output writes it to
# $case_dir/expected.
default_files() {
  cp "$small/DRIVERS3.TXT" .
  cp "$small/SETTINGS.TXT" TUNEPICK.TXT
  cp "$small/SETTINGS.TXT" PITPREP2.TXT
  printf 'OLD WORKING ROSTER\r\n' >DRIVERS2.TXT
  if [ "$1" = TUNEPICK ]; then printf 'OLD SETTINGS\r\n' >TUNEPICK.TXT; fi
}

# Reads of an input fail with EIO once they reach byte $2 of it: with $3 "stream" only the reading
# of its lines (the line-end check, which reads the whole file first, passes), with "scan" only
# the line-end check, else from the line-end check on.
read_fails() {
  run_preload=$(fault_shim_file)
  export SHIM_READ_FAIL="$1:$2"
  if [ "$3" = stream ]; then export SHIM_READ_FAIL_CALLS=read; fi
  if [ "$3" = scan ]; then export SHIM_READ_FAIL_CALLS=pread; fi
}
# The small roster with 2,000 comment lines of 80 columns before its last line: about 170 KB,
# which the programs read in three blocks of 64 KiB. Its output is itself, as the small one's.
large_roster() {
  {
    sed '$d' "$small/DRIVERS3.TXT"
    awk 'BEGIN { for (i = 1; i <= 2000; ++i) printf "; FILLER LINE %-64d\r\n", i }'
    tail -n 1 "$small/DRIVERS3.TXT"
  } >DRIVERS3.TXT.new && mv DRIVERS3.TXT.new DRIVERS3.TXT
}
# The input $1 changes while the program reads it (see SHIM_CHANGE in fault_shim.cpp): at $2
# (a byte offset, or "end" of a reading) it is $3 ("empty", "cut", "grow" or "replace", with
# the replacement $case_dir/replacement). The case then leaves it out of the files that must
# stay as they were.
change_while_read() {
  run_preload=$(fault_shim_file)
  export SHIM_CHANGE="$1:$2:$3" SHIM_REPLACEMENT="$case_dir/replacement"
  run_changed_input=$1
}
setup_roster_cut_short() { large_roster && change_while_read DRIVERS3.TXT 65536 cut; }
setup_roster_grown() { large_roster && change_while_read DRIVERS3.TXT 65536 grow; }
setup_settings_cut_short() { change_while_read "$(settings_of "$1")" 0 cut; }
setup_roster_read_fails() { read_fails DRIVERS3.TXT 200 stream; }
setup_roster_check_fails() { read_fails DRIVERS3.TXT 200 check; }
setup_settings_read_fails() { read_fails "$(settings_of "$1")" 30 stream; }
setup_settings_check_fails() { read_fails "$(settings_of "$1")" 30 check; }

# The program runs as an unprivileged user: root passes every permission check. A test run
# by another user is that user already.
as_other_user() {
  if [ "$(id -u)" -eq 0 ]; then
    need_tool setpriv util-linux
    run_as=other
  fi
}

# The checksums of snapshot $1 but those of the output $2 and of run_changed_input.
other_sums() {
  sums_without "$1" "$2" | grep -v -- " ${run_changed_input:-/}\$" || true
}

# A set-up may run the program with a library preloaded (run_preload, a path), under an
# open-file limit (run_open_limit, a number of descriptors) or under a file-size limit
# (run_file_limit, in KiB, as ulimit -f takes it); the other user of as_other_user
# belongs to no group but its own, or to those run_groups names (group ids, commas between).
# With case_windows=1 the case runs the program's .EXE under wine instead.
# One case: $1 program, $2 set-up (the function setup_$2, run in the case's folder with the
# program's name), $3 answers (printf %b; "many:TEXT" is TEXT 300 times), $4 exit code,
# $5 output "unchanged" or "complete", $6 message lines expected in the screen log, "|"
# between them (empty: no line may begin with "***ERROR"). Checks too that standard error is
# empty, that no file appeared or went away (no hidden output file is left) and that no file
# but the output changed (nor the input that a set-up changes on purpose, run_changed_input).
# The run's folder is made in $run_root (default the case's folder).
run_case() {
  local program=$1 setup=$2 answers=$3 want_exit=$4 want_output=$5 want_message=$6
  case_dir="$scratch/case"
  local run="${run_root:-$case_dir}/run" target line code=0 names runner=() command limit=30
  target=$(target_of "$program")
  mkdir -p "$case_dir" "$run"
  chmod 755 "$case_dir" "$run"
  run_as=self run_groups='' run_preload='' run_open_limit='' run_file_limit='' run_changed_input=''
  pushd "$run" >/dev/null
  default_files "$program"
  "setup_$setup" "$program"
  popd >/dev/null
  if [ ! -e "$case_dir/expected" ]; then
    if [ "$program" = TUNEPICK ]; then
      cp "$small/SETTINGS.TXT" "$case_dir/expected"
    elif [ -f "$run/DRIVERS3.TXT" ] && [ ! -L "$run/DRIVERS3.TXT" ] && [ -r "$run/DRIVERS3.TXT" ]; then
      cp "$run/DRIVERS3.TXT" "$case_dir/expected"
    fi
  fi
  if [ "${answers#many:}" != "$answers" ]; then
    answers=$(for _ in $(seq 300); do printf '%s' "${answers#many:}"; done)
  fi
  if [ -n "$run_open_limit" ]; then
    # Only the standard streams stay open (bats holds descriptors of its own), then the limit.
    runner=(bash -c 'for fd in /proc/$$/fd/*; do
      fd=${fd##*/}
      [ "$fd" -le 2 ] || eval "exec $fd>&-"
    done
    ulimit -n "$0" && exec "$@"' "$run_open_limit")
  fi
  if [ -n "$run_file_limit" ]; then
    runner+=(bash -c 'ulimit -f "$0" && exec "$@"' "$run_file_limit")
  fi
  if [ "$run_as" = other ]; then
    runner+=(setpriv --reuid=65534 --regid=65534)
    if [ -n "$run_groups" ]; then runner+=("--groups=$run_groups"); else runner+=(--clear-groups); fi
  fi
  if [ -n "$run_preload" ]; then runner+=(env "LD_PRELOAD=$run_preload${LD_PRELOAD:+:$LD_PRELOAD}"); fi
  command=("$(program_path "$program")")
  if [ "${case_windows:-}" = 1 ]; then
    # Wine reads the files in the program's own process, so a preloaded library sees its reads.
    command=("$repository/tools/wine-run.sh"
      "${ROSTERPREP_WINDOWS_BUILD:-$repository/build-windows}/wine" "$(windows_program_file "$program")")
    limit=60
  fi

  snapshot "$run" "$case_dir/before"
  (cd "$run" && printf '%b' "$answers" |
    timeout "$limit" "${runner[@]}" "${command[@]}" >"$case_dir/log" 2>"$case_dir/err") ||
    code=$?
  snapshot "$run" "$case_dir/after"

  [ "$code" -ne 124 ] || fail "the run did not end within $limit seconds"
  [ "$code" -eq "$want_exit" ] || fail "exit code $code, expected $want_exit"
  [ ! -s "$case_dir/err" ] || fail "standard error: $(head -c 300 "$case_dir/err")"
  if [ -n "$want_message" ]; then
    while IFS= read -r line; do
      grep -qxF -- "$line" "$case_dir/log" || fail "no line '$line' in the log"
    done < <(printf '%s\n' "$want_message" | tr '|' '\n')
  elif grep -q '^\*\*\*ERROR' "$case_dir/log"; then
    fail "unexpected message '$(grep -m1 '^\*\*\*ERROR' "$case_dir/log")'"
  fi
  names=$(changed_names "$case_dir/before" "$case_dir/after")
  [ -z "$names" ] || fail "files appeared or went away: $names"
  [ "$(other_sums "$case_dir/before" "$target")" = "$(other_sums "$case_dir/after" "$target")" ] ||
    fail "a file other than $target changed (the master roster is one of them)"
  case "$want_output" in
    unchanged)
      [ "$(grep -E " $target\$|^folder $target:" "$case_dir/before/sums")" = \
        "$(grep -E " $target\$|^folder $target:" "$case_dir/after/sums")" ] ||
        fail "$target changed"
      ;;
    complete)
      cmp -s "$run/$target" "$case_dir/expected" ||
        fail "$target is not the complete output ($(cmp "$run/$target" \
          "$case_dir/expected" 2>&1 | head -c 200))"
      ;;
    *) fail "run_case: no output check named '$want_output'" ;;
  esac
}
