// The memory store: the game files kept in a map, as a replay keeps them.
#include "save/memory_store.h"

#include <gtest/gtest.h>

#include "save/game_files.h"
#include "support/wanderer.h"

namespace save {
namespace {

TEST(MemoryStore, HoldsWhatItStartsWithAndWhatIsSaved) {
  MemoryStore store({{kSavedFlagFile, FileContents{"0\r\n", false}}});
  // GameFiles works on this very store, so what it saves below can be read back through the store
  // itself: the flag goes from 0 to 1, seen there as a 1 and a line end.
  const GameFiles files(store);
  EXPECT_EQ(files.readSavedFlag(), 0.0);
  EXPECT_FALSE(store.read(kPlayerFile).has_value());

  files.saveCharacter(example::wanderer(), example::wandererStats());
  files.writeSavedFlag();
  EXPECT_EQ(files.readCharacter(), example::wanderer());
  EXPECT_EQ(files.readStats(), example::wandererStats());
  EXPECT_EQ(store.read(kSavedFlagFile)->bytes, "1\r\n");
}

TEST(MemoryStore, SetPutsAFileInAsItIsOrTakesItAway) {
  MemoryStore store;
  store.set(kDateFile, FileContents{"\"03-07-2025\"\r\n", true});  // the start of a longer file
  const auto date = store.read(kDateFile);
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(date->bytes, "\"03-07-2025\"\r\n");
  EXPECT_TRUE(date->cut);
  // An empty optional takes the entry away, so the next read gives nothing rather than a file of
  // no bytes.
  store.set(kDateFile, std::nullopt);
  EXPECT_FALSE(store.read(kDateFile).has_value());
  try {
    // The store reports a missing file as an empty optional; through GameFiles the same absence
    // becomes a FileError.
    GameFiles(store).readLastPlayDate();
    FAIL() << "a missing file was read";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "File not found");
  }
}

}  // namespace
}  // namespace save
