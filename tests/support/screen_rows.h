// Screen rows as the tests write and compare them: a row built from pieces
// at their columns, and one comparison of rows that shows both screens when
// they differ.
//
// Offered to: the game tests (rows of the screen model and its dumps) and the
// end-to-end journeys (rows of a terminal pane).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

// The text without its trailing blanks, as screen rows are compared.
inline std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// One row of text with each piece starting at its 1-based column:
// placed({{1, "(F)ight"}, {40, "(I)nn"}}).
inline std::string placed(std::initializer_list<std::pair<int, std::string_view>> pieces) {
  std::string row;
  for (const auto& [column, text] : pieces) {
    const auto at = static_cast<std::size_t>(column - 1);
    if (row.size() < at + text.size()) row.resize(at + text.size(), ' ');
    row.replace(at, text.size(), text);
  }
  return row;
}

// Compares rows with the expected rows, row 1 first. Trailing blanks of a row
// and missing rows at the end count as blank. A failure shows both screens,
// marking each row that differs.
inline ::testing::AssertionResult rowsAre(const std::vector<std::string>& rows,
                                          const std::vector<std::string>& expected) {
  const std::size_t count = std::max(rows.size(), expected.size());
  bool same = true;
  std::string shown;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string got = i < rows.size() ? trimmed(rows[i]) : "";
    const std::string want = i < expected.size() ? trimmed(expected[i]) : "";
    std::string number = i < 9 ? " " : "";
    number += std::to_string(i + 1);
    shown += (got == want ? "  " : "! ") + number + " got  |" + got + "|\n";
    if (got != want) {
      shown += "   " + number + " want |" + want + "|\n";
      same = false;
    }
  }
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rows differ (\"!\" marks a difference)\n" << shown;
}

// The rows of a screen dump: rows joined by line ends, as Screen::text(),
// foregroundText() and backgroundText() give them.
inline std::vector<std::string> rowsOf(const std::string& dump) {
  std::vector<std::string> rows;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  return rows;
}

// The comparison for a screen dump.
inline ::testing::AssertionResult rowsAre(const std::string& dump, const std::vector<std::string>& expected) {
  return rowsAre(rowsOf(dump), expected);
}

}  // namespace support
