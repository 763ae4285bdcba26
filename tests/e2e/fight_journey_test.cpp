// A day of fights in a real terminal: a strong character fights until the
// day's fights are used up, with the screens and the save files checked at
// every fight screen and victory. The draws come from the clock, so the
// journey follows whatever the fights bring and checks each outcome.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "journey.h"

namespace e2e {
namespace {

struct MonsterKind {
  const char* name;
  const char* weapon;
};

constexpr MonsterKind kMonsters[] = {
    {"Goblin", "Club"},          {"Orc", "Short Sword"},     {"Kobold", "Dagger"},       {"Sprite", "Sleep Arrow"},
    {"Nixie", "Innate Charm"},   {"Dog", "Rabid Bite"},      {"Cat", "Sharp Claws"},     {"Lab Rat", "Sharp Bite"},
    {"Kid Sister", "Barbie Doll"}, {"Kid Brother", "Pellet Gun"},
};

const MonsterKind* monsterNamed(const std::string& name) {
  for (const MonsterKind& kind : kMonsters) {
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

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

std::vector<std::string> fightScreenRows(const SavedCharacter& hero, const std::string& monster, int monsterHitPoints) {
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
      return rows[2] == " Lookin' for a fight..." && cut(rows[4], "A ", suffix, name) && monsterNamed(name) &&
             rows[7] == "(R)un away while you can";
    })) << game.pane();
    cut(game.rows()[4], "A ", suffix, monster);
    EXPECT_TRUE(screenIs(game.rows(), {"", "", " Lookin' for a fight...", kShortSeparator, "A " + monster + suffix, "",
                                       "(F)ight the " + monster, "(R)un away while you can"}));
    const std::vector<PaneRow> colours = game.cells();
    EXPECT_TRUE(withPane(titleBarIs(colours, " Lookin' for a fight... "), game));
    EXPECT_TRUE(inColour(colours, 5, 1, 80, 2));
    EXPECT_TRUE(withPane(menuLineIs(colours, 7, 1, "(F)ight the " + monster), game));
    EXPECT_TRUE(withPane(menuLineIs(colours, 8, 1, "(R)un away while you can"), game));
  }

  // Fights `monster` from its first fight screen to the victory and checks
  // every screen and save on the way. `hero` follows the character as the
  // game holds it: hit points after each exchange, then the rewards.
  // `savedAtVictory` is the character the victory saved.
  void fightToVictory(const TmuxSession& game, SavedCharacter& hero, const std::string& monster,
                      SavedCharacter& savedAtVictory) {
    const MonsterKind* kind = monsterNamed(monster);
    ASSERT_NE(kind, nullptr);
    int monsterHitPoints = -1;
    for (int exchange = 1; exchange <= 40; ++exchange) {
      // The fight screen, which saves the character first.
      ASSERT_TRUE(game.waitUntil([&](const std::vector<std::string>& rows) {
        return rows[2] == hero.name + "'s Hit Points: " + std::to_string(hero.hitPoints) &&
               rows[3].rfind(monster + "'s Hit Points: ", 0) == 0 && rows[8] == "What do ya do?";
      })) << game.pane();
      if (monsterHitPoints < 0) {
        monsterHitPoints = std::atoi(game.rows()[3].substr(monster.size() + 15).c_str());
        EXPECT_TRUE(monsterHitPoints >= 3 && monsterHitPoints <= 12) << game.pane();
      }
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
      const std::string hits = monster + " hits with its " + kind->weapon + " for 1 damage!";
      const std::string misses = monster + " misses!";
      ASSERT_TRUE(game.waitUntil([&](const std::vector<std::string>& rows) {
        return rows[3] == misses || (rows[3] == hits && (rows[2] == "You miss!" || rows[2].rfind("You hit", 0) == 0));
      })) << game.pane();
      const std::vector<std::string> report = game.rows();
      bool heroHit = false;
      if (report[3] == hits) {
        // The long form: both strikes reported.
        std::string damage;
        if (report[2] != "You miss!") {
          ASSERT_TRUE(cut(report[2], "You hit with your" + hero.weapon + " for ", " damage!", damage)) << game.pane();
          const int dealt = std::atoi(damage.c_str());
          // attack - monster defense + 1, the defense being 1 to 10
          EXPECT_TRUE(dealt >= 491 && dealt <= 500) << game.pane();
          heroHit = true;
        }
        EXPECT_TRUE(screenIs(report, {"", "", report[2], hits}));
        EXPECT_TRUE(inColour(game.cells(), 3, 1, 80, 10));
        showEvidence(std::string("A report, the monster hitting (") + (heroHit ? "you hit" : "you miss") + ")", game.pane());
        hero.hitPoints -= 1;
      } else {
        // The short form: only the monster's line is replaced.
        std::vector<std::string> expected = fightScreenRows(hero, monster, monsterHitPoints);
        expected[3] = misses;
        EXPECT_TRUE(screenIs(report, expected));
        showEvidence("A report, the monster missing", game.pane());
      }

      // After the pause: the victory, or the fight screen again.
      const std::string killed = "You have killed " + monster + "!";
      const std::string heroLine = hero.name + "'s Hit Points: " + std::to_string(hero.hitPoints);
      ASSERT_TRUE(game.waitUntil([&](const std::vector<std::string>& rows) {
        return (rows[2] == killed && from(rows, 10, 40) == "<MORE>") ||
               (rows[2] == heroLine && rows[3].rfind(monster + "'s Hit Points: ", 0) == 0);
      })) << game.pane();
      const std::vector<std::string> after = game.rows();
      if (after[2] != killed) {
        EXPECT_FALSE(heroHit) << "a hit for more than the monster's hit points did not win\n" << game.pane();
        continue;
      }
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
      EXPECT_TRUE(screenIs(after, expected));
      EXPECT_TRUE(savedAs(hero)) << "at the victory\n" << game.pane();
      showEvidence("The victory", game.pane());
      showEvidence("PLAYER.DAT saved by the victory", folder.read("PLAYER.DAT"));
      savedAtVictory = hero;
      hero.experience += xpReward;
      hero.gold += goldReward;
      hero.gems += gem ? 1 : 0;
      hero.monsterFights -= 1;
      return;
    }
    FAIL() << "no victory in 40 exchanges\n" << game.pane();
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
  showEvidence("An encounter", game.pane());
  game.type("r");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));
  EXPECT_EQ(stamps(), beforeRunning);

  // Two fights, one after the other: after the first victory the next
  // encounter follows at once.
  SavedCharacter savedAtVictory;
  game.type("f");
  for (int fight = 1; fight <= 2; ++fight) {
    SCOPED_TRACE("fight " + std::to_string(fight));
    ASSERT_NO_FATAL_FAILURE(awaitEncounter(game, monster));
    game.type("f");
    ASSERT_NO_FATAL_FAILURE(fightToVictory(game, hero, monster, savedAtVictory));
    game.type(" ");
  }
  EXPECT_EQ(hero.monsterFights, 0);

  // The day's fights are used up: the notice, then the town square; the
  // fight key there shows the notice again.
  const std::vector<std::string> noFights = {"", "", "Sorry, but you've used your fights for today. Try again tomorrow.",
                                             "", placed({{40, "<MORE>"}})};
  ASSERT_TRUE(game.waitForScreen(noFights)) << game.pane();
  EXPECT_TRUE(inColour(game.cells(), 3, 1, 80, 10));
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
  EXPECT_EQ(savedAtVictory.monsterFights, 1);
}

}  // namespace
}  // namespace e2e
