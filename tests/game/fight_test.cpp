/*
 * Checks the screens of a monster fight one at a time, from the gate that counts the remaining
 * fights to victory or death. An encounter puts a drawn monster into the shared run state, the
 * fight screen saves the character and reads a key, and an exchange changes hit points in memory
 * before leading back to the fight screen or on to an outcome. Keys and random draws are set up
 * before the screen that uses them runs. Many checks compare the character in memory with the one
 * in the player file, because the two differ between save points. A few tests run several screens
 * in a row to check how they hand over to each other.
 */
#include <gtest/gtest.h>

#include "fight_fixture.h"
#include "game/fight.h"
#include "game/town.h"
#include "save/game_files.h"

namespace game::testing {
namespace {

// Covers what happens before the first blow: the gate, the notice that no fights are left, and the
// meeting with a monster.
class EncounterTest : public FightFixture {};

// The count is a floating-point number, so fractions and negative values can occur. Anything below
// 1 is turned away: 0.999 gets the notice, 1 gets an encounter.
TEST_F(EncounterTest, GateOpensOnlyWithAWholeFightLeft) {
  struct Case {
    double monsterFights;
    ScreenId goesTo;
  };
  const Case cases[] = {
      {-1, ScreenId::NoFightsLeft}, {0, ScreenId::NoFightsLeft}, {0.5, ScreenId::NoFightsLeft},
      {0.999, ScreenId::NoFightsLeft}, {1, ScreenId::Encounter}, {15, ScreenId::Encounter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.monsterFights);
    save::CharacterRecord character = wanderer();
    character.monsterFights = c.monsterFights;
    game.character = character;
    EXPECT_EQ(runOne(ScreenId::FightGate), c.goesTo);
    // The gate only looks at the count. A fight is taken off at the victory, not on entering.
    EXPECT_EQ(game.character, character);
  }
}

TEST_F(EncounterTest, NoFightsLeftTellsAndGoesBackToTown) {
  start(wanderer());
  const std::string saved = playerFile();
  // Any key will do for the <MORE> prompt; x has no meaning of its own here.
  device.type("x");
  EXPECT_EQ(runOne(ScreenId::NoFightsLeft), ScreenId::TownSquare);
  EXPECT_EQ(screenText(),
            "\n\n"
            "Sorry, but you've used your fights for today. Try again tomorrow.\n"
            "\n" +
                std::string(39, ' ') + "<MORE>");
  // Row 5, column 40 is the first character of <MORE>, right after the 39 blanks.
  EXPECT_EQ(console.screen().at(5, 40).foreground, 10);
  EXPECT_EQ(device.keysLeft(), 0U);
  EXPECT_EQ(playerFile(), saved);
}

TEST_F(EncounterTest, ShowsTheMonsterDrawnInTheOrderKindAttackDefenseHitPoints) {
  // Draws from apart ranges, so that draws taken in another order give
  // another monster.
  const std::vector<int> drawn = drawsAt({exactly(10, 10), between(10, 1, 3), between(10, 4, 6), between(10, 7, 10)});
  device.type("f");
  EXPECT_EQ(runOne(ScreenId::Encounter), ScreenId::FightScreen);

  const Monster& monster = game.run.monster;
  EXPECT_EQ(monster.monsterName, "Kid Brother");
  EXPECT_EQ(monster.monsterWeapon, "Pellet Gun");
  EXPECT_EQ(monster.monsterAttack, drawn[1] + 6);
  EXPECT_EQ(monster.monsterDefense, drawn[2]);
  EXPECT_EQ(monster.monsterHitPoints, drawn[3] + 2);

  // The long name fits on both rows without wrapping.
  EXPECT_EQ(screenText(),
            "\n\n"
            " Lookin' for a fight...\n"
            "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\n"
            "A Kid Brother approaches. What do yo do?\n"
            "\n"
            "(F)ight the Kid Brother\n"
            "(R)un away while you can");
  // One hexadecimal colour digit stands under each visible character: f is 15, a is 10 and d is
  // 13, which marks the key letter inside the parentheses.
  EXPECT_EQ(console.screen().foregroundText(),
            "\n\n"
            " fffffff fff f ffffffff\n"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
            "2 222 2222222 22222222222 2222 22 22 222\n"
            "\n"
            "adaaaaa aaa aaa aaaaaaa\n"
            "adaaa aaaa aaaaa aaa aaa");
  // Only the title has a background colour. It covers 24 cells, one more than the 23 characters of
  // the title, because a coloured blank follows the text.
  EXPECT_EQ(console.screen().backgroundText(), "\n\n" + std::string(24, '9'));
}

TEST_F(EncounterTest, EveryKindComesWithItsWeapon) {
  const std::pair<const char*, const char*> kinds[] = {
      {"Goblin", "Club"},       {"Orc", "Short Sword"},      {"Kobold", "Dagger"},
      {"Sprite", "Sleep Arrow"}, {"Nixie", "Innate Charm"},   {"Dog", "Rabid Bite"},
      {"Cat", "Sharp Claws"},   {"Lab Rat", "Sharp Bite"},   {"Kid Sister", "Barbie Doll"},
      {"Kid Brother", "Pellet Gun"},
  };
  // The kind is the only draw that is fixed, so the name and the weapon must both follow from it.
  // Running away ends each round without a fight.
  for (int kind = 1; kind <= 10; ++kind) {
    SCOPED_TRACE(kind);
    drawsAt({exactly(10, kind), anyDraw(10), anyDraw(10), anyDraw(10)});
    device.type("r");
    EXPECT_EQ(runOne(ScreenId::Encounter), ScreenId::TownSquare);
    EXPECT_EQ(game.run.monster.monsterName, kinds[kind - 1].first);
    EXPECT_EQ(game.run.monster.monsterWeapon, kinds[kind - 1].second);
    EXPECT_EQ(row(5), std::string("A ") + kinds[kind - 1].first + " approaches. What do yo do?");
    EXPECT_EQ(row(7), std::string("(F)ight the ") + kinds[kind - 1].first);
  }
}

// Each case pins one draw to its lowest or highest value and leaves the others open. The ranges
// that result are attack 7 to 16, defense 1 to 10 and hit points 3 to 12.
TEST_F(EncounterTest, ValuesSpanTheirWholeRanges) {
  struct Case {
    std::vector<Draw> draws;
    double attack;  // 0 where the case does not fix it
    double defense;
    double hitPoints;
  };
  const Case cases[] = {
      {{anyDraw(10), exactly(10, 1), anyDraw(10), anyDraw(10)}, 7, 0, 0},
      {{anyDraw(10), exactly(10, 10), anyDraw(10), anyDraw(10)}, 16, 0, 0},
      {{anyDraw(10), anyDraw(10), exactly(10, 1), anyDraw(10)}, 0, 1, 0},
      {{anyDraw(10), anyDraw(10), exactly(10, 10), anyDraw(10)}, 0, 10, 0},
      {{anyDraw(10), anyDraw(10), anyDraw(10), exactly(10, 1)}, 0, 0, 3},
      {{anyDraw(10), anyDraw(10), anyDraw(10), exactly(10, 10)}, 0, 0, 12},
  };
  for (const Case& c : cases) {
    // Packs the three values into one number for the failure message: attack 7 shows as 7, defense
    // 10 as 1000 and hit points 12 as 120000.
    SCOPED_TRACE(c.attack + 100 * c.defense + 10000 * c.hitPoints);
    drawsAt(c.draws);
    device.type("r");
    runOne(ScreenId::Encounter);
    // 0 can mark an open value because none of the three ranges includes it.
    if (c.attack != 0) {
      EXPECT_EQ(game.run.monster.monsterAttack, c.attack);
    }
    if (c.defense != 0) {
      EXPECT_EQ(game.run.monster.monsterDefense, c.defense);
    }
    if (c.hitPoints != 0) {
      EXPECT_EQ(game.run.monster.monsterHitPoints, c.hitPoints);
    }
  }
}

TEST_F(EncounterTest, OnlyFightAndRunKeysLeaveTheScreen) {
  struct Case {
    std::vector<console::KeyText> keys;
    ScreenId goesTo;
  };
  // The ignored keys include A, which attacks on the fight screen but does nothing here, and
  // extended keys such as F1 and the up arrow.
  const Case cases[] = {
      {{"f"}, ScreenId::FightScreen},
      {{"F"}, ScreenId::FightScreen},
      {{"r"}, ScreenId::TownSquare},
      {{"R"}, ScreenId::TownSquare},
      {{"a", "x", "\r", "A", console::extendedKey(console::scan::kF1), "f"}, ScreenId::FightScreen},
      {{"\x1b", " ", "q", console::extendedKey(console::scan::kUp), "R"}, ScreenId::TownSquare},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    for (const auto& key : c.keys) device.press(key);
    device.recordScreens(true);
    // New screens are counted from this point, so those recorded by earlier cases do not matter.
    const std::size_t before = device.recordedScreens().size();
    EXPECT_EQ(runOne(ScreenId::Encounter), c.goesTo);
    EXPECT_EQ(device.keysLeft(), 0U);
    // Every ignored key left the screen as it was drawn.
    const auto& screens = device.recordedScreens();
    ASSERT_EQ(screens.size(), before + c.keys.size());
    // A screen is recorded for each key read. Comparing them all with the final one shows that an
    // ignored key neither redraws nor adds anything.
    for (std::size_t i = before; i < screens.size(); ++i) EXPECT_EQ(screens[i], console.screen());
  }
}

// Fights left and hit points differ from the usual Wanderer's, so a fight taken off or a wound
// healed on the way out would show in memory or in the files.
TEST_F(EncounterTest, RunningAwayChangesNothing) {
  save::CharacterRecord character = wanderer();
  character.monsterFights = 3;
  character.hitPoints = 5;
  start(character);
  const std::string player = playerFile();
  const std::string stats = folder.read("statz.dat");

  device.recordScreens(true);
  device.type("rq");
  // Starts at the gate, which passes straight on without reading a key. That is why two keys give
  // two recorded screens.
  EXPECT_EQ(run(ScreenId::FightGate), 0);

  EXPECT_EQ(game.character, character);
  EXPECT_EQ(game.stats, wandererStats());
  EXPECT_EQ(playerFile(), player);
  EXPECT_EQ(folder.read("statz.dat"), stats);
  // The key "r" was read on the encounter, the key "q" on the town square.
  ASSERT_EQ(device.recordedScreens().size(), 2U);
  EXPECT_EQ(device.recordedScreens()[0].rowText(3).substr(0, 24), " Lookin' for a fight... ");
  EXPECT_EQ(device.recordedScreens()[1].rowText(3).substr(0, 13), " Town Square ");
}

// Puts both sides in the position just before an exchange, with strengths chosen by the test
// instead of drawn.
class CombatTest : public FightFixture {
 protected:
  // The character and the Kid Brother face each other on a fight screen that
  // has just been drawn; the key "a" on it was read.
  void readyToStrike(const save::CharacterRecord& character, double monsterAttack, double monsterDefense,
                     double monsterHitPoints) {
    start(character);
    meet("Kid Brother", "Pellet Gun", monsterAttack, monsterDefense, monsterHitPoints);
    device.type("a");
    // The fight screen has to run first: a miss report writes over its rows, and its save is what
    // later checks compare the file with.
    ASSERT_EQ(runOne(ScreenId::FightScreen), ScreenId::AttackRound);
  }

  // Every character on rows 3 and 4 is in colour 10.
  void expectReportInColour10() const {
    for (int r = 3; r <= 4; ++r) {
      for (int c = 1; c <= console::kColumns; ++c) {
        const console::Cell& cell = console.screen().at(r, c);
        // Blanks are skipped because their foreground colour cannot be seen.
        if (cell.character != ' ') {
          EXPECT_EQ(cell.foreground, 10) << "row " << r << " column " << c;
        }
      }
    }
  }
};

// All three parameters are plain numbers, so mixing up their order compiles without complaint: hit
// points, attack, defense. The rest of the record is the Wanderer's.
save::CharacterRecord fighter(double hitPoints, double attack, double defense) {
  save::CharacterRecord c = wanderer();
  c.hitPoints = hitPoints;
  c.attack = attack;
  c.defense = defense;
  return c;
}

// The fight screen as the miss report leaves it: row 4 is the miss line.
std::string missReport(const std::string& hitPoints) {
  // Row 3 still shows the hit points from before the exchange, which remain right because the
  // monster missed.
  return "\n\nWanderer's Hit Points: " + hitPoints +
         "\n"
         "Kid Brother misses!\n"
         "\n"
         "(A)ttack\n"
         "(R)un Away\n"
         "\n"
         "What do ya do?";
}

TEST_F(CombatTest, FightScreenShowsBothSidesAndSavesOnEveryArrival) {
  start(wanderer());
  meet("Kid Brother", "Pellet Gun", 12, 3, 11);

  // Memory is changed after start() has written the files, so the new values can reach the file
  // only through the fight screen. Gold is changed too, to show that more than the hit points is
  // saved.
  save::CharacterRecord changed = wanderer();
  changed.hitPoints = 9;
  changed.gold = 77;
  game.character = changed;
  device.type("r");
  EXPECT_EQ(runOne(ScreenId::FightScreen), ScreenId::TownSquare);
  EXPECT_EQ(playerFile(), "\"Wanderer\",1,1,15,77,\" Club\",\" Coat\",12,\" Male\",9,14,3,0,25,10,0\r\n");
  EXPECT_EQ(folder.read("statz.dat"), save::statsFileBytes(wandererStats()));

  EXPECT_EQ(screenText(),
            "\n\n"
            "Wanderer's Hit Points: 9\n"
            "Kid Brother's Hit Points: 11\n"
            "\n"
            "(A)ttack\n"
            "(R)un Away\n"
            "\n"
            "What do ya do?");
  EXPECT_EQ(console.screen().foregroundText(),
            "\n\n"
            "aaaaaaaaaa aaa aaaaaaa a\n"
            "aaa aaaaaaaaa aaa aaaaaaa aa\n"
            "\n"
            "adaaaaaa\n"
            "adaaa aaaa\n"
            "\n"
            "aaaa aa aa aaa");

  // The second arrival saves again.
  game.character.hitPoints = 4;
  // Without another save the file would still hold the 9 from the first arrival.
  device.type("r");
  runOne(ScreenId::FightScreen);
  EXPECT_EQ(save::parseCharacter(playerFile()).hitPoints, 4);
}

TEST_F(CombatTest, FightScreenKeys) {
  struct Case {
    std::vector<console::KeyText> keys;
    ScreenId goesTo;
  };
  // Here f is one of the ignored keys, although it starts the fight on the encounter screen.
  const Case cases[] = {
      {{"a"}, ScreenId::AttackRound},
      {{"A"}, ScreenId::AttackRound},
      {{"r"}, ScreenId::TownSquare},
      {{"R"}, ScreenId::TownSquare},
      {{"f", "x", "\r", console::extendedKey(console::scan::kDown), "A"}, ScreenId::AttackRound},
      {{"F", "q", "\x1b", "?", "r"}, ScreenId::TownSquare},
  };
  // One setup serves all the cases, since no exchange runs between them.
  start(wanderer());
  meet("Goblin", "Club", 7, 1, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    for (const auto& key : c.keys) device.press(key);
    device.recordScreens(true);
    const std::size_t before = device.recordedScreens().size();
    EXPECT_EQ(runOne(ScreenId::FightScreen), c.goesTo);
    EXPECT_EQ(device.keysLeft(), 0U);
    const auto& screens = device.recordedScreens();
    ASSERT_EQ(screens.size(), before + c.keys.size());
    for (std::size_t i = before; i < screens.size(); ++i) EXPECT_EQ(screens[i], console.screen());
  }
}

// The character's strike is drawn first, but the monster's is settled first. If that kills the
// character, its own hit is reported but not applied.
TEST_F(CombatTest, OneExchange) {
  struct Case {
    const char* what;
    save::CharacterRecord character;
    double monsterAttack;
    double monsterDefense;
    double monsterHitPoints;
    Draw playerStrike;
    Draw monsterStrike;
    ScreenId goesTo;
    double hitPointsAfter;
    double monsterHitPointsAfter;
    std::string report;
  };
  const std::string bothHit4 =
      "\n\n"
      "You hit with your Club for 4 damage!\n"
      "Kid Brother hits with its Pellet Gun for 4 damage!";
  const std::string missHit4 =
      "\n\n"
      "You miss!\n"
      "Kid Brother hits with its Pellet Gun for 4 damage!";
  // A draw up to 80 hits and 81 or more misses. Damage is attack minus defense plus one, but at
  // least 1: 8 against 5 and 13 against 10 both give 4, while 5 against 10 gives 1. When the
  // monster misses, the character's own strike goes unreported but still counts. Hit points stop
  // at 0 on both sides, so 3 - 4 leaves the character at 0 and 2 - 4 leaves the monster at 0.
  const Case cases[] = {
      {"both hit", fighter(14, 8, 10), 13, 5, 10, kHit, kHit, ScreenId::FightScreen, 10, 6, bothHit4},
      {"the character misses", fighter(14, 8, 10), 13, 5, 10, kMiss, kHit, ScreenId::FightScreen, 10, 10, missHit4},
      {"an unreported hit still counts", fighter(14, 8, 10), 13, 5, 10, kHit, kMiss, ScreenId::FightScreen, 14, 6,
       missReport("14")},
      {"both miss", fighter(14, 8, 10), 13, 5, 10, kMiss, kMiss, ScreenId::FightScreen, 14, 10, missReport("14")},
      {"a strike draw of 80 hits", fighter(14, 8, 10), 13, 5, 10, exactly(100, 80), kMiss, ScreenId::FightScreen, 14,
       6, missReport("14")},
      {"a strike draw of 81 misses", fighter(14, 8, 10), 13, 5, 10, exactly(100, 81), kHit, ScreenId::FightScreen, 10,
       10, missHit4},
      {"the monster hits on 80", fighter(14, 8, 10), 13, 5, 10, kMiss, exactly(100, 80), ScreenId::FightScreen, 10, 10,
       missHit4},
      {"the monster misses on 81", fighter(14, 8, 10), 13, 5, 10, kMiss, exactly(100, 81), ScreenId::FightScreen, 14,
       10, missReport("14")},
      {"a strike draw of 1 hits", fighter(14, 8, 10), 13, 5, 10, exactly(100, 1), kHit, ScreenId::FightScreen, 10, 6,
       bothHit4},
      {"a strike draw of 100 misses", fighter(14, 8, 10), 13, 5, 10, kHit, exactly(100, 100), ScreenId::FightScreen, 14,
       6, missReport("14")},
      {"an unreported hit wins", fighter(14, 8, 10), 13, 5, 2, kHit, kMiss, ScreenId::Victory, 14, 0,
       missReport("14")},
      {"a hit to exactly 0 wins", fighter(14, 8, 10), 13, 5, 4, kHit, kHit, ScreenId::Victory, 10, 0, bothHit4},
      {"both fatal: the character dies, its hit is never applied", fighter(4, 8, 10), 13, 5, 4, kHit, kHit,
       ScreenId::Death, 0, 4,
       "\n\n"
       "You hit with your Club for 4 damage!\n"
       "Kid Brother hits with its Pellet Gun for 4 damage!"},
      {"hit points below 0 become 0", fighter(3, 8, 10), 13, 5, 10, kMiss, kHit, ScreenId::Death, 0, 10,
       "\n\n"
       "You miss!\n"
       "Kid Brother hits with its Pellet Gun for 4 damage!"},
      {"attack below defense does 1", fighter(14, 5, 10), 7, 10, 10, kHit, kHit, ScreenId::FightScreen, 13, 9,
       "\n\n"
       "You hit with your Club for 1 damage!\n"
       "Kid Brother hits with its Pellet Gun for 1 damage!"},
      {"attack equal to defense does 1", fighter(14, 10, 10), 10, 10, 10, kHit, kHit, ScreenId::FightScreen, 13, 9,
       "\n\n"
       "You hit with your Club for 1 damage!\n"
       "Kid Brother hits with its Pellet Gun for 1 damage!"},
      {"attack one above defense does 2", fighter(14, 11, 10), 11, 10, 10, kHit, kHit, ScreenId::FightScreen, 12, 8,
       "\n\n"
       "You hit with your Club for 2 damage!\n"
       "Kid Brother hits with its Pellet Gun for 2 damage!"},
      {"attack one below defense does 1", fighter(14, 9, 10), 9, 10, 10, kHit, kHit, ScreenId::FightScreen, 13, 9,
       "\n\n"
       "You hit with your Club for 1 damage!\n"
       "Kid Brother hits with its Pellet Gun for 1 damage!"},
      {"0 hit points fight on while the monster misses", fighter(0, 8, 10), 13, 5, 10, kHit, kMiss,
       ScreenId::FightScreen, 0, 6, missReport("0")},
  };
  const auto pause = pauseLength(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    readyToStrike(c.character, c.monsterAttack, c.monsterDefense, c.monsterHitPoints);
    // Pauses add up over the cases, so each case checks for exactly one more.
    const std::size_t pausesBefore = device.pauses().size();
    drawsAt({c.playerStrike, c.monsterStrike});

    EXPECT_EQ(runOne(ScreenId::AttackRound), c.goesTo);
    EXPECT_EQ(game.character.hitPoints, c.hitPointsAfter);
    EXPECT_EQ(game.run.monster.monsterHitPoints, c.monsterHitPointsAfter);
    EXPECT_EQ(screenText(), c.report);
    expectReportInColour10();
    // The report stays for two seconds.
    ASSERT_EQ(device.pauses().size(), pausesBefore + 1);
    EXPECT_EQ(device.pauses().back(), pause);
    // Only hit points change; nothing is saved by the exchange.
    save::CharacterRecord expected = c.character;
    expected.hitPoints = c.hitPointsAfter;
    EXPECT_EQ(game.character, expected);
    // The file still holds the hit points from before the exchange; they are written on the next
    // fight screen or by the outcome.
    EXPECT_EQ(save::parseCharacter(playerFile()), c.character);
  }
}

TEST_F(CombatTest, MissLineCoversTheWholeHitPointLine) {
  // "Kid Brother's Hit Points: 12 " is longer than "Kid Brother misses!".
  readyToStrike(fighter(14, 8, 10), 13, 5, 12);
  EXPECT_EQ(row(4), "Kid Brother's Hit Points: 12");
  drawsAt({kMiss, kMiss});
  runOne(ScreenId::AttackRound);
  // 19 characters and 61 blanks fill the row of 80.
  EXPECT_EQ(console.screen().rowText(4), "Kid Brother misses!" + std::string(61, ' '));
  // The line end after the blanks leaves the cursor on row 5.
  EXPECT_EQ(console.cursorRow(), 5);
  EXPECT_EQ(console.cursorColumn(), 1);
}

// A player can cut the report short, and the key that does so is not lost.
TEST_F(CombatTest, AKeyEndsTheReportAndIsReadByTheNextScreen) {
  readyToStrike(fighter(14, 8, 10), 13, 5, 10);
  drawsAt({kHit, kHit});
  device.pressDuringPause("r");
  EXPECT_EQ(runOne(ScreenId::AttackRound), ScreenId::FightScreen);
  EXPECT_TRUE(device.pauses().empty());
  // The device has already handed the key over, yet the next screen still receives it. The key
  // must therefore be kept between the two screens.
  EXPECT_EQ(device.keysLeft(), 0U);
  // The key that ended the pause runs away from the next fight screen.
  EXPECT_EQ(runOne(ScreenId::FightScreen), ScreenId::TownSquare);
}

// Having 0 hit points is not fatal in itself. Death is decided only when the monster hits, so a
// character that starts at 0 can go on as long as the monster misses.
TEST_F(CombatTest, ZeroHitPointsFightOnUntilTheFirstMonsterHit) {
  readyToStrike(fighter(0, 8, 10), 13, 5, 12);
  EXPECT_EQ(row(3), "Wanderer's Hit Points: 0");
  // The monster misses four times and is hit twice, so it goes 12, 12, 8, 8, 4.
  const Draw exchanges[][2] = {{kMiss, kMiss}, {kHit, kMiss}, {kMiss, kMiss}, {kHit, kMiss}};
  double monsterHitPoints = 12;
  for (const auto& strikes : exchanges) {
    drawsAt({strikes[0], strikes[1]});
    ASSERT_EQ(runOne(ScreenId::AttackRound), ScreenId::FightScreen);
    // A hit is told from a miss by the upper end of its range, since 80 is the highest draw that
    // hits.
    if (strikes[0].high == 80) monsterHitPoints -= 4;
    device.type("a");
    ASSERT_EQ(runOne(ScreenId::FightScreen), ScreenId::AttackRound);
    EXPECT_EQ(row(3), "Wanderer's Hit Points: 0");
    EXPECT_EQ(game.run.monster.monsterHitPoints, monsterHitPoints);
  }
  EXPECT_EQ(monsterHitPoints, 4);
  // The character's 4 damage would have taken the monster's last 4 hit points, but the monster's
  // hit is settled first and ends the fight.
  drawsAt({kHit, kHit});
  EXPECT_EQ(runOne(ScreenId::AttackRound), ScreenId::Death);
  EXPECT_EQ(game.character.hitPoints, 0);
  EXPECT_EQ(game.run.monster.monsterHitPoints, 4);
}

TEST_F(CombatTest, RunningAwayFromTheFightScreenKeepsWhatItSaved) {
  save::CharacterRecord character = fighter(9, 8, 10);
  character.monsterFights = 4;
  // The file starts out as the plain Wanderer's while memory holds another character, so the match
  // further down proves that the fight screen saved it.
  start(wanderer());
  game.character = character;
  meet("Kid Brother", "Pellet Gun", 13, 5, 10);

  device.recordScreens(true);
  device.type("rq");
  EXPECT_EQ(run(ScreenId::FightScreen), 0);
  EXPECT_EQ(save::parseCharacter(playerFile()), character);
  EXPECT_EQ(game.character, character);
  ASSERT_EQ(device.recordedScreens().size(), 2U);
  EXPECT_EQ(device.recordedScreens()[1].rowText(3).substr(0, 13), " Town Square ");
  // Running made no draw: the next monster comes as the reference foresees.
  followDraws({4});  // the farewell
  // The draws so far are accounted for by the farewell alone. If running away had taken one as
  // well, the sequence would be out of step and kind 3, the Kobold, would not be expected to
  // appear.
  const std::vector<int> drawn = drawsAt({exactly(10, 3), anyDraw(10), anyDraw(10), anyDraw(10)});
  device.type("r");
  runOne(ScreenId::Encounter);
  EXPECT_EQ(game.run.monster.monsterName, "Kobold");
  EXPECT_EQ(game.run.monster.monsterAttack, drawn[1] + 6);
  EXPECT_EQ(game.run.monster.monsterDefense, drawn[2]);
  EXPECT_EQ(game.run.monster.monsterHitPoints, drawn[3] + 2);
}

// Covers both ways a fight can end, starting right after the exchange that decided it.
class OutcomeTest : public FightFixture {
 protected:
  // The files hold the character as the last fight screen saved it; in
  // memory the last exchange has since lowered its hit points.
  save::CharacterRecord afterTheLastExchange(double monsterFights = 15) {
    save::CharacterRecord character = wanderer();
    character.monsterFights = monsterFights;
    character.experience = 40;
    character.gold = 900;
    character.gems = 3;
    character.hitPoints = 11;
    // The file gets 11 hit points and memory then drops to 6, so a later check can tell whether
    // the outcome saved the character. The returned record matches memory, not the file.
    start(character);
    character.hitPoints = 6;
    game.character = character;
    // A monster with 0 hit points is already beaten, as the exchange leaves it before a victory.
    meet("Kid Brother", "Pellet Gun", 13, 5, 0);
    return character;
  }
};

const std::string kMore = std::string(39, ' ') + "<MORE>";

TEST_F(OutcomeTest, VictoryRewardsAreAtLeast10AndSavedOnlyLater) {
  // A range of draws below 10 always shows 10.
  const Draw low = between(50, 1, 9);
  struct Case {
    Draw xpDraw;
    Draw goldDraw;
    double xpReward;
    double goldReward;
    std::string rewardLine;
  };
  const Case cases[] = {
      {low, low, 10, 10, "You get 10 XP's and 10 gold!"},
      {exactly(50, 9), low, 10, 10, "You get 10 XP's and 10 gold!"},
      {exactly(50, 10), low, 10, 10, "You get 10 XP's and 10 gold!"},
      {exactly(50, 11), low, 11, 10, "You get 11 XP's and 10 gold!"},
      {exactly(50, 50), low, 50, 10, "You get 50 XP's and 10 gold!"},
      {low, exactly(50, 9), 10, 10, "You get 10 XP's and 10 gold!"},
      {low, exactly(50, 10), 10, 10, "You get 10 XP's and 10 gold!"},
      {low, exactly(50, 11), 10, 11, "You get 10 XP's and 11 gold!"},
      {low, exactly(50, 50), 10, 50, "You get 10 XP's and 50 gold!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rewardLine);
    const save::CharacterRecord before = afterTheLastExchange();
    // A gem draw below 60 finds nothing, which keeps row 5 empty and the gem count at 3.
    drawsAt({c.xpDraw, c.goldDraw, between(100, 1, 59)});
    device.type(" ");
    EXPECT_EQ(runOne(ScreenId::Victory), ScreenId::FightGate);
    EXPECT_EQ(device.keysLeft(), 0U);

    // Six line ends lead from the reward line on row 4 to <MORE> on row 10.
    EXPECT_EQ(screenText(), "\n\nYou have killed Kid Brother!\n" + c.rewardLine + "\n\n\n\n\n\n" + kMore);
    EXPECT_EQ(console.screen().at(10, 40).foreground, 10);
    // The save holds the character as the fight left it.
    EXPECT_EQ(save::parseCharacter(playerFile()), before);

    // Builds the expected record from the one before: a draw of 50 gives 40 + 50 = 90 experience,
    // a low gold draw gives 900 + 10 = 910, and the fights go from 15 to 14.
    save::CharacterRecord rewarded = before;
    rewarded.experience += c.xpReward;
    rewarded.gold += c.goldReward;
    rewarded.monsterFights -= 1;
    EXPECT_EQ(game.character, rewarded);
  }
}

TEST_F(OutcomeTest, GemOnDrawsFrom60To75) {
  struct Case {
    int gemDraw;
    bool gem;
  };
  // Both ends of the range are included: 59 and 76 find nothing, 60 and 75 find a gem.
  const Case cases[] = {{1, false}, {59, false}, {60, true}, {61, true},   {67, true},
                        {74, true}, {75, true},  {76, false}, {100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gemDraw);
    afterTheLastExchange();
    drawsAt({anyDraw(50), anyDraw(50), exactly(100, c.gemDraw)});
    device.type(" ");
    runOne(ScreenId::Victory);
    EXPECT_EQ(row(5), c.gem ? "You found a gem!" : "");
    EXPECT_EQ(game.character.gems, c.gem ? 4 : 3);
    // The prompt stays on row 10 whether or not the gem line is printed.
    EXPECT_EQ(row(10), kMore);
    // The gem exists only in memory for now, as the save came before it was added.
    EXPECT_EQ(save::parseCharacter(playerFile()).gems, 3);
  }
}

TEST_F(OutcomeTest, EachVictoryUsesOneFightNeverGoingBelow0) {
  struct Case {
    double before;
    double after;
  };
  // One is taken off and the result is held at 0 or above: 0.5 - 1 and -3 - 1 both end at 0.
  const Case cases[] = {{15, 14}, {2, 1}, {1, 0}, {0, 0}, {0.5, 0}, {-3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    afterTheLastExchange(c.before);
    device.type(" ");
    // The victory goes to the gate even when no fight is left; turning the player away is the
    // gate's job.
    EXPECT_EQ(runOne(ScreenId::Victory), ScreenId::FightGate);
    EXPECT_EQ(game.character.monsterFights, c.after);
    EXPECT_EQ(save::parseCharacter(playerFile()).monsterFights, c.before);
  }
}

TEST_F(OutcomeTest, AfterTheLastFightOfTheDayOnlyTheNoticeAndTheTownAreShown) {
  const save::CharacterRecord before = afterTheLastExchange(1);
  device.recordScreens(true);
  // The first blank leaves the victory, the second leaves the notice and q quits from the town
  // square.
  device.type("  q");
  EXPECT_EQ(run(ScreenId::Victory), 0);

  const auto& screens = device.recordedScreens();
  ASSERT_EQ(screens.size(), 3U);
  EXPECT_EQ(screens[0].rowText(3).substr(0, 28), "You have killed Kid Brother!");
  EXPECT_EQ(screens[1].rowText(3).substr(0, 45), "Sorry, but you've used your fights for today.");
  EXPECT_EQ(screens[2].rowText(3).substr(0, 13), " Town Square ");
  EXPECT_EQ(game.character.monsterFights, 0);
  // Quitting straight away loses the victory: the files hold the character
  // without its rewards and with the fight not counted.
  EXPECT_GT(game.character.experience, before.experience);
  EXPECT_EQ(save::parseCharacter(playerFile()), before);
}

TEST_F(OutcomeTest, WithFightsLeftTheNextEncounterFollowsAtOnce) {
  afterTheLastExchange(2);
  device.recordScreens(true);
  // Two fights less one leaves 1, which is just enough for the gate. The blank leaves the victory,
  // r runs from the new monster and q quits.
  device.type(" rq");
  EXPECT_EQ(run(ScreenId::Victory), 0);

  const auto& screens = device.recordedScreens();
  ASSERT_EQ(screens.size(), 3U);
  EXPECT_EQ(screens[0].rowText(3).substr(0, 28), "You have killed Kid Brother!");
  EXPECT_EQ(screens[1].rowText(3).substr(0, 24), " Lookin' for a fight... ");
  EXPECT_EQ(screens[2].rowText(3).substr(0, 13), " Town Square ");
  EXPECT_EQ(game.character.monsterFights, 1);
}

TEST_F(OutcomeTest, DeathSavesTheCharacterWith0HitPointsAndLeavesAtOnce) {
  save::CharacterRecord character = afterTheLastExchange(7);
  game.character.hitPoints = 0;  // as the last exchange left it
  // This key is there to be left alone: it must still be waiting once the screen is done.
  device.type("x");

  EXPECT_EQ(runOne(ScreenId::Death), ScreenId::Departure);
  EXPECT_EQ(screenText(), "\n\nYou have died!");
  EXPECT_EQ(console.screen().at(3, 1).foreground, 10);
  // No key is waited for and no pause is made.
  EXPECT_EQ(device.keysLeft(), 1U);
  EXPECT_TRUE(device.pauses().empty());
  // Only the hit points differ from what the last fight screen saved.
  character.hitPoints = 0;
  EXPECT_EQ(game.character, character);
  EXPECT_EQ(playerFile(), save::characterFileBytes(character));
  // The literal line fixes the format itself, while the check before it relies on the program's
  // own writer. The 7 is the untouched count of fights: dying uses none up.
  EXPECT_EQ(playerFile(), "\"Wanderer\",40,1,7,900,\" Club\",\" Coat\",12,\" Male\",0,14,3,0,25,10,3\r\n");
  EXPECT_EQ(folder.read("statz.dat"), save::statsFileBytes(wandererStats()));
}

TEST_F(OutcomeTest, DeathEndsTheProgramThroughTheFarewell) {
  afterTheLastExchange();
  game.character.hitPoints = 0;
  // Runs on from the death through Departure to the end without any key, and returns 0 just as
  // quitting from the town does.
  EXPECT_EQ(run(ScreenId::Death), 0);
  EXPECT_EQ(row(5), "    RETURNING TO THE MUNDANE WORLD...");
  // The farewell leaves the saved death in place, so the file still holds 0 hit points after the
  // program has ended.
  EXPECT_EQ(save::parseCharacter(playerFile()).hitPoints, 0);
}

}  // namespace
}  // namespace game::testing
