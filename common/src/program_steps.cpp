/*
 * Holds the steps that programs share for opening, checking, rewriting and closing their files,
 * and for stopping with a message when a step fails. The opening and creating steps judge the
 * outcome by runtime.opStatus straight after the file call, so no other file operation belongs in
 * between. The stops all go through stopAfterMessage, which leaves by an exception and does not
 * return. The roster, settings and output each have a fixed slot, which rewriteAndCloseRoster
 * closes at the end.
 */
#include "common/program_steps.h"

namespace rosterprep {

namespace {

// An error of the suite's own, after which the file is named, and the line that says what to do
// about it.
struct OwnError {
  // Starts with a blank, as it is joined straight to the file name: "***ERROR - DRIVERS3.TXT FILE
  // CANNOT BE OPENED".
  std::string_view what;
  std::string_view advice;
};

constexpr OwnError CANNOT_OPEN = {" FILE CANNOT BE OPENED",
                                  "*** CHECK THAT IT IS A FILE AND THAT YOU MAY READ IT"};
constexpr OwnError BARE_LINE_FEEDS = {
    " LINES MUST END WITH CR LF",
    "*** SAVE IT WITH DOS (CR LF) LINE ENDS, FOR EXAMPLE WITH UNIX2DOS"};
constexpr OwnError CANNOT_CREATE = {" FILE CANNOT BE CREATED",
                                    "*** CHECK THAT YOU MAY WRITE IN THIS FOLDER AND TO THAT FILE"};
constexpr OwnError NOT_WRITTEN = {" FILE COULD NOT BE WRITTEN",
                                  "*** CHECK THE FREE SPACE ON THE DISK; NOTHING WAS CHANGED"};

// "***ERROR - " + name + what, which stays well within the 80 characters of a text, then the
// advice.
[[noreturn]] void stopWithError(Runtime& runtime, std::string_view fileName,
                                const OwnError& error) {
  TextValue line =
      concatText(concatText("***ERROR - ", TextValue(fileName)), TextValue(error.what));
  // `line` is a local variable that outlives this call, so the view into it stays valid while it
  // is printed.
  stopAfterMessage(runtime, {line.view(), error.advice});
}

}  // namespace

// Prints the lines, then reads one input and drops it, so the message stays up until the user
// answers. endProgramUnwritten throws, so callers need no return after this.
void stopAfterMessage(Runtime& runtime, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    runtime.console.printText(TextValue(line));
    runtime.console.newLine();
  }
  TextValue ignored;
  runtime.console.inputTextQuiet(ignored);
  endProgramUnwritten();
}

// These two statuses select the caller's own text for a missing file.
bool openCountsAsMissing(const Runtime& runtime) {
  return runtime.opStatus == STATUS_FILE_NOT_FOUND || runtime.opStatus == STATUS_NO_HANDLE;
}

void refuseBareLineFeeds(Runtime& runtime, int slot, std::string_view fileName) {
  if (!runtime.files.lineEndsAreCrLf(slot)) stopWithError(runtime, fileName, BARE_LINE_FEEDS);
}

void openSourceRoster(Runtime& runtime, std::initializer_list<std::string_view> missingLines) {
  runtime.files.openForReading(SLOT_ROSTER, TextValue(SOURCE_ROSTER_NAME));
  // A missing file also fails the general test below, so it has to be sorted out first to get its
  // own lines.
  if (openCountsAsMissing(runtime)) stopAfterMessage(runtime, missingLines);
  if (runtime.opStatus != STATUS_OK) stopWithError(runtime, SOURCE_ROSTER_NAME, CANNOT_OPEN);
  refuseBareLineFeeds(runtime, SLOT_ROSTER, SOURCE_ROSTER_NAME);
}

void openSourceRosterForTunepickSettings(Runtime& runtime) {
  openSourceRoster(runtime, {"***ERROR - DRIVERS3.TXT FILE DOES NOT EXIST COPY DRIVERS2.TXT",
                             "*** FILE TO DRIVERS3.TXT FILE AND THEN RUN TUNEPICK.EXE"});
}

void openSettingsFile(Runtime& runtime, std::string_view fileName, std::string_view missingLine) {
  runtime.files.openForReading(SLOT_SETTINGS, TextValue(fileName));
  if (openCountsAsMissing(runtime)) stopAfterMessage(runtime, {missingLine});
  // The line ends can be checked only in a file that opened. After a failure other than a missing
  // file this returns, with the status still in opStatus.
  if (runtime.opStatus == STATUS_OK) refuseBareLineFeeds(runtime, SLOT_SETTINGS, fileName);
}

void createOutput(Runtime& runtime, std::string_view fileName) {
  runtime.files.createForWriting(SLOT_OUTPUT, TextValue(fileName));
  if (runtime.opStatus != STATUS_OK) stopWithError(runtime, fileName, CANNOT_CREATE);
}

void closeOutput(Runtime& runtime, std::string_view fileName) {
  runtime.files.closeSlot(SLOT_OUTPUT);
  // A close that fails counts as a failed write.
  if (runtime.opStatus != STATUS_OK) stopOnWriteFailure(runtime, fileName);
}

void rewriteAndCloseRoster(Runtime& runtime, DriverRecordWork& work) {
  if (rewriteRosterPass(runtime.files, runtime.opStatus, work) == RewriteEnd::writeFailed) {
    stopOnWriteFailure(runtime, OUTPUT_ROSTER_NAME);
  }
  // The roster is closed before closeOutput, which tests opStatus directly after its own close and
  // so judges the output. If that fails the run stops there, before the settings slot is closed.
  runtime.files.closeSlot(SLOT_ROSTER);
  closeOutput(runtime, OUTPUT_ROSTER_NAME);
  runtime.files.closeSlot(SLOT_SETTINGS);
}

void stopOnOpenFailure(Runtime& runtime, std::string_view fileName) {
  stopWithError(runtime, fileName, CANNOT_OPEN);
}

void stopOnWriteFailure(Runtime& runtime, std::string_view fileName) {
  stopWithError(runtime, fileName, NOT_WRITTEN);
}

}  // namespace rosterprep
