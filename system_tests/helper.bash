# The helper every bats test file of the suite loads, first thing, by its path relative to the
# test file:   load ../system_tests/helper   (or  load helper  beside it)
# It loads bats-support and bats-assert (fail, assert_equal, assert_output, ...) and gives:
#
# Program table (the built programs; set the folders to test another build)
#   ROSTERPREP_BUILD            Linux build folder (default: build/ of the repository)
#   ROSTERPREP_WINDOWS_BUILD    Windows build folder (default: build-windows/); wine prefix: its wine/
#   program_file NAME           the built Linux program NAME: TUNEPICK, adjuster or evener
#   windows_program_file NAME   the built .EXE of NAME
#   failing_fsync_file          the test library that, preloaded, fails every fsync of a file
#   fault_shim_file             the test library that, preloaded, fails or holds the system
#                               calls that its variables name (see fault_shim.cpp)
#   console_demo_file           the test dialogue over every console operation
#   need_programs [windows]     fails the test unless the Linux (and Windows) programs are built
#   install_programs            copies the Linux programs into $scratch/bin, where any user may
#                               run them; `program_path NAME` is then the copy's path
#   target_of NAME              the file NAME writes: TUNEPICK.TXT or DRIVERS2.TXT
#   settings_of NAME            the settings file NAME reads: PITPREP2.TXT or TUNEPICK.TXT
#   wine_run PROGRAM.EXE ARG... runs a Windows program under wine in the build's prefix
#
# Scratch folder and files
#   make_scratch                $scratch: a world-readable folder of the test (call it in
#                               setup); remove_scratch (in teardown) removes it, whatever the
#                               tests made unreadable in it
#   $fixtures                   system_tests/fixtures
#   snapshot FOLDER INTO        records the names and a checksum of each file of FOLDER in INTO
#                               (of a symbolic link: where it leads)
#   changed_names A B           names snapshot B adds (+name) or lacks (-name) against A
#   sums_without SNAPSHOT NAME  the checksum lines of SNAPSHOT but those of NAME
#   wait_file FILE              waits (5 s at most) until FILE is there and not empty
#   need_tool COMMAND PACKAGE   fails the test, naming the Debian package, unless COMMAND is there
#
# Frozen clock
#   frozen_clock TIME CMD...    runs CMD (at most 30 s) with libfaketime preloaded and the clock
#                               frozen at TIME ("YYYY-MM-DD hh:mm:ss", UTC). The library is
#                               preloaded directly, not through the faketime command.
#   frozen_clock_killed PID     removes what libfaketime kept in /dev/shm for the process PID:
#                               it keeps a file and a semaphore named by the process id while
#                               the process runs and removes them only when it ends by itself,
#                               so a test that kills a preloaded program calls this after it.
#   shm_listing                 the names /dev/shm holds now, sorted, one a line
#   remove_half_made_semaphores LISTING
#                               removes the C library's temporary semaphores (sem.XXXXXX) that
#                               are not in LISTING (an earlier shm_listing) and still there a
#                               second later: a process killed inside sem_open leaves its one.
#
# tmux (one server per test on a socket of its own, status line off)
#   tmux_start                  starts using a server for this test (call it in setup)
#   tmux_stop                   ends it and removes its socket (call it in teardown)
#   tm ARG...                   a tmux command on that server
#   new_session NAME COLUMNS ROWS COMMAND   a detached session running COMMAND (sh -c)
#   screen NAME                 what the session shows (capture-pane)
#   cursor NAME                 "column row" of its cursor
#   type_text NAME TEXT         types TEXT literally;  send NAME KEY...  sends tmux key names
#   wait_for NAME TEXT          waits until the screen shows TEXT (fails showing the screen)
#   wait_for_joined NAME TEXT   the same, with the rows that the terminal wrapped joined
#   wait_cursor NAME "C R"      waits until the cursor stands at column C, row R
#   expect_screen NAME STEP     compares the whole screen with standard input (a diff if not)
#   blank_rows N                N empty lines, for expected screens
# Waits poll every 0.05 s for $wait_seconds (default 5) seconds.

for library in /usr/lib/bats/bats-support/load.bash /usr/lib/bats/bats-assert/load.bash; do
  if [ ! -f "$library" ]; then
    echo "missing $library: install the Debian packages bats-support and bats-assert" >&2
    exit 1
  fi
  # shellcheck disable=SC1090
  source "$library"
done
unset library

export LC_ALL=C.UTF-8
unset TMUX # the tests start tmux servers of their own, also from inside a tmux session

repository=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fixtures=$repository/system_tests/fixtures
wait_seconds=${wait_seconds:-5}

# --- Program table -------------------------------------------------------------------------
program_file() {
  local build=${ROSTERPREP_BUILD:-$repository/build}
  case $1 in
    TUNEPICK) echo "$build/tunepick/TUNEPICK" ;;
    adjuster) echo "$build/adjuster/adjuster" ;;
    evener) echo "$build/evener/evener" ;;
    *) fail "no program named '$1'" ;;
  esac
}
windows_program_file() {
  local build=${ROSTERPREP_WINDOWS_BUILD:-$repository/build-windows}
  case $1 in
    TUNEPICK) echo "$build/tunepick/TUNEPICK.EXE" ;;
    adjuster) echo "$build/adjuster/ADJUSTER.EXE" ;;
    evener) echo "$build/evener/EVENER.EXE" ;;
    *) fail "no program named '$1'" ;;
  esac
}
# The path of the test library system_tests/libNAME.so in the build folder.
built_test_library() {
  local file=${ROSTERPREP_BUILD:-$repository/build}/system_tests/lib$1.so
  [ -f "$file" ] || {
    fail "$file is not built (ROSTERPREP_BUILD names the build folder)"
    return 1
  }
  echo "$file"
}
failing_fsync_file() { built_test_library failing_fsync; }
fault_shim_file() { built_test_library fault_shim; }
console_demo_file() {
  local file=${ROSTERPREP_BUILD:-$repository/build}/common/console_demo
  [ -x "$file" ] || {
    fail "$file is not built (ROSTERPREP_BUILD names the build folder)"
    return 1
  }
  echo "$file"
}
need_programs() {
  local name file
  for name in TUNEPICK adjuster evener; do
    file=$(program_file "$name")
    [ -x "$file" ] || fail "$file is not built (ROSTERPREP_BUILD names the build folder)"
    if [ "${1:-}" = windows ]; then
      file=$(windows_program_file "$name")
      [ -x "$file" ] || fail "$file is not built (ROSTERPREP_WINDOWS_BUILD names the build folder)"
    fi
  done
}
install_programs() {
  local name
  need_programs
  mkdir -p "$scratch/bin"
  for name in TUNEPICK adjuster evener; do cp "$(program_file "$name")" "$scratch/bin/"; done
  chmod 755 "$scratch/bin" "$scratch/bin/"*
}
program_path() { echo "$scratch/bin/$(basename "$(program_file "$1")")"; }
target_of() { if [ "$1" = TUNEPICK ]; then echo TUNEPICK.TXT; else echo DRIVERS2.TXT; fi; }
settings_of() { if [ "$1" = evener ]; then echo PITPREP2.TXT; else echo TUNEPICK.TXT; fi; }
wine_run() {
  "$repository/tools/wine-run.sh" "${ROSTERPREP_WINDOWS_BUILD:-$repository/build-windows}/wine" "$@"
}

# --- Scratch folder and files --------------------------------------------------------------
make_scratch() {
  scratch=$(mktemp -d)
  chmod 755 "$scratch"
}
remove_scratch() {
  [ -n "${scratch:-}" ] || return 0
  chmod -R u+rwX "$scratch" 2>/dev/null
  rm -rf "$scratch"
}

need_tool() {
  command -v "$1" >/dev/null 2>&1 ||
    fail "'$1' is not installed; install the Debian package '$2' to run this test"
}

snapshot() {
  local folder=$1 into=$2 name
  mkdir -p "$into"
  (cd "$folder" && ls -A) >"$into/names"
  : >"$into/sums"
  while IFS= read -r name; do
    if [ -L "$folder/$name" ]; then # what it leads to is not read: /proc files never end
      echo "link $(readlink "$folder/$name") $name" >>"$into/sums"
    elif [ -d "$folder/$name" ]; then
      echo "folder $name: $(cd "$folder/$name" && ls -A | tr '\n' ' ')" >>"$into/sums"
    elif [ -f "$folder/$name" ] && [ -r "$folder/$name" ]; then
      echo "$(cksum <"$folder/$name") $name" >>"$into/sums"
    elif [ -f "$folder/$name" ]; then # a test run by a user who may not read it
      echo "unreadable $(stat -c '%s %Y' "$folder/$name") $name" >>"$into/sums"
    fi
  done <"$into/names"
}
changed_names() {
  diff "$1/names" "$2/names" | sed -n 's/^> /+/p; s/^< /-/p' | tr '\n' ' '
}
sums_without() {
  grep -v " $2\$" "$1/sums" | grep -v "^folder $2:" || true
}

wait_file() {
  local _
  for _ in $(seq $((wait_seconds * 20))); do
    [ -s "$1" ] && return 0
    sleep 0.05
  done
  fail "$1 did not appear within $wait_seconds seconds"
}

# --- Frozen clock --------------------------------------------------------------------------
faketime_library() {
  local library
  for library in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
    [ -f "$library" ] && echo "$library" && return 0
  done
  fail "libfaketime is not installed; install the Debian package 'libfaketime' to run this test"
}
frozen_clock() {
  local time=$1 library
  shift
  library=$(faketime_library)
  timeout 30 env TZ=UTC FAKETIME="$time" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    LD_PRELOAD="$library${LD_PRELOAD:+:$LD_PRELOAD}" "$@"
}

frozen_clock_killed() {
  rm -f "/dev/shm/faketime_shm_$1" "/dev/shm/sem.faketime_sem_$1"
}
shm_listing() { ls -A /dev/shm | LC_ALL=C sort; }
remove_half_made_semaphores() {
  local name stray=()
  while read -r name; do
    if [[ $name =~ ^sem\.[A-Za-z0-9]{6}$ ]]; then stray+=("$name"); fi
  done < <(shm_listing | LC_ALL=C comm -13 <(printf '%s\n' "$1") -)
  [ ${#stray[@]} -gt 0 ] || return 0
  sleep 1 # a live process's temporary semaphore lasts microseconds
  for name in "${stray[@]}"; do rm -f "/dev/shm/$name"; done
}

# --- tmux ----------------------------------------------------------------------------------
tmux_start() {
  need_tool tmux tmux
  tmux_dir=$(mktemp -d)
  tmux_socket="rosterprep-$$-$RANDOM"
  printf 'set -g status off\n' >"$tmux_dir/tmux.conf"
}
tmux_stop() {
  [ -n "${tmux_dir:-}" ] || return 0
  local socket_path
  socket_path=$(tm display -p '#{socket_path}' 2>/dev/null)
  tm kill-server >/dev/null 2>&1
  # kill-server leaves the socket file behind.
  [ -z "$socket_path" ] || rm -f "$socket_path"
  rm -rf "$tmux_dir"
}
# The server must not hold bats's report descriptor (3), or bats waits for it to end.
tm() { tmux -u -L "$tmux_socket" -f "$tmux_dir/tmux.conf" "$@" 3>&-; }
new_session() { tm new-session -d -s "$1" -x "$2" -y "$3" "$4"; }
screen() { tm capture-pane -p -t "$1"; }
cursor() { tm display -p -t "$1" '#{cursor_x} #{cursor_y}'; }
type_text() { tm send-keys -t "$1" -l -- "$2"; }
send() { tm send-keys -t "$@"; }
wait_for() {
  local _ join=${join:-}
  for _ in $(seq $((wait_seconds * 20))); do
    tm capture-pane -p $join -t "$1" | grep -qF -- "$2" && return 0
    sleep 0.05
  done
  fail "session $1: timed out waiting for '$2'; the screen was:
$(screen "$1")"
}
wait_for_joined() { join=-J wait_for "$@"; }
wait_cursor() {
  local _
  for _ in $(seq $((wait_seconds * 20))); do
    [ "$(cursor "$1")" = "$2" ] && return 0
    sleep 0.05
  done
  fail "session $1: the cursor stands at '$(cursor "$1")', expected '$2'; the screen was:
$(screen "$1")"
}
expect_screen() {
  cat >"$tmux_dir/expected"
  screen "$1" >"$tmux_dir/shown"
  diff -u "$tmux_dir/expected" "$tmux_dir/shown" >"$tmux_dir/diff" ||
    fail "session $1: screen '$2' differs (- expected, + shown):
$(cat "$tmux_dir/diff")"
}
blank_rows() { for _ in $(seq "$1"); do echo; done; }
