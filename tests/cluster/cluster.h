// A cluster of two game hosts behind HAProxy, all on 127.0.0.1 with free
// ports, for the cluster tests: one PostgreSQL server (a PgServer) holding
// the players and their games, two sshd (each an SshHost with the host
// snippet, showing one shared host key, reading keys from the database) and
// two browser gateways over the same database, each host with its own
// folder, and one HAProxy in front, running the example configuration of
// host/haproxy.cfg with only its addresses changed.
//
// Offered to: the tests in tests/cluster/. Every process is started here
// and stopped by its pid; folders are kept when a test failed.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/saved_game.h"
#include "e2e/tmux_session.h"
#include "host/ssh_host.h"
#include "support/pg_server.h"
#include "support/test_folder.h"

namespace e2e {

// The programs a cluster needs beyond an SSH host's; "" when all are there.
std::string clusterMissing();

// The shell command of a web player of the gateway at `origin`, reached
// at `target` (the origin itself unless given).
std::string webPlayerCommand(const std::string& origin, const std::string& token, const std::string& target = "");

// A visitor's sign-up as `name` on the gateway at `target`, from the page of
// `origin`: the output is the answer's status, "cookie" or "none" for its
// session cookie, and its body, on one line.
CommandResult webSignUp(const std::string& origin, const std::string& target, const std::string& name);

// Runs until `ready` holds or `limit` passes; whether it held.
bool pollUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit);

// One browser gateway (the real mossglen-web on node) on a free port.
class GatewayHost {
 public:
  // `state` is the gateway's state folder; `origin` the address players
  // open (HAProxy's), from which the page's WebSocket must come; "" for
  // the gateway's own address. With a `store`, the players and their games
  // are in that game database.
  GatewayHost(std::filesystem::path folder, std::filesystem::path state, std::string origin, std::string store = "");
  ~GatewayHost();
  GatewayHost(const GatewayHost&) = delete;
  GatewayHost& operator=(const GatewayHost&) = delete;

  bool start();
  const std::string& error() const { return error_; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string origin() const { return origin_; }
  std::filesystem::path gameFolder(const std::string& name) const { return state_ / "games" / name; }

  // Adds a player with the admin command; the token of the link it printed
  // ("" with a failure).
  std::string addPlayer(const std::string& name) const;
  CommandResult admin(const std::string& arguments) const;
  // The games the gateway runs now.
  std::vector<pid_t> games() const;
  std::string log() const;
  // SIGKILL to the gateway and its games at once.
  void kill();
  // SIGTERM, as systemd stops it; waits for its end.
  int stop();

 private:
  std::filesystem::path folder_;
  std::filesystem::path state_;
  std::string origin_;
  std::string store_;
  std::string error_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The game's commands for the game database, beside the game in the build.
std::filesystem::path hostPlayersCommand();
// Puts a saved character into the database as the player `name` (through
// mossglen-store --import, from a folder made in `scratch`).
void importCharacter(const std::string& store, const std::filesystem::path& scratch, const std::string& name,
                     const SavedCharacter& character);

// HAProxy in front of the hosts.
class HaproxyFront {
 public:
  explicit HaproxyFront(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~HaproxyFront();
  HaproxyFront(const HaproxyFront&) = delete;
  HaproxyFront& operator=(const HaproxyFront&) = delete;

  // Picks its two ports: before the gateways start, which need the origin.
  void choosePorts();
  // The example configuration with the hosts' ports; starts HAProxy.
  bool start(const std::vector<int>& sshPorts, const std::vector<int>& gatewayPorts);
  const std::string& error() const { return error_; }
  int sshPort() const { return sshPort_; }
  int webPort() const { return webPort_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(webPort_); }

  // Each server's state as HAProxy's checks see it ("UP", "DOWN", ...), by
  // its name in the configuration (host1, host2, gateway1, gateway2).
  std::map<std::string, std::string> serverStates() const;
  // HAProxy's own pid.
  pid_t pid() const { return pid_; }

 private:
  std::filesystem::path folder_;
  std::string error_;
  pid_t pid_ = -1;
  int sshPort_ = 0;
  int webPort_ = 0;
};

// From a new game's first screen to the town square of `name`.
void createCharacter(const TmuxSession& game, const std::string& name);
// A later start of `name`: the weather, the stats of its last save, the town.
void startsWithTheSavedCharacter(const TmuxSession& game, const std::string& name);

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host whose sshd or gateway runs a game now; -1 if none, -2 if both.
  int sshHostPlaying() const;
  int gatewayPlaying() const;
  // Both HAProxy's SSH servers and gateways UP within the bound.
  bool allUp() const;

  // A player's terminal through HAProxy: ssh with the key, or the web
  // player with the token.
  std::unique_ptr<TmuxSession> sshPlayer(const std::filesystem::path& key) const;
  std::unique_ptr<TmuxSession> webPlayer(const std::string& token) const;
  // The same straight to one host, not through HAProxy.
  std::unique_ptr<TmuxSession> sshPlayerOn(int host, const std::filesystem::path& key) const;
  std::unique_ptr<TmuxSession> webPlayerOn(int host, const std::string& token) const;

  // The advisory locks of games held in the database now.
  int gameLocks() const;

  // Host 0 or 1.
  SshHost& ssh(int host) const { return *ssh_[static_cast<std::size_t>(host)]; }
  GatewayHost& gateway(int host) const { return *gateways_[static_cast<std::size_t>(host)]; }

  support::TestFolder folder{"mossglen-cluster-"};
  std::unique_ptr<support::PgServer> database;
  std::string store;  // the database as a URI of plain characters
  std::array<std::unique_ptr<SshHost>, 2> ssh_;
  std::array<std::unique_ptr<GatewayHost>, 2> gateways_;
  std::unique_ptr<HaproxyFront> front;
};

}  // namespace e2e
