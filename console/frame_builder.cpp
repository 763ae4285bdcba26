/*
 * Turns a screen into the bytes that bring the terminal from what it shows to what is wanted,
 * choosing the shorter of several ways at each step. frame converts each cell to a Look, and
 * drawRow compares it with shown_ and prints or erases the differences through moveTo and setPen.
 * The records of shown cells, cursor and pen must change together with every byte added to out_,
 * since later choices rest on them. When the shown cells are not known, frame clears the screen
 * first.
 */
#include "console/frame_builder.h"

#include <algorithm>
#include <optional>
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

// An equal length keeps the earlier candidate, and an absent candidate changes nothing.
void keepShorter(std::optional<std::string>& best, std::optional<std::string> candidate) {
  if (candidate && (!best || candidate->size() < best->size())) best = std::move(candidate);
}

}  // namespace

// colours_ is computed from controls_, so controls_ must be declared ahead of it in the class.
// Colour is used only when both the foreground and the background control exist.
FrameBuilder::FrameBuilder(TerminalControls controls, TerminalTraits traits)
    : controls_(std::move(controls)),
      traits_(traits),
      colours_(traits.depth != ColourDepth::None && controls_.foreground && controls_.background) {}

// Makes the next frame begin with clearAll instead of comparing against the recorded cells.
void FrameBuilder::forget() {
  known_ = false;
  cursor_.known = false;
}

// Drops what cannot be seen, so that cells that look alike compare equal and cause no output: two
// blanks on one background are the same Look whatever their foreground or boldness.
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

// Tells whether the pen as it stands would draw this look. For a blank, boldness and foreground
// are ignored, which spares attribute changes between words.
bool FrameBuilder::penDraws(const Look& look) const {
  const bool blank = look.glyph == U' ' && !look.reverse;
  if (!pen_.known || pen_.reverse != look.reverse) return false;
  if (!blank && pen_.bold != look.bold) return false;
  if (!colours_) return true;
  return pen_.background == look.background && (blank || pen_.foreground == look.foreground);
}

// An erase leaves plain blanks, so a reversed blank has to be printed. With colours in use, the
// terminal must also fill erased cells with the current background.
bool FrameBuilder::canErase(const Look& look) const {
  return look.glyph == U' ' && !look.reverse && (!colours_ || controls_.erasesWithBackground);
}

void FrameBuilder::setPen(const Look& look) {
  if (penDraws(look)) return;
  const bool blank = look.glyph == U' ' && !look.reverse;
  // Reverse and bold are switched off only by the full reset, which also loses the colours; the
  // pen record therefore returns to -1 and the steps below send the needed colours again. Bold may
  // stay on for a blank.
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
    out_ += controls_.foreground(look.foreground);
    pen_.foreground = look.foreground;
  }
  if (pen_.background != look.background) {
    out_ += controls_.background(look.background);
    pen_.background = look.background;
  }
}

void FrameBuilder::clearAll() {
  // A blank of the model's own blank cell, which most of a screen is.
  const Look blank = lookOf(Cell{});
  // The pen comes before the erase, because the cleared cells may take its background.
  setPen(blank);
  // If an erase cannot produce the wanted blank, a default Look is recorded instead, so that
  // drawRow compares against that and not against a background the terminal may not show.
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

// An empty string means no move is needed, while nothing means the row cannot be reached by these
// steps.
std::optional<std::string> FrameBuilder::rowMove(int fromRow, int toRow) const {
  if (fromRow == toRow) return std::string();
  const int steps = toRow > fromRow ? toRow - fromRow : fromRow - toRow;
  const std::string& step = toRow > fromRow ? controls_.cursorDown1 : controls_.cursorUp1;
  if (step.empty() || steps > kMostSteps) return std::nullopt;
  return repeated(step, steps);
}

// Finds the shortest move within a row that the cursor is already on; moveTo therefore puts the
// row move first. The result is nothing when no control or rewriting reaches the column.
std::optional<std::string> FrameBuilder::columnMove(int row, int fromColumn, int toColumn) const {
  if (fromColumn == toColumn) return std::string();
  std::optional<std::string> best;
  if (controls_.columnAddress) keepShorter(best, controls_.columnAddress(toColumn - 1));
  if (toColumn > fromColumn) {
    const int steps = toColumn - fromColumn;
    if (steps == 1 && !controls_.cursorRight1.empty()) keepShorter(best, controls_.cursorRight1);
    if (controls_.cursorRight) keepShorter(best, controls_.cursorRight(steps));
    if (steps <= kMostRewritten) {
      // Printing again what the cells already show, when the pen draws it.
      std::string again;
      bool possible = true;
      for (int column = fromColumn; column < toColumn && possible; ++column) {
        const Look& look = shown_[static_cast<std::size_t>((row - 1) * kColumns + column - 1)];
        // The move sends no attributes, so rewriting works only if the present pen draws each cell
        // passed over.
        possible = look.glyph != 0 && penDraws(look);
        if (possible) again += cp437::utf8(look.glyph);
      }
      if (possible) keepShorter(best, again);
    }
  } else {
    const int steps = fromColumn - toColumn;
    if (!controls_.cursorLeft1.empty() && steps <= kMostSteps) keepShorter(best, repeated(controls_.cursorLeft1, steps));
  }
  return best;
}

void FrameBuilder::moveTo(int row, int column) {
  if (cursor_.known && cursor_.row == row && cursor_.column == column) return;
  // The absolute address takes zero-based values and needs no known position, so there is at least
  // one candidate when best is read below.
  std::optional<std::string> best = controls_.cursorAddress(row - 1, column - 1);
  if (row == 1 && column == 1 && !controls_.home.empty()) keepShorter(best, controls_.home);
  if (cursor_.known) {
    if (const auto vertical = rowMove(cursor_.row, row)) {
      if (const auto horizontal = columnMove(row, cursor_.column, column)) keepShorter(best, *vertical + *horizontal);
      if (!controls_.carriageReturn.empty()) {
        if (const auto horizontal = columnMove(row, 1, column)) {
          // Going through column 1 can be shorter: from row 5, column 40 to row 6, column 1 it
          // takes one step down and a carriage return, with no column move left.
          keepShorter(best, *vertical + controls_.carriageReturn + *horizontal);
        }
      }
    }
  }
  out_ += *best;
  cursor_ = Position{row, column, true};
}

// Draws count equal cells in one row, starting at column, and records them as shown. The caller
// keeps the run inside the row.
void FrameBuilder::print(int row, int column, const Look& look, int count) {
  // On a terminal that wraps at once, the last cell of the screen would scroll it.
  const bool scrolls = controls_.wrapsAtMargin && !controls_.delaysWrap && row == kRows && column + count - 1 == kColumns;
  // The scrolling cell is held back: a run of 3 that ends in the last cell prints 2 here and the
  // third below, with automatic margins off.
  const int plain = scrolls ? count - 1 : count;
  const std::string glyph = cp437::utf8(look.glyph);
  if (plain > 0) {
    moveTo(row, column);
    setPen(look);
    std::string once;
    if (plain >= 2 && look.glyph < 0x80 && controls_.repeat) once = controls_.repeat(static_cast<char>(look.glyph), plain);
    // The repeat control is used only when it is shorter: one of 4 bytes replaces 5 equal ASCII
    // characters, but not 4.
    if (!once.empty() && once.size() < glyph.size() * static_cast<std::size_t>(plain)) {
      out_ += once;
    } else {
      out_ += repeated(glyph, plain);
    }
    for (int k = 0; k < plain; ++k) shown(row, column + k) = look;
    cursor_.column = column + plain;
    // Forgetting the position makes the next moveTo use an absolute address, or home for the first
    // cell.
    if (cursor_.column > kColumns) cursor_.known = false;  // at the margin, or wrapped
  }
  if (scrolls) {
    if (!controls_.autoMarginsOff.empty() && !controls_.autoMarginsOn.empty()) {
      moveTo(kRows, kColumns);
      setPen(look);
      out_ += controls_.autoMarginsOff + glyph + controls_.autoMarginsOn;
      cursor_.known = false;
    }
    // Recorded even when it was not drawn, so that later frames do not try the same cell again.
    shown(kRows, kColumns) = look;  // else left as it is: it cannot be drawn
  }
}

// Brings one row to the wanted looks from left to right, skipping cells that already match. Each
// pass either erases the rest of the row or prints one run.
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
      // Changed cells with gaps between them would need several prints or moves, so they are
      // erased at once. In one stretch the lengths decide: with a control of 3 bytes, 3 changed
      // blanks are printed and 4 are erased.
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
    // The run may pass over unchanged cells but ends at a changed one, so no trailing cells are
    // printed needlessly.
    int last = column;
    for (int k = column + 1; k <= kColumns && want(k) == look; ++k) {
      if (shown(row, k) != want(k)) {
        last = k;
      } else if (!repeats) {
        break;
      }
    }
    print(row, column, look, last - column + 1);
    column = last + 1;
  }
}

std::string FrameBuilder::frame(const Screen& screen, CursorState cursor) {
  out_.clear();
  if (!known_) clearAll();
  std::array<Look, kColumns> wanted;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      wanted[static_cast<std::size_t>(column - 1)] = lookOf(screen.at(row, column));
    }
    drawRow(row, wanted);
  }
  // A hidden cursor stays where the drawing left it.
  const bool hides = !controls_.hideCursor.empty();
  // The cursor is placed after all drawing, since drawing moves it. A terminal that cannot hide it
  // gets it at the requested place even when it should be hidden.
  if (cursor.visible || !hides) moveTo(std::clamp(cursor.row, 1, kRows), std::clamp(cursor.column, 1, kColumns));
  if (cursor.visible && cursorVisible_ != 1) {
    out_ += controls_.showCursor;
    cursorVisible_ = 1;
  } else if (!cursor.visible && hides && cursorVisible_ != 0) {
    out_ += controls_.hideCursor;
    cursorVisible_ = 0;
  }
  // Hands over the bytes and leaves out_ empty. If neither the screen nor the cursor changed since
  // the last frame, the result is empty.
  return std::exchange(out_, std::string());
}

// Shows plain lines outside the cell model, each from the first column of its own row. The lines
// go out exactly as given, without being measured or wrapped.
std::string FrameBuilder::textFrame(const std::vector<std::string>& lines) {
  out_.clear();
  out_ += controls_.resetAttributes;
  pen_ = Pen{-1, -1, false, false, true};
  out_ += controls_.clearScreen;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    out_ += controls_.cursorAddress(static_cast<int>(index), 0);
    out_ += lines[index];
  }
  if (cursorVisible_ != 0 && !controls_.hideCursor.empty()) {
    out_ += controls_.hideCursor;
    cursorVisible_ = 0;
  }
  // The lines are not recorded in shown_, so the next frame has to start from a cleared screen.
  forget();
  return std::exchange(out_, std::string());
}

}  // namespace console
