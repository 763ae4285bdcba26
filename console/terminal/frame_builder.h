// The frame builder: the bytes that change what a terminal shows into the
// game's screen. It remembers what the terminal shows (cells, colours and
// attributes in force, cursor), so each frame carries only the cells that
// changed, with the cheapest cursor moves and attribute changes it finds.
// Pure: it only builds strings, so it is tested without a terminal.
//
// Offered to: the terminal device and its tests.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/model/device.h"
#include "console/model/screen.h"
#include "console/terminal/terminal_cell.h"
#include "console/terminal/terminal_controls.h"

namespace console {

class FrameBuilder {
 public:
  FrameBuilder(TerminalControls controls, TerminalTraits traits);

  // The bytes that show `screen` and `cursor` (clamped to the screen). The
  // first frame, and the first after forget(), clears the terminal first.
  std::string frame(const Screen& screen, CursorState cursor);

  // The bytes that clear the terminal and show `lines` from the top left,
  // with the cursor hidden; any number of lines, for a window of any height.
  // The next frame draws everything again.
  std::string textFrame(const std::vector<std::string>& lines);

  // What the terminal shows is no longer known (it was resized, or left and
  // entered again): the next frame sets colours, attributes and the cursor's
  // visibility again, clears it and draws everything.
  void forget();

 private:
  // A cell as the terminal shows it. Colour -1 is the terminal's default;
  // a blank's foreground and boldness do not show and are kept as -1 and false.
  struct Look {
    char32_t glyph = 0;  // 0: not known
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool reverse = false;
    bool operator==(const Look&) const = default;
  };
  struct Pen {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool reverse = false;
    bool known = false;
  };
  struct Position {
    int row = 1;
    int column = 1;
    bool known = false;
    // Left in the last column by a repeat that ended one cell before it:
    // libvterm then holds a pending wrap, and prints the next character on
    // the next row. Any cursor move ends it.
    bool wrapPending = false;
  };

  Look lookOf(const Cell& cell) const;
  const Look& shown(int row, int column) const { return shown_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)]; }
  Look& shown(int row, int column) { return shown_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)]; }
  enum class Across { None, Address, Right1, Right, Rewrite, Left1 };
  static constexpr std::size_t kImpossible = static_cast<std::size_t>(-1);

  // The controls that take numbers, made once each (row and column 1-based).
  const std::string& cursorAddress(int row, int column);
  const std::string& columnAddress(int column);
  const std::string& cursorRight(int count);
  const std::string& colour(bool foreground, int number);

  bool penDraws(const Look& look) const;
  bool canErase(const Look& look) const;
  void clearAll();
  void setPen(const Look& look);
  void moveTo(int row, int column);
  // The bytes a move takes, or kImpossible; `how` says which way is cheapest.
  std::size_t rowMoveCost(int fromRow, int toRow) const;
  std::size_t columnMoveCost(int row, int fromColumn, int toColumn, Across& how);
  void moveAcross(int row, int fromColumn, int toColumn, Across how);
  // `lastColumnNext`: the row's last cell is drawn right after these.
  void print(int row, int column, const Look& look, int count, bool lastColumnNext);
  void drawRow(int row, const std::array<Look, kColumns>& wanted);

  TerminalControls controls_;
  TerminalTraits traits_;
  bool colours_ = false;
  std::array<Look, kRows * kColumns> shown_{};
  bool known_ = false;
  Pen pen_;
  Position cursor_;
  int cursorVisible_ = -1;  // -1: not known
  Screen last_;  // the screen of the last frame
  std::string out_;
  std::vector<std::string> addresses_ = std::vector<std::string>(kRows * kColumns);
  std::array<std::string, kColumns> columnAddresses_{};
  std::array<std::string, kColumns> rightMoves_{};
  std::array<std::string, 32> colourControls_{};
};

}  // namespace console
