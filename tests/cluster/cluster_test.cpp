// Two hosts behind HAProxy over one game database: a host killed in the
// middle of a game sends its players' next connection to the other host
// with the last save, and one player cannot play on both hosts at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "cluster.h"
#include "e2e/journey.h"
#include "save/database_store.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point from) {
  return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}


class ClusterFailover : public ClusterTest {
 protected:
  // An SSH player, added on the first host: the database has it for both.
  std::filesystem::path sshPlayerOnBoth(const std::string& name) { return ssh(0).addPlayer(name); }

  // Kills the host that plays now (`kill(i)`), reconnects with `connect`
  // and checks that the new game runs on the other host with the character:
  // the time from the kill to the new game's first screen, in ms.
  template <typename Kill, typename Connect, typename Playing>
  double failOver(const TmuxSession& game, const std::string& name, int dead, Kill kill, Connect connect,
                  Playing playingHost, const char* evidence) {
    EXPECT_EQ(gameLocks(), 1);
    // HAProxy's checks take the dead host out for new players, watched
    // while the player comes back.
    std::atomic<double> toDown{-1};
    const auto killed = Clock::now();
    kill(dead);
    std::thread watch([&] {
      if (pollUntil([&] { return front->serverStates().size() == 4 && !allUp(); }, kScreenWait)) {
        toDown = millisecondsSince(killed);
      }
    });
    // The game's session, and its lock, end with the game's process.
    EXPECT_TRUE(pollUntil([&] { return gameLocks() == 0; }, std::chrono::seconds(save::kDeadHostBound)));
    const double toUnlocked = millisecondsSince(killed);
    const auto again = connect();
    EXPECT_TRUE(again->waitFor(" Today's Weather")) << again->pane();
    const double toNewGame = millisecondsSince(killed);
    EXPECT_EQ(playingHost(), 1 - dead) << "the new game is not on the host that lives";
    startsWithTheSavedCharacter(*again, name);
    EXPECT_TRUE(game.waitForExit() >= 0) << "the player's client did not end with its host: " << game.pane();
    showEvidence(evidence, game.pane());
    watch.join();
    std::printf("kill to: the lock gone %.0f ms, a new game on the other host %.0f ms, HAProxy's check marking the "
                "host down %.0f ms\n",
                toUnlocked, toNewGame, toDown.load());
    again->type("q");
    EXPECT_EQ(again->waitForExit(), 0) << again->pane();
    return toNewGame;
  }
};

TEST_F(ClusterFailover, AnSshHostKilledMidGameTheNextConnectionPlaysTheLastSaveOnTheOtherHost) {
  const auto key = sshPlayerOnBoth("alice");
  const auto game = sshPlayer(key);
  ASSERT_NO_FATAL_FAILURE(createCharacter(*game, "Alicia"));
  const int dead = sshHostPlaying();
  ASSERT_GE(dead, 0);
  failOver(*game, "Alicia", dead, [&](int host) { ssh(host).kill(); }, [&] { return sshPlayer(key); },
           [&] { return sshHostPlaying(); }, "An SSH player's terminal when the host dies");
  EXPECT_TRUE(game->waitFor("closed by remote host")) << game->pane();
}

TEST_F(ClusterFailover, AGatewayKilledMidGameTheNextConnectionPlaysTheLastSaveOnTheOtherGateway) {
  const std::string token = gateway(0).addPlayer("bob");
  const auto game = webPlayer(token);
  ASSERT_NO_FATAL_FAILURE(createCharacter(*game, "Bobby"));
  const int dead = gatewayPlaying();
  ASSERT_GE(dead, 0);
  failOver(*game, "Bobby", dead, [&](int host) { gateway(host).kill(); }, [&] { return webPlayer(token); },
           [&] { return gatewayPlaying(); }, "A web player's terminal when the gateway dies");
  EXPECT_TRUE(game->waitFor("The connection to the game was lost.")) << game->pane();
}

class ClusterOneGame : public ClusterFailover {};

// The game's own refusal of a second game of a player in the database.
std::string lockMessage(const std::string& player) {
  return "mossglen: another game of " + player + " is running; finish it first.";
}

TEST_F(ClusterOneGame, TheSamePlayerOnBothSshHostsAtOnceTheSecondIsRefused) {
  const auto key = sshPlayerOnBoth("carol");
  const auto first = sshPlayer(key);
  ASSERT_NO_FATAL_FAILURE(createCharacter(*first, "Carla"));
  const int playingHost = sshHostPlaying();
  ASSERT_GE(playingHost, 0);
  // HAProxy sends the next connection to the host with fewer: the other.
  const auto second = sshPlayer(key);
  ASSERT_TRUE(second->waitFor(lockMessage("carol"))) << second->pane();
  EXPECT_NE(ssh(1 - playingHost).log().find("Accepted publickey"), std::string::npos)
      << "the second connection did not reach the other host";
  EXPECT_EQ(second->waitForExit(), 1) << second->pane();
  showEvidence("The same SSH player on the other host at once", second->pane());
  first->type("q");
  EXPECT_EQ(first->waitForExit(), 0) << first->pane();
}

TEST_F(ClusterOneGame, TheSamePlayerOnBothGatewaysAtOnceTheSecondIsRefused) {
  const std::string token = gateway(0).addPlayer("dave");
  const auto first = webPlayer(token);
  ASSERT_NO_FATAL_FAILURE(createCharacter(*first, "David"));
  const int playingHost = gatewayPlaying();
  ASSERT_GE(playingHost, 0);
  const auto second = webPlayer(token);
  ASSERT_TRUE(second->waitFor(lockMessage("dave"))) << second->pane();
  EXPECT_NE(gateway(1 - playingHost).log().find("dave from 127.0.0.1: connected"), std::string::npos)
      << "the second page did not reach the other gateway";
  EXPECT_TRUE(second->waitFor("The game has ended.")) << second->pane();
  showEvidence("The same web player on the other gateway at once", second->pane());
  first->type("q");
  EXPECT_EQ(first->waitForExit(), 0) << first->pane();
}

}  // namespace
}  // namespace e2e
