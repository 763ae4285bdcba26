// The game's look: the title bars, separators, menu lines, the <MORE> prompt
// and the notice screen that every place of the game is drawn with, and the
// one way a menu matches its keys.
//
// Offered to: the screens in game/. Each piece is a short fixed sequence of
// console operations; see each function for where it leaves the cursor.
#pragma once

#include <initializer_list>
#include <string_view>

#include "console/model/console.h"
#include "console/model/keys.h"

namespace game {

enum class Separator { Short, Long };  // 65 or 75 characters of "-=-=...-"

// Prints the separator text with a line end, in the current colours.
void separatorLine(console::Console& console, Separator length);

// Colours 15 on 9, row 3, column 1, the title with a line end; then colours
// `separatorColour` on 0 and the separator on row 4. The cursor ends at row 5,
// column 1.
void titleBar(console::Console& console, std::string_view title, int separatorColour, Separator length);

// "(" at (row, column) in colour 10, the key letter one column right in
// `keyColour`, the label two columns right in colour 10, each with a line
// end. The cursor ends at column 1 of the next row, colour 10.
void menuLine(console::Console& console, int row, int column, char key, std::string_view label, int keyColour = 13);

// "<MORE>" at (row, 40) in the current colour with a line end, then waits
// for any key, which is discarded.
void morePrompt(console::Console& console, int row);

// The notice screen: clears the screen, prints each non-empty line from row
// 3, column 1 in colour 10, then shows the <MORE> prompt at `promptRow` and
// waits for a key.
void showNotice(console::Console& console, std::initializer_list<std::string_view> lines, int promptRow);

// A key typed on a menu chooses `menuKey`: a letter in either case, any other
// key only as itself. An extended key never chooses anything.
constexpr bool isMenuKey(const console::KeyText& key, char menuKey) {
  if (key.size() != 1) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(key[0]) == lower(menuKey);
}

}  // namespace game
