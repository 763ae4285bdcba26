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
  // PLAYER.DAT, in file order.
  std::string name = "Wanderer";
  long long experience = 1;
  long long level = 1;
  long long monsterFights = 15;
  long long gold = 500;
  std::string weapon = " Club";
  std::string armor = " Coat";
  long long charm = 12;
  std::string sex = " Male";
  long long hitPoints = 14;
  long long maxHitPoints = 14;
  long long playerFights = 3;
  long long bankGold = 0;
  long long attack = 25;
  long long defense = 10;
  long long gems = 0;
  // statz.dat, in file order.
  long long strength = 15;
  long long dexterity = 11;
  long long constitution = 13;
  long long armorClass = 9;
  std::string masterFoughtToday = " NO!";
  std::string spareFlag = " NO!";
  long long weaponNumber = 1;
  long long spareNumber = 0;
  long long armorNumber = 1;
  long long weaponPrice = 500;
  long long armorPrice = 500;
  long long weaponBonus = 10;
  long long armorBonus = 1;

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
