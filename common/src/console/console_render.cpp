#include "common/console/console_render.h"

#include "common/text/cp437.h"

namespace rosterprep {

namespace {

// Gathers the blocks of one drawing: the stretch of changed cells on the current row, and the
// band of rows above it that changed whole.
class BlockCutter {
 public:
  explicit BlockCutter(std::vector<CellBlock>& blocks) : blocks_(blocks) {}

  void changed(int row, int column) {
    if (gap_) endStretch(row);
    if (first_ < 0) first_ = column;
    last_ = column;
  }
  // A cell the program never set: a later change on the row starts a stretch of its own.
  void unset() {
    if (first_ >= 0) gap_ = true;
  }
  void endRow(int row) {
    bool wholeRow = first_ == 0 && last_ == SCREEN_COLUMNS - 1;
    if (bandTop_ >= 0 && !wholeRow) endBand(row - 1);
    if (wholeRow) {
      if (bandTop_ < 0) bandTop_ = row;
    } else if (first_ >= 0) {
      blocks_.push_back(CellBlock{row, first_, row, last_});
    }
    first_ = -1;
    gap_ = false;
  }
  void endScreen(int lastRow) {
    if (bandTop_ >= 0) endBand(lastRow);
  }

 private:
  void endStretch(int row) {
    blocks_.push_back(CellBlock{row, first_, row, last_});
    gap_ = false;
    first_ = -1;
  }
  void endBand(int bottom) {
    blocks_.push_back(CellBlock{bandTop_, 0, bottom, SCREEN_COLUMNS - 1});
    bandTop_ = -1;
  }

  std::vector<CellBlock>& blocks_;
  int first_ = -1;  // the row's first and last changed column of the open stretch
  int last_ = -1;
  bool gap_ = false;  // an unset cell after the stretch's start
  int bandTop_ = -1;
};

}  // namespace

void renderConsole(const Screen& screen, ShownFrame& shown, ConsoleDrawing& drawing) {
  drawing.scrolledRows = 0;
  drawing.blocks.clear();
  drawing.cursorMoves = false;
  if (shown.tooSmall) return;
  // Rows moved down the console's buffer show whatever the buffer held there.
  drawing.scrolledRows = shown.catchUp(screen, UNKNOWN_CELL);
  ScreenView cells = screen.cells();
  BlockCutter cutter(drawing.blocks);
  const int lastRow = shown.top + shown.viewRows - 1;
  for (int row = shown.top; row <= lastRow; ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      const Cell& cell = cells[row][column];
      drawing.cells[row * SCREEN_COLUMNS + column] =
          ConsoleCell{glyphCharacter(cell.character), cell.attribute};
      if (cell.attribute == UNTOUCHED_ATTRIBUTE) {
        cutter.unset();
      } else if (cell != shown.cells[row][column]) {
        cutter.changed(row, column);
        shown.cells[row][column] = cell;
      }
    }
    cutter.endRow(row);
  }
  cutter.endScreen(lastRow);
  ConsoleCursor cursor = screen.cursor();
  drawing.cursorMoves = !shown.cursorKnown || cursor != shown.cursor;
  drawing.cursor = cursor;
  shown.cursor = cursor;
  shown.cursorKnown = true;
}

}  // namespace rosterprep
