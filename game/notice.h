// A notice: the short message screens of the town (no fights left, the
// healer's turn-aways, the shops' refusals).
#pragma once

#include <initializer_list>
#include <string_view>

#include "console/console.h"

namespace game {

// Clears the screen, prints each non-empty line from row 3, column 1 in
// colour 10, then shows the <MORE> prompt at `promptRow` and waits for a key.
void showNotice(console::Console& console, std::initializer_list<std::string_view> lines, int promptRow);

}  // namespace game
