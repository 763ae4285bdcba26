/*
 * Translates screen cells into what a terminal can draw, and finds how far down a screen is used.
 * The depth in the traits decides how terminalCell treats colours; where there are any, it goes
 * through terminalColour for the numbers. Nothing here keeps state between calls.
 */
#include "console/terminal/terminal_cell.h"

#include <array>

namespace console {

namespace {

// Palette colours 0 to 7 (black, blue, green, cyan, red, magenta, brown, light
// grey) as terminal colours.
constexpr std::array<int, 8> kDarkColours{
    terminal_colour::kBlack, terminal_colour::kBlue,    terminal_colour::kGreen,  terminal_colour::kCyan,
    terminal_colour::kRed,   terminal_colour::kMagenta, terminal_colour::kYellow, terminal_colour::kWhite,
};

bool isBright(int paletteColour) { return (paletteColour & 8) != 0; }

}  // namespace

ColourDepth colourDepthFor(int colours) {
  if (colours >= 16) return ColourDepth::Sixteen;
  if (colours >= 8) return ColourDepth::Eight;
  return ColourDepth::None;
}

int terminalColour(int paletteColour) {
  // The low three bits pick the hue, bit 8 the brightness: palette 9 gives index 1, blue, terminal
  // colour 4, and 8 more makes 12.
  const int dark = kDarkColours[static_cast<std::size_t>(paletteColour & 7)];
  return isBright(paletteColour) ? dark + terminal_colour::kBright : dark;
}

TerminalCell terminalCell(const Cell& cell, const TerminalTraits& traits) {
  TerminalCell shown;
  shown.glyph = cp437::displayed(cell.character, traits.glyphs);
  const int foreground = cell.foreground & 15;
  const int background = cell.background & 15;
  switch (traits.depth) {
    case ColourDepth::Sixteen:
      shown.foreground = terminalColour(foreground);
      shown.background = terminalColour(background);
      break;
    case ColourDepth::Eight:
      // Masking with 7 keeps the result below 8: foreground 14 becomes 6, terminal colour 3, and
      // bold comes from the unmasked value.
      shown.foreground = terminalColour(foreground & 7);
      shown.background = terminalColour(background & 7);
      shown.bold = isBright(foreground);
      break;
    case ColourDepth::None:
      // The colour fields keep their default 0, so cells that differ only in colours not shown
      // compare equal.
      shown.bold = isBright(foreground);
      shown.reverse = background != 0;
      break;
  }
  return shown;
}

int lastRowShown(const Screen& screen) {
  // Going upwards, the first row with anything on it is the answer.
  for (int row = kRows; row >= 1; --row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = screen.at(row, column);
      const bool blank = cell.character == ' ' || cell.character == 0 || cell.character == 0xFF;
      if (cell.background != 0 || !blank) return row;
    }
  }
  return 0;
}

}  // namespace console
