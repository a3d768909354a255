#include "common/program/program_steps.h"

#include "common/records/settings.h"

namespace rosterprep {

namespace {

// An error of the suite's own, after which the file is named, and the line that says what to do
// about it.
struct OwnError {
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
constexpr OwnError NOT_WRITTEN = {
    " FILE COULD NOT BE WRITTEN",
    "*** CHECK THAT YOU MAY WRITE IN THIS FOLDER; NOTHING WAS CHANGED"};

constexpr std::string_view FREE_SPACE = "*** CHECK THE FREE SPACE ON THE DISK; NOTHING WAS CHANGED";
constexpr std::string_view DISK_ERROR = "*** THE DISK REPORTED AN ERROR; NOTHING WAS CHANGED";

// The advice that fits the system's error: a full disk (or no free entry for a file) and a
// fault of the disk itself have lines of their own; any other error gets `error`'s.
OwnError fittingAdvice(const OwnError& error, OpStatus status) {
  if (status == STATUS_DISK_FULL || status == STATUS_SHORT_WRITE) return {error.what, FREE_SPACE};
  if (status == STATUS_GENERAL_FAILURE) return {error.what, DISK_ERROR};
  return error;
}

// "***ERROR - " + name + what, which stays well within the 80 characters of a text, then the
// advice that fits `status`.
[[noreturn]] void stopWithError(Runtime& runtime, std::string_view fileName, const OwnError& error,
                                OpStatus status = STATUS_OK) {
  OwnError fitting = fittingAdvice(error, status);
  TextValue line =
      concatText(concatText("***ERROR - ", TextValue(fileName)), TextValue(fitting.what));
  stopAfterMessage(runtime, {line.view(), fitting.advice});
}

// An input that opened but could not be read to its end: named as one that cannot be opened.
constexpr OwnError NOT_READ = {CANNOT_OPEN.what,
                               "*** IT COULD NOT BE READ TO ITS END; NOTHING WAS CHANGED"};

}  // namespace

void stopAfterMessage(Runtime& runtime, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    runtime.console.printText(TextValue(line));
    runtime.console.newLine();
  }
  TextValue ignored;
  runtime.console.inputTextQuiet(ignored);
  endProgramUnwritten();
}

bool openCountsAsMissing(OpStatus opened) {
  return opened == STATUS_FILE_NOT_FOUND || opened == STATUS_NO_HANDLE;
}

void refuseBareLineFeeds(Runtime& runtime, int slot, std::string_view fileName) {
  LineEnds ends = runtime.files.scanLineEnds(slot);
  if (ends.status != STATUS_OK) stopWithError(runtime, fileName, NOT_READ, ends.status);
  if (ends.firstBareLineFeedLine != 0) stopWithError(runtime, fileName, BARE_LINE_FEEDS);
}

void refuseMasterThatIsTheOutput(Runtime& runtime) {
  constexpr OwnError SAME_FILE = {
      CANNOT_OPEN.what,
      "*** IT IS THE SAME FILE AS DRIVERS2.TXT; MAKE DRIVERS3.TXT A COPY OF ITS OWN"};
  if (runtime.files.readsThroughLinkTo(SLOT_ROSTER, TextValue(OUTPUT_ROSTER_NAME))) {
    stopWithError(runtime, MASTER_ROSTER_NAME, SAME_FILE);
  }
}

namespace {

// Opens input `name` on `slot`: stops with `missingLines` when it is missing, with "***ERROR -
// NAME FILE CANNOT BE OPENED" when it is there but cannot be opened, and refuses bare LFs.
void openInput(Runtime& runtime, int slot, std::string_view name,
               std::initializer_list<std::string_view> missingLines) {
  OpStatus opened = runtime.files.openForReading(slot, TextValue(name));
  if (openCountsAsMissing(opened)) stopAfterMessage(runtime, missingLines);
  if (opened != STATUS_OK) stopWithError(runtime, name, CANNOT_OPEN, opened);
  refuseBareLineFeeds(runtime, slot, name);
}

}  // namespace

void openMasterRosterOrSendToTunepick(Runtime& runtime) {
  openInput(runtime, SLOT_ROSTER, MASTER_ROSTER_NAME,
            {"***ERROR - DRIVERS3.TXT FILE DOES NOT EXIST COPY DRIVERS2.TXT",
             "*** FILE TO DRIVERS3.TXT FILE AND THEN RUN TUNEPICK.EXE"});
}

void openMasterRosterOrSendToPitprep2(Runtime& runtime) {
  openInput(runtime, SLOT_ROSTER, MASTER_ROSTER_NAME,
            {"***ERROR - DRIVERS3.TXT FILE DOES NOT EXIST.  COPY DRIVERS2.TXT FILE***",
             "*** TO DRIVERS3.TXT AND THEN RUN PITPREP2.EXE"});
}

void openSettingsFile(Runtime& runtime, std::string_view fileName, std::string_view missingLine) {
  openInput(runtime, SLOT_SETTINGS, fileName, {missingLine});
}

void readSettingsLineOrStop(Runtime& runtime, std::string_view fileName, TextValue& line) {
  stopIfReadFailed(runtime, fileName, readSettingsLine(runtime.files, SLOT_SETTINGS, line));
}

void createOutput(Runtime& runtime, std::string_view fileName) {
  OpStatus created = runtime.files.createForWriting(SLOT_OUTPUT, TextValue(fileName));
  if (created != STATUS_OK) stopWithError(runtime, fileName, CANNOT_CREATE, created);
}

void closeOutput(Runtime& runtime, std::string_view fileName) {
  SlotClosed closed = runtime.files.closeSlot(SLOT_OUTPUT);
  if (closed.status != STATUS_OK) stopOnWriteFailure(runtime, fileName, closed.status);
  // The output is in place all the same: a warning, and the run goes on to its end.
  if (closed.folderFlush != STATUS_OK) {
    TextValue line = concatText(concatText("*** ", TextValue(fileName)),
                                " IS IN PLACE, BUT THE DISK REPORTED AN ERROR ON ITS FOLDER");
    runtime.console.printText(line);
    runtime.console.newLine();
  }
}

void rewriteAndCloseRoster(Runtime& runtime, DriverRecordWork& work) {
  RewriteEnd pass = rewriteRosterPass(runtime.files, work);
  if (pass.status != STATUS_OK && pass.slot == SLOT_ROSTER) {
    stopOnReadFailure(runtime, MASTER_ROSTER_NAME, pass.status);
  }
  if (pass.status != STATUS_OK) stopOnWriteFailure(runtime, OUTPUT_ROSTER_NAME, pass.status);
  runtime.files.closeSlot(SLOT_ROSTER);
  closeOutput(runtime, OUTPUT_ROSTER_NAME);
  runtime.files.closeSlot(SLOT_SETTINGS);
}

void stopOnOpenFailure(Runtime& runtime, std::string_view fileName) {
  stopWithError(runtime, fileName, CANNOT_OPEN);
}

void stopOnReadFailure(Runtime& runtime, std::string_view fileName, OpStatus status) {
  stopWithError(runtime, fileName, NOT_READ, status);
}

void stopIfReadFailed(Runtime& runtime, std::string_view fileName, OpStatus status) {
  if (isReadFailure(status)) stopOnReadFailure(runtime, fileName, status);
}

void stopOnWriteFailure(Runtime& runtime, std::string_view fileName, OpStatus status) {
  stopWithError(runtime, fileName, NOT_WRITTEN, status);
}

}  // namespace rosterprep
