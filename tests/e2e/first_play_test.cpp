// The first play of a new game in a real terminal: creation, the weather, the
// stats, the town square and quitting, with the files the run leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#include "tmux_session.h"

namespace e2e {
namespace {

const std::string kWeather[] = {
    "It is Hot today.",    "It is Sunny today.", "It is Muggy today.", "It is Damp today.",  "It is Rainy today.",
    "It is Cloudy today.", "It is Chilly today.", "It is Fair today.",  "It is Windy today.",
};
const std::string kGreetings[] = {
    "The streets are very crowded today. Where do you want to go?",
    "The town is deathly quiet today. Where do you want to go?",
    "Today seems like a normal day. Where do you want to go?",
};
const std::string kFarewells[] = {
    "The black thing inside your soul rejoices...",
    "The very trees seem to moan as you leave...",
    "The very earth seems to groan at your departure...",
    "Echoing screams fill the wastelands as you close your eyes.",
};
const std::string kShortSeparator = "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";
const std::string kLongSeparator =
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";

template <std::size_t N>
bool oneOf(const std::string (&texts)[N], const std::string& text) {
  return std::find(std::begin(texts), std::end(texts), text) != std::end(texts);
}

// The pane's row r (1-based) from column c on.
std::string from(const std::vector<std::string>& rows, int r, int c) {
  const std::string& row = rows[static_cast<std::size_t>(r - 1)];
  return row.size() < static_cast<std::size_t>(c - 1) ? "" : row.substr(static_cast<std::size_t>(c - 1));
}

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

// The colour numbers of the game's palette as the terminal shows them (the
// terminal orders red and blue the other way round); bright colours may come
// as bold ones.
int terminalColour(int gameColour) {
  constexpr int kTerminal[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  return kTerminal[gameColour & 15];
}
int foregroundOf(const PaneCell& cell) {
  return cell.bold && cell.foreground >= 0 && cell.foreground < 8 ? cell.foreground + 8 : cell.foreground;
}
int backgroundOf(const PaneCell& cell) { return cell.background < 0 ? 0 : cell.background; }

// Every non-blank cell of row r from column `first` to `last` in this game colour.
::testing::AssertionResult inColour(const std::vector<PaneRow>& cells, int r, int first, int last, int gameColour) {
  for (int c = first; c <= last; ++c) {
    const PaneCell& cell = cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
    if (cell.character != ' ' && foregroundOf(cell) != terminalColour(gameColour)) {
      return ::testing::AssertionFailure() << "row " << r << " column " << c << " '" << cell.character << "' has colour "
                                           << foregroundOf(cell) << ", not " << terminalColour(gameColour);
    }
  }
  return ::testing::AssertionSuccess();
}

class FirstPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    program = gameProgram();
    if (program.empty()) GTEST_SKIP() << "the mossglen program is not built (MOSSGLEN_BINARY)";
  }

  void expectNothingWritten() const {
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"PSAV.DAT", "TIME.DAT"}));
    EXPECT_EQ(folder.read("PSAV.DAT"), kNewGameFlag);
    EXPECT_EQ(folder.read("TIME.DAT"), kNewGameDate);
  }

  std::string program;
  PlayFolder folder;
};

TEST_F(FirstPlay, CreationTheTownSquareAndQuitting) {
  TmuxSession game(folder.path(), shellQuote(program));
  ASSERT_TRUE(game.started());

  ASSERT_TRUE(game.waitFor("Press a key, bub")) << game.pane();
  EXPECT_TRUE(screenIs(game.rows(), {"", "", "", "", "", "", "", "", "", placed({{20, "Ya wanna play?"}}),
                                     placed({{20, "(Y)es"}}), placed({{20, "(N)o"}}), "",
                                     placed({{20, "<Press a key, bub>"}})}));

  game.type("y");
  ASSERT_TRUE(game.waitFor("What's your name bub?")) << game.pane();
  game.type("Wanderer");
  game.press("Enter");
  ASSERT_TRUE(game.waitFor("Wanderer? Are you sure?")) << game.pane();
  EXPECT_TRUE(screenIs(game.rows(), {"", "", "", "", "", "", "", "", "",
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
  EXPECT_TRUE(screenIs(rolled, {"", "", "", "", "", "", "", "", "",
                                placed({{20, "Ya got 3 tries for stats. Ya want these?"}}),
                                placed({{20, "(Press Y or N, or 0 to exit)"}}), "",
                                placed({{20, "Str: " + n(roll.strength)}, {35, "Cha: " + n(roll.charm)}}),
                                placed({{20, "Dex: " + n(roll.dexterity)}, {35, "HP : " + n(roll.maxHitPoints)}}),
                                placed({{20, "Con: " + n(roll.constitution)}, {35, "AC : " + n(roll.armorClass)}})}));

  game.type("y");
  ASSERT_TRUE(game.waitFor("<MORE>")) << game.pane();
  const std::vector<std::string> weather = game.rows();
  EXPECT_TRUE(oneOf(kWeather, weather[4])) << game.pane();
  EXPECT_TRUE(screenIs(weather, {"", "", " Today's Weather", kShortSeparator, weather[4], "", placed({{40, "<MORE>"}})}));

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
  EXPECT_TRUE(screenIs(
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
  ASSERT_TRUE(game.waitFor("Your choice, Wanderer?")) << game.pane();
  const std::vector<std::string> square = game.rows();
  std::cout << "The town square after a creation:\n" << game.pane();
  EXPECT_TRUE(oneOf(kGreetings, square[4])) << game.pane();
  EXPECT_TRUE(screenIs(square, {
                                   "",
                                   "",
                                   " Town Square",
                                   kShortSeparator,
                                   square[4],
                                   "",
                                   placed({{1, "(F)ight Something"}, {40, "(I)nn of Refuge"}}),
                                   placed({{1, "(H)ouse o' Healin'"}, {40, "(A)rmor Hut"}}),
                                   placed({{1, "(B)ank of Mossglen"}, {40, "(T)rain for War"}}),
                                   placed({{1, "(W)eapons of War"}, {40, "(V)iew yourself"}}),
                                   placed({{1, "(X)pert Menu"}, {40, "(Q)uit this place!"}}),
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "(F,H,B,W,X,I,A,T,V,Q,? to redraw)",
                                   "",
                                   "Your choice, Wanderer?",
                               }));

  const std::vector<PaneRow> colours = game.cells();
  // The title band: background 9 on the title's 13 cells only.
  std::vector<int> band;
  for (std::size_t c = 0; c < 14; ++c) band.push_back(backgroundOf(colours[2][c]));
  std::vector<int> expectedBand(13, terminalColour(9));
  expectedBand.push_back(0);
  EXPECT_EQ(band, expectedBand);
  EXPECT_TRUE(inColour(colours, 3, 1, 13, 15));
  EXPECT_TRUE(inColour(colours, 4, 1, 65, 10));
  EXPECT_TRUE(inColour(colours, 5, 1, 80, 2));
  for (const int r : {7, 8, 9, 10, 11}) {
    for (const int c : {1, 40}) {
      const int keyColour = r == 11 ? 15 : 13;
      EXPECT_TRUE(inColour(colours, r, c, c, 10));
      EXPECT_TRUE(inColour(colours, r, c + 1, c + 1, keyColour));
      EXPECT_TRUE(inColour(colours, r, c + 2, c + 20, 10));
    }
  }
  EXPECT_TRUE(inColour(colours, 20, 1, 80, 8));
  EXPECT_TRUE(inColour(colours, 22, 1, 80, 10));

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
  EXPECT_TRUE(screenIs(game.rows(), square));

  // The last screen stays after the end, as text: the game leaves the
  // terminal's alternate screen and shows its last screen again. (Its colours
  // are checked by the scripted tests; here they would be read in a race with
  // the end of the program.)
  game.type("q");
  EXPECT_EQ(game.waitForExit(), 0) << game.pane();
  ASSERT_TRUE(game.waitFor("RETURNING TO THE MUNDANE WORLD...")) << game.pane();
  const std::vector<std::string> last = game.rows();
  EXPECT_TRUE(oneOf(kFarewells, from(last, 1, 3))) << game.pane();
  EXPECT_TRUE(screenIs(last, {placed({{3, from(last, 1, 3)}}), "", "", "",
                              placed({{5, "RETURNING TO THE MUNDANE WORLD..."}})}));

  // The run leaves the three character files as the stats screen saved them,
  // and TIME.DAT as it was.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PLAYER.DAT", "PSAV.DAT", "TIME.DAT", "statz.dat"}));
  EXPECT_EQ(folder.read("PLAYER.DAT"), player);
  EXPECT_EQ(folder.read("PSAV.DAT"), "1\r\n");
  EXPECT_EQ(folder.read("statz.dat"), stats);
  EXPECT_EQ(folder.read("TIME.DAT"), kNewGameDate);
  std::cout << "PLAYER.DAT: " << player << "statz.dat: " << stats << "PSAV.DAT: " << folder.read("PSAV.DAT");
}

TEST_F(FirstPlay, NoOnWannaPlayEndsAtOnceAndWritesNothing) {
  TmuxSession game(folder.path(), shellQuote(program));
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("Press a key, bub")) << game.pane();
  game.type("n");
  EXPECT_EQ(game.waitForExit(), 0) << game.pane();
  EXPECT_EQ(from(game.rows(), 10, 20), "Ya wanna play?") << game.pane();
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
