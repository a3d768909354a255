#!/usr/bin/env bats
# A full disk: each program runs in a folder on a small tmpfs mounted in a mount namespace of
# the case's own, so nothing stays mounted if the test is killed. The output cannot be
# written: the message and its second line, exit 1 after one Enter, the old output as it was,
# no hidden file left, the master roster unchanged. Mounting needs root: skipped otherwise.
load helper
load cases

setup() {
  [ "$(id -u)" -eq 0 ] || skip "mounting the small tmpfs for a full disk needs root"
  need_tool unshare util-linux
  need_tool mount mount
  local problem
  problem=$(unshare --mount --propagation private mount -t tmpfs -o size=1m tmpfs /mnt 2>&1) ||
    skip "no tmpfs can be mounted in a mount namespace here: $problem"
  case_setup
  disk="$scratch/disk"
  mkdir "$disk"
}
teardown() { case_teardown; }

# Runs the case "$@" (run_case's arguments) in a mount namespace of its own, with the 1 MB
# tmpfs of 64 inodes on $disk holding the run's folder.
full_disk_case() {
  unshare --mount --propagation private bash -c "$(declare -f)
    $(declare -p scratch fixtures small disk)
    set -eE -o pipefail
    mount -t tmpfs -o size=1m,nr_inodes=64,mode=755 tmpfs \"\$disk\"
    run_root=\$disk
    run_case $(printf '%q ' "$@")"
}

# Fills the tmpfs with a filler file until $1 KB are left free, or until it is full.
fill_disk() {
  if [ $# -eq 0 ]; then
    dd if=/dev/zero of=filler bs=4k status=none 2>/dev/null || true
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
# Room left, but no free entry for a new file: every inode of the tmpfs taken by empty files.
setup_no_inodes() {
  local i=0
  while : 2>/dev/null >"filler.$i"; do i=$((i + 1)); done
}

FREE_SPACE='*** CHECK THE FREE SPACE ON THE DISK; NOTHING WAS CHANGED'
WRITE_ROSTER="***ERROR - DRIVERS2.TXT FILE COULD NOT BE WRITTEN|$FREE_SPACE"
WRITE_SETTINGS="***ERROR - TUNEPICK.TXT FILE COULD NOT BE WRITTEN|$FREE_SPACE"

@test "TUNEPICK on a full disk" { full_disk_case TUNEPICK full 'many:0\n0\nB\n' 1 unchanged "$WRITE_SETTINGS"; }
@test "adjuster on a full disk" { full_disk_case adjuster full '\n' 1 unchanged "$WRITE_ROSTER"; }
@test "evener on a full disk, not evened" { full_disk_case evener full 'N\n\n' 1 unchanged "$WRITE_ROSTER"; }
@test "evener on a full disk, evened" { full_disk_case evener full 'Y\n25\nY\n500\n\n' 1 unchanged "$WRITE_ROSTER"; }
@test "adjuster with room for part of the output" { full_disk_case adjuster room_for_part '\n' 1 unchanged "$WRITE_ROSTER"; }
@test "evener with room for part of the output" { full_disk_case evener room_for_part 'N\n\n' 1 unchanged "$WRITE_ROSTER"; }
# No free inode: the output cannot be created, and the second line names the free space.
@test "adjuster without a free inode" { full_disk_case adjuster no_inodes '\n' 1 unchanged "***ERROR - DRIVERS2.TXT FILE CANNOT BE CREATED|$FREE_SPACE"; }
@test "TUNEPICK without a free inode" { full_disk_case TUNEPICK no_inodes '\n' 1 unchanged "***ERROR - TUNEPICK.TXT FILE CANNOT BE CREATED|$FREE_SPACE"; }
# The control: on the same tmpfs with room, the runs write their complete output.
@test "TUNEPICK on the tmpfs with room" { full_disk_case TUNEPICK room_for_all 'many:0\n0\nB\n' 0 complete ''; }
@test "adjuster on the tmpfs with room" { full_disk_case adjuster room_for_all '' 0 complete ''; }
