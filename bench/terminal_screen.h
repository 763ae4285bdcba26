// A small terminal for the benchmarks: it reads what a program writes to an
// xterm-256color terminal and keeps the screen that terminal would show, so
// that a benchmark can tell which cells a screen change touched and what the
// bytes did (drew, erased, only moved the cursor, asked the terminal).
//
// It knows the sequences of the xterm-256color terminfo entry that curses
// uses: cursor moves, erases, inserts and deletes, scrolling regions, colours
// and attributes, the line-drawing character set, the alternate screen, and
// UTF-8 text. It answers no query; it counts them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct TermCell {
  char32_t glyph = U' ';
  short foreground = -1;  // -1: the terminal's default colour
  short background = -1;
  std::uint8_t attributes = 0;
  bool operator==(const TermCell&) const = default;
};

// What a stretch of output did, by kind of sequence.
struct OutputKinds {
  long printed = 0;     // characters put on the screen
  long erases = 0;      // erases, inserts, deletes, scrolls
  long attributes = 0;  // colour and attribute changes
  long moves = 0;       // cursor placement and motion
  long modes = 0;       // modes, character sets, titles and the rest
  long queries = 0;     // requests a real terminal would answer
  bool onlyCursorMoves() const { return printed == 0 && erases == 0 && attributes == 0 && modes == 0 && queries == 0; }
};

// Appends one character as UTF-8.
void appendUtf8(std::string& out, char32_t c);

class TerminalScreen {
 public:
  static constexpr std::uint8_t kBold = 1, kDim = 2, kItalic = 4, kUnderline = 8, kBlink = 16, kReverse = 32,
                                kInvisible = 64;

  using Cells = std::vector<TermCell>;

  explicit TerminalScreen(int rows = 25, int columns = 80);

  // Reads output; a sequence may be split across calls. Returns what these
  // bytes did.
  OutputKinds feed(std::string_view bytes);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // 1-based, on the screen shown now (main or alternate).
  const TermCell& at(int row, int column) const;
  const std::vector<TermCell>& cells() const { return alternate_ ? alternateCells_ : mainCells_; }
  // One row as UTF-8, trailing blanks dropped.
  std::string rowText(int row) const;
  // All rows joined by '\n', trailing empty rows dropped (as the screen
  // model's text dump).
  std::string text() const;
  static std::string textOf(const Cells& cells, int columns = 80);
  bool contains(std::string_view utf8) const;
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }

  // Cells that look different on the two screens (a blank's foreground is
  // not seen; reverse video is).
  static long changedCells(const std::vector<TermCell>& before, const std::vector<TermCell>& after);

 private:
  enum class State { Ground, Escape, EscapeCharset, EscapeOther, Csi, String, StringEscape };

  std::vector<TermCell>& grid() { return alternate_ ? alternateCells_ : mainCells_; }
  TermCell& cell(int row, int column) { return grid()[static_cast<std::size_t>((row - 1) * columns_ + column - 1)]; }
  TermCell blank() const;

  void print(char32_t glyph, OutputKinds& kinds);
  void control(unsigned char byte, OutputKinds& kinds);
  void escape(unsigned char final, OutputKinds& kinds);
  void csi(unsigned char final, OutputKinds& kinds);
  void endString(OutputKinds& kinds);
  void selectGraphics();
  void setMode(bool on);

  void lineFeed();
  void reverseIndex();
  void scrollUp(int top, int bottom, int count);
  void scrollDown(int top, int bottom, int count);
  void eraseCells(int row, int from, int to);
  void clearGrid();
  void moveTo(int row, int column);
  int parameter(std::size_t index, int fallback) const;

  int rows_;
  int columns_;
  std::vector<TermCell> mainCells_;
  std::vector<TermCell> alternateCells_;
  bool alternate_ = false;
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;
  bool autoWrap_ = true;
  bool insertMode_ = false;
  bool cursorVisible_ = true;
  bool lineDrawing_ = false;
  int top_ = 1;
  int bottom_;
  TermCell pen_;
  char32_t lastPrinted_ = U' ';
  struct Saved {
    int row = 1;
    int column = 1;
    TermCell pen;
    bool lineDrawing = false;
  } saved_;

  State state_ = State::Ground;
  std::string sequence_;  // parameters and intermediates of the sequence being read
  char32_t utf8Glyph_ = 0;
  int utf8Left_ = 0;
  std::vector<int> parameters_;
  char private_ = 0;
  char intermediate_ = 0;
};

}  // namespace bench
