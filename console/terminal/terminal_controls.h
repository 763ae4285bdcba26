// The control sequences of a terminal type, as the frame builder uses them:
// plain strings for the fixed ones (empty when the terminal lacks one) and
// functions for those that take numbers. Filled from the terminal's
// description by the terminal device, and by hand in tests.
//
// Offered to: the frame builder, the terminal device and their tests.
#pragma once

#include <functional>
#include <string>

namespace console {

struct TerminalControls {
  // Rows and columns are 0-based, as the terminal description counts them.
  std::function<std::string(int row, int column)> cursorAddress;  // required
  std::function<std::string(int column)> columnAddress;           // may be empty
  std::function<std::string(int count)> cursorRight;              // may be empty
  // `glyph` (one byte) printed `count` times; may be empty.
  std::function<std::string(char glyph, int count)> repeat;
  // Terminal colour numbers (0 to 15, ANSI order); may be empty without colours.
  std::function<std::string(int colour)> foreground;
  std::function<std::string(int colour)> background;

  std::string home;
  std::string cursorRight1;
  std::string cursorLeft1;
  std::string cursorUp1;
  std::string cursorDown1;
  std::string carriageReturn;
  std::string clearScreen;
  std::string clearToLineEnd;
  std::string resetAttributes;
  std::string bold;
  std::string reverse;
  std::string hideCursor;
  std::string showCursor;
  std::string autoMarginsOff;
  std::string autoMarginsOn;
  std::string bell;

  bool erasesWithBackground = false;  // erased cells take the current background colour
  bool wrapsAtMargin = false;         // printing in the last column moves to the next line
  bool delaysWrap = false;            // ... only when the next character comes
};

}  // namespace console
