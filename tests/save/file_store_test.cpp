// GameFiles over a store that is not the folder: every read and save goes
// through the store, and a failure names the step of the file that failed.
#include "save/file_store.h"
#include "support/wanderer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "save/game_files.h"

namespace save {
namespace {

// Files in a map; a named file can be made to fail when it is replaced.
class MapStore final : public FileStore {
 public:
  std::optional<FileContents> read(const std::string& name) override {
    const auto found = files.find(name);
    if (found == files.end()) return std::nullopt;
    return FileContents{found->second, false};
  }
  void replace(const std::vector<FileWrite>& writes) override {
    std::vector<std::string> names;
    for (const FileWrite& write : writes) {
      if (write.name == failing) throw FileSystemFailure("Cannot flush " + write.name + ": No space left on device", write.name);
      names.push_back(write.name);
    }
    for (const FileWrite& write : writes) files[write.name] = write.bytes;
    replaced.push_back(names);
  }
  std::map<std::string, std::string> files;
  std::vector<std::vector<std::string>> replaced;
  std::string failing;
};

TEST(FileStore, GameFilesReadAndSaveOnlyThroughTheStore) {
  MapStore store;
  const GameFiles files(store);
  EXPECT_THROW(files.readSavedFlag(), FileError);
  files.saveCharacter(example::wanderer(), example::wandererStats());
  EXPECT_EQ(store.replaced, (std::vector<std::vector<std::string>>{{kPlayerFile, kStatsFile}}));
  EXPECT_EQ(store.files[kPlayerFile], characterFileBytes(example::wanderer()));
  CharacterRecord character;
  StatsRecord stats;
  files.loadCharacter(character, stats);
  EXPECT_EQ(characterFileBytes(character), store.files[kPlayerFile]);
  EXPECT_EQ(statsFileBytes(stats), store.files[kStatsFile]);
}

TEST(FileStore, AFailedSaveShowsTheStepOfTheFileThatFailed) {
  MapStore store;
  const GameFiles files(store);
  store.failing = kStatsFile;
  try {
    files.saveCharacter(example::wanderer(), example::wandererStats());
    FAIL() << "the save did not fail";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "Cannot flush statz.dat: No space left on device");
    EXPECT_EQ(error.place().offset, 0x0060u);
  }
}

}  // namespace
}  // namespace save
