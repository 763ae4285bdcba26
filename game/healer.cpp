/*
 * Sells healing in two steps: houseOfHealing works out the price once and shows it, then passes
 * the same figure to heal, so the amount shown is the amount charged. heal tests the gold before
 * it touches the record, which leaves a refused character unchanged.
 */
#include "game/healer.h"

#include <cmath>

#include "game/look.h"

namespace game {

using console::kLineEnd;
using console::kStay;

namespace {

// A turn-away at row 3, then the prompt at row 5 and back to town.
ScreenId notice(console::Console& console, std::string_view text) {
  showNotice(console, {text}, 5);
  return ScreenId::TownSquare;
}

ScreenId heal(Game& game, double healCost) {
  save::CharacterRecord& character = game.character;
  // Gold equal to the price is enough.
  if (character.gold < healCost) {
    return notice(game.console, "Sorry, but you are too poor for our services. Please leave NOW!");
  }
  // Taken before the next line overwrites the hit points, since the message reports the
  // difference.
  const double hitPointsHealed = static_cast<double>(character.maxHitPoints) - character.hitPoints;
  character.hitPoints = character.maxHitPoints;
  character.gold -= healCost;
  // One save after both changes keeps the healing and its payment together in the files, and it
  // comes before the wait for a key.
  game.saveCharacter();

  console::Console& console = game.console;
  console.clearScreen();
  console.setColour(10);
  console.placeCursor(3, 1);
  console.printNumber(hitPointsHealed, kStay);
  console.printText("Hit Points have been healed. You feel g-r-r-reat!", kLineEnd);
  morePrompt(console, 5);
  return ScreenId::TownSquare;
}

}  // namespace

double healingPrice(float maxHitPoints, double hitPoints) {
  // Worked in floating point: whole numbers stay exact, and no missing amount
  // an edited file can hold overflows.
  const double missing = std::nearbyint(static_cast<double>(maxHitPoints) - hitPoints);
  const double half = std::trunc(missing / 2);
  return half <= 0 ? 1 : half;
}

ScreenId houseOfHealing(Game& game) {
  const save::CharacterRecord& character = game.character;
  // Written as a negated less-than so that a value that is not a number, which compares false, is
  // turned away too, as are hit points above the maximum.
  if (!(character.hitPoints < character.maxHitPoints)) {
    return notice(game.console, "What, are ya daft? There ain't nuttin wrong wit' ya! Get outta here!");
  }
  const double healCost = healingPrice(character.maxHitPoints, character.hitPoints);

  console::Console& console = game.console;
  console.clearScreen();
  titleBar(console, " House o' Healin' ", 13, Separator::Short);
  console.setColour(2);
  console.printText("What can we do ya' fer?", kLineEnd);
  menuLine(console, 7, 3, 'H', ")eal me wounds matey!");
  menuLine(console, 8, 3, 'Q', ")uit the House o' Healin");
  console.setColour(10);
  console.placeCursor(10, 3);
  console.printText("It'll cost", kStay);
  console.printNumber(healCost, kStay);
  console.printText("gold to heal you.", kLineEnd);
  console.placeCursor(11, 3);
  console.printText("You have", kStay);
  console.printNumber(character.gold, kStay);
  console.printText("gold on ya.", kLineEnd);
  console.placeCursor(12, 3);
  console.printText("Well?", kLineEnd);

  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'H')) return heal(game, healCost);
    if (isMenuKey(key, 'Q')) return ScreenId::TownSquare;
  }
}

}  // namespace game
