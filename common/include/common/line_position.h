// Tracks, piece by piece, whether a roster piece begins its line: only such a piece can be a
// driver record; the pieces after one that filled up are the rest of the same line.
#pragma once

#include "common/status.h"

namespace rosterprep {

class LinePosition {
 public:
  // Called after each readLinePiece with its status: whether that piece began a line.
  bool pieceBeganLine(OpStatus status) {
    bool began = atLineStart_;
    atLineStart_ = status != STATUS_LINE_FULL;
    return began;
  }

 private:
  bool atLineStart_ = true;
};

}  // namespace rosterprep
