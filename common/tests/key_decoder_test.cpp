/*
 * Checks the way from the bytes a terminal sends to the line a program receives, and the way back
 * from a byte to its glyph. ByteStreamDriver feeds a fixed string through a KeyDecoder and hands
 * the keys to a real Console, whose line editor is then judged by the text, the beeps, the screen
 * and the exit code. The last two tests use the decoder and the glyph table without a console.
 */
#include "common/console/key_decoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/program/runtime.h"
#include "common/testing/test_console.h"
#include "common/text/cp437.h"

namespace rosterprep {
namespace {

// A driver fed the bytes a terminal would send, decoded as the terminal driver decodes them;
// at the end of the bytes a started sequence times out and input ends.
class ByteStreamDriver : public ConsoleDriver {
 public:
  explicit ByteStreamDriver(std::string bytes, ConsoleCursor start = {})
      : bytes_(std::move(bytes)), start_(start) {}
  ConsoleCursor startCursor() override { return start_; }
  // Must stay empty: the whole input is waiting from the start, so discarding it would leave
  // nothing to read.
  void discardTypeAhead() override {}
  Key readKey() override {
    Key key;
    // A byte that completes no key only changes the decoder's state, so the loop goes on to the
    // next one. next_ and decoder_ keep their place between calls.
    while (next_ < bytes_.size()) {
      if (decoder_.feed(static_cast<unsigned char>(bytes_[next_++]), key)) return key;
    }
    decoder_.timeOut();
    return Key{KeyKind::endOfInput, 0};
  }
  void bell() override { ++bells; }
  void show(const Screen&) override {}
  void finish(const Screen&) override {}
  // Counted so that a test can tell a refused key from an accepted one.
  int bells = 0;

 private:
  std::string bytes_;
  std::size_t next_ = 0;
  ConsoleCursor start_;
  KeyDecoder decoder_;
};

TEST(LineEditor, TypedBytesGiveTheLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string line;
    int bells;
  };
  // One more than a line takes: 79 characters stay and the 80th beeps. After an erase 78 are left,
  // so "b" fits and "c" beeps a second time.
  const std::string a80(80, 'a');
  // Octal escapes stand where a hex digit follows, since \x7fc would take the c into the escape.
  // The case with a NUL gives its length, 8, or the string would end at that byte.
  const std::vector<Case> cases = {
      {"plain", "abc\r", "abc", 0},
      {"line feed ends a line too", "ab\n", "ab", 0},
      {"DEL erases", "ab\177c\r", "ac", 0},
      {"BS erases", "ab\010c\r", "ac", 0},
      {"never before the line's start", "ab\x08\x08\x08\x7fx\r", "x", 0},
      {"arrow keys insert nothing", "a\x1b[Db\x1b[A\r", "ab", 0},
      {"keys with modifiers", "a\x1b[1;5Cb\x1b[3~\r", "ab", 0},
      {"function key", "a\x1bOPb\r", "ab", 0},
      {"alt key", "a\x1bxb\r", "ab", 0},
      {"other control keys", std::string("a\tb\x04\x01\x1a\x00\r", 8), "ab", 0},
      {"UTF-8 glyph to its byte", "\xc3\xa9\xe2\x98\xba\xe2\x96\x88\r", "\x82\x01\xdb", 0},
      {"character without a glyph", "x\xe2\x82\xacy\r", "xy", 0},
      {"stray continuation byte", "\xa9x\r", "x", 0},
      {"broken sequence keeps the next key", "\xc3x\r", "x", 0},
      {"overlong encoding", "\xe0\x81\x81z\r", "z", 0},
      {"80th key beeps", a80 + "\r", a80.substr(0, 79), 1},
      {"room again after an erase", a80 + "\177bc\r", a80.substr(0, 78) + "b", 2},
  };
  for (const Case& c : cases) {
    ByteStreamDriver driver(c.bytes);
    Console console(driver);
    TextValue line;
    console.inputTextQuiet(line);
    EXPECT_EQ(std::string(line.view()), c.line) << c.what;
    EXPECT_EQ(driver.bells, c.bells) << c.what;
  }
}

TEST(LineEditor, InterruptAndEndOfInputEndTheProgram) {
  struct Case {
    const char* what;
    std::string bytes;
    int exitCode;
  };
  // Ctrl-C has to count even when an Escape or an unfinished sequence stands before it, and must
  // not be swallowed as part of that sequence.
  const std::vector<Case> cases = {
      {"Ctrl-C", "ab\x03", 130},
      {"Ctrl-C right after Escape", "a\x1b\x03", 130},
      {"Ctrl-C inside a control sequence", "\x1b[1\x03", 130},
      {"input ends mid-line", "abc", 1},
      {"input ends after a lone Escape", "\x1b", 1},
  };
  for (const Case& c : cases) {
    ByteStreamDriver driver(c.bytes);
    Console console(driver);
    TextValue line;
    try {
      console.inputText(line);
      // Reached only when no ProgramEnded was thrown. It records the failure and lets the
      // remaining cases run.
      ADD_FAILURE() << c.what << ": the line was taken";
    } catch (const ProgramEnded& ended) {
      EXPECT_EQ(ended.exitCode, c.exitCode) << c.what;
    }
  }
}

TEST(LineEditor, BackspaceEchoGoesBackAcrossTheWrapButNotIntoTheQuestion) {
  // "Q" takes column 78 and "a" column 79 of row 3; "b" and "c" fall on row 4. Three erases take
  // them back across the wrap, and the fourth finds an empty line and must leave "Q" alone.
  ByteStreamDriver driver("abc\177\177\177\177d\r", {3, 78});
  Console console(driver);
  TextValue line;
  console.printText("Q");
  console.inputTextQuiet(line);
  EXPECT_EQ(std::string(line.view()), "d");
  EXPECT_EQ(rowBytes(console.screen(), 3).substr(78), "Qd");
  EXPECT_EQ(rowBytes(console.screen(), 4), std::string(SCREEN_COLUMNS, ' '));
  EXPECT_EQ(console.screen().cursor(), (ConsoleCursor{4, 0}));  // "d" filled row 3
}

TEST(KeyDecoder, ALoneEscapeTimesOutAndTheNextKeyCounts) {
  KeyDecoder decoder;
  Key key;
  EXPECT_FALSE(decoder.feed(0x1b, key));
  EXPECT_TRUE(decoder.pending());
  // Without the time-out the "[" would continue the sequence begun by Escape and not count as a
  // key.
  decoder.timeOut();
  ASSERT_TRUE(decoder.feed('[', key));
  EXPECT_EQ(key.kind, KeyKind::character);
  EXPECT_EQ(key.character, '[');
}

TEST(Cp437, EveryByteHasItsOwnGlyphAndTypingItGivesTheByteBack) {
  std::set<std::string> glyphs;
  // Starts at 1 because byte 0 shows as a blank, the same glyph as byte 32, and would count as a
  // repeat.
  for (int byte = 1; byte < 256; ++byte) {
    std::string glyph(glyphUtf8(static_cast<unsigned char>(byte)));
    EXPECT_TRUE(glyphs.insert(glyph).second) << "glyph of byte " << byte << " repeats";
    // Control codes and the bytes above 126 must never reach the terminal as themselves.
    if (byte < 0x20 || byte > 0x7e) {
      // 0xc2 is the lowest byte that can begin a UTF-8 character of several bytes.
      EXPECT_GE(static_cast<unsigned char>(glyph[0]), 0xc2) << byte;
      KeyDecoder decoder;
      Key key;
      bool done = false;
      // done keeps the answer for the last byte only, which is the one that must complete the key.
      for (char c : glyph) done = decoder.feed(static_cast<unsigned char>(c), key);
      ASSERT_TRUE(done) << byte;
      EXPECT_EQ(key.character, byte);
    } else {
      EXPECT_EQ(glyph, std::string(1, static_cast<char>(byte)));
    }
  }
  EXPECT_EQ(glyphUtf8(0), " ");
  // Fixed examples are needed besides the loop, which would also pass if two glyphs had changed
  // places in both directions.
  EXPECT_EQ(glyphUtf8(0x01), "\u263A");
  EXPECT_EQ(glyphUtf8(0x0D), "\u266A");
  EXPECT_EQ(glyphUtf8(0x1B), "\u2190");
  EXPECT_EQ(glyphUtf8(0x7F), "\u2302");
  EXPECT_EQ(glyphUtf8(0x9B), "\u00A2");
  EXPECT_EQ(glyphUtf8(0xB0), "\u2591");
  EXPECT_EQ(glyphUtf8(0xE1), "\u00DF");
  EXPECT_EQ(glyphUtf8(0xFF), "\u00A0");
}

}  // namespace
}  // namespace rosterprep
