#include "common/records/roster.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/testing/driver_line.h"
#include "file_fixture.h"

namespace rosterprep {
namespace {

#ifndef _WIN32
using testing_files::FileSizeLimit;
#endif
using testing_files::TempFolder;

using testing::driverLine;

// Driver lines with "|" in every separator column and the name field as given, so that a
// test sees which columns the split takes.
const testing::DriverLineForm PIPED{
    .filler = "ab", .separator = '|', .width = std::string::npos, .rest = ""};
const testing::DriverValues PIPED_VALUES = {"101", "202", "303", "404", "505", "606", "707", "808"};
std::string nameOf(std::size_t width) {
  return std::string("JOHNNY TESTDRIVER").append(width, '.').substr(0, width);
}

// The line as the rewrite gives it back: blanks in the separator columns.
std::string withBlankSeparators(std::string line) {
  for (int column : {10, 12, 14, 16, 20, 24, 28, 32, 36, 40, 44, 48}) line[column - 1] = ' ';
  return line;
}

TEST(RosterRecord, EachFieldIsTheViewOfItsColumns) {
  const std::string line = driverLine("12", PIPED_VALUES, nameOf(32), PIPED);
  ASSERT_EQ(line.size(), 80u);
  RosterRecord r(line);
  EXPECT_EQ(r.field(RosterField::recordTag), "DINFOab");
  EXPECT_EQ(r.field(RosterField::carNumber), "12");
  EXPECT_EQ(r.field(RosterField::flagA), "A");
  EXPECT_EQ(r.field(RosterField::flagB), "B");
  EXPECT_EQ(r.field(RosterField::flagC), "C");
  EXPECT_EQ(r.field(RosterField::driverName), nameOf(32));
  EXPECT_EQ(valueField(1), RosterField::perf1Low);
  EXPECT_EQ(valueField(6), RosterField::perf3High);
  EXPECT_EQ(valueField(7), RosterField::aggressionLow);
  for (int k = 1; k <= 8; ++k) {
    EXPECT_EQ(r.field(valueField(k)), PIPED_VALUES[k - 1]) << k;
    EXPECT_EQ(r.valueNumbers()[k - 1], 101 * k) << k;
  }
  // The same from the piece as read, and the record as written: blanks in the separators.
  RosterRecord fromText{TextValue(line)};
  EXPECT_TRUE(fromText.holdsEveryColumn());
  EXPECT_EQ(fromText.inColumns(), withBlankSeparators(line));
  EXPECT_EQ(fromText.field(RosterField::driverName), nameOf(32));

  // A piece of 79 characters (a driver line after another line) leaves 31 for the name.
  EXPECT_EQ(RosterRecord(line.substr(0, 79)).field(RosterField::driverName), nameOf(31));
}

// A piece shortened by skipped line feeds: each field what subText gives of its columns, and
// the record written by the join rule, a value field once written three columns wide.
TEST(RosterRecord, AShortPieceGivesShortFieldsAndIsJoinedByTheRule) {
  const std::string line = driverLine("12", PIPED_VALUES, nameOf(32), PIPED);
  struct Case {
    std::size_t length;
    const char* perf1Low;
    const char* joined;          // as read
    const char* joinedWithNine;  // perf1Low written as 9
  };
  const Case cases[] = {
      {0, "", "            ", "      9        "},
      {9, "", "DINFOab12            ", "DINFOab12      9        "},
      {12, "", "DINFOab12 A           ", "DINFOab12 A     9        "},
      {18, "10", "DINFOab12 A B C 10        ", "DINFOab12 A B C   9        "},
      {19, "101", "DINFOab12 A B C 101        ", "DINFOab12 A B C   9        "},
  };
  for (const Case& c : cases) {
    RosterRecord r(line.substr(0, c.length));
    EXPECT_FALSE(r.holdsEveryColumn()) << c.length;
    EXPECT_EQ(r.field(RosterField::perf1Low), c.perf1Low) << c.length;
    EXPECT_EQ(r.field(RosterField::driverName), "") << c.length;
    char out[2 * TEXT_MAX];
    EXPECT_EQ(std::string_view(out, joinRosterFields(r, out)), c.joined) << c.length;
    r.setValueNumber(1, 9);
    EXPECT_EQ(r.field(RosterField::perf1Low), "  9") << c.length;
    EXPECT_EQ(std::string_view(out, joinRosterFields(r, out)), c.joinedWithNine) << c.length;
  }
}

// A piece that reaches the name (47 columns or more) is written as its buffer lies: the same
// bytes as the join rule, the blank before an empty name included.
TEST(RosterRecord, TheBufferAsItLiesIsTheJoinOfItsFields) {
  const std::string line = driverLine("12", PIPED_VALUES, nameOf(32), PIPED);
  for (std::size_t length : {47u, 48u, 49u, 79u, 80u}) {
    RosterRecord r(line.substr(0, length));
    ASSERT_TRUE(r.holdsEveryColumn()) << length;
    r.setValueNumber(8, 42);
    char out[2 * TEXT_MAX];
    std::string joined(out, joinRosterFields(r, out));
    EXPECT_EQ(r.inColumns(), joined) << length;
    EXPECT_EQ(joined.size(), std::max<std::size_t>(length, 48)) << length;
    EXPECT_EQ(joined.substr(44, 4), " 42 ") << length;
  }
}

// A record made from a piece the reader handed out (80 bytes copied, separators blanked on the
// way) against one made from the same bytes as a text view (copy, then blankSeparators).
TEST(RosterRecord, AReadPieceGivesTheBufferOfItsBytes) {
  std::mt19937 draw(11);
  std::array<char, TEXT_MAX> bytes{};
  for (int round = 0; round < 2000; ++round) {
    for (char& b : bytes) b = static_cast<char>(draw() % 256);
    RosterPiece piece;
    piece.bytes = std::string_view(bytes.data(), TEXT_MAX);
    RosterRecord read(piece);
    RosterRecord viewed(piece.bytes);
    ASSERT_EQ(read.inColumns(), viewed.inColumns()) << round;
    for (const RosterColumn& c : ROSTER_COLUMNS) {
      ASSERT_EQ(read.field(c.field), viewed.field(c.field)) << round;
    }
  }
}

TEST(RosterRecord, FieldNumbers) {
  struct Parse {
    const char* text;
    Integer value;
  };
  const Parse parses[] = {{"045", 45},  {" 45", 45},       {"  7", 0},    {"45 ", 0},  {"abc", 0},
                          {"000", 0},   {" 0", 0},         {"-5", -5},    {"", 0},     {" -5", -5},
                          {"998", 998}, {" 12345", 12345}, {" 32768", 0}, {"-05", -5}, {"  -", 0},
                          {" 9x", 0},   {"x99", 0},        {"999", 999}};
  for (const Parse& p : parses) EXPECT_EQ(parseFieldNumber(p.text), p.value) << p.text;

  struct Format {
    Integer value;
    const char* text;
  };
  const Format formats[] = {{7, "  7"}, {42, " 42"},   {998, "998"},
                            {0, "  0"}, {1234, "234"}, {-5, " -5"}};
  for (const Format& f : formats) EXPECT_EQ(formatFieldNumber(f.value).view(), f.text) << f.value;
}

// The one reading of the value fields against the number-field rule of each field's columns:
// records of every length with digits, blanks and other bytes anywhere in the value columns,
// made from a text and from a read piece, before and after fields are written.
TEST(RosterRecord, ValueNumbersAreEachFieldReadByTheNumberFieldRule) {
  std::mt19937 draw(7);
  const std::string others = std::string(" -a/:") + '\0' + '\x80' + '\xff';
  std::string line = driverLine("12", PIPED_VALUES, nameOf(32), PIPED);
  auto expectTheRule = [](const RosterRecord& r, std::size_t length) {
    for (int count = 1; count <= VALUE_FIELD_COUNT; ++count) {
      ValueNumbers values = r.valueNumbers(count);
      for (int k = 1; k <= count; ++k) {
        ASSERT_EQ(values[k - 1], parseFieldNumber(r.field(valueField(k))))
            << "length " << length << ", count " << count << ", field " << k << " ["
            << r.field(valueField(k)) << "]";
      }
    }
  };
  for (int round = 0; round < 20000; ++round) {
    for (std::size_t i = 16; i < 48; ++i) {
      // Mostly digits, so that many records are read at once.
      unsigned pick = draw() % 64;
      line[i] = pick < 56 ? static_cast<char>('0' + pick % 10) : others[pick % others.size()];
    }
    const std::size_t length = round < 81 ? round : draw() % 81;
    RosterRecord viewed(std::string_view(line).substr(0, length));
    RosterPiece piece;
    piece.bytes = std::string_view(line.data(), length);  // 80 bytes readable from its start
    RosterRecord read(piece);
    expectTheRule(viewed, length);
    expectTheRule(read, length);
    if (HasFatalFailure()) return;
    // A field written is read back as written, also past a short piece's end.
    int k = 1 + static_cast<int>(draw() % VALUE_FIELD_COUNT);
    auto n = static_cast<Integer>(static_cast<int>(draw() % 1200) - 100);
    read.setValueNumber(k, n);
    expectTheRule(read, length);
    ASSERT_EQ(read.valueNumbers()[k - 1], parseFieldNumber(formatFieldNumber(n).view())) << n;
  }
}

// What the reader says of each piece: a long driver line, a short DINFO line (a record for
// the averages' rule only), the rest of a long line that looks like a record, a last line
// without its line end.
TEST(RosterReader, SaysOfEachPieceWhereItStandsAndWhatItIs) {
  const std::string d80 = driverLine("12", PIPED_VALUES, nameOf(32), PIPED);
  const std::string d79 = driverLine("34", PIPED_VALUES, nameOf(31), PIPED);
  TempFolder folder;
  folder.put("DRIVERS3.TXT", d80 + d79 + "\r\nDINFO  7\r\n" + d79 + "\r\nTAIL");
  LineFiles files(folder.path());
  EXPECT_EQ(files.openForReading(SLOT_ROSTER, "DRIVERS3.TXT"), 0);
  struct Expected {
    std::string bytes;
    bool beginsLine, isDriverRecord, tagged, endsLine, endsRoster;
    OpStatus status;
  };
  const Expected expected[] = {
      {d80, true, true, true, false, false, 96},
      {d79, false, false, true, true, false, 0},  // the rest of the first line
      {"DINFO  7", true, false, true, true, false, 0},
      {d79, true, true, true, false, false, 96},  // 79 bytes and the line feed before them
      {"", false, false, false, true, false, 0},
      {"TAIL", true, false, false, false, true, 99},
  };
  RosterReader reader(files);
  for (const Expected& e : expected) {
    RosterPiece p = reader.next();
    EXPECT_EQ(p.bytes, e.bytes);
    // The record copies a fixed 80 bytes from the piece: the sanitizers check they are there.
    EXPECT_EQ(RosterRecord(p).field(RosterField::recordTag),
              fieldOf(e.bytes, RosterField::recordTag));
    EXPECT_EQ(p.beginsLine, e.beginsLine) << e.bytes;
    EXPECT_EQ(p.isDriverRecord, e.isDriverRecord) << e.bytes;
    EXPECT_EQ(beginsWithDriverTag(p), e.tagged && e.beginsLine) << e.bytes;
    EXPECT_EQ(p.endsLine, e.endsLine) << e.bytes;
    EXPECT_EQ(p.endsRoster, e.endsRoster) << e.bytes;
    EXPECT_EQ(p.status, e.status) << e.bytes;
  }
}

// Notes every driver record it is handed; for car "12" it changes two value fields.
class RecordingWork : public DriverRecordWork {
 public:
  explicit RecordingWork(bool change = false) : change_(change) {}
  void onDriverRecord(RosterRecord& record) override {
    cars.emplace_back(record.field(RosterField::carNumber));
    nameLengths.push_back(static_cast<int>(record.field(RosterField::driverName).size()));
    if (change_ && record.field(RosterField::carNumber) == "12") {
      record.setValueNumber(1, 7);
      record.setValueNumber(8, 42);
    }
  }
  std::vector<std::string> cars;
  std::vector<int> nameLengths;

 private:
  bool change_;
};

struct PassResult {
  RewriteEnd end;
  std::string output;
};

PassResult runPass(const std::string& source, RecordingWork& work) {
  TempFolder folder;
  folder.put("DRIVERS3.TXT", source);
  LineFiles files(folder.path());
  EXPECT_EQ(files.openForReading(SLOT_ROSTER, "DRIVERS3.TXT"), 0);
  EXPECT_EQ(files.createForWriting(SLOT_OUTPUT, "DRIVERS2.TXT"), 0);
  RewriteEnd end = rewriteRosterPass(files, work);
  EXPECT_EQ(files.closeSlot(SLOT_OUTPUT).status, 0);
  return {end, folder.get("DRIVERS2.TXT")};
}

TEST(RewriteRosterPass, CopiesEveryLineAndRewritesTheDriverRecords) {
  const std::string d100 = driverLine("12", PIPED_VALUES, nameOf(52), PIPED);
  const std::string d80 = driverLine("12", PIPED_VALUES, nameOf(32), PIPED);
  const std::string d79 = driverLine("34", PIPED_VALUES, nameOf(31), PIPED);
  const std::string d78 = driverLine("56", PIPED_VALUES, nameOf(30), PIPED);
  // Columns 80 to 159 look like one more driver record; they are the rest of the same line.
  const std::string d200 = driverLine(
      "12", PIPED_VALUES, nameOf(31) + driverLine("99", PIPED_VALUES, nameOf(73), PIPED), PIPED);
  ASSERT_EQ(d200.size(), 200u);
  struct Case {
    const char* what;
    std::string source;
    std::string output;
    std::vector<std::string> cars;
    std::vector<int> nameLengths;
  };
  const Case cases[] = {
      {"first line a driver line of 100",
       d100 + "\r\nOTHER LINE\r\n",
       withBlankSeparators(d100) + "\r\nOTHER LINE\r\n",
       {"12"},
       {32}},
      {"79 after another line, then 78",
       "HEADER\r\n" + d79 + "\r\n" + d78 + "\r\n",
       "HEADER\r\n" + withBlankSeparators(d79) + "\r\n" + d78 + "\r\n",
       {"34"},
       {31}},
      {"records one after the other",
       d80 + "\r\n" + d79 + "\r\n",
       withBlankSeparators(d80) + "\r\n" + withBlankSeparators(d79) + "\r\n",
       {"12", "34"},
       {32, 31}},
      {"79 as the first line is too short", d79 + "\r\n", d79 + "\r\n", {}, {}},
      {"a driver line without ending",
       "H\r\n" + d100,
       "H\r\n" + withBlankSeparators(d100),
       {"12"},
       {31}},
      {"another line without ending", "H\r\nTAIL", "H\r\nTAIL", {}, {}},
      {"a line of 200",
       "H\r\n" + d200 + "\r\nT\r\n",
       "H\r\n" + withBlankSeparators(d200) + "\r\nT\r\n",
       {"12"},
       {31}},
      {"empty lines and an empty file", "\r\n\r\nA\r\n\r\n", "\r\n\r\nA\r\n\r\n", {}, {}},
      {"empty source", "", "", {}, {}},
  };
  for (const Case& c : cases) {
    RecordingWork work;
    PassResult result = runPass(c.source, work);
    EXPECT_EQ(result.end.status, 0) << c.what;
    EXPECT_EQ(result.output, c.output) << c.what;
    EXPECT_EQ(work.cars, c.cars) << c.what;
    EXPECT_EQ(work.nameLengths, c.nameLengths) << c.what;
  }
}

TEST(RewriteRosterPass, WritesTheFieldsAsTheWorkLeftThem) {
  const std::string d100 = driverLine("12", PIPED_VALUES, nameOf(52), PIPED);
  const std::string other = driverLine("34", PIPED_VALUES, nameOf(52), PIPED);
  RecordingWork work(true);
  PassResult result = runPass(d100 + "\r\n" + other + "\r\n", work);
  std::string expected = withBlankSeparators(d100);
  expected.replace(16, 3, "  7");
  expected.replace(44, 3, " 42");
  EXPECT_EQ(result.output, expected + "\r\n" + withBlankSeparators(other) + "\r\n");
}

// A read that fails part way (the roster cut short once it was open) ends the pass with its
// status before the piece it failed in is worked on or written: what the pass wrote stops at
// the last piece read whole, and the status tells the caller not to put it in place.
TEST(RewriteRosterPass, EndsAtAFailedReadBeforeItsPiece) {
  const std::string header = "HEADER\r\n";
  std::string source = header;
  for (const char* car : {"11", "12"}) {
    source += driverLine(car, PIPED_VALUES, nameOf(52), PIPED) + "\r\n";
  }
  for (std::size_t bufferBytes : {std::size_t{16}, FILE_BUFFER_BYTES}) {
    TempFolder folder;
    folder.put("DRIVERS3.TXT", source);
    LineFiles files(folder.path(), bufferBytes);
    ASSERT_EQ(files.openForReading(SLOT_ROSTER, "DRIVERS3.TXT"), 0);
    ASSERT_EQ(files.createForWriting(SLOT_OUTPUT, "DRIVERS2.TXT"), 0);
    std::filesystem::resize_file(folder.file("DRIVERS3.TXT"), header.size() + 40);
    RecordingWork work;
    RewriteEnd end = rewriteRosterPass(files, work);
    EXPECT_EQ(end.status, STATUS_NOT_ITS_SIZE) << bufferBytes;
    EXPECT_EQ(end.slot, SLOT_ROSTER) << bufferBytes;
    EXPECT_TRUE(work.cars.empty()) << bufferBytes;
    ASSERT_EQ(files.closeSlot(SLOT_OUTPUT).status, 0);  // in place here only to be looked at
    EXPECT_EQ(folder.get("DRIVERS2.TXT"), header) << bufferBytes;
  }
}

#ifndef _WIN32  // POSIX only: the file size limit stands in for a full disk.
TEST(RewriteRosterPass, StopsAtTheFirstFailedWrite) {
  std::string source = "HEADER\r\n";
  for (const char* car : {"11", "12", "13", "14", "15"})
    source += driverLine(car, PIPED_VALUES, nameOf(52), PIPED) + "\r\n";
  TempFolder folder;
  folder.put("DRIVERS3.TXT", source);
  LineFiles files(folder.path(), 8);
  EXPECT_EQ(files.openForReading(SLOT_ROSTER, "DRIVERS3.TXT"), 0);
  EXPECT_EQ(files.createForWriting(SLOT_OUTPUT, "DRIVERS2.TXT"), 0);
  RecordingWork work;
  RewriteEnd end;
  {
    FileSizeLimit limit(120);  // room for the header and one driver line
    end = rewriteRosterPass(files, work);
  }
  EXPECT_EQ(end.status, 255);
  EXPECT_EQ(end.slot, SLOT_OUTPUT);
  EXPECT_LE(work.cars.size(), 2u);
  TextValue piece;
  OpStatus read = files.readLinePiece(SLOT_ROSTER, piece);  // the source was not read to its end
  EXPECT_TRUE(read == 0 || read == 96) << int(read);
  EXPECT_NE(files.closeSlot(SLOT_OUTPUT).status, 0);
  EXPECT_FALSE(folder.has("DRIVERS2.TXT"));
}
#endif

}  // namespace
}  // namespace rosterprep
