#include "save/game_files.h"

#include <gtest/gtest.h>

namespace save {
namespace {

CharacterRecord wanderer() {
  CharacterRecord c;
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

StatsRecord wandererStats() {
  return StatsRecord{15, 11, 13, 9, kNo, kNo, 1, 0, 1, 500, 500, 10, 1};
}

TEST(GameFileBytes, TheWandererExampleFiles) {
  EXPECT_EQ(characterFileBytes(wanderer()),
            "\"Wanderer\",1,1,15,500,\" Club\",\" Coat\",12,\" Male\",14,14,3,0,25,10,0\r\n");
  EXPECT_EQ(statsFileBytes(wandererStats()), "15,11,13,9,\" NO!\",\" NO!\",1\r\n0,1,500,500,10,1\r\n");
  EXPECT_EQ(savedFlagFileBytes(1), "1\r\n");
  EXPECT_EQ(dateFileBytes("03-07-2025"), "\"03-07-2025\"\r\n");
}

TEST(GameFileBytes, RecordsRoundTrip) {
  CharacterRecord c = wanderer();
  c.name = "  a, \"b";
  c.name = "  a, b";
  c.bankGold = 8796093022208000.0;
  c.gold = -3;
  c.experience = 1234567890123456.0;
  EXPECT_EQ(parseCharacter(characterFileBytes(c)).bankGold, c.bankGold);
  EXPECT_EQ(parseCharacter(characterFileBytes(c)).name, "  a, b");
  EXPECT_EQ(parseCharacter(characterFileBytes(c)).gold, -3);
  EXPECT_EQ(parseCharacter(characterFileBytes(c)).experience, 1234567890123460.0);
  EXPECT_EQ(parseStats(statsFileBytes(wandererStats())), wandererStats());
}

}  // namespace
}  // namespace save
