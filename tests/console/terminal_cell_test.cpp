/*
 * Checks how the console turns a model cell, a CP437 byte with two palette colours, into what a
 * terminal is given. The byte sweeps cover the range of the input while the tables pin exact
 * glyphs, colours and attributes, so a changed mapping has to be matched here. The later tests
 * repeat the glyph checks on whole screens turned into text, where UTF-8 encoding and the dropping
 * of blank space also count.
 */
#include "console/terminal_cell.h"

#include <gtest/gtest.h>

namespace console {
namespace {

using cp437::GlyphSet;

// Every pairing of the three depths with the two glyph sets, listed by hand: a new depth or set is
// swept only once it is added here.
constexpr TerminalTraits kAllTraits[] = {
    {ColourDepth::Sixteen, GlyphSet::Unicode}, {ColourDepth::Sixteen, GlyphSet::Ascii},
    {ColourDepth::Eight, GlyphSet::Unicode},   {ColourDepth::Eight, GlyphSet::Ascii},
    {ColourDepth::None, GlyphSet::Unicode},    {ColourDepth::None, GlyphSet::Ascii},
};

// A name typed or edited into a save file can hold any byte (ESC, BEL, CR,
// DEL, the C1 range): the terminal is only ever given a visible glyph.
TEST(TerminalCell, NoByteOfTheModelReachesTheTerminalAsAControlCharacter) {
  for (const TerminalTraits& traits : kAllTraits) {
    // The counter is an int because an unsigned char wraps from 255 to 0 and would never end the
    // loop.
    for (int byte = 0; byte < 256; ++byte) {
      const TerminalCell shown = terminalCell(Cell{static_cast<unsigned char>(byte), 7, 0}, traits);
      EXPECT_GE(shown.glyph, 0x20U) << byte;
      // DEL and the C1 range lie above 0x20, so the lower bound alone would let them through.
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
  // The mapping exchanges bit 0 and bit 2 and keeps the bright bit: 1 becomes 4, and 11 (1011)
  // becomes 14 (1110).
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(terminalColour(colour), expected[colour]) << colour;
    const TerminalCell shown = terminalCell(Cell{'x', static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour)},
                                            TerminalTraits{ColourDepth::Sixteen, GlyphSet::Unicode});
    EXPECT_EQ(shown.foreground, expected[colour]) << colour;
    EXPECT_EQ(shown.background, expected[colour]) << colour;
    // With sixteen colours the number itself carries the brightness, so bold must stay off even
    // for 8 to 15.
    EXPECT_FALSE(shown.bold) << colour;
    EXPECT_FALSE(shown.reverse) << colour;
  }
}

// The last two values of each expected cell are bold and reverse. Taking 15 on 9 at eight colours:
// 15 less 8 is 7, white, with bold standing for the lost 8; 9 less 8 is 1, blue, and its
// brightness is dropped.
TEST(TerminalCell, FallbacksForFewerColours) {
  struct Case {
    ColourDepth depth;
    // Kept as int so that a failure message prints numbers; a std::uint8_t would be streamed as a
    // character.
    int foreground, background;
    TerminalCell expected;
  };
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

TEST(TerminalCell, ColourDepthFromTheTerminalsCount) {
  EXPECT_EQ(colourDepthFor(256), ColourDepth::Sixteen);
  EXPECT_EQ(colourDepthFor(16), ColourDepth::Sixteen);
  // One short of sixteen already falls back to eight.
  EXPECT_EQ(colourDepthFor(15), ColourDepth::Eight);
  EXPECT_EQ(colourDepthFor(8), ColourDepth::Eight);
  EXPECT_EQ(colourDepthFor(2), ColourDepth::None);
  EXPECT_EQ(colourDepthFor(-1), ColourDepth::None);
}

// Rows and columns count from 1, and the text is stored byte by byte as CP437, not UTF-8. Cells
// not written keep the state of a new Screen.
Screen screenWith(std::initializer_list<std::pair<int, std::string>> rows) {
  Screen screen;
  for (const auto& [row, text] : rows) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      screen.at(row, static_cast<int>(i) + 1).character = static_cast<unsigned char>(text[i]);
    }
  }
  return screen;
}

TEST(TerminalCell, TheLastScreenAsText) {
  // 0x82 is é in CP437. The space after \x07 also ends the escape, since the e of "end" is a hex
  // digit. Rows 2 and 4 come out as empty lines, while nothing follows row 5.
  const Screen screen = screenWith({{1, "  The very earth"}, {3, "caf\x82"}, {5, "\x1b\x07 end"}});
  EXPECT_EQ(screenAsText(screen, GlyphSet::Unicode), "  The very earth\n\ncafé\n\n←• end\n");
  EXPECT_EQ(screenAsText(screen, GlyphSet::Ascii), "  The very earth\n\ncafe\n\n<* end\n");
  EXPECT_EQ(screenAsText(Screen{}, GlyphSet::Unicode), "");
}

TEST(TerminalCell, TheLastScreenAsTextHoldsNoControlCharacter) {
  Screen screen;
  for (int byte = 0; byte < 256; ++byte) {
    // Lays the bytes out row by row: byte 0 at row 1, column 1, and byte kColumns at the start of
    // row 2.
    screen.at(1 + byte / kColumns, 1 + byte % kColumns).character = static_cast<unsigned char>(byte);
  }
  for (const GlyphSet glyphs : {GlyphSet::Unicode, GlyphSet::Ascii}) {
    const std::string text = screenAsText(screen, glyphs);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      // Newline is exempt because it ends each row; UTF-8 lead and continuation bytes are 0x80 or
      // more and pass.
      EXPECT_TRUE(c >= 0x20 || c == '\n') << i;
      EXPECT_NE(c, 0x7F) << i;
      // The C1 controls would be C2 80 to C2 9F in UTF-8.
      if (c == 0xC2 && i + 1 < text.size()) {
        // The cent sign shown for 0x9B, for one, is C2 A2 and passes.
        EXPECT_GE(static_cast<unsigned char>(text[i + 1]), 0xA0) << i;
      }
      if (glyphs == GlyphSet::Ascii) {
        EXPECT_LT(c, 0x80) << i;
      }
    }
  }
}

}  // namespace
}  // namespace console
