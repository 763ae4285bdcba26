// A game waiting for a key uses no processor time: read from /proc before
// and after a wait at a menu and at a line entry. The wait is 5 seconds; with
// MOSSGLEN_SLOW_TESTS=1 it is the full minute.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "journey.h"
#include "process_probe.h"

namespace e2e {
namespace {

std::chrono::seconds idleTime() {
  const char* slow = std::getenv("MOSSGLEN_SLOW_TESTS");
  return std::chrono::seconds(slow != nullptr && std::string(slow) == "1" ? 60 : 5);
}

class Idle : public Journey {};

TEST_F(Idle, WaitingForAKeyUsesNoProcessorTime) {
  // Two games side by side, in folders of their own, waiting at the same
  // time: one at the town square, one at the bank's amount entry.
  PlayFolder otherFolder;
  SavedCharacter hero;
  saveGame(hero);
  const std::string savedGame[] = {"PSAV.DAT", "TIME.DAT", "PLAYER.DAT", "statz.dat"};
  for (const std::string& name : savedGame) otherFolder.write(name, folder.read(name));

  TmuxSession atSquare(folder.path(), gameCommand());
  TmuxSession atEntry(otherFolder.path(), gameCommand());
  ASSERT_TRUE(atSquare.started());
  ASSERT_TRUE(atEntry.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(atSquare, hero));
  ASSERT_TRUE(shows(atEntry, "<MORE>"));
  atEntry.type(" ");
  ASSERT_TRUE(shows(atEntry, "Wanderer's Stats"));
  atEntry.type(" ");
  ASSERT_TRUE(shows(atEntry, "Your choice, Wanderer?"));
  atEntry.type("b");
  ASSERT_TRUE(shows(atEntry, "(L)eave the bank"));
  atEntry.type("d");
  ASSERT_TRUE(shows(atEntry, "(1 for all of it, 0 to abort)"));
  ASSERT_NO_FATAL_FAILURE(typeAmount(atEntry, "4", 10));

  const struct {
    const char* where;
    const TmuxSession* session;
  } games[] = {{"the town square", &atSquare}, {"the amount entry", &atEntry}};
  int pids[2];
  long long ticksBefore[2];
  for (int i = 0; i < 2; ++i) {
    pids[i] = games[i].session->programPid(programName());
    ASSERT_GT(pids[i], 0);
    // Let the last drawing settle before the first reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto sample = sampleProcess(pids[i]);
    ASSERT_TRUE(sample);
    ticksBefore[i] = sample->cpuTicks;
  }
  std::this_thread::sleep_for(idleTime());
  for (int i = 0; i < 2; ++i) {
    const auto sample = sampleProcess(pids[i]);
    ASSERT_TRUE(sample) << "the game at " << games[i].where << " ended while it waited";
    const long long used = sample->cpuTicks - ticksBefore[i];
    std::cout << "waiting " << idleTime().count() << " s at " << games[i].where << ": " << used
              << " clock ticks of processor time (" << ticksPerSecond() << " ticks a second), from " << ticksBefore[i]
              << " to " << sample->cpuTicks << "\n";
    // A tick may fall to work begun before the first reading; a game that
    // polled would use hundreds.
    EXPECT_LE(used, 1) << "at " << games[i].where;
    EXPECT_TRUE(sample->state == 'S') << "state " << sample->state << " at " << games[i].where;
  }

  // Both still answer.
  atSquare.type("v");
  EXPECT_TRUE(atSquare.waitForScreen(statsRows(hero))) << atSquare.pane();
  atEntry.press("Enter");
  EXPECT_TRUE(shows(atEntry, "Done!"));
}

}  // namespace
}  // namespace e2e
