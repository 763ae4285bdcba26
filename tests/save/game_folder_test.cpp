/*
 * Checks how the game gets into its folder. enterGameFolder is run on missing, existing and
 * unusable paths, and the tests look at the current folder afterwards, at the files and modes on
 * disk and at the message of the GameFolderError. defaultGameFolder is handed its two settings as
 * arguments, so its test need not change the environment. The current folder belongs to the whole
 * process, which is why the fixture puts it back after a test.
 */
#include "save/game_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/file_checks.h"
#include "temp_folder.h"

namespace save {
namespace {

using testing::TempFolder;

using example::fileBytes;
using example::modeOf;

// Each test enters folders; the test program's own current folder comes back.
class GameFolder : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the program has already left temp when the
  // TempFolder goes.
  void TearDown() override { std::filesystem::current_path(start_); }

  // The message of the failure of enterGameFolder, "" when it succeeds.
  static std::string failureOf(const std::filesystem::path& path) {
    try {
      enterGameFolder(path);
    } catch (const GameFolderError& error) {
      return error.what();
    }
    return "";
  }

  TempFolder temp;

 private:
  std::filesystem::path start_ = std::filesystem::current_path();
};

TEST_F(GameFolder, TheNewGamePairIsTheOneShippedInData) {
  EXPECT_EQ(kNewGameFlag, fileBytes(std::filesystem::path(MOSSGLEN_SOURCE_DIR) / "data" / "PSAV.DAT"));
  EXPECT_EQ(kNewGameDate, fileBytes(std::filesystem::path(MOSSGLEN_SOURCE_DIR) / "data" / "TIME.DAT"));
}

TEST_F(GameFolder, AMissingFolderIsMadeWithItsParentsHoldingANewGameAndEntered) {
  const std::filesystem::path folder = temp / "saves/mine/game";
  enterGameFolder(folder);
  // current_path gives the path with links resolved, so the expected one must be resolved too.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder));
  EXPECT_EQ(fileBytes(folder / "PSAV.DAT"), kNewGameFlag);
  EXPECT_EQ(fileBytes(folder / "TIME.DAT"), kNewGameDate);
  for (const char* made : {"saves", "saves/mine", "saves/mine/game"}) EXPECT_EQ(modeOf(temp / made), 0700U) << made;
  // Nothing but the folder itself is left beside it.
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(temp / "saves/mine")) beside.push_back(entry.path().filename());
  EXPECT_EQ(beside, std::vector<std::string>{"game"});
  std::vector<std::string> inside;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) inside.push_back(entry.path().filename());
  std::sort(inside.begin(), inside.end());
  EXPECT_EQ(inside, (std::vector<std::string>{"PSAV.DAT", "TIME.DAT"}));
}

TEST_F(GameFolder, ARelativePathAndATrailingSlashNameTheSameFolder) {
  // Relative paths are taken from the current folder, so the test first moves into temp to keep
  // what it makes in there.
  std::filesystem::current_path(temp.path());
  enterGameFolder("relative/game/");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(temp / "relative/game"));
  EXPECT_EQ(fileBytes("PSAV.DAT"), kNewGameFlag);
}

TEST_F(GameFolder, AnExistingFolderIsEnteredAndNeverFilledInOrChanged) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
  } cases[] = {
      {"empty", {}},
      {"only-a-flag", {{"PSAV.DAT", "1\r\n"}}},
      {"a-game", {{"PSAV.DAT", "1\r\n"}, {"TIME.DAT", "\"12-24-2026\"\r\n"}, {"PLAYER.DAT", "\"Hero\"\r\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = temp / c.name;
    std::filesystem::create_directory(folder);
    // Set outright because the umask may cut the mode at creation; 0755 also differs from the 0700
    // of newly made folders, so a reset would show.
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    for (const auto& [name, bytes] : c.files) std::ofstream(folder / name, std::ios::binary) << bytes;
    enterGameFolder(folder);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder));
    std::size_t count = 0;
    // Counting catches an added file: an empty folder must stay empty and not be given the
    // new-game pair.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    EXPECT_EQ(count, c.files.size());
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(fileBytes(folder / name), bytes) << name;
    EXPECT_EQ(modeOf(folder), 0755U);
  }
}

TEST_F(GameFolder, AFolderThatCannotBeUsedIsNamedWithTheReason) {
  temp.write("file", "not a folder");
  const std::filesystem::path original = std::filesystem::current_path();
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"file", "cannot use the game folder '" + (temp / "file").native() + "': it is a file, not a folder"},
      {"file/game", "cannot use the game folder '" + (temp / "file/game").native() + "': Not a directory"},
      {"file/deeper/game", "cannot use the game folder '" + (temp / "file/deeper/game").native() + "': Not a directory"},
      // A path quoted in a message shows its control bytes as escapes.
      {"file/\x1b[2J", "cannot use the game folder '" + (temp / "file").native() + "/\\e[2J': Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(failureOf(temp / c.path), c.message);
    EXPECT_EQ(std::filesystem::current_path(), original);
  }
  // Called without temp, as temp / "" would name temp itself, an existing folder.
  EXPECT_EQ(failureOf(""), "cannot use the game folder '': No such file or directory");
  EXPECT_EQ(temp.names(), std::vector<std::string>{"file"});
}

// As root every permission is granted, so the check runs as the user nobody
// in a child process when the tests run as root.
std::string failureAsAnotherUser(const std::filesystem::path& path) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    // The group goes first, since after setuid the process no longer has the right to change it.
    // Exit code 3 reports that the switch failed, 4 below a message not written whole.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    std::string message = "entered";
    try {
      enterGameFolder(path);
    } catch (const GameFolderError& error) {
      message = error.what();
    }
    // The child leaves through _exit, so it does not flush output or run exit handlers copied from
    // the test program.
    const ssize_t written = ::write(out[1], message.data(), message.size());
    ::_exit(written == static_cast<ssize_t>(message.size()) ? 0 : 4);
  }
  ::close(out[1]);
  std::string message;
  char buffer[512];
  // read returns 0 at the end of the pipe, which comes once no write end is open; this works
  // because the parent closed its own copy above.
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<std::size_t>(got));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The number shown is the raw wait status: on Linux exit code 3 appears as 768.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed: " + std::to_string(status);
  return message;
}

TEST_F(GameFolder, AFolderWithoutPermissionIsNamedWithTheReason) {
  // Without this the other user could be stopped at temp itself and not at the folder under test.
  std::filesystem::permissions(temp.path(), std::filesystem::perms(0755));
  std::filesystem::create_directory(temp / "closed");
  std::filesystem::permissions(temp / "closed", std::filesystem::perms(0));
  std::filesystem::create_directory(temp / "read-only");
  std::filesystem::permissions(temp / "read-only", std::filesystem::perms(0555));
  // The verb in the message depends on how far the attempt got: a folder that exists but is barred
  // cannot be entered, a path beyond it cannot be looked at and so cannot be used, and under a
  // read-only parent the lookup works but the making fails.
  EXPECT_EQ(failureAsAnotherUser(temp / "closed"),
            "cannot enter the game folder '" + (temp / "closed").native() + "': Permission denied");
  EXPECT_EQ(failureAsAnotherUser(temp / "closed/game"),
            "cannot use the game folder '" + (temp / "closed/game").native() + "': Permission denied");
  EXPECT_EQ(failureAsAnotherUser(temp / "read-only/game"),
            "cannot make the game folder '" + (temp / "read-only/game").native() + "': Permission denied");
  EXPECT_EQ(failureAsAnotherUser(temp / "read-only/deeper/game"),
            "cannot make the game folder '" + (temp / "read-only/deeper/game").native() + "': Permission denied");
  EXPECT_TRUE(std::filesystem::is_empty(temp / "read-only"));
  // Opens the folder again so that removing temp can look inside it.
  std::filesystem::permissions(temp / "closed", std::filesystem::perms(0700));
}

TEST(DefaultGameFolder, IsInTheDataHomeOrUnderHome) {
  // nullptr stands for an unset variable and "" for one set to nothing; as the data home, both
  // fall back to home.
  const struct {
    const char* xdgDataHome;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/data", "/home/player", "/data/mossglen"},
      {nullptr, "/home/player", "/home/player/.local/share/mossglen"},
      {"", "/home/player", "/home/player/.local/share/mossglen"},
      // A relative data home is not a valid one and is left aside.
      {"data", "/home/player", "/home/player/.local/share/mossglen"},
      {"/data", nullptr, "/data/mossglen"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(defaultGameFolder(c.xdgDataHome, c.home), c.folder);
  }
  // The cast gives both elements the same type; from nullptr and "" alone the list type could not
  // be deduced.
  for (const char* home : {static_cast<const char*>(nullptr), ""}) {
    try {
      defaultGameFolder(nullptr, home);
      ADD_FAILURE() << "no error without HOME";
    } catch (const GameFolderError& error) {
      EXPECT_STREQ(error.what(), "cannot find the default game folder: HOME is not set (use --folder=DIR)");
    }
  }
}

}  // namespace
}  // namespace save
