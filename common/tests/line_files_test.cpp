#include "common/files/line_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/testing/slot_mode.h"
#include "file_fixture.h"
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace rosterprep {
namespace {

#ifndef _WIN32
using testing_files::FileSizeLimit;
#endif
using testing_files::Piece;
using testing_files::readAllPieces;
using testing_files::TempFolder;

std::string letters(std::size_t n, char first = 'a') {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(first + i % 26);
  return s;
}

// Buffer sizes that put the buffer's end at every kind of place in the pieces; with 160 a full
// buffer of two lines of 79 leaves exactly 80 bytes for the last piece.
const std::size_t BUFFER_SIZES[] = {1, 2, 3, 7, 79, 80, 81, 160, FILE_BUFFER_BYTES};

struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<Piece> pieces;
};

std::vector<ReadCase> readCases() {
  const std::string s100 = letters(100);
  const std::string s79 = letters(79);
  const std::string s158 = letters(158);
  return {
      {"two short lines", "AB\r\nCD\r\n", {{"AB", 0}, {"CD", 0}, {"", 99}}},
      {"empty file", "", {{"", 99}}},
      {"first line of 100",
       s100 + "\r\n",
       {{s100.substr(0, 80), 96}, {s100.substr(80), 0}, {"", 99}}},
      {"second line of 79",
       "X\r\n" + s79 + "\r\nY\r\n",
       {{"X", 0}, {s79, 96}, {"", 0}, {"Y", 0}, {"", 99}}},
      {"second line of 78",
       "X\r\n" + s79.substr(0, 78) + "\r\n",
       {{"X", 0}, {s79.substr(0, 78), 0}, {"", 99}}},
      {"second line of 158",
       "X\r\n" + s158 + "\r\n",
       {{"X", 0}, {s158.substr(0, 79), 96}, {s158.substr(79), 0}, {"", 99}}},
      {"second line of 100",
       "X\r\n" + s100 + "\r\n",
       {{"X", 0}, {s100.substr(0, 79), 96}, {s100.substr(79), 0}, {"", 99}}},
      {"line feeds alone", "AB\nCD\n", {{"ABCD", 99}}},
      {"a line feed as the 80th byte taken", s79 + "\nYZ", {{s79 + "Y", 96}, {"Z", 99}}},
      {"many line feeds", "\n\n\n\nA\r\n", {{"A", 0}, {"", 99}}},
      {"line feeds past the 80th byte taken",
       std::string("A").append(80, '\n').append("W\r\n"),
       {{"AW", 96}, {"", 0}, {"", 99}}},
      {"NUL ends a piece", std::string("AB\0CD\r\n", 7), {{"AB", 0}, {"CD", 0}, {"", 99}}},
      {"CR alone ends a piece", "AB\rCD", {{"AB", 0}, {"CD", 99}}},
      {"last line without ending", "AB\r\nCD", {{"AB", 0}, {"CD", 99}}},
      {"a line feed and 79 bytes left at the end of the file",
       std::string(79, 'A') + "\r\n" + std::string(79, 'B'),
       {{std::string(79, 'A'), 0}, {std::string(79, 'B'), 96}, {"", 99}}},
      {"byte 26 and high bytes are characters",
       "A\x1a\xff\x80\r\n",
       {{"A\x1a\xff\x80", 0}, {"", 99}}},
  };
}

TEST(ReadLinePiece, PiecesAndStatusesForEveryBufferSize) {
  for (const ReadCase& c : readCases()) {
    TempFolder folder;
    folder.put("IN.TXT", c.bytes);
    for (std::size_t size : BUFFER_SIZES) {
      OpStatus opStatus = 0;
      LineFiles files(folder.path(), size);
      ASSERT_EQ(files.openForReading(1, "IN.TXT"), 0);
      EXPECT_EQ(readAllPieces(files, 1), c.pieces) << c.what << ", buffer " << size;
      // Once the file has run out, every further read gives the empty text with 99.
      TextValue piece("junk");
      opStatus = files.readLinePiece(1, piece);
      EXPECT_TRUE(piece.empty());
      EXPECT_EQ(opStatus, 99) << c.what;
    }
  }
}

// Every read offset, taken before each piece of every read case, leads back to that piece and
// the ones after it, for every buffer size: within the buffered bytes and past them, forward
// and back.
TEST(SeekForReading, AReadOffsetGivesThePiecesReadFromThereBefore) {
  for (const ReadCase& c : readCases()) {
    TempFolder folder;
    folder.put("IN.TXT", c.bytes);
    for (std::size_t size : BUFFER_SIZES) {
      LineFiles files(folder.path(), size);
      ASSERT_EQ(files.openForReading(1, "IN.TXT"), 0);
      std::vector<std::uint64_t> offsets;
      std::vector<Piece> pieces;
      TextValue piece;
      for (;;) {
        offsets.push_back(files.readOffset(1));
        OpStatus status = files.readLinePiece(1, piece);
        pieces.push_back({std::string(piece.view()), status});
        if (status != STATUS_OK && status != STATUS_LINE_FULL) break;
      }
      EXPECT_EQ(pieces, c.pieces) << c.what << ", buffer " << size;
      for (std::size_t k = offsets.size(); k-- > 0;) {
        ASSERT_EQ(files.seekForReading(1, offsets[k]), 0);
        std::vector<Piece> rest = readAllPieces(files, 1);
        EXPECT_EQ(rest, std::vector<Piece>(pieces.begin() + static_cast<long>(k), pieces.end()))
            << c.what << ", buffer " << size << ", from piece " << k;
      }
    }
  }
  LineFiles files(".");
  EXPECT_EQ(files.seekForReading(1, 0), STATUS_NOT_FOR_READING);
  EXPECT_EQ(files.readOffset(1), 0u);
}

TEST(CountLines, LineFeedsAndALastLineWithoutOne) {
  struct Case {
    std::string bytes;
    long lines;
  };
  const Case cases[] = {
      {"", 0},         {"A", 1},       {"A\r\n", 1},   {"A\n", 1},       {"A\r\nB", 2},
      {"\r\n\r\n", 2}, {"A\rB\rC", 1}, {"\n\n\nA", 4}, {"A\nB\nC\n", 3},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.put("IN.TXT", c.bytes);
    LineFiles reference(folder.path());
    ASSERT_EQ(reference.openForReading(1, "IN.TXT"), 0);
    const std::vector<Piece> pieces = readAllPieces(reference, 1);
    for (std::size_t size : {std::size_t{1}, std::size_t{2}, FILE_BUFFER_BYTES}) {
      LineFiles files(folder.path(), size);
      ASSERT_EQ(files.openForReading(1, "IN.TXT"), 0);
      TextValue piece;
      OpStatus first = files.readLinePiece(1, piece);
      LineCount count = files.countLines(1);
      EXPECT_EQ(count.lines, c.lines) << testing::PrintToString(c.bytes) << " " << size;
      EXPECT_EQ(count.status, STATUS_OK);
      // The reading goes on where it was.
      std::vector<Piece> after = {{std::string(piece.view()), first}};
      if (first == STATUS_OK || first == STATUS_LINE_FULL) {
        std::vector<Piece> rest = readAllPieces(files, 1);
        after.insert(after.end(), rest.begin(), rest.end());
      }
      EXPECT_EQ(after, pieces) << testing::PrintToString(c.bytes) << " " << size;
    }
  }
}

// A file well past the buffer, with lines of every length, lone line feeds, lone carriage
// returns and NULs: every buffer size gives the pieces of one-byte reading, and a piece that
// straddles the end of the first full buffer comes out whole.
TEST(ReadLinePiece, BufferSizeDoesNotChangeThePieces) {
  std::string bytes;
  for (int i = 0; i < 819; ++i) bytes += std::string(78, 'x') + "\r\n";  // 65520 bytes
  const std::string across = letters(150);  // its first piece runs from byte 65519 to 65597
  bytes += across + "\r\n";
  std::mt19937 random(7);
  const std::string ends[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", std::string(1, '\0')};
  while (bytes.size() < 3 * FILE_BUFFER_BYTES) {
    bytes += letters(random() % 240, static_cast<char>('A' + random() % 20));
    bytes += ends[random() % 6];
  }
  TempFolder folder;
  folder.put("BIG.TXT", bytes);

  auto piecesWith = [&](std::size_t size) {
    LineFiles files(folder.path(), size);
    EXPECT_EQ(files.openForReading(1, "BIG.TXT"), 0);
    return readAllPieces(files, 1);
  };
  const std::vector<Piece> reference = piecesWith(1);
  ASSERT_GT(reference.size(), 822u);
  EXPECT_EQ(reference[818], (Piece{std::string(78, 'x'), 0}));
  EXPECT_EQ(reference[819], (Piece{across.substr(0, 79), 96}));
  EXPECT_EQ(reference[820], (Piece{across.substr(79), 0}));
  for (std::size_t size : {std::size_t{4093}, FILE_BUFFER_BYTES - 1, FILE_BUFFER_BYTES}) {
    EXPECT_EQ(piecesWith(size), reference) << "buffer " << size;
  }
}

TEST(LineFilesSlots, ReadWriteAndCloseNeedTheRightMode) {
  TempFolder folder;
  folder.put("IN.TXT", "AB\r\n");
  LineFiles files(folder.path());
  TextValue piece("junk");

  EXPECT_EQ(files.readLinePiece(1, piece), 98);  // never opened
  EXPECT_TRUE(piece.empty());
  EXPECT_EQ(files.writeText(2, "AB"), 97);
  EXPECT_EQ(files.closeSlot(3).status, 95);

  files.openForReading(1, "IN.TXT");
  EXPECT_EQ(files.writeText(1, "XY"), 97);
  files.createForWriting(2, "OUT.TXT");
  piece = "junk";
  EXPECT_EQ(files.readLinePiece(2, piece), 98);
  EXPECT_TRUE(piece.empty());
  EXPECT_EQ(slotMode(files, 1), SlotMode::reading);
  EXPECT_EQ(slotMode(files, 2), SlotMode::writing);
  EXPECT_EQ(slotMode(files, 3), SlotMode::closed);

  EXPECT_EQ(files.closeSlot(1).status, 0);
  EXPECT_EQ(files.closeSlot(1).status, 95);
  EXPECT_EQ(files.closeSlot(2).status, 0);
  EXPECT_EQ(folder.get("IN.TXT"), "AB\r\n");  // the write on the reading slot changed nothing

  // Slot numbers that do not exist.
  for (int slot : {0, 4, -1}) {
    EXPECT_EQ(files.openForReading(slot, "IN.TXT"), 6);
    EXPECT_EQ(files.createForWriting(slot, "X.TXT"), 6);
    EXPECT_EQ(files.readLinePiece(slot, piece), 98);
    EXPECT_EQ(files.writeText(slot, "A"), 97);
    EXPECT_EQ(files.closeSlot(slot).status, 95);
    EXPECT_EQ(slotMode(files, slot), SlotMode::closed);
  }
  EXPECT_FALSE(folder.has("X.TXT"));
}

TEST(LineFilesSlots, OpeningAnOpenSlotKeepsItsFile) {
  TempFolder folder;
  folder.put("A.TXT", "A1\r\nA2\r\n");
  folder.put("B.TXT", "B1\r\n");
  LineFiles files(folder.path());
  TextValue piece;
  files.openForReading(1, "A.TXT");
  files.readLinePiece(1, piece);
  EXPECT_EQ(files.openForReading(1, "B.TXT"), 254);
  EXPECT_EQ(files.createForWriting(1, "C.TXT"), 254);
  files.readLinePiece(1, piece);
  EXPECT_EQ(piece.view(), "A2");

  files.createForWriting(2, "OUT.TXT");
  files.writeText(2, "first");
  EXPECT_EQ(files.createForWriting(2, "OTHER.TXT"), 254);
  EXPECT_EQ(files.openForReading(2, "B.TXT"), 254);
  files.writeText(2, "+more");
  EXPECT_EQ(files.closeSlot(2).status, 0);
  EXPECT_EQ(folder.get("OUT.TXT"), "first+more");
  EXPECT_EQ(folder.names(), (std::set<std::string>{"A.TXT", "B.TXT", "OUT.TXT"}));

  // A closed slot opens again at the start of its file.
  files.closeSlot(1);
  files.openForReading(1, "A.TXT");
  files.readLinePiece(1, piece);
  EXPECT_EQ(piece.view(), "A1");
}

TEST(LineFilesSlots, OpenFailuresGiveTheSystemErrorAndLeaveTheSlotClosed) {
  struct Case {
    const char* what;
    const char* directory;  // below the test folder
    const char* name;
    bool forWriting;
    OpStatus status;
  };
  const Case cases[] = {
      {"missing file", "", "NONE.TXT", false, 2},
      {"empty name", "", "", false, 2},
      {"a folder read as a file", "", "SUB", false, 5},
      {"missing folder, reading", "", "NOSUCH/A.TXT", false, 3},
      {"a file taken for a folder", "", "PLAIN.TXT/A.TXT", false, 3},
      {"directory of the files missing", "/NOSUCH", "A.TXT", false, 3},
      {"missing folder, writing", "", "NOSUCH/A.TXT", true, 3},
      {"directory of the files missing, writing", "/NOSUCH", "A.TXT", true, 3},
      {"a folder as the target", "", "SUB", true, 5},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("SUB"));
    folder.put("PLAIN.TXT", "x");
    OpStatus opStatus = 0;
    LineFiles files(folder.path() + c.directory);
    int slot = c.forWriting ? 2 : 1;
    if (c.forWriting) {
      opStatus = files.createForWriting(slot, c.name);
    } else {
      opStatus = files.openForReading(slot, c.name);
    }
    EXPECT_EQ(opStatus, c.status) << c.what;
    EXPECT_EQ(slotMode(files, slot), SlotMode::closed) << c.what;
    EXPECT_EQ(files.closeSlot(slot).status, 95) << c.what;
    EXPECT_EQ(folder.names(), (std::set<std::string>{"PLAIN.TXT", "SUB"})) << c.what;
  }
}

#ifndef _WIN32  // POSIX only: users, permission bits and descriptor limits of a POSIX system.
// Runs `body` in a child process without the privileges that would let it past file
// permissions; the child's exit code is the status it returns.
void dropPrivileges() {
  if (::geteuid() != 0) return;
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(200);
}

TEST(LineFilesSlotsDeathTest, AccessDeniedGivesFive) {
  TempFolder folder;
  std::filesystem::create_directory(folder.file("LOCKED"));
  std::filesystem::create_directory(folder.file("OPEN"));
  folder.put("LOCKED/OLD.TXT", "old");
  folder.put("OPEN/READONLY.TXT", "old");
  folder.put("SECRET.TXT", "old");
  ::chmod(folder.file("LOCKED").c_str(), 0555);
  ::chmod(folder.file("LOCKED/OLD.TXT").c_str(), 0666);
  // In a folder anyone may write to, only the file's own permission refuses the create.
  ::chmod(folder.file("OPEN").c_str(), 0777);
  ::chmod(folder.file("OPEN/READONLY.TXT").c_str(), 0444);
  ::chmod(folder.file("SECRET.TXT").c_str(), 0200);
  auto statusOf = [&](bool forWriting, const char* name) {
    dropPrivileges();
    OpStatus opStatus = 0;
    LineFiles files(folder.path());
    if (forWriting) {
      opStatus = files.createForWriting(2, name);
    } else {
      opStatus = files.openForReading(1, name);
    }
    _exit(opStatus);
  };
  EXPECT_EXIT(statusOf(true, "LOCKED/NEW.TXT"), ::testing::ExitedWithCode(5), "");
  EXPECT_EXIT(statusOf(true, "LOCKED/OLD.TXT"), ::testing::ExitedWithCode(5), "");
  EXPECT_EXIT(statusOf(true, "OPEN/READONLY.TXT"), ::testing::ExitedWithCode(5), "");
  EXPECT_EXIT(statusOf(false, "SECRET.TXT"), ::testing::ExitedWithCode(5), "");
  EXPECT_EQ(folder.names(), (std::set<std::string>{"LOCKED", "OPEN", "SECRET.TXT"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("OPEN")), {}), 1);
  EXPECT_EQ(folder.get("OPEN/READONLY.TXT"), "old");
}

TEST(LineFilesSlotsDeathTest, NoFreeHandleGivesFour) {
  TempFolder folder;
  folder.put("IN.TXT", "AB\r\n");
  auto statusOf = [&](bool forWriting) {
    OpStatus opStatus = 0;
    LineFiles files(folder.path());
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 64;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    while (::open("/dev/null", O_RDONLY) >= 0) {
    }
    if (forWriting) {
      opStatus = files.createForWriting(2, "OUT.TXT");
    } else {
      opStatus = files.openForReading(1, "IN.TXT");
    }
    _exit(opStatus);
  };
  EXPECT_EXIT(statusOf(false), ::testing::ExitedWithCode(4), "");
  EXPECT_EXIT(statusOf(true), ::testing::ExitedWithCode(4), "");
}
#endif

TEST(WriteText, TheFileHoldsTheTextsOnceClosed) {
  const std::string eighty = letters(80, 'A');
  const std::vector<std::string> texts = {"AB", "", eighty, "\r\n", "\x1a\xff", "C", "\r\n"};
  std::string expected;
  for (const std::string& t : texts) expected += t;
  for (std::size_t size : BUFFER_SIZES) {
    TempFolder folder;
    LineFiles files(folder.path(), size);
    ASSERT_EQ(files.createForWriting(2, "OUT.TXT"), 0);
    // Every other round made in place in the slot's buffer: the same bytes in the same order.
    for (int round = 0; round < 50; ++round) {
      for (const std::string& t : texts) {
        if (round % 2 == 0) {
          ASSERT_EQ(files.writeText(2, TextValue(t)), 0);
          continue;
        }
        char* room = nullptr;
        ASSERT_EQ(files.outputRoom(2, t.size(), room), 0);
        ASSERT_NE(room, nullptr);
        std::memcpy(room, t.data(), t.size());
        files.commitOutput(2, t.size());
      }
    }
    EXPECT_FALSE(folder.has("OUT.TXT"));  // nothing is in place before the close
    EXPECT_EQ(files.closeSlot(2).status, 0);
    std::string all;
    for (int round = 0; round < 50; ++round) all += expected;
    EXPECT_EQ(folder.get("OUT.TXT"), all) << "buffer " << size;
    EXPECT_EQ(folder.names(), std::set<std::string>{"OUT.TXT"});
  }
}

TEST(WriteText, CreatingAnExistingFileEmptiesIt) {
  TempFolder folder;
  folder.put("OUT.TXT", "old content\r\n");
  LineFiles files(folder.path());
  EXPECT_EQ(files.createForWriting(2, "OUT.TXT"), 0);
  EXPECT_EQ(folder.get("OUT.TXT"), "old content\r\n");
  EXPECT_EQ(files.closeSlot(2).status, 0);
  EXPECT_EQ(folder.get("OUT.TXT"), "");
  EXPECT_EQ(folder.names(), std::set<std::string>{"OUT.TXT"});
}

TEST(AllOrNothingOutput, OutputNeverClosedLeavesTheTargetAsItWas) {
  for (bool targetExisted : {false, true}) {
    TempFolder folder;
    if (targetExisted) folder.put("OUT.TXT", "old\r\n");
    {
      LineFiles files(folder.path(), 16);
      EXPECT_EQ(files.createForWriting(2, "OUT.TXT"), 0);
      for (int i = 0; i < 10; ++i) files.writeText(2, "new text\r\n");  // partly flushed
      EXPECT_EQ(folder.names().size(), targetExisted ? 2u : 1u);        // the hidden output
    }
    if (targetExisted) {
      EXPECT_EQ(folder.get("OUT.TXT"), "old\r\n");
      EXPECT_EQ(folder.names(), std::set<std::string>{"OUT.TXT"});
    } else {
      EXPECT_TRUE(folder.names().empty());
    }
  }
}

TEST(AllOrNothingOutput, DiscardingPendingOutputsRemovesThemAndTheCloseFails) {
  TempFolder folder;
  folder.put("OUT.TXT", "old\r\n");
  LineFiles files(folder.path());
  files.createForWriting(2, "OUT.TXT");
  files.createForWriting(3, "SECOND.TXT");
  files.writeText(2, "new");
  ASSERT_EQ(folder.names().size(), 3u);
  LineFiles::discardPendingOutputs();
#ifndef _WIN32  // Windows may list a removed file until its last handle is closed.
  EXPECT_EQ(folder.names(), std::set<std::string>{"OUT.TXT"});
#endif
  // An output created while the discarded ones are still open is removed by the next discard.
  files.createForWriting(1, "THIRD.TXT");
  EXPECT_NE(files.closeSlot(2).status, 0);
  LineFiles::discardPendingOutputs();
#ifndef _WIN32
  EXPECT_EQ(folder.names(), std::set<std::string>{"OUT.TXT"});
#endif
  EXPECT_NE(files.closeSlot(3).status, 0);
  EXPECT_NE(files.closeSlot(1).status, 0);
  EXPECT_EQ(folder.get("OUT.TXT"), "old\r\n");
  EXPECT_EQ(folder.names(), std::set<std::string>{"OUT.TXT"});

  // The table of pending outputs is free again for the next ones.
  for (int i = 0; i < 40; ++i) {
    files.createForWriting(2, "OUT.TXT");
    files.writeText(2, TextValue(std::to_string(i)));
    ASSERT_EQ(files.closeSlot(2).status, 0);
  }
  EXPECT_EQ(folder.get("OUT.TXT"), "39");
}

TEST(AllOrNothingOutput, AFailedCloseRemovesTheOutputAndKeepsTheTarget) {
  TempFolder folder;
  folder.put("OUT.TXT", "old\r\n");
#ifndef _WIN32  // POSIX only: the file size limit.
  {
    // The file may not grow past 10 bytes: the flush at the close fails.
    LineFiles files(folder.path());
    files.createForWriting(2, "OUT.TXT");
    FileSizeLimit limit(10);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(files.writeText(2, "new text\r\n"), 0);  // still in the buffer
    }
    EXPECT_EQ(files.closeSlot(2).status, 255);
    EXPECT_EQ(slotMode(files, 2), SlotMode::closed);
  }
  EXPECT_EQ(folder.get("OUT.TXT"), "old\r\n");
  EXPECT_EQ(folder.names(), std::set<std::string>{"OUT.TXT"});
#endif

  {
    // The target turns into a folder before the close: the output cannot replace it.
    LineFiles files(folder.path());
    files.createForWriting(2, "NEW.TXT");
    files.writeText(2, "new");
    std::filesystem::create_directory(folder.file("NEW.TXT"));
    EXPECT_EQ(files.closeSlot(2).status, 5);
  }
  EXPECT_EQ(folder.names(), (std::set<std::string>{"NEW.TXT", "OUT.TXT"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder.file("NEW.TXT")));
}

#ifndef _WIN32  // POSIX only: the file size limit and permission bits with the umask.
TEST(AllOrNothingOutput, AFailedFlushShowsOnThatWriteAndOnEveryLaterOne) {
  TempFolder folder;
  folder.put("OUT.TXT", "old\r\n");
  OpStatus opStatus = 0;
  LineFiles files(folder.path(), 8);
  opStatus = files.createForWriting(2, "OUT.TXT");
  std::vector<int> statuses;
  {
    FileSizeLimit limit(16);
    for (int i = 0; i < 10; ++i) {
      opStatus = files.writeText(2, "12345");
      statuses.push_back(opStatus);
    }
  }
  // Sixteen bytes fit, so the first three writes succeed; once one fails, all later ones do.
  std::size_t firstFailure = 0;
  while (firstFailure < statuses.size() && statuses[firstFailure] == 0) ++firstFailure;
  EXPECT_GE(firstFailure, 3u);
  ASSERT_LT(firstFailure, statuses.size());
  for (std::size_t i = firstFailure; i < statuses.size(); ++i) EXPECT_EQ(statuses[i], 255) << i;
  EXPECT_EQ(files.closeSlot(2).status, 255);
  EXPECT_EQ(folder.get("OUT.TXT"), "old\r\n");
  EXPECT_EQ(folder.names(), std::set<std::string>{"OUT.TXT"});
}

TEST(AllOrNothingOutput, PermissionsOfTheTarget) {
  struct Case {
    int existingMode;  // -1: no target before
    mode_t umask;
    unsigned expected;
  };
  // No set-user-id, set-group-id or sticky bit passes to the new file.
  const Case cases[] = {{0640, 022, 0640},  {0604, 077, 0604},  {-1, 027, 0640},
                        {-1, 0, 0666},      {04755, 022, 0755}, {02750, 022, 0750},
                        {01644, 022, 0644}, {06777, 0, 0777}};
  for (const Case& c : cases) {
    TempFolder folder;
    if (c.existingMode >= 0) {
      folder.put("OUT.TXT", "old");
      ::chmod(folder.file("OUT.TXT").c_str(), static_cast<mode_t>(c.existingMode));
    }
    mode_t savedUmask = ::umask(c.umask);
    LineFiles files(folder.path());
    files.createForWriting(2, "OUT.TXT");
    files.writeText(2, "new");
    OpStatus closed = files.closeSlot(2).status;
    ::umask(savedUmask);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(folder.get("OUT.TXT"), "new");
    EXPECT_EQ(folder.modeOf("OUT.TXT"), c.expected) << std::oct << c.existingMode;
  }
}

// Root gives the new file the old file's owner and group; the mode of a set-user-id file
// without that bit.
TEST(AllOrNothingOutput, OwnerOfTheTargetAsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempFolder folder;
  folder.put("OUT.TXT", "old");
  ASSERT_EQ(::chown(folder.file("OUT.TXT").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(folder.file("OUT.TXT").c_str(), 04750), 0);
  LineFiles files(folder.path());
  files.createForWriting(2, "OUT.TXT");
  files.writeText(2, "new");
  ASSERT_EQ(files.closeSlot(2).status, 0);
  struct stat info {};
  ASSERT_EQ(::stat(folder.file("OUT.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0750u);
  EXPECT_EQ(folder.get("OUT.TXT"), "new");
}
#endif

// The id of a process that has started and ended, gone from the system's table.
std::string endedProcessId() {
#ifdef _WIN32
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  char command[] = "cmd.exe /c exit 0";
  if (!::CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &process)) {
    std::abort();
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return std::to_string(process.dwProcessId);
#else
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  if (child < 0 || ::waitpid(child, nullptr, 0) != child) std::abort();
  return std::to_string(child);
#endif
}

TEST(LeftoverOutputs, TheOutputIsNamedWithTheSuitesMarker) {
  TempFolder folder;
  LineFiles files(folder.path());
  ASSERT_EQ(files.createForWriting(SLOT_OUTPUT, "OUT.TXT"), 0);
  std::set<std::string> names = folder.names();
  ASSERT_EQ(names.size(), 1u);
  const std::string prefix = ".OUT.TXT.rosterprep-";
  const std::string name = *names.begin();
  ASSERT_EQ(name.substr(0, prefix.size()), prefix);
  const std::string suffix = name.substr(prefix.size());
  EXPECT_EQ(suffix.size(), 6u) << name;
  for (char c : suffix) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << name;
#ifndef _WIN32
  EXPECT_EQ(folder.modeOf(name), 0600u);  // no one else reads it while it is written
#endif
}

// A file held as a writer holds its output: locked on POSIX systems, open without delete
// sharing on Windows. Released when it goes.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) {
#ifdef _WIN32
    handle_ = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) std::abort();
#else
    fd_ = ::open(path.c_str(), O_RDONLY);
    if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) std::abort();
#endif
  }
  ~HeldFile() {
#ifdef _WIN32
    ::CloseHandle(handle_);
#else
    ::close(fd_);
#endif
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
#ifdef _WIN32
  HANDLE handle_;
#else
  int fd_;
#endif
};

// Before an output is made, the hidden outputs for the same target that no run holds are
// removed, whatever their mode (and, for root, their owner); everything else stays as it was: a
// name a person might give, a name with a process id in it, a file a run
// holds, a folder, a link, a second name of another file.
TEST(LeftoverOutputs, OnlyThoseNoRunHoldsAreRemoved) {
  const std::string dead = endedProcessId();
  const std::set<std::string> removed = {
      ".OUT.TXT.rosterprep-abcXYZ",
      ".OUT.TXT.rosterprep-012345",
  };
  const std::string held = ".OUT.TXT.rosterprep-HELD00";
  const std::set<std::string> kept = {
      ".OUT.TXT." + dead + ".abcdef",    // an ended run's process id
      ".OUT.TXT.20240101.backup",        // a person's
      ".OTHER.TXT.rosterprep-abcdef",    // another target's
      ".OUT.TXT.rosterprep-abcde",       // five characters
      ".OUT.TXT.rosterprep-abcdefg",     // seven
      ".OUT.TXT.rosterprep-abc-ef",      // not a letter or digit
      ".OUT.TXT.rosterprep-abcdef~",     //
      ".OUT.TXT.rosterprep.abcdef",      // not the marker
      "OUT.TXT.rosterprep-abcdef",       // not hidden
      ".out.txt.rosterprep-abcdef",      // another spelling
      ".OUT.TXT.OLD.rosterprep-abcdef",  //
      held,                              // a run still writing it
  };
  TempFolder folder;
  folder.put("OUT.TXT", "old\r\n");
  for (const std::string& name : removed) folder.put(name, "left by a killed run");
  for (const std::string& name : kept) folder.put(name, "kept " + name);
  HeldFile holding(folder.file(held));
  // A folder of that name is no file to remove.
  const std::string folderNamed = ".OUT.TXT.rosterprep-folder";
  std::filesystem::create_directory(folder.file(folderNamed));
  std::set<std::string> expected = kept;
#ifndef _WIN32
  // Nor is a link, whatever it leads to.
  const std::string linkNamed = ".OUT.TXT.rosterprep-linked";
  std::filesystem::create_symlink("OUT.TXT", folder.file(linkNamed));
  expected.insert(linkNamed);
  // Nor a second name of a file, which would leave that file without its first one.
  const std::string hardLinked = ".OUT.TXT.rosterprep-second";
  folder.put("KEPT.TXT", "kept");
  std::filesystem::create_hard_link(folder.file("KEPT.TXT"), folder.file(hardLinked));
  expected.insert({"KEPT.TXT", hardLinked});
  // A leftover that only its writer may write (from a write-only target) goes all the same.
  const std::string writeOnly = ".OUT.TXT.rosterprep-wronly";
  folder.put(writeOnly, "left by a killed run");
  ASSERT_EQ(::chmod(folder.file(writeOnly).c_str(), 0200), 0);
  // And for root so does another user's, which a run of root over that user's file leaves.
  if (::geteuid() == 0) {
    const std::string othersNamed = ".OUT.TXT.rosterprep-others";
    folder.put(othersNamed, "left by a killed run");
    ASSERT_EQ(::chown(folder.file(othersNamed).c_str(), 65534, 65534), 0);
  }
#endif

  LineFiles files(folder.path());
  files.createForWriting(SLOT_OUTPUT, "OUT.TXT");
  files.writeText(SLOT_OUTPUT, "new\r\n");
  ASSERT_EQ(files.closeSlot(SLOT_OUTPUT).status, 0);

  expected.insert("OUT.TXT");
  expected.insert(folderNamed);
  EXPECT_EQ(folder.names(), expected);
  for (const std::string& name : kept) EXPECT_EQ(folder.get(name), "kept " + name);
  EXPECT_EQ(folder.get("OUT.TXT"), "new\r\n");
#ifndef _WIN32
  EXPECT_EQ(folder.get(hardLinked), "kept");
#endif
}

// Two outputs for one target at the same time, as two runs in one folder make them: neither
// removes the other's file, and the one closed last is the target.
TEST(LeftoverOutputs, OutputsBeingWrittenStay) {
  TempFolder folder;
  LineFiles first(folder.path());
  LineFiles second(folder.path());
  first.createForWriting(SLOT_OUTPUT, "OUT.TXT");
  first.writeText(SLOT_OUTPUT, "first\r\n");
  second.createForWriting(SLOT_OUTPUT, "OUT.TXT");
  second.writeText(SLOT_OUTPUT, "second\r\n");
  EXPECT_EQ(folder.names().size(), 2u);
  EXPECT_EQ(first.closeSlot(SLOT_OUTPUT).status, 0);
  EXPECT_EQ(folder.get("OUT.TXT"), "first\r\n");
  EXPECT_EQ(second.closeSlot(SLOT_OUTPUT).status, 0);
  EXPECT_EQ(folder.get("OUT.TXT"), "second\r\n");
  EXPECT_EQ(folder.names(), std::set<std::string>{"OUT.TXT"});
}

#ifdef _WIN32
bool namesDifferOnlyInCase(const std::map<std::string, std::string>& files) {
  std::set<std::string> folded;
  for (const auto& entry : files) {
    std::string name = entry.first;
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!folded.insert(name).second) return true;
  }
  return false;
}
#endif

TEST(FileNames, MatchedWithoutRegardToCaseWhenTheExactNameIsMissing) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> before;
    const char* name;
    bool forWriting;
    std::string readFirst;                     // reading: the first piece
    std::map<std::string, std::string> after;  // writing: the folder after writing "NEW"
  };
  const Case cases[] = {
      {"read, other case", {{"drivers3.txt", "lower"}}, "DRIVERS3.TXT", false, "lower", {}},
      {"read, exact wins",
       {{"drivers3.txt", "lower"}, {"DRIVERS3.TXT", "upper"}, {"Drivers3.Txt", "mixed"}},
       "Drivers3.Txt",
       false,
       "mixed",
       {}},
      {"read, several others: the lowest",
       {{"drivers3.txt", "lower"}, {"Drivers3.Txt", "mixed"}},
       "DRIVERS3.TXT",
       false,
       "mixed",
       {}},
      {"write, other case",
       {{"drivers2.txt", "old"}},
       "DRIVERS2.TXT",
       true,
       "",
       {{"drivers2.txt", "NEW"}}},
      {"write, exact wins",
       {{"drivers2.txt", "old"}, {"DRIVERS2.TXT", "old"}},
       "drivers2.txt",
       true,
       "",
       {{"drivers2.txt", "NEW"}, {"DRIVERS2.TXT", "old"}}},
      {"write, new file as spelled",
       {{"other.txt", "x"}},
       "Drivers2.Txt",
       true,
       "",
       {{"other.txt", "x"}, {"Drivers2.Txt", "NEW"}}},
      {"write in a subfolder, other case",
       {{"sub/tunepick.txt", "old"}},
       "sub/TunePick.TXT",
       true,
       "",
       {{"sub", ""}, {"sub/tunepick.txt", "NEW"}}},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    // A Windows folder cannot hold two names that differ only in case.
    if (namesDifferOnlyInCase(c.before)) continue;
#endif
    TempFolder folder;
    for (const auto& [name, bytes] : c.before) {
      std::filesystem::create_directories(std::filesystem::path(folder.file(name)).parent_path());
      folder.put(name, bytes);
    }
    LineFiles files(folder.path());
    if (!c.forWriting) {
      ASSERT_EQ(files.openForReading(1, c.name), 0) << c.what;
      TextValue piece;
      files.readLinePiece(1, piece);
      EXPECT_EQ(piece.view(), c.readFirst) << c.what;
      continue;
    }
    files.createForWriting(2, c.name);
    files.writeText(2, "NEW");
    ASSERT_EQ(files.closeSlot(2).status, 0) << c.what;
    std::map<std::string, std::string> after;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
      std::string name = std::filesystem::relative(entry.path(), folder.path()).generic_string();
      after[name] = entry.is_directory() ? "" : folder.get(name);
    }
    EXPECT_EQ(after, c.after) << c.what;
  }
}

TEST(ScanLineEnds, EveryLineFeedAfterACarriageReturn) {
  struct Case {
    std::string bytes;
    bool crLf;
  };
  const Case cases[] = {
      {"", true},         {"AB", true},       {"AB\r\nCD\r\n", true}, {"\r\n\r\n", true},
      {"AB\r\r\n", true}, {"\nAB", false},    {"AB\nCD\r\n", false},  {"AB\r\nCD\n", false},
      {"AB\n\r", false},  {"A\r\n\n", false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.put("IN.TXT", c.bytes);
    for (std::size_t size : BUFFER_SIZES) {
      LineFiles files(folder.path(), size);
      EXPECT_EQ(files.openForReading(1, "IN.TXT"), 0);
      LineEnds ends = files.scanLineEnds(1);
      EXPECT_EQ(ends.status, 0);
      EXPECT_EQ(ends.firstBareLineFeedLine == 0, c.crLf)
          << testing::PrintToString(c.bytes) << " " << size;
    }
  }
}

// Random files thick with CR, LF and NUL, read in blocks of sizes that cut sixteen-byte chunks
// anywhere: the line of the first bare line feed is the one counted byte by byte.
TEST(ScanLineEnds, FirstBareLineFeedLineAsCountedByteByByte) {
  std::mt19937 random(21);
  const char bytes[] = {'A', 'A', 'A', '\r', '\n', '\r', '\n', '\0'};
  for (int round = 0; round < 300; ++round) {
    std::string file;
    std::size_t length = random() % 200;
    for (std::size_t i = 0; i < length; ++i) file += bytes[random() % sizeof bytes];
    // Mostly CR LF: a bare line feed placed late, or none.
    if (round % 3 != 0) {
      for (char& c : file) {
        if (c == '\n') c = 'B';
      }
      for (std::size_t i = 1; i + 1 < file.size(); i += 1 + random() % 20) {
        file[i] = '\r';
        file[i + 1] = '\n';
      }
      if (round % 3 == 2 && !file.empty()) file[random() % file.size()] = '\n';
    }
    long expected = 0;
    long lineFeeds = 0;
    for (std::size_t i = 0; i < file.size() && expected == 0; ++i) {
      if (file[i] != '\n') continue;
      if (i == 0 || file[i - 1] != '\r') expected = lineFeeds + 1;
      ++lineFeeds;
    }
    TempFolder folder;
    folder.put("IN.TXT", file);
    for (std::size_t size : {1, 15, 16, 17, 33, 4096}) {
      LineFiles files(folder.path(), size);
      ASSERT_EQ(files.openForReading(1, "IN.TXT"), 0);
      EXPECT_EQ(files.scanLineEnds(1).firstBareLineFeedLine, expected)
          << testing::PrintToString(file) << " buffer " << size;
    }
  }
}

TEST(ScanLineEnds, ALineEndAcrossTheBorderOfTwoBlocks) {
  // The file is looked at in blocks of a power of two; a CR LF (or a bare LF) may fall across
  // the border of any of them.
  for (std::size_t border :
       {std::size_t{64 * 1024}, std::size_t{256 * 1024}, std::size_t{1024 * 1024}}) {
    std::string bytes(border + 10, 'A');
    bytes[border] = '\n';
    TempFolder folder;
    folder.put("BARE.TXT", bytes);
    bytes[border - 1] = '\r';
    folder.put("CRLF.TXT", bytes);
    LineFiles files(folder.path());
    EXPECT_EQ(files.openForReading(1, "CRLF.TXT"), 0);
    EXPECT_EQ(files.openForReading(3, "BARE.TXT"), 0);
    EXPECT_EQ(files.scanLineEnds(1).firstBareLineFeedLine, 0) << border;
    EXPECT_EQ(files.scanLineEnds(3).firstBareLineFeedLine, 1) << border;
  }
}

TEST(ScanLineEnds, LooksAtTheWholeFileAndLeavesTheReadPosition) {
  std::string lines;
  for (int i = 0; i < 3000; ++i) lines += letters(i % 90) + "\r\n";  // past a full buffer
  ASSERT_GT(lines.size(), FILE_BUFFER_BYTES + 1000);
  const std::size_t at = lines.size() - 500;
  const std::string bare = lines.substr(0, at) + "\n" + lines.substr(at);
  TempFolder folder;
  folder.put("GOOD.TXT", lines);
  folder.put("BARE.TXT", bare);
  LineFiles files(folder.path());
  ASSERT_EQ(files.openForReading(1, "GOOD.TXT"), 0);
  ASSERT_EQ(files.openForReading(3, "BARE.TXT"), 0);
  TextValue piece;
  files.readLinePiece(1, piece);
  files.readLinePiece(1, piece);
  files.readLinePiece(1, piece);
  EXPECT_EQ(files.scanLineEnds(1).firstBareLineFeedLine, 0);
  EXPECT_EQ(files.scanLineEnds(3).firstBareLineFeedLine,
            std::count(bare.begin(), bare.begin() + static_cast<long>(at), '\n') + 1);
  EXPECT_EQ(files.readLinePiece(1, piece), 0);
  EXPECT_EQ(piece.view(), letters(3));
  EXPECT_EQ(files.scanLineEnds(2).status, STATUS_NOT_FOR_READING);  // not open
}

// Lines of 38 bytes and their CR LF, past several buffers of the smallest sizes.
std::string numberedLines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(i);
    bytes += "LINE " + std::string(33 - number.size(), '.') + number + "\r\n";
  }
  return bytes;
}

// A file changed after it was opened is read only as it was then: cut short, it fails once its
// bytes run out; grown, once the size at open is reached and more comes. The pieces before
// are those of the file as it was. The line-end scan keeps to the same rule.
TEST(SizeAtOpen, AFileCutShortOrGrownAfterTheOpenIsAReadError) {
  const std::string bytes = numberedLines(40);  // 1600 bytes
  struct Case {
    const char* what;
    std::size_t keep;   // bytes left in the file after the open
    std::string added;  // then added at its end
  };
  const Case cases[] = {
      {"emptied", 0, ""},
      {"cut short in a line", 1000, ""},
      {"cut short after a line end", 800, ""},
      {"grown by a line", bytes.size(), "ADDED\r\n"},
      {"grown by one byte", bytes.size(), "X"},
  };
  for (const Case& c : cases) {
    for (std::size_t size : {std::size_t{7}, std::size_t{160}, FILE_BUFFER_BYTES}) {
      SCOPED_TRACE(std::string(c.what) + ", buffer " + std::to_string(size));
      TempFolder folder;
      folder.put("IN.TXT", bytes);
      LineFiles files(folder.path(), size);
      ASSERT_EQ(files.openForReading(1, "IN.TXT"), 0);
      folder.put("IN.TXT", bytes.substr(0, c.keep) + c.added);  // the same file, rewritten
      EXPECT_EQ(files.scanLineEnds(1).status, STATUS_NOT_ITS_SIZE);
      std::vector<Piece> pieces = readAllPieces(files, 1);
      EXPECT_EQ(pieces.back().status, STATUS_NOT_ITS_SIZE);
      std::string read;
      for (const Piece& piece : pieces) read += piece.text;
      std::string expected = bytes.substr(0, c.keep);
      std::erase(expected, '\r');
      std::erase(expected, '\n');
      EXPECT_EQ(read, expected);
    }
  }
}

// Unchanged, a file read to its size ends with 99 as always, also when the size is a whole
// number of buffers.
TEST(SizeAtOpen, AFileAsItWasReadsToItsEnd) {
  for (std::size_t size : {std::size_t{8}, std::size_t{40}, std::size_t{1600}}) {
    TempFolder folder;
    folder.put("IN.TXT", numberedLines(40));
    LineFiles files(folder.path(), size);
    ASSERT_EQ(files.openForReading(1, "IN.TXT"), 0);
    EXPECT_EQ(files.scanLineEnds(1).status, 0);
    std::vector<Piece> pieces = readAllPieces(files, 1);
    EXPECT_EQ(pieces.size(), 41u) << size;
    EXPECT_EQ(pieces.back(), (Piece{"", STATUS_END_OF_FILE})) << size;
  }
}

#ifdef __linux__
// A file whose size says 0 and that gives bytes for ever: refused at its first read.
TEST(SizeAtOpen, AFileUnderProcThatGivesMoreThanItsSize) {
  LineFiles files("/proc/self");
  ASSERT_EQ(files.openForReading(1, "pagemap"), 0);
  EXPECT_EQ(files.scanLineEnds(1).status, STATUS_NOT_ITS_SIZE);
  TextValue piece;
  EXPECT_EQ(files.readLinePiece(1, piece), STATUS_NOT_ITS_SIZE);
}
#endif

// A reading begun again reads the file the slot opened, from its start and to its size then.
TEST(SeekForReading, FromTheStartReadsTheSameFileAgain) {
  const std::string bytes = numberedLines(40);
  for (std::size_t size : {std::size_t{7}, FILE_BUFFER_BYTES}) {
    TempFolder folder;
    folder.put("IN.TXT", bytes);
    LineFiles files(folder.path(), size);
    ASSERT_EQ(files.openForReading(1, "IN.TXT"), 0);
    const std::vector<Piece> first = readAllPieces(files, 1);
    ASSERT_EQ(files.seekForReading(1, 0), 0);
    EXPECT_EQ(readAllPieces(files, 1), first) << size;
    TextValue piece;
    files.readLinePiece(1, piece);
    ASSERT_EQ(files.seekForReading(1, 0), 0);  // part way through
    EXPECT_EQ(readAllPieces(files, 1), first) << size;
#ifndef _WIN32  // a name replaced while the file is open: POSIX only
    folder.put("NEW.TXT", "ANOTHER FILE\r\n");
    std::filesystem::rename(folder.file("NEW.TXT"), folder.file("IN.TXT"));
    ASSERT_EQ(files.seekForReading(1, 0), 0);
    EXPECT_EQ(readAllPieces(files, 1), first) << "the name replaced, buffer " << size;
#endif
  }
  TempFolder folder;
  folder.put("IN.TXT", bytes);
  LineFiles files(folder.path());
  ASSERT_EQ(files.openForReading(1, "IN.TXT"), 0);
  readAllPieces(files, 1);
  std::filesystem::resize_file(folder.file("IN.TXT"), 100);
  ASSERT_EQ(files.seekForReading(1, 0), 0);
  EXPECT_EQ(readAllPieces(files, 1).back().status, STATUS_NOT_ITS_SIZE);
  EXPECT_EQ(files.seekForReading(2, 0), STATUS_NOT_FOR_READING);
}

// The count reads the file to the size it had at open: one cut or grown since is a read error.
TEST(CountLines, AFileThatChangedSizeSinceItWasOpenedIsAReadError) {
  for (std::uintmax_t newSize : {std::uintmax_t{10}, std::uintmax_t{1000}}) {
    TempFolder folder;
    folder.put("IN.TXT", numberedLines(40));
    LineFiles files(folder.path());
    ASSERT_EQ(files.openForReading(1, "IN.TXT"), 0);
    std::filesystem::resize_file(folder.file("IN.TXT"), newSize);
    EXPECT_EQ(files.countLines(1).status, STATUS_NOT_ITS_SIZE) << newSize;
  }
}

#ifndef _WIN32  // symbolic links: POSIX only
// Which names of the master lead through a link to the file that the output's name leads to.
TEST(ReadsThroughLinkTo, OnlyALinkToTheFileOfTheOtherName) {
  struct Case {
    const char* what;
    void (*make)(const TempFolder&);
    bool through;
  };
  const Case cases[] = {
      {"two files", [](const TempFolder& f) { f.put("OUT.TXT", "B"); }, false},
      {"no output", [](const TempFolder&) {}, false},
      {"the input a link to the output",
       [](const TempFolder& f) {
         std::filesystem::rename(f.file("IN.TXT"), f.file("OUT.TXT"));
         std::filesystem::create_symlink("OUT.TXT", f.file("IN.TXT"));
       },
       true},
      {"the input a link to a link that is the output",
       [](const TempFolder& f) {
         std::filesystem::rename(f.file("IN.TXT"), f.file("REAL.TXT"));
         std::filesystem::create_symlink("REAL.TXT", f.file("OUT.TXT"));
         std::filesystem::create_symlink("OUT.TXT", f.file("IN.TXT"));
       },
       true},
      {"the output a link to the input",
       [](const TempFolder& f) { std::filesystem::create_symlink("IN.TXT", f.file("OUT.TXT")); },
       false},
      {"the output a second name of the input",
       [](const TempFolder& f) {
         std::filesystem::create_hard_link(f.file("IN.TXT"), f.file("OUT.TXT"));
       },
       false},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.put("IN.TXT", "A");
    c.make(folder);
    LineFiles files(folder.path());
    ASSERT_EQ(files.openForReading(1, "IN.TXT"), 0) << c.what;
    EXPECT_EQ(files.readsThroughLinkTo(1, "OUT.TXT"), c.through) << c.what;
    EXPECT_EQ(files.readsThroughLinkTo(1, "out.txt"), c.through) << c.what << ", in any case";
  }
  LineFiles files(".");
  EXPECT_FALSE(files.readsThroughLinkTo(1, "OUT.TXT"));  // not open
}
#endif

}  // namespace
}  // namespace rosterprep
