/*
 * Makes the wording and layout that reports share: wrapped lines, escaped bytes, car names, counts
 * and the error texts for input files. The helpers return text or append it to the caller's
 * string, while ReportFindings gathers findings, stops storing them at a fixed limit and goes on
 * counting, so that its text can end with how many were left out.
 */
#include "common/reports/report_lines.h"

#include <cstdio>

#include "common/records/settings_by_car.h"
#include "common/text/text.h"

namespace rosterprep {

// Words are never split: one longer than the width gets a line of its own. An empty list still
// adds one empty line.
void addWrappedLines(std::vector<std::string>& lines, const std::vector<std::string>& words,
                     std::size_t width) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  lines.push_back(line);
}

// Continuation lines are indented, and the width must be greater than that indent for each pass to
// take something off the line.
void addReportLine(std::string& to, std::string_view line, std::size_t width) {
  constexpr std::string_view INDENT = "  ";
  std::string_view indent;
  while (indent.size() + line.size() > width) {
    std::size_t room = width - indent.size();
    // The search includes position room itself, since a blank there lets a piece of exactly that
    // length fit. With width 10, "abcdefgh ijkl" breaks at 8 and goes on as "  ijkl".
    std::size_t blank = line.rfind(' ', room);
    // Without a usable blank the text is cut at the full room; a break at 0 would put out an empty
    // piece.
    std::size_t end = blank == std::string_view::npos || blank == 0 ? room : blank;
    to.append(indent).append(line.substr(0, end)).append("\n");
    line.remove_prefix(end);
    if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    indent = INDENT;
  }
  to.append(indent).append(line).append("\n");
}

std::string quoted(std::string_view bytes) {
  std::string text = "\"";
  for (char byte : bytes) {
    auto code = static_cast<unsigned char>(byte);
    // Quotes and backslashes are escaped too, so the shown text can be read back to one sequence
    // of bytes.
    if (code >= 32 && code < 127 && byte != '"' && byte != '\\') {
      text += byte;
    } else {
      // Backslash, x, two hex digits and the terminating null.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      text += escaped;
    }
  }
  return text + "\"";
}

// " 7" becomes car 7, while "7 " keeps its quotes to show the misplaced blank.
std::string carText(std::string_view carNumber) {
  std::string_view number = withoutBlanks(carNumber);
  if (number.empty()) return "no car number";
  if (rightAlignedCarNumber(carNumber)) return "car " + std::string(number);
  return "car " + quoted(carNumber);
}

std::string ordinal(long n) {
  static constexpr std::string_view WORDS[] = {"first", "second",  "third",  "fourth", "fifth",
                                               "sixth", "seventh", "eighth", "ninth",  "tenth"};
  if (n >= 1 && n <= 10) return std::string(WORDS[n - 1]);
  // The last two digits decide first: 112 keeps "th", but 121 goes on to "st".
  long tens = n % 100;
  std::string_view suffix = "th";
  if (tens < 11 || tens > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + std::string(suffix);
}

std::string_view articleOf(long n) {
  std::string text = std::to_string(n);
  // Follows the spoken number: an 8th, an 11th, an 80th, but a 110th.
  return n == 8 || n == 11 || n == 18 || (n > 10 && text[0] == '8') ? "an" : "a";
}

std::string extraLineText(const SortedLine& sorted, std::string_view car) {
  return std::string(articleOf(sorted.ofItsCar)) + " " + ordinal(sorted.ofItsCar) +
         " line for car " + std::string(car) + " (DRIVERS3.TXT has " +
         counted(sorted.rosterCars, "car", "cars") + " " + std::string(car) + ")";
}

std::string counted(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

void ReportFindings::add(std::string_view file, long line, std::string_view what) {
  // Counted before the limit is tested, so text() knows how many were dropped.
  if (++count_ > FINDINGS_SHOWN) return;
  text_.append(file).append(":").append(std::to_string(line)).append(": ");
  text_.append(what).append("\n");
}

std::string ReportFindings::text() const {
  return text_ + moreLine(count_, moreOne_, moreMany_);
}

// Takes the count as an argument, so a caller that writes its findings out itself can end with the
// same line.
std::string ReportFindings::moreLine(long count, std::string_view moreOne,
                                     std::string_view moreMany) {
  if (count <= FINDINGS_SHOWN) return "";
  return "and " + counted(count - FINDINGS_SHOWN, moreOne, moreMany) + "\n";
}

bool openReportInput(LineFiles& files, int slot, std::string_view name, std::string_view whatToDo,
                     std::string& standardError) {
  OpStatus opened = files.openForReading(slot, TextValue(name));
  if (opened == STATUS_OK) return true;
  // Only a missing file gets the caller's advice; other failures get the general message.
  if (opened == STATUS_FILE_NOT_FOUND) {
    standardError.append(name).append(": there is no such file in this folder; ");
    standardError.append(whatToDo).append("\n");
  } else {
    standardError.append(cannotBeRead(name));
  }
  return false;
}

std::string cannotBeRead(std::string_view name) {
  return std::string(name) + ": cannot be read; check that it is a file and that you may read it\n";
}

}  // namespace rosterprep
