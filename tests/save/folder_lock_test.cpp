#include "save/folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "save/temp_folder.h"

namespace save {
namespace {

using testing::TempFolder;

TEST(FolderLock, ASecondGameInTheSameFolderIsRefusedUntilTheFirstEnds) {
  TempFolder folder;
  {
    auto first = FolderLock::acquire(folder.path());
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(FolderLock::acquire(folder.path()).has_value());
  }
  EXPECT_TRUE(FolderLock::acquire(folder.path()).has_value());
  // The lock is the folder's own: it puts nothing into the folder.
  EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

// Whatever happens to the files of the folder while a game holds its lock,
// a second game is still refused (a lock on a file could be lost with it).
TEST(FolderLock, HoldsWhateverHappensToTheFilesOfTheFolder) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> happen;
  };
  const Case cases[] = {
      {"every file removed", [](const TempFolder& f) { for (const auto& n : f.names()) std::filesystem::remove_all(f / n); }},
      {"a file of the old lock's name made anew", [](const TempFolder& f) { f.write(".mossglen.lock", ""); }},
      {"the game files replaced", [](const TempFolder& f) { f.write("PLAYER.DAT", "x"); f.write("PSAV.DAT", "0\r\n"); }},
      {"a folder made inside", [](const TempFolder& f) { std::filesystem::create_directory(f / "inside"); }},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.write(".mossglen.lock", "");
    folder.write("PSAV.DAT", "1\r\n");
    auto first = FolderLock::acquire(folder.path());
    ASSERT_TRUE(first.has_value()) << c.what;
    c.happen(folder);
    EXPECT_FALSE(FolderLock::acquire(folder.path()).has_value()) << c.what;
  }
}

TEST(FolderLock, AMissingFolderIsAFailureThatNamesIt) {
  TempFolder folder;
  try {
    FolderLock::acquire(folder / "gone");
    ADD_FAILURE() << "no failure";
  } catch (const std::system_error& error) {
    EXPECT_NE(std::string(error.what()).find("gone"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace save
