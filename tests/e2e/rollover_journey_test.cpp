// A start on a new date in a real terminal: the files show the new day
// (today's date, 15 fights, the bank times 16, whole hit points, the master's
// challenge open again) before the weather is shown, and a second start on
// the same date changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "journey.h"

namespace e2e {
namespace {

class Rollover : public Journey {};

TEST_F(Rollover, ANewDateShowsInTheFilesAndASecondStartChangesNothing) {
  // A character that died yesterday, its fights used up and its challenge
  // spent.
  SavedCharacter hero;
  hero.monsterFights = 0;
  hero.hitPoints = 0;
  hero.maxHitPoints = 20;
  hero.bankGold = 1000;
  hero.gold = 7;
  hero.masterFoughtToday = " YES!";
  saveGame(hero, "01-01-1980");

  SavedCharacter renewed = hero;
  renewed.monsterFights = 15;
  renewed.hitPoints = 20;
  renewed.bankGold = 16000;
  renewed.masterFoughtToday = " NO!";

  const std::string dayBefore = today();
  {
    TmuxSession game(folder.path(), gameCommand());
    ASSERT_TRUE(game.started());
    // The rollover is written before the weather screen is drawn.
    ASSERT_TRUE(shows(game, " Today's Weather"));
    const std::string dayAfter = today();
    const std::string date = folder.read("TIME.DAT");
    EXPECT_TRUE(date == dateFile(dayBefore) || date == dateFile(dayAfter)) << date;
    EXPECT_TRUE(savedAs(renewed));
    EXPECT_EQ(folder.read("PSAV.DAT"), "1\r\n");
    showEvidence("The files after the new day", date + folder.read("PLAYER.DAT") + folder.read("statz.dat"));
    ASSERT_NO_FATAL_FAILURE(enterTown(game, renewed));
    ASSERT_NO_FATAL_FAILURE(quit(game));
  }

  // The same date again: no second rollover, no change but the stats
  // screen's save of the same character.
  const std::string date = folder.read("TIME.DAT");
  if (date != dateFile(today())) GTEST_SKIP() << "the date changed during the test";
  const std::string flag = folder.read("PSAV.DAT");
  greeting.clear();  // a new run draws a new greeting
  TmuxSession again(folder.path(), gameCommand());
  ASSERT_TRUE(again.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(again, renewed));
  EXPECT_EQ(folder.read("TIME.DAT"), date);
  EXPECT_EQ(folder.read("PSAV.DAT"), flag);
  ASSERT_NO_FATAL_FAILURE(quit(again));
  EXPECT_TRUE(savedAs(renewed));
}

}  // namespace
}  // namespace e2e
