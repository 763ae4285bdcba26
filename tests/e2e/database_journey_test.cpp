// The real program on the game database, in a real terminal, against a
// PostgreSQL server of the test's own: the same keys as in a folder end with
// the same files, and the recording of the game checks; one game per player
// across processes, and a killed game's lock let go; the server going away
// mid-game and at the start; the admin command.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "journey.h"
#include "new_game_folder.h"
#include "save/database_store.h"
#include "save/store_moves.h"
#include "support/pg_server.h"

namespace e2e {
namespace {

class Database : public Journey {
 protected:
  void SetUp() override {
    Journey::SetUp();
    if (IsSkipped()) return;
    if (const std::string reason = support::PgServer::unavailable(); !reason.empty()) GTEST_SKIP() << reason;
    server = std::make_unique<support::PgServer>();
    save::pg::Connection connection = save::connectToStore(server->conninfo());
    save::upgradeSchema(connection);
  }

  std::string storeOptions(const std::string& player) const {
    return shellQuote("--store=" + server->conninfo()) + " --player=" + player;
  }
  std::string databaseGame(const std::string& player) const { return gameCommand() + " " + storeOptions(player); }
  std::string adminCommand() const {
    return shellQuote((std::filesystem::path(program).parent_path() / "mossglen-store").string()) + " " +
           shellQuote("--store=" + server->conninfo());
  }
  // The player's files, as an export into a new folder under `into` holds them.
  std::map<std::string, std::string> exported(const std::string& player, const PlayFolder& into) const {
    const CommandResult done = runCommand(adminCommand() + " --player=" + player + " --export=" +
                                          shellQuote((into.path() / player).string()) + " 2>&1");
    EXPECT_EQ(done.status, 0) << done.output;
    std::map<std::string, std::string> files;
    for (const std::string& name : namesIn(into.path() / player)) files[name] = into.read(player + "/" + name);
    return files;
  }
  std::map<std::string, std::string> folderFiles() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : namesIn(folder.path())) files[name] = folder.read(name);
    return files;
  }

  // The character saved in the folder and, from it, as the player "hero"
  // of the database.
  void saveInBoth(const SavedCharacter& hero) {
    saveGame(hero);
    save::pg::Connection connection = save::connectToStore(server->conninfo());
    save::importPlayer(connection, "hero", folder.path());
  }

  // The bank's main screen; in a folder, with the files it saved on arrival.
  void arriveAtBank(const TmuxSession& game, const SavedCharacter& hero, bool inFolder) {
    if (inFolder) {
      awaitBank(game, hero);
    } else {
      ASSERT_TRUE(shows(game, "'Can I help you?' asks a young clerk.")) << game.pane();
    }
  }

  // At the bank, `key` (d or w) and the amount: `toBank` gold goes from hand
  // to bank (less than 0: the other way), and the bank saves on arrival.
  void moveGold(const TmuxSession& game, SavedCharacter& hero, bool inFolder, const char* key, int toBank) {
    game.type(key);
    ASSERT_TRUE(shows(game, "(1 for all of it, 0 to abort)"));
    ASSERT_NO_FATAL_FAILURE(enterAmount(game, std::to_string(toBank < 0 ? -toBank : toBank), 10));
    ASSERT_TRUE(shows(game, "Done!"));
    game.type(" ");
    hero.gold -= toBank;
    hero.bankGold += toBank;
    ASSERT_NO_FATAL_FAILURE(arriveAtBank(game, hero, inFolder));
  }

  // The town, the stats screen, the bank with a deposit of 500 and a
  // withdrawal of 200: the saves of every arrival and of both amounts.
  void playTheBankRound(const TmuxSession& game, SavedCharacter& hero, bool inFolder) {
    ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));
    game.type("b");
    ASSERT_NO_FATAL_FAILURE(arriveAtBank(game, hero, inFolder));
    ASSERT_NO_FATAL_FAILURE(moveGold(game, hero, inFolder, "d", 500));
    ASSERT_NO_FATAL_FAILURE(moveGold(game, hero, inFolder, "w", -200));
    game.type("l");
    ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));
  }

  std::unique_ptr<support::PgServer> server;
  PlayFolder elsewhere;  // where the database's games start, and exports land
};

TEST_F(Database, TheSameKeysEndWithTheSameFilesAsInAFolderAndTheRecordingChecks) {
  SavedCharacter hero;
  hero.gold = 1000;
  ASSERT_NO_FATAL_FAILURE(saveInBoth(hero));
  // The database's game first: the folder's checks along its way read the
  // folder, which the import left as it was.
  SavedCharacter twin = hero;
  const std::filesystem::path recording = elsewhere.path() / "bank.rec";
  {
    TmuxSession game(elsewhere.path(), databaseGame("hero") + " " + shellQuote("--record=" + recording.string()));
    ASSERT_TRUE(game.started());
    ASSERT_NO_FATAL_FAILURE(playTheBankRound(game, twin, false));
    game.type("q");
    ASSERT_EQ(game.waitForExit(), 0) << game.pane();
  }
  greeting.clear();  // each game draws its own
  {
    TmuxSession game(folder.path(), gameCommand());
    ASSERT_TRUE(game.started());
    ASSERT_NO_FATAL_FAILURE(playTheBankRound(game, hero, true));
    ASSERT_NO_FATAL_FAILURE(quit(game));
  }
  EXPECT_EQ(exported("hero", elsewhere), folderFiles());
  const CommandResult checked = runCommand(gameCommand() + " " + shellQuote("--check=" + recording.string()) + " 2>&1");
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_NE(checked.output.find("the replay matches: "), std::string::npos) << checked.output;
}

TEST_F(Database, OneGamePerPlayerAcrossProcessesAndAKilledGamesLockGoesAtOnce) {
  TmuxSession first(elsewhere.path(), databaseGame("twice"));
  ASSERT_TRUE(first.started());
  ASSERT_TRUE(first.waitFor("Ya wanna play?")) << first.pane();
  const std::string second = "cd " + shellQuote(elsewhere.path().string()) + " && " + databaseGame("twice") + " </dev/null";
  const CommandResult refused = runCommand(second + " 2>&1");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, "mossglen: another game of twice is running; finish it first.\n");
  // Another player plays meanwhile.
  TmuxSession other(elsewhere.path(), databaseGame("other"));
  ASSERT_TRUE(other.started());
  EXPECT_TRUE(other.waitFor("Ya wanna play?")) << other.pane();

  const int pid = first.programPid(programName());
  ASSERT_GT(pid, 0);
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  // Until a start of the same player gets past the lock (it then stops at
  // the terminal, standard input being no terminal).
  CommandResult next;
  do {
    next = runCommand(second + " 2>&1");
  } while (next.output.find("another game") != std::string::npos &&
           std::chrono::steady_clock::now() - killed < std::chrono::seconds(save::kDeadHostBound));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
  EXPECT_EQ(next.output.find("another game"), std::string::npos) << next.output;
  showEvidence("A game killed with SIGKILL: a second start succeeds after", std::to_string(took.count()) + " ms");
  TmuxSession again(elsewhere.path(), databaseGame("twice"));
  ASSERT_TRUE(again.started());
  EXPECT_TRUE(again.waitFor("Ya wanna play?")) << again.pane();
}

TEST_F(Database, TheServerGoingAwayMidGameIsTheErrorStopOfAFailedSaveAndNothingSavedIsLost) {
  SavedCharacter hero;
  hero.gold = 1000;
  ASSERT_NO_FATAL_FAILURE(saveInBoth(hero));
  TmuxSession game(elsewhere.path(), databaseGame("hero") + " 2>" + shellQuote((elsewhere.path() / "stderr").string()));
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));
  server->stop();
  // The bank saves on arrival: the save fails, and the game stops as it
  // does when a save in a folder fails.
  game.type("b");
  ASSERT_TRUE(shows(game, "Hit any key to return to system")) << game.pane();
  EXPECT_TRUE(shows(game, "Cannot save PLAYER.DAT: ")) << game.pane();
  showEvidence("The database going away mid-game", game.pane());
  EXPECT_EQ(pressUntilEnded(game), 1) << game.pane();
  const std::string stderrText = elsewhere.read("stderr");
  showEvidence("... and on standard error", stderrText);
  EXPECT_EQ(stderrText.find("WARNING"), std::string::npos) << stderrText;
  // The terminal is the shell's again: the pane's cursor shows and the
  // screen is the main one.
  EXPECT_EQ(game.paneFormat("#{alternate_on}"), "0");

  server->start();
  PlayFolder back;
  const auto files = exported("hero", back);
  EXPECT_EQ(files.at("PLAYER.DAT"), hero.playerFile());
  EXPECT_EQ(files.at("statz.dat"), hero.statsFile());
}

TEST_F(Database, NoServerAtTheStartIsOneLineAndStatusOne) {
  server->stop();
  const CommandResult result =
      runCommand("cd " + shellQuote(elsewhere.path().string()) + " && " + databaseGame("hero") + " </dev/null 2>&1");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output.rfind("mossglen: cannot reach the game database: ", 0), 0U) << result.output;
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
  showEvidence("A start with no server", result.output);
  // A password in the environment is refused before the server is asked.
  const CommandResult password = runCommand("cd " + shellQuote(elsewhere.path().string()) + " && PGPASSWORD=x " +
                                            databaseGame("hero") + " </dev/null 2>&1");
  EXPECT_EQ(password.status, 1);
  EXPECT_EQ(password.output,
            "mossglen: PGPASSWORD is set: keep the password in ~/.pgpass or a service file instead\n");
}

TEST_F(Database, TheAdminCommandMakesTheSchemaMovesPlayersAndRefusesToOverwrite) {
  const CommandResult again = runCommand(adminCommand() + " --upgrade-schema 2>&1");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.output, "the schema is version 1 already\n");
  saveGame(SavedCharacter{});
  const std::string into = " --import=" + shellQuote(folder.path().string());
  const CommandResult imported = runCommand(adminCommand() + " --player=moved" + into + " 2>&1");
  EXPECT_EQ(imported.status, 0) << imported.output;
  EXPECT_EQ(imported.output, "imported moved: PLAYER.DAT statz.dat PSAV.DAT TIME.DAT\n");
  const CommandResult twice = runCommand(adminCommand() + " --player=moved" + into + " 2>&1");
  EXPECT_EQ(twice.status, 1);
  EXPECT_EQ(twice.output, "mossglen-store: there is already a player named moved\n");
  EXPECT_EQ(exported("moved", elsewhere), folderFiles());
  const CommandResult over = runCommand(adminCommand() + " --player=moved --export=" +
                                        shellQuote((elsewhere.path() / "moved").string()) + " 2>&1");
  EXPECT_EQ(over.status, 1);
  EXPECT_NE(over.output.find("exists already"), std::string::npos) << over.output;
  const CommandResult bad = runCommand(adminCommand() + " --player=moved 2>&1");
  EXPECT_EQ(bad.status, 2) << bad.output;
}

}  // namespace
}  // namespace e2e
