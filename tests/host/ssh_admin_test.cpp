// The host's admin command (players added, listed and removed, spectators'
// lines apart; names, keys and key files it refuses; hand-written lines kept, a last one with no
// newline too; runs at the same time losing nothing) and the sshd snippet
// as sshd reads it in Debian's layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <thread>

#include "e2e/new_game_folder.h"
#include "support/temporary_folder.h"
#include "ssh_host.h"

namespace e2e {
namespace {

class SshAdmin : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = sshHostMissing(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
  }

  // The public key file of a new key pair.
  std::string publicKey(const std::string& name) { return host.newKey(name).string() + ".pub"; }
  // The key itself: type and base64, without the comment.
  static std::string keyOf(const std::string& publicKeyFile) {
    const std::string line = fileBytes(publicKeyFile);
    return line.substr(0, line.find(' ', line.find(' ') + 1));
  }
  std::string launcher() const { return (std::filesystem::path(std::getenv("MOSSGLEN_HOST_DIR")) / "mossglen-ssh-launch").string(); }

  SshHost host;
};

TEST_F(SshAdmin, AddsListsAndRemovesPlayers) {
  const std::string aliceKey = publicKey("alice");
  const std::string bobKey = publicKey("bob");
  SshHost::Admin result = host.admin("add alice " + shellQuote(aliceKey));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "added alice\n");
  // A key file with blank lines around the key, as an editor or a mail
  // leaves it, holds one key all the same.
  const std::filesystem::path bobBlank = host.folder() / "bob-blank.pub";
  std::ofstream(bobBlank, std::ios::binary) << "\n \n" << fileBytes(bobKey) << "\n\n";
  result = host.admin("add bob " + shellQuote(bobBlank.string()));
  EXPECT_EQ(result.status, 0) << result.output;
  // One line a player: nothing but a terminal, the launcher for that name.
  const std::string prefix = "restrict,pty,command=\"" + launcher() + " --players=" + host.players().string() + " ";
  EXPECT_EQ(fileBytes(host.keys()), prefix + "alice\" " + keyOf(aliceKey) + " alice\n" + prefix + "bob\" " +
                                        keyOf(bobKey) + " bob\n");
  EXPECT_EQ(modeOf(host.keys()), 0644u);
  for (const std::string& name : namesIn(host.folder())) {
    EXPECT_NE(name.rfind(".authorized_keys", 0), 0u) << "a temporary file left: " << name;
  }
  EXPECT_EQ(host.admin("list").output, "PLAYER                            LAST PLAY\n"
                                       "alice                             never\n"
                                       "bob                               never\n");

  // The last play is the last change of the player's files.
  host.saveCharacter("alice", SavedCharacter{});
  result = host.admin("list");
  EXPECT_TRUE(std::regex_search(result.output, std::regex("\nalice +20[0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]\n")))
      << result.output;

  result = host.admin("remove alice");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "removed alice; the folder " + host.playerFolder("alice").string() + " is kept\n");
  EXPECT_EQ(fileBytes(host.keys()), prefix + "bob\" " + keyOf(bobKey) + " bob\n");
  EXPECT_TRUE(std::filesystem::exists(host.playerFolder("alice") / "PLAYER.DAT"));
  result = host.admin("list");
  EXPECT_TRUE(std::regex_search(result.output, std::regex("\nbob +never\nalice +[-0-9: ]+ \\(no key\\)\n$"))) << result.output;
  EXPECT_EQ(host.admin("remove alice").output, "mossglen-players: there is no player named alice.\n");
  // The key is free again once its player is gone.
  EXPECT_EQ(host.admin("add alice " + shellQuote(aliceKey)).status, 0);
}

TEST_F(SshAdmin, RefusesBadNamesDuplicatesAndFilesThatAreNotOnePublicKey) {
  const std::string aliceKey = publicKey("alice");
  ASSERT_EQ(host.admin("add alice " + shellQuote(aliceKey)).status, 0);
  const std::string keys = fileBytes(host.keys());
  const std::string other = publicKey("other");
  const std::string otherPrivate = other.substr(0, other.size() - 4);
  auto file = [&](const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = host.folder() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  };
  const std::string badName = "mossglen-players: a name is 1 to 32 of a-z, 0-9, _ and -, starting with a-z or 0-9.\n";
  struct Refusal {
    std::string name;
    std::string keyFile;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {"../escape", other, badName},
      {"--spectate", other, badName},
      {"a/b", other, badName},
      {"a b", other, badName},
      {"", other, badName},
      {"a\nb", other, badName},
      {"a;id", other, badName},
      {"$(id)", other, badName},
      {"caf\xc3\xa9", other, badName},
      {std::string(33, 'a'), other, badName},
      {"Alice", other, badName},
      {"_alice", other, badName},
      {"alice", other, "mossglen-players: there is already a player named alice.\n"},
      {"bob", aliceKey, "mossglen-players: this key is already on a line of " + host.keys().string() + " (player alice).\n"},
      {"bob", otherPrivate, "mossglen-players: the key file must hold exactly one public key.\n"},
      {"bob", file("two.pub", fileBytes(other) + fileBytes(aliceKey)),
       "mossglen-players: the key file must hold exactly one public key.\n"},
      {"bob", file("empty.pub", ""), "mossglen-players: the key file must hold exactly one public key.\n"},
      {"bob", (host.folder() / "missing.pub").string(),
       "mossglen-players: cannot read the key file " + (host.folder() / "missing.pub").string() + ".\n"},
      {"bob", file("options.pub", "command=\"/bin/sh\" " + fileBytes(other)),
       "mossglen-players: the key file does not start with a public key type; give the .pub file of ssh-keygen.\n"},
      {"bob", file("not-base64.pub", "ssh-ed25519 AAAA$(id) x\n"), "mossglen-players: the key file's key is not base64.\n"},
      {"bob", file("not-a-key.pub", "ssh-ed25519 AAAAB3NzaC1 x\n"),
       "mossglen-players: ssh-keygen does not read the key file as a public key.\n"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name + " " + refusal.keyFile);
    const SshHost::Admin result = host.admin("add " + shellQuote(refusal.name) + " " + shellQuote(refusal.keyFile));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, refusal.message);
    EXPECT_EQ(fileBytes(host.keys()), keys);
  }
  EXPECT_FALSE(std::filesystem::exists(host.folder() / "escape"));
  EXPECT_FALSE(std::filesystem::exists(host.players()));
}

TEST_F(SshAdmin, KeepsHandWrittenLinesAndTheirKeys) {
  const std::string handKey = publicKey("hand");
  const std::string written = "# the admin's own note\n" + keyOf(handKey) + " someone@somewhere\n";
  std::ofstream(host.keys(), std::ios::binary) << written;
  EXPECT_EQ(host.admin("add hand " + shellQuote(handKey)).output,
            "mossglen-players: this key is already on a line of " + host.keys().string() + " (player -).\n");
  const std::string aliceKey = publicKey("alice");
  ASSERT_EQ(host.admin("add alice " + shellQuote(aliceKey)).status, 0);
  EXPECT_EQ(fileBytes(host.keys()).rfind(written, 0), 0u) << fileBytes(host.keys());
  // The list points at the line that forces no game.
  EXPECT_NE(host.admin("list").output.find("mossglen-players: line 2 of " + host.keys().string() +
                                           " does not start the game: its key may get a shell.\n"),
            std::string::npos)
      << host.admin("list").output;
  ASSERT_EQ(host.admin("remove alice").status, 0);
  EXPECT_EQ(fileBytes(host.keys()), written);
}

TEST_F(SshAdmin, AddsALineOfItsOwnAfterAHandWrittenLastLineWithNoNewline) {
  const std::string watcherKey = publicKey("watcher");
  const std::string written = "restrict,pty,command=\"" + launcher() + " --spectate\" " + keyOf(watcherKey) + " watcher";
  std::ofstream(host.keys(), std::ios::binary) << written;
  const std::string aliceKey = publicKey("alice");
  ASSERT_EQ(host.admin("add alice " + shellQuote(aliceKey)).status, 0);
  EXPECT_EQ(fileBytes(host.keys()), written + "\nrestrict,pty,command=\"" + launcher() + " --players=" + host.players().string() +
                                        " alice\" " + keyOf(aliceKey) + " alice\n");
  // The spectator's line is no player of the list.
  EXPECT_EQ(host.admin("list").output, "PLAYER                            LAST PLAY\n"
                                       "alice                             never\n"
                                       "1 spectator key(s): lines with --spectate, which watch games.\n");
}

TEST_F(SshAdmin, RunsAtTheSameTimeLoseNoPlayer) {
  constexpr int kPlayers = 12;
  std::vector<std::string> keys;
  for (int i = 0; i < kPlayers; ++i) keys.push_back(publicKey(std::string("p").append(std::to_string(i))));
  std::vector<std::thread> runs;
  std::vector<int> statuses(kPlayers, -1);
  for (int i = 0; i < kPlayers; ++i) {
    runs.emplace_back([&, i] {
      statuses[static_cast<std::size_t>(i)] =
          host.admin("add p" + std::to_string(i) + " " + shellQuote(keys[static_cast<std::size_t>(i)])).status;
    });
  }
  for (std::thread& run : runs) run.join();
  const std::string all = fileBytes(host.keys());
  for (int i = 0; i < kPlayers; ++i) {
    EXPECT_EQ(statuses[static_cast<std::size_t>(i)], 0);
    EXPECT_NE(all.find(" p" + std::to_string(i) + "\" " + keyOf(keys[static_cast<std::size_t>(i)])), std::string::npos)
        << "p" << i << " is missing:\n"
        << all;
  }
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), kPlayers);
}

// The snippet in /etc/ssh/sshd_config.d as Debian's sshd_config includes it
// (first, then its own settings), as `sshd -T` reads it for the game
// account and for anyone else.
TEST_F(SshAdmin, TheSnippetGivesTheGameAccountATerminalAndNothingElse) {
  const std::filesystem::path snippet = std::filesystem::path(std::getenv("MOSSGLEN_HOST_DIR")) / "sshd-mossglen.conf";
  ASSERT_EQ(runCommand("/usr/bin/ssh-keygen -q -t ed25519 -N '' -f " + shellQuote((host.folder() / "host_key").string()))
                .status,
            0);
  std::ofstream(host.folder() / "sshd_config")
      << "Include " << snippet.string() << "\nHostKey " << (host.folder() / "host_key").string()
      << "\nKbdInteractiveAuthentication no\nUsePAM yes\nX11Forwarding yes\nPrintMotd no\nAcceptEnv LANG LC_*\n"
         "Subsystem sftp /usr/lib/openssh/sftp-server\n";
  if (::geteuid() == 0) std::filesystem::create_directories("/run/sshd");
  auto settings = [&](const std::string& user) {
    return runCommand("/usr/sbin/sshd -T -f " + shellQuote((host.folder() / "sshd_config").string()) + " -C user=" + user +
                      ",host=somewhere,addr=127.0.0.1 2>&1")
        .output;
  };
  const std::string game = settings("mossglen");
  for (const char* setting :
       {"authenticationmethods publickey", "passwordauthentication no", "kbdinteractiveauthentication no",
        "permittty yes", "disableforwarding yes", "allowagentforwarding no", "allowtcpforwarding no",
        "allowstreamlocalforwarding no", "x11forwarding no", "permittunnel no", "permituserrc no", "maxsessions 1",
        "acceptenv TERM", "clientaliveinterval 8", "clientalivecountmax 2", "unusedconnectiontimeout 30",
        "setenv MOSSGLEN_IDLE_LIMIT=3600", "setenv MOSSGLEN_CONNECTIONS_PER_PLAYER=3"}) {
    EXPECT_NE(game.find(std::string("\n") + setting + "\n"), std::string::npos) << setting << " in\n" << game;
  }
  EXPECT_EQ(game.find("\nacceptenv LANG\n"), std::string::npos) << game;
  // The Match block ends with the snippet: anyone else keeps Debian's own.
  const std::string someone = settings("someone");
  EXPECT_NE(someone.find("\nx11forwarding yes\n"), std::string::npos) << someone;
  EXPECT_NE(someone.find("\nmaxsessions 10\n"), std::string::npos) << someone;
}

// The admin command as a command, needing no sshd: its help and version on
// standard output, and a clear word when ssh-keygen, which checks each key
// file, is not installed.
TEST(AdminCommand, ShowsItsHelpAndVersionAndNamesAMissingSshKeygen) {
  const char* folder = std::getenv("MOSSGLEN_HOST_DIR");
  if (folder == nullptr) GTEST_SKIP() << "MOSSGLEN_HOST_DIR is not set";
  const std::string command = shellQuote((std::filesystem::path(folder) / "mossglen-players").string());
  // Standard output only: what goes to standard error is dropped.
  CommandResult result = runCommand("{ " + command + " --help 2>/dev/null; }");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output.rfind("usage: mossglen-players ", 0), 0U) << result.output;
  EXPECT_NE(result.output.find("\nMore in mossglen-players(8).\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("\nReport bugs to: "), std::string::npos) << result.output;
  result = runCommand("{ " + command + " --version 2>/dev/null; }");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output.rfind("mossglen-players (Mossglen) " MOSSGLEN_VERSION "\nCopyright (C) 2026 ", 0), 0U)
      << result.output;
  // A wrong line still goes to standard error, with status 2.
  result = runCommand("{ " + command + " --frobnicate 2>/dev/null; }");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.output, "");

  // A PATH without ssh-keygen (nor anything else): refused before the key
  // file or the keys are looked at.
  support::TemporaryFolder scratch("mossglen-admin-");
  std::ofstream(scratch.path() / "alice.pub") << "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIDs alice\n";
  result = runCommand("env PATH=" + shellQuote((scratch.path() / "empty").string()) + " " + command +
                      " --keys=" + shellQuote((scratch.path() / "authorized_keys").string()) + " --players=/srv/players" +
                      " add alice " + shellQuote((scratch.path() / "alice.pub").string()));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output, "mossglen-players: ssh-keygen is missing: it checks the key file (install openssh-client).\n");
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "authorized_keys"));
}

}  // namespace
}  // namespace e2e
