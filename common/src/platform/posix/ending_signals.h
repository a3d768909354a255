// The signals that end a run on a POSIX system: one list, which the handlers are installed for
// (terminal_driver.cpp) and which is held back across the moments a handler could not tell
// apart (posix_file.cpp).
#pragma once

#include <signal.h>

namespace rosterprep::platform {

// HUP INT QUIT PIPE ALRM TERM USR1 USR2 VTALRM PROF XCPU POLL PWR STKFLT and the real-time
// signals the C library leaves to programs: every signal whose default ends the process, but
// KILL and STOP, which cannot be caught, XFSZ, which is ignored (a write past the file-size
// limit then fails as on a full disk), and the signals a fault raises (SEGV BUS ILL FPE ABRT
// TRAP SYS), after which the program must not go on.
sigset_t endingSignals();

}  // namespace rosterprep::platform
