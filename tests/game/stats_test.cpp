/*
 * Drives the stats screen through the game fixture with scripted keys, checking what it draws,
 * what it saves and where it leads. Each test puts a character and stats straight into the game's
 * memory, runs the one screen, then compares the console or the two save files with exact text. A
 * run needs a key queued beforehand; with none, the screen's wait ends in an InputClosed
 * exception, which one test uses to stop at the prompt.
 */
#include <gtest/gtest.h>

#include "game/stats.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

using console::extendedKey;

class StatsTest : public GameFixture {};

TEST_F(StatsTest, ShowsBothColumnsAndTheHitPointLine) {
  const struct {
    const char* name;
    double hitPoints;
    float maxHitPoints;
    const char* hitPointLine;
  } cases[] = {
      {"Wanderer", 0, 20, "Hit Points     : ( 0 of 20 )"},
      {"Wanderer", 20, 20, "Hit Points     : ( 20 of 20 )"},
      {"Sixteen letters!", 7, 23, "Hit Points     : ( 7 of 23 )"},
      {"", 14, 14, "Hit Points     : ( 14 of 14 )"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game.character = wanderer();
    game.stats = wandererStats();
    game.character.name = c.name;
    game.character.hitPoints = c.hitPoints;
    game.character.maxHitPoints = c.maxHitPoints;
    // Queued before the run, since the screen returns only after a key; otherwise InputClosed
    // would end the test.
    device.type("x");
    EXPECT_EQ(runOne(ScreenId::StatsScreen), ScreenId::TownSquare);

    const std::string title = std::string(" ") + c.name + "'s Stats ";
    const std::vector<std::string> rows = {
        "",
        "",
        title,
        std::string(kLongSeparator),
        placed({{1, "Experience     : 1"}, {43, "Sex            : Male"}}),
        placed({{1, "Level          : 1"}, {43, c.hitPointLine}}),
        placed({{1, "Monster Fights : 15"}, {43, "Player Fights  : 3"}}),
        placed({{1, "Gold           : 500"}, {43, "Gold in Bank   : 0"}}),
        placed({{1, "Weapon         : Club"}, {43, "Attack         : 25"}}),
        placed({{1, "Armor          : Coat"}, {43, "Defense        : 10"}}),
        placed({{1, "Charm          : 12"}, {43, "Gems           : 0"}}),
        "",
        placed({{40, "<MORE>"}}),
    };
    EXPECT_TRUE(rowsAre(screenText(), rows));
    std::vector<std::string> colours;
    // The size before each push is the index of the row being painted, so 2 picks the title for
    // 'f' and other rows get 'a'.
    for (const std::string& r : rows) colours.push_back(painted(r, colours.size() == 2 ? 'f' : 'a'));
    EXPECT_TRUE(rowsAre(console.screen().foregroundText(), colours));
    // The band covers the title's own cells only, however long the name.
    EXPECT_TRUE(rowsAre(console.screen().backgroundText(), {"", "", std::string(title.size(), '9')}));
  }
}

// The files start with 14 hit points, 500 gold and NO!, so finding 0, 1234567 and YES! proves that
// memory was written over them before the key wait.
TEST_F(StatsTest, SavesFirstWhatIsInMemory) {
  saveCharacter(wanderer(), wandererStats());
  game.character = wanderer();
  game.stats = wandererStats();
  game.character.hitPoints = 0;
  game.character.gold = 1234567;
  game.stats.masterFoughtToday = save::kYes;
  // No key comes: the screen waits at its prompt with both files written.
  EXPECT_THROW(runOne(ScreenId::StatsScreen), console::InputClosed);
  EXPECT_EQ(row(13), placed({{40, "<MORE>"}}));
  EXPECT_EQ(folder.read("PLAYER.DAT"), "\"Wanderer\",1,1,15,1234567,\" Club\",\" Coat\",12,\" Male\",0,14,3,0,25,10,0\r\n");
  EXPECT_EQ(folder.read("statz.dat"), "15,11,13,9,\" YES!\",\" NO!\",1\r\n0,1,500,500,10,1\r\n");
}

TEST_F(StatsTest, ViewingAndLeavingRewritesTheFilesUnchanged) {
  saveCharacter(wanderer(), wandererStats());
  const std::string player = folder.read("PLAYER.DAT");
  const std::string stats = folder.read("statz.dat");
  // With both files gone, matching bytes afterwards can only come from a fresh write, not from
  // leftovers.
  std::filesystem::remove(folder / "PLAYER.DAT");
  std::filesystem::remove(folder / "statz.dat");
  game.character = wanderer();
  game.stats = wandererStats();
  device.type("x");
  runOne(ScreenId::StatsScreen);
  EXPECT_EQ(folder.read("PLAYER.DAT"), player);
  EXPECT_EQ(folder.read("statz.dat"), stats);
  EXPECT_EQ(game.character, wanderer());
  EXPECT_EQ(game.stats, wandererStats());
}

TEST_F(StatsTest, AnyKeyGoesToTheSquare) {
  game.character = wanderer();
  const console::KeyText keys[] = {"q", "f", "0", "?", std::string(1, console::kEnter), std::string(1, console::kEscape),
                                   extendedKey(console::scan::kF1), extendedKey(console::scan::kUp)};
  for (const auto& key : keys) {
    device.press(key);
    EXPECT_EQ(runOne(ScreenId::StatsScreen), ScreenId::TownSquare);
    // An empty queue shows that the screen consumed the whole key, extended ones included, leaving
    // nothing to answer the next prompt.
    EXPECT_EQ(device.keysLeft(), 0U);
  }
}

}  // namespace
}  // namespace game::testing
