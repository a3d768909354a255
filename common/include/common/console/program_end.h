// How a program ends: the exit codes of a run, and the exception that ends it at once from
// wherever it stands (the console when the answers run out or at an interrupt, the program's
// own steps after an error message).
#pragma once

namespace rosterprep {

inline constexpr int EXIT_OUTPUT_WRITTEN = 0;
inline constexpr int EXIT_NOTHING_WRITTEN = 1;  // after an error message or out of answers
inline constexpr int EXIT_BAD_USAGE = 2;        // an argument the program does not know
// Ended from outside: 128 + the number of the POSIX signal, and the same codes on Windows for
// the console's events that stand for them.
inline constexpr int EXIT_BY_SIGNAL = 128;
inline constexpr int EXIT_HUNG_UP = EXIT_BY_SIGNAL + 1;       // SIGHUP; the console closed
inline constexpr int EXIT_INTERRUPTED = EXIT_BY_SIGNAL + 2;   // SIGINT, Ctrl-C
inline constexpr int EXIT_BROKEN_PIPE = EXIT_BY_SIGNAL + 13;  // SIGPIPE
inline constexpr int EXIT_TERMINATED = EXIT_BY_SIGNAL + 15;   // SIGTERM; the session ending

// Thrown to end the program at once; runProgram turns it into the exit code.
struct ProgramEnded {
  int exitCode = EXIT_OUTPUT_WRITTEN;
};

}  // namespace rosterprep
