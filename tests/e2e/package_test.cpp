// The Debian package, built as `make package` builds it: its file list, what
// lintian says of it, and the packaged game run from the unpacked tree
// (dpkg -x) in a home of its own, as a first start after installing.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "new_game_folder.h"
#include "support/temporary_folder.h"
#include "tmux_session.h"

namespace e2e {
namespace {

const std::filesystem::path kSource = MOSSGLEN_SOURCE_DIR;
const std::filesystem::path kPackageBuild = MOSSGLEN_PACKAGE_BUILD;

bool toolsInstalled() {
  return runCommand("command -v dpkg-deb && command -v dpkg-buildflags && command -v dpkg-shlibdeps && "
                    "command -v lintian && command -v tmux")
             .status == 0;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One entry of `dpkg-deb -c`: "-rw-r--r-- root/root 3 2026-12-24 07:10 ./usr/...".
struct Entry {
  std::string mode;
  std::string owner;
};

class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!toolsInstalled()) return;
    const CommandResult built =
        runCommand("sh " + shellQuote((kSource / "packaging" / "build-package.sh").string()) + " " +
                   shellQuote(kPackageBuild.string()) + " 2");
    buildLog_ = built.output;
    const std::vector<std::string> lines = linesOf(built.output);
    if (built.status != 0 || lines.empty()) return;
    deb_ = lines.back();
    scratch_ = std::make_unique<support::TemporaryFolder>("mossglen-package-");
    tree_ = scratch_->path() / "tree";
    if (runCommand("dpkg -x " + shellQuote(deb_) + " " + shellQuote(tree_.string())).status != 0) tree_.clear();
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  void SetUp() override {
    if (!toolsInstalled()) GTEST_SKIP() << "dpkg-dev, lintian or tmux is not installed";
    ASSERT_FALSE(deb_.empty()) << "the package was not built:\n" << buildLog_;
    ASSERT_FALSE(tree_.empty()) << "the package could not be unpacked";
  }

  // The packaged game, started from the unpacked tree.
  static std::string game() { return shellQuote((tree_ / "usr/games/mossglen").string()); }

  static std::string deb_;
  static std::string buildLog_;
  static std::unique_ptr<support::TemporaryFolder> scratch_;
  static std::filesystem::path tree_;
};

std::string Package::deb_;
std::string Package::buildLog_;
std::unique_ptr<support::TemporaryFolder> Package::scratch_;
std::filesystem::path Package::tree_;

TEST_F(Package, HoldsTheGameItsNewGameTheManualTheDesktopEntryAndTheDocumentation) {
  const CommandResult listed = runCommand("dpkg-deb -c " + shellQuote(deb_));
  ASSERT_EQ(listed.status, 0) << listed.output;
  std::cout << listed.output;
  std::map<std::string, Entry> entries;
  for (const std::string& line : linesOf(listed.output)) {
    std::istringstream fields(line);
    Entry entry;
    std::string size, date, time, path;
    fields >> entry.mode >> entry.owner >> size >> date >> time >> path;
    EXPECT_EQ(entry.owner, "root/root") << line;
    EXPECT_EQ(path.rfind("./usr/", 0), 0U) << "outside /usr: " << line;
    EXPECT_EQ(path.find("/include/"), std::string::npos) << "a header: " << line;
    EXPECT_NE(path.substr(path.size() - 2), ".a") << "a library: " << line;
    entries[path] = entry;
  }
  const struct {
    const char* path;
    const char* mode;
  } expected[] = {
      {"./usr/games/mossglen", "-rwxr-xr-x"},
      {"./usr/share/games/mossglen/PSAV.DAT", "-rw-r--r--"},
      {"./usr/share/games/mossglen/TIME.DAT", "-rw-r--r--"},
      {"./usr/share/man/man6/mossglen.6.gz", "-rw-r--r--"},
      {"./usr/share/applications/mossglen.desktop", "-rw-r--r--"},
      {"./usr/share/doc/mossglen/copyright", "-rw-r--r--"},
      {"./usr/share/doc/mossglen/changelog.gz", "-rw-r--r--"},
  };
  for (const auto& e : expected) {
    ASSERT_TRUE(entries.count(e.path)) << e.path;
    EXPECT_EQ(entries[e.path].mode, e.mode) << e.path;
  }
  for (const auto& [path, entry] : entries) {
    if (path.back() == '/') {
      EXPECT_EQ(entry.mode, "drwxr-xr-x") << path;
    }
  }

  // The dependencies come from the binary: the C library, the C++ library
  // and the terminal library at least.
  const std::string depends = runCommand("dpkg-deb -f " + shellQuote(deb_) + " Depends").output;
  std::cout << "Depends: " << depends;
  for (const char* library : {"libc6 (>=", "libstdc++6 (>=", "libtinfo6"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  EXPECT_EQ(runCommand("dpkg-deb -f " + shellQuote(deb_) + " Section").output, "games\n");
}

TEST_F(Package, LintianFindsNoError) {
  // lintian leaves a temporary file of its own behind in TMPDIR: here that
  // is the suite's scratch folder, which goes at its end.
  const CommandResult checked = runCommand("TMPDIR=" + shellQuote(scratch_->path().string()) +
                                           " lintian --pedantic --display-info " + shellQuote(deb_));
  std::cout << "lintian:\n" << checked.output;
  for (const std::string& line : linesOf(checked.output)) EXPECT_NE(line.rfind("E: ", 0), 0U) << line;
  EXPECT_EQ(checked.status, 0) << checked.output;
}

TEST_F(Package, TheFilesAreThoseOfTheSourceWithTheInstalledPaths) {
  EXPECT_EQ(fileBytes(tree_ / "usr/share/games/mossglen/PSAV.DAT"), fileBytes(kSource / "data/PSAV.DAT"));
  EXPECT_EQ(fileBytes(tree_ / "usr/share/games/mossglen/TIME.DAT"), fileBytes(kSource / "data/TIME.DAT"));

  const CommandResult file = runCommand("file -b " + game());
  EXPECT_NE(file.output.find(", stripped"), std::string::npos) << file.output;

  const std::string manual = runCommand("gzip -dc " + shellQuote((tree_ / "usr/share/man/man6/mossglen.6.gz").string())).output;
  EXPECT_EQ(manual.rfind(".TH MOSSGLEN 6 ", 0), 0U);
  EXPECT_NE(manual.find("/usr/share/games/mossglen/PSAV.DAT"), std::string::npos);
  EXPECT_NE(manual.find("\\-\\-default\\-folder"), std::string::npos);
  EXPECT_EQ(manual.find("/usr/local"), std::string::npos);

  const std::string changelog = runCommand("gzip -dc " + shellQuote((tree_ / "usr/share/doc/mossglen/changelog.gz").string())).output;
  EXPECT_EQ(changelog.rfind("mossglen (" MOSSGLEN_VERSION ") ", 0), 0U) << changelog;

  // The copyright file holds the licence of the source's LICENSE, word for word.
  const std::string copyright = fileBytes(tree_ / "usr/share/doc/mossglen/copyright");
  const std::vector<std::string> licence = linesOf(fileBytes(kSource / "LICENSE"));
  ASSERT_GT(licence.size(), 4U);
  for (std::size_t i = 4; i < licence.size(); ++i)
    EXPECT_NE(copyright.find(licence[i].empty() ? "\n .\n" : "\n " + licence[i] + "\n"), std::string::npos) << licence[i];

  const std::string desktop = fileBytes(tree_ / "usr/share/applications/mossglen.desktop");
  std::cout << "mossglen.desktop:\n" << desktop;
  for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Mossglen\n",
                           "\nExec=/usr/games/mossglen --default-folder\n", "\nTerminal=true\n",
                           "\nCategories=Game;RolePlaying;\n"})
    EXPECT_NE(desktop.find(line), std::string::npos) << line;
}

TEST_F(Package, TheUnpackedGameShowsItsVersionAndTheInstalledNewGame) {
  const CommandResult version = runCommand(game() + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "mossglen " MOSSGLEN_VERSION "\n");
  const CommandResult help = runCommand(game() + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("  /usr/share/games/mossglen\n"), std::string::npos) << help.output;
  EXPECT_EQ(help.output.find("/usr/local"), std::string::npos) << help.output;
}

TEST_F(Package, AFirstStartOfTheUnpackedGameMakesTheFolderAndGoesToCreation) {
  const std::filesystem::path home = scratch_->path() / "home";
  std::filesystem::create_directories(home);
  // As the desktop entry starts it, with the program from the unpacked tree.
  {
    TmuxSession started(home, "env HOME=" + shellQuote(home.string()) + " XDG_DATA_HOME= " + game() +
                                  " --default-folder");
    ASSERT_TRUE(started.started());
    ASSERT_NO_FATAL_FAILURE(declineCreation(started));
    std::cout << "A first start with --default-folder:\n" << started.pane();
  }
  EXPECT_TRUE(holdsANewGame(home / ".local/share/mossglen"));
  {
    TmuxSession started(home, "env HOME=" + shellQuote(home.string()) + " " + game() + " --folder games/first");
    ASSERT_TRUE(started.started());
    ASSERT_NO_FATAL_FAILURE(declineCreation(started));
  }
  EXPECT_TRUE(holdsANewGame(home / "games/first"));
}

}  // namespace
}  // namespace e2e
