/*
 * Carries a new character from the first question to the saved files through a chain of screens,
 * each returning the id of the screen to run next. Answers and rolls go straight into
 * game.character and game.stats, so a later screen relies on what the earlier ones left there.
 * Nothing is written to the game files until newCharacter, which adds the starting kit and saves
 * everything together. It is reached by accepting a roll, or by agreeing to play on after the
 * third refusal.
 */
#include "game/creation.h"

#include <string>

#include "game/catalogs.h"
#include "game/look.h"

namespace game {

using console::kLineEnd;
using console::kStay;

namespace {

// A longer name is cut, not refused: of 17 characters the last is dropped.
constexpr std::size_t kLongestName = 16;

void textAt(console::Console& console, int row, int column, std::string_view text) {
  console.placeCursor(row, column);
  console.printText(text, kLineEnd);
}

// A menu row of creation: "(" in colour 2, the key in 10, ")" in 2, the rest in 10.
void choiceRow(console::Console& console, int row, std::string_view key, std::string_view rest) {
  // The parts stand in fixed columns, 20 to 23, so the key must be one character wide; the ")"
  // would overwrite a second one.
  console.setColour(2);
  textAt(console, row, 20, "(");
  console.setColour(10);
  textAt(console, row, 21, key);
  console.setColour(2);
  textAt(console, row, 22, ")");
  console.setColour(10);
  textAt(console, row, 23, rest);
}

// Draws of 1 and 2 count as 3.
int atLeastThree(int draw) { return draw < 3 ? 3 : draw; }

// For n = 18 the result lies between 3 and 18, and three of the draws (1, 2 and 3) give 3.
float rollAttribute(console::Console& console, int n) { return static_cast<float>(atLeastThree(console.drawRandom(n))); }

// One of the six rolled values: "Str", ":" three columns right, the value.
void rolledValue(console::Console& console, int row, int column, std::string_view label, float value) {
  console.setColour(10);
  textAt(console, row, column, label);
  console.setColour(2);
  textAt(console, row, column + 3, ":");
  console.setColour(10);
  console.placeCursor(row, column + 4);
  console.printNumber(value, kLineEnd);
}

// Completes the records and writes them. The name, the sex and the rolled values must already be
// in place, because attack, defense and hit points are worked out from them here.
void writeNewCharacter(Game& game) {
  // The starting kit is row A of each catalog, but the starting coat's
  // defense bonus is 1, not the row's.
  const CatalogItem& weapon = weaponCatalog.front();
  const CatalogItem& armor = armorCatalog.front();
  constexpr double kStartingArmorBonus = 1;

  save::CharacterRecord& c = game.character;
  save::StatsRecord& s = game.stats;
  c.experience = 1;
  c.level = 1;
  c.monsterFights = kFightsPerDay;
  c.gold = 500;
  c.weapon = std::string(weapon.storedName);
  c.armor = std::string(armor.storedName);
  // A new character starts unhurt, at the maximum that attributeRoll worked out.
  c.hitPoints = c.maxHitPoints;
  c.playerFights = 3;
  c.bankGold = 0;
  // Row A's weapon adds 10, so a strength of 12 gives an attack of 22; an armor class of 9 gives a
  // defense of 10.
  c.attack = s.strength + weapon.bonus;
  c.defense = s.armorClass + kStartingArmorBonus;
  c.gems = 0;
  game.files.writeCharacter(c);
  game.files.writeSavedFlag();
  s.masterFoughtToday = save::kNo;
  s.spareFlag = save::kNo;
  s.weaponNumber = weapon.number;
  s.spareNumber = 0;
  s.armorNumber = armor.number;
  s.weaponPrice = weapon.price;
  s.armorPrice = armor.price;
  s.weaponBonus = weapon.bonus;
  // The same 1 that went into the defense above, so the stored bonus and the defense agree.
  s.armorBonus = kStartingArmorBonus;
  game.files.writeStats(s);
}

}  // namespace

int attributeModifier(int value) {
  switch (value) {
    case 3: return -3;
    case 4: return -2;
    case 5: return -1;
    case 16: return 1;
    case 17: return 2;
    case 18: return 3;
    // Covers the middle values 6 to 15, and also any number outside 3 to 18.
    default: return 0;
  }
}

int armorClassFor(int draw, int dexterity) {
  const int armorClass = atLeastThree(draw) + attributeModifier(dexterity);
  // The sum cannot fall below 0, since the draw counts as at least 3 and the modifier takes away
  // at most 3. Only a lowest draw with a dexterity of 3 gives 3 - 3 = 0, which becomes 1.
  return armorClass == 0 ? 1 : armorClass;
}

int maxHitPointsFor(int draw, int constitution) {
  const int maxHitPoints = atLeastThree(draw) + attributeModifier(constitution);
  // A draw of 2 with a constitution of 3 gives 3 - 3 = 0 and is raised to 10; a draw of 12 with a
  // constitution of 5 stays at 11.
  return maxHitPoints < 10 ? 10 : maxHitPoints;
}

ScreenId wannaPlay(Game& game) {
  console::Console& console = game.console;
  console.clearScreen();
  console.setColour(10);
  textAt(console, 10, 20, "Ya wanna play?");
  choiceRow(console, 11, "Y", "es");
  choiceRow(console, 12, "N", "o");
  console.setColour(2);
  textAt(console, 14, 20, "<");
  console.setColour(10);
  textAt(console, 14, 21, "Press a key, bub");
  console.setColour(2);
  textAt(console, 14, 37, ">");
  // Other keys are passed over without redrawing, so the screen stays until Y or N comes.
  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'Y')) return ScreenId::NameEntry;
    if (isMenuKey(key, 'N')) return ScreenId::End;
  }
}

ScreenId nameEntry(Game& game) {
  console::Console& console = game.console;
  console.clearScreen();
  console.setColour(10);
  textAt(console, 10, 20, "What's your name bub?");
  console.setColour(15);
  // The prompt fills columns 20 to 40, which leaves one blank before the typed name.
  console.placeCursor(10, 42);
  std::string name = console.enterText();
  // The save files cannot hold a double quote inside a text: such a name is
  // refused like any other bad entry and typed again.
  while (name.find('"') != std::string::npos) {
    console.refuseEntry();
    name = console.enterText();
  }
  // Cut only after the quote test, so a quote beyond the 16th character also sends the name back.
  game.character.name = name.substr(0, kLongestName);
  return ScreenId::NameConfirm;
}

ScreenId nameConfirm(Game& game) {
  console::Console& console = game.console;
  // The screen is not cleared, so the question appears in row 11 below the name just typed in row
  // 10. Answering N leads to nameEntry, which clears both.
  console.setColour(10);
  console.placeCursor(11, 20);
  console.printText(game.character.name, kStay);
  console.printText("? Are you sure?", kLineEnd);
  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'Y')) return ScreenId::SexChoice;
    if (isMenuKey(key, 'N')) return ScreenId::NameEntry;
  }
}

ScreenId sexChoice(Game& game) {
  console::Console& console = game.console;
  console.clearScreen();
  console.setColour(10);
  textAt(console, 10, 20, "Your sex is...");
  console.setColour(2);
  textAt(console, 10, 36, "(");
  console.setColour(10);
  textAt(console, 10, 37, "F");
  console.setColour(2);
  textAt(console, 10, 38, "/");
  console.setColour(10);
  textAt(console, 10, 39, "M");
  console.setColour(2);
  textAt(console, 10, 40, ")");
  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'F')) {
      // The stored text begins with a blank, as the stored names in the catalogs do.
      game.character.sex = " Female";
      return ScreenId::AttributeRoll;
    }
    if (isMenuKey(key, 'M')) {
      game.character.sex = " Male";
      return ScreenId::AttributeRoll;
    }
  }
}

ScreenId attributeRoll(Game& game) {
  console::Console& console = game.console;
  save::CharacterRecord& c = game.character;
  save::StatsRecord& s = game.stats;

  // Dexterity and constitution must be rolled before the armor class and the hit points, which
  // take their modifiers from them.
  s.strength = rollAttribute(console, 18);
  s.dexterity = rollAttribute(console, 18);
  s.constitution = rollAttribute(console, 18);
  c.charm = rollAttribute(console, 18);
  // A draw of 8 with a dexterity of 17 gives 8 + 2 = 10.
  s.armorClass = static_cast<float>(armorClassFor(console.drawRandom(18), static_cast<int>(s.dexterity)));
  c.maxHitPoints = static_cast<float>(maxHitPointsFor(console.drawRandom(20), static_cast<int>(s.constitution)));

  console.clearScreen();
  console.setColour(10);
  textAt(console, 10, 20, "Ya got 3 tries for stats. Ya want these?");
  textAt(console, 11, 20, "(Press Y or N, or 0 to exit)");
  rolledValue(console, 13, 20, "Str", s.strength);
  rolledValue(console, 14, 20, "Dex", s.dexterity);
  rolledValue(console, 15, 20, "Con", s.constitution);
  rolledValue(console, 13, 35, "Cha", c.charm);
  rolledValue(console, 14, 35, "HP", c.maxHitPoints);
  rolledValue(console, 15, 35, "AC", s.armorClass);

  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'Y')) return ScreenId::NewCharacter;
    if (isMenuKey(key, '0')) return ScreenId::End;
    if (isMenuKey(key, 'N')) {
      game.run.rollTries += 1;
      // Counts refusals: from 0, the first two N answers roll again and the third leads to
      // TriesUsed, with the third roll still in the records.
      return game.run.rollTries < 3 ? ScreenId::AttributeRoll : ScreenId::TriesUsed;
    }
  }
}

ScreenId triesUsed(Game& game) {
  console::Console& console = game.console;
  console.clearScreen();
  console.setColour(10);
  textAt(console, 10, 20, "Too bad, bub. You've used your 3 tries.");
  textAt(console, 12, 20, "Ya still wanna play? [Y/N]");
  for (;;) {
    const auto key = console.nextKey();
    // Keeps the third roll, since no new values are drawn on the way to newCharacter.
    if (isMenuKey(key, 'Y')) return ScreenId::NewCharacter;
    if (isMenuKey(key, 'N')) return ScreenId::Departure;
  }
}

ScreenId newCharacter(Game& game) {
  // PLAYER.DAT, PSAV.DAT and statz.dat are saved as one unit: a crash among
  // them never leaves a character flagged as existing without its statz.dat.
  game.files.asOneUnit([&] { writeNewCharacter(game); });
  return ScreenId::WeatherScreen;
}

}  // namespace game
