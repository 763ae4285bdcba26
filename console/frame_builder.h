// The frame builder: the bytes that change what a terminal shows into the
// game's screen. It remembers what the terminal shows (cells, colours and
// attributes in force, cursor), so each frame carries only the cells that
// changed, with the cheapest cursor moves and attribute changes it finds.
// Pure: it only builds strings, so it is tested without a terminal.
//
// Offered to: the terminal device and its tests.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/device.h"
#include "console/screen.h"
#include "console/terminal_cell.h"
#include "console/terminal_controls.h"

namespace console {

class FrameBuilder {
 public:
  FrameBuilder(TerminalControls controls, TerminalTraits traits);

  // The bytes that show `screen` and `cursor` (clamped to the screen). The
  // first frame, and the first after forget(), clears the terminal first.
  std::string frame(const Screen& screen, CursorState cursor);

  // The bytes that clear the terminal and show `lines` from the top left,
  // with the cursor hidden. The next frame draws everything again.
  std::string textFrame(const std::vector<std::string>& lines);

  // What the terminal shows is no longer known (it was resized, say): the
  // next frame clears it and draws everything.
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
  };

  Look lookOf(const Cell& cell) const;
  Look& shown(int row, int column) { return shown_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)]; }
  bool penDraws(const Look& look) const;
  bool canErase(const Look& look) const;
  void clearAll();
  void setPen(const Look& look);
  void moveTo(int row, int column);
  std::optional<std::string> columnMove(int row, int fromColumn, int toColumn) const;
  std::optional<std::string> rowMove(int fromRow, int toRow) const;
  void print(int row, int column, const Look& look, int count);
  void drawRow(int row, const std::array<Look, kColumns>& wanted);

  TerminalControls controls_;
  TerminalTraits traits_;
  bool colours_ = false;
  std::array<Look, kRows * kColumns> shown_{};
  bool known_ = false;
  Pen pen_;
  Position cursor_;
  int cursorVisible_ = -1;  // -1: not known
  std::string out_;
};

}  // namespace console
