/*
 * Plays visits to the House of Healing and checks the price, the texts and what reaches the
 * character and the disk. Tests set hit points, maximum and gold with enterWith, script the keys
 * and call runOne, which should name the town square. Refused or abandoned visits are compared
 * with a copy of the character taken beforehand, whereas a bought healing is read back from
 * PLAYER.DAT. The price rule is also tested without a screen.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "game/healer.h"
#include "game_fixture.h"
#include "console/common/number_format.h"
#include "save/game_files.h"

namespace game::testing {
namespace {

class HealerTest : public GameFixture {
 protected:
  void enterWith(double hitPoints, float maxHitPoints, double gold) {
    game.character = wanderer();
    game.character.hitPoints = hitPoints;
    game.character.maxHitPoints = maxHitPoints;
    game.character.gold = gold;
  }
  // Tells something only while the folder starts empty: after a healing or a call of saveCharacter
  // it stays true for the rest of the test.
  bool anyFileWritten() const { return folder.has("PLAYER.DAT") || folder.has("statz.dat"); }
};

struct PriceCase {
  double hitPoints;  // of a maximum of 20
  double price;
};

// With gold exactly equal to the price: the healing is bought and leaves none.
TEST_F(HealerTest, HealsForHalfTheMissingPointsWithGoldExactlyThePrice) {
  // Half of the missing points is rounded down: at 15 of 20, 5 are missing and 2.5 becomes 2; at
  // 9, 5.5 becomes 5. At 19 the half point is raised to the minimum price of 1.
  const std::vector<PriceCase> cases{
      {19, 1}, {18, 1}, {17, 1}, {16, 2}, {15, 2}, {10, 5}, {9, 5}, {0, 10},
  };
  device.recordScreens(true);
  for (const PriceCase& c : cases) {
    SCOPED_TRACE("hit points " + std::to_string(c.hitPoints));
    enterWith(c.hitPoints, 20, c.price);
    // Recordings pile up across the cases, so the index of this visit's first screen is taken
    // before it starts.
    const std::size_t first = device.recordedScreens().size();
    device.type("h ");
    EXPECT_EQ(runOne(ScreenId::HouseOfHealing), ScreenId::TownSquare);

    const console::Screen& offer = device.recordedScreens().at(first);  // waiting on the menu
    // The formatted number brings its own blanks, 10 giving " 10 ", so the texts around it have
    // none.
    const std::string price = console::screenNumber(c.price);
    EXPECT_EQ(trimmed(offer.rowText(10)), "  It'll cost" + price + "gold to heal you.");
    EXPECT_EQ(trimmed(offer.rowText(11)), "  You have" + price + "gold on ya.");

    const std::string healed = console::screenNumber(20 - c.hitPoints);
    EXPECT_EQ(row(3), healed + "Hit Points have been healed. You feel g-r-r-reat!");
    EXPECT_EQ(row(5), std::string(39, ' ') + "<MORE>");
    EXPECT_EQ(game.character.hitPoints, 20);
    EXPECT_EQ(game.character.gold, 0);
    const save::CharacterRecord saved = save::parseCharacter(folder.read("PLAYER.DAT"));
    EXPECT_EQ(saved, game.character);
  }
}

TEST_F(HealerTest, TheHealersScreen) {
  // With 20 points missing the price is 10. Leaving does not clear the menu, so it can still be
  // read after the return.
  enterWith(0, 20, 500);
  device.type("q");
  EXPECT_EQ(runOne(ScreenId::HouseOfHealing), ScreenId::TownSquare);
  EXPECT_EQ(screenText(),
            "\n"
            "\n"
            " House o' Healin'\n"
            "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\n"
            "What can we do ya' fer?\n"
            "\n"
            "  (H)eal me wounds matey!\n"
            "  (Q)uit the House o' Healin\n"
            "\n"
            "  It'll cost 10 gold to heal you.\n"
            "  You have 500 gold on ya.\n"
            "  Well?");
  struct Colour {
    int row, column, foreground;
  };
  // Rows and columns count from 1. In row 7 the brackets at columns 3 and 5 have colour 10 and the
  // key letter between them 13.
  for (const Colour& c : std::vector<Colour>{
           {3, 2, 15}, {5, 1, 2}, {7, 3, 10}, {7, 4, 13}, {7, 5, 10}, {8, 4, 13}, {10, 3, 10}, {11, 3, 10}, {12, 3, 10}}) {
    EXPECT_EQ(console.screen().at(c.row, c.column).foreground, c.foreground) << c.row << "," << c.column;
  }
  for (int column = 1; column <= 65; ++column) {
    EXPECT_EQ(console.screen().at(4, column).foreground, 13) << column;
  }
}

struct TurnAwayCase {
  double hitPoints;
  float maxHitPoints;
  double gold;
};

TEST_F(HealerTest, FullOrAboveFullIsTurnedAwayWhateverTheGold) {
  // The cases without gold show that health is judged before money: the price is at least 1, so
  // the other order would call these visitors too poor.
  const std::vector<TurnAwayCase> cases{{14, 14, 500}, {14, 14, 0}, {15, 14, 500}, {1000, 14, 0}};
  for (const TurnAwayCase& c : cases) {
    SCOPED_TRACE("hit points " + std::to_string(c.hitPoints) + " gold " + std::to_string(c.gold));
    enterWith(c.hitPoints, c.maxHitPoints, c.gold);
    const save::CharacterRecord before = game.character;
    device.type("h");  // the prompt's key; a healing key has no effect here
    EXPECT_EQ(runOne(ScreenId::HouseOfHealing), ScreenId::TownSquare);
    EXPECT_EQ(row(3), "What, are ya daft? There ain't nuttin wrong wit' ya! Get outta here!");
    EXPECT_EQ(row(5), std::string(39, ' ') + "<MORE>");
    EXPECT_EQ(device.keysLeft(), 0u);
    EXPECT_EQ(game.character, before);
    EXPECT_FALSE(anyFileWritten());
  }
}

TEST_F(HealerTest, TooPoorChangesAndSavesNothing) {
  enterWith(0, 20, 9);
  const save::CharacterRecord before = game.character;
  device.type("H ");
  EXPECT_EQ(runOne(ScreenId::HouseOfHealing), ScreenId::TownSquare);
  EXPECT_EQ(row(3), "Sorry, but you are too poor for our services. Please leave NOW!");
  EXPECT_EQ(row(5), std::string(39, ' ') + "<MORE>");
  EXPECT_EQ(game.character, before);
  EXPECT_FALSE(anyFileWritten());
}

TEST_F(HealerTest, LeavingChangesAndSavesNothing) {
  // In the last script x, Enter and ? must be passed over before Q leaves; a key that ended the
  // visit early would show up in keysLeft.
  for (const std::string keys : {"q", "Q", "x\r?Q"}) {
    SCOPED_TRACE(keys);
    enterWith(3, 20, 500);
    const save::CharacterRecord before = game.character;
    device.type(keys);
    EXPECT_EQ(runOne(ScreenId::HouseOfHealing), ScreenId::TownSquare);
    EXPECT_EQ(device.keysLeft(), 0u);
    EXPECT_EQ(game.character, before);
    EXPECT_FALSE(anyFileWritten());
  }
}

struct RuleCase {
  float maxHitPoints;
  double hitPoints;
  double price;
};

// Missing points with a fraction are rounded to the nearest whole number
// first (halves to even), and amounts that only an edited file can hold are
// priced without overflow.
TEST(HealingPrice, RoundsThenHalvesAndNeverGoesBelowOne) {
  // Near the limits the 20 is lost in double precision: 20 + DBL_MAX is still DBL_MAX, not
  // infinity, so halving gives a finite price.
  const std::vector<RuleCase> cases{
      {20, 17.5, 1},            // 2.5 missing rounds to 2
      {20, 15.5, 2},            // 4.5 rounds to 4
      {20, 14.5, 3},            // 5.5 rounds to 6
      {20, 19.6, 1},            // 0.4 rounds to 0: at least 1
      {20, -1e300, 5e299},      // far below zero
      {20, -DBL_MAX, DBL_MAX / 2},
      {FLT_MAX, 0, static_cast<double>(FLT_MAX) / 2},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.hitPoints));
    EXPECT_EQ(healingPrice(c.maxHitPoints, c.hitPoints), c.price);
  }
}

}  // namespace
}  // namespace game::testing
