#include "common/program_steps.h"

namespace rosterprep {

namespace {

// "***ERROR - " + name + what, which stays well within the 80 characters of a text.
TextValue errorLine(std::string_view fileName, std::string_view what) {
  return concatText(concatText("***ERROR - ", TextValue(fileName)), TextValue(what));
}

[[noreturn]] void stopWithError(Runtime& runtime, std::string_view fileName,
                                std::string_view what) {
  TextValue line = errorLine(fileName, what);
  stopAfterMessage(runtime, {line.view()});
}

}  // namespace

void stopAfterMessage(Runtime& runtime, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) {
    runtime.console.printText(TextValue(line));
    runtime.console.newLine();
  }
  TextValue ignored;
  runtime.console.inputTextQuiet(ignored);
  endProgram();
}

bool openFoundNoFile(const Runtime& runtime) {
  return runtime.opStatus == STATUS_FILE_NOT_FOUND || runtime.opStatus == STATUS_NO_HANDLE;
}

void refuseBareLineFeeds(Runtime& runtime, int slot, std::string_view fileName) {
  if (!runtime.files.lineEndsAreCrLf(slot))
    stopWithError(runtime, fileName, " LINES MUST END WITH CR LF");
}

void openSourceRoster(Runtime& runtime, std::initializer_list<std::string_view> missingLines) {
  runtime.files.openForReading(SLOT_ROSTER, TextValue(SOURCE_ROSTER_NAME));
  if (openFoundNoFile(runtime)) stopAfterMessage(runtime, missingLines);
  if (runtime.opStatus != STATUS_OK)
    stopWithError(runtime, SOURCE_ROSTER_NAME, " FILE CANNOT BE OPENED");
  refuseBareLineFeeds(runtime, SLOT_ROSTER, SOURCE_ROSTER_NAME);
}

void openSettingsFile(Runtime& runtime, std::string_view fileName, std::string_view missingLine) {
  runtime.files.openForReading(SLOT_SETTINGS, TextValue(fileName));
  if (openFoundNoFile(runtime)) stopAfterMessage(runtime, {missingLine});
  if (runtime.opStatus == STATUS_OK) refuseBareLineFeeds(runtime, SLOT_SETTINGS, fileName);
}

void createOutput(Runtime& runtime, std::string_view fileName) {
  runtime.files.createForWriting(SLOT_OUTPUT, TextValue(fileName));
  if (runtime.opStatus != STATUS_OK) stopWithError(runtime, fileName, " FILE CANNOT BE CREATED");
}

void closeOutput(Runtime& runtime, std::string_view fileName) {
  runtime.files.closeSlot(SLOT_OUTPUT);
  if (runtime.opStatus != STATUS_OK) stopOnWriteFailure(runtime, fileName);
}

void rewriteAndCloseRoster(Runtime& runtime, DriverRecordWork& work) {
  if (rewriteRosterPass(runtime.files, runtime.opStatus, work) == RewriteEnd::writeFailed) {
    stopOnWriteFailure(runtime, OUTPUT_ROSTER_NAME);
  }
  runtime.files.closeSlot(SLOT_ROSTER);
  closeOutput(runtime, OUTPUT_ROSTER_NAME);
  runtime.files.closeSlot(SLOT_SETTINGS);
}

void stopOnWriteFailure(Runtime& runtime, std::string_view fileName) {
  stopWithError(runtime, fileName, " FILE COULD NOT BE WRITTEN");
}

}  // namespace rosterprep
