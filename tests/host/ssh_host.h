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

// Replaces the one line of `text` starting with `start` (after a newline)
// by `line`; false when no line starts so.
bool replaceLine(std::string& text, const std::string& start, const std::string& line);

// Whether something listens on this port of 127.0.0.1 now.
bool accepts(int port);

// Every process below `ancestor`, children first found first.
std::vector<pid_t> descendantsOf(pid_t ancestor);
// Ends `root` (a child of this process) and every process below it with
// SIGKILL, all at once, as a machine that dies ends them.
void killTree(pid_t root);
// The command name of a process ("" when it is gone).
std::string processName(pid_t pid);

// A game folder holding a saved character, as a game left it (made here,
// mode 0700, with TIME.DAT of today).
void saveCharacterIn(const std::filesystem::path& folder, const SavedCharacter& character);

class SshHost {
 public:
  SshHost();
  ~SshHost();
  SshHost(const SshHost&) = delete;
  SshHost& operator=(const SshHost&) = delete;

  // Before start: the host shows this host key (a private key with its
  // .pub beside it) instead of one of its own, as hosts behind one address
  // must; and keeps its players in `folder` instead of its own.
  void useHostKey(const std::filesystem::path& key) { sharedHostKey_ = key; }
  void usePlayers(const std::filesystem::path& folder) { sharedPlayers_ = folder; }
  // Before start: the players' keys and games are in the game database
  // `store` (a URI of plain characters): sshd asks mossglen-authorized-keys
  // for the keys, run as `keysUser`, and the admin command keeps them there.
  void useStore(const std::string& store, const std::string& keysUser) {
    store_ = store;
    keysUser_ = keysUser;
  }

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
  std::filesystem::path players() const { return sharedPlayers_.empty() ? folder_ / "players" : sharedPlayers_; }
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
  // The same through another port of 127.0.0.1 in front of this host (a
  // load balancer), which shows the same host key.
  std::string sshThrough(int port, const std::filesystem::path& key, const std::string& options = "-t") const;

  // sshd's log so far.
  std::string log() const;
  // The running games (command name mossglen) under sshd.
  std::vector<pid_t> games() const;
  // The game playing in `folder`, found by its current folder; -1 if none.
  pid_t gameIn(const std::filesystem::path& folder) const;

  // Ends sshd and every process under it at once with SIGKILL, as a machine
  // that dies; the host stays stopped.
  void kill();

 private:
  void stop();
  std::string sshTo(int port, const std::filesystem::path& key, const std::string& options,
                    const std::string& command) const;

  support::TestFolder folder_{"mossglen-ssh-"};
  std::string user_;
  std::vector<std::pair<std::string, std::string>> changes_;
  std::string error_;
  pid_t sshd_ = -1;
  int port_ = 0;
  std::filesystem::path sharedHostKey_;
  std::filesystem::path sharedPlayers_;
  std::string store_;
  std::string keysUser_;
};

}  // namespace e2e
