// The character's two records, as the game keeps them in memory.
//
// Offered to: the save files (which write and read them) and every screen
// (which reads and changes them in place). A double field prints with up to
// 15 significant digits, a float (single) field with up to 7.
#pragma once

#include <string>

namespace save {

// PLAYER.DAT, in file order.
struct CharacterRecord {
  std::string name;
  double experience = 0;
  double level = 0;
  double monsterFights = 0;
  double gold = 0;
  std::string weapon;  // with a leading blank: " Club"; " Fists" when none
  std::string armor;   // with a leading blank: " Coat"; " Skin" when none
  float charm = 0;
  std::string sex;  // " Female" or " Male"
  double hitPoints = 0;
  float maxHitPoints = 0;
  double playerFights = 0;
  double bankGold = 0;
  double attack = 0;
  double defense = 0;
  double gems = 0;

  bool operator==(const CharacterRecord&) const = default;
};

// statz.dat, in file order: fields up to weaponNumber on line 1, the rest on
// line 2.
struct StatsRecord {
  float strength = 0;
  float dexterity = 0;
  float constitution = 0;
  float armorClass = 0;
  std::string masterFoughtToday;  // " NO!" or " YES!"
  std::string spareFlag;
  double weaponNumber = 0;
  double spareNumber = 0;
  double armorNumber = 0;
  double weaponPrice = 0;
  double armorPrice = 0;
  double weaponBonus = 0;
  double armorBonus = 0;

  bool operator==(const StatsRecord&) const = default;
};

inline const std::string kNo = " NO!";
inline const std::string kYes = " YES!";

}  // namespace save
