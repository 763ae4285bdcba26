/*
 * Draws the town square, turns the key pressed into the next screen, and holds the small screens
 * around it: the fight gate, two notices and the farewell. One table drives both the drawing of
 * the menu and the matching of its keys; a second adds keys that are matched but not drawn as
 * entries. The square prints game.run.townGreeting, which has to be set before it is shown. None
 * of these functions changes the character.
 */
#include "game/town.h"

#include <array>
#include <string_view>

#include "game/look.h"

namespace game {

using console::kLineEnd;
using console::kStay;

namespace {

// The menu of the square, each entry with the screen its key leads to.
struct TownEntry {
  int row;
  int column;
  char key;
  // The text after the key letter, which is left out here because the entry gives it separately.
  std::string_view label;
  int keyColour;
  ScreenId goesTo;
};

// The order counts beyond the drawing: the left column's keys come first, then the right column's,
// and kKeyHint has to name them in the same sequence or the build fails.
constexpr std::array<TownEntry, 10> kTownMenu{{
    {7, 1, 'F', ")ight Something", 13, ScreenId::FightGate},
    {8, 1, 'H', ")ouse o' Healin'", 13, ScreenId::HouseOfHealing},
    {9, 1, 'B', ")ank of Mossglen", 13, ScreenId::Bank},
    {10, 1, 'W', ")eapons of War", 13, ScreenId::WeaponShop},
    {11, 1, 'X', ")pert Menu", 15, ScreenId::ExpertMode},
    {7, 40, 'I', ")nn of Refuge", 13, ScreenId::Inn},
    {8, 40, 'A', ")rmor Hut", 13, ScreenId::ArmorShop},
    {9, 40, 'T', ")rain for War", 13, ScreenId::TrainingGrounds},
    {10, 40, 'V', ")iew yourself", 13, ScreenId::StatsScreen},
    {11, 40, 'Q', ")uit this place!", 15, ScreenId::Departure},
}};

// The keys the menu does not show.
struct HiddenKey {
  char key;
  ScreenId goesTo;
};

// Going from the square to TownSquare again is what redraws it for "?".
constexpr std::array<HiddenKey, 3> kHiddenKeys{{
    {'?', ScreenId::TownSquare},
    {'1', ScreenId::WeaponList},
    {'2', ScreenId::ArmorList},
}};

// Row 20 of the square: the menu's keys in table order, then the redraw key.
constexpr std::string_view kKeyHint = "(F,H,B,W,X,I,A,T,V,Q,? to redraw)";

constexpr bool hintNamesTheMenuKeys() {
  // Index 0 holds the opening bracket. Each entry then takes two characters, its key and a comma,
  // so ten entries end at index 21, where the redraw text has to begin.
  std::size_t at = 1;
  for (const TownEntry& entry : kTownMenu) {
    if (kKeyHint[at] != entry.key || kKeyHint[at + 1] != ',') return false;
    at += 2;
  }
  return kKeyHint.substr(at) == "? to redraw)";
}
static_assert(hintNamesTheMenuKeys(), "kKeyHint must list the keys of kTownMenu in its order, then \"? to redraw)\"");

constexpr std::array<std::string_view, 4> kFarewellTable{
    "The black thing inside your soul rejoices...",
    "The very trees seem to moan as you leave...",
    "The very earth seems to groan at your departure...",
    "Echoing screams fill the wastelands as you close your eyes.",
};

}  // namespace

ScreenId townSquare(Game& game) {
  console::Console& console = game.console;
  console.clearScreen();
  titleBar(console, " Town Square ", 10, Separator::Short);
  console.setColour(2);
  console.printText(game.run.townGreeting, kLineEnd);
  for (const TownEntry& entry : kTownMenu) {
    menuLine(console, entry.row, entry.column, entry.key, entry.label, entry.keyColour);
  }
  console.setColour(8);
  console.placeCursor(20, 1);
  console.printText(kKeyHint, kLineEnd);
  console.setColour(10);
  console.placeCursor(22, 1);
  console.printText("Your choice, ", kStay);
  console.printText(game.character.name, kStay);
  console.printText("?", kLineEnd);

  // A key found in neither table is dropped, and the loop waits for the next one without
  // redrawing.
  for (;;) {
    const auto key = console.nextKey();
    for (const TownEntry& entry : kTownMenu) {
      if (isMenuKey(key, entry.key)) return entry.goesTo;
    }
    for (const HiddenKey& hidden : kHiddenKeys) {
      if (isMenuKey(key, hidden.key)) return hidden.goesTo;
    }
  }
}

ScreenId fightGate(Game& game) {
  // This only tests the count and does not use up a fight; exactly 1 left still lets the player
  // through.
  return game.character.monsterFights >= 1 ? ScreenId::Encounter : ScreenId::NoFightsLeft;
}

ScreenId noFightsLeft(Game& game) {
  showNotice(game.console, {"Sorry, but you've used your fights for today. Try again tomorrow."}, 5);
  return ScreenId::TownSquare;
}

ScreenId expertMode(Game& game) {
  console::Console& console = game.console;
  console.clearScreen();
  titleBar(console, " X-Pert Mode ", 10, Separator::Long);
  console.setColour(2);
  console.printText("Sorry, but this has yet to be invented.", kLineEnd);
  console.printText("However, you may want to try pushing 1 or 2 while in town...", kLineEnd);
  console.setColour(10);
  morePrompt(console, 10);
  return ScreenId::TownSquare;
}

ScreenId departure(Game& game) {
  console::Console& console = game.console;
  console.clearScreen();
  const int draw = console.drawRandom(static_cast<int>(kFarewellTable.size()));
  console.setColour(2, 0);
  console.placeCursor(1, 3);
  // The draw is used as a number from 1 to the table's size, so 1 is taken off for the index: a
  // draw of 1 picks the first farewell and 4 the last.
  console.printText(kFarewellTable[static_cast<std::size_t>(draw - 1)], kLineEnd);
  console.pauseSeconds(1);
  console.setColour(15);
  console.placeCursor(5, 5);
  console.printText("RETURNING TO THE MUNDANE WORLD...", kLineEnd);
  return ScreenId::End;
}

}  // namespace game
