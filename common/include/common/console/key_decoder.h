// Turns the bytes a terminal sends into keys: Enter, Backspace, the interrupt key and typed
// characters (UTF-8 mapped back to the screen's bytes). Escape sequences and other control
// keys are taken whole and give no key.
#pragma once

#include <cstdint>

#include "common/console/console.h"

namespace rosterprep {

// The key of an editing control byte, as both a terminal and a console send it: Ctrl-C the
// interrupt, BS and DEL Backspace, CR and LF Enter. False for any other byte.
bool controlByteKey(unsigned char byte, Key& key);

class KeyDecoder {
 public:
  // Takes the next byte; true with `key` set when it completes a key.
  bool feed(unsigned char byte, Key& key);
  // Whether a sequence is started and waits for more bytes.
  bool pending() const { return state_ != State::ground; }
  // No more bytes came in time: a started sequence (a lone Escape) is dropped.
  void timeOut() { state_ = State::ground; }

 private:
  enum class State { ground, escape, controlSequence, singleShift, utf8 };

  bool feedGround(unsigned char byte, Key& key);

  State state_ = State::ground;
  char32_t codePoint_ = 0;
  int continuationsLeft_ = 0;
};

}  // namespace rosterprep
