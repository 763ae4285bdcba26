// Saves under kill: a child process plays the real screens (the weapon shop
// and the bank, which save on every arrival, after each sale and purchase)
// with scripted keys, and is killed with SIGKILL at a random moment. After
// each kill the next start (the folder store's recovery) must find
// PLAYER.DAT and statz.dat as a pair that one save of the same script wrote,
// both read back whole, and no temporary file left in the folder. Once in an
// empty folder, once in a folder that holds 10,000 other files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "console/model/console.h"
#include "console/model/scripted_device.h"
#include "game/dispatcher.h"
#include "game/game.h"
#include "game_fixture.h"
#include "save/game_files.h"

namespace game::testing {
namespace {


// One round from the town square: sell the club and buy it back in the
// weapon shop, then in the bank withdraw what that cost, deposit 2 and
// withdraw 2. The shop front and the bank save on every arrival, the sale
// and the purchase save too, so both files change many times per round.
std::string roundOfKeys() {
  return std::string("w") + "sy" + "bay" + "l" +  // weapon shop: sell, buy row A, leave
         "b" + "w250\r " + "d2\r " + "w2\r " + "l";  // bank: withdraw 250, deposit 2, withdraw 2, leave
}

std::string scriptOfRounds(int rounds) {
  std::string keys;
  for (int i = 0; i < rounds; ++i) keys += roundOfKeys();
  return keys;
}

save::CharacterRecord startingCharacter() {
  save::CharacterRecord c = wanderer();
  c.bankGold = 1000000;
  return c;
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Passes everything to the scripted device and calls `onWait` before each
// key read, that is after every save that comes before it.
class WatchedDevice final : public console::Device {
 public:
  WatchedDevice(console::ScriptedDevice& inner, std::function<void()> onWait)
      : inner_(inner), onWait_(std::move(onWait)) {}
  void mirror(const console::Screen& screen, console::CursorState cursor) override { inner_.mirror(screen, cursor); }
  std::optional<console::KeyText> readKey(std::optional<std::chrono::milliseconds> timeout) override {
    onWait_();
    return inner_.readKey(timeout);
  }
  void bell() override { inner_.bell(); }
  bool interactive() const override { return false; }

 private:
  console::ScriptedDevice& inner_;
  std::function<void()> onWait_;
};

// Plays `keys` from the town square with the records loaded from `folder`,
// after the start-up recovery. Returns -1 when the keys ran out, else the
// exit status the game ended with (1 after the error stop). `onSaved` runs
// after each save.
int play(const std::filesystem::path& folder, const std::string& keys, std::function<void()> onWait,
         const std::function<void()>& onSaved = {}) {
  console::FakeClock clock{12 * 360000, "03-07-2025"};
  console::ScriptedDevice scripted{&clock};
  scripted.type(keys);
  WatchedDevice device(scripted, std::move(onWait));
  console::Console console{device, clock};
  save::FolderStore store(folder, [&](const save::SaveStep& step) {
    if (step.kind == save::SaveStep::Saved && onSaved) onSaved();
    return 0;
  });
  store.recover();
  save::GameFiles files(store);
  Game game{console, files};
  files.loadCharacter(game.character, game.stats);
  try {
    return runScreens(game, ScreenId::TownSquare);
  } catch (const console::InputClosed&) {
    return -1;
  }
}

// The name of the file system the folder is on, for the test's output.
std::string fileSystemOf(const std::filesystem::path& folder) {
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return "unknown";
  static const std::map<unsigned long, std::string> kNames{
      {0xEF53UL, "ext2/3/4"}, {0x01021994UL, "tmpfs"},   {0x58465342UL, "xfs"},
      {0x9123683EUL, "btrfs"}, {0x794C7630UL, "overlay"}, {0x6969UL, "nfs"},
  };
  const auto found = kNames.find(static_cast<unsigned long>(info.f_type));
  if (found != kNames.end()) return found->second;
  std::ostringstream hex;
  hex << "type 0x" << std::hex << info.f_type;
  return hex.str();
}

// The name of each of the unrelated files a folder may hold.
std::string strangerName(int i) { return "notes-" + std::to_string(i) + ".txt"; }

// What a folder holds besides the four game files and the unrelated files
// put there: temporary files of the saves, the commit record, and anything
// else.
struct Leftovers {
  int temporaries = 0;
  bool record = false;
  int strangersSeen = 0;
  std::vector<std::string> unknown;
};

Leftovers leftoversIn(const std::filesystem::path& folder) {
  static const std::regex kTemporary(R"(\.mossglen-temporary-(PLAYER\.DAT|statz\.dat|PSAV\.DAT|TIME\.DAT)-[A-Za-z0-9]{6})");
  static const std::regex kStranger(R"(notes-[0-9]+\.txt)");
  static const std::set<std::string> kGameFiles{"PLAYER.DAT", "statz.dat", "PSAV.DAT", "TIME.DAT"};
  Leftovers found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, kTemporary)) {
      ++found.temporaries;
    } else if (name == save::kCommitRecordFile) {
      found.record = true;
    } else if (std::regex_match(name, kStranger)) {
      ++found.strangersSeen;
    } else if (kGameFiles.count(name) == 0) {
      found.unknown.push_back(name);
    }
  }
  return found;
}

using Pair = std::pair<std::string, std::string>;

class SavesUnderKill : public GameFixture {
 protected:
  // The pairs PLAYER.DAT and statz.dat hold after each save while the
  // script is played to its end without a kill.
  void learnContents(const std::string& keys) {
    const std::filesystem::path reference = folder / "reference";
    std::filesystem::create_directory(reference);
    writeBytes(reference / save::kPlayerFile, save::characterFileBytes(startingCharacter()));
    writeBytes(reference / save::kStatsFile, save::statsFileBytes(wandererStats()));
    auto note = [&] { pairs.insert({readBytes(reference / save::kPlayerFile), readBytes(reference / save::kStatsFile)}); };
    note();
    ASSERT_EQ(play(reference, keys, [] {}, note), -1) << "the game ended before its keys";
    std::filesystem::remove_all(reference);
    for (const auto& [character, stats] : pairs) {
      characterContents.insert(character);
      statsContents.insert(stats);
    }
  }

  void killsDuringSaves(int killsWanted, int strangers);

  std::set<Pair> pairs;
  std::set<std::string> characterContents;
  std::set<std::string> statsContents;
};

void SavesUnderKill::killsDuringSaves(int killsWanted, int strangers) {
  const int mostAttempts = 4 * killsWanted;
  const std::string keys = scriptOfRounds(20);
  ASSERT_NO_FATAL_FAILURE(learnContents(keys));
  // The script really changes both files, or the checks below prove nothing.
  ASSERT_GE(characterContents.size(), 6U);
  ASSERT_GE(statsContents.size(), 2U);

  const std::filesystem::path gameFolder = folder / "game";
  std::filesystem::create_directory(gameFolder);
  for (int i = 0; i < strangers; ++i) writeBytes(gameFolder / strangerName(i), "someone's\n");
  const std::string startCharacter = save::characterFileBytes(startingCharacter());
  const std::string startStats = save::statsFileBytes(wandererStats());
  ASSERT_EQ(pairs.count({startCharacter, startStats}), 1U);
  std::cout << "the script saves " << pairs.size() << " pairs: " << characterContents.size()
            << " contents of PLAYER.DAT and " << statsContents.size() << " of statz.dat\n";
  std::cout << "game folder " << gameFolder << " on " << fileSystemOf(gameFolder) << ", with " << strangers
            << " other files\n";

  std::random_device seed;
  const unsigned seedValue = seed();
  std::cout << "kill timing seed " << seedValue << "\n";
  std::mt19937 random(seedValue);
  std::uniform_int_distribution<int> waitsBeforeKill(0, 30);
  std::uniform_int_distribution<int> microsecondsBeforeKill(0, 3000);
  std::bernoulli_distribution countWaits(0.5);

  int kills = 0;
  int attempts = 0;
  int killsInsideASave = 0;  // the kill left a temporary file
  int mixedBeforeRecovery = 0;  // the files alone, before the next start, did not match
  std::map<int, int> killsAfterWaits;
  for (; kills < killsWanted && attempts < mostAttempts; ++attempts) {
    // Each child starts from the first content.
    writeBytes(gameFolder / save::kPlayerFile, startCharacter);
    writeBytes(gameFolder / save::kStatsFile, startStats);

    int waits[2];
    ASSERT_EQ(::pipe(waits), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(waits[0]);
      int status = 0;
      try {
        const int ended = play(gameFolder, keys, [&] {
          const char wait = 'w';
          if (::write(waits[1], &wait, 1) != 1) std::_Exit(4);
        });
        if (ended != -1) status = 5;
      } catch (...) {
        status = 3;
      }
      std::_Exit(status);
    }
    ::close(waits[1]);

    // Half the kills come a random number of key waits (and so of saves)
    // into the script, the other half a random time after the start; both
    // add a random delay of up to 3 ms.
    const int waitsWanted = countWaits(random) ? waitsBeforeKill(random) : 0;
    int waitsSeen = 0;
    char wait = 0;
    while (waitsSeen < waitsWanted && ::read(waits[0], &wait, 1) == 1) ++waitsSeen;
    std::this_thread::sleep_for(std::chrono::microseconds(microsecondsBeforeKill(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(waits[0]);
    if (WIFEXITED(status)) {
      // The script ran out before the kill: no kill to check, but the
      // child must not have failed.
      ASSERT_EQ(WEXITSTATUS(status), 0) << "the game stopped on its own (3: an exception, 5: the error stop)";
      continue;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ++kills;
    ++killsAfterWaits[waitsSeen];

    // A save rewrites plain files in place: a kill inside one shows as files
    // the next start changes (a save whose record was flushed, completed);
    // a save that renames leaves its temporary file.
    const Leftovers killed = leftoversIn(gameFolder);
    const Pair unrecovered{readBytes(gameFolder / save::kPlayerFile), readBytes(gameFolder / save::kStatsFile)};
    if (pairs.count(unrecovered) == 0) ++mixedBeforeRecovery;

    // The next start.
    save::FolderStore(gameFolder).recover();
    const Pair found{readBytes(gameFolder / save::kPlayerFile), readBytes(gameFolder / save::kStatsFile)};
    if (killed.temporaries > 0 || found != unrecovered) ++killsInsideASave;
    ASSERT_NO_THROW(save::parseCharacter(found.first)) << "kill " << kills << ":\n" << found.first;
    ASSERT_NO_THROW(save::parseStats(found.second)) << "kill " << kills << ":\n" << found.second;
    ASSERT_EQ(pairs.count(found), 1U) << "kill " << kills << " left a pair no save wrote:\n"
                                      << found.first << found.second;
    const Leftovers left = leftoversIn(gameFolder);
    ASSERT_EQ(left.temporaries, 0) << "kill " << kills;
    ASSERT_FALSE(left.record) << "kill " << kills;
    ASSERT_TRUE(left.unknown.empty()) << "kill " << kills << " left " << left.unknown.front();
    ASSERT_EQ(left.strangersSeen, strangers) << "kill " << kills;
  }
  std::cout << "kills " << kills << " in " << attempts << " starts, " << killsInsideASave
            << " of them inside a save (a temporary file left, or files the next start completed), " << mixedBeforeRecovery
            << " left the files alone as a pair no save wrote, which the next start completed\n";
  std::cout << "kills by key waits seen before the delay:";
  for (const auto& [seen, count] : killsAfterWaits) std::cout << " " << seen << ":" << count;
  std::cout << "\n";
  EXPECT_EQ(kills, killsWanted);
  // The kills did not all come before the first save, and some stopped a
  // save half done.
  EXPECT_GT(killsAfterWaits.size(), 10U);
  EXPECT_GT(killsInsideASave, 0);
  for (int i = 0; i < strangers; ++i) {
    ASSERT_EQ(readBytes(gameFolder / strangerName(i)), "someone's\n") << strangerName(i);
  }
}

TEST_F(SavesUnderKill, ThePairIsWhollyOldOrWhollyNewAfterTheNextStart) { killsDuringSaves(1000, 0); }

TEST_F(SavesUnderKill, AFolderOf10000OtherFilesChangesNothing) { killsDuringSaves(200, 10000); }

}  // namespace
}  // namespace game::testing
