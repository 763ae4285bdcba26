// The frame builder against a small terminal of the test's own: each frame
// it builds is played on that terminal, which must then show the wanted
// screen, cell by cell, whatever came before.
#include "console/frame_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/size_message.h"

namespace console {
namespace {

using cp437::GlyphSet;

// ANSI-like controls, all optional ones present.
TerminalControls fullControls() {
  TerminalControls c;
  // The builder counts rows and columns from 0 and the terminal from 1, so cursorAddress(11, 29)
  // gives ESC[12;30H.
  c.cursorAddress = [](int row, int column) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H"; };
  c.columnAddress = [](int column) { return "\x1b[" + std::to_string(column + 1) + "G"; };
  c.cursorRight = [](int count) { return "\x1b[" + std::to_string(count) + "C"; };
  // The count includes the glyph sent in front, so repeat('-', 5) is one '-' followed by ESC[4b,
  // four more copies.
  c.repeat = [](char glyph, int count) { return std::string(1, glyph) + "\x1b[" + std::to_string(count - 1) + "b"; };
  c.foreground = [](int colour) { return "\x1b[38;5;" + std::to_string(colour) + "m"; };
  c.background = [](int colour) { return "\x1b[48;5;" + std::to_string(colour) + "m"; };
  c.home = "\x1b[H";
  c.cursorRight1 = "\x1b[C";
  c.cursorLeft1 = "\b";
  c.cursorUp1 = "\x1b[A";
  c.cursorDown1 = "\n";
  c.carriageReturn = "\r";
  // Homing is part of this control: in SmallTerminal ESC[2J alone erases but leaves the cursor
  // where it was.
  c.clearScreen = "\x1b[H\x1b[2J";
  c.clearToLineEnd = "\x1b[K";
  c.resetAttributes = "\x1b[0m";
  c.bold = "\x1b[1m";
  c.reverse = "\x1b[7m";
  c.hideCursor = "\x1b[?25l";
  c.showCursor = "\x1b[?25h";
  c.autoMarginsOff = "\x1b[?7l";
  c.autoMarginsOn = "\x1b[?7h";
  c.bell = "\x07";
  // Matches SmallTerminal::erased(), which fills cleared cells with the pen's background. The two
  // wrap flags below likewise describe how put() behaves at the last column.
  c.erasesWithBackground = true;
  c.wrapsAtMargin = true;
  c.delaysWrap = true;
  return c;
}

// Only what every terminal the game draws on has.
TerminalControls fewControls(bool autoMargins) {
  TerminalControls c = fullControls();
  // A null function or an empty string marks a control the terminal lacks. cursorAddress stays, so
  // the cursor can still be placed anywhere.
  c.columnAddress = nullptr;
  c.cursorRight = nullptr;
  c.repeat = nullptr;
  c.home.clear();
  c.cursorRight1.clear();
  c.cursorLeft1.clear();
  c.cursorUp1.clear();
  c.cursorDown1.clear();
  c.carriageReturn.clear();
  c.clearToLineEnd.clear();
  c.hideCursor.clear();
  c.showCursor.clear();
  c.erasesWithBackground = false;
  // The test hands this flag to SmallTerminal too, which then wraps as soon as the last column is
  // filled.
  c.delaysWrap = false;
  if (!autoMargins) {
    // With margins that cannot be switched off and no delayed wrap, a glyph at row 25, column 80
    // would scroll the screen. The variant built this way therefore does not expect that cell to
    // be drawn.
    c.autoMarginsOff.clear();
    c.autoMarginsOn.clear();
  }
  return c;
}

// Every control as an escape sequence, so that any other control byte in a
// frame could only have come from the screen's cells.
TerminalControls escapeOnlyControls() {
  TerminalControls c = fullControls();
  c.cursorLeft1 = "\x1b[D";
  c.cursorDown1 = "\x1b[B";
  c.carriageReturn = "\x1b[1G";
  return c;
}

// Serves both as a cell of the screen and as the pen that new cells are copied from. A colour of
// -1 is the terminal's default, in force at the start and after a reset.
struct ShownCell {
  char32_t glyph = U' ';
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
};

// A terminal that understands the controls above, wraps and scrolls like a
// real one and fails the test on any byte it does not understand.
class SmallTerminal {
 public:
  explicit SmallTerminal(bool delaysWrap, int rows = kRows, int columns = kColumns)
      : delaysWrap_(delaysWrap), rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows * columns)) {}

  // Takes one control or one character per round. Cells, pen, cursor and modes last from call to
  // call, so a frame is judged on top of what the frames before it left.
  void play(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if (byte == 0x1b) {
        i = escape(bytes, i);
      } else if (byte == '\r') {
        column_ = 1, pendingWrap_ = false, ++i;
      } else if (byte == '\n') {
        // A line feed keeps the column; only a carriage return or a wrap goes back to column 1.
        lineFeed(), pendingWrap_ = false, ++i;
      } else if (byte == '\b') {
        if (column_ > 1) --column_;
        pendingWrap_ = false, ++i;
      } else if (byte < 0x20 || byte == 0x7f) {
        ADD_FAILURE() << "control byte " << int{byte} << " sent";
        ++i;
      } else {
        i = text(bytes, i);
      }
    }
  }

  // Rows and columns count from 1 and cells lie row after row: with 80 columns, row 2, column 1 is
  // index 80.
  const ShownCell& at(int row, int column) const { return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursorVisible() const { return cursorVisible_; }
  int scrolls() const { return scrolls_; }

 private:
  ShownCell& cell(int row, int column) { return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)]; }

  // Moves down one row, or on the bottom row drops the top row and adds an erased one below, so
  // the number of cells stays the same.
  void lineFeed() {
    if (row_ < rows_) {
      ++row_;
      return;
    }
    // Counted because a later redraw could hide a scroll from a check that looks at the cells
    // alone.
    ++scrolls_;
    cells_.erase(cells_.begin(), cells_.begin() + columns_);
    cells_.resize(cells_.size() + static_cast<std::size_t>(columns_), erased());
  }

  ShownCell erased() const { return ShownCell{U' ', -1, pen_.background, false, false}; }

  void put(char32_t glyph) {
    // A wrap left over from the last column is carried out only now, when another glyph really
    // comes.
    if (pendingWrap_ || column_ > columns_) {
      column_ = 1;
      lineFeed();
      pendingWrap_ = false;
    }
    // The pen gives the colours and attributes; its own glyph is always replaced.
    ShownCell shown = pen_;
    shown.glyph = glyph;
    cell(row_, column_) = shown;
    last_ = glyph;
    // At the last column three things can happen: with margins off the cursor stays and the next
    // glyph overwrites this cell, with delayed wrap the move waits, and otherwise it comes at
    // once. Only the last can scroll when the bottom right cell is filled.
    if (column_ < columns_) {
      ++column_;
    } else if (!autoMargins_) {
    } else if (delaysWrap_) {
      pendingWrap_ = true;
    } else {
      column_ = 1;
      lineFeed();
    }
  }

  // Decodes one UTF-8 character and returns the index behind it. For E2 99 AA the lead gives 2
  // with two bytes to come, then 0x99, then 0x266A.
  std::size_t text(const std::string& bytes, std::size_t i) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int more = lead < 0x80 ? 0 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : 3;
    char32_t glyph = more == 0 ? lead : more == 1 ? lead & 0x1fU : more == 2 ? lead & 0x0fU : lead & 0x07U;
    ++i;
    for (; more > 0 && i < bytes.size(); --more, ++i) glyph = (glyph << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3fU);
    // The check is on the decoded character, as C2 9B holds no byte below 0x20 and yet is the
    // control U+009B.
    if (glyph >= 0x80 && glyph <= 0x9f) ADD_FAILURE() << "C1 control sent";
    put(glyph);
    return i;
  }

  // Reads one sequence from ESC to its final letter, carries it out and returns the index behind
  // it. An unknown sequence fails the test but still moves the index on, so play() cannot loop
  // forever.
  std::size_t escape(const std::string& bytes, std::size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      ADD_FAILURE() << "unknown escape";
      return i + 1;
    }
    std::size_t at = i + 2;
    const bool privateMode = at < bytes.size() && bytes[at] == '?';
    if (privateMode) ++at;
    // Starts with one number, so digits always have a place to go. "12;30" becomes {12, 30}, and
    // an empty number stays 0.
    std::vector<int> numbers{0};
    bool given = false;
    for (; at < bytes.size() && ((bytes[at] >= '0' && bytes[at] <= '9') || bytes[at] == ';'); ++at) {
      if (bytes[at] == ';') {
        numbers.push_back(0);
      } else {
        numbers.back() = numbers.back() * 10 + (bytes[at] - '0');
        given = true;
      }
    }
    if (at >= bytes.size()) {
      ADD_FAILURE() << "escape cut short";
      return at;
    }
    const char final = bytes[at];
    const int first = given ? numbers[0] : 0;
    // A change of attributes keeps a pending wrap, and a repeat needs it, because put() must wrap
    // before the first copy. The other controls drop it.
    if (final != 'b') pendingWrap_ = pendingWrap_ && final == 'm';
    if (privateMode) {
      // Mode 25 shows or hides the cursor and mode 7 switches automatic margins on or off.
      if (first == 25 && (final == 'h' || final == 'l')) cursorVisible_ = final == 'h';
      else if (first == 7 && (final == 'h' || final == 'l')) autoMargins_ = final == 'h';
      else ADD_FAILURE() << "unknown mode " << first;
      return at + 1;
    }
    switch (final) {
      case 'H':
        // As a real terminal does, an address beyond the screen stops at its edge.
        row_ = std::min(rows_, numbers.size() > 0 && numbers[0] > 0 ? numbers[0] : 1);
        // A missing or zero number means 1, so a bare ESC[H goes to the top left.
        column_ = std::min(columns_, numbers.size() > 1 && numbers[1] > 0 ? numbers[1] : 1);
        break;
      case 'G': column_ = std::min(columns_, first > 0 ? first : 1); break;
      case 'C': column_ = std::min(columns_, column_ + std::max(first, 1)); break;
      case 'D': column_ = std::max(1, column_ - std::max(first, 1)); break;
      case 'A': row_ = std::max(1, row_ - std::max(first, 1)); break;
      case 'B': row_ = std::min(rows_, row_ + std::max(first, 1)); break;
      case 'J':
        if (first != 2) ADD_FAILURE() << "unknown erase";
        for (ShownCell& c : cells_) c = erased();
        break;
      case 'K':
        // Erases from the cursor's own cell through the last column and leaves the cursor in
        // place.
        for (int c = column_; c <= columns_; ++c) cell(row_, c) = erased();
        break;
      case 'b':
        // The copies go through put(), so they take the current pen and wrap or scroll like typed
        // glyphs.
        for (int n = 0; n < first; ++n) put(last_);
        break;
      case 'm':
        // A colour must come as exactly three numbers, such as 38;5;14 for foreground 14. The
        // plain attributes are told apart by the first number alone.
        if (numbers.size() == 3 && numbers[0] == 38 && numbers[1] == 5) pen_.foreground = numbers[2];
        else if (numbers.size() == 3 && numbers[0] == 48 && numbers[1] == 5) pen_.background = numbers[2];
        else if (first == 0) pen_ = ShownCell{};
        else if (first == 1) pen_.bold = true;
        else if (first == 7) pen_.reverse = true;
        else ADD_FAILURE() << "unknown attribute " << first;
        break;
      default: ADD_FAILURE() << "unknown control " << final;
    }
    return at + 1;
  }

  bool delaysWrap_;
  int rows_;
  int columns_;
  bool autoMargins_ = true;
  std::vector<ShownCell> cells_;
  ShownCell pen_;
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;
  bool cursorVisible_ = true;
  // The glyph that a repeat control copies, set by put().
  char32_t last_ = U' ';
  int scrolls_ = 0;
};

// Whether the terminal shows `screen` (as the traits draw it) and the cursor.
::testing::AssertionResult shows(const SmallTerminal& terminal, const Screen& screen, CursorState cursor,
                                 const TerminalTraits& traits, bool drawsLastCell = true, bool hides = true) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      // On a terminal that would scroll, the bottom right cell may hold anything.
      if (!drawsLastCell && row == kRows && column == kColumns) continue;
      // The wanted cell goes through terminalCell(), so the comparison is with what these traits
      // can show, not with the raw colours and character.
      const TerminalCell want = terminalCell(screen.at(row, column), traits);
      const ShownCell& got = terminal.at(row, column);
      // A plain space shows nothing but its background, so a different foreground or bold is no
      // difference to the eye. A reversed space shows its foreground as a block and is compared in
      // full.
      const bool blank = want.glyph == U' ' && !want.reverse;
      const bool colours = traits.depth != ColourDepth::None;
      const bool same = got.glyph == want.glyph && got.reverse == want.reverse && (blank || got.bold == want.bold) &&
                        (!colours || got.background == want.background) &&
                        (!colours || blank || got.foreground == want.foreground);
      if (!same) {
        return ::testing::AssertionFailure() << "cell " << row << "," << column << " shows glyph " << static_cast<std::uint32_t>(got.glyph) << " "
                                             << got.foreground << "/" << got.background << " instead of " << static_cast<std::uint32_t>(want.glyph)
                                             << " " << want.foreground << "/" << want.background;
      }
    }
  }
  // Without a hide control the terminal's cursor stays visible whatever was asked. Its visibility
  // is then not compared, but its position is checked even for a cursor that should be hidden.
  if (hides && terminal.cursorVisible() != cursor.visible) return ::testing::AssertionFailure() << "cursor visibility";
  if (cursor.visible || !hides) {
    // A cursor may stand after the last column, as at column 81 of a full row; the terminal must
    // then show it at column 80.
    const int row = std::clamp(cursor.row, 1, kRows);
    const int column = std::clamp(cursor.column, 1, kColumns);
    if (terminal.row() != row || terminal.column() != column) {
      return ::testing::AssertionFailure() << "cursor at " << terminal.row() << "," << terminal.column() << " instead of "
                                           << row << "," << column;
    }
  }
  return ::testing::AssertionSuccess();
}

// Changes a screen the way the game's screens change: text put somewhere,
// blanks cleared, lines of one character, colours changed, all cleared.
void change(Screen& screen, std::mt19937& random) {
  // Both ends are included, so pick(0, 3) == 0 holds one time in four.
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const int edits = pick(1, 5);
  for (int edit = 0; edit < edits; ++edit) {
    const int row = pick(1, kRows);
    const int column = pick(1, kColumns);
    const auto foreground = static_cast<std::uint8_t>(pick(0, 15));
    // Three backgrounds in four are 0, and the rest are drawn from 1 to 15.
    const auto background = static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(1, 15) : 0);
    const int length = pick(1, kColumns);
    switch (pick(0, 7)) {
      case 0:  // text, any byte
        for (int c = column; c < column + std::min(length, 30) && c <= kColumns; ++c) {
          screen.at(row, c) = Cell{static_cast<unsigned char>(pick(0, 255)), foreground, background};
        }
        break;
      case 1:  // blanks to the end of a few rows
        // The limit is drawn afresh each time the condition is tested. The first row is always
        // done, the following ones are less and less likely, and a fifth is impossible.
        for (int r = row; r < row + pick(1, 4) && r <= kRows; ++r) {
          for (int c = column; c <= kColumns; ++c) screen.at(r, c) = Cell{' ', 7, background};
        }
        break;
      case 2: {  // a line of one character
        // '-' is a single byte in either glyph set and fits the char that the repeat control
        // takes. 0xCD is a double line in code page 437 and takes several bytes in UTF-8.
        const unsigned char glyph = pick(0, 1) == 0 ? '-' : 0xCD;
        for (int c = column; c < column + length && c <= kColumns; ++c) screen.at(row, c) = Cell{glyph, foreground, background};
        break;
      }
      case 3:  // colours only
        for (int c = column; c < column + length && c <= kColumns; ++c) screen.at(row, c).foreground = foreground;
        break;
      case 4:  // a few letters here and there
        // Only the character changes; the cell keeps its colours.
        for (int n = 0; n < 6; ++n) screen.at(pick(1, kRows), pick(1, kColumns)).character = static_cast<unsigned char>(pick('a', 'z'));
        break;
      case 5:  // stripes of two colours
        for (int c = column; c < column + length && c <= kColumns; ++c) {
          // The foreground alternates by column, so neighbouring cells often need different colour
          // controls.
          screen.at(row, c) = Cell{static_cast<unsigned char>(pick('a', 'z')), c % 2 == 0 ? foreground : std::uint8_t{7}, background};
        }
        break;
      case 6:  // every other character of a stretch
        // The cells between are left as they were, giving many short gaps that the builder may
        // skip or draw again.
        for (int c = column; c < column + length && c <= kColumns; c += 2) {
          screen.at(row, c).character = static_cast<unsigned char>(pick('a', 'z'));
        }
        break;
      default:
        // This case comes up once in eight edits and clears once in four of those, about one edit
        // in 32.
        if (pick(0, 3) == 0) screen.fill(Cell{});
        break;
    }
  }
}

// One kind of terminal: its controls, how cells are drawn on it, and whether the bottom right cell
// is expected to be right.
struct Variant {
  const char* what;
  TerminalControls controls;
  TerminalTraits traits;
  bool drawsLastCell;
};

TEST(FrameBuilder, EachFrameLeavesTheTerminalShowingTheScreen) {
  const Variant variants[] = {
      {"16 colours, all controls", fullControls(), {ColourDepth::Sixteen, GlyphSet::Unicode}, true},
      {"8 colours, ASCII", fullControls(), {ColourDepth::Eight, GlyphSet::Ascii}, true},
      {"no colours", fullControls(), {ColourDepth::None, GlyphSet::Unicode}, true},
      {"few controls, margins can be switched off", fewControls(true), {ColourDepth::Sixteen, GlyphSet::Unicode}, true},
      {"few controls, no colours, margins always on", fewControls(false), {ColourDepth::None, GlyphSet::Ascii}, false},
  };
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.what);
    // The fixed seed makes a failing frame number repeatable, and starting it again gives the
    // variants the same run of random numbers.
    std::mt19937 random(20251);
    FrameBuilder builder(variant.controls, variant.traits);
    // Builder and terminal live through all 300 frames, so a wrong idea of what the terminal shows
    // carries on into later frames.
    SmallTerminal terminal(variant.controls.delaysWrap);
    const bool hides = !variant.controls.hideCursor.empty();
    Screen screen;
    for (int frame = 0; frame < 300; ++frame) {
      change(screen, random);
      // Column 81 is included on purpose: it is where the cursor stands after a full row.
      const CursorState cursor{std::uniform_int_distribution<int>(1, kRows)(random),
                               std::uniform_int_distribution<int>(1, kColumns + 1)(random), random() % 2 == 0};
      terminal.play(builder.frame(screen, cursor));
      ASSERT_TRUE(shows(terminal, screen, cursor, variant.traits, variant.drawsLastCell, hides)) << "frame " << frame;
      if (frame == 150) {
        builder.forget();  // as after a resize
      }
      if (frame == 200) {  // as after a suspension: the terminal was reset meanwhile
        builder.forget();
        // This changes the pen and the cursor's visibility behind the builder's back. Without the
        // forget() before it, the next frame could rely on colours that are no longer set.
        terminal.play(variant.controls.resetAttributes + variant.controls.showCursor);
      }
    }
    EXPECT_EQ(terminal.scrolls(), 0);
  }
}

TEST(FrameBuilder, AFrameWithoutChangesSendsAtMostACursorMove) {
  const TerminalTraits traits{ColourDepth::Sixteen, GlyphSet::Unicode};
  FrameBuilder builder(fullControls(), traits);
  Screen screen;
  for (int column = 1; column <= 20; ++column) screen.at(3, column) = Cell{'x', 14, 1};
  SmallTerminal terminal(true);
  terminal.play(builder.frame(screen, CursorState{5, 10, false}));
  // Nothing changed, so nothing may be sent, not even an attribute reset.
  EXPECT_EQ(builder.frame(screen, CursorState{5, 10, false}), "");
  EXPECT_EQ(builder.frame(screen, CursorState{12, 30, false}), "");  // a hidden cursor need not move
  // The position is the one first asked for, but the cursor now has to appear, so this frame is
  // played to keep the terminal in step.
  terminal.play(builder.frame(screen, CursorState{5, 10, true}));
  EXPECT_EQ(builder.frame(screen, CursorState{5, 10, true}), "");
  const std::string moved = builder.frame(screen, CursorState{12, 30, true});
  // The exact text shows that the move comes alone, with no colour, visibility or cell output
  // around it.
  EXPECT_EQ(moved, "\x1b[12;30H");
  terminal.play(moved);
  EXPECT_TRUE(shows(terminal, screen, CursorState{12, 30, true}, traits));
}

TEST(FrameBuilder, NoByteOfTheScreenIsSentAsAControl) {
  Screen screen;
  for (int byte = 0; byte < 256; ++byte) {
    // The 256 codes fill four rows of 64: byte 200 goes to row 4, column 9. The foreground runs
    // through all 16 colours meanwhile.
    screen.at(1 + byte / 64, 1 + byte % 64) = Cell{static_cast<unsigned char>(byte), static_cast<std::uint8_t>(byte % 16), 0};
  }
  for (const GlyphSet glyphs : {GlyphSet::Unicode, GlyphSet::Ascii}) {
    FrameBuilder builder(escapeOnlyControls(), TerminalTraits{ColourDepth::Sixteen, glyphs});
    const std::string bytes = builder.frame(screen, CursorState{});
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      // escapeOnlyControls() leaves ESC as the one control byte the builder has reason to send, so
      // any other must come from a cell.
      EXPECT_TRUE(byte >= 0x20 || byte == 0x1b) << int{byte};
      EXPECT_NE(byte, 0x7f);
      if (glyphs == GlyphSet::Ascii) {
        EXPECT_LT(byte, 0x80);
      }
    }
    SmallTerminal terminal(true);
    terminal.play(bytes);  // fails on C1 controls too
    EXPECT_TRUE(shows(terminal, screen, CursorState{}, TerminalTraits{ColourDepth::Sixteen, glyphs}));
  }
}

TEST(FrameBuilder, AfterATextFrameTheNextFrameDrawsEverything) {
  const TerminalTraits traits{ColourDepth::Eight, GlyphSet::Unicode};
  FrameBuilder builder(fullControls(), traits);
  Screen screen;
  // A coloured background over the whole screen makes leftovers of the text frame stand out, even
  // where only blanks are wanted.
  screen.fill(Cell{' ', 7, 1});
  screen.at(1, 1) = Cell{'A', 15, 1};
  SmallTerminal terminal(true);
  terminal.play(builder.frame(screen, CursorState{}));
  terminal.play(builder.textFrame({"The window is too small.", "Make it larger."}));
  EXPECT_EQ(terminal.at(1, 1).glyph, U'T');
  EXPECT_EQ(terminal.at(2, 1).glyph, U'M');
  EXPECT_FALSE(terminal.cursorVisible());
  // The screen equals the one drawn before the text. A builder still comparing with that frame
  // would send nothing and leave the message standing.
  terminal.play(builder.frame(screen, CursorState{}));
  EXPECT_TRUE(shows(terminal, screen, CursorState{}, traits));
}

// The message that stands in for the game, in windows of every size from
// 1 x 1 to 500 x 500 (rows x columns): at most as many lines as the window
// has rows, none wider than it, each placed at the start of its row. A
// window taller than the game's 25 rows addresses rows the game never uses.
TEST(FrameBuilder, TheSizeMessageFitsEveryWindowSize) {
  FrameBuilder builder(fullControls(), TerminalTraits{ColourDepth::Sixteen, GlyphSet::Unicode});
  for (int rows = 1; rows <= 500; ++rows) {
    for (int columns = 1; columns <= 500; ++columns) {
      const std::vector<std::string> lines = sizeMessage(rows, columns);
      ASSERT_FALSE(lines.empty()) << rows << "x" << columns;
      ASSERT_LE(lines.size(), static_cast<std::size_t>(rows)) << rows << "x" << columns;
      const std::string frame = builder.textFrame(lines);
      // The search for a line starts where the one before was found, so the lines must also come
      // in order from the top.
      std::size_t at = 0;
      for (std::size_t index = 0; index < lines.size(); ++index) {
        ASSERT_LE(lines[index].size(), static_cast<std::size_t>(columns)) << rows << "x" << columns;
        // The address must be followed at once by the text. The second line, for example, is
        // looked for as ESC[2;1H and its words.
        const std::string placed = "\x1b[" + std::to_string(index + 1) + ";1H" + lines[index];
        at = frame.find(placed, at);
        ASSERT_NE(at, std::string::npos) << rows << "x" << columns << " line " << index + 1;
      }
    }
  }
}

// The same message played on terminals of some of those sizes: it shows
// from the top left, nothing scrolls, and the game comes back whole after it.
TEST(FrameBuilder, TheSizeMessageShowsInNarrowTallAndTinyWindows) {
  struct Size {
    int rows;
    int columns;
    bool whole;  // the message has room for all its words
  };
  // The pairs close to each other mark the limits: 2 rows of 80 columns cut the message short and
  // 3 hold it whole, while a single column is enough when there are 500 rows.
  const Size sizes[] = {{1, 1, false},   {26, 1, false},  {30, 5, false},  {40, 6, true},   {40, 7, true},
                        {500, 1, true},  {500, 7, true},  {1, 500, true},  {24, 80, true},  {25, 79, true},
                        {6, 40, true},   {100, 40, true}, {500, 500, true}, {2, 80, false}, {3, 80, true}};
  const TerminalTraits traits{ColourDepth::Sixteen, GlyphSet::Unicode};
  for (const Size& size : sizes) {
    const std::string where = std::to_string(size.rows) + "x" + std::to_string(size.columns);
    FrameBuilder builder(fullControls(), traits);
    // The terminal has the window's size instead of the game's 25 by 80, so a line too long or too
    // low would wrap, scroll or land in the wrong place.
    SmallTerminal terminal(true, size.rows, size.columns);
    const std::vector<std::string> lines = sizeMessage(size.rows, size.columns);
    terminal.play(builder.textFrame(lines));
    EXPECT_EQ(terminal.scrolls(), 0) << where;
    EXPECT_FALSE(terminal.cursorVisible()) << where;
    for (int row = 1; row <= size.rows; ++row) {
      std::string shown;
      for (int column = 1; column <= size.columns; ++column) shown += static_cast<char>(terminal.at(row, column).glyph);
      // Rows below the message must be blank over their full width.
      const std::string want = static_cast<std::size_t>(row) <= lines.size() ? lines[static_cast<std::size_t>(row - 1)] : "";
      // The padding relies on no line being wider than the window; otherwise the unsigned
      // subtraction would wrap round to a huge count.
      EXPECT_EQ(shown, want + std::string(static_cast<std::size_t>(size.columns) - want.size(), ' ')) << where << " row " << row;
    }
    // Its letters, without the blanks where lines break or words are cut.
    std::string letters;
    for (const std::string& line : lines) {
      for (const char c : line) {
        if (c != ' ') letters += c;
      }
    }
    // The end of the message without its blanks. If it is there, the words were not cut off at the
    // end.
    const std::string end = "assoonasitfits.";
    // The length is tested first, because with fewer letters the subtraction would wrap and
    // compare() would throw.
    const bool whole = letters.size() >= end.size() && letters.compare(letters.size() - end.size(), end.size(), end) == 0;
    EXPECT_EQ(whole, size.whole) << where << ": " << letters;
  }
}

}  // namespace
}  // namespace console
