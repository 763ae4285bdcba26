/*
 * Plays the part of a terminal: it takes the bytes a program writes and keeps the cells, cursor,
 * pen and modes they leave behind. feed runs the bytes through a state machine and hands each
 * finished piece to print, control, escape, csi or endString, which change the screen and count
 * the piece by kind. Erasing, scrolling and printing go cell by cell, with rows and columns
 * counted from 1. A single saved_ slot serves ESC 7, CSI s and the switch to the alternate screen,
 * so the latest save wins. The text functions and changedCells only read cells, the latter
 * comparing two grids by appearance rather than by stored value.
 */
#include "terminal_screen.h"

#include <algorithm>

namespace bench {

namespace {

constexpr unsigned char kEsc = 0x1B;

// The DEC line-drawing set, for the characters 0x60 to 0x7E.
constexpr char32_t kLineDrawing[] = {
    U'◆', U'▒', U'␉', U'␌', U'␍', U'␊', U'°', U'±', U'␤', U'␋', U'┘', U'┐', U'┌', U'└', U'┼', U'⎺',
    U'⎻', U'─', U'⎼', U'⎽', U'├', U'┤', U'┴', U'┬', U'│', U'≤', U'≥', U'π', U'≠', U'£', U'·',
};

// What the eye sees of a cell: glyph, the colours after reverse video, and
// the attributes that show on a blank.
struct Look {
  char32_t glyph;
  short foreground;
  short background;
  std::uint8_t attributes;
  bool operator==(const Look&) const = default;
};

// Reduces a cell to a form in which cells stored differently but drawn alike compare equal.
// Reverse video is applied by swapping the colours and its bit is then dropped: 7 on 4 reversed
// equals a plain 4 on 7.
Look lookOf(const TermCell& c) {
  const bool reverse = (c.attributes & TerminalScreen::kReverse) != 0;
  Look look{c.glyph, reverse ? c.background : c.foreground, reverse ? c.foreground : c.background,
            static_cast<std::uint8_t>(c.attributes & ~TerminalScreen::kReverse)};
  const bool invisible = (c.attributes & TerminalScreen::kInvisible) != 0;
  // An invisible glyph is treated as a space, so two hidden cells with different letters compare
  // equal.
  if (look.glyph == U' ' || invisible) {
    look.glyph = U' ';
    // Only underline shows on a blank, in the foreground colour.
    look.attributes = static_cast<std::uint8_t>(look.attributes & TerminalScreen::kUnderline);
    // With no underline the foreground is not drawn, so it is set to one fixed value; otherwise
    // two spaces written with different pens would count as a change.
    if (look.attributes == 0) look.foreground = -1;
  }
  return look;
}

}  // namespace

// Picks the shortest UTF-8 form by the size of the code point, then fills six bits into each
// following byte. U+2500 takes the three-byte branch and gives E2 94 80.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Both grids get rows x columns cells, and the scroll region starts as the whole screen because
// bottom_ is the last row.
TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      mainCells_(static_cast<std::size_t>(rows * columns)),
      alternateCells_(static_cast<std::size_t>(rows * columns)),
      bottom_(rows) {}

// Row and column are 1-based and are not checked here, so the caller must keep them on the screen.
// With 80 columns, row 2 column 1 is index 80.
const TermCell& TerminalScreen::at(int row, int column) const {
  return cells()[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

// Trailing spaces are cut, so a row of spaces gives an empty string; leading and inner spaces
// stay, which keeps text at its column.
std::string TerminalScreen::rowText(int row) const {
  std::string text;
  int last = columns_;
  while (last > 0 && at(row, last).glyph == U' ') --last;
  for (int column = 1; column <= last; ++column) appendUtf8(text, at(row, column).glyph);
  return text;
}

std::string TerminalScreen::text() const { return textOf(cells(), columns_); }

// Cuts the flat cell vector into rows, trims each row's trailing spaces and then drops the empty
// rows at the end; empty rows in between remain as empty lines. columns must be above zero, since
// it is the step of the loop, and cells left over after the last full row are ignored.
std::string TerminalScreen::textOf(const Cells& cells, int columns) {
  std::vector<std::string> lines;
  const auto width = static_cast<std::size_t>(columns);
  for (std::size_t start = 0; start + width <= cells.size(); start += width) {
    std::size_t last = width;
    while (last > 0 && cells[start + last - 1].glyph == U' ') --last;
    std::string line;
    for (std::size_t c = 0; c < last; ++c) appendUtf8(line, cells[start + c].glyph);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string all;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) all += '\n';
    all += lines[i];
  }
  return all;
}

// Searches one row at a time, so text that wraps onto the next row is not found. As rowText trims
// the row, a search text ending in a space matches only when something other than spaces follows
// on that row.
bool TerminalScreen::contains(std::string_view utf8) const {
  for (int row = 1; row <= rows_; ++row) {
    if (rowText(row).find(utf8) != std::string::npos) return true;
  }
  return false;
}

// Compares position by position up to the shorter vector; cells beyond it are not counted. Both
// vectors should come from screens of the same width, or equal indexes mean different places.
long TerminalScreen::changedCells(const std::vector<TermCell>& before, const std::vector<TermCell>& after) {
  long changed = 0;
  for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
    if (!(lookOf(before[i]) == lookOf(after[i]))) ++changed;
  }
  return changed;
}

TermCell TerminalScreen::blank() const {
  // Erasing fills with the current background (xterm's bce).
  TermCell c;
  // Only the background is taken from the pen, so an erased cell carries neither the pen's
  // underline nor its reverse video.
  c.background = pen_.background;
  return c;
}

// The parser's state lives in members, not in locals, so a character or sequence may be split
// between two calls and finishes in the later one. The counts returned cover this call alone, and
// a split sequence is counted in the call that brings its last byte.
OutputKinds TerminalScreen::feed(std::string_view bytes) {
  OutputKinds kinds;
  for (const char signedByte : bytes) {
    const auto byte = static_cast<unsigned char>(signedByte);
    switch (state_) {
      case State::Ground:
        if (utf8Left_ > 0) {
          // Each continuation byte adds six bits, and the glyph is printed when the last expected
          // one arrives: E2 94 80 gives 2, then 0x94, then 0x2500.
          if ((byte & 0xC0) == 0x80) {
            utf8Glyph_ = (utf8Glyph_ << 6) | (byte & 0x3F);
            if (--utf8Left_ == 0) print(utf8Glyph_, kinds);
            continue;
          }
          // The character was cut short: one replacement glyph stands for it, and the current byte
          // is then handled afresh below, so an escape or a letter that interrupts it is not lost.
          utf8Left_ = 0;
          print(U'\uFFFD', kinds);
        }
        if (byte == kEsc) {
          state_ = State::Escape;
        } else if (byte < 0x20 || byte == 0x7F) {
          control(byte, kinds);
        } else if (byte < 0x80) {
          print(byte, kinds);
        } else if ((byte & 0xE0) == 0xC0) {
          utf8Glyph_ = byte & 0x1F;
          utf8Left_ = 1;
        } else if ((byte & 0xF0) == 0xE0) {
          utf8Glyph_ = byte & 0x0F;
          utf8Left_ = 2;
        } else if ((byte & 0xF8) == 0xF0) {
          utf8Glyph_ = byte & 0x07;
          utf8Left_ = 3;
        } else {
          print(U'\uFFFD', kinds);
        }
        break;
      case State::Escape:
        // Whatever an earlier sequence collected is cleared here, at the first byte after ESC,
        // because csi, setMode and endString read these members without clearing them.
        sequence_.clear();
        parameters_.clear();
        private_ = 0;
        intermediate_ = 0;
        if (byte == '[') {
          state_ = State::Csi;
        } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
          // The introducer is kept as the first character, so endString can tell a command from a
          // device control string and never sees an empty sequence_.
          sequence_ += static_cast<char>(byte);
          state_ = State::String;
        } else if (byte == '(' || byte == ')' || byte == '*' || byte == '+') {
          intermediate_ = static_cast<char>(byte);
          state_ = State::EscapeCharset;
        } else if (byte == '#' || byte == ' ' || byte == '%') {
          state_ = State::EscapeOther;
        } else {
          state_ = State::Ground;
          escape(byte, kinds);
        }
        break;
      case State::EscapeCharset:
        // Only the set chosen with "(" affects printing; the other three are counted but change
        // nothing. Any choice but "0" turns line drawing off.
        if (intermediate_ == '(') lineDrawing_ = byte == '0';
        ++kinds.modes;
        state_ = State::Ground;
        break;
      case State::EscapeOther:
        ++kinds.modes;
        state_ = State::Ground;
        break;
      case State::Csi:
        if (byte >= 0x40 && byte <= 0x7E) {
          // Split the parameters: "1;2" -> {1, 2}; an empty one is -1.
          std::string number;
          // The added ";" closes the last number. An empty sequence therefore gives one parameter
          // of -1, and "5;" gives {5, -1}.
          for (const char c : sequence_ + ';') {
            if (c == ';' || c == ':') {
              parameters_.push_back(number.empty() ? -1 : std::stoi(number));
              number.clear();
            } else if (c >= '0' && c <= '9') {
              number += c;
            }
          }
          state_ = State::Ground;
          csi(byte, kinds);
        } else if (byte >= 0x3C && byte <= 0x3F && sequence_.empty() && private_ == 0) {
          private_ = static_cast<char>(byte);
        } else if (byte >= 0x20 && byte <= 0x2F) {
          intermediate_ = static_cast<char>(byte);
        } else if (byte == kEsc) {
          state_ = State::Escape;  // a broken sequence: start again
        } else {
          sequence_ += static_cast<char>(byte);
        }
        break;
      case State::String:
        if (byte == 0x07) {
          endString(kinds);
        } else if (byte == kEsc) {
          // ESC may begin the two-byte terminator ESC \, so the decision waits for the next byte;
          // if that is not a backslash, both bytes go into the string.
          state_ = State::StringEscape;
        } else {
          sequence_ += static_cast<char>(byte);
        }
        break;
      case State::StringEscape:
        if (byte == '\\') {
          endString(kinds);
        } else {
          sequence_ += static_cast<char>(kEsc);
          sequence_ += static_cast<char>(byte);
          state_ = State::String;
        }
        break;
    }
  }
  return kinds;
}

// Files a finished string as a query or a mode change without acting on it. "]11;?" starts with
// "]" and ends in "?", so it counts as a query; "]0;title" counts as a mode.
void TerminalScreen::endString(OutputKinds& kinds) {
  state_ = State::Ground;
  // An operating-system command that ends in "?" asks for a value (a colour,
  // the title); a device control string "+q" or "$q" asks for a setting.
  const bool asks = (sequence_[0] == ']' && sequence_.back() == '?') ||
                    (sequence_[0] == 'P' && (sequence_.rfind("P+q", 0) == 0 || sequence_.rfind("P$q", 0) == 0));
  ++(asks ? kinds.queries : kinds.modes);
}

void TerminalScreen::print(char32_t glyph, OutputKinds& kinds) {
  // The table starts at 0x60, so "q" (0x71) takes entry 17, the horizontal line.
  if (lineDrawing_ && glyph >= 0x60 && glyph <= 0x7E) glyph = kLineDrawing[glyph - 0x60];
  // The wrap is put off until another glyph arrives. A glyph in the last column leaves the cursor
  // there with pendingWrap_ set, so a full row alone does not scroll the screen. With autoWrap_
  // off the next glyph overwrites the last column.
  if (pendingWrap_ && autoWrap_) {
    column_ = 1;
    lineFeed();
  }
  pendingWrap_ = false;
  if (insertMode_) {
    // Goes from the right edge leftwards, so each cell is copied before it is overwritten; the
    // other way round, one cell would be repeated across the row.
    for (int c = columns_; c > column_; --c) cell(row_, c) = cell(row_, c - 1);
  }
  TermCell& target = cell(row_, column_);
  // The pen is itself a cell, so this copies colours and attributes together; the glyph must be
  // set afterwards or the copy would replace it.
  target = pen_;
  target.glyph = glyph;
  // Kept after the line-drawing translation. The translated glyphs lie above 0x7E, so a repeat
  // (CSI b) passes them through print unchanged.
  lastPrinted_ = glyph;
  ++kinds.printed;
  if (column_ == columns_) {
    pendingWrap_ = true;
  } else {
    ++column_;
  }
}

void TerminalScreen::control(unsigned char byte, OutputKinds& kinds) {
  switch (byte) {
    case '\r':
      column_ = 1;
      pendingWrap_ = false;
      ++kinds.moves;
      break;
    case '\n':
    case '\v':
    case '\f':
      // The column stays as it is; returning to column 1 takes a separate carriage return.
      lineFeed();
      ++kinds.moves;
      break;
    case '\b':
      if (column_ > 1) --column_;
      pendingWrap_ = false;
      ++kinds.moves;
      break;
    case '\t':
      // Tab stops are fixed at every eighth column: columns 1 to 8 go to 9, and column 9 goes to
      // 17. On 80 columns, a tab from column 73 or later stops at 80.
      column_ = std::min(columns_, (column_ - 1) / 8 * 8 + 9);
      pendingWrap_ = false;
      ++kinds.moves;
      break;
    case 0x0E:  // shift out/in: character sets
    case 0x0F:
      ++kinds.modes;
      break;
    default:  // the bell and the rest
      ++kinds.modes;
      break;
  }
}

void TerminalScreen::escape(unsigned char final, OutputKinds& kinds) {
  switch (final) {
    case '7':
      saved_ = {row_, column_, pen_, lineDrawing_};
      ++kinds.modes;
      break;
    case '8':
      row_ = saved_.row;
      column_ = saved_.column;
      pen_ = saved_.pen;
      lineDrawing_ = saved_.lineDrawing;
      pendingWrap_ = false;
      ++kinds.moves;
      break;
    case 'D':
      lineFeed();
      ++kinds.moves;
      break;
    case 'E':
      column_ = 1;
      lineFeed();
      ++kinds.moves;
      break;
    case 'M':
      reverseIndex();
      ++kinds.moves;
      break;
    // A full reset replaces the whole object with a new one of the same size, so modes, margins,
    // pen and saved cursor go along with the text.
    case 'c':
      *this = TerminalScreen(rows_, columns_);
      ++kinds.erases;
      break;
    default:  // keypad modes, tab stops and the rest
      ++kinds.modes;
      break;
  }
}

// A missing, empty (-1) or zero parameter gives the fallback. So CSI A and CSI 0 A both move one
// row, and CSI H goes to row 1, column 1.
int TerminalScreen::parameter(std::size_t index, int fallback) const {
  if (index >= parameters_.size() || parameters_[index] <= 0) return fallback;
  return parameters_[index];
}

// Clamps to the screen, not to the scroll region, and drops a pending wrap, so the next glyph
// lands exactly where the cursor was put.
void TerminalScreen::moveTo(int row, int column) {
  row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, columns_);
  pendingWrap_ = false;
}

void TerminalScreen::csi(unsigned char final, OutputKinds& kinds) {
  const int n = parameter(0, 1);
  if (private_ == '?' && (final == 'h' || final == 'l')) {
    setMode(final == 'h');
    ++kinds.modes;
    return;
  }
  // Sequences with a private marker or an intermediate byte must be dealt with before the switch,
  // where their final byte would be taken for an ordinary command.
  if (private_ != 0 || intermediate_ != 0) {
    // Device attributes ("\e[>c"), a soft reset ("\e[!p"), cursor styles...
    if (final == 'c' || (final == 'p' && intermediate_ == '$') || (final == 'n' && private_ == '?')) {
      ++kinds.queries;
    } else if (final == 'p' && intermediate_ == '!') {
      pen_ = TermCell{};
      insertMode_ = false;
      autoWrap_ = true;
      cursorVisible_ = true;
      top_ = 1;
      bottom_ = rows_;
      ++kinds.modes;
    } else {
      ++kinds.modes;
    }
    return;
  }
  switch (final) {
    case 'A':
      // The top margin stops the cursor only if it starts at or below it; from above the region it
      // may go up to row 1. With top_ 5, ten rows up from row 7 ends at 5.
      moveTo(std::max(row_ - n, row_ >= top_ ? top_ : 1), column_);
      ++kinds.moves;
      break;
    case 'B':
      // The mirror case: the bottom margin holds the cursor only when it starts at or above it.
      moveTo(std::min(row_ + n, row_ <= bottom_ ? bottom_ : rows_), column_);
      ++kinds.moves;
      break;
    case 'C':
      moveTo(row_, column_ + n);
      ++kinds.moves;
      break;
    case 'D':
      moveTo(row_, column_ - n);
      ++kinds.moves;
      break;
    case 'E':
      moveTo(row_ + n, 1);
      ++kinds.moves;
      break;
    case 'F':
      moveTo(row_ - n, 1);
      ++kinds.moves;
      break;
    case 'G':
    case '`':
      moveTo(row_, n);
      ++kinds.moves;
      break;
    case 'd':
      moveTo(n, column_);
      ++kinds.moves;
      break;
    case 'H':
    case 'f':
      moveTo(parameter(0, 1), parameter(1, 1));
      ++kinds.moves;
      break;
    case 'J': {
      const int mode = parameter(0, 0);
      if (mode == 0) {
        eraseCells(row_, column_, columns_);
        for (int r = row_ + 1; r <= rows_; ++r) eraseCells(r, 1, columns_);
      } else if (mode == 1) {
        for (int r = 1; r < row_; ++r) eraseCells(r, 1, columns_);
        eraseCells(row_, 1, column_);
      } else if (mode == 2) {
        clearGrid();
      }
      pendingWrap_ = false;
      ++kinds.erases;
      break;
    }
    case 'K': {
      const int mode = parameter(0, 0);
      if (mode == 0) eraseCells(row_, column_, columns_);
      if (mode == 1) eraseCells(row_, 1, column_);
      if (mode == 2) eraseCells(row_, 1, columns_);
      pendingWrap_ = false;
      ++kinds.erases;
      break;
    }
    case 'X':
      // Blanks n cells without moving the rest: n = 3 at column 10 clears columns 10 to 12.
      eraseCells(row_, column_, std::min(columns_, column_ + n - 1));
      pendingWrap_ = false;
      ++kinds.erases;
      break;
    case 'P':
      // Closes the gap from left to right, since each source lies to the right of its target. On
      // 80 columns with n = 3 at column 10, column 10 takes column 13 and columns 78 to 80 become
      // blank.
      for (int c = column_; c <= columns_; ++c) cell(row_, c) = c + n <= columns_ ? cell(row_, c + n) : blank();
      pendingWrap_ = false;
      ++kinds.erases;
      break;
    case '@':
      // Opens a gap from right to left, since each source lies to the left of its target. With n =
      // 3 at column 10, column 13 takes column 10 and columns 10 to 12 become blank.
      for (int c = columns_; c >= column_; --c) cell(row_, c) = c - n >= column_ ? cell(row_, c - n) : blank();
      pendingWrap_ = false;
      ++kinds.erases;
      break;
    case 'L':
      // Inserting lines is a scroll of the part from the cursor's row to the bottom margin. With
      // the cursor outside the region no line moves, though the column still returns to 1.
      if (row_ >= top_ && row_ <= bottom_) scrollDown(row_, bottom_, n);
      column_ = 1;
      pendingWrap_ = false;
      ++kinds.erases;
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) scrollUp(row_, bottom_, n);
      column_ = 1;
      pendingWrap_ = false;
      ++kinds.erases;
      break;
    case 'S':
      scrollUp(top_, bottom_, n);
      ++kinds.erases;
      break;
    case 'T':
      scrollDown(top_, bottom_, n);
      ++kinds.erases;
      break;
    case 'r':
      top_ = std::clamp(parameter(0, 1), 1, rows_);
      bottom_ = std::clamp(parameter(1, rows_), 1, rows_);
      // A region needs at least two rows; anything else falls back to the whole screen. On 25
      // rows, "10;5" gives 1 to 25.
      if (top_ >= bottom_) {
        top_ = 1;
        bottom_ = rows_;
      }
      moveTo(1, 1);
      ++kinds.modes;
      break;
    case 'b':
      // Each repeat goes through print, so it wraps, scrolls and counts as a printed glyph like
      // any other.
      for (int i = 0; i < n; ++i) print(lastPrinted_, kinds);
      break;
    case 'm':
      selectGraphics();
      ++kinds.attributes;
      break;
    case 'h':
    case 'l':
      if (parameter(0, 0) == 4) insertMode_ = final == 'h';
      ++kinds.modes;
      break;
    case 's':
      saved_ = {row_, column_, pen_, lineDrawing_};
      ++kinds.modes;
      break;
    case 'u':
      row_ = saved_.row;
      column_ = saved_.column;
      pendingWrap_ = false;
      ++kinds.moves;
      break;
    case 'n':
    case 'c':
      ++kinds.queries;
      break;
    case 't': {
      // Window operations 11 to 21 report; the rest act or are ignored.
      const int op = parameter(0, 0);
      ++((op >= 11 && op <= 21) ? kinds.queries : kinds.modes);
      break;
    }
    default:
      ++kinds.modes;
      break;
  }
}

// One sequence may name several modes, as in CSI ? 7 ; 25 h, and each is set in turn; modes not
// listed here are ignored.
void TerminalScreen::setMode(bool on) {
  for (const int mode : parameters_) {
    switch (mode) {
      case 7:
        autoWrap_ = on;
        break;
      case 25:
        cursorVisible_ = on;
        break;
      case 47:
      case 1047:
      case 1049:
        // Asking for the screen already in use does nothing, so a second 1049 neither clears the
        // alternate screen nor overwrites the saved cursor.
        if (on == alternate_) break;
        // The cursor must be saved before the switch, so that leaving with 1049 can put it back;
        // 47 and 1047 change the grid without saving or restoring it.
        if (mode == 1049 && on) saved_ = {row_, column_, pen_, lineDrawing_};
        alternate_ = on;
        if (on) clearGrid();
        if (mode == 1049 && !on) {
          row_ = saved_.row;
          column_ = saved_.column;
          pen_ = saved_.pen;
          pendingWrap_ = false;
        }
        break;
      default:
        break;
    }
  }
}

// Applies the parameters from left to right to the pen, so "0;1;31" first resets, then sets bold
// and foreground 1. Cells already printed keep their look.
void TerminalScreen::selectGraphics() {
  if (parameters_.empty()) parameters_.push_back(0);
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    // An empty parameter counts as 0, which makes CSI m a full reset of the pen.
    const int p = parameters_[i] < 0 ? 0 : parameters_[i];
    if (p == 0) {
      pen_ = TermCell{};
    } else if (p == 1) {
      pen_.attributes |= kBold;
    } else if (p == 2) {
      pen_.attributes |= kDim;
    } else if (p == 3) {
      pen_.attributes |= kItalic;
    } else if (p == 4) {
      pen_.attributes |= kUnderline;
    } else if (p == 5) {
      pen_.attributes |= kBlink;
    } else if (p == 7) {
      pen_.attributes |= kReverse;
    } else if (p == 8) {
      pen_.attributes |= kInvisible;
    } else if (p == 22) {
      // Bold and dim have no separate off codes here: 22 clears both.
      pen_.attributes &= static_cast<std::uint8_t>(~(kBold | kDim));
    } else if (p == 23) {
      pen_.attributes &= static_cast<std::uint8_t>(~kItalic);
    } else if (p == 24) {
      pen_.attributes &= static_cast<std::uint8_t>(~kUnderline);
    } else if (p == 25) {
      pen_.attributes &= static_cast<std::uint8_t>(~kBlink);
    } else if (p == 27) {
      pen_.attributes &= static_cast<std::uint8_t>(~kReverse);
    } else if (p == 28) {
      pen_.attributes &= static_cast<std::uint8_t>(~kInvisible);
    } else if (p >= 30 && p <= 37) {
      pen_.foreground = static_cast<short>(p - 30);
    } else if (p == 39) {
      pen_.foreground = -1;
    } else if (p >= 40 && p <= 47) {
      pen_.background = static_cast<short>(p - 40);
    } else if (p == 49) {
      pen_.background = -1;
    } else if (p >= 90 && p <= 97) {
      // The bright colours follow the first eight in the same numbering: 91 becomes 9.
      pen_.foreground = static_cast<short>(p - 90 + 8);
    } else if (p >= 100 && p <= 107) {
      pen_.background = static_cast<short>(p - 100 + 8);
    } else if ((p == 38 || p == 48) && i + 1 < parameters_.size()) {
      short colour = -1;
      if (parameters_[i + 1] == 5 && i + 2 < parameters_.size()) {
        colour = static_cast<short>(parameters_[i + 2]);
        // The index must be skipped, or the 5 and the 1 of "38;5;1" would next be read as blink
        // and bold.
        i += 2;
      } else if (parameters_[i + 1] == 2 && i + 4 < parameters_.size()) {
        // The three components become one number above the 256 palette entries: 10, 20, 30 gives
        // 256 + 60 = 316. It serves for comparing cells and cannot be turned back into the
        // components.
        colour = static_cast<short>(256 + (parameters_[i + 2] + parameters_[i + 3] + parameters_[i + 4]) % 1000);
        i += 4;
      }
      (p == 38 ? pen_.foreground : pen_.background) = colour;
    }
  }
}

void TerminalScreen::lineFeed() {
  pendingWrap_ = false;
  // Only on the bottom margin does the region scroll, leaving the cursor on its row. Below the
  // region the cursor moves down, and on the screen's last row it stays.
  if (row_ == bottom_) {
    scrollUp(top_, bottom_, 1);
  } else if (row_ < rows_) {
    ++row_;
  }
}

void TerminalScreen::reverseIndex() {
  pendingWrap_ = false;
  if (row_ == top_) {
    scrollDown(top_, bottom_, 1);
  } else if (row_ > 1) {
    --row_;
  }
}

// Works from the top down because each row takes one further down that must still be unchanged. A
// count as large as the region or larger blanks all of it.
void TerminalScreen::scrollUp(int top, int bottom, int count) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = 1; c <= columns_; ++c) cell(r, c) = r + count <= bottom ? cell(r + count, c) : blank();
  }
}

// Works from the bottom up for the same reason reversed: each row takes one further up. With rows
// 5 to 10 and a count of 2, row 10 takes row 8 and rows 5 and 6 become blank.
void TerminalScreen::scrollDown(int top, int bottom, int count) {
  for (int r = bottom; r >= top; --r) {
    for (int c = 1; c <= columns_; ++c) cell(r, c) = r - count >= top ? cell(r - count, c) : blank();
  }
}

// Both ends are included, and nothing happens when from is beyond to.
void TerminalScreen::eraseCells(int row, int from, int to) {
  for (int c = from; c <= to; ++c) cell(row, c) = blank();
}

void TerminalScreen::clearGrid() {
  for (TermCell& c : grid()) c = blank();
}

}  // namespace bench
