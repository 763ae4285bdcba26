// The frame of a journey: a fresh game folder, the real program started in
// tmux, the way from the start into the town square and out by quitting, and
// checks of the save files.
//
// Offered to: the end-to-end journeys. The helpers that end a journey early
// with a fatal failure are void; call them inside ASSERT_NO_FATAL_FAILURE.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pane_checks.h"
#include "saved_game.h"
#include "tmux_session.h"

namespace e2e {

// The rows of the town square with this greeting and name.
std::vector<std::string> townSquareRows(const std::string& greeting, const std::string& name);
// The rows of the stats screen for this character.
std::vector<std::string> statsRows(const SavedCharacter& character);

// When a file of the folder was last written, to tell a rewrite with the same
// bytes from no write at all.
struct FileStamp {
  std::string bytes;
  long long modified = 0;  // nanoseconds
  unsigned long long inode = 0;
  bool operator==(const FileStamp&) const = default;
};
using FolderStamps = std::map<std::string, FileStamp>;

// Prints `text` under `title` when MOSSGLEN_E2E_SHOW is set: the screens and
// files a journey passes through, to be looked at by a person.
void showEvidence(const std::string& title, const std::string& text);

class Journey : public ::testing::Test {
 protected:
  void SetUp() override;

  // The command line that starts the game.
  std::string gameCommand() const { return shellQuote(program); }
  // The game's process name, as /proc shows it (at most 15 characters).
  std::string programName() const { return std::filesystem::path(program).filename().string().substr(0, 15); }

  // A saved game in the folder: PSAV.DAT with 1, TIME.DAT with `date` (today:
  // no new day at the start) and the character's two files.
  void saveGame(const SavedCharacter& character, const std::string& date = today()) const;

  // PLAYER.DAT and statz.dat hold exactly this character.
  ::testing::AssertionResult savedAs(const SavedCharacter& character) const;
  // Every file of the folder with its bytes and time of writing.
  FolderStamps stamps() const;

  // From the weather screen of a start through the stats screen (which
  // saves `character`) into the town square, whose greeting is kept.
  void enterTown(const TmuxSession& game, const SavedCharacter& character);
  // Waits for the town square of `name` and checks it, text and colours. The
  // first one seen sets the greeting; later ones must show the same.
  void awaitTownSquare(const TmuxSession& game, const std::string& name);

  // Waits for the bank's main screen, which saves `character` on every
  // arrival.
  void awaitBank(const TmuxSession& game, const SavedCharacter& character) const;
  // Types `amount` into the entry field on `fieldRow` and waits to see it
  // there; enterAmount ends it with Enter as well.
  void typeAmount(const TmuxSession& game, const std::string& amount, int fieldRow) const;
  void enterAmount(const TmuxSession& game, const std::string& amount, int fieldRow) const;

  // Quits from the town square: the farewell, the end with status 0, and no
  // file written.
  void quit(const TmuxSession& game) const;

  // Presses keys until the error stop takes one (it waits a moment and drops
  // keys typed before it asks); the exit status.
  static int pressUntilEnded(const TmuxSession& game);

  // From the first screen of a new game to the name entry of the creation.
  static void toNameEntry(const TmuxSession& game);

  std::string program;
  PlayFolder folder;
  std::string greeting;  // the town square's, for this run
};

}  // namespace e2e
