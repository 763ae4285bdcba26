#include "console/model/screen.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <type_traits>

namespace console {

namespace {

std::size_t indexOf(int row, int column) {
  assert(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
  return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
}

char hexDigit(unsigned value) { return "0123456789abcdef"[value & 15U]; }

// Builds a dump of all rows from one character per cell, dropping trailing
// blanks of each row and trailing empty rows.
std::string dump(const Screen& screen, const std::function<char(const Cell&)>& show) {
  std::string out;
  std::string pendingRows;
  for (int row = 1; row <= kRows; ++row) {
    std::string line;
    for (int column = 1; column <= kColumns; ++column) line += show(screen.at(row, column));
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 1) pendingRows += '\n';
    pendingRows += line;
    if (!line.empty()) {
      out += pendingRows;
      pendingRows.clear();
    }
  }
  return out;
}

}  // namespace

Cell& Screen::at(int row, int column) { return cells_[indexOf(row, column)]; }
const Cell& Screen::at(int row, int column) const { return cells_[indexOf(row, column)]; }

void Screen::fill(Cell blank) { cells_.fill(blank); }

// A cell is its bytes alone, so rows compare as bytes: the frame builder
// asks this of every row before every key, and a paste is many keys.
static_assert(std::has_unique_object_representations_v<Cell>);

bool Screen::operator==(const Screen& other) const {
  return std::memcmp(cells_.data(), other.cells_.data(), sizeof cells_) == 0;
}

bool Screen::sameRow(const Screen& other, int row) const {
  const std::size_t begin = indexOf(row, 1);
  return std::memcmp(&cells_[begin], &other.cells_[begin], kColumns * sizeof(Cell)) == 0;
}

void Screen::scrollUp(int first, int last, Cell blank) {
  auto begin = cells_.begin() + static_cast<std::ptrdiff_t>(indexOf(first, 1));
  auto end = cells_.begin() + static_cast<std::ptrdiff_t>(indexOf(last, 1)) + kColumns;
  std::move(begin + kColumns, end, begin);
  std::fill(end - kColumns, end, blank);
}

std::string Screen::rowText(int row) const {
  std::string line;
  for (int column = 1; column <= kColumns; ++column) line += static_cast<char>(at(row, column).character);
  return line;
}

std::string Screen::text() const {
  return dump(*this, [](const Cell& c) { return static_cast<char>(c.character); });
}

std::string Screen::foregroundText() const {
  return dump(*this, [](const Cell& c) { return c.character == ' ' ? ' ' : hexDigit(c.foreground); });
}

std::string Screen::backgroundText() const {
  return dump(*this, [](const Cell& c) { return c.background == 0 ? ' ' : hexDigit(c.background); });
}

}  // namespace console
