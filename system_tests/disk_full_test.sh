#!/usr/bin/env bash
# A full disk: each program runs in a folder on a small tmpfs that the test mounts (in a mount
# namespace of its own, so nothing stays mounted if the test is killed). The output cannot be
# written: the message and its second line, exit 1 after one Enter, the old output as it was, no hidden file left,
# the master roster unchanged. Needs root; skipped with exit code 77 otherwise.
# Usage: disk_full_test.sh TUNEPICK adjuster evener
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/cases.sh"

skip() {
  echo "skipped: $*"
  exit 77
}

[ "$(id -u)" -eq 0 ] || skip "mounting the small tmpfs for a full disk needs root"
need_tool unshare util-linux
need_tool mount mount
if [ -z "${ROSTERPREP_OWN_MOUNTS:-}" ]; then
  unshare --mount --propagation private true 2>/dev/null ||
    skip "no mount namespace can be made here: $(unshare --mount true 2>&1)"
  ROSTERPREP_OWN_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi

make_scratch
install_programs "$@"
disk="$scratch/disk"
mkdir "$disk"
if ! problem=$(mount -t tmpfs -o size=1m,mode=755 tmpfs "$disk" 2>&1); then
  skip "cannot mount a tmpfs here: $problem"
fi
cleanup_extra='umount "$disk" 2>/dev/null'
run_root="$disk"

# Fills the tmpfs with a filler file until $1 KB are left free, or until it is full.
fill_disk() {
  if [ $# -eq 0 ]; then
    dd if=/dev/zero of=filler bs=4k status=none 2>/dev/null
  else
    dd if=/dev/zero of=filler bs=1k count=$(($(df -k --output=avail . | tail -n 1) - $1)) \
      status=none
  fi
}
setup_full() { fill_disk; }
# A roster of about 300 KB with room for a third of it: the writes fail part way through the
# rewrite instead of at the close.
setup_room_for_part() {
  for i in $(seq 5000); do printf '; FILLER LINE %05d OF A LONG ROSTER - COPIED THROUGH\r\n' "$i"; done \
    >>DRIVERS3.TXT
  fill_disk 100
}
setup_room_for_all() { :; }

FREE_SPACE='*** CHECK THE FREE SPACE ON THE DISK; NOTHING WAS CHANGED'
WRITE_ROSTER="***ERROR - DRIVERS2.TXT FILE COULD NOT BE WRITTEN|$FREE_SPACE"
WRITE_SETTINGS="***ERROR - TUNEPICK.TXT FILE COULD NOT BE WRITTEN|$FREE_SPACE"

# program  set-up          answers                    exit output     message lines
run_case TUNEPICK full           'many:0\n0\nB\n'   1 unchanged "$WRITE_SETTINGS"
run_case adjuster full           '\n'               1 unchanged "$WRITE_ROSTER"
run_case evener   full           'N\n\n'            1 unchanged "$WRITE_ROSTER"
run_case evener   full           'Y\n25\nY\n500\n\n' 1 unchanged "$WRITE_ROSTER"
run_case adjuster room_for_part  '\n'               1 unchanged "$WRITE_ROSTER"
run_case evener   room_for_part  'N\n\n'            1 unchanged "$WRITE_ROSTER"
# The control: on the same tmpfs with room, the runs write their complete output.
run_case TUNEPICK room_for_all   'many:0\n0\nB\n'   0 complete  ''
run_case adjuster room_for_all   ''                 0 complete  ''

finish "full disk ($case_count cases)"
