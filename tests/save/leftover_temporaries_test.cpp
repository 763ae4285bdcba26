// The temporary files that killed saves left are removed at the start of a
// game, and only those: names of the game's own pattern. A killed save
// leaves its commit record beside them (a save makes it first); a start
// that finds no record does not list the folder at all. A save itself never
// looks at the rest of the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "save/file_store.h"
#include "save/temp_folder.h"

namespace save {
namespace {

using testing::TempFolder;
using Names = std::vector<std::string>;

const Names kLeftovers{
    ".mossglen-temporary-PLAYER.DAT-a1B2c3",
    ".mossglen-temporary-statz.dat-ZZZZZZ",
    ".mossglen-temporary-TIME.DAT-000000",
};
const Names kSomeoneElses{
    ".PLAYER.DAT.a1B2c3",  // the pattern of earlier versions: a user's name too
    ".PLAYER.DAT.backup",
    ".mossglen-temporary-PLAYER.DAT-a1B2c",    // five characters
    ".mossglen-temporary-PLAYER.DAT-a1B2c3d",  // seven
    ".mossglen-temporary-PLAYER.DAT-a1-2c3",   // not only letters and digits
    ".mossglen-temporary-PLAYER.DAT-a1B2c3.bak",
    ".mossglen-temporary-PLAYER.DATxa1B2c3",
    "mossglen-temporary-PLAYER.DAT-a1B2c3",  // no leading dot
    "notes.txt",
};

TEST(LeftoverTemporaries, TheStartOfAGameRemovesOnlyTheGamesOwnPattern) {
  TempFolder folder;
  for (const auto& name : kLeftovers) folder.write(name, "half a save");
  for (const auto& name : kSomeoneElses) folder.write(name, "someone's");
  folder.write(kCommitRecordFile, "a record cut short");

  FolderStore(folder.path()).recover();

  Names expected = kSomeoneElses;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.names(), expected);
  for (const auto& name : kSomeoneElses) EXPECT_EQ(folder.read(name), "someone's") << name;
}

// The saves of the game never leave a temporary without a record; one that
// stands alone is not the game's concern, and finding it would cost every
// start a listing of the folder.
TEST(LeftoverTemporaries, AStartWithoutARecordDoesNotLookForThem) {
  TempFolder folder;
  for (const auto& name : kLeftovers) folder.write(name, "half a save");
  FolderStore(folder.path()).recover();
  Names expected = kLeftovers;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.names(), expected);
}

// Killed at each step of a save that writes temporaries, the folder holds a
// record whenever it holds a temporary.
TEST(LeftoverTemporaries, ATemporaryNeverStandsWithoutARecord) {
  TempFolder folder;
  folder.write("PLAYER.DAT", "old\r\n");
  bool seen = false;
  FolderStore store(folder.path(), [&](const SaveStep& step) {
    if (step.kind != SaveStep::Read) {
      const Names names = folder.names();
      const bool temporary = std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return name.rfind(".mossglen-temporary-", 0) == 0;
      });
      const bool record = folder.has(kCommitRecordFile);
      EXPECT_TRUE(record || !temporary) << step.text();
      seen = seen || temporary;
    }
    return 0;
  });
  store.replace({{"PLAYER.DAT", "new\r\n"}, {"statz.dat", "new\r\n"}});
  EXPECT_TRUE(seen);
}

TEST(LeftoverTemporaries, ASaveLeavesEveryOtherNameAlone) {
  TempFolder folder;
  for (const auto& name : kLeftovers) folder.write(name, "half a save");
  {
    FolderStore store(folder.path());
    store.replace({{"PLAYER.DAT", "new\r\n"}});
  }
  Names expected = kLeftovers;
  expected.push_back("PLAYER.DAT");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.names(), expected);
  EXPECT_EQ(folder.read("PLAYER.DAT"), "new\r\n");
}

TEST(LeftoverTemporaries, AFolderOfTheSameNameIsLeftAlone) {
  TempFolder folder;
  const std::string name = ".mossglen-temporary-statz.dat-q9W8e7";
  std::filesystem::create_directory(folder / name);
  folder.write(name + "/inside", "x");
  folder.write(kCommitRecordFile, "a record cut short");
  FolderStore(folder.path()).recover();
  EXPECT_EQ(folder.names(), (Names{name}));
  EXPECT_EQ(folder.read(name + "/inside"), "x");
}

}  // namespace
}  // namespace save
