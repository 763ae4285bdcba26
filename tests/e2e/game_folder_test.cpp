// The folder options in a real terminal: a new folder is made holding a new
// game and the first start goes to creation; an existing folder is played as
// it is; a folder that cannot be used is refused with one line; an end that
// cannot settle the saves says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "journey.h"
#include "support/not_regular_files.h"
#include "new_game_folder.h"
#include "terminal_settings.h"

namespace e2e {
namespace {

class GameFolderOption : public Journey {
 protected:
  // Starts the game by `command` in the scratch folder and declines the
  // creation's first question; the folder made must hold the new game.
  void expectANewGameIn(const std::string& command, const std::filesystem::path& made) const {
    TmuxSession game(folder.path(), command);
    ASSERT_TRUE(game.started());
    ASSERT_NO_FATAL_FAILURE(declineCreation(game));
    showEvidence("A first start with " + command, game.pane());
    EXPECT_TRUE(holdsANewGame(made));
  }
};

TEST_F(GameFolderOption, ANewFolderIsMadeWithItsParentsAndTheFirstStartGoesToCreation) {
  const std::filesystem::path made = folder.path() / "saves" / "my game";
  ASSERT_NO_FATAL_FAILURE(expectANewGameIn(gameCommand() + " --folder=" + shellQuote(made.string()), made));
  EXPECT_EQ(modeOf(folder.path() / "saves"), 0700U);
  // Given with its value apart, a relative path is taken from the current folder.
  ASSERT_NO_FATAL_FAILURE(expectANewGameIn(gameCommand() + " --folder 'other game'", folder.path() / "other game"));
}

TEST_F(GameFolderOption, TheDefaultFolderIsInTheDataHomeOrUnderHome) {
  const std::filesystem::path home = folder.path() / "home";
  std::filesystem::create_directory(home);
  const std::string inHome = "env HOME=" + shellQuote(home.string()) + " XDG_DATA_HOME= ";
  ASSERT_NO_FATAL_FAILURE(
      expectANewGameIn(inHome + gameCommand() + " --default-folder", home / ".local" / "share" / "mossglen"));
  EXPECT_EQ(modeOf(home / ".local"), 0700U);
  const std::filesystem::path data = folder.path() / "data";
  ASSERT_NO_FATAL_FAILURE(expectANewGameIn("env XDG_DATA_HOME=" + shellQuote(data.string()) + " " + gameCommand() +
                                               " --default-folder",
                                           data / "mossglen"));
}

TEST_F(GameFolderOption, AnExistingFolderIsPlayedAsItIs) {
  SavedCharacter hero;
  saveGame(hero);
  std::filesystem::create_directory(folder.path() / "elsewhere");
  TmuxSession game(folder.path() / "elsewhere", gameCommand() + " --folder=" + shellQuote(folder.path().string()));
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));
  ASSERT_NO_FATAL_FAILURE(quit(game));
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "elsewhere"));
}

TEST_F(GameFolderOption, AnExistingFolderWithoutTheNewGameEndsInTheErrorStop) {
  const std::filesystem::path empty = folder.path() / "empty";
  std::filesystem::create_directory(empty);
  TmuxSession game(folder.path(), gameCommand() + " --folder=" + shellQuote(empty.string()));
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitUntil([](const std::vector<std::string>& rows) {
    return rows[1].rfind("File not found in module MAIN     at address ", 0) == 0 &&
           rows[3] == "Hit any key to return to system";
  })) << game.pane();
  EXPECT_EQ(pressUntilEnded(game), 1) << game.pane();
  EXPECT_EQ(namesIn(empty), std::vector<std::string>{});
}

TEST_F(GameFolderOption, AFolderThatCannotBeUsedIsRefusedWithOneLineAndTheTerminalLeftAlone) {
  folder.write("a file", "not a folder");
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"a file", "mossglen: cannot use the game folder 'a file': it is a file, not a folder"},
      {"a file/game", "mossglen: cannot use the game folder 'a file/game': Not a directory"},
      {"a file/\x1b[2J", "mossglen: cannot use the game folder 'a file/\\e[2J': Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    TerminalSettings settings;
    TmuxSession game(folder.path(), settings.around(gameCommand() + " --folder=" + shellQuote(c.path)));
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.waitForExit(), 1) << game.pane();
    const std::vector<std::string> rows = game.rows();
    EXPECT_TRUE(rowsAre(rows, {c.message})) << game.pane();
    std::cout << rows[0] << "\n";
    EXPECT_TRUE(terminalRestored(game, settings));
  }
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PSAV.DAT", "TIME.DAT", "a file"}));
}

// The end of a game that cannot flush its saves (PLAYER.DAT was swapped for
// a named pipe while it ran) says so in one line once the terminal is the
// shell's again, and exits nonzero; the commit record stays.
TEST_F(GameFolderOption, AnEndThatCannotSettleTheSavesSaysSoAndExitsNonzero) {
  SavedCharacter hero;
  saveGame(hero);
  const std::filesystem::path errors = folder.path() / "errors.txt";
  TmuxSession game(folder.path(), gameCommand() + " 2>" + shellQuote(errors.string()));
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));
  std::filesystem::remove(folder.path() / "PLAYER.DAT");
  ASSERT_TRUE(example::makeFifo(folder.path() / "PLAYER.DAT"));
  game.type("q");
  EXPECT_EQ(game.waitForExit(), 1) << game.pane();
  EXPECT_TRUE(game.waitFor("RETURNING TO THE MUNDANE WORLD...")) << game.pane();
  EXPECT_EQ(folder.read("errors.txt"),
            "mossglen: Cannot flush PLAYER.DAT: a FIFO (named pipe), not a regular file; the last save is kept in "
            ".mossglen-commit-record for the next start\n");
  EXPECT_TRUE(folder.has(".mossglen-commit-record"));
}

}  // namespace
}  // namespace e2e
