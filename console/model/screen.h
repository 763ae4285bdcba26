// The screen model: a plain, copyable grid of 25 x 80 cells.
//
// Offered to: the console (which draws into it), the devices (which mirror it
// to a real terminal or record it), and tests (which compare its text and
// colour dumps with literal rows). Rows and columns are 1-based, as on the
// game's screens. A cell holds an 8-bit character of code page 437 and a
// foreground and a background colour of the 16-colour palette.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace console {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
// Line ends and wrapping scroll rows 1 to kTextWindowBottom only.
inline constexpr int kTextWindowBottom = 24;

struct Cell {
  unsigned char character = ' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Cell& at(int row, int column);
  const Cell& at(int row, int column) const;

  // Every cell becomes a blank in the given background colour.
  void fill(Cell blank);
  // Moves rows first+1..last up by one row; row `last` becomes `blank`.
  void scrollUp(int first, int last, Cell blank);

  // Whether `row` holds the same cells here and in `other`.
  bool sameRow(const Screen& other, int row) const;

  // One row's characters (80 of them, trailing blanks kept).
  std::string rowText(int row) const;
  // All rows, trailing blanks of each row and trailing empty rows dropped,
  // joined by '\n'.
  std::string text() const;
  // Like text(), but each non-blank cell shows its foreground as a hex digit.
  std::string foregroundText() const;
  // Like text(), but each cell whose background is not 0 shows it as a hex
  // digit; cells on background 0 show as blanks.
  std::string backgroundText() const;

  bool operator==(const Screen& other) const;  // compares the cells as bytes

 private:
  std::array<Cell, kRows * kColumns> cells_{};
};

}  // namespace console
