#include "saved_game.h"

#include <ctime>
#include <initializer_list>

namespace e2e {

namespace {

// One item of the line format: a quoted text or a number's digits.
struct Item {
  Item(const std::string& text) : written("\"" + text + "\"") {}
  Item(long long number) : written(std::to_string(number)) {}
  std::string written;
};

std::string line(std::initializer_list<Item> items) {
  std::string written;
  for (const Item& item : items) written += (written.empty() ? "" : ",") + item.written;
  return written + "\r\n";
}

}  // namespace

std::string SavedCharacter::playerFile() const {
  return line({name, experience, level, monsterFights, gold, weapon, armor, charm, sex, hitPoints, maxHitPoints,
               playerFights, bankGold, attack, defense, gems});
}

std::string SavedCharacter::statsFile() const {
  return line({strength, dexterity, constitution, armorClass, masterFoughtToday, spareFlag, weaponNumber}) +
         line({spareNumber, armorNumber, weaponPrice, armorPrice, weaponBonus, armorBonus});
}

std::string today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

std::string dateFile(const std::string& date) { return "\"" + date + "\"\r\n"; }

}  // namespace e2e
