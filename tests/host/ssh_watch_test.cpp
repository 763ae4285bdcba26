// Recordings on the SSH host: every game is recorded in the players' folder,
// the newest kept; a spectator's key lists the games being played now and
// watches one, read-only, until it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ssh_fixture.h"

namespace e2e {
namespace {

class SshWatch : public SshTest {
 protected:
  std::filesystem::path recordingsOf(const std::string& name) const { return host.players() / ".recordings" / name; }

  // A spectator's key, on the line the host's manual gives for one.
  std::filesystem::path spectator() {
    const std::string lines = fileBytes(host.keys());
    const std::string launcher = lines.substr(0, lines.find(" alice\""));
    const auto key = host.newKey("spectator");
    std::string publicKey = fileBytes(key.string() + ".pub");
    publicKey = publicKey.substr(0, publicKey.find(" player"));
    host.appendKeyLine(launcher + " --spectate\" " + publicKey + " watcher");
    return key;
  }
};

TEST_F(SshWatch, ASpectatorListsTheGamesBeingPlayedAndWatchesOneToItsEnd) {
  const SavedCharacter alicia = characterNamed("Alicia");
  const auto key = playerWith("alice", alicia);
  ASSERT_FALSE(key.empty());
  const auto watcher = spectator();

  {
    TmuxSession nobody(host.folder(), host.ssh(watcher));
    ASSERT_TRUE(nobody.started());
    EXPECT_EQ(nobody.waitForExit(), 0) << nobody.pane();
    EXPECT_TRUE(shows(nobody, "No game is being played now."));
  }

  TmuxSession game(host.folder(), host.ssh(key));
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, alicia));
  const std::vector<std::string> recordings = namesIn(recordingsOf("alice"));
  ASSERT_EQ(recordings.size(), 1u);

  // A choice of more digits than any number the shell reads leaves, as a
  // choice beyond the list does.
  {
    TmuxSession huge(host.folder(), host.ssh(watcher));
    ASSERT_TRUE(huge.started());
    ASSERT_TRUE(huge.waitFor("Watch which one (1 to 1, Enter leaves)?")) << huge.pane();
    huge.type("99999999999999999999");
    huge.press("Enter");
    EXPECT_EQ(huge.waitForExit(), 0) << huge.pane();
    EXPECT_EQ(huge.pane().find("Illegal number"), std::string::npos) << huge.pane();
  }

  TmuxSession watch(host.folder(), host.ssh(watcher));
  ASSERT_TRUE(watch.started());
  ASSERT_TRUE(watch.waitFor("Watch which one (1 to 1, Enter leaves)?")) << watch.pane();
  EXPECT_TRUE(shows(watch, "  1) alice, started " + recordings[0].substr(0, 17)));
  showEvidence("The spectator's list", watch.pane());
  watch.type("1");
  watch.press("Enter");
  EXPECT_TRUE(watch.waitForScreen(game.rows())) << watch.pane();

  // Its keys never reach the game.
  watch.type("v");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(game.waitFor("Your choice, Alicia?"));
  game.type("v");
  ASSERT_TRUE(game.waitForScreen(statsRows(alicia))) << game.pane();
  EXPECT_TRUE(watch.waitForScreen(statsRows(alicia))) << watch.pane();
  showEvidence("The spectator watching alice's stats", watch.pane());
  game.type(" ");
  ASSERT_TRUE(game.waitFor("Your choice, Alicia?")) << game.pane();
  ASSERT_NO_FATAL_FAILURE(quit(game));
  EXPECT_EQ(watch.waitForExit(), 0) << watch.pane();
  EXPECT_TRUE(shows(watch, "RETURNING TO THE MUNDANE WORLD..."));

  // The recording of the whole game replays as it was played.
  const CommandResult checked =
      runCommand(shellQuote(gameProgram()) + " --check=" + shellQuote((recordingsOf("alice") / recordings[0]).string()));
  EXPECT_EQ(checked.status, 0) << checked.output;
}

TEST_F(SshWatch, OnlyTheNewestThirtyRecordingsOfAPlayerAreKept) {
  const SavedCharacter alicia = characterNamed("Alicia");
  const auto key = playerWith("alice", alicia);
  ASSERT_FALSE(key.empty());
  std::filesystem::create_directories(recordingsOf("alice"));
  for (int day = 1; day <= 30; ++day) {
    char name[40];
    std::snprintf(name, sizeof name, "2020-01-%02d-120000-1.rec", day);
    std::ofstream(recordingsOf("alice") / name) << "old\n";
  }
  TmuxSession game(host.folder(), host.ssh(key));
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, alicia));
  ASSERT_NO_FATAL_FAILURE(quit(game));
  const std::vector<std::string> kept = namesIn(recordingsOf("alice"));
  ASSERT_EQ(kept.size(), 30u);
  EXPECT_EQ(kept.front(), "2020-01-02-120000-1.rec");  // the oldest went
  EXPECT_EQ(kept[28], "2020-01-30-120000-1.rec");
  EXPECT_EQ(kept.back().rfind("2020-", 0), std::string::npos);  // this game's
  EXPECT_NE(fileBytes(recordingsOf("alice") / kept.back()).find(" end 0\n"), std::string::npos);
}

}  // namespace
}  // namespace e2e
