// A private SSH game host for the end-to-end tests: a real sshd on 127.0.0.1
// and a free port, configured with the host's sshd snippet, its own host key,
// pid file and authorized_keys in a temporary folder, and the players added
// by the host's admin command with throwaway keys. The game account is the
// user running the tests (root in CI: sshd must be root to take a login;
// the snippet's Match block is given that user's name).
//
// Offered to: the tests in tests/host/. The host stops its sshd by pid, and
// every process started under it, when it goes; the folder is kept when a
// test failed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "e2e/new_game_folder.h"
#include "e2e/saved_game.h"
#include "support/test_folder.h"

namespace e2e {

// The programs a host needs; "" when all are there, else what is missing.
std::string sshHostMissing();
// Why sshd could not hand a player a terminal on this machine, in one line;
// "" when it can. Checked first, so that such a test fails at once with the
// cause rather than after its waits for screens run out.
std::string sshHostCannotRun();

// A port of 127.0.0.1 that nothing listens on now, as the system hands one
// out; 0 when none came.
int freePort();

// Every process below `ancestor`, children first found first.
std::vector<pid_t> descendantsOf(pid_t ancestor);
// The command name of a process ("" when it is gone).
std::string processName(pid_t pid);

class SshHost {
 public:
  SshHost();
  ~SshHost();
  SshHost(const SshHost&) = delete;
  SshHost& operator=(const SshHost&) = delete;

  // Before start: the snippet's line starting with `start` (a tab, then the
  // setting's name) becomes `line`, as an admin would change it; start then
  // fails when the snippet has no such line.
  void changeSnippet(const std::string& start, const std::string& line) { changes_.emplace_back(start, line); }
  // Starts sshd; false (with a message in `error()`) when it did not come up.
  bool start();
  const std::string& error() const { return error_; }
  pid_t sshdPid() const { return sshd_; }
  int port() const { return port_; }

  const std::filesystem::path& folder() const { return folder_.path(); }
  std::filesystem::path players() const { return folder_ / "players"; }
  std::filesystem::path keys() const { return folder_ / "authorized_keys"; }
  std::filesystem::path playerFolder(const std::string& name) const { return players() / name; }

  // A new key pair for `name` (the private key's path); the admin command
  // adds the player with it. Empty when the command failed.
  std::filesystem::path addPlayer(const std::string& name);
  // A new key pair only, not added.
  std::filesystem::path newKey(const std::string& name);
  // Runs the admin command with these arguments (already quoted for the
  // shell), on this host's keys and players.
  struct Admin {
    int status = -1;
    std::string output;  // standard output and standard error
  };
  Admin admin(const std::string& arguments) const;
  // Appends a line to authorized_keys as it stands, as a hand edit would.
  void appendKeyLine(const std::string& line) const;

  // The player's folder holding a saved character, as a game left it (made
  // here, mode 0700, with TIME.DAT of today).
  void saveCharacter(const std::string& name, const SavedCharacter& character) const;

  // A shell command line running the ssh client with `key` against this
  // host: `options` go before the destination, `command` (already quoted)
  // after it. The client knows the host's key and reads no configuration.
  std::string ssh(const std::filesystem::path& key, const std::string& options = "-t",
                  const std::string& command = "") const;

  // sshd's log so far.
  std::string log() const;
  // The running games (command name mossglen) under sshd.
  std::vector<pid_t> games() const;
  // The game playing in `folder`, found by its current folder; -1 if none.
  pid_t gameIn(const std::filesystem::path& folder) const;

 private:
  void stop();

  support::TestFolder folder_{"mossglen-ssh-"};
  std::string user_;
  std::vector<std::pair<std::string, std::string>> changes_;
  std::string error_;
  pid_t sshd_ = -1;
  int port_ = 0;
};

}  // namespace e2e
