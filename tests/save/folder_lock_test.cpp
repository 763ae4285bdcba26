#include "save/folder_lock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "save/temp_folder.h"

namespace save {
namespace {

TEST(FolderLock, ASecondGameInTheSameFolderIsRefusedUntilTheFirstEnds) {
  const testing::TempFolder tempFolder;
  const std::filesystem::path& folder = tempFolder.path();
  {
    auto first = FolderLock::acquire(folder);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(FolderLock::acquire(folder).has_value());
  }
  EXPECT_TRUE(FolderLock::acquire(folder).has_value());
  // The lock changes no save file: only its own file stands in the folder.
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename(), kLockFile);
    ++files;
  }
  EXPECT_EQ(files, 1U);
}

}  // namespace
}  // namespace save
