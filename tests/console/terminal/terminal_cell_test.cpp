/*
 * Checks how a cell of the screen model, a code page 437 byte with two palette colours, becomes
 * what a terminal is given: a glyph, terminal colours, bold and reverse. The traits passed to
 * terminalCell() choose the colour depth and the glyph set, and colourDepthFor() gets the depth
 * from a number of colours. The last tests build whole screens and ask lastRowShown() how far down
 * anything can be seen.
 */
#include "console/terminal/terminal_cell.h"

#include <gtest/gtest.h>

namespace console {
namespace {

using cp437::GlyphSet;

// Every pairing of the three depths with the two glyph sets, 3 x 2 = 6. The list is written by
// hand, so a new depth or set is tested only once it is added here.
constexpr TerminalTraits kAllTraits[] = {
    {ColourDepth::Sixteen, GlyphSet::Unicode}, {ColourDepth::Sixteen, GlyphSet::Ascii},
    {ColourDepth::Eight, GlyphSet::Unicode},   {ColourDepth::Eight, GlyphSet::Ascii},
    {ColourDepth::None, GlyphSet::Unicode},    {ColourDepth::None, GlyphSet::Ascii},
};

// A name typed or edited into a save file can hold any byte (ESC, BEL, CR,
// DEL, the C1 range): the terminal is only ever given a visible glyph.
TEST(TerminalCell, NoByteOfTheModelReachesTheTerminalAsAControlCharacter) {
  for (const TerminalTraits& traits : kAllTraits) {
    for (int byte = 0; byte < 256; ++byte) {
      const TerminalCell shown = terminalCell(Cell{static_cast<unsigned char>(byte), 7, 0}, traits);
      EXPECT_GE(shown.glyph, 0x20U) << byte;
      // 7F is DEL and 80 to 9F are the C1 controls. The test is on the code point sent, not on the
      // model's byte: byte 9B is fine because it is shown as a cent sign.
      EXPECT_FALSE(shown.glyph >= 0x7F && shown.glyph <= 0x9F) << byte;
      if (traits.glyphs == GlyphSet::Ascii) {
        EXPECT_LT(shown.glyph, 0x7FU) << byte;
      }
    }
  }
}

TEST(TerminalCell, ControlBytesShowTheirSymbols) {
  const TerminalTraits unicode{ColourDepth::Sixteen, GlyphSet::Unicode};
  EXPECT_EQ(terminalCell(Cell{0x1B, 7, 0}, unicode).glyph, U'←');  // ESC
  EXPECT_EQ(terminalCell(Cell{0x07, 7, 0}, unicode).glyph, U'•');  // BEL
  EXPECT_EQ(terminalCell(Cell{0x0D, 7, 0}, unicode).glyph, U'♪');  // CR
  EXPECT_EQ(terminalCell(Cell{0x9B, 7, 0}, unicode).glyph, U'¢');  // the 8-bit CSI
  const TerminalTraits ascii{ColourDepth::Sixteen, GlyphSet::Ascii};
  EXPECT_EQ(terminalCell(Cell{0x1B, 7, 0}, ascii).glyph, U'<');
  EXPECT_EQ(terminalCell(Cell{0x00, 7, 0}, ascii).glyph, U' ');
}

// Palette order: black, blue, green, cyan, red, magenta, brown, light grey,
// then the bright versions. Terminal order swaps blue/red and cyan/yellow.
TEST(TerminalCell, PaletteColoursMapToTerminalColours) {
  // The swap exchanges bits 0 and 2 and leaves bits 1 and 3 alone: blue 1 (001) becomes 4 (100),
  // and 11 (1011) becomes 14 (1110).
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(terminalColour(colour), expected[colour]) << colour;
    const TerminalCell shown = terminalCell(Cell{'x', static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour)},
                                            TerminalTraits{ColourDepth::Sixteen, GlyphSet::Unicode});
    EXPECT_EQ(shown.foreground, expected[colour]) << colour;
    EXPECT_EQ(shown.background, expected[colour]) << colour;
    // With sixteen colours the brightness is part of the colour number, so bold must stay off even
    // for 8 to 15.
    EXPECT_FALSE(shown.bold) << colour;
    EXPECT_FALSE(shown.reverse) << colour;
  }
}

TEST(TerminalCell, FallbacksForFewerColours) {
  struct Case {
    ColourDepth depth;
    int foreground, background;
    TerminalCell expected;
  };
  // In the first case 15 is 8 + 7, so the foreground is white with bold standing for the 8; the
  // background 9 is 8 + 1 and keeps only blue. Without colours the same cell has both flags set,
  // and its colour fields stay 0.
  const Case cases[] = {
      // Eight colours: bright foregrounds by bold, backgrounds lose brightness.
      {ColourDepth::Eight, 15, 9, {U'x', terminal_colour::kWhite, terminal_colour::kBlue, true, false}},
      {ColourDepth::Eight, 7, 0, {U'x', terminal_colour::kWhite, terminal_colour::kBlack, false, false}},
      {ColourDepth::Eight, 8, 0, {U'x', terminal_colour::kBlack, terminal_colour::kBlack, true, false}},
      {ColourDepth::Eight, 10, 0, {U'x', terminal_colour::kGreen, terminal_colour::kBlack, true, false}},
      {ColourDepth::Eight, 13, 0, {U'x', terminal_colour::kMagenta, terminal_colour::kBlack, true, false}},
      {ColourDepth::Eight, 14, 0, {U'x', terminal_colour::kYellow, terminal_colour::kBlack, true, false}},
      {ColourDepth::Eight, 2, 0, {U'x', terminal_colour::kGreen, terminal_colour::kBlack, false, false}},
      {ColourDepth::Eight, 2, 12, {U'x', terminal_colour::kGreen, terminal_colour::kRed, false, false}},
      // No colours: bold for bright, reverse for any background but black.
      {ColourDepth::None, 15, 9, {U'x', 0, 0, true, true}},
      {ColourDepth::None, 2, 0, {U'x', 0, 0, false, false}},
      {ColourDepth::None, 10, 0, {U'x', 0, 0, true, false}},
  };
  for (const Case& c : cases) {
    const Cell cell{'x', static_cast<std::uint8_t>(c.foreground), static_cast<std::uint8_t>(c.background)};
    EXPECT_EQ(terminalCell(cell, TerminalTraits{c.depth, GlyphSet::Unicode}), c.expected)
        << c.foreground << " on " << c.background;
  }
}

// The limits are lower bounds: 16 and up gives sixteen colours, 8 to 15 gives eight, and anything
// less, a negative count included, gives none.
TEST(TerminalCell, ColourDepthFromTheTerminalsCount) {
  EXPECT_EQ(colourDepthFor(256), ColourDepth::Sixteen);
  EXPECT_EQ(colourDepthFor(16), ColourDepth::Sixteen);
  EXPECT_EQ(colourDepthFor(15), ColourDepth::Eight);
  EXPECT_EQ(colourDepthFor(8), ColourDepth::Eight);
  EXPECT_EQ(colourDepthFor(2), ColourDepth::None);
  EXPECT_EQ(colourDepthFor(-1), ColourDepth::None);
}

// Rows and columns count from 1, hence the i + 1. The text must fit the row, as nothing here cuts
// it. The cast keeps bytes from 0x80 up as 128 to 255 where char is signed.
Screen screenWith(std::initializer_list<std::pair<int, std::string>> rows) {
  Screen screen;
  for (const auto& [row, text] : rows) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      screen.at(row, static_cast<int>(i) + 1).character = static_cast<unsigned char>(text[i]);
    }
  }
  return screen;
}

// The result is a row number from 1, with 0 for a screen that shows nothing. Empty rows in between
// do not matter: text on rows 1 and 5 gives 5.
TEST(TerminalCell, TheLastRowShownIsTheLastWithAGlyphOrABackground) {
  Screen onlyBlanks = screenWith({{3, "   "}, {7, std::string("\0\xff", 2)}});
  Screen background;
  // Only the background is set, so the character stays blank and the colour alone must make row 12
  // count.
  background.at(12, 40).background = 1;
  struct Case {
    const char* what;
    Screen screen;
    int lastRow;
  };
  const Case cases[] = {
      {"nothing written", Screen{}, 0},
      {"text on rows 1 and 5", screenWith({{1, "  The very earth"}, {5, "\x1b\x07 end"}}), 5},
      {"a glyph in the last cell", screenWith({{25, std::string(79, ' ') + "x"}}), 25},
      {"blanks, NUL and 255 show nothing", onlyBlanks, 0},
      {"a coloured blank shows", background, 12},
      {"a control byte shows as a glyph", screenWith({{9, "\x01"}}), 9},
  };
  for (const Case& c : cases) EXPECT_EQ(lastRowShown(c.screen), c.lastRow) << c.what;
}

}  // namespace
}  // namespace console
