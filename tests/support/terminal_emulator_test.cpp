// The emulator wrapper: what it reads back from libvterm (glyphs, colour
// numbers, attributes, the cursor) and how it sorts the bytes it was fed.
#include "support/terminal_emulator.h"

#include <gtest/gtest.h>

namespace emulator {
namespace {

TEST(TerminalEmulator, ReadsBackTextColoursAndTheCursor) {
  Screen t;
  t.feed("\x1b[3;5H\x1b[92m\x1b[44mhi\x1b[38;5;200mx\x1b[0m!\x1b[1;7mR");
  EXPECT_EQ(t.rowText(3), "    hix!R");
  EXPECT_EQ(t.at(3, 5), (Cell{U'h', 10, 4, 0}));
  EXPECT_EQ(t.at(3, 7).foreground, 200);
  EXPECT_EQ(t.at(3, 8), (Cell{U'!', -1, -1, 0}));
  EXPECT_EQ(t.at(3, 9).attributes, kBold | kReverse);
  EXPECT_EQ(t.at(3, 10), Cell{});
  EXPECT_EQ(t.cursorRow(), 3);
  EXPECT_EQ(t.cursorColumn(), 10);
  EXPECT_TRUE(t.cursorVisible());
  t.feed("\x1b[?25l");
  EXPECT_FALSE(t.cursorVisible());
}

TEST(TerminalEmulator, ReadsUtf8AndLineDrawingSplitAcrossReads) {
  Screen t;
  t.feed("\xe2\x96");
  t.feed("\x91\x1b(0q\x1b(Bq\x1b[1");
  t.feed("0;2");
  t.feed("0Hz");
  EXPECT_EQ(t.rowText(1), "\xe2\x96\x91\xe2\x94\x80q");  // light shade, a line, q
  EXPECT_EQ(t.at(10, 20).glyph, U'z');
}

// libvterm leaves a pending wrap after a repeat that ends one cell before the
// last column, so the next character goes to the next row (xterm puts it in
// the last column). The emulator shows that as it is: the frame builder's
// tests must see it.
TEST(TerminalEmulator, ARepeatThatEndsOneCellBeforeTheLastColumnWrapsTheNextCharacter) {
  Screen t;
  t.feed("\x1b[22;50H-\x1b[");
  t.feed("29bX");
  EXPECT_EQ(t.rowText(22), std::string(49, ' ') + std::string(30, '-'));
  EXPECT_EQ(t.at(22, 80).glyph, U' ');
  EXPECT_EQ(t.rowText(23), "X");
  EXPECT_EQ(t.cursorRow(), 23);
  EXPECT_EQ(t.cursorColumn(), 2);
  // Neither an attribute change nor an erase ends that wrap; placing the
  // cursor does, even where it is.
  t.feed("\x1b[10;50H-\x1b[29b\x1b[31m\x1b[KX");
  EXPECT_EQ(t.at(10, 80).glyph, U' ');
  EXPECT_EQ(t.at(11, 1).glyph, U'X');
  t.feed("\x1b[12;50H-\x1b[29b\x1b[12;80HY");
  EXPECT_EQ(t.at(12, 80).glyph, U'Y');
  // A repeat one shorter and the last cell printed leave no wrap.
  t.feed("\x1b[14;50H-\x1b[28b-Z");
  EXPECT_EQ(t.at(14, 79).glyph, U'-');
  EXPECT_EQ(t.at(14, 80).glyph, U'Z');
  EXPECT_EQ(t.rowText(15), "");
  // A repeat that fills the last column wraps on the next character, as on xterm.
  t.feed("\x1b[24;70H=\x1b[10bY");
  EXPECT_EQ(t.at(24, 80).glyph, U'=');
  EXPECT_EQ(t.rowText(25), "Y");
}

TEST(TerminalEmulator, TheAlternateScreenIsClearedAndLeftAgain) {
  Screen t;
  t.feed("main\x1b[?1049h");
  EXPECT_EQ(t.text(), "");
  t.feed("\x1b[Hgame");
  EXPECT_EQ(t.text(), "game");
  t.feed("\x1b[?1049l");
  EXPECT_EQ(t.text(), "main");
}

TEST(TerminalEmulator, CountsScrollsAndWhatItDidNotUnderstand) {
  Screen t;
  t.feed("\x1b[25;1Hbottom\n\n");
  EXPECT_EQ(t.scrolls(), 2);
  EXPECT_EQ(t.rowText(23), "bottom");
  EXPECT_TRUE(t.unrecognised().empty());
  t.feed("\x1b[5y\x1b]11;?\x07");
  EXPECT_EQ(t.unrecognised().size(), 2U);
}

TEST(TerminalEmulator, KnowsWhatTheBytesDid) {
  struct Case {
    const char* bytes;
    OutputKinds kinds;
  };
  const Case cases[] = {
      {"", {}},
      {"\x1b[22;24H", {.moves = 1}},
      {"\r\x1b[5d\b", {.moves = 3}},
      {"\x1b[22;24Hx\xe2\x94\x80", {.printed = 2, .moves = 1}},
      {"a\x1b[4b", {.printed = 5}},
      {"\x1b[m\x1b[38;5;9m", {.attributes = 2}},
      {"\x1b[K\x1b[2J", {.erases = 2}},
      {"\x1b[?25l\x1b(0\x07", {.modes = 3}},
      {"\x1b[6n", {.queries = 1}},
      {"\x1b[>c", {.queries = 1}},
      {"\x1b]11;?\x07", {.queries = 1}},
      {"\x1b]0;title\x07", {.modes = 1}},
  };
  for (const Case& c : cases) {
    Screen t;
    const OutputKinds kinds = t.feed(c.bytes);
    EXPECT_EQ(kinds.printed, c.kinds.printed) << c.bytes;
    EXPECT_EQ(kinds.erases, c.kinds.erases) << c.bytes;
    EXPECT_EQ(kinds.attributes, c.kinds.attributes) << c.bytes;
    EXPECT_EQ(kinds.moves, c.kinds.moves) << c.bytes;
    EXPECT_EQ(kinds.modes, c.kinds.modes) << c.bytes;
    EXPECT_EQ(kinds.queries, c.kinds.queries) << c.bytes;
  }
  Screen t;
  EXPECT_TRUE(t.feed("\x1b[12;30H").onlyCursorMoves());
  EXPECT_FALSE(t.feed("\x1b[12;30Hx").onlyCursorMoves());
}

TEST(TerminalEmulator, ChangedCellsAreTheOnesThatLookDifferent) {
  Screen before;
  Screen after;
  // A blank's foreground does not show; its background and a glyph do.
  after.feed("\x1b[31m \x1b[42m \x1b[0mx");
  EXPECT_EQ(Screen::changedCells(before.cells(), after.cells()), 2);
  // Reverse video shows.
  Screen reversed;
  reversed.feed("\x1b[7m ");
  EXPECT_EQ(Screen::changedCells(before.cells(), reversed.cells()), 0);
  reversed.feed("\x1b[1;1H\x1b[7;31m ");
  EXPECT_EQ(Screen::changedCells(before.cells(), reversed.cells()), 1);
}

}  // namespace
}  // namespace emulator
