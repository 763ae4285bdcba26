/*
 * Writes a character out as the bytes of the two save files, and a date as those of TIME.DAT. The
 * constructor fills the fields from the example character, a test then changes the ones it cares
 * about, and playerFile and statsFile pass them in file order to one line helper that quotes texts
 * and leaves numbers bare.
 */
#include "saved_game.h"

#include <ctime>
#include <initializer_list>

#include "support/wanderer.h"

namespace e2e {

namespace {

// One item of the line format: a quoted text or a number's digits.
struct Item {
  // Both constructors are implicit, so that one braced list can mix texts and numbers.
  Item(const std::string& text) : written("\"" + text + "\"") {}
  Item(long long number) : written(std::to_string(number)) {}
  std::string written;
};

std::string line(std::initializer_list<Item> items) {
  std::string written;
  // An empty text still adds its two quotes, so written is empty only before the first item and no
  // comma is lost.
  for (const Item& item : items) written += (written.empty() ? "" : ",") + item.written;
  return written + "\r\n";
}

// A value of the example records, all of which are whole numbers.
long long whole(double value) { return static_cast<long long>(value); }

}  // namespace

SavedCharacter::SavedCharacter() {
  const save::CharacterRecord c = example::wanderer();
  const save::StatsRecord s = example::wandererStats();
  name = c.name;
  experience = whole(c.experience);
  level = whole(c.level);
  monsterFights = whole(c.monsterFights);
  gold = whole(c.gold);
  weapon = c.weapon;
  armor = c.armor;
  charm = whole(c.charm);
  sex = c.sex;
  hitPoints = whole(c.hitPoints);
  maxHitPoints = whole(c.maxHitPoints);
  playerFights = whole(c.playerFights);
  bankGold = whole(c.bankGold);
  attack = whole(c.attack);
  defense = whole(c.defense);
  gems = whole(c.gems);
  strength = whole(s.strength);
  dexterity = whole(s.dexterity);
  constitution = whole(s.constitution);
  armorClass = whole(s.armorClass);
  masterFoughtToday = s.masterFoughtToday;
  spareFlag = s.spareFlag;
  weaponNumber = whole(s.weaponNumber);
  spareNumber = whole(s.spareNumber);
  armorNumber = whole(s.armorNumber);
  weaponPrice = whole(s.weaponPrice);
  armorPrice = whole(s.armorPrice);
  weaponBonus = whole(s.weaponBonus);
  armorBonus = whole(s.armorBonus);
}

std::string SavedCharacter::playerFile() const {
  return line({name, experience, level, monsterFights, gold, weapon, armor, charm, sex, hitPoints, maxHitPoints,
               playerFights, bankGold, attack, defense, gems});
}

std::string SavedCharacter::statsFile() const {
  // Two lines in the file: seven values, then six.
  return line({strength, dexterity, constitution, armorClass, masterFoughtToday, spareFlag, weaponNumber}) +
         line({spareNumber, armorNumber, weaponPrice, armorPrice, weaponBonus, armorBonus});
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Ten characters and the closing null fit, as in 01-01-1980.
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

std::string dateFile(const std::string& date) { return "\"" + date + "\"\r\n"; }

}  // namespace e2e
