/*
 * Plays a fight through its two alternating screens. The fight screen saves the character, shows
 * both sides and waits for attack or flight; the attack round strikes for both, reports for two
 * seconds and leads to the fight screen, Victory or Death. Tests put the opponents in place, let
 * the fight screen read its key, and fix the coming random draws just before the round that uses
 * them. The round draws over what the fight screen left on the console, so the two must run in
 * that order. Damage lives in the shared game state and reaches PLAYER.DAT with the next fight
 * screen.
 */
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "game/combat.h"
#include "save/game_files.h"

namespace game::testing {
namespace {

class CombatTest : public CombatFixture {
 protected:
  // The character and the Kid Brother face each other on a fight screen that
  // has just been drawn; the key "a" on it was read.
  void readyToStrike(const save::CharacterRecord& character, double monsterAttack, double monsterDefense,
                     double monsterHitPoints) {
    // The character is set before the monster is met, and the fight screen must then really run:
    // the round's miss report keeps parts of its drawing, and its save is what later checks of
    // PLAYER.DAT compare with.
    start(character);
    meet("Kid Brother", "Pellet Gun", monsterAttack, monsterDefense, monsterHitPoints);
    device.type("a");
    // A failed ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_EQ(runOne(ScreenId::FightScreen), ScreenId::AttackRound);
  }

  // Every character on rows 3 and 4 is in colour 10.
  void expectReportInColour10() const {
    // Rows and columns count from 1. Blank cells are skipped, as the colour of their text cannot
    // be seen.
    for (int r = 3; r <= 4; ++r) {
      for (int c = 1; c <= console::kColumns; ++c) {
        const console::Cell& cell = console.screen().at(r, c);
        if (cell.character != ' ') {
          EXPECT_EQ(cell.foreground, 10) << "row " << r << " column " << c;
        }
      }
    }
  }
};

// Gives the reference character with the three values an exchange depends on. The other fields,
// maximum hit points among them, stay as they were.
save::CharacterRecord fighter(double hitPoints, double attack, double defense) {
  save::CharacterRecord c = wanderer();
  c.hitPoints = hitPoints;
  c.attack = attack;
  c.defense = defense;
  return c;
}

// The fight screen as the miss report leaves it: row 4 is the miss line.
std::string missReport(const std::string& hitPoints) {
  // A miss overwrites row 4 alone. Row 3 therefore still shows the hit points drawn before the
  // strikes, and the menu stays below, whereas a report of a monster's hit stands on an otherwise
  // empty screen.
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

  // These values are put into memory after the start, so the line expected in PLAYER.DAT can come
  // only from the fight screen's own save. The 9 and the 14 in it are the present and the maximum
  // hit points.
  save::CharacterRecord changed = wanderer();
  changed.hitPoints = 9;
  changed.gold = 77;
  game.character = changed;
  device.type("r");
  EXPECT_EQ(runOne(ScreenId::FightScreen), ScreenId::TownSquare);
  EXPECT_EQ(playerFile(), "\"Wanderer\",1,1,15,77,\" Club\",\" Coat\",12,\" Male\",9,14,3,0,25,10,0\r\n");
  EXPECT_EQ(readFile("statz.dat"), save::statsFileBytes(wandererStats()));

  EXPECT_EQ(screenText(),
            "\n\n"
            "Wanderer's Hit Points: 9\n"
            "Kid Brother's Hit Points: 11\n"
            "\n"
            "(A)ttack\n"
            "(R)un Away\n"
            "\n"
            "What do ya do?");
  // Each cell's text colour is one hexadecimal digit: a is 10, and d, 13, marks the letter to
  // press inside the parentheses.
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
  device.type("r");
  runOne(ScreenId::FightScreen);
  EXPECT_EQ(save::parseCharacter(playerFile()).hitPoints, 4);
}

TEST_F(CombatTest, FightScreenKeys) {
  struct Case {
    std::vector<console::KeyText> keys;
    ScreenId goesTo;
  };
  // The longer cases put keys the screen does not answer, an arrow key and Enter among them,
  // before the one that counts.
  const Case cases[] = {
      {{"a"}, ScreenId::AttackRound},
      {{"A"}, ScreenId::AttackRound},
      {{"r"}, ScreenId::TownSquare},
      {{"R"}, ScreenId::TownSquare},
      {{"f", "x", "\r", console::extendedKey(console::scan::kDown), "A"}, ScreenId::AttackRound},
      {{"F", "q", "\x1b", "?", "r"}, ScreenId::TownSquare},
  };
  start(wanderer());
  meet("Goblin", "Club", 7, 1, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    for (const auto& key : c.keys) device.press(key);
    device.recordScreens(true);
    // Recordings pile up over the cases, so each case looks only at those added after this count.
    const std::size_t before = device.recordedScreens().size();
    EXPECT_EQ(runOne(ScreenId::FightScreen), c.goesTo);
    EXPECT_EQ(device.keysLeft(), 0U);
    const auto& screens = device.recordedScreens();
    // There is one recording for each key waited for. All of them must equal the final screen,
    // which shows that an ignored key changes nothing.
    ASSERT_EQ(screens.size(), before + c.keys.size());
    for (std::size_t i = before; i < screens.size(); ++i) EXPECT_EQ(screens[i], console.screen());
  }
}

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
  // Damage is attack minus defense plus 1, and at least 1. The character does 8 - 5 + 1 = 4 and
  // the monster 13 - 10 + 1 = 4, the figures most cases share.
  const std::string bothHit4 =
      "\n\n"
      "You hit with your Club for 4 damage!\n"
      "Kid Brother hits with its Pellet Gun for 4 damage!";
  const std::string missHit4 =
      "\n\n"
      "You miss!\n"
      "Kid Brother hits with its Pellet Gun for 4 damage!";
  // A strike hits when its draw out of 100 is 80 or less. The monster's hit counts first: if it
  // brings the character to 0 the round ends in Death and the monster keeps its hit points, even
  // if the character's strike would have killed it. When the monster misses, only the miss is
  // reported, but the character's hit is still taken off. Damage stops at 0, so 3 - 4 gives 0, and
  // 2 - 4 for the monster does too. With attack 9 against defense 10 the sum is 0, which the
  // minimum raises to 1.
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
    // Pauses are kept over all cases, so the check below is for exactly one more than before.
    const std::size_t pausesBefore = device.pauses().size();
    // The character's strike is the first draw and the monster's the second. They are fixed after
    // the fight screen has run, right before the round that uses them.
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
    // Comparing the whole record, with hit points alone replaced, catches a change to any other
    // field, such as gold or the count of fights.
    expected.hitPoints = c.hitPointsAfter;
    EXPECT_EQ(game.character, expected);
    // The file still holds the hit points from before the round, saved by the fight screen in
    // readyToStrike.
    EXPECT_EQ(save::parseCharacter(playerFile()), c.character);
  }
}

TEST_F(CombatTest, MissLineCoversTheWholeHitPointLine) {
  // "Kid Brother's Hit Points: 12 " is longer than "Kid Brother misses!".
  readyToStrike(fighter(14, 8, 10), 13, 5, 12);
  EXPECT_EQ(row(4), "Kid Brother's Hit Points: 12");
  drawsAt({kMiss, kMiss});
  runOne(ScreenId::AttackRound);
  // The miss line has 19 characters and the line it covers 28, so without blanks the row would
  // read "Kid Brother misses!oints: 12". The 61 blanks fill the row to its 80 columns.
  EXPECT_EQ(console.screen().rowText(4), "Kid Brother misses!" + std::string(61, ' '));
  // The line end after the blanks leaves the cursor on row 5.
  EXPECT_EQ(console.cursorRow(), 5);
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(CombatTest, AKeyEndsTheReportAndIsReadByTheNextScreen) {
  readyToStrike(fighter(14, 8, 10), 13, 5, 10);
  drawsAt({kHit, kHit});
  device.pressDuringPause("r");
  EXPECT_EQ(runOne(ScreenId::AttackRound), ScreenId::FightScreen);
  // A pause cut short by a key is not listed among the pauses.
  EXPECT_TRUE(device.pauses().empty());
  // The script has no key left, yet the next screen must still receive the r: the round ends its
  // pause on the key without using it up.
  EXPECT_EQ(device.keysLeft(), 0U);
  // The key that ended the pause runs away from the next fight screen.
  EXPECT_EQ(runOne(ScreenId::FightScreen), ScreenId::TownSquare);
}

TEST_F(CombatTest, ZeroHitPointsFightOnUntilTheFirstMonsterHit) {
  readyToStrike(fighter(0, 8, 10), 13, 5, 12);
  EXPECT_EQ(row(3), "Wanderer's Hit Points: 0");
  // The character begins at 0, and death is decided only when a monster's hit lands, so four
  // rounds in which it misses must all lead back to the fight screen.
  const Draw exchanges[][2] = {{kMiss, kMiss}, {kHit, kMiss}, {kMiss, kMiss}, {kHit, kMiss}};
  double monsterHitPoints = 12;
  for (const auto& strikes : exchanges) {
    drawsAt({strikes[0], strikes[1]});
    ASSERT_EQ(runOne(ScreenId::AttackRound), ScreenId::FightScreen);
    // A range that ends at 80 is that of kHit, and such a strike takes 8 - 5 + 1 = 4. Two hits in
    // the four rounds bring 12 down to 4.
    if (strikes[0].high == 80) monsterHitPoints -= 4;
    device.type("a");
    ASSERT_EQ(runOne(ScreenId::FightScreen), ScreenId::AttackRound);
    EXPECT_EQ(row(3), "Wanderer's Hit Points: 0");
    EXPECT_EQ(game.run.monster.monsterHitPoints, monsterHitPoints);
  }
  EXPECT_EQ(monsterHitPoints, 4);
  // The character's hit for 4 would kill the monster, which has 4 left, but the monster's hit
  // comes first, so the round ends in Death and the 4 stay.
  drawsAt({kHit, kHit});
  EXPECT_EQ(runOne(ScreenId::AttackRound), ScreenId::Death);
  EXPECT_EQ(game.character.hitPoints, 0);
  EXPECT_EQ(game.run.monster.monsterHitPoints, 4);
}

TEST_F(CombatTest, RunningAwayFromTheFightScreenKeepsWhatItSaved) {
  save::CharacterRecord character = fighter(9, 8, 10);
  character.monsterFights = 4;
  start(wanderer());
  // Replaces the character in memory after the start, so that the file can match it only through
  // the fight screen's save.
  game.character = character;
  meet("Kid Brother", "Pellet Gun", 13, 5, 10);

  device.recordScreens(true);
  // The r runs from the fight and the q leaves the town square, which ends the run with 0. Each
  // key has one wait, hence the two recorded screens.
  device.type("rq");
  EXPECT_EQ(run(ScreenId::FightScreen), 0);
  EXPECT_EQ(save::parseCharacter(playerFile()), character);
  EXPECT_EQ(game.character, character);
  ASSERT_EQ(device.recordedScreens().size(), 2U);
  EXPECT_EQ(device.recordedScreens()[1].rowText(3).substr(0, 13), " Town Square ");
  // Running made no draw: the next monster comes as the reference foresees.
  followDraws({4});  // the farewell
  // The first draw picks the monster, the other three its attack, defense and hit points. Those
  // three may take any value, so the expected numbers are worked out from what was drawn. A draw
  // made by running away would shift the sequence and give another monster.
  const std::vector<int> drawn = drawsAt({exactly(10, 3), anyDraw(10), anyDraw(10), anyDraw(10)});
  device.type("r");
  runOne(ScreenId::Encounter);
  EXPECT_EQ(game.run.monster.monsterName, "Kobold");
  EXPECT_EQ(game.run.monster.monsterAttack, drawn[1] + 6);
  EXPECT_EQ(game.run.monster.monsterDefense, drawn[2]);
  EXPECT_EQ(game.run.monster.monsterHitPoints, drawn[3] + 2);
}

}  // namespace
}  // namespace game::testing
