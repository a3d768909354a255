// Steps the three programs share around their files: stopping after an error message, the
// checks made right after opening an input file or creating the output, and the end of a run
// at a file that cannot be read or written. These steps alone turn a file's status into a
// message and the end of the program.
#pragma once

#include <initializer_list>
#include <string_view>

#include "common/program/runtime.h"
#include "common/records/file_names.h"
#include "common/records/roster.h"

namespace rosterprep {

// Each line printed and ended, a wait for Enter without a prompt, then the end with exit code
// 1: nothing was written. Output not yet closed is discarded.
[[noreturn]] void stopAfterMessage(Runtime& runtime, std::initializer_list<std::string_view> lines);

// True when an open failed with `opened` because the file is missing (status 2) or no handle
// was free (status 4): the programs treat both as a missing file.
bool openCountsAsMissing(OpStatus opened);

// The errors of the file steps below are printed as "***ERROR - NAME" and what went wrong,
// followed by a line that says what to do about it, chosen by the system's error: the free
// space for a full disk, "THE DISK REPORTED AN ERROR" for a fault of the disk, else the line
// of that step.

// After a successful open of an input file: a file whose lines do not end with CR LF is
// refused ("***ERROR - NAME LINES MUST END WITH CR LF") and the program stops; so is one that
// cannot be read to its end ("***ERROR - NAME FILE CANNOT BE OPENED").
void refuseBareLineFeeds(Runtime& runtime, int slot, std::string_view fileName);

// After the master roster is open on SLOT_ROSTER, for the programs that write DRIVERS2.TXT:
// a DRIVERS3.TXT that is a symbolic link to the file DRIVERS2.TXT leads to is refused
// ("***ERROR - DRIVERS3.TXT FILE CANNOT BE OPENED", "*** IT IS THE SAME FILE AS DRIVERS2.TXT;
// ..."), since the new DRIVERS2.TXT would become the next run's master.
void refuseMasterThatIsTheOutput(Runtime& runtime);

// The two openings of the master roster on SLOT_ROSTER, named after the message each gives when
// it is missing: stops with that message, with "***ERROR - DRIVERS3.TXT FILE CANNOT BE OPENED"
// on any other failure, and refuses bare LFs.
// TUNEPICK's and adjuster's: the message sends the user on to TUNEPICK.EXE.
void openMasterRosterOrSendToTunepick(Runtime& runtime);
// The evener's: the message sends the user on to PITPREP2.EXE.
void openMasterRosterOrSendToPitprep2(Runtime& runtime);

// Opens the settings file on SLOT_SETTINGS: stops with `missingLine` when it is missing, with
// "***ERROR - NAME FILE CANNOT BE OPENED" when it is there but cannot be opened (a folder, a
// device, a FIFO, no read permission), and refuses bare LFs when it opened.
void openSettingsFile(Runtime& runtime, std::string_view fileName, std::string_view missingLine);

// The next line of the settings file `fileName` on SLOT_SETTINGS into `line`, as
// readSettingsLine reads it (the empty text once the file has ended); stops as
// stopOnReadFailure does when the read fails.
void readSettingsLineOrStop(Runtime& runtime, std::string_view fileName, TextValue& line);

// Creates the output on SLOT_OUTPUT; stops with "***ERROR - NAME FILE CANNOT BE CREATED"
// when that fails.
void createOutput(Runtime& runtime, std::string_view fileName);

// Closes the output on SLOT_OUTPUT, putting it in place; stops with "***ERROR - NAME FILE
// COULD NOT BE WRITTEN" when that fails. When it is in place but the disk failed the flush of
// its folder, a warning line says so and the run goes on.
void closeOutput(Runtime& runtime, std::string_view fileName);

// The rewrite of the master roster into DRIVERS2.TXT with `work` on each driver record,
// then slots 1, 2 and 3 closed in this order; a failed read, write or close stops the program
// before the output is put in place.
void rewriteAndCloseRoster(Runtime& runtime, DriverRecordWork& work);

// Stops with "***ERROR - NAME FILE CANNOT BE OPENED": an input there could not be read.
[[noreturn]] void stopOnOpenFailure(Runtime& runtime, std::string_view fileName);

// Stops with "***ERROR - NAME FILE CANNOT BE OPENED" and the line for a file that could not be
// read to its end (or for a fault of the disk): a read of an open input failed with `status`.
[[noreturn]] void stopOnReadFailure(Runtime& runtime, std::string_view fileName, OpStatus status);

// Stops as stopOnReadFailure does when `status`, of a read of `fileName`, is a failure
// (isReadFailure); the run goes on after any other.
void stopIfReadFailed(Runtime& runtime, std::string_view fileName, OpStatus status);

// Stops with "***ERROR - NAME FILE COULD NOT BE WRITTEN": a write to the output failed with
// `status`.
[[noreturn]] void stopOnWriteFailure(Runtime& runtime, std::string_view fileName, OpStatus status);

}  // namespace rosterprep
