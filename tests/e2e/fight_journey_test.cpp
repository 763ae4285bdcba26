// A day of fights in a real terminal: a strong character fights until the
// day's fights are used up, with the screens and the save files checked at
// every fight screen and victory. The draws come from the clock, so the
// journey follows whatever the fights bring and checks each outcome.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "journey.h"

namespace e2e {
namespace {

// Every hit of this character kills (attack 500 against a defense of at most
// 10, monsters have at most 12 hit points) and every monster hit does 1.
SavedCharacter strongFighter() {
  SavedCharacter hero;
  hero.monsterFights = 2;
  hero.hitPoints = 1000;
  hero.maxHitPoints = 1000;
  hero.attack = 500;
  hero.defense = 500;
  return hero;
}

// The prefix of `row` before `suffix`, when the row ends with it.
bool cut(const std::string& row, const std::string& prefix, const std::string& suffix, std::string& middle) {
  if (row.size() < prefix.size() + suffix.size() || row.compare(0, prefix.size(), prefix) != 0 ||
      row.compare(row.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return false;
  }
  middle = row.substr(prefix.size(), row.size() - prefix.size() - suffix.size());
  return true;
}

std::vector<std::string> fightScreenRows(const SavedCharacter& hero, const std::string& monster,
                                         long long monsterHitPoints) {
  return {"",
          "",
          hero.name + "'s Hit Points: " + std::to_string(hero.hitPoints),
          monster + "'s Hit Points: " + std::to_string(monsterHitPoints),
          "",
          "(A)ttack",
          "(R)un Away",
          "",
          "What do ya do?"};
}

class DayOfFights : public Journey {
 protected:
  // Waits for an encounter and checks it; the monster's name.
  void awaitEncounter(const TmuxSession& game, std::string& monster) const {
    const std::string suffix = " approaches. What do yo do?";
    ASSERT_TRUE(game.waitUntil([&](const std::vector<std::string>& rows) {
      std::string name;
      return rows[2] == " Lookin' for a fight..." && cut(rows[4], "A ", suffix, name) && !name.empty() &&
             rows[7] == "(R)un away while you can";
    })) << game.pane();
    cut(game.rows()[4], "A ", suffix, monster);
    EXPECT_TRUE(rowsAre(game.rows(), {"", "", " Lookin' for a fight...", kShortSeparator, "A " + monster + suffix, "",
                                       "(F)ight the " + monster, "(R)un away while you can"}));
    const std::vector<PaneRow> colours = game.cells();
    EXPECT_TRUE(withPane(titleBarIs(colours, " Lookin' for a fight... "), game));
    EXPECT_TRUE(inColour(colours, 5, 1, 80, 2));
    EXPECT_TRUE(withPane(menuLineIs(colours, 7, 1, "(F)ight the " + monster), game));
    EXPECT_TRUE(withPane(menuLineIs(colours, 8, 1, "(R)un away while you can"), game));
    showEvidence("An encounter", game.pane());
  }

  enum class Outcome { Victory, Death };

  // Fights `monster` from its first fight screen to the end, checking every
  // screen and save on the way. `hero` follows the character as the game
  // holds it: its hit points after each exchange, then a victory's rewards.
  // `saved` is what the fight's last save wrote: the victory saves before it
  // adds the rewards, the death with 0 hit points.
  void fight(const TmuxSession& game, SavedCharacter& hero, const std::string& monster, Outcome& outcome,
             SavedCharacter& saved) {
    // Damage is the attacker's attack less the defender's defense plus 1,
    // at least 1: a monster's attack is 7 to 16, its defense 1 to 10.
    const long long heroLeast = std::max(1LL, hero.attack - 9);
    const long long heroMost = std::max(1LL, hero.attack);
    const long long monsterLeast = std::max(1LL, 8 - hero.defense);
    const long long monsterMost = std::max(1LL, 17 - hero.defense);
    long long monsterHitPoints = -1;
    long long before = -1;    // the monster's hit points at the last fight screen
    bool unreported = false;  // the last exchange's strike of the hero was not reported
    // "<monster> hits with its <weapon> for <n> damage!": which weapon each
    // kind of monster has is pinned by the game's tests and the golden
    // replays; here a monster keeps the one it first hits with.
    const std::string hitsPrefix = monster + " hits with its ";
    std::string weapon;
    const auto monsterHit = [&](const std::string& row, std::string& number) {
      std::string middle;
      if (!cut(row, hitsPrefix, " damage!", middle)) return false;
      const std::size_t at = middle.rfind(" for ");
      if (at == std::string::npos || at == 0) return false;
      number = middle.substr(at + 5);
      return weapon.empty() || middle.substr(0, at) == weapon;
    };
    const std::string misses = monster + " misses!";
    for (int exchange = 1; exchange <= 60; ++exchange) {
      // The fight screen, which saves the character first.
      const std::string heroLine = hero.name + "'s Hit Points: " + std::to_string(hero.hitPoints);
      ASSERT_TRUE(game.waitUntil([&](const std::vector<std::string>& rows) {
        return rows[2] == heroLine && rows[3].rfind(monster + "'s Hit Points: ", 0) == 0 && rows[8] == "What do ya do?";
      })) << game.pane();
      const long long shown = std::atoll(game.rows()[3].substr(monster.size() + 15).c_str());
      if (before < 0) {
        EXPECT_TRUE(shown >= 3 && shown <= 12) << game.pane();
      } else if (unreported) {
        EXPECT_TRUE(shown == before || (shown >= before - heroMost && shown <= before - heroLeast)) << game.pane();
      } else {
        EXPECT_EQ(shown, monsterHitPoints) << game.pane();
      }
      monsterHitPoints = before = shown;
      EXPECT_TRUE(game.waitForScreen(fightScreenRows(hero, monster, monsterHitPoints)));
      EXPECT_TRUE(savedAs(hero)) << "at the fight screen\n" << game.pane();
      if (exchange == 1) {
        const std::vector<PaneRow> colours = game.cells();
        for (const int row : {3, 4, 9}) EXPECT_TRUE(inColour(colours, row, 1, 80, 10));
        EXPECT_TRUE(withPane(menuLineIs(colours, 6, 1, "(A)ttack"), game));
        EXPECT_TRUE(withPane(menuLineIs(colours, 7, 1, "(R)un Away"), game));
        showEvidence("A fight screen", game.pane());
        showEvidence("PLAYER.DAT saved by the fight screen", folder.read("PLAYER.DAT"));
      }

      game.type("a");
      std::string number;
      ASSERT_TRUE(game.waitUntil([&](const std::vector<std::string>& rows) {
        return rows[3] == misses || (monsterHit(rows[3], number) &&
                                     (rows[2] == "You miss!" || rows[2].rfind("You hit with your", 0) == 0));
      })) << game.pane();
      const std::vector<std::string> report = game.rows();
      unreported = report[3] == misses;
      bool heroHit = false;
      if (!unreported) {
        // The long form: both strikes reported.
        ASSERT_TRUE(monsterHit(report[3], number)) << game.pane();
        if (weapon.empty()) weapon = report[3].substr(hitsPrefix.size(), report[3].rfind(" for ") - hitsPrefix.size());
        const long long taken = std::atoll(number.c_str());
        EXPECT_TRUE(taken >= monsterLeast && taken <= monsterMost) << game.pane();
        if (report[2] != "You miss!") {
          ASSERT_TRUE(cut(report[2], "You hit with your" + hero.weapon + " for ", " damage!", number)) << game.pane();
          const long long dealt = std::atoll(number.c_str());
          EXPECT_TRUE(dealt >= heroLeast && dealt <= heroMost) << game.pane();
          heroHit = true;
          monsterHitPoints = std::max(0LL, monsterHitPoints - dealt);
        }
        EXPECT_TRUE(rowsAre(report, {"", "", report[2], report[3]}));
        EXPECT_TRUE(inColour(game.cells(), 3, 1, 80, 10));
        EXPECT_TRUE(inColour(game.cells(), 4, 1, 80, 10));
        showEvidence(std::string("A report, the monster hitting (") + (heroHit ? "you hit" : "you miss") + ")",
                     game.pane());
        hero.hitPoints = std::max(0LL, hero.hitPoints - taken);
      } else {
        // The short form: only the monster's line is replaced.
        std::vector<std::string> expected = fightScreenRows(hero, monster, monsterHitPoints);
        expected[3] = misses;
        EXPECT_TRUE(rowsAre(report, expected));
        EXPECT_TRUE(inColour(game.cells(), 4, 1, 80, 10));
        showEvidence("A report, the monster missing", game.pane());
      }

      if (hero.hitPoints == 0) {
        // The death: saved with 0 hit points, then the farewell and the end
        // of the program, without a key.
        EXPECT_EQ(game.waitForExit(), 0) << game.pane();
        EXPECT_TRUE(shows(game, "RETURNING TO THE MUNDANE WORLD..."));
        EXPECT_TRUE(oneOf(kFarewells, from(game.rows(), 1, 3))) << game.pane();
        EXPECT_TRUE(savedAs(hero)) << "at the death\n" << game.pane();
        showEvidence("PLAYER.DAT saved by the death", folder.read("PLAYER.DAT"));
        saved = hero;
        outcome = Outcome::Death;
        return;
      }

      // After the pause: the victory, or the fight screen again.
      const std::string killed = "You have killed " + monster + "!";
      const std::string nextHeroLine = hero.name + "'s Hit Points: " + std::to_string(hero.hitPoints);
      ASSERT_TRUE(game.waitUntil([&](const std::vector<std::string>& rows) {
        return (rows[2] == killed && from(rows, 10, 40) == "<MORE>") ||
               (rows[2] == nextHeroLine && rows[3].rfind(monster + "'s Hit Points: ", 0) == 0);
      })) << game.pane();
      const std::vector<std::string> after = game.rows();
      if (after[2] != killed) {
        EXPECT_FALSE(heroHit && monsterHitPoints == 0) << "a killing hit did not win\n" << game.pane();
        continue;
      }
      EXPECT_TRUE(unreported || monsterHitPoints == 0) << "a victory without a killing hit\n" << game.pane();
      // The victory: its save holds the character as the fight left it.
      std::string xp;
      std::string gold;
      const std::string rewards = after[3];
      const std::size_t and_ = rewards.find(" XP's and ");
      ASSERT_NE(and_, std::string::npos) << game.pane();
      ASSERT_TRUE(cut(rewards.substr(0, and_), "You get ", "", xp)) << game.pane();
      ASSERT_TRUE(cut(rewards.substr(and_), " XP's and ", " gold!", gold)) << game.pane();
      const int xpReward = std::atoi(xp.c_str());
      const int goldReward = std::atoi(gold.c_str());
      EXPECT_TRUE(xpReward >= 10 && xpReward <= 50) << game.pane();
      EXPECT_TRUE(goldReward >= 10 && goldReward <= 50) << game.pane();
      const bool gem = after[4] == "You found a gem!";
      std::vector<std::string> expected = {"", "", killed, "You get " + xp + " XP's and " + gold + " gold!",
                                           gem ? "You found a gem!" : ""};
      expected.resize(9);
      expected.push_back(placed({{40, "<MORE>"}}));
      EXPECT_TRUE(rowsAre(after, expected));
      EXPECT_TRUE(savedAs(hero)) << "at the victory\n" << game.pane();
      showEvidence("The victory", game.pane());
      showEvidence("PLAYER.DAT saved by the victory", folder.read("PLAYER.DAT"));
      saved = hero;
      hero.experience += xpReward;
      hero.gold += goldReward;
      hero.gems += gem ? 1 : 0;
      hero.monsterFights -= 1;
      outcome = Outcome::Victory;
      return;
    }
    FAIL() << "no end of the fight in 60 exchanges\n" << game.pane();
  }
};

TEST_F(DayOfFights, FightsUntilTheDaysFightsAreUsedUp) {
  SavedCharacter hero = strongFighter();
  saveGame(hero);
  TmuxSession game(folder.path(), gameCommand());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));

  // Running away at the encounter costs nothing and writes nothing.
  const FolderStamps beforeRunning = stamps();
  std::string monster;
  game.type("f");
  ASSERT_NO_FATAL_FAILURE(awaitEncounter(game, monster));
  game.type("r");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));
  EXPECT_EQ(stamps(), beforeRunning);

  // Two fights, one after the other: after the first victory the next
  // encounter follows at once.
  SavedCharacter savedAtVictory;
  game.type("f");
  for (int number = 1; number <= 2; ++number) {
    SCOPED_TRACE("fight " + std::to_string(number));
    ASSERT_NO_FATAL_FAILURE(awaitEncounter(game, monster));
    game.type("f");
    Outcome outcome = Outcome::Death;
    ASSERT_NO_FATAL_FAILURE(fight(game, hero, monster, outcome, savedAtVictory));
    ASSERT_EQ(outcome, Outcome::Victory);
    game.type(" ");
  }
  EXPECT_EQ(hero.monsterFights, 0);

  // The day's fights are used up: the notice, then the town square; the
  // fight key there shows the notice again.
  const std::vector<std::string> noFights = {
      "", "", "Sorry, but you've used your fights for today. Try again tomorrow.", "", placed({{40, "<MORE>"}})};
  ASSERT_TRUE(game.waitForScreen(noFights)) << game.pane();
  EXPECT_TRUE(inColour(game.cells(), 3, 1, 80, 10));
  showEvidence("The day's fights used up", game.pane());
  game.type(" ");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));
  game.type("f");
  ASSERT_TRUE(game.waitForScreen(noFights)) << game.pane();
  game.type(" ");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));

  // Quitting straight after the last victory loses its rewards: the files
  // hold what the victory saved before adding them.
  ASSERT_NO_FATAL_FAILURE(quit(game));
  EXPECT_TRUE(savedAs(savedAtVictory));
  showEvidence("PLAYER.DAT after quitting", folder.read("PLAYER.DAT"));
  EXPECT_EQ(savedAtVictory.monsterFights, 1);
}

// A weak character fights until it dies (a victory, should one come, leads
// to the next encounter). The death saves it with 0 hit points and all else
// as the last fight screen saved it, and ends the program.
TEST_F(DayOfFights, ADeathSavesTheCharacterAndEndsTheRun) {
  SavedCharacter weakling;
  weakling.hitPoints = 1;
  weakling.maxHitPoints = 20;
  weakling.attack = 1;  // every hit does 1: at least three to kill
  weakling.defense = 1;
  saveGame(weakling);
  TmuxSession game(folder.path(), gameCommand());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, weakling));

  game.type("f");
  Outcome outcome = Outcome::Victory;
  SavedCharacter saved;
  for (int number = 1; number <= weakling.monsterFights && outcome == Outcome::Victory; ++number) {
    SCOPED_TRACE("fight " + std::to_string(number));
    std::string monster;
    ASSERT_NO_FATAL_FAILURE(awaitEncounter(game, monster));
    game.type("f");
    ASSERT_NO_FATAL_FAILURE(fight(game, weakling, monster, outcome, saved));
    if (outcome == Outcome::Victory) game.type(" ");
  }
  ASSERT_EQ(outcome, Outcome::Death);
  EXPECT_EQ(saved.hitPoints, 0);
  EXPECT_TRUE(savedAs(saved));
}

}  // namespace
}  // namespace e2e
