// A file of screens as a terminal showed them: what the benchmarks record
// from the game's output and what the reference curses program draws again.
// Header-only, so that the reference program needs nothing of the game.
//
// Each screen: three 32-bit numbers (cursor row, cursor column, cursor
// visible), then rows x columns cells of (32-bit glyph, 16-bit foreground,
// 16-bit background, 8-bit attributes), all in the machine's byte order.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {

inline constexpr int kDumpRows = 25;
inline constexpr int kDumpColumns = 80;

struct DumpCell {
  std::uint32_t glyph = ' ';
  std::int16_t foreground = -1;  // -1: the terminal's default
  std::int16_t background = -1;
  std::uint8_t attributes = 0;  // as TerminalScreen: 1 bold, 2 dim, 4 italic,
                                // 8 underline, 16 blink, 32 reverse, 64 invisible
};

struct DumpScreen {
  std::int32_t cursorRow = 1;
  std::int32_t cursorColumn = 1;
  std::int32_t cursorVisible = 0;
  std::vector<DumpCell> cells = std::vector<DumpCell>(kDumpRows * kDumpColumns);
};

inline bool writeScreen(std::FILE* file, const DumpScreen& screen) {
  const std::int32_t head[3] = {screen.cursorRow, screen.cursorColumn, screen.cursorVisible};
  if (std::fwrite(head, sizeof head, 1, file) != 1) return false;
  for (const DumpCell& cell : screen.cells) {
    if (std::fwrite(&cell.glyph, sizeof cell.glyph, 1, file) != 1 ||
        std::fwrite(&cell.foreground, sizeof cell.foreground, 1, file) != 1 ||
        std::fwrite(&cell.background, sizeof cell.background, 1, file) != 1 ||
        std::fwrite(&cell.attributes, sizeof cell.attributes, 1, file) != 1) {
      return false;
    }
  }
  return true;
}

// False at the end of the file (or on a short one).
inline bool readScreen(std::FILE* file, DumpScreen& screen) {
  std::int32_t head[3];
  if (std::fread(head, sizeof head, 1, file) != 1) return false;
  screen.cursorRow = head[0];
  screen.cursorColumn = head[1];
  screen.cursorVisible = head[2];
  for (DumpCell& cell : screen.cells) {
    if (std::fread(&cell.glyph, sizeof cell.glyph, 1, file) != 1 ||
        std::fread(&cell.foreground, sizeof cell.foreground, 1, file) != 1 ||
        std::fread(&cell.background, sizeof cell.background, 1, file) != 1 ||
        std::fread(&cell.attributes, sizeof cell.attributes, 1, file) != 1) {
      return false;
    }
  }
  return true;
}

}  // namespace bench
