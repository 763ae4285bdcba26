// Many players on the SSH host at once, on loopback: each connects with the
// real ssh client on a terminal of its own, reaches the town square, and
// goes between the town square and the stats screen ("v" and a key back) a
// key every 100 ms, for MOSSGLEN_SSH_LOAD_SECONDS (5 by default, at most
// 60) with MOSSGLEN_SSH_LOAD_PLAYERS players (50 by default, at most 100).
// The same players first play the same keys on terminals of their own
// without ssh, for reference. The test fails on any failure (a start, a
// screen not coming within 20 s, an end other than quitting); the figures
// it prints (time to the first screen, key to screen, processor time of
// games, sshd and clients) are for reading, not checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <latch>
#include <map>
#include <thread>

#include "e2e/process_probe.h"
#include "load_player.h"
#include "ssh_fixture.h"

namespace e2e {
namespace {

class SshLoad : public SshTest {};

TEST_F(SshLoad, ManyPlayersAtOncePressingKeys) {
  const int players = fromEnvironment("MOSSGLEN_SSH_LOAD_PLAYERS", 50, 100);
  const int seconds = fromEnvironment("MOSSGLEN_SSH_LOAD_SECONDS", 5, 60);
  std::vector<std::string> throughSsh;
  std::vector<std::string> local;
  for (int i = 0; i < players; ++i) {
    const std::string name = "player" + std::to_string(i);
    const SavedCharacter character = characterNamed("Hero" + std::to_string(i));
    host.saveCharacter("local" + std::to_string(i), character);
    const auto key = playerWith(name, character);
    ASSERT_FALSE(key.empty());
    throughSsh.push_back("exec " + host.ssh(key, "-tt"));
    local.push_back("exec " + shellQuote(gameProgram()) + " --folder=" +
                    shellQuote(host.playerFolder("local" + std::to_string(i)).string()));
  }

  // The same players on terminals of their own, without ssh: the reference.
  const Crowd reference = crowd(local, seconds, host.sshdPid());
  const Crowd remote = crowd(throughSsh, seconds, host.sshdPid());
  for (const Crowd* run : {&reference, &remote}) {
    for (std::size_t i = 0; i < run->runs.size(); ++i) {
      EXPECT_EQ(run->runs[i].failure, "") << (run == &remote ? "through ssh, " : "locally, ") << "player " << i;
    }
  }
  EXPECT_EQ(remote.running, players) << "games running at once under sshd";
  EXPECT_TRUE(host.games().empty()) << "games left after the quits";

  std::printf("%d players at once for %d s, a key every %lld ms each; %ld processors\n", players, seconds,
              static_cast<long long>(kLoadKeyEvery.count()), ::sysconf(_SC_NPROCESSORS_ONLN));
  print("through ssh", remote);
  print("locally, the same keys without ssh", reference);
}

}  // namespace
}  // namespace e2e
