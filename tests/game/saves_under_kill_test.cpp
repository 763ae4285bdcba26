// Saves under kill: a child process plays the real screens (the weapon shop
// and the bank, which save on every arrival, after each sale and purchase)
// with scripted keys, and is killed with SIGKILL at a random moment. After
// each kill PLAYER.DAT and statz.dat must each read back whole, holding a
// content that the same script writes at some point, and temporary files
// must not pile up in the folder.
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

#include "console/console.h"
#include "console/scripted_device.h"
#include "game/dispatcher.h"
#include "game/game.h"
#include "game_fixture.h"
#include "save/game_files.h"

namespace game::testing {
namespace {

constexpr int kKillsWanted = 1000;
constexpr int kMostAttempts = 4000;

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

// Plays `keys` from the town square with the records loaded from `folder`.
// Returns -1 when the keys ran out, else the exit status the game ended with
// (1 after the error stop).
int play(const std::filesystem::path& folder, const std::string& keys, std::function<void()> onWait) {
  console::FakeClock clock{12 * 360000, "03-07-2025"};
  console::ScriptedDevice scripted{&clock};
  scripted.type(keys);
  WatchedDevice device(scripted, std::move(onWait));
  console::Console console{device, clock};
  save::GameFiles files(folder);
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

// What a folder holds besides the four game files: temporary files of the
// saves, counted by the file they were to replace, and anything else.
struct Leftovers {
  std::map<std::string, int> temporariesOf;
  std::set<std::string> temporaryNames;
  std::vector<std::string> strangers;
  int temporaries() const {
    int total = 0;
    for (const auto& [name, count] : temporariesOf) total += count;
    return total;
  }
};

Leftovers leftoversIn(const std::filesystem::path& folder) {
  static const std::regex kTemporary(R"(\.(PLAYER\.DAT|statz\.dat|PSAV\.DAT|TIME\.DAT)\.[A-Za-z0-9]{6})");
  static const std::set<std::string> kGameFiles{"PLAYER.DAT", "statz.dat", "PSAV.DAT", "TIME.DAT"};
  Leftovers found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    std::smatch match;
    if (std::regex_match(name, match, kTemporary)) {
      ++found.temporariesOf[match[1].str()];
      found.temporaryNames.insert(name);
    } else if (kGameFiles.count(name) == 0) {
      found.strangers.push_back(name);
    }
  }
  return found;
}

class SavesUnderKill : public GameFixture {
 protected:
  // The contents PLAYER.DAT and statz.dat take while the script is played
  // to its end without a kill.
  void learnContents(const std::string& keys) {
    const std::filesystem::path reference = folder / "reference";
    std::filesystem::create_directory(reference);
    save::GameFiles(reference).saveCharacter(startingCharacter(), wandererStats());
    auto note = [&] {
      characterContents.insert(readBytes(reference / save::kPlayerFile));
      statsContents.insert(readBytes(reference / save::kStatsFile));
    };
    note();
    ASSERT_EQ(play(reference, keys, note), -1) << "the game ended before its keys";
    std::filesystem::remove_all(reference);
  }

  std::set<std::string> characterContents;
  std::set<std::string> statsContents;
};

TEST_F(SavesUnderKill, EachFileIsWhollyOldOrWhollyNewAndTemporariesDoNotPileUp) {
  const std::string keys = scriptOfRounds(20);
  ASSERT_NO_FATAL_FAILURE(learnContents(keys));
  // The script really changes both files, or the checks below prove nothing.
  ASSERT_GE(characterContents.size(), 6U);
  ASSERT_GE(statsContents.size(), 2U);

  const std::filesystem::path gameFolder = folder / "game";
  std::filesystem::create_directory(gameFolder);
  const std::string startCharacter = save::characterFileBytes(startingCharacter());
  const std::string startStats = save::statsFileBytes(wandererStats());
  ASSERT_EQ(characterContents.count(startCharacter), 1U);
  ASSERT_EQ(statsContents.count(startStats), 1U);
  std::cout << "the script writes " << characterContents.size() << " contents of PLAYER.DAT and "
            << statsContents.size() << " of statz.dat\n";
  std::cout << "game folder " << gameFolder << " on " << fileSystemOf(gameFolder) << "\n";

  std::random_device seed;
  const unsigned seedValue = seed();
  std::cout << "kill timing seed " << seedValue << "\n";
  std::mt19937 random(seedValue);
  std::uniform_int_distribution<int> waitsBeforeKill(0, 30);
  std::uniform_int_distribution<int> microsecondsBeforeKill(0, 3000);
  std::bernoulli_distribution countWaits(0.5);

  int kills = 0;
  int attempts = 0;
  int mostTemporaries = 0;
  int killsInsideASave = 0;  // the kill left a temporary file of its own
  std::map<int, int> killsAfterWaits;
  for (; kills < kKillsWanted && attempts < kMostAttempts; ++attempts) {
    // Each child starts from the first content; temporaries that earlier
    // kills left stay in the folder.
    writeBytes(gameFolder / save::kPlayerFile, startCharacter);
    writeBytes(gameFolder / save::kStatsFile, startStats);

    const std::set<std::string> temporariesBefore = leftoversIn(gameFolder).temporaryNames;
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

    const std::string characterBytes = readBytes(gameFolder / save::kPlayerFile);
    const std::string statsBytes = readBytes(gameFolder / save::kStatsFile);
    ASSERT_NO_THROW(save::parseCharacter(characterBytes)) << "kill " << kills << ":\n" << characterBytes;
    ASSERT_NO_THROW(save::parseStats(statsBytes)) << "kill " << kills << ":\n" << statsBytes;
    ASSERT_EQ(characterContents.count(characterBytes), 1U) << "kill " << kills << " left PLAYER.DAT:\n"
                                                           << characterBytes;
    ASSERT_EQ(statsContents.count(statsBytes), 1U) << "kill " << kills << " left statz.dat:\n" << statsBytes;

    // A kill leaves at most the temporary file of the save it stopped; the
    // next save of that file removes it, so each file has at most one.
    const Leftovers left = leftoversIn(gameFolder);
    ASSERT_TRUE(left.strangers.empty()) << "kill " << kills << " left " << left.strangers.front();
    for (const auto& [name, count] : left.temporariesOf) {
      ASSERT_LE(count, 1) << "kill " << kills << ": temporaries of " << name << " pile up";
    }
    mostTemporaries = std::max(mostTemporaries, left.temporaries());
    for (const std::string& name : left.temporaryNames) {
      if (temporariesBefore.count(name) == 0) {
        ++killsInsideASave;
        break;
      }
    }
  }
  std::cout << "kills " << kills << " in " << attempts << " starts, " << killsInsideASave
            << " of them inside a save; most temporaries at once " << mostTemporaries << "\n";
  std::cout << "kills by key waits seen before the delay:";
  for (const auto& [seen, count] : killsAfterWaits) std::cout << " " << seen << ":" << count;
  std::cout << "\n";
  EXPECT_EQ(kills, kKillsWanted);
  // The kills did not all come before the first save, and some stopped a
  // save half done.
  EXPECT_GT(killsAfterWaits.size(), 10U);
  EXPECT_GT(killsInsideASave, 0);

  // A whole round played in the same folder saves each file again, which
  // clears what the kills left.
  writeBytes(gameFolder / save::kPlayerFile, startCharacter);
  writeBytes(gameFolder / save::kStatsFile, startStats);
  EXPECT_EQ(play(gameFolder, roundOfKeys(), [] {}), -1);
  const Leftovers left = leftoversIn(gameFolder);
  EXPECT_EQ(left.temporaries(), 0);
  EXPECT_TRUE(left.strangers.empty());
}

}  // namespace
}  // namespace game::testing
