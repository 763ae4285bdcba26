/*
 * Checks replaceFile and readWholeFile on real files, each test or case in a TempFolder of its
 * own. A test sets up a file, runs the call, then reads back the bytes, the permissions and the
 * list of names, since a leftover temporary file shows up only in that list. Expected failures
 * pass through failureOf, which turns the exception into text that can be compared whole.
 */
#include "save/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "save/file_size_limit.h"
#include "save/temp_folder.h"

namespace save {
namespace {

using testing::FileSizeLimit;
using testing::TempFolder;
using Names = std::vector<std::string>;

// stat follows links, so for a link this gives the target's mode. The mask drops the file type but
// keeps the set-ID and sticky bits, which the tests below rely on.
mode_t permissionsOf(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

// Only FileSystemFailure is turned into text; any other exception passes through and fails the
// test. A step that succeeds gives "no failure", which matches no expected message.
std::string failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const FileSystemFailure& failure) {
    return failure.what();
  }
  return "no failure";
}

TEST(ReplaceFile, CreatesAndReplacesWholeFilesLeavingNothingElse) {
  TempFolder folder;
  replaceFile(folder / "PLAYER.DAT", "first\r\n");
  EXPECT_EQ(folder.read("PLAYER.DAT"), "first\r\n");
  replaceFile(folder / "PLAYER.DAT", "second, longer\r\n");
  EXPECT_EQ(folder.read("PLAYER.DAT"), "second, longer\r\n");
  // Shorter than the content before it, so a tail left over from the longer text would show.
  replaceFile(folder / "PLAYER.DAT", "3\r\n");
  EXPECT_EQ(folder.read("PLAYER.DAT"), "3\r\n");
  EXPECT_EQ(folder.names(), Names{"PLAYER.DAT"});
}

TEST(ReplaceFile, KeepsThePermissionsOfTheFileItReplaces) {
  TempFolder folder;
  // 0444 comes last, so no later round has to write over a read-only file.
  for (const mode_t mode : {0600U, 0640U, 0444U}) {
    folder.write("statz.dat", "old");
    ASSERT_EQ(::chmod((folder / "statz.dat").c_str(), mode), 0);
    replaceFile(folder / "statz.dat", "new");
    EXPECT_EQ(folder.read("statz.dat"), "new");
    EXPECT_EQ(permissionsOf(folder / "statz.dat"), mode) << std::oct << mode;
  }
}

// Only the read and write bits are kept: a link to a set-user-ID program in
// place of a save file gives a plain file, never a set-user-ID one.
TEST(ReplaceFile, KeepsOnlyTheReadAndWriteBitsOfTheFileItReplaces) {
  // The kept mode is old & 0666, taken from the link's target: 06755 loses its set-ID and execute
  // bits and gives 0644, 01666 loses only the sticky bit.
  const struct {
    mode_t old, kept;
  } cases[] = {{06755, 0644}, {0777, 0666}, {01666, 0666}, {0700, 0600}};
  for (const auto& c : cases) {
    TempFolder folder;
    folder.write("program", "old");
    ASSERT_EQ(::chmod((folder / "program").c_str(), c.old), 0);
    std::filesystem::create_symlink(folder / "program", folder / "PLAYER.DAT");
    replaceFile(folder / "PLAYER.DAT", "new");
    // Must hold for the next check to mean anything, because permissionsOf would follow a
    // remaining link to the program.
    EXPECT_FALSE(std::filesystem::is_symlink(folder / "PLAYER.DAT"));
    EXPECT_EQ(permissionsOf(folder / "PLAYER.DAT"), c.kept) << std::oct << c.old;
    EXPECT_EQ(permissionsOf(folder / "program"), c.old) << "the link's target is left alone";
    EXPECT_EQ(folder.read("program"), "old");
  }
}

TEST(ReplaceFile, ANewFileGetsThePermissionsOfAPlainCreate) {
  TempFolder folder;
  // The mask belongs to the whole process, so it is fixed for a known result (0666 without 022 is
  // 0644) and put back before the check.
  const mode_t mask = ::umask(022);
  replaceFile(folder / "PSAV.DAT", "1\r\n");
  ::umask(mask);
  EXPECT_EQ(permissionsOf(folder / "PSAV.DAT"), 0644U);
}

// The moment just before the rename stands for a kill or a power loss: the
// old file is still whole, the new content complete beside it.
TEST(ReplaceFile, InterruptedBeforeTheRenameLeavesTheOldFileWhole) {
  TempFolder folder;
  folder.write("PLAYER.DAT", "old content\r\n");
  struct Interrupted {};
  bool stopped = false;
  const auto stop = [&] {
    stopped = true;
    EXPECT_EQ(folder.read("PLAYER.DAT"), "old content\r\n");
    const Names names = folder.names();
    // A failed ASSERT leaves only this lambda, before the throw, so EXPECT_THROW below fails too;
    // it also guards names[0].
    ASSERT_EQ(names.size(), 2U);
    // '.' sorts before 'P', so the temporary file comes first. rfind from position 0 tests for the
    // prefix alone, leaving the ending free.
    EXPECT_EQ(names[0].rfind(".mossglen-temporary-PLAYER.DAT-", 0), 0U) << names[0];
    EXPECT_EQ(folder.read(names[0]), "new content\r\n");
    throw Interrupted{};
  };
  EXPECT_THROW(replaceFile(folder / "PLAYER.DAT", "new content\r\n", stop), Interrupted);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(folder.read("PLAYER.DAT"), "old content\r\n");
  EXPECT_EQ(folder.names(), Names{"PLAYER.DAT"});
}

// Failures that stop root as well: a missing folder, a folder where the file
// should be, and a write the system refuses (a file size limit, as on a full
// disk). Each leaves the old file whole and no temporary file behind.
TEST(ReplaceFile, AFailureNamesItselfAndLeavesTheOldFileWhole) {
  TempFolder folder;
  EXPECT_EQ(failureOf([&] { replaceFile(folder / "gone" / "PLAYER.DAT", "x"); }),
            "Cannot create PLAYER.DAT: No such file or directory");
  EXPECT_EQ(folder.names(), Names{});

  std::filesystem::create_directory(folder / "statz.dat");
  folder.write("statz.dat/inside", "kept");
  EXPECT_EQ(failureOf([&] { replaceFile(folder / "statz.dat", "x"); }), "Cannot replace statz.dat: Is a directory");
  EXPECT_EQ(folder.read("statz.dat/inside"), "kept");
  EXPECT_EQ(folder.names(), Names{"statz.dat"});

  folder.write("TIME.DAT", "\"03-07-2025\"\r\n");
  {
    // The new date line is 14 bytes, so it cannot fit in 8. The inner block lifts the limit before
    // the folder is checked.
    const FileSizeLimit limit(8);
    EXPECT_EQ(failureOf([&] { replaceFile(folder / "TIME.DAT", "\"03-08-2025\"\r\n"); }),
              "Cannot write TIME.DAT: File too large");
  }
  EXPECT_EQ(folder.read("TIME.DAT"), "\"03-07-2025\"\r\n");
  EXPECT_EQ(folder.names(), (Names{"TIME.DAT", "statz.dat"}));
}

TEST(ReadWholeFile, MissingFileIsNothingAndAFolderIsAFailure) {
  TempFolder folder;
  EXPECT_FALSE(readWholeFile(folder / "PSAV.DAT").has_value());
  std::filesystem::create_directory(folder / "PSAV.DAT");
  EXPECT_EQ(failureOf([&] { readWholeFile(folder / "PSAV.DAT"); }), "Cannot read PSAV.DAT: Is a directory");
}

TEST(ReadWholeFile, ReadsUpToTheLargestFileAndSaysWhetherMoreFollows) {
  TempFolder folder;
  struct Case {
    std::size_t size;
    bool cut;
  } cases[] = {{0, false}, {5, false}, {kLargestFile - 1, false}, {kLargestFile, false}, {kLargestFile + 1, true},
               {kLargestFile + 100000, true}};
  for (const auto& c : cases) {
    std::string bytes(c.size, 'x');
    // Marks every 4093rd byte with a changing letter (a, l, w, h, ...), so that a block lost,
    // repeated or out of place while reading changes the comparison.
    for (std::size_t i = 0; i < bytes.size(); i += 4093) bytes[i] = static_cast<char>('a' + i % 26);
    folder.write("PLAYER.DAT", bytes);
    const auto contents = readWholeFile(folder / "PLAYER.DAT");
    ASSERT_TRUE(contents.has_value());
    EXPECT_EQ(contents->cut, c.cut) << c.size;
    // Compared inside EXPECT_TRUE so that a mismatch does not print the whole contents.
    EXPECT_TRUE(contents->bytes == bytes.substr(0, kLargestFile)) << c.size;
  }
}

}  // namespace
}  // namespace save
