/*
 * Puts up a short message and holds it until a key is pressed; an empty line is skipped without
 * leaving a gap.
 */
#include "game/notice.h"

#include "console/idioms.h"

namespace game {

void showNotice(console::Console& console, std::initializer_list<std::string_view> lines, int promptRow) {
  console.clearScreen();
  console.setColour(10);
  console.placeCursor(3, 1);
  for (const std::string_view line : lines) {
    if (!line.empty()) console.printText(line, console::kLineEnd);
  }
  console::morePrompt(console, promptRow);
}

}  // namespace game
