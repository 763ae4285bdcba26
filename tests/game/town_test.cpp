/*
 * Plays the town square and the screens around it with scripted keys, then compares text, colours,
 * the next screen and the saved files with exact expectations. runOne() plays a single screen and
 * returns the ScreenId it leads to, while run() goes on from screen to screen and returns 0 at the
 * end of the program or -1 once the keys run out at a prompt. Keys are therefore queued before the
 * call, and each recorded screen is what stood there when a key was read. Departure has a fixture
 * of its own, which sets the clock so that a chosen farewell is drawn.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "game/town.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

using console::extendedKey;
namespace scan = console::scan;

// A fixed greeting makes row 5 of the square predictable for the tests that start there directly.
constexpr std::string_view kGreeting = "Today seems like a normal day. Where do you want to go?";

// The colours of a menu entry "(K)label": brackets and label in 10, the key
// letter in `keyDigit`.
std::string menuColours(std::string_view entry, char keyDigit) {
  // Colours are compared as one hexadecimal digit per character, so 'a' is colour 10, 'd' is 13
  // and 'f' is 15. "(F)ight" with key digit 'd' becomes "adaaaaa".
  std::string colours = painted(entry, 'a');
  // Index 1 is the key letter because an entry starts with its bracket. The entry must have at
  // least two characters.
  colours[1] = keyDigit;
  return colours;
}

// Tests that begin at the square call enterTown() themselves; it is not in SetUp(), since others
// need an empty folder or the greeting a real start produces.
class TownTest : public GameFixture {
 protected:
  // The Wanderer in memory and on disk, with a greeting for the run.
  void enterTown() {
    // Disk and memory start out equal, so a test that later changes a field in memory can tell
    // from the file whether a screen saved it.
    saveCharacter(wanderer(), wandererStats());
    game.character = wanderer();
    game.stats = wandererStats();
    // Starting at the square skips the weather and stats screens, so the run's greeting has to be
    // supplied by hand.
    game.run.townGreeting = std::string(kGreeting);
  }
};

TEST_F(TownTest, QuittingShowsAFarewell) {
  saveCharacter(wanderer(), wandererStats());
  // The first x leaves the weather, the second leaves the stats screen, and q quits from the
  // square.
  device.type("xxq");
  EXPECT_EQ(run(ScreenId::WeatherScreen), 0);
  // Four blanks come first because the line is placed at column 5; columns and rows count from 1.
  EXPECT_EQ(row(5), "    RETURNING TO THE MUNDANE WORLD...");
}

TEST_F(TownTest, TheSquareIsDrawnExactly) {
  enterTown();
  device.type("q");
  // The q lets runOne() return. Departure itself is not played, so the console still shows the
  // square for the comparisons below.
  EXPECT_EQ(runOne(ScreenId::TownSquare), ScreenId::Departure);

  // The rows are listed from the top: the menu fills rows 7 to 11, the key list is on row 20 and
  // the prompt on row 22. Numbers in placed() are start columns, so the second menu column begins
  // at 40.
  EXPECT_TRUE(rowsAre(screenText(), {
                                        "",
                                        "",
                                        " Town Square ",
                                        std::string(kShortSeparator),
                                        std::string(kGreeting),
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

  // The same rows as colours. The key letters are 13 in the first four menu rows but 15 in the
  // last one, for X and Q.
  EXPECT_TRUE(rowsAre(console.screen().foregroundText(),
                      {
                          "",
                          "",
                          painted(" Town Square ", 'f'),
                          painted(kShortSeparator, 'a'),
                          painted(kGreeting, '2'),
                          "",
                          placed({{1, menuColours("(F)ight Something", 'd')}, {40, menuColours("(I)nn of Refuge", 'd')}}),
                          placed({{1, menuColours("(H)ouse o' Healin'", 'd')}, {40, menuColours("(A)rmor Hut", 'd')}}),
                          placed({{1, menuColours("(B)ank of Mossglen", 'd')}, {40, menuColours("(T)rain for War", 'd')}}),
                          placed({{1, menuColours("(W)eapons of War", 'd')}, {40, menuColours("(V)iew yourself", 'd')}}),
                          placed({{1, menuColours("(X)pert Menu", 'f')}, {40, menuColours("(Q)uit this place!", 'f')}}),
                          "",
                          "",
                          "",
                          "",
                          "",
                          "",
                          "",
                          "",
                          painted("(F,H,B,W,X,I,A,T,V,Q,? to redraw)", '8'),
                          "",
                          painted("Your choice, Wanderer?", 'a'),
                      }));

  // Only the title's own cells take the band's background.
  EXPECT_TRUE(rowsAre(console.screen().backgroundText(), {"", "", std::string(13, '9')}));
}

TEST_F(TownTest, AnEmptyNameAsksWithJustTheQuestionMark) {
  enterTown();
  // Changed after enterTown(), which would put the name back. The blank after the comma stays, so
  // the prompt reads "Your choice, ?".
  game.character.name = "";
  device.type("q");
  runOne(ScreenId::TownSquare);
  EXPECT_EQ(row(22), "Your choice, ?");
}

// Each letter is tried in both cases. The digits 1 and 2 work too although the key list on the
// screen leaves them out, and "?" leads back to the square itself, which is how it gets redrawn.
TEST_F(TownTest, EveryKeyOfTheSquareGoesToItsPlace) {
  struct Case {
    const char* key;
    ScreenId goesTo;
  };
  const Case cases[] = {
      {"f", ScreenId::FightGate},       {"F", ScreenId::FightGate},       {"h", ScreenId::HouseOfHealing},
      {"H", ScreenId::HouseOfHealing},  {"b", ScreenId::Bank},            {"B", ScreenId::Bank},
      {"w", ScreenId::WeaponShop},      {"W", ScreenId::WeaponShop},      {"x", ScreenId::ExpertMode},
      {"X", ScreenId::ExpertMode},      {"i", ScreenId::Inn},             {"I", ScreenId::Inn},
      {"a", ScreenId::ArmorShop},       {"A", ScreenId::ArmorShop},       {"t", ScreenId::TrainingGrounds},
      {"T", ScreenId::TrainingGrounds}, {"v", ScreenId::StatsScreen},     {"V", ScreenId::StatsScreen},
      {"q", ScreenId::Departure},       {"Q", ScreenId::Departure},       {"?", ScreenId::TownSquare},
      {"1", ScreenId::WeaponList},      {"2", ScreenId::ArmorList},
  };
  enterTown();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    device.type(c.key);
    EXPECT_EQ(runOne(ScreenId::TownSquare), c.goesTo);
    // No key may be left over, which shows that the square took exactly the one key it was given.
    EXPECT_EQ(device.keysLeft(), 0U);
  }
}

TEST_F(TownTest, KeysOutsideTheTableChangeNothing) {
  enterTown();
  // The bytes are taken before the run, to be compared with the files after it.
  const std::string player = folder.read("PLAYER.DAT");
  const std::string stats = folder.read("statz.dat");
  game.character.gold = 1;  // changed in memory only: the square never saves
  // Covers unlisted digits and letters, the control keys and the extended keys, which arrive as a
  // text of their own and must not be mistaken for a menu letter.
  const console::KeyText ignored[] = {
      "3",
      "0",
      "z",
      " ",
      std::string(1, console::kEnter),
      std::string(1, console::kEscape),
      std::string(1, console::kBackspace),
      extendedKey(scan::kUp),
      extendedKey(scan::kDown),
      extendedKey(scan::kLeft),
      extendedKey(scan::kRight),
      extendedKey(scan::kF1),
      extendedKey(scan::kF1 + 9),  // F10
      extendedKey(scan::kF11),
      extendedKey(scan::kF12),
      extendedKey(scan::kHome),
      extendedKey(scan::kEnd),
      extendedKey(scan::kPageUp),
      extendedKey(scan::kPageDown),
      extendedKey(scan::kInsert),
      extendedKey(scan::kDelete),
  };
  for (const auto& key : ignored) device.press(key);
  // A key that does lead somewhere must come last, or runOne() would run out of input instead of
  // returning.
  device.type("v");
  device.recordScreens(true);

  EXPECT_EQ(runOne(ScreenId::TownSquare), ScreenId::StatsScreen);
  EXPECT_EQ(device.keysLeft(), 0U);
  // The screen stayed as drawn at every one of those keys.
  ASSERT_EQ(device.recordedScreens().size(), std::size(ignored) + 1);
  // The stats screen has been chosen but not drawn, so the console still holds the square as the
  // pattern for every recorded screen.
  for (const console::Screen& seen : device.recordedScreens()) EXPECT_TRUE(looksTheSame(seen, console.screen()));
  EXPECT_EQ(folder.read("PLAYER.DAT"), player);
  EXPECT_EQ(folder.read("statz.dat"), stats);
}

// The gate decides without reading a key. One whole fight is needed: 1 passes, while 0.5 is turned
// away just like 0 and -1.
TEST_F(TownTest, TheFightGateLetsOnlyACharacterWithFightsLeftThrough) {
  const struct {
    double monsterFights;
    ScreenId goesTo;
  } cases[] = {
      {15, ScreenId::Encounter}, {1, ScreenId::Encounter},       {0, ScreenId::NoFightsLeft},
      {-1, ScreenId::NoFightsLeft}, {0.5, ScreenId::NoFightsLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.monsterFights);
    game.character.monsterFights = c.monsterFights;
    EXPECT_EQ(runOne(ScreenId::FightGate), c.goesTo);
    // Passing the gate does not use up a fight; the count must come out as it went in.
    EXPECT_EQ(game.character.monsterFights, c.monsterFights);
  }
}

TEST_F(TownTest, NoFightsLeftShowsTheNoticeAndGoesBackToTheSquare) {
  enterTown();
  game.character.monsterFights = 0;
  device.recordScreens(true);
  // The f goes through the gate to the notice and the x dismisses it. The square is then drawn
  // again and waits with no key left, hence -1.
  device.type("fx");
  EXPECT_EQ(run(ScreenId::TownSquare), -1);

  // Screen 0 is the square when f was read, screen 1 the notice when x was read. The last wait
  // reads no key and records nothing.
  ASSERT_EQ(device.recordedScreens().size(), 2U);
  const console::Screen& notice = device.recordedScreens()[1];
  const std::string sorry = "Sorry, but you've used your fights for today. Try again tomorrow.";
  EXPECT_TRUE(rowsAre(notice.text(), {"", "", sorry, "", placed({{40, "<MORE>"}})}));
  EXPECT_TRUE(rowsAre(notice.foregroundText(), {"", "", painted(sorry, 'a'), "", placed({{40, "aaaaaa"}})}));
  // After the key the square is drawn again, as it was before.
  EXPECT_TRUE(looksTheSame(console.screen(), device.recordedScreens()[0]));
}

TEST_F(TownTest, TheExpertModeNotice) {
  // Without any key the run stops at <MORE>, which leaves the notice on the console to be
  // examined.
  EXPECT_EQ(run(ScreenId::ExpertMode), -1);
  const std::string sorry = "Sorry, but this has yet to be invented.";
  const std::string hint = "However, you may want to try pushing 1 or 2 while in town...";
  EXPECT_TRUE(rowsAre(screenText(), {"", "", " X-Pert Mode", std::string(kLongSeparator), sorry, hint, "", "", "",
                                     placed({{40, "<MORE>"}})}));
  EXPECT_TRUE(rowsAre(console.screen().foregroundText(),
                      {"", "", painted(" X-Pert Mode", 'f'), painted(kLongSeparator, 'a'), painted(sorry, '2'),
                       painted(hint, '2'), "", "", "", placed({{40, "aaaaaa"}})}));
  device.type(" ");
  // The run above ended for lack of input, so the notice is played anew, this time with a key to
  // dismiss it.
  EXPECT_EQ(runOne(ScreenId::ExpertMode), ScreenId::TownSquare);
}

TEST_F(TownTest, ViewGoesThroughTheStatsScreenBackToTheSquare) {
  for (const char* key : {"v", "V"}) {
    SCOPED_TRACE(key);
    // Repeated for each key, so that the second pass starts from the original file again and must
    // save the 77 itself.
    enterTown();
    game.character.gold = 77;
    device.recordScreens(true);
    device.type(key).type("x");
    EXPECT_EQ(run(ScreenId::TownSquare), -1);
    ASSERT_GE(device.recordedScreens().size(), 2U);
    // The last key read was the x on the stats screen, so the newest record shows that screen,
    // whatever an earlier pass recorded.
    const console::Screen& stats = device.recordedScreens().back();
    // The raw row is cut to the 18 characters of the title, trailing blank included; row() drops
    // trailing blanks, as the next check shows.
    EXPECT_EQ(stats.rowText(3).substr(0, 18), " Wanderer's Stats ");
    EXPECT_EQ(row(3), " Town Square");
    // The stats screen saved what it showed.
    EXPECT_EQ(save::parseCharacter(folder.read("PLAYER.DAT")).gold, 77);
  }
}

TEST_F(TownTest, RedrawingKeepsTheGreetingOfTheRun) {
  saveCharacter(wanderer(), wandererStats());
  device.setTimePerKey(std::chrono::milliseconds(370));  // the clock moves at every key
  device.recordScreens(true);
  // Weather, stats, then the square three times: "?", and a visit to the
  // stats screen and back.
  device.type("xx?vx");
  EXPECT_EQ(run(ScreenId::WeatherScreen), -1);

  const auto& seen = device.recordedScreens();
  // In order: weather, stats, square at "?", square at v, stats again. The third drawing of the
  // square is the one left on the console.
  ASSERT_EQ(seen.size(), 5U);
  EXPECT_EQ(seen[2].rowText(3).substr(0, 13), " Town Square ");
  EXPECT_EQ(seen[2].rowText(5).substr(0, game.run.townGreeting.size()), game.run.townGreeting);
  // With an empty greeting the check above would compare two empty texts and pass without proving
  // anything.
  EXPECT_FALSE(game.run.townGreeting.empty());
  EXPECT_TRUE(looksTheSame(seen[3], seen[2]));
  EXPECT_TRUE(looksTheSame(console.screen(), seen[2]));
}

// Departure, once for each draw of the farewell.
class DepartureTest : public GameFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    const int draw = GetParam();
    // Looks for a clock time at which the reference draw from 1 to 4 gives the wanted farewell.
    // Each test thus gets its text through the game's real draw.
    const int at = findClock([&](ReferenceDraws& r, int h) { return r.draw(4, h) == draw; });
    // A negative result means that no such time was found. A fatal failure here keeps the test
    // body from running with the wrong farewell.
    ASSERT_GE(at, 0);
    clock.set(at);
  }
};

// The order matters: draw n belongs to entry n - 1, and the range at the bottom must cover exactly
// these entries.
constexpr std::string_view kFarewells[] = {
    "The black thing inside your soul rejoices...",
    "The very trees seem to moan as you leave...",
    "The very earth seems to groan at your departure...",
    "Echoing screams fill the wastelands as you close your eyes.",
};

// The pause lasts 18 ticks of the PC clock, which ticks 1193182 / 65536
// times a second.
const std::chrono::milliseconds kOneSecondPause{std::lround(18 * 65536.0 / 1193182.0 * 1000.0)};

TEST_P(DepartureTest, ShowsTheDrawnFarewellPausesAndEnds) {
  saveCharacter(wanderer(), wandererStats());
  const std::string player = folder.read("PLAYER.DAT");
  const std::string stats = folder.read("statz.dat");
  game.character = wanderer();
  game.stats = wandererStats();
  game.character.gold = 9999;  // lost: leaving saves nothing
  // A change in the second record as well, so that a save of either file would show up in the byte
  // comparison.
  game.stats.masterFoughtToday = save::kYes;
  const int startedAt = clock.hundredthsSinceMidnight();

  EXPECT_EQ(runOne(ScreenId::Departure), ScreenId::End);

  const std::string farewell = placed({{3, kFarewells[GetParam() - 1]}});
  const std::string last = placed({{5, "RETURNING TO THE MUNDANE WORLD..."}});
  EXPECT_TRUE(rowsAre(screenText(), {farewell, "", "", "", last}));
  EXPECT_TRUE(rowsAre(console.screen().foregroundText(), {painted(farewell, '2'), "", "", "", painted(last, 'f')}));
  EXPECT_TRUE(rowsAre(console.screen().backgroundText(), {}));
  // The pause ran out in full, with the farewell alone on the screen.
  EXPECT_EQ(device.pauses(), std::vector<std::chrono::milliseconds>{kOneSecondPause});
  // The console ends with the closing line too, but the screen last mirrored has the farewell
  // alone, so that line is added after the pause.
  EXPECT_TRUE(rowsAre(device.lastMirrored().text(), {farewell}));
  // 18 ticks are 988.66 ms, rounded to 989; the clock counts hundredths, and the whole-number
  // division makes that 98.
  EXPECT_EQ(clock.hundredthsSinceMidnight(), startedAt + kOneSecondPause.count() / 10);

  EXPECT_EQ(folder.read("PLAYER.DAT"), player);
  EXPECT_EQ(folder.read("statz.dat"), stats);
}

TEST_P(DepartureTest, AKeyEndsThePauseAtOnceAndIsKept) {
  const int startedAt = clock.hundredthsSinceMidnight();
  device.pressDuringPause("k");
  EXPECT_EQ(run(ScreenId::Departure), 0);
  // A pause cut short by a key is not listed as one that ran out, and the clock below has not
  // moved either.
  EXPECT_TRUE(device.pauses().empty());
  EXPECT_EQ(clock.hundredthsSinceMidnight(), startedAt);
  EXPECT_EQ(row(1), "  " + std::string(kFarewells[GetParam() - 1]));
  EXPECT_EQ(row(5), "    RETURNING TO THE MUNDANE WORLD...");
  // The key was not consumed by the pause.
  EXPECT_EQ(console.pollKey(), "k");
}

// Range() leaves out its upper end, so the draws are 1, 2, 3 and 4.
INSTANTIATE_TEST_SUITE_P(EveryFarewell, DepartureTest, ::testing::Range(1, 5));

TEST_F(TownTest, DeclaringTheEndWritesNoFileOfItsOwn) {
  // Leaving from the square of a fresh game folder creates no file.
  folder.write("PSAV.DAT", "0\r\n");
  // The character exists in memory only; a save anywhere between the square and the end would
  // create the files that must be absent below.
  game.character = wanderer();
  device.type("q");
  EXPECT_EQ(run(ScreenId::TownSquare), 0);
  EXPECT_FALSE(folder.has("PLAYER.DAT"));
  EXPECT_FALSE(folder.has("statz.dat"));
  EXPECT_EQ(folder.read("PSAV.DAT"), "0\r\n");
}

}  // namespace
}  // namespace game::testing
