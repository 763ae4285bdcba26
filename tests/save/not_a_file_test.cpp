// Something other than a regular file in place of a game file (a FIFO, a
// device, a socket, a link to one of them): reading it never waits, and
// both reading and saving over it stop with a message that says what it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "save/game_files.h"
#include "save/temp_folder.h"
#include "support/not_regular_files.h"
#include "support/wanderer.h"

namespace save {
namespace {

using testing::TempFolder;

struct NonFile {
  const char* kind;  // as the message names it
  std::function<void(const std::filesystem::path&)> make;
};

const NonFile kNonFiles[] = {
    {"a FIFO (named pipe)", [](const std::filesystem::path& path) { ASSERT_TRUE(example::makeFifo(path)); }},
    {"a FIFO (named pipe)",
     [](const std::filesystem::path& path) {
       // The FIFO stands beside the path under another name, and the expected kind is the same as
       // for a bare FIFO, so the message must describe what the link leads to.
       const auto target = path.parent_path() / "elsewhere.fifo";
       ASSERT_TRUE(example::makeFifo(target));
       std::filesystem::create_symlink(target, path);
     }},
    {"a character device", [](const std::filesystem::path& path) { std::filesystem::create_symlink("/dev/null", path); }},
    {"a socket", [](const std::filesystem::path& path) { ASSERT_TRUE(example::makeSocket(path)) << path; }},
};

// Only a FileError becomes text; any other exception passes through and fails the test. A step
// that ends normally gives "no failure", which equals none of the expected messages.
std::string failureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const FileError& error) {
    return error.what();
  }
  return "no failure";
}

TEST(NotAFile, ReadingStopsAtOnceSayingWhatStandsThere) {
  const struct {
    std::string name;
    void (*read)(const GameFiles&);
  } reads[] = {
      {kPlayerFile, [](const GameFiles& files) { files.readCharacter(); }},
      {kStatsFile, [](const GameFiles& files) { files.readStats(); }},
      {kSavedFlagFile, [](const GameFiles& files) { files.readSavedFlag(); }},
      {kDateFile, [](const GameFiles& files) { files.readLastPlayDate(); }},
  };
  for (const NonFile& nonFile : kNonFiles) {
    for (const auto& read : reads) {
      SCOPED_TRACE(read.name + " as " + nonFile.kind);
      TempFolder folder;
      // An ASSERT inside make only returns from make, so this wrapper is what ends the test when
      // the FIFO or socket could not be made.
      ASSERT_NO_FATAL_FAILURE(nonFile.make(folder / read.name));
      const GameFiles files(folder.path());
      EXPECT_EQ(failureOf([&] { read.read(files); }),
                "Cannot read " + read.name + ": " + nonFile.kind + ", not a regular file");
    }
  }
}

TEST(NotAFile, ASaveOverOneStopsAndLeavesBothFilesAsTheyWere) {
  for (const NonFile& nonFile : kNonFiles) {
    SCOPED_TRACE(nonFile.kind);
    TempFolder folder;
    // The character file is an ordinary one and only the statistics file is blocked, so finding
    // the old bytes afterwards shows that the save did not leave one file new and the other old.
    folder.write(kPlayerFile, "old\r\n");
    ASSERT_NO_FATAL_FAILURE(nonFile.make(folder / kStatsFile));
    const GameFiles files(folder.path());
    EXPECT_EQ(failureOf([&] { files.saveCharacter(example::wanderer(), example::wandererStats()); }),
              std::string("Cannot replace statz.dat: ") + nonFile.kind + ", not a regular file");
    EXPECT_EQ(folder.read(kPlayerFile), "old\r\n");
    // is_regular_file follows links, so for the linked FIFO and /dev/null it looks at the target;
    // a regular file put in place of the link would make it true.
    EXPECT_FALSE(std::filesystem::is_regular_file(folder / kStatsFile));
  }
}

}  // namespace
}  // namespace save
