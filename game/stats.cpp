/*
 * Saves the character, then draws its values in two columns and returns to the town square after
 * the prompt. The left column flows line by line below the title, while the right one is placed
 * row by row at column 43. The two helpers keep a label and its value together by ending the line
 * only after the value.
 */
#include "game/stats.h"

#include "game/look.h"

namespace game {

using console::kLineEnd;
using console::kStay;

namespace {

template <typename Number>
void numberLine(console::Console& console, std::string_view label, Number value) {
  console.printText(label, kStay);
  console.printNumber(value, kLineEnd);
}

void textLine(console::Console& console, std::string_view label, std::string_view value) {
  console.printText(label, kStay);
  console.printText(value, kLineEnd);
}

}  // namespace

ScreenId statsScreen(Game& game) {
  game.saveCharacter();
  console::Console& console = game.console;
  const save::CharacterRecord& c = game.character;

  console.clearScreen();
  titleBar(console, " " + c.name + "'s Stats ", 10, Separator::Long);

  numberLine(console, "Experience     :", c.experience);
  numberLine(console, "Level          :", c.level);
  numberLine(console, "Monster Fights :", c.monsterFights);
  numberLine(console, "Gold           :", c.gold);
  textLine(console, "Weapon         :", c.weapon);
  textLine(console, "Armor          :", c.armor);
  numberLine(console, "Charm          :", c.charm);

  // The left column's seven lines have filled rows 5 to 11, so the cursor goes back up to row 5.
  // Each kLineEnd then takes it away from column 43, which is why it is placed again for every
  // row.
  console.placeCursor(5, 43);
  textLine(console, "Sex            :", c.sex);
  console.placeCursor(6, 43);
  console.printText("Hit Points     : (", kStay);
  console.printNumber(c.hitPoints, kStay);
  console.printText("of", kStay);
  console.printNumber(c.maxHitPoints, kStay);
  console.printText(")", kLineEnd);
  console.placeCursor(7, 43);
  numberLine(console, "Player Fights  :", c.playerFights);
  console.placeCursor(8, 43);
  numberLine(console, "Gold in Bank   :", c.bankGold);
  console.placeCursor(9, 43);
  numberLine(console, "Attack         :", c.attack);
  console.placeCursor(10, 43);
  numberLine(console, "Defense        :", c.defense);
  console.placeCursor(11, 43);
  numberLine(console, "Gems           :", c.gems);

  morePrompt(console, 13);
  return ScreenId::TownSquare;
}

}  // namespace game
