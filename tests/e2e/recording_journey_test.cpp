// Recordings in a real terminal: a game played with --record while another
// terminal watches it live; the recording then checks, replays at its pace
// and can be left with q. None of the three touches a game folder.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "journey.h"

namespace e2e {
namespace {

class Recording : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    records.remove("PSAV.DAT");
    records.remove("TIME.DAT");
  }
  std::string withOption(const std::string& option, const std::filesystem::path& file) const {
    return shellQuote(program) + " " + shellQuote(option + "=" + file.string());
  }
  PlayFolder records;  // the recordings, apart from the game folder
};

TEST_F(Recording, AWatcherFollowsTheGameLiveAndNeverSendsItAKey) {
  SavedCharacter hero;
  saveGame(hero);
  const std::filesystem::path recording = records.path() / "day.rec";
  TmuxSession game(folder.path(), withOption("--record", recording));
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));

  // The watch starts late: it plays what was written at full speed, then
  // follows.
  TmuxSession watch(records.path(), withOption("--watch", recording));
  ASSERT_TRUE(watch.started());
  EXPECT_TRUE(watch.waitForScreen(game.rows())) << watch.pane();
  showEvidence("The watch of a game at the town square", watch.pane());

  // Its keys go nowhere but to itself.
  watch.type("f");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(game.waitForScreen(townSquareRows(greeting, hero.name)));
  EXPECT_TRUE(watch.waitForScreen(townSquareRows(greeting, hero.name)));

  game.type("v");
  ASSERT_TRUE(game.waitForScreen(statsRows(hero))) << game.pane();
  EXPECT_TRUE(watch.waitForScreen(statsRows(hero))) << watch.pane();
  showEvidence("The watch following the game to the stats screen", watch.pane());
  game.type(" ");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));
  ASSERT_NO_FATAL_FAILURE(quit(game));

  // The game's end ends the watch, on the game's last screen.
  EXPECT_EQ(watch.waitForExit(), 0) << watch.pane();
  EXPECT_TRUE(rowsAre(watch.rows(), game.rows()));

  const CommandResult checked = runCommand(withOption("--check", recording));
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_NE(checked.output.find("the replay matches: 2 saves, "), std::string::npos) << checked.output;
  EXPECT_EQ(records.names(), (std::vector<std::string>{"day.rec"}));
}

TEST_F(Recording, AReplayPlaysAtItsPaceAndQLeavesIt) {
  SavedCharacter hero;
  saveGame(hero);
  const std::filesystem::path recording = records.path() / "short.rec";
  {
    TmuxSession game(folder.path(), withOption("--record", recording));
    ASSERT_TRUE(game.started());
    // The player reads the weather for three seconds, so that the replay
    // shows it that long: a screen the replay shows only for a moment could
    // come and go between two looks at the pane on a busy machine.
    ASSERT_TRUE(game.waitFor("Today's Weather")) << game.pane();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));
    std::this_thread::sleep_for(std::chrono::seconds(3));  // the player looks around
    ASSERT_NO_FATAL_FAILURE(quit(game));
  }

  // In an empty folder: the replay needs no game files and leaves none.
  PlayFolder empty;
  empty.remove("PSAV.DAT");
  empty.remove("TIME.DAT");
  TmuxSession replay(empty.path(), withOption("--replay", recording));
  ASSERT_TRUE(replay.started());
  ASSERT_TRUE(replay.waitFor("Today's Weather")) << replay.pane();
  // Enter skips the wait at the weather; the town square then stays for the
  // player's three seconds.
  replay.press("Enter");
  ASSERT_TRUE(replay.waitForScreen(townSquareRows(greeting, hero.name))) << replay.pane();
  EXPECT_EQ(replay.waitForExit(std::chrono::milliseconds(1000)), -1) << "the replay did not keep the pace";
  EXPECT_EQ(replay.waitForExit(), 0) << replay.pane();
  EXPECT_TRUE(shows(replay, "RETURNING TO THE MUNDANE WORLD..."));
  EXPECT_EQ(empty.names(), std::vector<std::string>{});

  TmuxSession left(empty.path(), withOption("--replay", recording));
  ASSERT_TRUE(left.started());
  ASSERT_TRUE(left.waitFor("Today's Weather")) << left.pane();
  // Played out, the replay would last six seconds more.
  left.type("q");
  EXPECT_EQ(left.waitForExit(std::chrono::milliseconds(3000)), 0) << left.pane();
}

TEST_F(Recording, WithAFolderOptionTheRecordingIsNamedFromWhereTheGameStarts) {
  // The game plays in a new folder below; the recording lands where the
  // command was typed.
  const std::string command = shellQuote(program) + " --folder=games/new --record=first.rec";
  TmuxSession game(records.path(), command);
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitFor("Ya wanna play?")) << game.pane();
  game.type("n");
  EXPECT_EQ(game.waitForExit(), 0) << game.pane();
  ASSERT_TRUE(records.has("first.rec"));
  EXPECT_FALSE(std::filesystem::exists(records.path() / "games/new/first.rec"));
  const std::string recording = records.read("first.rec");
  EXPECT_NE(recording.find("\nfile PSAV.DAT \"0\\r\\n\"\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find(" key \"n\"\n"), std::string::npos) << recording;
  const CommandResult checked = runCommand(withOption("--check", records.path() / "first.rec"));
  EXPECT_EQ(checked.status, 0) << checked.output;
}

TEST_F(Recording, AnUnreadableRecordingEndsWithStatusTwoAndItsReason) {
  folder.write("notes.txt", "Dear diary\n");
  folder.write("cut.rec", "mossglen-recording 1\ngame 1.0.0\nterm");
  folder.write("old.rec", "mossglen-recording 1\ngame 0.1.0\n");
  struct Case {
    std::string option;
    std::string file;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"--check", "notes.txt", "this is not a recording of the game"},
      {"--replay", "notes.txt", "this is not a recording of the game"},
      {"--watch", "notes.txt", "this is not a recording of the game"},
      {"--check", "cut.rec", "the recording is cut short in its header"},
      {"--watch", "cut.rec", "the recording is cut short in its header"},
      {"--replay", ".", "cannot read the recording .: Is a directory"},
      {"--replay", "old.rec", "the recording was made by mossglen 0.1.0; this is mossglen "},
      {"--check", "missing.rec", "cannot read the recording missing.rec: No such file or directory"},
  };
  for (const Case& c : cases) {
    const CommandResult result = runCommand("cd " + shellQuote(folder.path().string()) + " && " +
                                            withOption(c.option, c.file) + " 2>&1 </dev/null");
    EXPECT_EQ(result.status, 2) << c.option << " " << c.file << ": " << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.option << " " << c.file << ": " << result.output;
  }
  // A recording never takes a game file's place, nor an existing file's.
  for (const std::string name : {"PLAYER.DAT", "notes.txt"}) {
    const CommandResult result = runCommand("cd " + shellQuote(folder.path().string()) + " && " +
                                            withOption("--record", name) + " 2>&1 </dev/null");
    EXPECT_EQ(result.status, 1) << result.output;
  }
  EXPECT_EQ(folder.read("notes.txt"), "Dear diary\n");
  EXPECT_FALSE(folder.has("PLAYER.DAT"));
}

}  // namespace
}  // namespace e2e
