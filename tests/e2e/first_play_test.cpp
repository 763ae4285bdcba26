// The first play of a new game in a real terminal: creation, the weather, the
// stats, the town square and quitting, with the files the run leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "journey.h"
#include "new_game_folder.h"

namespace e2e {
namespace {

struct Roll {
  int strength = -1, dexterity = -1, constitution = -1, charm = -1, armorClass = -1, maxHitPoints = -1;
};

// The six values of the roll screen ("Str: 15" from column 20, "Cha: 12"
// from column 35, ...); -1 where a value cannot be read.
Roll readRoll(const std::vector<std::string>& rows) {
  auto value = [&](int r, int c, const char* label) {
    int v = -1;
    std::sscanf(from(rows, r, c).c_str(), (std::string(label) + ": %d").c_str(), &v);
    return v;
  };
  Roll roll;
  roll.strength = value(13, 20, "Str");
  roll.dexterity = value(14, 20, "Dex");
  roll.constitution = value(15, 20, "Con");
  roll.charm = value(13, 35, "Cha");
  roll.maxHitPoints = value(14, 35, "HP ");
  roll.armorClass = value(15, 35, "AC ");
  return roll;
}

std::string n(int value) { return std::to_string(value); }

class FirstPlay : public Journey {
 protected:
  void expectNothingWritten() const {
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"PSAV.DAT", "TIME.DAT"}));
    EXPECT_EQ(folder.read("PSAV.DAT"), kNewGameFlag);
    EXPECT_EQ(folder.read("TIME.DAT"), kNewGameDate);
  }
};

TEST_F(FirstPlay, CreationTheTownSquareAndQuitting) {
  TmuxSession game(folder.path(), shellQuote(program));
  ASSERT_TRUE(game.started());

  ASSERT_TRUE(game.waitFor("Press a key, bub")) << game.pane();
  EXPECT_TRUE(rowsAre(game.rows(), wannaPlayRows()));

  game.type("y");
  ASSERT_TRUE(game.waitFor("What's your name bub?")) << game.pane();
  game.type("Wanderer");
  game.press("Enter");
  ASSERT_TRUE(game.waitFor("Wanderer? Are you sure?")) << game.pane();
  EXPECT_TRUE(rowsAre(game.rows(), {"", "", "", "", "", "", "", "", "",
                                     placed({{20, "What's your name bub?"}, {42, "Wanderer"}}),
                                     placed({{20, "Wanderer? Are you sure?"}})}));

  game.type("y");
  ASSERT_TRUE(game.waitFor("Your sex is...  (F/M)")) << game.pane();
  game.type("m");
  ASSERT_TRUE(game.waitFor("Ya got 3 tries for stats. Ya want these?")) << game.pane();
  const std::vector<std::string> rolled = game.rows();
  const Roll roll = readRoll(rolled);
  EXPECT_TRUE(roll.strength >= 3 && roll.strength <= 18) << game.pane();
  EXPECT_TRUE(roll.dexterity >= 3 && roll.dexterity <= 18);
  EXPECT_TRUE(roll.constitution >= 3 && roll.constitution <= 18);
  EXPECT_TRUE(roll.charm >= 3 && roll.charm <= 18);
  EXPECT_TRUE(roll.armorClass >= 1 && roll.armorClass <= 21);
  EXPECT_TRUE(roll.maxHitPoints >= 10 && roll.maxHitPoints <= 23);
  EXPECT_TRUE(rowsAre(rolled, {"", "", "", "", "", "", "", "", "",
                                placed({{20, "Ya got 3 tries for stats. Ya want these?"}}),
                                placed({{20, "(Press Y or N, or 0 to exit)"}}), "",
                                placed({{20, "Str: " + n(roll.strength)}, {35, "Cha: " + n(roll.charm)}}),
                                placed({{20, "Dex: " + n(roll.dexterity)}, {35, "HP : " + n(roll.maxHitPoints)}}),
                                placed({{20, "Con: " + n(roll.constitution)}, {35, "AC : " + n(roll.armorClass)}})}));

  game.type("y");
  ASSERT_TRUE(game.waitFor("<MORE>")) << game.pane();
  const std::vector<std::string> weather = game.rows();
  EXPECT_TRUE(isWeatherText(weather[4])) << game.pane();
  EXPECT_TRUE(rowsAre(weather, {"", "", " Today's Weather", kShortSeparator, weather[4], "", placed({{40, "<MORE>"}})}));

  // The new character is on disk before the weather is shown.
  const std::string player = "\"Wanderer\",1,1,15,500,\" Club\",\" Coat\"," + n(roll.charm) + ",\" Male\"," +
                             n(roll.maxHitPoints) + "," + n(roll.maxHitPoints) + ",3,0," + n(roll.strength + 10) + "," +
                             n(roll.armorClass + 1) + ",0\r\n";
  const std::string stats = n(roll.strength) + "," + n(roll.dexterity) + "," + n(roll.constitution) + "," +
                            n(roll.armorClass) + ",\" NO!\",\" NO!\",1\r\n0,1,500,500,10,1\r\n";
  EXPECT_EQ(folder.read("PLAYER.DAT"), player);
  EXPECT_EQ(folder.read("PSAV.DAT"), "1\r\n");
  EXPECT_EQ(folder.read("statz.dat"), stats);

  game.type(" ");
  ASSERT_TRUE(game.waitFor("Wanderer's Stats")) << game.pane();
  EXPECT_TRUE(rowsAre(
      game.rows(),
      {"", "", " Wanderer's Stats", kLongSeparator,
       placed({{1, "Experience     : 1"}, {43, "Sex            : Male"}}),
       placed({{1, "Level          : 1"},
               {43, "Hit Points     : ( " + n(roll.maxHitPoints) + " of " + n(roll.maxHitPoints) + " )"}}),
       placed({{1, "Monster Fights : 15"}, {43, "Player Fights  : 3"}}),
       placed({{1, "Gold           : 500"}, {43, "Gold in Bank   : 0"}}),
       placed({{1, "Weapon         : Club"}, {43, "Attack         : " + n(roll.strength + 10)}}),
       placed({{1, "Armor          : Coat"}, {43, "Defense        : " + n(roll.armorClass + 1)}}),
       placed({{1, "Charm          : " + n(roll.charm)}, {43, "Gems           : 0"}}), "", placed({{40, "<MORE>"}})}));

  game.type("x");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, "Wanderer"));
  const std::vector<std::string> square = game.rows();
  showEvidence("The town square after a creation", game.pane());

  // Keys the square does not know change nothing; "?" redraws the same
  // square, and so does coming back from the stats screen. (Esc is left to
  // the scripted tests: followed at once by another key, a terminal cannot
  // tell it from the start of a key sequence.)
  game.type("3");
  game.press("Enter");
  game.press("Up");
  game.press("F1");
  game.type("?");
  game.type("v");
  ASSERT_TRUE(game.waitFor("Wanderer's Stats")) << game.pane();
  game.type("q");  // any key leaves the stats screen
  ASSERT_TRUE(game.waitFor("Your choice, Wanderer?")) << game.pane();
  EXPECT_TRUE(rowsAre(game.rows(), square));

  // The last screen stays after the end as the game drew it on the normal
  // screen. (Its colours after the end are checked by the last-screen tests.)
  game.type("q");
  EXPECT_EQ(game.waitForExit(), 0) << game.pane();
  ASSERT_TRUE(game.waitFor("RETURNING TO THE MUNDANE WORLD...")) << game.pane();
  const std::vector<std::string> last = game.rows();
  EXPECT_TRUE(oneOf(kFarewells, from(last, 1, 3))) << game.pane();
  EXPECT_TRUE(rowsAre(last, {placed({{3, from(last, 1, 3)}}), "", "", "",
                              placed({{5, "RETURNING TO THE MUNDANE WORLD..."}})}));

  // The run leaves the three character files as the stats screen saved them,
  // and TIME.DAT as it was.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PLAYER.DAT", "PSAV.DAT", "TIME.DAT", "statz.dat"}));
  EXPECT_EQ(folder.read("PLAYER.DAT"), player);
  EXPECT_EQ(folder.read("PSAV.DAT"), "1\r\n");
  EXPECT_EQ(folder.read("statz.dat"), stats);
  EXPECT_EQ(folder.read("TIME.DAT"), kNewGameDate);
  showEvidence("The files after a creation", "PLAYER.DAT: " + player + "statz.dat: " + stats + "PSAV.DAT: " + folder.read("PSAV.DAT"));
}

TEST_F(FirstPlay, NoOnWannaPlayEndsAtOnceAndWritesNothing) {
  TmuxSession game(folder.path(), shellQuote(program));
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(declineCreation(game));
  expectNothingWritten();
}

TEST_F(FirstPlay, ZeroOnTheRollEndsAtOnceAndWritesNothing) {
  TmuxSession game(folder.path(), shellQuote(program));
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("Press a key, bub")) << game.pane();
  game.type("y");
  ASSERT_TRUE(game.waitFor("What's your name bub?")) << game.pane();
  game.type("Bob");
  game.press("Enter");
  ASSERT_TRUE(game.waitFor("Bob? Are you sure?")) << game.pane();
  game.type("y");
  ASSERT_TRUE(game.waitFor("(F/M)")) << game.pane();
  game.type("f");
  ASSERT_TRUE(game.waitFor("Ya got 3 tries")) << game.pane();
  game.type("0");
  EXPECT_EQ(game.waitForExit(), 0) << game.pane();
  EXPECT_EQ(from(game.rows(), 10, 20), "Ya got 3 tries for stats. Ya want these?") << game.pane();
  expectNothingWritten();
}

}  // namespace
}  // namespace e2e
