#!/usr/bin/env bats
# Faults and bad input against the built programs in scripted mode, one test per case. Every
# case checks the exit code, the message lines in the screen log, an empty standard error,
# that no file of the folder but the output changed (the master roster byte for byte), that no
# file was left behind or lost (the hidden output file above all), and that the output is
# either as it was or complete.
load helper
load cases

setup() { case_setup; }
teardown() { case_teardown; }

# --- Set-ups: each runs in the case's folder, after the default files are in place. --------
setup_plain() { :; }
setup_no_roster() { rm DRIVERS3.TXT; }
setup_roster_is_folder() { rm DRIVERS3.TXT && mkdir DRIVERS3.TXT; }
setup_roster_unreadable() { chmod 000 DRIVERS3.TXT && as_other_user; }
setup_no_settings() { rm "$(settings_of "$1")"; }
setup_settings_is_folder() { rm "$(settings_of "$1")" && mkdir "$(settings_of "$1")"; }
setup_settings_unreadable() {
  chmod 000 "$(settings_of "$1")" && setup_other_user_may_write "$1"
}
# What would wait or read for ever in an input's place: a device (through a link) or a FIFO.
setup_roster_is_device() { rm DRIVERS3.TXT && ln -s /dev/zero DRIVERS3.TXT; }
setup_roster_is_fifo() { rm DRIVERS3.TXT && mkfifo DRIVERS3.TXT; }
setup_settings_is_device() { rm "$(settings_of "$1")" && ln -s /dev/zero "$(settings_of "$1")"; }
setup_settings_is_fifo() { rm "$(settings_of "$1")" && mkfifo "$(settings_of "$1")"; }
setup_empty_settings() { : >"$(settings_of "$1")"; }
strip_carriage_returns() { tr -d '\r' <"$1" >"$1.new" && mv "$1.new" "$1"; }
setup_roster_bare_lf() { strip_carriage_returns DRIVERS3.TXT; }
setup_settings_bare_lf() { strip_carriage_returns "$(settings_of "$1")"; }
setup_output_is_folder() { rm "$(target_of "$1")" && mkdir "$(target_of "$1")"; }
setup_read_only_folder() { chmod 555 . && as_other_user; }
setup_read_only_target() { chmod 777 . && chmod 444 "$(target_of "$1")" && as_other_user; }
# The control for the cases above: the same user may write where it is allowed to.
setup_other_user_may_write() { chmod 777 . && chmod 666 "$(target_of "$1")" && as_other_user; }
setup_empty_roster() { : >DRIVERS3.TXT && : >"$case_dir/expected"; }
setup_garbage_with_bare_lf() { cp "$fixtures/garbage/raw.bin" DRIVERS3.TXT; }
# Random bytes whose every LF follows a CR; the outputs were checked as told in
# fixtures/README.md.
setup_garbage() {
  cp "$fixtures/garbage/crlf.bin" DRIVERS3.TXT
  cp "$fixtures/garbage/$1.out" "$case_dir/expected"
}
# A NUL ends a piece of a line like a CR: the rest of the line becomes a line of its own, so
# each NUL comes out as CR LF. One NUL in a comment line, one behind a driver record.
setup_nul_bytes() {
  {
    printf '; A COMMENT LINE@WITH A NUL BYTE\r\n'
    printf '%-48s%-32s%s\r\n' 'DINFO   1 0 0 0 500 550 600 650 400 450 300 400' \
      'Wendel Sprockley' 'Gravel Works@  HALVARD'
    sed -n '3,$p' "$small/DRIVERS3.TXT"
  } >roster.template
  tr '@' '\000' <roster.template >DRIVERS3.TXT
  if [ "$1" != TUNEPICK ]; then sed 's/@/\r\n/g' roster.template >"$case_dir/expected"; fi
  rm roster.template
}
# A driver line of 10 MB: its record, then the rest of the line copied through as it is.
setup_long_line() {
  {
    sed -n 1,2p "$small/DRIVERS3.TXT" | head -c -2
    head -c 10485760 /dev/zero | tr '\0' 'x'
    printf '\r\n'
    sed -n '3,$p' "$small/DRIVERS3.TXT"
  } >DRIVERS3.TXT
}
# The old output belongs to another user, set-user-id: root gives the new one that owner, and
# no set-user-id bit.
setup_output_of_other_user() {
  [ "$(id -u)" -eq 0 ] || skip "only root may give a file to another user"
  chown 65534:65534 "$(target_of "$1")" && chmod 4750 "$(target_of "$1")"
}
# The old output's group differs from the one a new file gets, its owner does not: the new
# one gets that group too, given by root, and by a user who belongs to the group (set-up as
# root, which alone may give a file away and start a user with a group).
need_root_to_give_files_away() {
  [ "$(id -u)" -eq 0 ] || skip "needs root: the old output is given a group its user is not in"
}
setup_output_of_root_and_nogroup() {
  need_root_to_give_files_away && chown 0:65534 "$(target_of "$1")" && chmod 640 "$(target_of "$1")"
}
setup_output_in_a_group_of_the_user() {
  need_root_to_give_files_away && chmod 777 . &&
    chown 65534:100 "$(target_of "$1")" && chmod 660 "$(target_of "$1")" && as_other_user
  run_groups=100
}
# The output name leads to the master roster itself; car 1 changes (chance 1, better by 10 %),
# so the output differs from the master, which must stay as it was.
change_car_1() {
  printf 'CARNO  1     1    10B\r\nCARNO 12     0     0B\r\n' >"$(settings_of "$1")"
  sed 's/^DINFO   1 0 0 0 500 550 600 650 400 450/DINFO   1 0 0 0 550 605 660 715 360 405/' \
    DRIVERS3.TXT >"$case_dir/expected"
}
setup_output_links_to_roster() {
  rm DRIVERS2.TXT && ln -s DRIVERS3.TXT DRIVERS2.TXT && chmod 640 DRIVERS3.TXT && change_car_1 "$1"
}
setup_output_shares_roster() { rm DRIVERS2.TXT && ln DRIVERS3.TXT DRIVERS2.TXT && change_car_1 "$1"; }
# Every fsync of a file fails with EIO, as on a disk that cannot store what was written.
setup_fsync_fails() { run_preload=$(failing_fsync_file); }
# The read errors part way through an input (setup_roster_read_fails and the like) are in
# cases.bash: the Windows programs run them too.
# The rename of the output fails with EIO (5) or EACCES (13).
setup_rename_fails_eio() { run_preload=$(fault_shim_file) && export SHIM_RENAME_FAIL=5; }
setup_rename_fails_eacces() { run_preload=$(fault_shim_file) && export SHIM_RENAME_FAIL=13; }
# The flush of the folder after the rename fails with EIO: the new output is in place.
setup_folder_flush_fails() { run_preload=$(fault_shim_file) && export SHIM_FOLDER_FSYNC_FAIL=1; }
# The open-file limit at its floor: the standard streams and the roster; the settings file then
# finds no free handle. A sanitizer's runtime needs descriptors of its own (a pipe for each
# type check), so a sanitized program cannot run at that limit.
setup_no_free_handle() {
  ! ldd "$(program_path "$1")" | grep -q libasan ||
    skip "a sanitized program needs more descriptors than the limit leaves"
  run_open_limit=4
}
# The output cannot grow past the file-size limit (ulimit -f): the write fails as on a full
# disk, instead of the signal for it ending the run with the hidden output left.
setup_file_size_limit() {
  for i in $(seq 5000); do printf '; FILLER LINE %05d OF A LONG ROSTER - COPIED THROUGH\r\n' "$i"; done \
    >>DRIVERS3.TXT
  run_file_limit=100
}
# A file system without locks: every flock fails with ENOLCK. The output is written without a
# lock, and a leftover stays, since no lock can tell it from a live run's output.
setup_no_locks() {
  run_preload=$(fault_shim_file)
  export SHIM_FLOCK=none
  echo 'left by a killed run' >".$(target_of "$1").rosterprep-k1LLed"
}
# The first lock, or the first fstat, of the new hidden output fails: the run removes that file
# itself and writes another.
setup_new_output_lock_fails() { run_preload=$(fault_shim_file) && export SHIM_NEW_OUTPUT_FAIL=flock; }
setup_new_output_fstat_fails() { run_preload=$(fault_shim_file) && export SHIM_NEW_OUTPUT_FAIL=fstat; }
# The master roster emptied, cut short or replaced between the evener's two readings (the
# averages, then the rewrite; see change_while_read in cases.bash): the second reading must be
# of the file the first one read, as it was then. A replaced roster is still the file the run
# opened, so the output is the evened original (a run of the evener on it before the case).
evened_original() {
  local control=$case_dir/control
  mkdir -p "$control" && cp DRIVERS3.TXT PITPREP2.TXT "$control/"
  (cd "$control" && printf 'Y\n25\nN\n' | "$(program_path evener)" >/dev/null) &&
    cp "$control/DRIVERS2.TXT" "$case_dir/expected" && rm -r "$control"
}
setup_roster_emptied_between_readings() { change_while_read DRIVERS3.TXT end empty; }
setup_roster_cut_between_readings() { change_while_read DRIVERS3.TXT end cut; }
setup_roster_replaced_between_readings() {
  evened_original
  sed 's/ 500 550 600 650 / 900 950 900 950 /' DRIVERS3.TXT >"$case_dir/replacement"
  change_while_read DRIVERS3.TXT end replace
}
# A "regular file" whose size says 0 and that gives bytes for ever, read by an ordinary user who
# may write the output.
setup_roster_is_pagemap() {
  rm DRIVERS3.TXT && ln -s /proc/self/pagemap DRIVERS3.TXT && setup_other_user_may_write "$1"
}
# The master roster a link to the output: the new output would be the next run's master. The
# other way round (output_links_to_roster) stays allowed.
setup_roster_links_to_output() { mv DRIVERS3.TXT DRIVERS2.TXT && ln -s DRIVERS2.TXT DRIVERS3.TXT; }
# No CR, no LF and too short for a driver record: copied byte for byte, nothing asked.
setup_no_line_end() {
  printf '; A ROSTER OF ONE LINE WITHOUT ITS LINE END' >DRIVERS3.TXT
  if [ "$1" = TUNEPICK ]; then : >"$case_dir/expected"; fi
}

MISSING_TUNEPICK='***ERROR - DRIVERS3.TXT FILE DOES NOT EXIST COPY DRIVERS2.TXT|*** FILE TO DRIVERS3.TXT FILE AND THEN RUN TUNEPICK.EXE'
MISSING_EVENER='***ERROR - DRIVERS3.TXT FILE DOES NOT EXIST.  COPY DRIVERS2.TXT FILE***|*** TO DRIVERS3.TXT AND THEN RUN PITPREP2.EXE'
MISSING_SETTINGS_TUNEPICK='***ERROR - TUNEPICK.TXT FILE DOES NOT EXIST - RUN TUNEPICK.EXE'
MISSING_SETTINGS_PITPREP2='***ERROR - PITPREP2.TXT FILE DOES NOT EXIST - RUN PITPREP2.EXE'
# The suite's own errors have a second line that says what to do.
READ_IT='*** CHECK THAT IT IS A FILE AND THAT YOU MAY READ IT'
SAVE_CRLF='*** SAVE IT WITH DOS (CR LF) LINE ENDS, FOR EXAMPLE WITH UNIX2DOS'
MAY_WRITE='*** CHECK THAT YOU MAY WRITE IN THIS FOLDER AND TO THAT FILE'
NOT_OPENED="***ERROR - DRIVERS3.TXT FILE CANNOT BE OPENED|$READ_IT"
ROSTER_LF="***ERROR - DRIVERS3.TXT LINES MUST END WITH CR LF|$SAVE_CRLF"
ROSTER_NOT_CREATED="***ERROR - DRIVERS2.TXT FILE CANNOT BE CREATED|$MAY_WRITE"
SETTINGS_NOT_CREATED="***ERROR - TUNEPICK.TXT FILE CANNOT BE CREATED|$MAY_WRITE"
FREE_SPACE='*** CHECK THE FREE SPACE ON THE DISK; NOTHING WAS CHANGED'
DISK_ERROR='*** THE DISK REPORTED AN ERROR; NOTHING WAS CHANGED'
ROSTER_NOT_READ="***ERROR - DRIVERS3.TXT FILE CANNOT BE OPENED|$DISK_ERROR"
NOT_TO_ITS_END='*** IT COULD NOT BE READ TO ITS END; NOTHING WAS CHANGED'
ROSTER_CHANGED="***ERROR - DRIVERS3.TXT FILE CANNOT BE OPENED|$NOT_TO_ITS_END"
ROSTER_IS_OUTPUT='***ERROR - DRIVERS3.TXT FILE CANNOT BE OPENED|*** IT IS THE SAME FILE AS DRIVERS2.TXT; MAKE DRIVERS3.TXT A COPY OF ITS OWN'
ROSTER_NOT_WRITTEN="***ERROR - DRIVERS2.TXT FILE COULD NOT BE WRITTEN|$FREE_SPACE"
ROSTER_NOT_STORED="***ERROR - DRIVERS2.TXT FILE COULD NOT BE WRITTEN|$DISK_ERROR"
SETTINGS_NOT_STORED="***ERROR - TUNEPICK.TXT FILE COULD NOT BE WRITTEN|$DISK_ERROR"
NOT_RENAMED="***ERROR - DRIVERS2.TXT FILE COULD NOT BE WRITTEN|*** CHECK THAT YOU MAY WRITE IN THIS FOLDER; NOTHING WAS CHANGED"
NO_MATCH_TUNEPICK_1='CAR NUMBER  IN TUNEPICK.TXT DOES NOT MATCH CAR NUMBER  1 IN DRIVERS3.TXT.'
NO_MATCH_TUNEPICK="$NO_MATCH_TUNEPICK_1|CAR NUMBER  IN TUNEPICK.TXT DOES NOT MATCH CAR NUMBER 12 IN DRIVERS3.TXT."
NO_MATCH_PITPREP2_1='CAR NUMBER  IN PITPREP2.TXT DOES NOT MATCH CAR NUMBER  1 IN DRIVERS3.TXT.'
NO_MATCH_PITPREP2="$NO_MATCH_PITPREP2_1|CAR NUMBER  IN PITPREP2.TXT DOES NOT MATCH CAR NUMBER 12 IN DRIVERS3.TXT."
ANSWERS='many:0\n0\nB\n'  # TUNEPICK: chance 0, percentage 0, direction B for every car

# program  set-up  answers  exit output  message lines
@test "TUNEPICK plain 0,0,B for every car" { run_case TUNEPICK plain "$ANSWERS" 0 complete ''; }
@test "adjuster plain (none)" { run_case adjuster plain '' 0 complete ''; }
@test "evener plain N\n" { run_case evener plain 'N\n' 0 complete ''; }
# The master roster missing or not readable: a message, one Enter, exit 1, nothing written.
@test "TUNEPICK no_roster \n" { run_case TUNEPICK no_roster '\n' 1 unchanged "$MISSING_TUNEPICK"; }
@test "adjuster no_roster \n" { run_case adjuster no_roster '\n' 1 unchanged "$MISSING_TUNEPICK"; }
@test "evener no_roster N\n\n" { run_case evener no_roster 'N\n\n' 1 unchanged "$MISSING_EVENER"; }
@test "evener no_roster Y\n25\nN\n\n" { run_case evener no_roster 'Y\n25\nN\n\n' 1 unchanged "$MISSING_EVENER"; }
@test "TUNEPICK roster_is_folder \n" { run_case TUNEPICK roster_is_folder '\n' 1 unchanged "$NOT_OPENED"; }
@test "adjuster roster_is_folder \n" { run_case adjuster roster_is_folder '\n' 1 unchanged "$NOT_OPENED"; }
@test "evener roster_is_folder Y\n25\nN\n\n" { run_case evener roster_is_folder 'Y\n25\nN\n\n' 1 unchanged "$NOT_OPENED"; }
@test "TUNEPICK roster_unreadable \n" { run_case TUNEPICK roster_unreadable '\n' 1 unchanged "$NOT_OPENED"; }
@test "adjuster roster_unreadable \n" { run_case adjuster roster_unreadable '\n' 1 unchanged "$NOT_OPENED"; }
@test "evener roster_unreadable N\n\n" { run_case evener roster_unreadable 'N\n\n' 1 unchanged "$NOT_OPENED"; }
# A device or a FIFO for an input: refused at once, nothing written.
@test "TUNEPICK roster_is_device \n" { run_case TUNEPICK roster_is_device '\n' 1 unchanged "$NOT_OPENED"; }
@test "adjuster roster_is_device \n" { run_case adjuster roster_is_device '\n' 1 unchanged "$NOT_OPENED"; }
@test "evener roster_is_device Y\n25\nN\n\n" { run_case evener roster_is_device 'Y\n25\nN\n\n' 1 unchanged "$NOT_OPENED"; }
@test "TUNEPICK roster_is_fifo \n" { run_case TUNEPICK roster_is_fifo '\n' 1 unchanged "$NOT_OPENED"; }
@test "adjuster roster_is_fifo \n" { run_case adjuster roster_is_fifo '\n' 1 unchanged "$NOT_OPENED"; }
@test "evener roster_is_fifo N\n\n" { run_case evener roster_is_fifo 'N\n\n' 1 unchanged "$NOT_OPENED"; }
@test "adjuster settings_is_device \n" { run_case adjuster settings_is_device '\n' 1 unchanged "***ERROR - TUNEPICK.TXT FILE CANNOT BE OPENED|$READ_IT"; }
@test "evener settings_is_device N\n\n" { run_case evener settings_is_device 'N\n\n' 1 unchanged "***ERROR - PITPREP2.TXT FILE CANNOT BE OPENED|$READ_IT"; }
@test "adjuster settings_is_fifo \n" { run_case adjuster settings_is_fifo '\n' 1 unchanged "***ERROR - TUNEPICK.TXT FILE CANNOT BE OPENED|$READ_IT"; }
@test "evener settings_is_fifo N\n\n" { run_case evener settings_is_fifo 'N\n\n' 1 unchanged "***ERROR - PITPREP2.TXT FILE CANNOT BE OPENED|$READ_IT"; }
# The settings file: missing stops the run with its own message; one that is there but cannot be
# opened (a folder, no read permission as an ordinary user) stops it as the master roster's
# does; an empty one has no lines, so each car gets the mismatch message and a pause, and the
# roster is written unchanged.
@test "adjuster no_settings \n" { run_case adjuster no_settings '\n' 1 unchanged "$MISSING_SETTINGS_TUNEPICK"; }
@test "evener no_settings N\n\n" { run_case evener no_settings 'N\n\n' 1 unchanged "$MISSING_SETTINGS_PITPREP2"; }
@test "adjuster settings_is_folder \n" { run_case adjuster settings_is_folder '\n' 1 unchanged "***ERROR - TUNEPICK.TXT FILE CANNOT BE OPENED|$READ_IT"; }
@test "evener settings_is_folder N\n\n" { run_case evener settings_is_folder 'N\n\n' 1 unchanged "***ERROR - PITPREP2.TXT FILE CANNOT BE OPENED|$READ_IT"; }
@test "adjuster settings_unreadable \n" { run_case adjuster settings_unreadable '\n' 1 unchanged "***ERROR - TUNEPICK.TXT FILE CANNOT BE OPENED|$READ_IT"; }
@test "evener settings_unreadable Y\n25\nN\n\n" { run_case evener settings_unreadable 'Y\n25\nN\n\n' 1 unchanged "***ERROR - PITPREP2.TXT FILE CANNOT BE OPENED|$READ_IT"; }
@test "adjuster empty_settings \n\n" { run_case adjuster empty_settings '\n\n' 0 complete "$NO_MATCH_TUNEPICK"; }
@test "evener empty_settings N\n\n\n" { run_case evener empty_settings 'N\n\n\n' 0 complete "$NO_MATCH_PITPREP2"; }
# No free handle for the settings file: it counts as missing.
@test "adjuster no_free_handle \n" { run_case adjuster no_free_handle '\n' 1 unchanged "$MISSING_SETTINGS_TUNEPICK"; }
@test "evener no_free_handle N\n\n" { run_case evener no_free_handle 'N\n\n' 1 unchanged "$MISSING_SETTINGS_PITPREP2"; }
# A read error part way through an input stops the run: the message, exit 1, nothing written.
@test "TUNEPICK roster_read_fails 0,0,B for every car" { run_case TUNEPICK roster_read_fails "$ANSWERS" 1 unchanged "$ROSTER_NOT_READ"; }
@test "adjuster roster_read_fails \n" { run_case adjuster roster_read_fails '\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "evener roster_read_fails N\n\n" { run_case evener roster_read_fails 'N\n\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "evener roster_read_fails Y\n25\nN\n\n" { run_case evener roster_read_fails 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "TUNEPICK roster_check_fails \n" { run_case TUNEPICK roster_check_fails '\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "adjuster roster_check_fails \n" { run_case adjuster roster_check_fails '\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "evener roster_check_fails Y\n25\nN\n\n" { run_case evener roster_check_fails 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_NOT_READ"; }
@test "adjuster settings_read_fails \n" { run_case adjuster settings_read_fails '\n' 1 unchanged "***ERROR - TUNEPICK.TXT FILE CANNOT BE OPENED|$DISK_ERROR"; }
@test "evener settings_read_fails N\n\n" { run_case evener settings_read_fails 'N\n\n' 1 unchanged "***ERROR - PITPREP2.TXT FILE CANNOT BE OPENED|$DISK_ERROR"; }
@test "adjuster settings_check_fails \n" { run_case adjuster settings_check_fails '\n' 1 unchanged "***ERROR - TUNEPICK.TXT FILE CANNOT BE OPENED|$DISK_ERROR"; }
@test "evener settings_check_fails N\n\n" { run_case evener settings_check_fails 'N\n\n' 1 unchanged "***ERROR - PITPREP2.TXT FILE CANNOT BE OPENED|$DISK_ERROR"; }
# An input cut short or grown while it is read, or one that gives more than its size: a read
# error, never a shorter or longer output.
@test "TUNEPICK roster_cut_short 0,0,B for every car" { run_case TUNEPICK roster_cut_short "$ANSWERS" 1 unchanged "$ROSTER_CHANGED"; }
@test "adjuster roster_cut_short \n" { run_case adjuster roster_cut_short '\n' 1 unchanged "$ROSTER_CHANGED"; }
@test "evener roster_cut_short Y\n25\nN\n\n" { run_case evener roster_cut_short 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_CHANGED"; }
@test "TUNEPICK roster_grown 0,0,B for every car" { run_case TUNEPICK roster_grown "$ANSWERS" 1 unchanged "$ROSTER_CHANGED"; }
@test "adjuster roster_grown \n" { run_case adjuster roster_grown '\n' 1 unchanged "$ROSTER_CHANGED"; }
@test "evener roster_grown N\n\n" { run_case evener roster_grown 'N\n\n' 1 unchanged "$ROSTER_CHANGED"; }
@test "adjuster settings_cut_short \n" { run_case adjuster settings_cut_short '\n' 1 unchanged "***ERROR - TUNEPICK.TXT FILE CANNOT BE OPENED|$NOT_TO_ITS_END"; }
@test "evener settings_cut_short N\n\n" { run_case evener settings_cut_short 'N\n\n' 1 unchanged "***ERROR - PITPREP2.TXT FILE CANNOT BE OPENED|$NOT_TO_ITS_END"; }
@test "evener roster_emptied_between_readings Y\n25\nN\n\n" { run_case evener roster_emptied_between_readings 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_CHANGED"; }
@test "evener roster_cut_between_readings Y\n25\nN\n\n" { run_case evener roster_cut_between_readings 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_CHANGED"; }
@test "evener roster_replaced_between_readings Y\n25\nN\n" { run_case evener roster_replaced_between_readings 'Y\n25\nN\n' 0 complete ''; }
@test "TUNEPICK roster_is_pagemap \n" { run_case TUNEPICK roster_is_pagemap '\n' 1 unchanged "$ROSTER_CHANGED"; }
@test "adjuster roster_is_pagemap \n" { run_case adjuster roster_is_pagemap '\n' 1 unchanged "$ROSTER_CHANGED"; }
@test "evener roster_is_pagemap Y\n25\nN\n\n" { run_case evener roster_is_pagemap 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_CHANGED"; }
# The master roster a link to the output: refused before anything is created.
@test "adjuster roster_links_to_output \n" { run_case adjuster roster_links_to_output '\n' 1 unchanged "$ROSTER_IS_OUTPUT"; }
@test "evener roster_links_to_output Y\n25\nN\n\n" { run_case evener roster_links_to_output 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_IS_OUTPUT"; }
# Line feeds without carriage returns.
@test "TUNEPICK roster_bare_lf \n" { run_case TUNEPICK roster_bare_lf '\n' 1 unchanged "$ROSTER_LF"; }
@test "adjuster roster_bare_lf \n" { run_case adjuster roster_bare_lf '\n' 1 unchanged "$ROSTER_LF"; }
@test "evener roster_bare_lf Y\n25\nN\n\n" { run_case evener roster_bare_lf 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_LF"; }
@test "adjuster settings_bare_lf \n" { run_case adjuster settings_bare_lf '\n' 1 unchanged "***ERROR - TUNEPICK.TXT LINES MUST END WITH CR LF|$SAVE_CRLF"; }
@test "evener settings_bare_lf N\n\n" { run_case evener settings_bare_lf 'N\n\n' 1 unchanged "***ERROR - PITPREP2.TXT LINES MUST END WITH CR LF|$SAVE_CRLF"; }
@test "TUNEPICK garbage_with_bare_lf \n" { run_case TUNEPICK garbage_with_bare_lf '\n' 1 unchanged "$ROSTER_LF"; }
@test "adjuster garbage_with_bare_lf \n" { run_case adjuster garbage_with_bare_lf '\n' 1 unchanged "$ROSTER_LF"; }
@test "evener garbage_with_bare_lf N\n\n" { run_case evener garbage_with_bare_lf 'N\n\n' 1 unchanged "$ROSTER_LF"; }
# The output cannot be created; TUNEPICK says so before its first question (an Enter alone
# would not answer one).
@test "TUNEPICK output_is_folder \n" { run_case TUNEPICK output_is_folder '\n' 1 unchanged "$SETTINGS_NOT_CREATED"; }
@test "adjuster output_is_folder \n" { run_case adjuster output_is_folder '\n' 1 unchanged "$ROSTER_NOT_CREATED"; }
@test "evener output_is_folder N\n\n" { run_case evener output_is_folder 'N\n\n' 1 unchanged "$ROSTER_NOT_CREATED"; }
@test "TUNEPICK read_only_folder \n" { run_case TUNEPICK read_only_folder '\n' 1 unchanged "$SETTINGS_NOT_CREATED"; }
@test "adjuster read_only_folder \n" { run_case adjuster read_only_folder '\n' 1 unchanged "$ROSTER_NOT_CREATED"; }
@test "evener read_only_folder N\n\n" { run_case evener read_only_folder 'N\n\n' 1 unchanged "$ROSTER_NOT_CREATED"; }
@test "TUNEPICK read_only_target \n" { run_case TUNEPICK read_only_target '\n' 1 unchanged "$SETTINGS_NOT_CREATED"; }
@test "adjuster read_only_target \n" { run_case adjuster read_only_target '\n' 1 unchanged "$ROSTER_NOT_CREATED"; }
@test "evener read_only_target Y\n25\nN\n\n" { run_case evener read_only_target 'Y\n25\nN\n\n' 1 unchanged "$ROSTER_NOT_CREATED"; }
@test "TUNEPICK other_user_may_write 0,0,B for every car" { run_case TUNEPICK other_user_may_write "$ANSWERS" 0 complete ''; }
@test "adjuster other_user_may_write (none)" { run_case adjuster other_user_may_write '' 0 complete ''; }
@test "evener other_user_may_write N\n" { run_case evener other_user_may_write 'N\n' 0 complete ''; }
# The output written but not stored: the message with the line for a fault of the disk, and
# the old output kept. The rename refused for another reason has the line of its own.
@test "TUNEPICK fsync_fails 0,0,B for every car" { run_case TUNEPICK fsync_fails "$ANSWERS" 1 unchanged "$SETTINGS_NOT_STORED"; }
@test "adjuster fsync_fails \n" { run_case adjuster fsync_fails '\n' 1 unchanged "$ROSTER_NOT_STORED"; }
@test "evener fsync_fails N\n\n" { run_case evener fsync_fails 'N\n\n' 1 unchanged "$ROSTER_NOT_STORED"; }
@test "adjuster rename_fails_eio \n" { run_case adjuster rename_fails_eio '\n' 1 unchanged "$ROSTER_NOT_STORED"; }
@test "TUNEPICK rename_fails_eio 0,0,B for every car" { run_case TUNEPICK rename_fails_eio "$ANSWERS" 1 unchanged "$SETTINGS_NOT_STORED"; }
@test "adjuster rename_fails_eacces \n" { run_case adjuster rename_fails_eacces '\n' 1 unchanged "$NOT_RENAMED"; }
@test "adjuster file_size_limit \n" { run_case adjuster file_size_limit '\n' 1 unchanged "$ROSTER_NOT_WRITTEN"; }
@test "evener file_size_limit N\n\n" { run_case evener file_size_limit 'N\n\n' 1 unchanged "$ROSTER_NOT_WRITTEN"; }
# Locks the file system lacks, or that fail once: the complete output, nothing left behind.
@test "TUNEPICK no_locks 0,0,B for every car" { run_case TUNEPICK no_locks "$ANSWERS" 0 complete ''; }
@test "adjuster no_locks (none)" { run_case adjuster no_locks '' 0 complete ''; }
@test "evener no_locks N\n" { run_case evener no_locks 'N\n' 0 complete ''; }
@test "adjuster new_output_lock_fails (none)" { run_case adjuster new_output_lock_fails '' 0 complete ''; }
@test "TUNEPICK new_output_lock_fails 0,0,B for every car" { run_case TUNEPICK new_output_lock_fails "$ANSWERS" 0 complete ''; }
@test "adjuster new_output_fstat_fails (none)" { run_case adjuster new_output_fstat_fails '' 0 complete ''; }
@test "evener new_output_fstat_fails N\n" { run_case evener new_output_fstat_fails 'N\n' 0 complete ''; }
# The folder not flushed after the rename: a warning, exit 0, the output complete.
@test "TUNEPICK folder_flush_fails 0,0,B for every car" { run_case TUNEPICK folder_flush_fails "$ANSWERS" 0 complete '*** TUNEPICK.TXT IS IN PLACE, BUT THE DISK REPORTED AN ERROR ON ITS FOLDER'; }
@test "adjuster folder_flush_fails (none)" { run_case adjuster folder_flush_fails '' 0 complete '*** DRIVERS2.TXT IS IN PLACE, BUT THE DISK REPORTED AN ERROR ON ITS FOLDER'; }
@test "evener folder_flush_fails N\n" { run_case evener folder_flush_fails 'N\n' 0 complete '*** DRIVERS2.TXT IS IN PLACE, BUT THE DISK REPORTED AN ERROR ON ITS FOLDER'; }
@test "adjuster output_of_other_user (none)" {
  run_case adjuster output_of_other_user '' 0 complete ''
  assert_equal "$(stat -c '%u:%g %a' "$case_dir/run/DRIVERS2.TXT")" "65534:65534 750"
}
@test "adjuster output_of_root_and_nogroup (none)" {
  run_case adjuster output_of_root_and_nogroup '' 0 complete ''
  assert_equal "$(stat -c '%u:%g %a' "$case_dir/run/DRIVERS2.TXT")" "0:65534 640"
}
@test "adjuster output_in_a_group_of_the_user (none)" {
  run_case adjuster output_in_a_group_of_the_user '' 0 complete ''
  assert_equal "$(stat -c '%u:%g %a' "$case_dir/run/DRIVERS2.TXT")" "65534:100 660"
}
CHANGED_1='NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER  1 BY 10% B.'
# The link is replaced by a plain file with the mode of the file it led to, which stays as it was.
@test "adjuster output_links_to_roster (none)" {
  run_case adjuster output_links_to_roster '' 0 complete "$CHANGED_1"
  [ -f "$case_dir/run/DRIVERS2.TXT" ] && [ ! -L "$case_dir/run/DRIVERS2.TXT" ] ||
    fail "DRIVERS2.TXT is still a link"
  assert_equal "$(stat -c %a "$case_dir/run/DRIVERS2.TXT")" 640
}
@test "evener output_links_to_roster N\n" { run_case evener output_links_to_roster 'N\n' 0 complete "$CHANGED_1"; }
@test "adjuster output_shares_roster (none)" { run_case adjuster output_shares_roster '' 0 complete "$CHANGED_1"; }
@test "evener output_shares_roster N\n" { run_case evener output_shares_roster 'N\n' 0 complete "$CHANGED_1"; }
# Odd rosters: no crash, exit 0, the output complete.
@test "TUNEPICK empty_roster (none)" { run_case TUNEPICK empty_roster '' 0 complete ''; }
@test "adjuster empty_roster (none)" { run_case adjuster empty_roster '' 0 complete ''; }
@test "evener empty_roster Y\n25\nN\n" { run_case evener empty_roster 'Y\n25\nN\n' 0 complete ''; }
@test "TUNEPICK no_line_end (none)" { run_case TUNEPICK no_line_end '' 0 complete ''; }
@test "adjuster no_line_end (none)" { run_case adjuster no_line_end '' 0 complete ''; }
@test "evener no_line_end N\n" { run_case evener no_line_end 'N\n' 0 complete ''; }
@test "TUNEPICK garbage 0,0,B for every car" { run_case TUNEPICK garbage "$ANSWERS" 0 complete ''; }
@test "adjuster garbage many:\n" { run_case adjuster garbage 'many:\n' 0 complete ''; }
@test "evener garbage many:N\n" { run_case evener garbage 'many:N\n' 0 complete ''; }
@test "TUNEPICK nul_bytes 0,0,B for every car" { run_case TUNEPICK nul_bytes "$ANSWERS" 0 complete ''; }
@test "adjuster nul_bytes (none)" { run_case adjuster nul_bytes '' 0 complete ''; }
@test "evener nul_bytes N\n" { run_case evener nul_bytes 'N\n' 0 complete ''; }
@test "TUNEPICK long_line 0,0,B for every car" { run_case TUNEPICK long_line "$ANSWERS" 0 complete ''; }
@test "adjuster long_line (none)" { run_case adjuster long_line '' 0 complete ''; }
@test "evener long_line N\n" { run_case evener long_line 'N\n' 0 complete ''; }
# The answers end early: exit 1 at once, the output as it was, no hidden file left.
@test "TUNEPICK plain 0\n0\n" { run_case TUNEPICK plain '0\n0\n' 1 unchanged ''; }
@test "adjuster empty_settings (none)" { run_case adjuster empty_settings '' 1 unchanged "$NO_MATCH_TUNEPICK_1"; }
@test "evener empty_settings N\n" { run_case evener empty_settings 'N\n' 1 unchanged "$NO_MATCH_PITPREP2_1"; }
@test "evener plain Y\n25\n" { run_case evener plain 'Y\n25\n' 1 unchanged ''; }
@test "adjuster no_roster (none)" { run_case adjuster no_roster '' 1 unchanged "$MISSING_TUNEPICK"; }

