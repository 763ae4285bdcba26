#include <gtest/gtest.h>

#include "game/startup.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

class StartupTest : public GameFixture {};

TEST_F(StartupTest, SameDateChangesNoFile) {
  saveCharacter(wanderer(), wandererStats());
  const std::string player = readFile("PLAYER.DAT");
  EXPECT_EQ(runOne(ScreenId::Startup), ScreenId::WeatherScreen);
  EXPECT_EQ(readFile("PLAYER.DAT"), player);
}

TEST_F(StartupTest, ANewDateRollsOver) {
  save::CharacterRecord c = wanderer();
  c.bankGold = 1000;
  c.hitPoints = 0;
  c.monsterFights = 20;
  save::StatsRecord s = wandererStats();
  s.masterFoughtToday = save::kYes;
  saveCharacter(c, s);
  clock.setDate("03-08-2025");
  EXPECT_EQ(runOne(ScreenId::Startup), ScreenId::WeatherScreen);
  EXPECT_EQ(readFile("TIME.DAT"), "\"03-08-2025\"\r\n");
  EXPECT_EQ(readFile("PLAYER.DAT"), "\"Wanderer\",1,1,15,500,\" Club\",\" Coat\",12,\" Male\",14,14,3,16000,25,10,0\r\n");
  EXPECT_EQ(readFile("statz.dat"), "15,11,13,9,\" NO!\",\" NO!\",1\r\n0,1,500,500,10,1\r\n");
}

TEST_F(StartupTest, NoCharacterGoesToCreation) {
  writeFile("PSAV.DAT", "0\r\n");
  EXPECT_EQ(runOne(ScreenId::Startup), ScreenId::WannaPlay);
}

}  // namespace
}  // namespace game::testing
