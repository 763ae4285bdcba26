// How a cell of the screen model looks on a real terminal: the glyph drawn,
// the terminal's colour numbers and the attributes that stand in for colours
// the terminal lacks. Pure, so that the mapping is tested without a terminal.
//
// Offered to: the terminal device and its tests.
#pragma once

#include <string>

#include "console/model/screen.h"
#include "console/terminal/cp437.h"

namespace console {

// The colour numbers of a terminal (curses and ANSI order), which differ from
// the console's palette order (blue and red, cyan and brown trade places).
namespace terminal_colour {
inline constexpr int kBlack = 0;
inline constexpr int kRed = 1;
inline constexpr int kGreen = 2;
inline constexpr int kYellow = 3;
inline constexpr int kBlue = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kCyan = 6;
inline constexpr int kWhite = 7;
// Colours 8 to 15 of a terminal with 16 or more are the bright versions.
inline constexpr int kBright = 8;
}  // namespace terminal_colour

enum class ColourDepth {
  Sixteen,  // all 16 colours, foreground and background
  Eight,    // 8 colours: bright foregrounds by bold, backgrounds lose brightness
  None,     // no colours: bright foregrounds by bold, coloured backgrounds reversed
};

// The depth a terminal reporting `colours` colours gets (0 or less: none).
ColourDepth colourDepthFor(int colours);

struct TerminalTraits {
  ColourDepth depth = ColourDepth::Sixteen;
  cp437::GlyphSet glyphs = cp437::GlyphSet::Unicode;
};

struct TerminalCell {
  char32_t glyph = U' ';
  int foreground = 0;  // terminal colour numbers; unused without colours
  int background = 0;
  bool bold = false;
  bool reverse = false;
  bool operator==(const TerminalCell&) const = default;
};

// The terminal colour that shows palette colour 0 to 15 on a 16-colour terminal.
int terminalColour(int paletteColour);

TerminalCell terminalCell(const Cell& cell, const TerminalTraits& traits);

// The last row (1 to 25) on which the screen shows anything: a glyph that is
// not blank, or a background other than black; 0 when it shows nothing. The
// cursor goes below it when the game ends.
int lastRowShown(const Screen& screen);

}  // namespace console
