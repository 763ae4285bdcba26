// A save removes the temporary files that killed saves of the same file left,
// and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "save/file_io.h"
#include "save/temp_folder.h"

namespace save {
namespace {

using testing::TempFolder;
using Names = std::vector<std::string>;

TEST(LeftoverTemporaries, ASaveRemovesOnlyTheTemporariesOfItsOwnFile) {
  TempFolder folder;
  const Names leftovers{".PLAYER.DAT.a1B2c3", ".PLAYER.DAT.ZZZZZZ", ".PLAYER.DAT.000000"};
  const Names kept{
      ".PLAYER.DAT.a1B2c",    // five characters
      ".PLAYER.DAT.a1B2c3d",  // seven
      ".PLAYER.DAT.a1-2c3",   // not only letters and digits
      ".PLAYER.DAT.a1B2c3.bak",
      "PLAYER.DAT.a1B2c3",    // no leading dot
      ".player.dat.a1B2c3",   // another name
      ".statz.dat.a1B2c3",    // another game file's temporary
      ".PLAYER.DATxa1B2c3",
      "notes.txt",
  };
  for (const auto& name : leftovers) folder.write(name, "half a save");
  for (const auto& name : kept) folder.write(name, "someone's");

  replaceFile(folder / "PLAYER.DAT", "new\r\n");

  Names expected = kept;
  expected.push_back("PLAYER.DAT");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder.names(), expected);
  EXPECT_EQ(folder.read("PLAYER.DAT"), "new\r\n");
  for (const auto& name : kept) EXPECT_EQ(folder.read(name), "someone's") << name;
}

TEST(LeftoverTemporaries, AFolderOfTheSameNameIsLeftAlone) {
  TempFolder folder;
  std::filesystem::create_directory(folder / ".statz.dat.q9W8e7");
  folder.write(".statz.dat.q9W8e7/inside", "x");
  replaceFile(folder / "statz.dat", "1\r\n");
  EXPECT_EQ(folder.names(), (Names{".statz.dat.q9W8e7", "statz.dat"}));
  EXPECT_EQ(folder.read(".statz.dat.q9W8e7/inside"), "x");
}

}  // namespace
}  // namespace save
