// A terminal emulator for the tests and the benchmarks: libvterm (the
// library editors embed for their terminals) fed the bytes a program writes,
// read back cell by cell. It keeps an xterm-like screen with the alternate
// screen, UTF-8 and the line-drawing set, and answers no query.
//
// Besides the cells it tells what the bytes did (drew, erased, only moved the
// cursor, asked the terminal), from libvterm's parser, and which sequences
// libvterm did not understand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace emulator {

struct Cell {
  char32_t glyph = U' ';
  short foreground = -1;  // -1: the terminal's default colour; -2: a direct (RGB) colour
  short background = -1;
  std::uint8_t attributes = 0;
  bool operator==(const Cell&) const = default;
};

// The attributes libvterm keeps (it has no dim and no invisible).
inline constexpr std::uint8_t kBold = 1, kItalic = 4, kUnderline = 8, kBlink = 16, kReverse = 32;

// What a stretch of output did, by kind of sequence.
struct OutputKinds {
  long printed = 0;     // characters put on the screen
  long erases = 0;      // erases, inserts, deletes, scrolls
  long attributes = 0;  // colour and attribute changes
  long moves = 0;       // cursor placement and motion
  long modes = 0;       // modes, character sets, titles and the rest
  long queries = 0;     // requests a real terminal would answer
  bool onlyCursorMoves() const { return printed == 0 && erases == 0 && attributes == 0 && modes == 0 && queries == 0; }
  OutputKinds& operator+=(const OutputKinds& other);
};

// Appends one character as UTF-8.
void appendUtf8(std::string& out, char32_t c);

class Screen {
 public:
  using Cells = std::vector<Cell>;

  explicit Screen(int rows = 25, int columns = 80);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  ~Screen();

  // Reads output; a sequence may be split across calls. Returns what these
  // bytes did.
  OutputKinds feed(std::string_view bytes);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // 1-based, on the screen shown now (main or alternate).
  Cell at(int row, int column) const;
  // Every cell, row by row.
  Cells cells() const;
  // One row as UTF-8, trailing blanks dropped.
  std::string rowText(int row) const;
  // All rows joined by '\n', trailing empty rows dropped (as the screen
  // model's text dump).
  std::string text() const;
  static std::string textOf(const Cells& cells, int columns = 80);
  bool contains(std::string_view utf8) const;
  // 1-based.
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const;
  // Lines scrolled off the top of the main screen.
  int scrolls() const;
  // The sequences libvterm did not understand, one text each.
  const std::vector<std::string>& unrecognised() const;

  // Cells that look different on the two screens (a blank's foreground is
  // not seen; reverse video is).
  static long changedCells(const Cells& before, const Cells& after);

 private:
  struct State;
  int rows_;
  int columns_;
  std::unique_ptr<State> state_;
};

}  // namespace emulator
