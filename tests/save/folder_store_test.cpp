// The folder store's commit record and its recovery at start-up.
#include "save/file_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "save/commit_record.h"
#include "save/temp_folder.h"
#include "support/not_regular_files.h"

namespace save {
namespace {

using testing::TempFolder;
using Names = std::vector<std::string>;

const std::vector<FileWrite> kOldPair{{"PLAYER.DAT", "old player\r\n"}, {"statz.dat", "old stats\r\n"}};
const std::vector<FileWrite> kNewPair{{"PLAYER.DAT", "new player\r\n"}, {"statz.dat", "new stats\r\n"}};

void writeFiles(const TempFolder& folder, const std::vector<FileWrite>& files) {
  for (const FileWrite& file : files) folder.write(file.name, file.bytes);
}

std::vector<FileWrite> pairIn(const TempFolder& folder) {
  return {{"PLAYER.DAT", folder.read("PLAYER.DAT")}, {"statz.dat", folder.read("statz.dat")}};
}

// The record file with `slots` records at their places (an empty text
// leaves a slot empty).
void writeRecordFile(const TempFolder& folder, const std::vector<std::string>& slots) {
  std::string bytes;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    bytes.resize(i * kRecordSlotBytes, '\0');
    bytes += slots[i];
  }
  folder.write(kCommitRecordFile, bytes);
}

ino_t inodeOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_ino;
}

TEST(FolderStore, AGameThatEndsLeavesOnlyItsFiles) {
  TempFolder folder;
  {
    FolderStore store(folder.path());
    store.replace(kOldPair);
    store.replace(kNewPair);
    EXPECT_TRUE(folder.has(kCommitRecordFile));
  }
  EXPECT_FALSE(folder.has(kCommitRecordFile));
  EXPECT_EQ(folder.names(), (Names{"PLAYER.DAT", "statz.dat"}));
  EXPECT_EQ(pairIn(folder), kNewPair);
}

// A save whose renames failed after its record was flushed: the record
// stays, and the next start writes the whole pair.
TEST(FolderStore, TheNextStartCompletesASaveWhoseRecordWasFlushed) {
  TempFolder folder;
  writeFiles(folder, kOldPair);
  {
    FolderStore store(folder.path(), [](const SaveStep& step) {
      return step.kind == SaveStep::Rename && step.file == "statz.dat" ? EIO : 0;
    });
    EXPECT_THROW(store.replace(kNewPair), FileSystemFailure);
  }
  EXPECT_EQ(folder.read("PLAYER.DAT"), "new player\r\n");
  EXPECT_EQ(folder.read("statz.dat"), "old stats\r\n");  // a mixed pair, until the next start
  FolderStore(folder.path()).recover();
  EXPECT_EQ(pairIn(folder), kNewPair);
  EXPECT_FALSE(folder.has(kCommitRecordFile));
}

// A start that cannot complete the save (statz.dat is something that is not
// a plain file now) writes what it can, says why, names the record and what
// to do, and keeps the record, so that a later start completes it once the
// way is clear.
TEST(FolderStore, ARecoveryThatFailsKeepsTheRecordForALaterStart) {
  const struct {
    const char* what;
    std::function<void(const TempFolder&)> make;
    std::string failure;
  } cases[] = {
      {"a folder", [](const TempFolder& folder) { std::filesystem::create_directory(folder / "statz.dat"); },
       "Cannot replace statz.dat: Is a directory"},
      {"a FIFO", [](const TempFolder& folder) { ASSERT_TRUE(example::makeFifo(folder / "statz.dat")); },
       "Cannot replace statz.dat: a FIFO (named pipe), not a regular file"},
      {"a link to a folder",
       [](const TempFolder& folder) {
         std::filesystem::create_directory(folder / "elsewhere");
         std::filesystem::create_directory_symlink(folder / "elsewhere", folder / "statz.dat");
       },
       "Cannot replace statz.dat: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    folder.write("PLAYER.DAT", "old player\r\n");
    writeRecordFile(folder, {encodeRecord({1, kNewPair})});
    ASSERT_NO_FATAL_FAILURE(c.make(folder));
    try {
      FolderStore(folder.path()).recover();
      ADD_FAILURE() << "no failure";
    } catch (const FileSystemFailure& failure) {
      EXPECT_EQ(failure.what(), c.failure +
                                    ". The last save is kept in .mossglen-commit-record: move statz.dat out of the way "
                                    "and start again to complete it, or remove .mossglen-commit-record to give that "
                                    "save up");
    }
    EXPECT_EQ(folder.read("PLAYER.DAT"), "new player\r\n");
    EXPECT_TRUE(folder.has(kCommitRecordFile));
    std::filesystem::remove(folder / "statz.dat");
    FolderStore(folder.path()).recover();
    EXPECT_EQ(pairIn(folder), kNewPair);
    EXPECT_FALSE(folder.has(kCommitRecordFile));
  }
}

// Something other than a file at the record's own name stops the start with
// the message a game file in that state gives, and is left where it is.
TEST(FolderStore, ARecordThatIsNotAFileIsNamedAndLeftAlone) {
  const struct {
    const char* what;
    std::function<void(const TempFolder&)> make;
    std::string failure;
  } cases[] = {
      {"a FIFO", [](const TempFolder& folder) { ASSERT_TRUE(example::makeFifo(folder / kCommitRecordFile)); },
       "Cannot read .mossglen-commit-record: a FIFO (named pipe), not a regular file"},
      {"a folder", [](const TempFolder& folder) { std::filesystem::create_directory(folder / kCommitRecordFile); },
       "Cannot read .mossglen-commit-record: Is a directory"},
      {"a link", [](const TempFolder& folder) { std::filesystem::create_symlink("/dev/null", folder / kCommitRecordFile); },
       "Cannot read .mossglen-commit-record: a symbolic link, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    writeFiles(folder, kOldPair);
    ASSERT_NO_FATAL_FAILURE(c.make(folder));
    {
      FolderStore store(folder.path());
      try {
        store.recover();
        ADD_FAILURE() << "no failure";
      } catch (const FileSystemFailure& failure) {
        EXPECT_EQ(failure.what(), c.failure);
      }
    }
    struct stat status {};
    EXPECT_EQ(::lstat((folder / kCommitRecordFile).c_str(), &status), 0) << "removed";
    EXPECT_EQ(pairIn(folder), kOldPair);
    // A save meets the same.
    try {
      FolderStore(folder.path()).replace(kNewPair);
      ADD_FAILURE() << "no failure";
    } catch (const FileSystemFailure& failure) {
      std::string expected = c.failure;
      expected.replace(expected.find("read"), 4, "write");
      EXPECT_EQ(failure.what(), expected);
    }
    EXPECT_EQ(pairIn(folder), kOldPair);
    EXPECT_EQ(::lstat((folder / kCommitRecordFile).c_str(), &status), 0) << "removed by a save";
  }
}

// The end of a game that cannot flush its files or remove its record says
// so (the game tells the player); a record that can stay, stays whole for
// the next start.
TEST(FolderStore, SettlingThatFailsSaysWhy) {
  const struct {
    const char* what;
    std::function<void(const TempFolder&)> spoil;
    std::string failure;
    bool recordStays;
  } cases[] = {
      {"a FIFO for PLAYER.DAT",
       [](const TempFolder& folder) {
         std::filesystem::remove(folder / "PLAYER.DAT");
         ASSERT_TRUE(example::makeFifo(folder / "PLAYER.DAT"));
       },
       "Cannot flush PLAYER.DAT: a FIFO (named pipe), not a regular file", true},
      {"a folder for the record",
       [](const TempFolder& folder) {
         std::filesystem::remove(folder / kCommitRecordFile);
         std::filesystem::create_directory(folder / kCommitRecordFile);
       },
       "Cannot remove .mossglen-commit-record: Is a directory", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    FolderStore store(folder.path());
    store.replace(kNewPair);
    ASSERT_NO_FATAL_FAILURE(c.spoil(folder));
    try {
      store.settle();
      ADD_FAILURE() << "no failure";
    } catch (const FileSystemFailure& failure) {
      EXPECT_EQ(failure.what(), c.failure);
    }
    if (c.recordStays) {
      const auto record = decodeRecord(folder.read(kCommitRecordFile));
      ASSERT_TRUE(record.has_value());
      EXPECT_EQ(record->files, kNewPair);
    }
  }
}

// A record's order does not rest on its number never wrapping: a record
// planted at the largest number loses to the saves that come after it.
TEST(FolderStore, SequenceNumbersMayWrap) {
  constexpr std::uint64_t kLargest = ~std::uint64_t{0};
  TempFolder folder;
  writeRecordFile(folder, {encodeRecord({kLargest, kOldPair})});
  {
    FolderStore store(folder.path());
    store.replace(kNewPair);  // numbered past the largest: 0
    std::filesystem::copy_file(folder / kCommitRecordFile, folder / "kept");
  }
  // As a crash before the end of the game would leave it.
  std::filesystem::rename(folder / "kept", folder / kCommitRecordFile);
  writeFiles(folder, {{"PLAYER.DAT", "other\r\n"}, {"statz.dat", "other\r\n"}});
  FolderStore(folder.path()).recover();
  EXPECT_EQ(pairIn(folder), kNewPair);

  // Both slots by hand, either way round.
  for (const auto& slots : {std::vector<std::string>{encodeRecord({kLargest, kOldPair}), encodeRecord({0, kNewPair})},
                            std::vector<std::string>{encodeRecord({1, kNewPair}), encodeRecord({kLargest, kOldPair})}}) {
    writeRecordFile(folder, slots);
    FolderStore(folder.path()).recover();
    EXPECT_EQ(pairIn(folder), kNewPair);
  }
}

TEST(FolderStore, ATornRecordIsDiscardedAndTheFilesStayAsTheyAre) {
  const std::string whole = encodeRecord({3, kNewPair});
  const std::string torn[] = {"", "garbage", whole.substr(0, whole.size() / 2), whole.substr(0, whole.size() - 1)};
  for (const std::string& slot : torn) {
    TempFolder folder;
    writeFiles(folder, kOldPair);
    writeRecordFile(folder, {slot});
    FolderStore(folder.path()).recover();
    EXPECT_EQ(pairIn(folder), kOldPair) << slot.size();
    EXPECT_FALSE(folder.has(kCommitRecordFile));
  }
}

// A record that names a path beside or above the folder, no file, or a name
// longer than a file's name can be, was not written by the store: recovery
// writes nothing anywhere and drops it, and the start goes on.
TEST(FolderStore, ARecordNamingAPathOutsideTheFolderIsNotFollowed) {
  TempFolder root;
  std::filesystem::create_directories(root / "game/sub");
  const std::string names[] = {"../outside", (root / "outside").string(), "sub/PLAYER.DAT", "", ".", "..",
                               std::string(256, 'x')};
  for (const std::string& name : names) {
    root.write("game/PLAYER.DAT", "old player\r\n");
    root.write(std::string("game/") + kCommitRecordFile,
               encodeRecord({1, {{"PLAYER.DAT", "new player\r\n"}, {name, "planted\r\n"}}}));
    FolderStore(root / "game").recover();
    EXPECT_FALSE(root.has("outside")) << name;
    EXPECT_FALSE(root.has("game/sub/PLAYER.DAT")) << name;
    EXPECT_EQ(root.read("game/PLAYER.DAT"), "old player\r\n") << name;
    EXPECT_FALSE(root.has(std::string("game/") + kCommitRecordFile)) << name;
  }
}

// Of two whole records, the later one is the last save; a torn later one
// leaves the earlier.
TEST(FolderStore, TheLaterOfTheTwoSlotsWins) {
  const std::string older = encodeRecord({4, kOldPair});
  const std::string newer = encodeRecord({5, kNewPair});
  const struct {
    std::vector<std::string> slots;
    std::vector<FileWrite> found;
  } cases[] = {
      {{newer, older}, kNewPair},
      {{older, newer}, kNewPair},
      {{older, newer.substr(0, newer.size() - 3)}, kOldPair},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    writeFiles(folder, {{"PLAYER.DAT", "other\r\n"}, {"statz.dat", "other\r\n"}});
    writeRecordFile(folder, c.slots);
    FolderStore(folder.path()).recover();
    EXPECT_EQ(pairIn(folder), c.found);
  }
}

// A file that already holds what the record says is not written again.
TEST(FolderStore, RecoveryWritesOnlyTheFilesThatDiffer) {
  TempFolder folder;
  writeFiles(folder, {{"PLAYER.DAT", "new player\r\n"}, {"statz.dat", "old stats\r\n"}});
  writeRecordFile(folder, {encodeRecord({1, kNewPair})});
  const ino_t player = inodeOf(folder / "PLAYER.DAT");
  const ino_t stats = inodeOf(folder / "statz.dat");
  FolderStore(folder.path()).recover();
  EXPECT_EQ(pairIn(folder), kNewPair);
  EXPECT_EQ(inodeOf(folder / "PLAYER.DAT"), player);
  EXPECT_NE(inodeOf(folder / "statz.dat"), stats);
}

// A link in place of a file of the record, even to a file that holds what
// the record says, is replaced by the file, as the save would have done; the
// link's target is left alone and the start goes on.
TEST(FolderStore, RecoveryReplacesALinkThatStandsForAFileOfTheRecord) {
  TempFolder folder;
  folder.write("elsewhere", "new stats\r\n");
  std::filesystem::create_symlink(folder / "elsewhere", folder / "statz.dat");
  folder.write("PLAYER.DAT", "new player\r\n");
  writeRecordFile(folder, {encodeRecord({1, kNewPair})});
  FolderStore(folder.path()).recover();
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "statz.dat"));
  EXPECT_EQ(pairIn(folder), kNewPair);
  EXPECT_EQ(folder.read("elsewhere"), "new stats\r\n");
  EXPECT_FALSE(folder.has(kCommitRecordFile));
}

// Each record holds every file saved since the files were last flushed: the
// latest record alone completes a date saved two saves before.
TEST(FolderStore, TheLatestRecordHoldsEveryUnsettledFile) {
  TempFolder folder;
  FolderStore store(folder.path());
  store.replace({{"TIME.DAT", "\"03-08-2025\"\r\n"}});
  store.replace(kOldPair);
  store.replace(kNewPair);
  const auto latest = decodeRecord(folder.read(kCommitRecordFile));
  ASSERT_TRUE(latest.has_value());
  EXPECT_EQ(latest->files, (std::vector<FileWrite>{{"TIME.DAT", "\"03-08-2025\"\r\n"}, kNewPair[0], kNewPair[1]}));
}

TEST(FolderStore, ARecordRemovedWhileTheGameRunsIsMadeAgain) {
  TempFolder folder;
  FolderStore store(folder.path());
  store.replace(kOldPair);
  std::filesystem::remove(folder / kCommitRecordFile);
  store.replace(kNewPair);
  const auto record = decodeRecord(folder.read(kCommitRecordFile));
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->files, kNewPair);
}

// A plain file is rewritten where it stands; a file that is not only this
// file (another name for it, a link to a file elsewhere) is replaced by a
// new file, so that what the other name shows stays as it was.
TEST(FolderStore, OnlyAPlainFileIsRewrittenInPlace) {
  TempFolder folder;
  writeFiles(folder, kOldPair);
  std::filesystem::create_hard_link(folder / "PLAYER.DAT", folder / "backup");
  folder.write("elsewhere", "old stats\r\n");
  std::filesystem::remove(folder / "statz.dat");
  std::filesystem::create_symlink(folder / "elsewhere", folder / "statz.dat");
  folder.write("TIME.DAT", "\"03-06-2025\"\r\n");
  const ino_t date = inodeOf(folder / "TIME.DAT");
  {
    FolderStore store(folder.path());
    store.replace({kNewPair[0], kNewPair[1], {"TIME.DAT", "\"03-07-2025\"\r\n"}});
  }
  EXPECT_EQ(pairIn(folder), kNewPair);
  EXPECT_EQ(folder.read("backup"), "old player\r\n");
  EXPECT_EQ(folder.read("elsewhere"), "old stats\r\n");
  EXPECT_FALSE(std::filesystem::is_symlink(folder / "statz.dat"));
  EXPECT_EQ(folder.read("TIME.DAT"), "\"03-07-2025\"\r\n");
  EXPECT_EQ(inodeOf(folder / "TIME.DAT"), date);
}

// A crash while a file was rewritten in place leaves it torn (new bytes
// over part of the old, or cut short): the next start writes it whole.
TEST(FolderStore, AFileTornInPlaceIsWrittenWholeByTheNextStart) {
  for (const std::string& torn : {std::string("new pla"), std::string("new playerer\r\n"), std::string()}) {
    TempFolder folder;
    writeFiles(folder, {{"PLAYER.DAT", torn}, {"statz.dat", "new stats\r\n"}});
    writeRecordFile(folder, {encodeRecord({1, kNewPair})});
    FolderStore(folder.path()).recover();
    EXPECT_EQ(pairIn(folder), kNewPair) << torn;
  }
}

TEST(FolderStore, ASaveTooLargeForItsRecordIsRefusedAndChangesNothing) {
  TempFolder folder;
  writeFiles(folder, kOldPair);
  FolderStore store(folder.path());
  try {
    store.replace({{"PLAYER.DAT", std::string(kRecordSlotBytes, 'x')}});
    ADD_FAILURE() << "no failure";
  } catch (const FileSystemFailure& failure) {
    EXPECT_STREQ(failure.what(), "Cannot save PLAYER.DAT: File too large");
  }
  EXPECT_EQ(pairIn(folder), kOldPair);
}

}  // namespace
}  // namespace save
