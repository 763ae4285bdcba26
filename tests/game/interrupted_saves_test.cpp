// A save stopped at each of its steps (and at each read of a unit of saves),
// by a kill or by a failing system call (the folder store's fault-injection
// seam): the next start, which completes or undoes the save, finds every
// file of the save old or every file new, never a mix. Shown for a shop
// sale, a bank move and the day rollover.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "console/model/console.h"
#include "console/model/scripted_device.h"
#include "game/dispatcher.h"
#include "game/game.h"
#include "game_fixture.h"
#include "save/file_store.h"
#include "save/game_files.h"

namespace game::testing {
namespace {

// The four files by name; a missing one is absent.
using Files = std::map<std::string, std::string>;

struct Journey {
  const char* what;
  ScreenId first;
  std::string keys;
  std::string lastPlayDate;  // TIME.DAT before the start
  bool dayUsedUp = false;    // the character starts with the day's values spent
};

// How a step is stopped: the process killed there, or the step failing as
// the system would with EIO.
enum class Stop { Kill, Fail };

class InterruptedSaves : public GameFixture {
 protected:
  Files filesNow() const {
    Files now;
    for (const char* name : {save::kPlayerFile, save::kStatsFile, save::kSavedFlagFile, save::kDateFile}) {
      if (folder.has(name)) now[name] = folder.read(name);
    }
    return now;
  }

  void setUp(const Journey& journey) {
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) std::filesystem::remove_all(entry.path());
    save::CharacterRecord character = wanderer();
    save::StatsRecord stats = wandererStats();
    if (journey.dayUsedUp) {
      // So that each of the rollover's files changes: a new day changes all three.
      character.monsterFights = 3;
      character.hitPoints = 0;
      character.bankGold = 1000;
      stats.masterFoughtToday = save::kYes;
    }
    saveCharacter(character, stats);
    folder.write(save::kDateFile, "\"" + journey.lastPlayDate + "\"\r\n");
  }

  // Plays the journey on a store with `faults`; returns the exit status
  // (-1 when the keys ran out).
  int play(const Journey& journey, const save::FolderStore::FaultHook& faults) {
    console::FakeClock playClock{12 * 360000, "03-07-2025"};
    console::ScriptedDevice playDevice{&playClock};
    playDevice.type(journey.keys);
    console::Console playConsole{playDevice, playClock};
    save::FolderStore store(folder.path(), faults);
    save::GameFiles playFiles(store);
    Game playGame{playConsole, playFiles};
    if (journey.first != ScreenId::Startup) playFiles.loadCharacter(playGame.character, playGame.stats);
    try {
      return runScreens(playGame, journey.first);
    } catch (const console::InputClosed&) {
      return -1;
    }
  }

  // The next start: the store's recovery, then the files as the game reads them.
  Files nextStart() {
    save::FolderStore(folder.path()).recover();
    return filesNow();
  }

  struct Save {
    std::vector<save::SaveStep> steps;
    int firstStep = 0;  // counted over the whole journey
    Files before, after;
  };

  // The journey played through, with the steps of each save and the files
  // before and after it.
  std::vector<Save> learn(const Journey& journey) {
    setUp(journey);
    std::vector<Save> saves;
    int counted = 0;
    Files last = filesNow();
    const auto watch = [&](const save::SaveStep& step) {
      if (saves.empty() || saves.back().steps.back().kind == save::SaveStep::Saved) {
        saves.push_back(Save{{}, counted, last, {}});
      }
      saves.back().steps.push_back(step);
      ++counted;
      if (step.kind == save::SaveStep::Saved) saves.back().after = last = filesNow();
      return 0;
    };
    EXPECT_EQ(play(journey, watch), -1) << journey.what;
    return saves;
  }

  // Plays the journey in a child process stopped at step `at`; returns what
  // the next start finds.
  Files stoppedAt(const Journey& journey, int at, Stop stop) {
    setUp(journey);
    const pid_t child = ::fork();
    if (child == 0) {
      int counted = 0;
      const int status = play(journey, [&](const save::SaveStep&) {
        if (counted++ != at) return 0;
        if (stop == Stop::Kill) std::_Exit(9);
        return EIO;
      });
      std::_Exit(status == 1 ? 1 : 0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), stop == Stop::Kill ? 9 : 1) << "the stop did not come where it was meant to";
    return nextStart();
  }

  static std::string outcome(const Files& found, const Save& save) {
    if (found == save.before) return "old";
    if (found == save.after) return "new";
    return "MIXED";
  }

  // Stops the journey's first save that changes a file at each of its steps,
  // prints the table and checks it against `expected` (per step: after a
  // kill, after a failure).
  void checkEveryStep(const Journey& journey, const std::vector<std::pair<std::string, std::string>>& expected) {
    const std::vector<Save> saves = learn(journey);
    const Save* changing = nullptr;
    for (const Save& save : saves) {
      if (save.after != save.before) {
        changing = &save;
        break;
      }
    }
    ASSERT_NE(changing, nullptr) << journey.what << ": no save changed a file";
    ASSERT_EQ(changing->steps.size(), expected.size()) << journey.what;
    std::cout << journey.what << ":\n";
    for (std::size_t i = 0; i < changing->steps.size(); ++i) {
      const int at = changing->firstStep + static_cast<int>(i);
      const std::string killed = outcome(stoppedAt(journey, at, Stop::Kill), *changing);
      const std::string failed = outcome(stoppedAt(journey, at, Stop::Fail), *changing);
      std::cout << "  stopped before \"" << changing->steps[i].text() << "\": killed -> next start finds " << killed
                << ", failed -> " << failed << "\n";
      EXPECT_EQ(killed, expected[i].first) << journey.what << ", killed before " << changing->steps[i].text();
      EXPECT_EQ(failed, expected[i].second) << journey.what << ", failing " << changing->steps[i].text();
    }
  }
};

// Before the record is written, the save has not taken place; once it is
// written (even if not yet flushed when the kill came, the system holds it)
// the next start completes it. A failure before the files are brought up to
// date undoes the save; a failure while they are leaves the record for the
// next start to complete. The two files stand as plain files, so they are
// rewritten in place: no temporary file.
TEST_F(InterruptedSaves, AShopSaleIsWhollyOldOrWhollyNew) {
  checkEveryStep({"weapon shop: sell the club", ScreenId::TownSquare, "wsy", "03-07-2025"},
                 {{"old", "old"},    // write the record
                  {"new", "old"},    // flush the record
                  {"new", "new"},    // bring PLAYER.DAT up to date
                  {"new", "new"},    // bring statz.dat up to date
                  {"new", "new"}});  // saved
}

TEST_F(InterruptedSaves, ABankMoveIsWhollyOldOrWhollyNew) {
  checkEveryStep({"bank: deposit 200", ScreenId::TownSquare, "bd200\r ", "03-07-2025"},
                 {{"old", "old"},
                  {"new", "old"},
                  {"new", "new"},
                  {"new", "new"},
                  {"new", "new"}});
}

// The rollover is one unit from its first read to its last rename: never the
// new date without the reset (a lost day) nor the reset without the date
// (the bank multiplied twice). A read that fails inside it (EIO on opening
// PLAYER.DAT, say) saves nothing, so the next start rolls over once.
TEST_F(InterruptedSaves, TheDayRolloverIsWhollyOldOrWhollyNew) {
  checkEveryStep({"day rollover", ScreenId::Startup, "", "03-06-2025", true},
                 {{"old", "old"},    // read PSAV.DAT
                  {"old", "old"},    // read TIME.DAT
                  {"old", "old"},    // read PLAYER.DAT
                  {"old", "old"},    // read statz.dat
                  {"old", "old"},    // write the record
                  {"new", "old"},    // flush the record
                  {"new", "new"},    // bring TIME.DAT up to date
                  {"new", "new"},    // bring PLAYER.DAT up to date
                  {"new", "new"},    // bring statz.dat up to date
                  {"new", "new"}});  // saved
}

}  // namespace
}  // namespace game::testing
