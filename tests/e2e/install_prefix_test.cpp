// `cmake --install` of this build under a prefix other than the one it was
// configured with: the files that name installed paths (the desktop entry,
// the manual pages, the SSH host's scripts and snippet) are written for the
// prefix installed to, and the installed game's --help finds the new game
// beside itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "new_game_folder.h"
#include "support/temporary_folder.h"
#include "tmux_session.h"

namespace e2e {
namespace {

TEST(InstallPrefix, TheInstalledFilesNameThePrefixInstalledTo) {
  support::TemporaryFolder scratch("mossglen-prefix-");
  const std::filesystem::path prefix = scratch.path() / "opt games";
  const CommandResult installed =
      runCommand("cmake --install " + shellQuote(MOSSGLEN_BUILD_DIR) + " --prefix " + shellQuote(prefix.string()));
  ASSERT_EQ(installed.status, 0) << installed.output;
  const std::string p = prefix.string();
  const std::string configured = MOSSGLEN_INSTALL_PREFIX;

  const struct {
    const char* file;
    std::string holds;
  } cases[] = {
      {"share/applications/mossglen.desktop", "\nExec=" + p + "/games/mossglen --default-folder\n"},
      {"share/applications/mossglen.desktop", "\nTryExec=" + p + "/games/mossglen\n"},
      {"libexec/mossglen/mossglen-ssh-launch", "\ngame='" + p + "/games/mossglen'\n"},
      {"sbin/mossglen-players", "\nlauncher='" + p + "/libexec/mossglen/mossglen-ssh-launch'\n"},
  };
  for (const auto& c : cases) {
    const std::string text = fileBytes(prefix / c.file);
    EXPECT_NE(text.find(c.holds), std::string::npos) << c.file << " lacks " << c.holds << ":\n" << text;
  }
  const std::string manual = runCommand("gzip -dc " + shellQuote((prefix / "share/man/man6/mossglen.6.gz").string())).output;
  EXPECT_NE(manual.find(p + "/share/games/mossglen/PSAV.DAT"), std::string::npos) << manual;
  const std::string admin = runCommand("gzip -dc " + shellQuote((prefix / "share/man/man8/mossglen-players.8.gz").string())).output;
  EXPECT_NE(admin.find(p + "/libexec/mossglen/mossglen-ssh-launch"), std::string::npos) << admin;
  EXPECT_EQ(modeOf(prefix / "sbin/mossglen-players"), 0755U);

  const CommandResult help = runCommand(shellQuote((prefix / "games/mossglen").string()) + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("\n  " + p + "/share/games/mossglen\n"), std::string::npos) << help.output;

  // Nothing names where the build would have put the game.
  if (p.rfind(configured, 0) != 0) {
    for (const char* file : {"share/applications/mossglen.desktop", "libexec/mossglen/mossglen-ssh-launch",
                             "sbin/mossglen-players"}) {
      for (const char* place : {"/games/mossglen", "/libexec/mossglen/"})
        EXPECT_EQ(fileBytes(prefix / file).find(configured + place), std::string::npos) << file;
    }
    EXPECT_EQ(manual.find(configured + "/share/games"), std::string::npos);
    EXPECT_EQ(help.output.find(configured + "/share/games"), std::string::npos);
  }
}

}  // namespace
}  // namespace e2e
