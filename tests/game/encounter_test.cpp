/*
 * Checks how the game admits a character to a monster encounter, draws the monster and leaves
 * again by a key. Most tests run a single screen through runOne, which hands back the id of the
 * next screen without entering it, so the display, game.run.monster and the key queue can still be
 * examined afterwards. Keys are queued before the screen runs, and where a test needs certain
 * random values drawsAt comes first too. The last test uses run instead, to pass through gate,
 * encounter and town in one go.
 */
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "game/encounter.h"
#include "game/town.h"

namespace game::testing {
namespace {

class EncounterTest : public CombatFixture {};

// The fights left are a fraction-capable number, and the gate needs at least 1: 0.999 is refused
// and 1 is let in. A negative count is refused like 0.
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
    // Passing the gate costs nothing: the whole record must compare equal, so 15 fights are still
    // 15 on entering the encounter.
    EXPECT_EQ(game.character, character);
  }
}

TEST_F(EncounterTest, NoFightsLeftTellsAndGoesBackToTown) {
  start(wanderer());
  // Read after start has written the files, so that the comparison at the end would show any save
  // made by this screen.
  const std::string saved = playerFile();
  device.type("x");
  EXPECT_EQ(runOne(ScreenId::NoFightsLeft), ScreenId::TownSquare);
  EXPECT_EQ(screenText(),
            "\n\n"
            "Sorry, but you've used your fights for today. Try again tomorrow.\n"
            "\n" +
                std::string(39, ' ') + "<MORE>");
  // Rows and columns count from 1. Two empty rows, the message and a blank row put the prompt on
  // row 5, and 39 spaces put its "<" in column 40.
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
  // The narrow ranges make a swap visible: a draw of 1 to 3 gives an attack of 7 to 9, while
  // taking the defense draw of 4 to 6 for it would give 10 to 12.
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
  // One character stands for the colour of each cell, with blanks where the text has spaces. In
  // "(F)ight" the key letter is d and the rest a, hence "adaaaaa".
  EXPECT_EQ(console.screen().foregroundText(),
            "\n\n"
            " fffffff fff f ffffffff\n"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
            "2 222 2222222 22222222222 2222 22 22 222\n"
            "\n"
            "adaaaaa aaa aaa aaaaaaa\n"
            "adaaa aaaa aaaaa aaa aaa");
  // The title is 23 characters long as text, but its coloured bar is 24 wide: it includes a
  // trailing space that the text comparison above doesn't show.
  EXPECT_EQ(console.screen().backgroundText(), "\n\n" + std::string(24, '9'));
}

TEST_F(EncounterTest, EveryKindComesWithItsWeapon) {
  const std::pair<const char*, const char*> kinds[] = {
      {"Goblin", "Club"},       {"Orc", "Short Sword"},      {"Kobold", "Dagger"},
      {"Sprite", "Sleep Arrow"}, {"Nixie", "Innate Charm"},   {"Dog", "Rabid Bite"},
      {"Cat", "Sharp Claws"},   {"Lab Rat", "Sharp Bite"},   {"Kid Sister", "Barbie Doll"},
      {"Kid Brother", "Pellet Gun"},
  };
  // The kind draw counts from 1 and the table from 0, so a draw of 10 must give kinds[9], the Kid
  // Brother.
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

// Pins one draw at a time to 1 or 10 and leaves the others free. Attack is the draw plus 6 (7 to
// 16), defense the draw itself (1 to 10), hit points the draw plus 2 (3 to 12).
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
    // Packs the three expectations into one number that differs for each case, such as 16 for the
    // highest attack and 30000 for the lowest hit points.
    SCOPED_TRACE(c.attack + 100 * c.defense + 10000 * c.hitPoints);
    drawsAt(c.draws);
    device.type("r");
    runOne(ScreenId::Encounter);
    // Zero can mean "not fixed" because the lowest real values are 7, 1 and 3.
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
    // Recordings pile up over the cases, so each case looks only at those added after this count.
    const std::size_t before = device.recordedScreens().size();
    EXPECT_EQ(runOne(ScreenId::Encounter), c.goesTo);
    EXPECT_EQ(device.keysLeft(), 0U);
    // Every ignored key left the screen as it was drawn.
    const auto& screens = device.recordedScreens();
    // One screen is recorded per key read, the leaving key included: the case with five ignored
    // keys before "f" must add six.
    ASSERT_EQ(screens.size(), before + c.keys.size());
    for (std::size_t i = before; i < screens.size(); ++i) EXPECT_EQ(screens[i], console.screen());
  }
}

TEST_F(EncounterTest, RunningAwayChangesNothing) {
  save::CharacterRecord character = wanderer();
  // Three fights are enough for the gate, and the count must still be 3 at the end, as running
  // away uses none up.
  character.monsterFights = 3;
  character.hitPoints = 5;
  start(character);
  const std::string player = playerFile();
  const std::string stats = readFile("statz.dat");

  device.recordScreens(true);
  device.type("rq");
  // The gate reads no key, so "r" goes to the encounter and "q" ends the run from town with exit
  // value 0.
  EXPECT_EQ(run(ScreenId::FightGate), 0);

  EXPECT_EQ(game.character, character);
  EXPECT_EQ(game.stats, wandererStats());
  EXPECT_EQ(playerFile(), player);
  EXPECT_EQ(readFile("statz.dat"), stats);
  // The key "r" was read on the encounter, the key "q" on the town square.
  ASSERT_EQ(device.recordedScreens().size(), 2U);
  EXPECT_EQ(device.recordedScreens()[0].rowText(3).substr(0, 24), " Lookin' for a fight... ");
  EXPECT_EQ(device.recordedScreens()[1].rowText(3).substr(0, 13), " Town Square ");
}

}  // namespace
}  // namespace game::testing
