// A saved character as the two save files hold it, written out by the tests
// themselves in the files' line format, so that a journey can start from a
// character of its choosing and compare the files the game writes.
//
// Offered to: the end-to-end journeys. Every value is a whole number here,
// which the line format writes as plain digits.
#pragma once

#include <string>

namespace e2e {

struct SavedCharacter {
  // The Wanderer, the tests' example character (support/wanderer.h).
  SavedCharacter();

  // PLAYER.DAT, in file order.
  std::string name;
  long long experience;
  long long level;
  long long monsterFights;
  long long gold;
  std::string weapon;
  std::string armor;
  long long charm;
  std::string sex;
  long long hitPoints;
  long long maxHitPoints;
  long long playerFights;
  long long bankGold;
  long long attack;
  long long defense;
  long long gems;
  // statz.dat, in file order.
  long long strength;
  long long dexterity;
  long long constitution;
  long long armorClass;
  std::string masterFoughtToday;
  std::string spareFlag;
  long long weaponNumber;
  long long spareNumber;
  long long armorNumber;
  long long weaponPrice;
  long long armorPrice;
  long long weaponBonus;
  long long armorBonus;

  // The bytes of PLAYER.DAT and of statz.dat for this character.
  std::string playerFile() const;
  std::string statsFile() const;
};

// Today's date as the game writes it, MM-DD-YYYY, from the machine's local
// time.
std::string today();

// TIME.DAT holding `date`.
std::string dateFile(const std::string& date);

}  // namespace e2e
