#include "console/terminal/frame_builder.h"

#include <algorithm>
#include <utility>

namespace console {

namespace {

// Moves by repeating a one-step control are taken only for a few steps.
constexpr int kMostSteps = 4;
// Cells already shown are printed again to move right only over a few.
constexpr int kMostRewritten = 8;

std::string repeated(const std::string& step, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += step;
  return bytes;
}

std::size_t utf8Length(char32_t glyph) { return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : glyph < 0x10000 ? 3 : 4; }

void appendUtf8(std::string& out, char32_t glyph) {
  if (glyph < 0x80) {
    out += static_cast<char>(glyph);
    return;
  }
  out += cp437::utf8(glyph);
}

}  // namespace

FrameBuilder::FrameBuilder(TerminalControls controls, TerminalTraits traits)
    : controls_(std::move(controls)),
      traits_(traits),
      colours_(traits.depth != ColourDepth::None && controls_.foreground && controls_.background) {}

void FrameBuilder::forget() {
  known_ = false;
  cursor_.known = false;
  pen_.known = false;
  cursorVisible_ = -1;
}

FrameBuilder::Look FrameBuilder::lookOf(const Cell& cell) const {
  const TerminalCell terminal = terminalCell(cell, traits_);
  Look look{terminal.glyph, terminal.foreground, terminal.background, terminal.bold, terminal.reverse};
  if (!colours_) look.foreground = look.background = -1;
  if (look.glyph == U' ' && !look.reverse) {  // neither shows on a blank
    look.foreground = -1;
    look.bold = false;
  }
  return look;
}

bool FrameBuilder::penDraws(const Look& look) const {
  const bool blank = look.glyph == U' ' && !look.reverse;
  if (!pen_.known || pen_.reverse != look.reverse) return false;
  if (!blank && pen_.bold != look.bold) return false;
  if (!colours_) return true;
  return pen_.background == look.background && (blank || pen_.foreground == look.foreground);
}

bool FrameBuilder::canErase(const Look& look) const {
  return look.glyph == U' ' && !look.reverse && (!colours_ || controls_.erasesWithBackground);
}

void FrameBuilder::setPen(const Look& look) {
  if (penDraws(look)) return;
  const bool blank = look.glyph == U' ' && !look.reverse;
  if (!pen_.known || (pen_.reverse && !look.reverse) || (pen_.bold && !look.bold && !blank)) {
    out_ += controls_.resetAttributes;
    pen_ = Pen{-1, -1, false, false, true};
  }
  if (look.bold && !pen_.bold) {
    out_ += controls_.bold;
    pen_.bold = true;
  }
  if (look.reverse && !pen_.reverse) {
    out_ += controls_.reverse;
    pen_.reverse = true;
  }
  if (!colours_) return;
  if (!blank && pen_.foreground != look.foreground) {
    out_ += colour(true, look.foreground);
    pen_.foreground = look.foreground;
  }
  if (pen_.background != look.background) {
    out_ += colour(false, look.background);
    pen_.background = look.background;
  }
}

void FrameBuilder::clearAll() {
  // A blank of the model's own blank cell, which most of a screen is.
  const Look blank = lookOf(Cell{});
  setPen(blank);
  const Look erased = canErase(blank) ? blank : Look{};
  if (controls_.clearScreen.empty()) {
    shown_.fill(Look{});
    cursor_.known = false;
  } else {
    out_ += controls_.clearScreen;
    shown_.fill(erased);
    cursor_ = Position{1, 1, true};
  }
  known_ = true;
}

const std::string& FrameBuilder::cursorAddress(int row, int column) {
  std::string& cached = addresses_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
  if (cached.empty()) cached = controls_.cursorAddress(row - 1, column - 1);
  return cached;
}

const std::string& FrameBuilder::columnAddress(int column) {
  std::string& cached = columnAddresses_[static_cast<std::size_t>(column - 1)];
  if (cached.empty()) cached = controls_.columnAddress(column - 1);
  return cached;
}

const std::string& FrameBuilder::cursorRight(int count) {
  std::string& cached = rightMoves_[static_cast<std::size_t>(count - 1)];
  if (cached.empty()) cached = controls_.cursorRight(count);
  return cached;
}

const std::string& FrameBuilder::colour(bool foreground, int number) {
  std::string& cached = colourControls_[static_cast<std::size_t>((foreground ? 0 : 16) + (number & 15))];
  if (cached.empty()) cached = foreground ? controls_.foreground(number) : controls_.background(number);
  return cached;
}

std::size_t FrameBuilder::rowMoveCost(int fromRow, int toRow) const {
  if (fromRow == toRow) return 0;
  const int steps = toRow > fromRow ? toRow - fromRow : fromRow - toRow;
  const std::string& step = toRow > fromRow ? controls_.cursorDown1 : controls_.cursorUp1;
  if (step.empty() || steps > kMostSteps) return kImpossible;
  return step.size() * static_cast<std::size_t>(steps);
}

std::size_t FrameBuilder::columnMoveCost(int row, int fromColumn, int toColumn, Across& how) {
  how = Across::None;
  if (fromColumn == toColumn) return 0;
  std::size_t best = kImpossible;
  const auto consider = [&best, &how](std::size_t cost, Across way) {
    if (cost < best) best = cost, how = way;
  };
  if (controls_.columnAddress) consider(columnAddress(toColumn).size(), Across::Address);
  if (toColumn > fromColumn) {
    const int steps = toColumn - fromColumn;
    if (steps == 1 && !controls_.cursorRight1.empty()) consider(controls_.cursorRight1.size(), Across::Right1);
    if (controls_.cursorRight) consider(cursorRight(steps).size(), Across::Right);
    if (steps <= kMostRewritten) {
      // Printing again what the cells already show, when the pen draws it.
      std::size_t bytes = 0;
      bool possible = true;
      for (int column = fromColumn; column < toColumn && possible; ++column) {
        const Look& look = shown(row, column);
        possible = look.glyph != 0 && penDraws(look);
        bytes += utf8Length(look.glyph);
      }
      if (possible) consider(bytes, Across::Rewrite);
    }
  } else {
    const int steps = fromColumn - toColumn;
    if (!controls_.cursorLeft1.empty() && steps <= kMostSteps) {
      consider(controls_.cursorLeft1.size() * static_cast<std::size_t>(steps), Across::Left1);
    }
  }
  return best;
}

void FrameBuilder::moveAcross(int row, int fromColumn, int toColumn, Across how) {
  switch (how) {
    case Across::None: break;
    case Across::Address: out_ += columnAddress(toColumn); break;
    case Across::Right1: out_ += controls_.cursorRight1; break;
    case Across::Right: out_ += cursorRight(toColumn - fromColumn); break;
    case Across::Rewrite:
      for (int column = fromColumn; column < toColumn; ++column) appendUtf8(out_, shown(row, column).glyph);
      break;
    case Across::Left1: out_ += repeated(controls_.cursorLeft1, fromColumn - toColumn); break;
  }
}

void FrameBuilder::moveTo(int row, int column) {
  if (cursor_.known && cursor_.row == row && cursor_.column == column) return;
  enum class Way { Address, Home, Direct, ViaReturn } way = Way::Address;
  std::size_t best = cursorAddress(row, column).size();
  Across across = Across::None;
  if (row == 1 && column == 1 && !controls_.home.empty() && controls_.home.size() < best) {
    best = controls_.home.size();
    way = Way::Home;
  }
  if (cursor_.known) {
    if (const std::size_t vertical = rowMoveCost(cursor_.row, row); vertical != kImpossible) {
      Across how = Across::None;
      if (const std::size_t cost = columnMoveCost(row, cursor_.column, column, how); cost != kImpossible && vertical + cost < best) {
        best = vertical + cost, way = Way::Direct, across = how;
      }
      if (!controls_.carriageReturn.empty()) {
        const std::size_t cost = columnMoveCost(row, 1, column, how);
        if (cost != kImpossible && vertical + controls_.carriageReturn.size() + cost < best) {
          best = vertical + controls_.carriageReturn.size() + cost, way = Way::ViaReturn, across = how;
        }
      }
    }
  }
  switch (way) {
    case Way::Address: out_ += cursorAddress(row, column); break;
    case Way::Home: out_ += controls_.home; break;
    case Way::Direct:
    case Way::ViaReturn: {
      const int steps = row > cursor_.row ? row - cursor_.row : cursor_.row - row;
      out_ += repeated(row > cursor_.row ? controls_.cursorDown1 : controls_.cursorUp1, steps);
      if (way == Way::ViaReturn) out_ += controls_.carriageReturn;
      moveAcross(row, way == Way::ViaReturn ? 1 : cursor_.column, column, across);
      break;
    }
  }
  cursor_ = Position{row, column, true};
}

void FrameBuilder::print(int row, int column, const Look& look, int count, bool lastColumnNext) {
  // On a terminal that wraps at once, the last cell of the screen would scroll it.
  const bool scrolls = controls_.wrapsAtMargin && !controls_.delaysWrap && row == kRows && column + count - 1 == kColumns;
  const int plain = scrolls ? count - 1 : count;
  if (plain > 0) {
    // Printed at a pending wrap, the glyph would go to the next row: the
    // cursor is placed again first, which ends the wrap.
    if (cursor_.wrapPending && cursor_.row == row && cursor_.column == column) cursor_.known = false;
    moveTo(row, column);
    setPen(look);
    const std::size_t length = utf8Length(look.glyph);
    // A repeat that ends one cell before the last column leaves libvterm's
    // pending wrap: when the last column is drawn next, the repeat stops a
    // cell earlier and that cell is printed.
    const bool endsBeforeLast = column + plain == kColumns;
    const int repeats = endsBeforeLast && (scrolls || lastColumnNext) ? plain - 1 : plain;
    // A repeat control takes at least a few bytes more than the glyph.
    bool repeatedOnce = false;
    if (length == 1 && repeats > 4 && controls_.repeat) {
      const std::string once = controls_.repeat(static_cast<char>(look.glyph), repeats);
      repeatedOnce = !once.empty() && once.size() < static_cast<std::size_t>(repeats);
      if (repeatedOnce) out_ += once;
    }
    for (int k = repeatedOnce ? repeats : 0; k < plain; ++k) appendUtf8(out_, look.glyph);
    for (int k = 0; k < plain; ++k) shown(row, column + k) = look;
    cursor_.column = column + plain;
    cursor_.wrapPending = repeatedOnce && repeats == plain && endsBeforeLast;
    if (cursor_.column > kColumns) cursor_.known = false;  // at the margin, or wrapped
  }
  if (scrolls) {
    if (!controls_.autoMarginsOff.empty() && !controls_.autoMarginsOn.empty()) {
      moveTo(kRows, kColumns);
      setPen(look);
      out_ += controls_.autoMarginsOff;
      appendUtf8(out_, look.glyph);
      out_ += controls_.autoMarginsOn;
      cursor_.known = false;
    }
    shown(kRows, kColumns) = look;  // else left as it is: it cannot be drawn
  }
}

void FrameBuilder::drawRow(int row, const std::array<Look, kColumns>& wanted) {
  const auto want = [&wanted](int column) -> const Look& { return wanted[static_cast<std::size_t>(column - 1)]; };
  int column = 1;
  while (column <= kColumns) {
    if (shown(row, column) == want(column)) {
      ++column;
      continue;
    }
    const Look& look = want(column);
    // Blanks to the end of the row: one erase, when it beats printing them.
    if (canErase(look) && !controls_.clearToLineEnd.empty()) {
      bool restSame = true;
      int changed = 0;
      int firstChanged = 0;
      int lastChanged = 0;
      for (int k = column; k <= kColumns && restSame; ++k) {
        restSame = want(k) == look;
        if (shown(row, k) != want(k)) {
          ++changed;
          if (firstChanged == 0) firstChanged = k;
          lastChanged = k;
        }
      }
      const bool oneStretch = lastChanged - firstChanged + 1 == changed;
      if (restSame && (!oneStretch || changed > static_cast<int>(controls_.clearToLineEnd.size()))) {
        moveTo(row, column);
        setPen(look);
        out_ += controls_.clearToLineEnd;
        for (int k = column; k <= kColumns; ++k) shown(row, k) = look;
        return;
      }
    }
    // A run of cells that look the same: changed ones, and with a repeat
    // control also unchanged ones up to the last changed one.
    const bool repeats = look.glyph < 0x80 && static_cast<bool>(controls_.repeat);
    int last = column;
    for (int k = column + 1; k <= kColumns && want(k) == look; ++k) {
      if (shown(row, k) != want(k)) {
        last = k;
      } else if (!repeats) {
        break;
      }
    }
    print(row, column, look, last - column + 1, last == kColumns - 1 && shown(row, kColumns) != want(kColumns));
    column = last + 1;
  }
}

std::string FrameBuilder::frame(const Screen& screen, CursorState cursor) {
  out_.clear();
  const bool redraw = !known_;
  if (redraw) clearAll();
  std::array<Look, kColumns> wanted;
  for (int row = 1; row <= kRows; ++row) {
    // After each frame the terminal shows the last screen: rows the game did
    // not change need no look.
    if (!redraw && screen.sameRow(last_, row)) continue;
    for (int column = 1; column <= kColumns; ++column) {
      wanted[static_cast<std::size_t>(column - 1)] = lookOf(screen.at(row, column));
    }
    drawRow(row, wanted);
  }
  last_ = screen;
  // A hidden cursor stays where the drawing left it.
  const bool hides = !controls_.hideCursor.empty();
  if (cursor.visible || !hides) moveTo(std::clamp(cursor.row, 1, kRows), std::clamp(cursor.column, 1, kColumns));
  if (cursor.visible && cursorVisible_ != 1) {
    out_ += controls_.showCursor;
    cursorVisible_ = 1;
  } else if (!cursor.visible && hides && cursorVisible_ != 0) {
    out_ += controls_.hideCursor;
    cursorVisible_ = 0;
  }
  return out_;  // a copy: out_ keeps its room for the next frame
}

std::string FrameBuilder::textFrame(const std::vector<std::string>& lines) {
  out_.clear();
  out_ += controls_.resetAttributes;
  pen_ = Pen{-1, -1, false, false, true};
  out_ += controls_.clearScreen;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    // A window taller than the game's screen has rows the cache of
    // addresses does not hold.
    const int row = static_cast<int>(index) + 1;
    out_ += row <= kRows ? cursorAddress(row, 1) : controls_.cursorAddress(row - 1, 0);
    out_ += lines[index];
  }
  if (cursorVisible_ != 0 && !controls_.hideCursor.empty()) {
    out_ += controls_.hideCursor;
    cursorVisible_ = 0;
  }
  known_ = false;  // the next frame draws everything
  cursor_.known = false;
  return std::exchange(out_, std::string());
}

}  // namespace console
