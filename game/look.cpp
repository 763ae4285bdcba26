/*
 * Builds the pieces that screens share from plain console calls, the larger ones using the
 * smaller: titleBar ends with separatorLine, and showNotice with morePrompt. Those two smaller
 * pieces set no colour, so the caller's colour shows through.
 */
#include "game/look.h"

#include <string>

namespace game {

using console::kLineEnd;

void separatorLine(console::Console& console, Separator length) {
  // Built on the first call and kept for later ones: 32 pairs and a closing dash make 65
  // characters, and 37 pairs below make 75.
  static const std::string kShort = [] {
    std::string s;
    for (int i = 0; i < 32; ++i) s += "-=";
    return s + "-";
  }();
  static const std::string kLong = [] {
    std::string s;
    for (int i = 0; i < 37; ++i) s += "-=";
    return s + "-";
  }();
  console.printText(length == Separator::Short ? kShort : kLong, kLineEnd);
}

void titleBar(console::Console& console, std::string_view title, int separatorColour, Separator length) {
  console.setColour(15, 9);
  console.placeCursor(3, 1);
  console.printText(title, kLineEnd);
  console.setColour(separatorColour, 0);
  separatorLine(console, length);
}

void menuLine(console::Console& console, int row, int column, char key, std::string_view label, int keyColour) {
  console.setColour(10);
  console.placeCursor(row, column);
  console.printText("(", kLineEnd);
  console.setColour(keyColour);
  // The bracket was printed with a line end, so each further piece has to be placed on the row
  // again.
  console.placeCursor(row, column + 1);
  console.printText(std::string(1, key), kLineEnd);
  console.setColour(10);
  console.placeCursor(row, column + 2);
  console.printText(label, kLineEnd);
}

void morePrompt(console::Console& console, int row) {
  console.placeCursor(row, 40);
  console.printText("<MORE>", kLineEnd);
  console.waitKey();
}

void showNotice(console::Console& console, std::initializer_list<std::string_view> lines, int promptRow) {
  console.clearScreen();
  console.setColour(10);
  console.placeCursor(3, 1);
  for (const std::string_view line : lines) {
    // An empty entry takes up no row; the next line moves up into its place.
    if (!line.empty()) console.printText(line, kLineEnd);
  }
  morePrompt(console, promptRow);
}

}  // namespace game
