// The frame builder against a terminal emulator: each frame it builds is
// played on that terminal, which must then show the wanted screen, cell by
// cell, whatever came before.
#include "console/terminal/frame_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/terminal/size_message.h"
#include "support/terminal_emulator.h"

namespace console {
namespace {

using cp437::GlyphSet;

// ANSI-like controls, all optional ones present.
TerminalControls fullControls() {
  TerminalControls c;
  c.cursorAddress = [](int row, int column) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H"; };
  c.columnAddress = [](int column) { return "\x1b[" + std::to_string(column + 1) + "G"; };
  c.cursorRight = [](int count) { return "\x1b[" + std::to_string(count) + "C"; };
  c.repeat = [](char glyph, int count) { return std::string(1, glyph) + "\x1b[" + std::to_string(count - 1) + "b"; };
  c.foreground = [](int colour) { return "\x1b[38;5;" + std::to_string(colour) + "m"; };
  c.background = [](int colour) { return "\x1b[48;5;" + std::to_string(colour) + "m"; };
  c.home = "\x1b[H";
  c.cursorRight1 = "\x1b[C";
  c.cursorLeft1 = "\b";
  c.cursorUp1 = "\x1b[A";
  c.cursorDown1 = "\n";
  c.carriageReturn = "\r";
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
  c.erasesWithBackground = true;
  c.wrapsAtMargin = true;
  c.delaysWrap = true;
  return c;
}

// Only what every terminal the game draws on has.
TerminalControls fewControls(bool autoMargins) {
  TerminalControls c = fullControls();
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
  c.delaysWrap = false;
  if (!autoMargins) {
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

// The frames played on a terminal emulator no one here wrote (libvterm). The
// test fails on any control byte a frame has no business sending, on a C1
// control sent as text, and on any sequence the emulator does not understand.
class EmulatedTerminal {
 public:
  explicit EmulatedTerminal(int rows = kRows, int columns = kColumns) : screen_(rows, columns) {}

  void play(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      if ((byte < 0x20 && byte != 0x1b && byte != '\r' && byte != '\n' && byte != '\b') || byte == 0x7f) {
        ADD_FAILURE() << "control byte " << int{byte} << " sent";
      }
      const auto next = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
      if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) ADD_FAILURE() << "C1 control sent";
    }
    screen_.feed(bytes);
    for (; reported_ < screen_.unrecognised().size(); ++reported_) {
      ADD_FAILURE() << "not understood: " << screen_.unrecognised()[reported_];
    }
  }

  emulator::Cell at(int row, int column) const { return screen_.at(row, column); }
  int row() const { return screen_.cursorRow(); }
  int column() const { return screen_.cursorColumn(); }
  bool cursorVisible() const { return screen_.cursorVisible(); }
  int scrolls() const { return screen_.scrolls(); }

 private:
  emulator::Screen screen_;
  std::size_t reported_ = 0;
};

// Whether the terminal shows `screen` (as the traits draw it) and the cursor.
::testing::AssertionResult shows(const EmulatedTerminal& terminal, const Screen& screen, CursorState cursor,
                                 const TerminalTraits& traits, bool drawsLastCell = true, bool hides = true) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      if (!drawsLastCell && row == kRows && column == kColumns) continue;
      const TerminalCell want = terminalCell(screen.at(row, column), traits);
      const emulator::Cell got = terminal.at(row, column);
      const bool bold = (got.attributes & emulator::kBold) != 0;
      const bool reverse = (got.attributes & emulator::kReverse) != 0;
      const bool noOther = (got.attributes & ~(emulator::kBold | emulator::kReverse)) == 0;
      const bool blank = want.glyph == U' ' && !want.reverse;
      const bool colours = traits.depth != ColourDepth::None;
      const bool same = got.glyph == want.glyph && reverse == want.reverse && noOther && (blank || bold == want.bold) &&
                        (!colours || got.background == want.background) &&
                        (!colours || blank || got.foreground == want.foreground);
      if (!same) {
        return ::testing::AssertionFailure() << "cell " << row << "," << column << " shows glyph " << static_cast<std::uint32_t>(got.glyph) << " "
                                             << got.foreground << "/" << got.background << " instead of " << static_cast<std::uint32_t>(want.glyph)
                                             << " " << want.foreground << "/" << want.background;
      }
    }
  }
  if (hides && terminal.cursorVisible() != cursor.visible) return ::testing::AssertionFailure() << "cursor visibility";
  if (cursor.visible || !hides) {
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
  const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const int edits = pick(1, 5);
  for (int edit = 0; edit < edits; ++edit) {
    const int row = pick(1, kRows);
    const int column = pick(1, kColumns);
    const auto foreground = static_cast<std::uint8_t>(pick(0, 15));
    const auto background = static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(1, 15) : 0);
    const int length = pick(1, kColumns);
    switch (pick(0, 7)) {
      case 0:  // text, any byte
        for (int c = column; c < column + std::min(length, 30) && c <= kColumns; ++c) {
          screen.at(row, c) = Cell{static_cast<unsigned char>(pick(0, 255)), foreground, background};
        }
        break;
      case 1:  // blanks to the end of a few rows
        for (int r = row; r < row + pick(1, 4) && r <= kRows; ++r) {
          for (int c = column; c <= kColumns; ++c) screen.at(r, c) = Cell{' ', 7, background};
        }
        break;
      case 2: {  // a line of one character
        const unsigned char glyph = pick(0, 1) == 0 ? '-' : 0xCD;
        for (int c = column; c < column + length && c <= kColumns; ++c) screen.at(row, c) = Cell{glyph, foreground, background};
        break;
      }
      case 3:  // colours only
        for (int c = column; c < column + length && c <= kColumns; ++c) screen.at(row, c).foreground = foreground;
        break;
      case 4:  // a few letters here and there
        for (int n = 0; n < 6; ++n) screen.at(pick(1, kRows), pick(1, kColumns)).character = static_cast<unsigned char>(pick('a', 'z'));
        break;
      case 5:  // stripes of two colours
        for (int c = column; c < column + length && c <= kColumns; ++c) {
          screen.at(row, c) = Cell{static_cast<unsigned char>(pick('a', 'z')), c % 2 == 0 ? foreground : std::uint8_t{7}, background};
        }
        break;
      case 6:  // every other character of a stretch
        for (int c = column; c < column + length && c <= kColumns; c += 2) {
          screen.at(row, c).character = static_cast<unsigned char>(pick('a', 'z'));
        }
        break;
      default:
        if (pick(0, 3) == 0) screen.fill(Cell{});
        break;
    }
  }
}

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
    std::mt19937 random(20251);
    FrameBuilder builder(variant.controls, variant.traits);
    EmulatedTerminal terminal;
    const bool hides = !variant.controls.hideCursor.empty();
    Screen screen;
    for (int frame = 0; frame < 300; ++frame) {
      change(screen, random);
      const CursorState cursor{std::uniform_int_distribution<int>(1, kRows)(random),
                               std::uniform_int_distribution<int>(1, kColumns + 1)(random), random() % 2 == 0};
      terminal.play(builder.frame(screen, cursor));
      ASSERT_TRUE(shows(terminal, screen, cursor, variant.traits, variant.drawsLastCell, hides)) << "frame " << frame;
      if (frame == 150) {
        builder.forget();  // as after a resize
      }
      if (frame == 200) {  // as after a suspension: the terminal was reset meanwhile
        builder.forget();
        terminal.play(variant.controls.resetAttributes + variant.controls.showCursor);
      }
    }
    EXPECT_EQ(terminal.scrolls(), 0);
  }
}

// A line that ends one cell before the last column, and the last column
// drawn after it in the same frame or the next one. On libvterm a repeat
// ending there would send the next character to the next row.
TEST(FrameBuilder, ALineEndingOneCellBeforeTheLastColumnKeepsTheNextCellInPlace) {
  const TerminalTraits traits{ColourDepth::Sixteen, GlyphSet::Unicode};
  TerminalControls wrapsAtOnce = fullControls();
  wrapsAtOnce.delaysWrap = false;
  struct Case {
    const char* what;
    TerminalControls controls;
    int row;
    Cell last;         // in the last column
    bool lastLater;    // drawn in a second frame
    CursorState cursor;
    const char* sent;  // in the frame that draws the line
  };
  const Case cases[] = {
      {"a corner after the line", fullControls(), 12, Cell{'+', 7, 0}, false, {}, "-\x1b[28b-+"},
      {"a corner of another colour", fullControls(), 12, Cell{'+', 14, 1}, false, {}, "-\x1b[28b-\x1b["},
      {"a blank of another colour", fullControls(), 12, Cell{' ', 7, 4}, false, {}, "-\x1b[28b-\x1b["},
      {"a corner in the next frame, the cursor hidden", fullControls(), 12, Cell{'+', 7, 0}, true, {}, "-\x1b[29b"},
      {"a corner in the next frame, the cursor there", fullControls(), 12, Cell{'+', 7, 0}, true, {12, 80, true}, "-\x1b[29b"},
      {"on the bottom row", fullControls(), kRows, Cell{'+', 7, 0}, false, {}, "-\x1b[28b-+"},
      {"on the bottom row, in the next frame", fullControls(), kRows, Cell{'+', 7, 0}, true, {}, "-\x1b[29b"},
      {"the screen's last cell where the terminal wraps at once", wrapsAtOnce, kRows, Cell{'-', 7, 0}, false, {},
       "-\x1b[28b-\x1b[?7l-\x1b[?7h"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameBuilder builder(c.controls, traits);
    EmulatedTerminal terminal;
    Screen screen;
    for (int column = 50; column < kColumns; ++column) screen.at(c.row, column) = Cell{'-', 7, 0};
    if (!c.lastLater) screen.at(c.row, kColumns) = c.last;
    const std::string first = builder.frame(screen, c.cursor);
    EXPECT_NE(first.find(c.sent), std::string::npos) << first;
    terminal.play(first);
    EXPECT_TRUE(shows(terminal, screen, c.cursor, traits));
    if (c.lastLater) {
      screen.at(c.row, kColumns) = c.last;
      terminal.play(builder.frame(screen, c.cursor));
      EXPECT_TRUE(shows(terminal, screen, c.cursor, traits));
    }
    EXPECT_EQ(terminal.scrolls(), 0);
  }
}

TEST(FrameBuilder, AFrameWithoutChangesSendsAtMostACursorMove) {
  const TerminalTraits traits{ColourDepth::Sixteen, GlyphSet::Unicode};
  FrameBuilder builder(fullControls(), traits);
  Screen screen;
  for (int column = 1; column <= 20; ++column) screen.at(3, column) = Cell{'x', 14, 1};
  EmulatedTerminal terminal;
  terminal.play(builder.frame(screen, CursorState{5, 10, false}));
  EXPECT_EQ(builder.frame(screen, CursorState{5, 10, false}), "");
  EXPECT_EQ(builder.frame(screen, CursorState{12, 30, false}), "");  // a hidden cursor need not move
  terminal.play(builder.frame(screen, CursorState{5, 10, true}));
  EXPECT_EQ(builder.frame(screen, CursorState{5, 10, true}), "");
  const std::string moved = builder.frame(screen, CursorState{12, 30, true});
  EXPECT_EQ(moved, "\x1b[12;30H");
  terminal.play(moved);
  EXPECT_TRUE(shows(terminal, screen, CursorState{12, 30, true}, traits));
}

TEST(FrameBuilder, NoByteOfTheScreenIsSentAsAControl) {
  Screen screen;
  for (int byte = 0; byte < 256; ++byte) {
    screen.at(1 + byte / 64, 1 + byte % 64) = Cell{static_cast<unsigned char>(byte), static_cast<std::uint8_t>(byte % 16), 0};
  }
  for (const GlyphSet glyphs : {GlyphSet::Unicode, GlyphSet::Ascii}) {
    FrameBuilder builder(escapeOnlyControls(), TerminalTraits{ColourDepth::Sixteen, glyphs});
    const std::string bytes = builder.frame(screen, CursorState{});
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 || byte == 0x1b) << int{byte};
      EXPECT_NE(byte, 0x7f);
      if (glyphs == GlyphSet::Ascii) {
        EXPECT_LT(byte, 0x80);
      }
    }
    EmulatedTerminal terminal;
    terminal.play(bytes);  // fails on C1 controls too
    EXPECT_TRUE(shows(terminal, screen, CursorState{}, TerminalTraits{ColourDepth::Sixteen, glyphs}));
  }
}

TEST(FrameBuilder, AfterATextFrameTheNextFrameDrawsEverything) {
  const TerminalTraits traits{ColourDepth::Eight, GlyphSet::Unicode};
  FrameBuilder builder(fullControls(), traits);
  Screen screen;
  screen.fill(Cell{' ', 7, 1});
  screen.at(1, 1) = Cell{'A', 15, 1};
  EmulatedTerminal terminal;
  terminal.play(builder.frame(screen, CursorState{}));
  terminal.play(builder.textFrame({"The window is too small.", "Make it larger."}));
  EXPECT_EQ(terminal.at(1, 1).glyph, U'T');
  EXPECT_EQ(terminal.at(2, 1).glyph, U'M');
  EXPECT_FALSE(terminal.cursorVisible());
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
      std::size_t at = 0;
      for (std::size_t index = 0; index < lines.size(); ++index) {
        ASSERT_LE(lines[index].size(), static_cast<std::size_t>(columns)) << rows << "x" << columns;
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
  const Size sizes[] = {{1, 1, false},   {26, 1, false},  {30, 5, false},  {40, 6, true},   {40, 7, true},
                        {500, 1, true},  {500, 7, true},  {1, 500, true},  {24, 80, true},  {25, 79, true},
                        {6, 40, true},   {100, 40, true}, {500, 500, true}, {2, 80, false}, {3, 80, true}};
  const TerminalTraits traits{ColourDepth::Sixteen, GlyphSet::Unicode};
  for (const Size& size : sizes) {
    const std::string where = std::to_string(size.rows) + "x" + std::to_string(size.columns);
    FrameBuilder builder(fullControls(), traits);
    EmulatedTerminal terminal(size.rows, size.columns);
    const std::vector<std::string> lines = sizeMessage(size.rows, size.columns);
    terminal.play(builder.textFrame(lines));
    EXPECT_EQ(terminal.scrolls(), 0) << where;
    EXPECT_FALSE(terminal.cursorVisible()) << where;
    for (int row = 1; row <= size.rows; ++row) {
      std::string shown;
      for (int column = 1; column <= size.columns; ++column) shown += static_cast<char>(terminal.at(row, column).glyph);
      const std::string want = static_cast<std::size_t>(row) <= lines.size() ? lines[static_cast<std::size_t>(row - 1)] : "";
      EXPECT_EQ(shown, want + std::string(static_cast<std::size_t>(size.columns) - want.size(), ' ')) << where << " row " << row;
    }
    // Its letters, without the blanks where lines break or words are cut.
    std::string letters;
    for (const std::string& line : lines) {
      for (const char c : line) {
        if (c != ' ') letters += c;
      }
    }
    const std::string end = "assoonasitfits.";
    const bool whole = letters.size() >= end.size() && letters.compare(letters.size() - end.size(), end.size(), end) == 0;
    EXPECT_EQ(whole, size.whole) << where << ": " << letters;
  }
}

}  // namespace
}  // namespace console
