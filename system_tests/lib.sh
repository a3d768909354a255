# Sourced by the system tests: the tool checks, a scratch folder removed at exit, failure
# counting, and the checks on what a run of a built program leaves in its folder.
set -u
export LC_ALL=C.UTF-8
unset TMUX  # the tests start tmux servers of their own, also from inside a tmux session

fixtures="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/fixtures"
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Ends the script with the count of failed checks; $1 names the test.
finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$1: $failures check(s) failed"
    exit 1
  fi
  echo "$1: all checks passed"
  exit 0
}

# Stops the test when command $1 is missing, naming the Debian package $2 that brings it.
need_tool() {
  command -v "$1" >/dev/null 2>&1 && return 0
  echo "FAIL: '$1' is not installed; install the Debian package '$2' to run this test"
  exit 1
}

# The scratch folder of this run ($scratch), world-readable so that a run as another user can
# reach the programs copied into it; removed at exit together with anything $cleanup_extra names.
cleanup_extra=:
make_scratch() {
  scratch=$(mktemp -d)
  chmod 755 "$scratch"
  trap 'eval "$cleanup_extra"; chmod -R u+rwX "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
}

# Copies the three programs (paths $1 to $3) into $scratch/bin, so that any user may run them,
# and sets TUNEPICK, ADJUSTER and EVENER to the copies.
install_programs() {
  [ $# -eq 3 ] || { echo "usage: $0 path/to/TUNEPICK path/to/adjuster path/to/evener"; exit 2; }
  mkdir -p "$scratch/bin"
  cp "$1" "$2" "$3" "$scratch/bin/"
  chmod 755 "$scratch/bin" "$scratch/bin/"*
  TUNEPICK="$scratch/bin/$(basename "$1")"
  ADJUSTER="$scratch/bin/$(basename "$2")"
  EVENER="$scratch/bin/$(basename "$3")"
}

# The path of the copied program named TUNEPICK, adjuster or evener.
program_path() {
  case "$1" in
    TUNEPICK) echo "$TUNEPICK" ;;
    adjuster) echo "$ADJUSTER" ;;
    evener) echo "$EVENER" ;;
  esac
}

# The file a program writes: the settings file for TUNEPICK, the working roster otherwise.
target_of() {
  if [ "$1" = TUNEPICK ]; then echo TUNEPICK.TXT; else echo DRIVERS2.TXT; fi
}

# Records the state of folder $1 in folder $2: the names (hidden ones included), a checksum of
# every regular file (size and time when it cannot be read), and what each folder holds.
snapshot() {
  local folder=$1 into=$2 name
  mkdir -p "$into"
  (cd "$folder" && ls -A) >"$into/names"
  : >"$into/sums"
  for name in $(cat "$into/names"); do
    if [ -d "$folder/$name" ]; then
      echo "folder $name: $(cd "$folder/$name" && ls -A | tr '\n' ' ')" >>"$into/sums"
    elif [ -f "$folder/$name" ] && [ -r "$folder/$name" ]; then
      echo "$(cksum <"$folder/$name") $name" >>"$into/sums"
    elif [ -f "$folder/$name" ]; then  # a test run by a user who may not read it
      echo "unreadable $(stat -c '%s %Y' "$folder/$name") $name" >>"$into/sums"
    fi
  done
}

# The names in snapshot $1 that snapshot $2 lacks or adds, as "+name" and "-name" words.
changed_names() {
  diff "$1/names" "$2/names" | sed -n 's/^> /+/p; s/^< /-/p' | tr '\n' ' '
}

# The checksum lines of snapshot $1 for every name but $2.
sums_without() {
  grep -v " $2\$" "$1/sums" | grep -v "^folder $2:" || true
}
