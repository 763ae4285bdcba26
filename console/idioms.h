// The screen idioms that every place of the game is drawn with.
//
// Offered to: the screens in game/. Each idiom is a short fixed sequence of
// console operations; see each function for where it leaves the cursor.
#pragma once

#include <string_view>

#include "console/console.h"

namespace console {

enum class Separator { Short, Long };  // 65 or 75 characters of "-=-=...-"

// Prints the separator text with a line end, in the current colours.
void separatorLine(Console& console, Separator length);

// Colours 15 on 9, row 3, column 1, the title with a line end; then colours
// `separatorColour` on 0 and the separator on row 4. The cursor ends at row 5,
// column 1.
void titleBar(Console& console, std::string_view title, int separatorColour, Separator length);

// "(" at (row, column) in colour 10, the key letter one column right in
// `keyColour`, the label two columns right in colour 10, each with a line
// end. The cursor ends at column 1 of the next row, colour 10.
void menuLine(Console& console, int row, int column, char key, std::string_view label, int keyColour = 13);

// "<MORE>" at (row, 40) in the current colour with a line end, then waits
// for any key, which is discarded.
void morePrompt(Console& console, int row);

}  // namespace console
