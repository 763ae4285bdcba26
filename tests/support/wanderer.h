// The Wanderer: the newly created character of the example save files
// ("Wanderer",1,1,15,500," Club"," Coat",12," Male",14,14,3,0,25,10,0 and
// 15,11,13,9," NO!"," NO!",1 / 0,1,500,500,10,1), the saved game that the
// tests and the benchmarks start from.
#pragma once

#include "save/records.h"

namespace example {

inline save::CharacterRecord wanderer() {
  save::CharacterRecord c;
  c.name = "Wanderer";
  c.experience = 1;
  c.level = 1;
  c.monsterFights = 15;
  c.gold = 500;
  c.weapon = " Club";
  c.armor = " Coat";
  c.charm = 12;
  c.sex = " Male";
  c.hitPoints = 14;
  c.maxHitPoints = 14;
  c.playerFights = 3;
  c.bankGold = 0;
  c.attack = 25;
  c.defense = 10;
  c.gems = 0;
  return c;
}

inline save::StatsRecord wandererStats() {
  return save::StatsRecord{15, 11, 13, 9, save::kNo, save::kNo, 1, 0, 1, 500, 500, 10, 1};
}

}  // namespace example
