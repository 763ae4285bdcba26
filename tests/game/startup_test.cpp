#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/startup.h"
#include "game_fixture.h"
#include "save/file_size_limit.h"
#include "save/line_format.h"

namespace game::testing {
namespace {

using namespace std::string_literals;

// What start-up leads to: the next screen, or the message of the error stop.
using Outcome = std::variant<ScreenId, std::string>;

std::string describe(const Outcome& outcome) {
  if (const auto* message = std::get_if<std::string>(&outcome)) return "error stop: " + *message;
  return "screen " + std::to_string(static_cast<int>(std::get<ScreenId>(outcome)));
}

// The state of one file: its bytes, and the inode and modification time that
// any rewrite (a rename over it) would change.
struct FileState {
  std::string bytes;
  ino_t inode = 0;
  long long modified = 0;
  bool operator==(const FileState&) const = default;
};

class StartupTest : public GameFixture {
 protected:
  Outcome start() {
    try {
      return runOne(ScreenId::Startup);
    } catch (const save::FileError& error) {
      return std::string(error.what());
    }
  }

  FileState stateOf(const std::string& name) const {
    struct stat status {};
    EXPECT_EQ(::stat((folder / name).c_str(), &status), 0) << name;
    return {folder.read(name), status.st_ino, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec};
  }

  std::vector<FileState> stateOfAll() const {
    return {stateOf("PLAYER.DAT"), stateOf("statz.dat"), stateOf("PSAV.DAT"), stateOf("TIME.DAT")};
  }

  // Each game file's bytes, or nothing where it is missing or not a file.
  std::map<std::string, std::optional<std::string>> filesNow() const {
    std::map<std::string, std::optional<std::string>> now;
    for (const char* name : {"PLAYER.DAT", "statz.dat", "PSAV.DAT", "TIME.DAT"}) {
      now[name] = std::filesystem::is_regular_file(folder / name) ? std::optional(folder.read(name)) : std::nullopt;
    }
    return now;
  }

  void removeAll() {
    for (const char* name : {"PLAYER.DAT", "statz.dat", "PSAV.DAT", "TIME.DAT"}) std::filesystem::remove(folder / name);
  }

  std::vector<std::string> folderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Only exactly 1 means a character exists; without one, no other file is
// read (the folder holds PSAV.DAT alone).
TEST_F(StartupTest, TheSavedFlagDecidesBetweenCreationAndTheDateCheck) {
  const std::string past = save::kInputPastEnd;
  struct Case {
    std::optional<std::string> savedFlag;
    Outcome outcome;
  } cases[] = {
      {"0\r\n", ScreenId::WannaPlay},
      {"2\r\n", ScreenId::WannaPlay},
      {"-1\r\n", ScreenId::WannaPlay},
      {".5\r\n", ScreenId::WannaPlay},
      {"1.000001\r\n", ScreenId::WannaPlay},
      {",\r\n", ScreenId::WannaPlay},  // an empty item reads as 0
      {"1\r\n", ScreenId::WeatherScreen},
      {"1.0", ScreenId::WeatherScreen},
      {"1E+00", ScreenId::WeatherScreen},
      {"  1  \r\n", ScreenId::WeatherScreen},
      {"1,\"whatever follows\"\r\n", ScreenId::WeatherScreen},
      {"\"1.0\"\r\n", "Bad number in PSAV.DAT"s},
      {"garbage\r\n", "Bad number in PSAV.DAT"s},
      {"\x7f" "ELF\x02\x01\x01\0\0\0"s, "Bad number in PSAV.DAT"s},
      {"1E+400\r\n", "Number too large in PSAV.DAT"s},
      {"", past},
      {"\r\n", past},
      {std::nullopt, "File not found"s},
  };
  for (const auto& c : cases) {
    removeAll();
    if (c.savedFlag) folder.write("PSAV.DAT", *c.savedFlag);
    // Only a start that checks the date finds the other files.
    if (c.outcome == Outcome(ScreenId::WeatherScreen)) {
      files.saveCharacter(wanderer(), wandererStats());
      folder.write("TIME.DAT", "\"03-07-2025\"\r\n");
    }
    EXPECT_EQ(describe(start()), describe(c.outcome)) << "PSAV.DAT [" << c.savedFlag.value_or("missing") << "]";
  }
}

TEST_F(StartupTest, WithACharacterTimeDatMustExistAndHoldADate) {
  saveCharacter(wanderer(), wandererStats());
  std::filesystem::remove(folder / "TIME.DAT");
  EXPECT_EQ(describe(start()), describe("File not found"s));
  folder.write("TIME.DAT", "");
  EXPECT_EQ(describe(start()), describe(std::string(save::kInputPastEnd)));
  EXPECT_EQ(folder.read("TIME.DAT"), "");
}

TEST_F(StartupTest, SameDateChangesNoFile) {
  save::CharacterRecord c = wanderer();
  c.hitPoints = 0;
  c.monsterFights = 3;
  c.bankGold = 1000;
  save::StatsRecord s = wandererStats();
  s.masterFoughtToday = save::kYes;
  saveCharacter(c, s);
  const auto before = stateOfAll();
  for (int start = 0; start < 2; ++start) {
    EXPECT_EQ(runOne(ScreenId::Startup), ScreenId::WeatherScreen);
    EXPECT_EQ(stateOfAll(), before);
  }
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"PLAYER.DAT", "PSAV.DAT", "TIME.DAT", "statz.dat"}));
}

TEST_F(StartupTest, ANewDateRollsOver) {
  save::CharacterRecord c = wanderer();
  c.bankGold = 1000;
  c.hitPoints = 0;
  c.monsterFights = 20;
  save::StatsRecord s = wandererStats();
  s.masterFoughtToday = save::kYes;
  saveCharacter(c, s);
  clock.setDate("03-08-2025");
  EXPECT_EQ(runOne(ScreenId::Startup), ScreenId::WeatherScreen);
  EXPECT_EQ(folder.read("TIME.DAT"), "\"03-08-2025\"\r\n");
  EXPECT_EQ(folder.read("PLAYER.DAT"), "\"Wanderer\",1,1,15,500,\" Club\",\" Coat\",12,\" Male\",14,14,3,16000,25,10,0\r\n");
  EXPECT_EQ(folder.read("statz.dat"), "15,11,13,9,\" NO!\",\" NO!\",1\r\n0,1,500,500,10,1\r\n");
  EXPECT_EQ(folder.read("PSAV.DAT"), "1\r\n");

  // A second start on the new date changes nothing more.
  const auto after = stateOfAll();
  EXPECT_EQ(runOne(ScreenId::Startup), ScreenId::WeatherScreen);
  EXPECT_EQ(stateOfAll(), after);
}

// Each case: the character before a new day, and what the day makes of it.
// Nothing but the fights, the hit points, the bank and the master's flag
// changes, in the files and in memory.
TEST_F(StartupTest, TheRolloverResets) {
  using C = save::CharacterRecord;
  using S = save::StatsRecord;
  struct Case {
    const char* what;
    std::function<void(C&, S&)> before;
    std::function<void(C&, S&)> after;
  } cases[] = {
      {"bank 1000", [](C& c, S&) { c.bankGold = 1000; }, [](C& c, S&) { c.bankGold = 16000; }},
      {"bank 0", [](C& c, S&) { c.bankGold = 0; }, [](C& c, S&) { c.bankGold = 0; }},
      {"bank -3", [](C& c, S&) { c.bankGold = -3; }, [](C& c, S&) { c.bankGold = -48; }},
      {"bank .5", [](C& c, S&) { c.bankGold = 0.5; }, [](C& c, S&) { c.bankGold = 8; }},
      {"bank 500 times 16 ten times", [](C& c, S&) { c.bankGold = 549755813888000.0; },
       [](C& c, S&) { c.bankGold = 8796093022208000.0; }},
      {"bank 1.7E+308", [](C& c, S&) { c.bankGold = 1.7e308; }, [](C& c, S&) { c.bankGold = save::kLargestNumber; }},
      {"bank -1.7E+308", [](C& c, S&) { c.bankGold = -1.7e308; },
       [](C& c, S&) { c.bankGold = -save::kLargestNumber; }},
      // Finite times 16, but beyond what the file form can hold.
      {"bank a sixteenth of the largest double", [](C& c, S&) { c.bankGold = std::numeric_limits<double>::max() / 16; },
       [](C& c, S&) { c.bankGold = save::kLargestNumber; }},
      {"0 hit points", [](C& c, S&) { c.hitPoints = 0; }, [](C& c, S&) { c.hitPoints = 14; }},
      {"hit points above the maximum", [](C& c, S&) { c.hitPoints = 30; }, [](C& c, S&) { c.hitPoints = 14; }},
      {"20 fights", [](C& c, S&) { c.monsterFights = 20; }, [](C& c, S&) { c.monsterFights = 15; }},
      {"0 fights", [](C& c, S&) { c.monsterFights = 0; }, [](C& c, S&) { c.monsterFights = 15; }},
      {"the master fought", [](C&, S& s) { s.masterFoughtToday = save::kYes; },
       [](C&, S& s) { s.masterFoughtToday = save::kNo; }},
      {"the spare flag stays", [](C&, S& s) { s.spareFlag = save::kYes; }, [](C&, S& s) { s.spareFlag = save::kYes; }},
      {"gold, gems and experience stay",
       [](C& c, S&) {
         c.gold = 77;
         c.gems = 5;
         c.experience = 1234;
       },
       [](C& c, S&) {
         c.gold = 77;
         c.gems = 5;
         c.experience = 1234;
       }},
  };
  for (const auto& c : cases) {
    save::CharacterRecord character = wanderer();
    save::StatsRecord stats = wandererStats();
    c.before(character, stats);
    saveCharacter(character, stats);
    folder.write("TIME.DAT", "\"03-06-2025\"\r\n");
    ASSERT_EQ(runOne(ScreenId::Startup), ScreenId::WeatherScreen) << c.what;

    save::CharacterRecord expected = wanderer();
    save::StatsRecord expectedStats = wandererStats();
    c.after(expected, expectedStats);
    EXPECT_EQ(game.character, expected) << c.what;
    EXPECT_EQ(game.stats, expectedStats) << c.what;
    EXPECT_EQ(files.readCharacter(), expected) << c.what;
    EXPECT_EQ(files.readStats(), expectedStats) << c.what;
    EXPECT_EQ(folder.read("TIME.DAT"), "\"03-07-2025\"\r\n") << c.what;
  }
}

TEST_F(StartupTest, ABankTooLargeIsWrittenInAFormThatReadsBack) {
  save::CharacterRecord c = wanderer();
  c.bankGold = 1.7e308;
  saveCharacter(c, wandererStats());
  folder.write("TIME.DAT", "\"03-06-2025\"\r\n");
  ASSERT_EQ(runOne(ScreenId::Startup), ScreenId::WeatherScreen);
  EXPECT_EQ(folder.read("PLAYER.DAT"),
            "\"Wanderer\",1,1,15,500,\" Club\",\" Coat\",12,\" Male\",14,14,3,1.79769313486231D+308,25,10,0\r\n");
  // Another day keeps it there, and the file still reads.
  clock.setDate("03-08-2025");
  ASSERT_EQ(runOne(ScreenId::Startup), ScreenId::WeatherScreen);
  EXPECT_EQ(files.readCharacter().bankGold, save::kLargestNumber);
}

// Any text in TIME.DAT other than today's date is a new day; the date is
// compared as the text read, exactly.
TEST_F(StartupTest, AnyOtherDateTextRollsOver) {
  struct Case {
    std::string timeFile;
    bool rollsOver;
  } cases[] = {
      {"\"03-08-2025\"\r\n", true},  // later: the clock set back
      {"\"03-06-2025\"\r\n", true},
      {"\"03-07-2024\"\r\n", true},
      {"\"3-7-2025\"\r\n", true},
      {"\"03-07-2025 \"\r\n", true},
      {"\" 03-07-2025\"\r\n", true},
      {"\"03/07/2025\"\r\n", true},
      {"\"\"\r\n", true},
      {"garbage\r\n", true},
      {"5\r\n", true},
      {"\0\0\0\0"s, true},
      {"\"03-07-2025\"\r\n", false},
      {"03-07-2025\r\n", false},  // unquoted, taken as it stands
      {"\"03-07-2025\r\n", false},  // no closing quote: the text ends at the line end
      {"\"03-07-2025\"junk\r\n", false},
      {"\"03-07-2025\",\"03-08-2025\"\r\n", false},
  };
  for (const auto& c : cases) {
    save::CharacterRecord character = wanderer();
    character.bankGold = 1000;
    saveCharacter(character, wandererStats());
    folder.write("TIME.DAT", c.timeFile);
    ASSERT_EQ(runOne(ScreenId::Startup), ScreenId::WeatherScreen) << c.timeFile;
    EXPECT_EQ(files.readCharacter().bankGold, c.rollsOver ? 16000 : 1000) << c.timeFile;
    EXPECT_EQ(folder.read("TIME.DAT"), c.rollsOver ? "\"03-07-2025\"\r\n" : c.timeFile) << c.timeFile;
  }
}

// A failure anywhere inside the rollover (a file missing, damaged or not a
// file) changes no file: the day is neither lost nor half-done. Once the
// file is mended, the next start performs the whole rollover, once.
TEST_F(StartupTest, AFailureInsideTheRolloverChangesNoFileAndTheNextStartRollsOverOnce) {
  struct Case {
    const char* what;
    const char* file;
    std::function<void()> damage;
    std::string message;
  } cases[] = {
      {"no PLAYER.DAT", "PLAYER.DAT", [&] { std::filesystem::remove(folder / "PLAYER.DAT"); }, "File not found"},
      {"no statz.dat", "statz.dat", [&] { std::filesystem::remove(folder / "statz.dat"); }, "File not found"},
      {"a bad number in statz.dat", "statz.dat", [&] { folder.write("statz.dat", "15,11,x\r\n"); },
       "Bad number in statz.dat"},
      {"a short PLAYER.DAT", "PLAYER.DAT", [&] { folder.write("PLAYER.DAT", "\"Wanderer\",1\r\n"); },
       "Input past end of file"},
      {"a folder for statz.dat", "statz.dat",
       [&] {
         std::filesystem::remove(folder / "statz.dat");
         std::filesystem::create_directory(folder / "statz.dat");
       },
       "Cannot read statz.dat: Is a directory"},
  };
  save::CharacterRecord c = wanderer();
  c.bankGold = 1000;
  c.hitPoints = 0;
  c.monsterFights = 3;
  save::StatsRecord s = wandererStats();
  s.masterFoughtToday = save::kYes;
  for (const auto& one : cases) {
    std::filesystem::remove_all(folder / one.file);
    saveCharacter(c, s);
    folder.write("TIME.DAT", "\"03-06-2025\"\r\n");
    const std::string mended = folder.read(one.file);
    one.damage();
    const std::map<std::string, std::optional<std::string>> before = filesNow();

    EXPECT_EQ(describe(start()), describe(one.message)) << one.what;
    EXPECT_EQ(filesNow(), before) << one.what;

    std::filesystem::remove_all(folder / one.file);
    folder.write(one.file, mended);
    EXPECT_EQ(describe(start()), describe(ScreenId::WeatherScreen)) << one.what;
    EXPECT_EQ(folder.read("TIME.DAT"), "\"03-07-2025\"\r\n") << one.what;
    const save::CharacterRecord after = files.readCharacter();
    EXPECT_EQ(after.bankGold, 16000) << one.what;
    EXPECT_EQ(after.hitPoints, after.maxHitPoints) << one.what;
    EXPECT_EQ(after.monsterFights, 15) << one.what;
    EXPECT_EQ(files.readStats().masterFoughtToday, save::kNo) << one.what;
    // The same date again: no second rollover.
    EXPECT_EQ(describe(start()), describe(ScreenId::WeatherScreen)) << one.what;
    EXPECT_EQ(files.readCharacter().bankGold, 16000) << one.what;
  }
}

// A file failure ends the screen loop in the error stop, its first line
// naming the failure and the step that failed.
TEST_F(StartupTest, AFileFailureEndsInTheErrorStop) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::string line;
  } cases[] = {
      {"no PSAV.DAT", [] {}, "File not found in module MAIN     at address 1B3C:0030"},
      {"an empty TIME.DAT",
       [&] {
         saveCharacter(wanderer(), wandererStats());
         folder.write("TIME.DAT", "");
       },
       "Input past end of file in module MAIN     at address 1B3C:0040"},
      {"no statz.dat at the rollover",
       [&] {
         saveCharacter(wanderer(), wandererStats());
         folder.write("TIME.DAT", "\"03-06-2025\"\r\n");
         std::filesystem::remove(folder / "statz.dat");
       },
       "File not found in module MAIN     at address 1B3C:0020"},
      {"a bad number in PLAYER.DAT",
       [&] {
         saveCharacter(wanderer(), wandererStats());
         folder.write("TIME.DAT", "\"03-06-2025\"\r\n");
         folder.write("PLAYER.DAT", "\"Wanderer\",one,1,15,500,\" Club\",\" Coat\",12,\" Male\",14,14,3,0,25,10,0\r\n");
       },
       "Bad number in PLAYER.DAT in module MAIN     at address 1B3C:0010"},
      {"a folder for PLAYER.DAT",
       [&] {
         saveCharacter(wanderer(), wandererStats());
         folder.write("TIME.DAT", "\"03-06-2025\"\r\n");
         std::filesystem::remove(folder / "PLAYER.DAT");
         std::filesystem::create_directory(folder / "PLAYER.DAT");
       },
       "Cannot read PLAYER.DAT: Is a directory in module MAIN     at address 1B3C:0010"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(folder / "PLAYER.DAT");
    removeAll();
    c.setUp();
    console.clearScreen();
    EXPECT_EQ(run(), 1) << c.what;
    EXPECT_EQ(screenText(), "\n" + c.line) << c.what;
  }
}

// A write the system refuses (here a file size limit, which stops root as a
// full disk would) ends in the error stop; the old TIME.DAT stays whole and
// no temporary file is left.
TEST_F(StartupTest, AWriteThatFailsEndsInTheErrorStopAndKeepsTheOldFile) {
  saveCharacter(wanderer(), wandererStats());
  folder.write("TIME.DAT", "\"03-06-2025\"\r\n");
  const auto before = stateOfAll();
  {
    const save::testing::FileSizeLimit limit(5);
    EXPECT_EQ(run(), 1);
  }
  EXPECT_EQ(row(2), "Cannot write TIME.DAT: File too large in module MAIN     at address 1B3C:0080");
  EXPECT_EQ(stateOfAll(), before);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"PLAYER.DAT", "PSAV.DAT", "TIME.DAT", "statz.dat"}));
}

TEST_F(StartupTest, OnATerminalTheErrorStopWaitsForAKey) {
  device.setInteractive(true);
  device.pressDuringPause("a");  // typed while the message appears: dropped
  device.type("x");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(screenText(), "\nFile not found in module MAIN     at address 1B3C:0030\n\nHit any key to return to system");
  EXPECT_EQ(device.keysLeft(), 0U);
}

// The pair shipped for a new game folder: no character yet, and a date that
// makes the first start after creation a new day.
TEST_F(StartupTest, TheShippedPairStartsANewGame) {
  const std::filesystem::path data = std::filesystem::path(MOSSGLEN_SOURCE_DIR) / "data";
  std::filesystem::copy_file(data / "PSAV.DAT", folder / "PSAV.DAT");
  std::filesystem::copy_file(data / "TIME.DAT", folder / "TIME.DAT");
  EXPECT_EQ(folder.read("PSAV.DAT"), "0\r\n");
  EXPECT_EQ(runOne(ScreenId::Startup), ScreenId::WannaPlay);

  // What creation leaves: the character and PSAV.DAT 1; TIME.DAT as shipped.
  files.saveCharacter(wanderer(), wandererStats());
  files.writeSavedFlag();
  const std::string shippedDate = files.readLastPlayDate();
  EXPECT_NE(shippedDate, clock.dateText());
  EXPECT_EQ(shippedDate.size(), 10U);
  EXPECT_EQ(runOne(ScreenId::Startup), ScreenId::WeatherScreen);
  EXPECT_EQ(folder.read("TIME.DAT"), "\"03-07-2025\"\r\n");
}

}  // namespace
}  // namespace game::testing
