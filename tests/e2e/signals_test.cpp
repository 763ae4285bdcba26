// Stop signals in a real terminal: SIGINT, SIGTERM, SIGHUP and SIGQUIT sent
// to the game at the town square, at a line entry, during a pause and at the
// error stop. Each time the game ends with 128 + the signal, the terminal's
// settings are as before the start, the cursor is shown, the alternate screen
// is off, and the save files hold whole what was saved before the signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <tuple>

#include "journey.h"
#include "support/not_regular_files.h"
#include "terminal_settings.h"

namespace e2e {
namespace {

enum class Place { TownSquare, AmountEntry, Pause, ErrorStop };

const char* placeName(Place place) {
  switch (place) {
    case Place::TownSquare: return "TownSquare";
    case Place::AmountEntry: return "AmountEntry";
    case Place::Pause: return "Pause";
    case Place::ErrorStop: return "ErrorStop";
  }
  return "";
}

struct StopSignal {
  int number;
  const char* name;
};

constexpr StopSignal kStopSignals[] = {
    {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};

class Signals : public Journey, public ::testing::WithParamInterface<std::tuple<Place, StopSignal>> {
 protected:
  // Takes the game to `place`; `saved` is what the files must hold then.
  void goTo(const TmuxSession& game, Place place, SavedCharacter& saved) {
    if (place == Place::ErrorStop) {
      ASSERT_TRUE(shows(game, "Hit any key to return to system"));
      return;
    }
    ASSERT_NO_FATAL_FAILURE(enterTown(game, saved));
    if (place == Place::TownSquare) return;
    if (place == Place::AmountEntry) {
      // A deposit first, so that the bank has saved a change before the
      // signal comes at the next entry.
      game.type("b");
      ASSERT_NO_FATAL_FAILURE(awaitBank(game, saved));
      game.type("d");
      ASSERT_TRUE(shows(game, "(1 for all of it, 0 to abort)"));
      ASSERT_NO_FATAL_FAILURE(enterAmount(game, "100", 10));
      ASSERT_TRUE(shows(game, "Done!"));
      game.type(" ");
      saved.gold -= 100;
      saved.bankGold += 100;
      ASSERT_NO_FATAL_FAILURE(awaitBank(game, saved));
      game.type("d");
      ASSERT_TRUE(shows(game, "(1 for all of it, 0 to abort)"));
      ASSERT_NO_FATAL_FAILURE(typeAmount(game, "25", 10));
      return;
    }
    // The two seconds after an attack; the fight screen saved before it.
    game.type("f");
    ASSERT_TRUE(shows(game, "What do yo do?"));
    game.type("f");
    ASSERT_TRUE(shows(game, "What do ya do?"));
    game.type("a");
    ASSERT_TRUE(game.waitUntil([](const std::vector<std::string>& rows) {
      return rows[3].find(" misses!") != std::string::npos || rows[3].find(" hits with its ") != std::string::npos;
    })) << game.pane();
  }
};

TEST_P(Signals, LeaveTheTerminalAsItWasAndTheSavesWhole) {
  const auto [place, signal] = GetParam();
  SavedCharacter hero;
  hero.gold = 1000;
  hero.attack = 500;  // a fight with a pause after every attack, and no death
  hero.defense = 500;
  hero.hitPoints = hero.maxHitPoints = 900;
  if (place == Place::ErrorStop) {
    folder.remove("TIME.DAT");  // a character without its date: "File not found"
    folder.write("PSAV.DAT", "1\r\n");
  } else {
    saveGame(hero);
  }
  const FolderStamps untouched = stamps();

  TerminalSettings settings;
  TmuxSession game(folder.path(), settings.around(gameCommand()));
  ASSERT_TRUE(game.started());
  SavedCharacter saved = hero;
  ASSERT_NO_FATAL_FAILURE(goTo(game, place, saved));
  const int pid = game.programPid(programName());
  ASSERT_GT(pid, 0) << game.pane();
  // The game draws on the normal screen, so that its last screen stays.
  EXPECT_EQ(game.paneFormat("#{alternate_on}"), "0");
  if (place == Place::TownSquare) {
    EXPECT_EQ(game.paneFormat("#{cursor_flag}"), "0");
  }

  ASSERT_EQ(::kill(pid, signal.number), 0);
  EXPECT_EQ(game.waitForExit(), 128 + signal.number) << game.pane();
  EXPECT_TRUE(terminalRestored(game, settings));
  std::cout << signal.name << " at " << placeName(place) << ": stty -g before " << settings.before() << "\n"
            << std::string(std::string(signal.name).size() + std::string(placeName(place)).size() + 4, ' ')
            << "stty -g after  " << settings.after() << "\n";
  if (place == Place::ErrorStop) {
    EXPECT_EQ(stamps(), untouched);
  } else {
    EXPECT_TRUE(savedAs(saved));
  }
}

INSTANTIATE_TEST_SUITE_P(AtFourPlaces, Signals,
                         ::testing::Combine(::testing::Values(Place::TownSquare, Place::AmountEntry, Place::Pause,
                                                              Place::ErrorStop),
                                            ::testing::ValuesIn(kStopSignals)),
                         [](const ::testing::TestParamInfo<std::tuple<Place, StopSignal>>& test) {
                           return std::string(placeName(std::get<0>(test.param))) + "_" + std::get<1>(test.param).name;
                         });

// The error stop's own way out, a key, also leaves the terminal as it was.
class ErrorStop : public Journey {};

TEST_F(ErrorStop, AKeyEndsItWithTheTerminalAsItWas) {
  folder.remove("TIME.DAT");
  folder.write("PSAV.DAT", "1\r\n");
  const FolderStamps untouched = stamps();
  TerminalSettings settings;
  TmuxSession game(folder.path(), settings.around(gameCommand()));
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(game.waitUntil([](const std::vector<std::string>& rows) {
    return rows[0].empty() && rows[1].rfind("File not found in module MAIN     at address ", 0) == 0 &&
           rows[2].empty() && rows[3] == "Hit any key to return to system";
  })) << game.pane();
  EXPECT_EQ(pressUntilEnded(game), 1) << game.pane();
  EXPECT_TRUE(terminalRestored(game, settings));
  EXPECT_EQ(stamps(), untouched);
}

TEST_F(ErrorStop, ASaveFailingDuringPlayStopsWithTheTerminalAsItWas) {
  SavedCharacter hero;
  saveGame(hero);
  TerminalSettings settings;
  TmuxSession game(folder.path(), settings.around(gameCommand()));
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));
  // statz.dat cannot be written once it is a folder: the bank's save fails,
  // and PLAYER.DAT, saved with it as one unit, keeps what it held.
  folder.remove("statz.dat");
  std::filesystem::create_directory(folder.path() / "statz.dat");
  game.type("b");
  ASSERT_TRUE(game.waitUntil([](const std::vector<std::string>& rows) {
    return std::any_of(rows.begin(), rows.end(),
                       [](const std::string& row) {
                         return row.find(" in module MAIN     at address ") != std::string::npos;
                       }) &&
           std::find(rows.begin(), rows.end(), "Hit any key to return to system") != rows.end();
  })) << game.pane();
  EXPECT_EQ(pressUntilEnded(game), 1) << game.pane();
  EXPECT_TRUE(terminalRestored(game, settings));
  EXPECT_EQ(folder.read("PLAYER.DAT"), hero.playerFile());
}

// A game file that is not a file never holds the game up: it opens nothing
// that could wait (a FIFO waits for a writer, a terminal for its keys) and
// ends in the error stop, whose message says what stands there.
TEST_F(ErrorStop, AGameFileThatIsNotAFileStopsWithAMessageThatSaysWhat) {
  struct Case {
    const char* file;
    const char* kind;
    std::function<void(const std::filesystem::path&)> make;
  };
  const auto fifo = [](const std::filesystem::path& path) { ASSERT_TRUE(example::makeFifo(path)); };
  const Case cases[] = {
      {"PSAV.DAT", "a FIFO (named pipe)", fifo},
      {"TIME.DAT", "a FIFO (named pipe)", fifo},
      {"PLAYER.DAT", "a FIFO (named pipe)", fifo},
      {"statz.dat", "a FIFO (named pipe)", fifo},
      {"PLAYER.DAT", "a character device",
       [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/tty", path); }},
      {"statz.dat", "a socket",
       [](const std::filesystem::path& path) { ASSERT_TRUE(example::makeSocket(path)) << path; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as " + c.kind);
    SavedCharacter hero;
    saveGame(hero);
    folder.remove(c.file);
    ASSERT_NO_FATAL_FAILURE(c.make(folder.path() / c.file));
    TerminalSettings settings;
    TmuxSession game(folder.path(), settings.around(gameCommand()));
    ASSERT_TRUE(game.started());
    const std::string message = std::string("Cannot read ") + c.file + ": " + c.kind + ", not a regular file";
    ASSERT_TRUE(game.waitFor(message)) << game.pane();
    EXPECT_TRUE(game.waitFor("Hit any key to return to system")) << game.pane();
    EXPECT_EQ(pressUntilEnded(game), 1) << game.pane();
    EXPECT_TRUE(terminalRestored(game, settings));
    folder.remove(c.file);
  }
}

}  // namespace
}  // namespace e2e
