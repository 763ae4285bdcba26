// The training grounds in a real terminal: the master knocks out a character
// who challenges him unapproved, refuses a second challenge on the same day,
// approves a level raise and promotes; every arrival at the grounds saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journey.h"

namespace e2e {
namespace {

// Adds the check shared by every stop at the training grounds. The expected character is passed
// in, so a test must bring it up to date before the arrival that should save it.
class Training : public Journey {
 protected:
  // Waits for the grounds with this master; they save on every arrival.
  void awaitGrounds(const TmuxSession& game, const SavedCharacter& hero, const std::string& master) const {
    // The master's name stands in two rows, and both are checked from the one argument. A failed
    // ASSERT leaves only this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(game.waitForScreen({"", "", " Training Grounds", kLongSeparator,
                                    "This is the place where you can prove your worth... IF you can beat your",
                                    "master that is. Do you have what it takes?", "", "", "Your master is " + master,
                                    "", "(A)sk for a Level Raise", "(M)editate with " + master, "(L)eave this joint"}))
        << game.pane();
    // Looked at only once the whole screen has appeared.
    EXPECT_TRUE(savedAs(hero)) << "on arriving at the grounds\n" << game.pane();
  }
};

// Follows one character through a single session, so each step depends on the state the previous
// one left. The hero object is the expected save: it changes only where the game should have
// changed the character, and stays untouched where a visit should alter nothing.
TEST_F(Training, AKnockOutARefusalAndAPromotion) {
  SavedCharacter hero;
  hero.experience = 100;
  // Low on purpose for the checks: the save expected after the knock-out still has 3, and the one
  // after the promotion has 30.
  hero.hitPoints = 3;
  hero.maxHitPoints = 20;
  saveGame(hero);
  // Started after saveGame, so that the files are in place when the program runs.
  TmuxSession game(folder.path(), gameCommand());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));

  game.type("t");
  ASSERT_NO_FATAL_FAILURE(awaitGrounds(game, hero, "Pudge"));
  // One capture serves all the checks below, so they describe the same moment.
  const std::vector<PaneRow> colours = game.cells();
  EXPECT_TRUE(withPane(titleBarIs(colours, " Training Grounds ", 10, 75), game));
  // Rows and columns count from 1: row 5 is the fifth string awaited above, "This is the
  // place...".
  EXPECT_TRUE(inColour(colours, 5, 1, 80, 2));
  EXPECT_TRUE(inColour(colours, 6, 1, 80, 2));
  EXPECT_TRUE(inColour(colours, 9, 1, 80, 10));
  EXPECT_TRUE(withPane(menuLineIs(colours, 11, 1, "(A)sk for a Level Raise"), game));
  EXPECT_TRUE(withPane(menuLineIs(colours, 12, 1, "(M)editate with Pudge"), game));
  EXPECT_TRUE(withPane(menuLineIs(colours, 13, 1, "(L)eave this joint"), game));

  // Meditating unapproved is a challenge: knocked out, once a day.
  game.type("m");
  ASSERT_TRUE(
      game.waitForScreen(withMoreAt({"", "", " You've made a HUGE boo-boo!", kLongSeparator,
                                     "Before you even have time to think, Pudge whips out his Club",
                                     "and knocks you out! When you finally come to, you realize that challenging",
                                     "your better was a HUGE mistake. When will you ever learn?"},
                                    10)))
      << game.pane();
  EXPECT_TRUE(withPane(titleBarIs(game.cells(), " You've made a HUGE boo-boo! ", 10, 75), game));
  for (const int row : {5, 6, 7}) EXPECT_TRUE(inColour(game.cells(), row, 1, 80, 10));
  showEvidence("The knock-out", game.pane());
  game.type(" ");
  // Set before the next arrival, whose save must already carry the mark. Hit points are left
  // alone, so the knock-out is expected to cost none.
  hero.masterFoughtToday = " YES!";
  ASSERT_NO_FATAL_FAILURE(awaitGrounds(game, hero, "Pudge"));

  // The same key with the same character; only the mark of today's fight makes the answer differ.
  game.type("m");
  ASSERT_TRUE(game.waitForScreen(withMoreAt(
      {"", "", " Fighting with Pudge", kLongSeparator,
       "I'd love to fight you again, but I just don't think you could handle it.", "", "", "Oh well. Maybe tomorrow."},
      10)))
      << game.pane();
  EXPECT_TRUE(withPane(titleBarIs(game.cells(), " Fighting with Pudge ", 10, 75), game));
  game.type(" ");
  // The hero is unchanged here: a refusal must leave no trace in the save.
  ASSERT_NO_FATAL_FAILURE(awaitGrounds(game, hero, "Pudge"));

  // With 100 experience at level 1 the master approves.
  game.type("a");
  ASSERT_TRUE(game.waitForScreen(withMoreAt(
      {"", "", " Chattin' with Pudge", kLongSeparator, "Congratulations! That training's finally paid off!"}, 10)))
      << game.pane();
  EXPECT_TRUE(withPane(titleBarIs(game.cells(), " Chattin' with Pudge ", 10, 75), game));
  EXPECT_TRUE(inColour(game.cells(), 5, 1, 80, 2));
  game.type(" ");
  // Approval is not reflected in the expected save either; it shows in what the next challenge
  // does.
  ASSERT_NO_FATAL_FAILURE(awaitGrounds(game, hero, "Pudge"));

  // The promotion: two screens with the title on row 1, then the grounds of
  // the next master, which save the promoted character.
  game.type("m");
  // The same key now leads to the promotion, although today's fight is still marked as used:
  // approval outweighs the daily limit.
  ASSERT_TRUE(game.waitForScreen(
      withMoreAt({" Increasing your Power", kLongSeparator,
                  "You have done well Wanderer. It is now time for me to promote", "you to a higher self awareness."},
                 10)))
      << game.pane();
  EXPECT_TRUE(withPane(titleBarIs(game.cells(), " Increasing your Power ", 10, 75, 1), game));
  // With the title on row 1 instead of row 3, the text starts at row 3 instead of row 5.
  EXPECT_TRUE(inColour(game.cells(), 3, 1, 80, 2));
  game.type(" ");
  ASSERT_TRUE(
      game.waitForScreen(withMoreAt({" Increasing your Power", kLongSeparator,
                                     "As swiftly as time passes, the room gets dark. You feel like you're floating",
                                     "on a cushion of air. Just as you start to relax and really enjoy yourself,",
                                     "you wake up and notice Pudge standing over you.", "",
                                     "You quickly get to your feet and make yourself presentable."},
                                    10)))
      << game.pane();
  EXPECT_TRUE(withPane(titleBarIs(game.cells(), " Increasing your Power ", 10, 75, 1), game));
  // Row 6 is left out because it is the blank line between the two paragraphs.
  for (const int row : {3, 4, 5, 7}) EXPECT_TRUE(inColour(game.cells(), row, 1, 80, 2));
  showEvidence("The promotion's second screen", game.pane());
  game.type(" ");
  // The whole promotion is entered before the grounds are awaited, as that arrival saves it. Hit
  // points rise from 3 to the new maximum of 30. Experience stays at 100 and the mark of today's
  // fight stays set, so both are expected to survive the promotion.
  hero.level = 2;
  hero.maxHitPoints = 30;
  hero.strength = 25;
  hero.dexterity = 16;
  hero.charm = 15;
  hero.attack = 35;
  hero.defense = 15;
  hero.hitPoints = 30;
  hero.monsterFights = 20;
  ASSERT_NO_FATAL_FAILURE(awaitGrounds(game, hero, "Cowled Sentinel"));
  showEvidence("The files after the promotion", folder.read("PLAYER.DAT") + folder.read("statz.dat"));

  // The next master wants 200: 100 more.
  game.type("a");
  ASSERT_TRUE(game.waitForScreen(
      withMoreAt({"", "", " Chattin' with Cowled Sentinel", kLongSeparator, "You need about 100 more XP"}, 10)))
      << game.pane();
  game.type(" ");
  // Asking too early changes nothing: the same character is expected in the save again.
  ASSERT_NO_FATAL_FAILURE(awaitGrounds(game, hero, "Cowled Sentinel"));

  game.type("l");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));
  ASSERT_NO_FATAL_FAILURE(quit(game));
  // Checked once more after quitting, so that leaving the grounds and ending the game are also
  // shown to keep the promoted character.
  EXPECT_TRUE(savedAs(hero));
}

}  // namespace
}  // namespace e2e
