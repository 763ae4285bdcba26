// A bounded load through HAProxy on loopback: MOSSGLEN_CLUSTER_LOAD_PLAYERS
// players (20 by default, at most 200), half over SSH and half through the
// web player, spread by HAProxy over both hosts, each going between the town
// square and the stats screen (which saves) a key every 100 ms for
// MOSSGLEN_CLUSTER_LOAD_SECONDS (3 by default, at most 60), once all have
// arrived (over about 20 s). Then the same
// players on one host with its own folders, reached straight, with no
// HAProxy and no database. The test fails on any failure; the figures (key to screen,
// memory of each host's servers and of each game) are printed for reading.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "cluster.h"
#include "host/load_player.h"
#include "host/ssh_fixture.h"

namespace e2e {
namespace {

// Proportional and resident memory of a process, in kB (0 when gone).
struct Memory {
  double pss = 0;
  double rss = 0;
  Memory& operator+=(const Memory& other) {
    pss += other.pss;
    rss += other.rss;
    return *this;
  }
};

Memory memoryOf(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  Memory memory;
  for (std::string line; std::getline(rollup, line);) {
    std::istringstream fields(line);
    std::string name;
    double kb = 0;
    fields >> name >> kb;
    if (name == "Pss:") memory.pss = kb;
    if (name == "Rss:") memory.rss = kb;
  }
  return memory;
}

// One host's servers (sshd and everything under it that is not a game, and
// the gateway) and its games, as they are now.
struct HostMemory {
  Memory servers;
  Memory games;
  int gameCount = 0;
};

HostMemory memoryOfHost(const SshHost& sshHost, const GatewayHost& gatewayHost) {
  HostMemory host;
  std::vector<pid_t> servers{sshHost.sshdPid(), gatewayHost.pid()};
  for (const pid_t pid : descendantsOf(sshHost.sshdPid())) {
    if (processName(pid) == "sshd") servers.push_back(pid);
  }
  for (const pid_t pid : servers) host.servers += memoryOf(pid);
  std::vector<pid_t> games = sshHost.games();
  for (const pid_t pid : gatewayHost.games()) games.push_back(pid);
  for (const pid_t pid : games) host.games += memoryOf(pid);
  host.gameCount = static_cast<int>(games.size());
  return host;
}

void printMemory(const char* title, const std::vector<HostMemory>& hosts) {
  Memory games;
  int count = 0;
  for (std::size_t i = 0; i < hosts.size(); ++i) {
    std::printf("  %s host %zu: sshd and gateway %.0f kB PSS (%.0f kB RSS) with %d games\n", title, i + 1,
                hosts[i].servers.pss, hosts[i].servers.rss, hosts[i].gameCount);
    games += hosts[i].games;
    count += hosts[i].gameCount;
  }
  if (count > 0) {
    std::printf("  %s per game: %.0f kB PSS, %.0f kB RSS (mean of %d)\n", title, games.pss / count, games.rss / count,
                count);
  }
}

class ClusterLoad : public ClusterTest {};

TEST_F(ClusterLoad, PlayersThroughHaproxyOnBothHostsBesideOneHostWithFolders) {
  const int players = fromEnvironment("MOSSGLEN_CLUSTER_LOAD_PLAYERS", 20, 200);
  const int seconds = fromEnvironment("MOSSGLEN_CLUSTER_LOAD_SECONDS", 3, 60);
  SshHost single;
  ASSERT_TRUE(single.start()) << single.error();
  GatewayHost singleGateway(folder.path() / "single-gateway", folder.path() / "single-state", "");
  ASSERT_TRUE(singleGateway.start()) << singleGateway.error();

  std::vector<std::string> cluster;
  std::vector<std::string> alone;
  for (int i = 0; i < players; ++i) {
    const std::string name = "player" + std::to_string(i);
    const SavedCharacter character = characterNamed("Hero" + std::to_string(i));
    if (i % 2 == 0) {
      importCharacter(store, folder.path(), name, character);
      const auto key = ssh(0).addPlayer(name);
      ASSERT_FALSE(key.empty());
      cluster.push_back("exec " + ssh(0).sshThrough(front->sshPort(), key, "-tt"));
      const auto singleKey = single.addPlayer(name);
      ASSERT_FALSE(singleKey.empty());
      single.saveCharacter(name, character);
      alone.push_back("exec " + single.ssh(singleKey, "-tt"));
    } else {
      importCharacter(store, folder.path(), name, character);
      const std::string token = gateway(0).addPlayer(name);
      ASSERT_FALSE(token.empty());
      cluster.push_back("exec " + webPlayerCommand(front->origin(), token));
      const std::string singleToken = singleGateway.addPlayer(name);
      ASSERT_FALSE(singleToken.empty());
      saveCharacterIn(singleGateway.gameFolder(name), character);
      alone.push_back("exec " + webPlayerCommand(singleGateway.origin(), singleToken));
    }
  }

  // Players arrive over about 20 s, not all in the same instant: the
  // figures are of the keys once all are there. A login may take long on a
  // busy machine (its time is among the figures): a minute is its bound.
  const auto spacing = std::chrono::milliseconds(20000 / players);
  const auto connectLimit = std::chrono::milliseconds(60000);
  std::vector<HostMemory> clusterMemory;
  const Crowd throughHaproxy = crowd(
      cluster, seconds, ssh(0).sshdPid(),
      [&] { clusterMemory = {memoryOfHost(ssh(0), gateway(0)), memoryOfHost(ssh(1), gateway(1))}; }, spacing,
      connectLimit);
  std::vector<HostMemory> singleMemory;
  const Crowd oneHost = crowd(
      alone, seconds, single.sshdPid(), [&] { singleMemory = {memoryOfHost(single, singleGateway)}; }, spacing,
      connectLimit);

  for (const Crowd* run : {&throughHaproxy, &oneHost}) {
    for (std::size_t i = 0; i < run->runs.size(); ++i) {
      EXPECT_EQ(run->runs[i].failure, "") << (run == &oneHost ? "on one host, " : "through HAProxy, ") << "player "
                                          << i << (i % 2 == 0 ? " (ssh)" : " (web)");
    }
    EXPECT_EQ(run->running, players) << "games running at once";
  }
  // HAProxy spread the players over both hosts.
  ASSERT_EQ(clusterMemory.size(), 2u);
  EXPECT_GT(clusterMemory[0].gameCount, 0);
  EXPECT_GT(clusterMemory[1].gameCount, 0);

  std::printf("%d players at once (%d over ssh, %d on the web) for %d s, a key every %lld ms each; %ld processors\n",
              players, (players + 1) / 2, players / 2, seconds, static_cast<long long>(kLoadKeyEvery.count()),
              ::sysconf(_SC_NPROCESSORS_ONLN));
  print("two hosts through HAProxy, games in PostgreSQL", throughHaproxy);
  printMemory("two hosts:", clusterMemory);
  print("one host with its own folders, no HAProxy", oneHost);
  printMemory("one host:", singleMemory);
}

}  // namespace
}  // namespace e2e
