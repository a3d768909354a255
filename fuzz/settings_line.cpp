// Fuzz target: settings lines read from a file of arbitrary bytes, taken apart by column and
// their numbers read. The n-th read must give the first piece of the n-th line, a line
// ending at a CR or a NUL, the last one at the end of the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/files/line_files.h"
#include "common/records/roster.h"
#include "common/records/settings.h"
#include "fuzz_support.h"

namespace {

using namespace rosterprep;
using namespace rosterprep::fuzz;

// The first piece of one line (its ending not included): LF skipped but counted, at most 80
// bytes taken.
std::string firstPieceOf(std::string_view line) {
  std::string piece;
  int taken = 0;
  for (char byte : line) {
    ++taken;
    if (byte == '\n') continue;
    piece += byte;
    if (taken >= 80) break;
  }
  return piece;
}

std::string_view columnsOf(std::string_view line, std::size_t first, std::size_t width) {
  if (first - 1 >= line.size()) return {};
  return line.substr(first - 1, width);
}

void checkFields(const TextValue& settingsLine) {
  std::string_view line = settingsLine.view();
  SettingsFields fields = splitSettingsLine(settingsLine);
  FUZZ_CHECK(fields.tag == columnsOf(line, 1, 5));
  FUZZ_CHECK(fields.carNumber == columnsOf(line, 7, 2));
  FUZZ_CHECK(fields.chanceText == columnsOf(line, 14, 1));
  FUZZ_CHECK(fields.changePercentText == columnsOf(line, 19, 2));
  FUZZ_CHECK(fields.direction == columnsOf(line, 21, 1));

  // Column 14 alone: a digit reads 0 to 9, anything else 0.
  Integer chance = readChance(fields);
  FUZZ_CHECK(chance >= 0 && chance <= 9);
  FUZZ_CHECK(chance == expectedInteger(fields.chanceText));
  // Columns 19-20: one leading blank dropped; "-9" to "99".
  Integer changePercent = readChangePercent(fields);
  FUZZ_CHECK(changePercent >= -9 && changePercent <= 99);
  FUZZ_CHECK(changePercent == expectedFieldNumber(fields.changePercentText));
  Integer carNumber = carNumberValue(fields.carNumber);
  FUZZ_CHECK(carNumber >= -9 && carNumber <= 99);
  FUZZ_CHECK(carNumber == expectedFieldNumber(fields.carNumber));
  // The check's shortcut for equal columns gives what comparing both readings gives.
  FUZZ_CHECK(carNumbersMatch(fields.carNumber, fields.changePercentText) ==
             (carNumber == expectedFieldNumber(fields.changePercentText)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string& folder = scratchFolder();
  writeWholeFile(folder + "/PITPREP2.TXT", bytes);

  LineFiles files(folder, bufferBytesFor(size));
  FUZZ_CHECK(files.openForReading(SLOT_SETTINGS, "PITPREP2.TXT") == STATUS_OK);

  TextValue settingsLine;
  std::string_view rest = bytes;
  for (;;) {
    std::size_t end = rest.find_first_of(std::string_view("\r\0", 2));
    bool lastLine = end == std::string_view::npos;
    std::string_view line = rest.substr(0, end);
    OpStatus read = readSettingsLine(files, SLOT_SETTINGS, settingsLine);
    FUZZ_CHECK(settingsLine.view() == firstPieceOf(line));
    FUZZ_CHECK(read == (lastLine ? STATUS_END_OF_FILE : STATUS_OK));
    checkFields(settingsLine);
    if (lastLine) break;
    rest.remove_prefix(end + 1);
  }
  // Past the end every read gives the empty text.
  OpStatus read = readSettingsLine(files, SLOT_SETTINGS, settingsLine);
  FUZZ_CHECK(settingsLine.empty() && read == STATUS_END_OF_FILE);
  FUZZ_CHECK(files.closeSlot(SLOT_SETTINGS).status == STATUS_OK);
  return 0;
}
