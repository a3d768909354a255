#include "common/console/key_decoder.h"

#include "common/text/cp437.h"

namespace rosterprep {

namespace {

constexpr unsigned char CTRL_C = 0x03;
constexpr unsigned char BACKSPACE = 0x08;
constexpr unsigned char LINE_FEED = 0x0A;
constexpr unsigned char CARRIAGE_RETURN = 0x0D;
constexpr unsigned char ESCAPE = 0x1B;
constexpr unsigned char DELETE = 0x7F;

bool isContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

bool KeyDecoder::feed(unsigned char byte, Key& key) {
  switch (state_) {
    case State::ground:
      return feedGround(byte, key);
    case State::escape:
      // ESC [ and ESC O start the sequences of cursor and function keys; ESC with a printable
      // byte is an Alt key. A control byte ends the sequence and counts on its own.
      if (byte == '[') {
        state_ = State::controlSequence;
      } else if (byte == 'O') {
        state_ = State::singleShift;
      } else if (byte == ESCAPE) {
        state_ = State::escape;
      } else if (byte >= 0x20 && byte < DELETE) {
        state_ = State::ground;
      } else {
        state_ = State::ground;
        return feedGround(byte, key);
      }
      return false;
    case State::controlSequence:
      // Parameter and intermediate bytes, then one final byte from 0x40 to 0x7E.
      if (byte >= 0x20 && byte < 0x40) return false;
      state_ = State::ground;
      if (byte >= 0x40 && byte < DELETE) return false;
      return feedGround(byte, key);
    case State::singleShift:
      state_ = State::ground;
      if (byte >= 0x20 && byte < DELETE) return false;
      return feedGround(byte, key);
    case State::utf8:
      if (!isContinuation(byte)) {
        state_ = State::ground;
        return feedGround(byte, key);
      }
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      if (--continuationsLeft_ > 0) return false;
      state_ = State::ground;
      if (!byteForGlyph(codePoint_, key.character)) return false;
      key.kind = KeyKind::character;
      return true;
  }
  return false;
}

bool controlByteKey(unsigned char byte, Key& key) {
  switch (byte) {
    case CTRL_C:
      key = Key{KeyKind::interrupt, 0};
      return true;
    case BACKSPACE:
    case DELETE:
      key = Key{KeyKind::backspace, 0};
      return true;
    case CARRIAGE_RETURN:
    case LINE_FEED:
      key = Key{KeyKind::enter, 0};
      return true;
    default:
      return false;
  }
}

bool KeyDecoder::feedGround(unsigned char byte, Key& key) {
  if (byte >= 0x20 && byte < DELETE) {
    key = Key{KeyKind::character, byte};
    return true;
  }
  if (controlByteKey(byte, key)) return true;
  if (byte == ESCAPE) {
    state_ = State::escape;
    return false;
  }
  // A UTF-8 lead byte starts a character; other bytes from 128 up do not stand alone.
  if (byte >= 0xC2 && byte <= 0xDF) {
    codePoint_ = byte & 0x1F;
    continuationsLeft_ = 1;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    codePoint_ = byte & 0x0F;
    continuationsLeft_ = 2;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    codePoint_ = byte & 0x07;
    continuationsLeft_ = 3;
  } else {
    return false;
  }
  state_ = State::utf8;
  return false;
}

}  // namespace rosterprep
