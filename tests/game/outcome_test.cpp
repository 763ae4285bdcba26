/*
 * Checks what follows a fight: the victory screen with its rewards and the death screen. Each test
 * calls afterTheLastExchange() to put one character in the files and a more damaged one in memory,
 * then plays a single screen with runOne() or a whole chain with run(). Victory writes the
 * character before it adds the rewards, so these exist only in memory until something saves later.
 * Death writes the character with 0 hit points.
 */
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "game/outcome.h"
#include "save/game_files.h"

namespace game::testing {
namespace {

class OutcomeTest : public CombatFixture {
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
    // start() gets the character with 11 hit points; only the copies in memory and in the return
    // value get 6. A file that holds 6 afterwards therefore shows that the screen under test saved
    // it.
    start(character);
    character.hitPoints = 6;
    game.character = character;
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
  // Each reward is probed around the limit of 10 while the other stays low: a draw of 9 pays 10,
  // 10 pays 10 and 11 pays 11.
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
    // The draws are consumed in this order: experience, gold, gem. The last is kept below 60, so
    // no gem is found and row 5 stays blank.
    drawsAt({c.xpDraw, c.goldDraw, between(100, 1, 59)});
    device.type(" ");
    EXPECT_EQ(runOne(ScreenId::Victory), ScreenId::FightGate);
    EXPECT_EQ(device.keysLeft(), 0U);

    EXPECT_EQ(screenText(), "\n\nYou have killed Kid Brother!\n" + c.rewardLine + "\n\n\n\n\n\n" + kMore);
    // Row 10, column 40 is the first character of <MORE>, after its 39 spaces.
    EXPECT_EQ(console.screen().at(10, 40).foreground, 10);
    // The save holds the character as the fight left it.
    EXPECT_EQ(save::parseCharacter(playerFile()), before);

    // In the first case 40 experience become 50, 900 gold become 910 and 15 fights become 14.
    // Comparing whole records also shows that nothing else changed.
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
    EXPECT_EQ(row(10), kMore);
    // The gem is held back like the other rewards: the file still has 3 when memory has 4.
    EXPECT_EQ(save::parseCharacter(playerFile()).gems, 3);
  }
}

TEST_F(OutcomeTest, EachVictoryUsesOneFightNeverGoingBelow0) {
  struct Case {
    double before;
    double after;
  };
  // One is taken off and the result is kept from going below 0: 0.5 becomes 0 rather than -0.5,
  // and -3 is raised to 0.
  const Case cases[] = {{15, 14}, {2, 1}, {1, 0}, {0, 0}, {0.5, 0}, {-3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    afterTheLastExchange(c.before);
    device.type(" ");
    EXPECT_EQ(runOne(ScreenId::Victory), ScreenId::FightGate);
    EXPECT_EQ(game.character.monsterFights, c.after);
    EXPECT_EQ(save::parseCharacter(playerFile()).monsterFights, c.before);
  }
}

TEST_F(OutcomeTest, AfterTheLastFightOfTheDayOnlyTheNoticeAndTheTownAreShown) {
  const save::CharacterRecord before = afterTheLastExchange(1);
  device.recordScreens(true);
  // One space leaves the victory screen, the next leaves the notice, and q quits from the town
  // square with status 0.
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
  // The space leaves the victory screen, r leaves the encounter and q quits. Leaving costs no
  // fight: the victory alone turns 2 into 1.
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
  // This key must stay unread; a screen that waited for one would bring keysLeft() to 0.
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
  // The literal line pins the file format itself; the comparison above would still pass if
  // characterFileBytes() changed its output.
  EXPECT_EQ(playerFile(), "\"Wanderer\",40,1,7,900,\" Club\",\" Coat\",12,\" Male\",0,14,3,0,25,10,3\r\n");
  EXPECT_EQ(readFile("statz.dat"), save::statsFileBytes(wandererStats()));
}

TEST_F(OutcomeTest, DeathEndsTheProgramThroughTheFarewell) {
  afterTheLastExchange();
  game.character.hitPoints = 0;
  // No key is typed, so status 0 shows that the way from death to the end needs none.
  EXPECT_EQ(run(ScreenId::Death), 0);
  EXPECT_EQ(row(5), "    RETURNING TO THE MUNDANE WORLD...");
  EXPECT_EQ(save::parseCharacter(playerFile()).hitPoints, 0);
}

}  // namespace
}  // namespace game::testing
