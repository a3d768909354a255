# Sourced by the table tests after lib.sh: one case is one run of a program in a folder of its
# own, with the checks that every case makes. Needs $scratch and the programs installed.
small="$fixtures/small"

settings_of() {
  if [ "$1" = evener ]; then echo PITPREP2.TXT; else echo TUNEPICK.TXT; fi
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

# The program runs as an unprivileged user: root passes every permission check. A test run
# by another user is that user already.
as_other_user() {
  if [ "$(id -u)" -eq 0 ]; then
    need_tool setpriv util-linux
    run_as=other
  fi
}

# One case: $1 program, $2 set-up (the function setup_$2, run in the case's folder with the
# program's name), $3 answers (printf %b; "many:TEXT" is TEXT 300 times), $4 exit code,
# $5 output "unchanged" or "complete", $6 message lines expected in the screen log, "|"
# between them (empty: no line may begin with "***ERROR"). Checks too that standard error is
# empty, that no file appeared or went away (no hidden output file is left) and that no file
# but the output changed. The case's folder is made in $run_root (default $scratch).
case_count=0
run_case() {
  local program=$1 setup=$2 answers=$3 want_exit=$4 want_output=$5 want_message=$6
  case_count=$((case_count + 1))
  case_dir="$scratch/case$case_count"
  local run="${run_root:-$case_dir}/run$case_count" label="case $case_count ($program, $2, '$3')"
  local target line code names failed_before=$failures runner=()
  target=$(target_of "$program")
  mkdir -p "$case_dir" "$run"
  chmod 755 "$case_dir" "$run"
  run_as=self
  pushd "$run" >/dev/null || return
  default_files "$program"
  "setup_$setup" "$program"
  popd >/dev/null || return
  if [ ! -e "$case_dir/expected" ]; then
    if [ "$program" = TUNEPICK ]; then
      cp "$small/SETTINGS.TXT" "$case_dir/expected"
    elif [ -f "$run/DRIVERS3.TXT" ] && [ -r "$run/DRIVERS3.TXT" ]; then
      cp "$run/DRIVERS3.TXT" "$case_dir/expected"
    fi
  fi
  if [ "${answers#many:}" != "$answers" ]; then
    answers=$(for _ in $(seq 300); do printf '%s' "${answers#many:}"; done)
  fi
  if [ "$run_as" = other ]; then runner=(setpriv --reuid=65534 --regid=65534 --clear-groups); fi

  snapshot "$run" "$case_dir/before"
  (cd "$run" && printf '%b' "$answers" |
    timeout 30 "${runner[@]}" "$(program_path "$program")" >"$case_dir/log" 2>"$case_dir/err")
  code=$?
  snapshot "$run" "$case_dir/after"

  if [ "$code" -eq 124 ]; then
    fail "$label: did not end within 30 seconds"
  elif [ "$code" -ne "$want_exit" ]; then
    fail "$label: exit code $code, expected $want_exit"
  fi
  [ -s "$case_dir/err" ] && fail "$label: standard error: $(head -c 300 "$case_dir/err")"
  if [ -n "$want_message" ]; then
    while IFS= read -r line; do
      grep -qxF -- "$line" "$case_dir/log" || fail "$label: no line '$line' in the log"
    done < <(printf '%s\n' "$want_message" | tr '|' '\n')
  elif grep -q '^\*\*\*ERROR' "$case_dir/log"; then
    fail "$label: unexpected message '$(grep -m1 '^\*\*\*ERROR' "$case_dir/log")'"
  fi
  names=$(changed_names "$case_dir/before" "$case_dir/after")
  [ -n "$names" ] && fail "$label: files appeared or went away: $names"
  if [ "$(sums_without "$case_dir/before" "$target")" != \
    "$(sums_without "$case_dir/after" "$target")" ]; then
    fail "$label: a file other than $target changed (the master roster is one of them)"
  fi
  case "$want_output" in
    unchanged)
      [ "$(grep -E " $target\$|^folder $target:" "$case_dir/before/sums")" = \
        "$(grep -E " $target\$|^folder $target:" "$case_dir/after/sums")" ] ||
        fail "$label: $target changed"
      ;;
    complete)
      cmp -s "$run/$target" "$case_dir/expected" ||
        fail "$label: $target is not the complete output ($(cmp "$run/$target" \
          "$case_dir/expected" 2>&1 | head -c 200))"
      ;;
  esac
  if [ "$failures" -gt "$failed_before" ]; then
    echo "  the log of $label:"
    head -c 2000 "$case_dir/log" | cat -v | sed 's/^/  | /' | head -n 30
  else
    echo "ok: $label"
  fi
  chmod -R u+rwX "$case_dir" "$run"
  rm -rf "$case_dir" "$run"
}
