// Whole fights, screen by screen, with the screens and PLAYER.DAT checked at
// every save point.
#include <gtest/gtest.h>

#include "fight_fixture.h"
#include "game/fight.h"
#include "save/game_files.h"

namespace game::testing {
namespace {

// Drives a fight one screen at a time. The game state, the files and the screen carry over from
// one step to the next, so a test built on step() depends on the order of its steps.
class FightJourneyTest : public FightFixture {
 protected:
  // Runs one screen with these keys and checks where it goes.
  void step(ScreenId screen, std::string_view keys, ScreenId goesTo) {
    // The keys are queued before the screen runs, because runOne() comes back only when the screen
    // has chosen its successor. An empty string stands for a screen expected to go on without a
    // key.
    device.type(keys);
    // A failed ASSERT in a helper leaves only step(). The calling test carries on with its next
    // line, so later failures may simply follow from this one.
    ASSERT_EQ(runOne(screen), goesTo);
    // A key left over would be read by the next screen and shift the rest of the journey.
    EXPECT_EQ(device.keysLeft(), 0U);
  }
};

// PLAYER.DAT of the Wanderer with attack 10 and defense 12.
std::string fighterFile(const std::string& hitPoints) {
  // Only the hit points vary, passed as text because they go into the line unchanged. Experience 1
  // (after the name), gold 500 and gems 0 (at the end) are fixed, so a reward that reached the
  // file would break the comparison.
  return "\"Wanderer\",1,1,15,500,\" Club\",\" Coat\",12,\" Male\"," + hitPoints + ",14,3,0,10,12,0\r\n";
}

// Damage here is attack minus defense plus one: 15 - 12 + 1 = 4 for the monster and 10 - 7 + 1 = 4
// for the character. Over the four exchanges the monster goes 12, 12, 8, 4, 0 and the character
// 14, 10, 10, 6, 6.
TEST_F(FightJourneyTest, AFightToVictory) {
  save::CharacterRecord character = wanderer();
  character.attack = 10;
  character.defense = 12;
  start(character);
  ASSERT_EQ(playerFile(), fighterFile("14"));

  step(ScreenId::FightGate, "", ScreenId::Encounter);
  // A Kid Brother with attack 15 (4 damage against defense 12), defense 7 (4
  // damage from attack 10) and 12 hit points.
  drawsAt(monsterDraws(10, 15, 7, 12));
  step(ScreenId::Encounter, "f", ScreenId::FightScreen);
  EXPECT_EQ(screenText(),
            "\n\n"
            " Lookin' for a fight...\n"
            "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\n"
            "A Kid Brother approaches. What do yo do?\n"
            "\n"
            "(F)ight the Kid Brother\n"
            "(R)un away while you can");
  EXPECT_EQ(playerFile(), fighterFile("14"));

  step(ScreenId::FightScreen, "a", ScreenId::AttackRound);
  EXPECT_EQ(screenText(),
            "\n\n"
            "Wanderer's Hit Points: 14\n"
            "Kid Brother's Hit Points: 12\n"
            "\n"
            "(A)ttack\n"
            "(R)un Away\n"
            "\n"
            "What do ya do?");
  EXPECT_EQ(playerFile(), fighterFile("14"));

  // 1: the character misses, the monster hits.
  drawsAt({kMiss, kHit});
  // The exchange reads no key: it shows its report, pauses and goes on by itself.
  step(ScreenId::AttackRound, "", ScreenId::FightScreen);
  EXPECT_EQ(screenText(),
            "\n\n"
            "You miss!\n"
            "Kid Brother hits with its Pellet Gun for 4 damage!");
  step(ScreenId::FightScreen, "a", ScreenId::AttackRound);
  EXPECT_EQ(row(3), "Wanderer's Hit Points: 10");
  EXPECT_EQ(row(4), "Kid Brother's Hit Points: 12");
  // The exchange lowered the hit points in memory only. The 10 reached the file when the fight
  // screen was shown again.
  EXPECT_EQ(playerFile(), fighterFile("10"));

  // 2: the character hits, the monster misses: only the miss is shown.
  drawsAt({kHit, kMiss});
  step(ScreenId::AttackRound, "", ScreenId::FightScreen);
  // The miss line replaces row 4 of the fight screen that is still on display, so row 3 and the
  // menu remain from that screen.
  EXPECT_EQ(screenText(),
            "\n\n"
            "Wanderer's Hit Points: 10\n"
            "Kid Brother misses!\n"
            "\n"
            "(A)ttack\n"
            "(R)un Away\n"
            "\n"
            "What do ya do?");
  step(ScreenId::FightScreen, "a", ScreenId::AttackRound);
  // The hit that was not reported shows up here for the first time: 12 - 4 = 8.
  EXPECT_EQ(row(4), "Kid Brother's Hit Points: 8");
  EXPECT_EQ(playerFile(), fighterFile("10"));

  // 3: both hit.
  drawsAt({kHit, kHit});
  step(ScreenId::AttackRound, "", ScreenId::FightScreen);
  EXPECT_EQ(screenText(),
            "\n\n"
            "You hit with your Club for 4 damage!\n"
            "Kid Brother hits with its Pellet Gun for 4 damage!");
  step(ScreenId::FightScreen, "a", ScreenId::AttackRound);
  EXPECT_EQ(row(3), "Wanderer's Hit Points: 6");
  EXPECT_EQ(row(4), "Kid Brother's Hit Points: 4");
  EXPECT_EQ(playerFile(), fighterFile("6"));

  // 4: the character's hit brings the monster to exactly 0; the monster's
  // miss is all that is shown.
  drawsAt({kHit, kMiss});
  // The character's strike takes the last 4 hit points, and a monster at 0 sends the exchange to
  // Victory instead of back to the fight screen.
  step(ScreenId::AttackRound, "", ScreenId::Victory);
  EXPECT_EQ(row(4), "Kid Brother misses!");
  EXPECT_EQ(game.run.monster.monsterHitPoints, 0);

  // The victory draws experience, gold and gem in that order. The 3 is raised to the minimum of
  // 10, the 24 stands as drawn, and a gem draw from 60 to 75 finds a gem.
  drawsAt({exactly(50, 3), exactly(50, 24), between(100, 60, 75)});
  step(ScreenId::Victory, " ", ScreenId::FightGate);
  EXPECT_EQ(screenText(),
            "\n\n"
            "You have killed Kid Brother!\n"
            "You get 10 XP's and 24 gold!\n"
            "You found a gem!\n"
            "\n\n\n\n" +
                std::string(39, ' ') + "<MORE>");
  // Saved before the rewards.
  EXPECT_EQ(playerFile(), fighterFile("6"));
  // The rewards on top of the starting record: 1 + 10 experience, 500 + 24 gold, 0 + 1 gems, and
  // one of the 15 fights used up.
  EXPECT_EQ(game.character.experience, 11);
  EXPECT_EQ(game.character.gold, 524);
  EXPECT_EQ(game.character.gems, 1);
  EXPECT_EQ(game.character.monsterFights, 14);

  // The next encounter draws a wholly new monster.
  step(ScreenId::FightGate, "", ScreenId::Encounter);
  // The values come back in the order they are drawn: kind, attack, defense, hit points. Kind 1 is
  // the Goblin. Attack is its draw plus 6 and hit points are their draw plus 2, while defense is
  // the bare draw.
  const std::vector<int> drawn = drawsAt({exactly(10, 1), between(10, 1, 3), between(10, 1, 3), between(10, 1, 3)});
  step(ScreenId::Encounter, "r", ScreenId::TownSquare);
  EXPECT_EQ(row(5), "A Goblin approaches. What do yo do?");
  const Monster& next = game.run.monster;
  EXPECT_EQ(next.monsterName, "Goblin");
  EXPECT_EQ(next.monsterWeapon, "Club");
  EXPECT_EQ(next.monsterAttack, drawn[1] + 6);
  EXPECT_EQ(next.monsterDefense, drawn[2]);
  EXPECT_EQ(next.monsterHitPoints, drawn[3] + 2);

  // Quitting now loses the victory's rewards.
  step(ScreenId::TownSquare, "q", ScreenId::Departure);
  // The farewell takes one draw in a range of 4, which has to be accounted for before Departure
  // runs.
  followDraws({4});
  step(ScreenId::Departure, "", ScreenId::End);
  EXPECT_EQ(playerFile(), fighterFile("6"));
}

// The character loses 4 a hit, going 5, 1, 0, while its own hit takes just 1 from the Orc.
// Starting with 30 experience and 2 gems makes it visible that death takes neither away.
TEST_F(FightJourneyTest, AFightToDeath) {
  save::CharacterRecord character = wanderer();
  character.attack = 8;
  character.defense = 4;
  character.hitPoints = 5;
  character.experience = 30;
  character.gems = 2;
  start(character);
  const std::string stats = folder.read("statz.dat");

  // An Orc with attack 7 (4 damage against defense 4), defense 9 (attack 8
  // still does 1 damage) and 5 hit points.
  drawsAt(monsterDraws(2, 7, 9, 5));
  step(ScreenId::Encounter, "F", ScreenId::FightScreen);
  EXPECT_EQ(row(5), "A Orc approaches. What do yo do?");

  step(ScreenId::FightScreen, "A", ScreenId::AttackRound);
  EXPECT_EQ(playerFile(), "\"Wanderer\",30,1,15,500,\" Club\",\" Coat\",12,\" Male\",5,14,3,0,8,4,2\r\n");

  drawsAt({kHit, kHit});
  step(ScreenId::AttackRound, "", ScreenId::FightScreen);
  EXPECT_EQ(screenText(),
            "\n\n"
            "You hit with your Club for 1 damage!\n"
            "Orc hits with its Short Sword for 4 damage!");

  step(ScreenId::FightScreen, "a", ScreenId::AttackRound);
  EXPECT_EQ(row(3), "Wanderer's Hit Points: 1");
  EXPECT_EQ(row(4), "Orc's Hit Points: 4");
  EXPECT_EQ(playerFile(), "\"Wanderer\",30,1,15,500,\" Club\",\" Coat\",12,\" Male\",1,14,3,0,8,4,2\r\n");

  drawsAt({kMiss, kHit});
  // 1 - 4 would be -3, but hit points stop at 0, and a monster's hit that brings them there leads
  // to Death.
  step(ScreenId::AttackRound, "", ScreenId::Death);
  EXPECT_EQ(screenText(),
            "\n\n"
            "You miss!\n"
            "Orc hits with its Short Sword for 4 damage!");
  EXPECT_EQ(game.character.hitPoints, 0);

  step(ScreenId::Death, "", ScreenId::Departure);
  EXPECT_EQ(screenText(), "\n\nYou have died!");
  // Everything but the hit points is kept.
  EXPECT_EQ(playerFile(), "\"Wanderer\",30,1,15,500,\" Club\",\" Coat\",12,\" Male\",0,14,3,0,8,4,2\r\n");
  EXPECT_EQ(folder.read("statz.dat"), stats);

  followDraws({4});
  step(ScreenId::Departure, "", ScreenId::End);
}

// Runs the whole loop in one go instead of stepping, so the screens have to hand over to each
// other by themselves.
TEST_F(FightJourneyTest, FromTheTownSquareThroughAVictoryAndBack) {
  start(wanderer());
  const std::string saved = playerFile();
  // With attack 25 any hit kills. The victory and all that follows it come
  // after the one pause of the exchange.
  const int pause = pauseHundredths(2);
  // Draws are grouped by the time at which they happen. Indexes 0 to 3 are the first monster and 4
  // and 5 the strikes; after the pause come 6 experience, 7 gold, 8 gem, 9 to 12 the second
  // monster and 13 the farewell. Reward draws start at 10 so that they are paid as drawn, and the
  // gem draw stays below 60 so that none is found.
  const std::vector<int> drawn = drawsFrom({
      {0, {anyDraw(10), anyDraw(10), anyDraw(10), anyDraw(10), kHit, kMiss}},
      {pause,
       {between(50, 10, 50), between(50, 10, 50), between(100, 1, 59), anyDraw(10), anyDraw(10), anyDraw(10),
        anyDraw(10), anyDraw(4)}},
  });
  // Kinds are drawn from 1 to 10, while the table is indexed from 0.
  const std::string first(kMonsterTable[static_cast<std::size_t>(drawn[0] - 1)].name);
  const std::string second(kMonsterTable[static_cast<std::size_t>(drawn[9] - 1)].name);

  device.recordScreens(true);
  // One key for each screen that reads one: f in town, f on the encounter, a on the fight screen,
  // a blank on the victory, r on the next encounter and q back in town.
  device.type("ffa rq");
  EXPECT_EQ(run(ScreenId::TownSquare), 0);

  const auto& screens = device.recordedScreens();
  ASSERT_EQ(screens.size(), 6U);
  EXPECT_EQ(screens[0].rowText(3).substr(0, 13), " Town Square ");
  EXPECT_EQ(screens[1].rowText(5).substr(0, 2 + first.size()), "A " + first);
  EXPECT_EQ(screens[2].rowText(3).substr(0, 25), "Wanderer's Hit Points: 14");
  EXPECT_EQ(screens[2].rowText(4).substr(0, first.size() + 14), first + "'s Hit Points:");
  EXPECT_EQ(screens[3].rowText(3).substr(0, 17 + first.size()), "You have killed " + first + "!");
  // Both rewards have two digits, so the line is 28 characters long. The four blanks after it show
  // that nothing of an earlier screen is left behind.
  EXPECT_EQ(screens[3].rowText(4).substr(0, 32),
            "You get " + std::to_string(drawn[6]) + " XP's and " + std::to_string(drawn[7]) + " gold!    ");
  EXPECT_EQ(screens[4].rowText(5).substr(0, 2 + second.size()), "A " + second);
  EXPECT_EQ(screens[5].rowText(3).substr(0, 13), " Town Square ");

  EXPECT_EQ(game.run.monster.monsterName, second);
  EXPECT_EQ(game.run.monster.monsterAttack, drawn[10] + 6);
  EXPECT_EQ(game.run.monster.monsterDefense, drawn[11]);
  EXPECT_EQ(game.run.monster.monsterHitPoints, drawn[12] + 2);
  EXPECT_EQ(game.character.experience, 1 + drawn[6]);
  EXPECT_EQ(game.character.gold, 500 + drawn[7]);
  // One fight is used by the victory. Running from the second monster costs none.
  EXPECT_EQ(game.character.monsterFights, 14);
  // The victory saved the character before its rewards and nothing saved
  // after it.
  EXPECT_EQ(playerFile(), saved);
}

}  // namespace
}  // namespace game::testing
