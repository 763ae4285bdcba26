// The players of the cluster, kept in the game database: a character made
// over SSH plays on the web, a player added on one host plays on the other,
// a removed one is refused on both (and a web player's game in play ends),
// and a database restarted under running games loses nothing saved.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "cluster.h"
#include "e2e/journey.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;


void quits(const TmuxSession& game) {
  game.type("q");
  EXPECT_EQ(game.waitForExit(), 0) << game.pane();
}

// A used link, and no session left: the player was removed.
constexpr const char* kRefusedLink = "This link is not valid: it was used already, replaced by a new one";

class ClusterPlayers : public ClusterTest {};

TEST_F(ClusterPlayers, ACharacterMadeOverSshPlaysOnTheWebAndBack) {
  const auto key = ssh(0).addPlayer("alice");
  ASSERT_FALSE(key.empty());
  {
    const auto overSsh = sshPlayer(key);
    ASSERT_NO_FATAL_FAILURE(createCharacter(*overSsh, "Alicia"));
    quits(*overSsh);
  }
  // The same player on the web, added on the other host's gateway.
  const std::string token = gateway(1).addPlayer("alice");
  ASSERT_FALSE(token.empty());
  {
    const auto onTheWeb = webPlayer(token);
    ASSERT_NO_FATAL_FAILURE(startsWithTheSavedCharacter(*onTheWeb, "Alicia"));
    showEvidence("A character made over SSH, on the web", onTheWeb->pane());
    quits(*onTheWeb);
  }
  const auto again = sshPlayer(key);
  ASSERT_NO_FATAL_FAILURE(startsWithTheSavedCharacter(*again, "Alicia"));
  quits(*again);
}

TEST_F(ClusterPlayers, AnSshPlayerAddedOnOneHostPlaysOnTheOtherAndRemovedIsRefusedOnBoth) {
  const auto key = ssh(0).addPlayer("erin");
  ASSERT_FALSE(key.empty());
  {
    const auto onTheOther = sshPlayerOn(1, key);
    ASSERT_TRUE(onTheOther->waitFor("Press a key, bub")) << onTheOther->pane();
    onTheOther->type("n");
    EXPECT_EQ(onTheOther->waitForExit(), 0) << onTheOther->pane();
  }
  const SshHost::Admin listed = ssh(1).admin("list");
  EXPECT_NE(listed.output.find("erin"), std::string::npos) << listed.output;
  const SshHost::Admin removed = ssh(1).admin("remove erin");
  ASSERT_EQ(removed.status, 0) << removed.output;
  for (int host = 0; host < 2; ++host) {
    const auto refused = sshPlayerOn(host, key);
    EXPECT_TRUE(refused->waitFor("Permission denied (publickey)")) << "host " << host << ": " << refused->pane();
    EXPECT_EQ(refused->waitForExit(), 255) << refused->pane();
  }
  // Added again, the key finds the same player's games.
  EXPECT_EQ(ssh(0).admin("add erin " + shellQuote(key.string() + ".pub")).status, 0);
}

TEST_F(ClusterPlayers, AWebPlayerAddedOnOneGatewayPlaysOnTheOtherAndRemovedIsEndedAndRefusedOnBoth) {
  const std::string token = gateway(0).addPlayer("fay");
  ASSERT_FALSE(token.empty());
  const auto playing = webPlayerOn(1, token);
  ASSERT_TRUE(playing->waitFor("Press a key, bub")) << playing->pane();
  // Removed on the first gateway: the game on the second ends.
  const auto removedAt = Clock::now();
  const CommandResult removed = gateway(0).admin("remove-player fay");
  ASSERT_EQ(removed.status, 0) << removed.output;
  ASSERT_TRUE(playing->waitFor("The host removed this player; the game kept its last save."))
      << playing->pane();
  const double toEnd = std::chrono::duration<double, std::milli>(Clock::now() - removedAt).count();
  EXPECT_EQ(playing->waitForExit(), 1) << playing->pane();
  EXPECT_TRUE(pollUntil([&] { return gateway(1).games().empty(); }, 6s)) << "the removed player's game still runs";
  std::printf("a web player removed on one gateway: the game on the other ended after %.0f ms\n", toEnd);
  showEvidence("A web player removed while playing", playing->pane());
  for (int host = 0; host < 2; ++host) {
    const auto refused = webPlayerOn(host, token);
    EXPECT_TRUE(refused->waitFor(kRefusedLink)) << "gateway " << host << ": " << refused->pane();
    EXPECT_EQ(refused->waitForExit(), 1) << refused->pane();
  }
}

// The token after the '#' of a link an admin command printed.
std::string tokenOf(const CommandResult& printed) {
  const std::size_t hash = printed.output.find('#');
  if (printed.status != 0 || hash == std::string::npos) return "";
  return printed.output.substr(hash + 1, 43);
}

TEST_F(ClusterPlayers, ANewLinkMadeOnOneGatewayStopsTheOldOneOnBoth) {
  const std::string old = gateway(0).addPlayer("gus");
  ASSERT_FALSE(old.empty());
  const CommandResult renewed = gateway(1).admin("new-link gus");
  const std::string link = tokenOf(renewed);
  ASSERT_EQ(link.size(), 43U) << renewed.output;
  for (int host = 0; host < 2; ++host) {
    const auto refused = webPlayerOn(host, old);
    EXPECT_TRUE(refused->waitFor(kRefusedLink)) << "gateway " << host << ": " << refused->pane();
    EXPECT_EQ(refused->waitForExit(), 1) << refused->pane();
  }
  const auto playing = webPlayerOn(0, link);
  ASSERT_TRUE(playing->waitFor("Press a key, bub")) << playing->pane();
  playing->type("n");
  EXPECT_EQ(playing->waitForExit(), 0) << playing->pane();
}

// A visitor's sign-up on one gateway over the game database: a session at
// once, and a link for another browser that plays on the other gateway; the
// name is then taken on both.
TEST_F(ClusterPlayers, ASignUpOnOneGatewayGivesASessionAndALinkThatPlaysOnTheOther) {
  const auto at = [&](int host) { return "http://127.0.0.1:" + std::to_string(gateway(host).port()); };
  const CommandResult signedUp = webSignUp(front->origin(), at(0), "ida");
  ASSERT_EQ(signedUp.output.rfind("201 cookie {\"name\":\"ida\",\"link\":", 0), 0U) << signedUp.output;
  const std::string link = tokenOf(signedUp);
  ASSERT_EQ(link.size(), 43U) << signedUp.output;
  const auto playing = webPlayerOn(1, link);
  ASSERT_TRUE(playing->waitFor("Press a key, bub")) << playing->pane();
  playing->type("n");
  EXPECT_EQ(playing->waitForExit(), 0) << playing->pane();
  for (int host = 0; host < 2; ++host) {
    const CommandResult again = webSignUp(front->origin(), at(host), "ida");
    EXPECT_EQ(again.output.rfind("409 none The name ida is taken.", 0), 0U) << again.output;
  }
  // Nor does a visitor get an SSH player's character.
  ASSERT_FALSE(ssh(0).addPlayer("jo").empty());
  const CommandResult taken = webSignUp(front->origin(), at(1), "jo");
  EXPECT_EQ(taken.output.rfind("409 none The name jo is taken.", 0), 0U) << taken.output;
}

class ClusterDatabaseRestart : public ClusterTest {};

TEST_F(ClusterDatabaseRestart, GamesStopWithTheirErrorNothingSavedIsLostAndNewGamesStartOnceItIsBack) {
  const auto key = ssh(0).addPlayer("gina");
  const std::string token = gateway(0).addPlayer("hal");
  ASSERT_FALSE(key.empty());
  ASSERT_FALSE(token.empty());
  const auto overSsh = sshPlayerOn(0, key);
  const auto onTheWeb = webPlayerOn(1, token);
  ASSERT_NO_FATAL_FAILURE(createCharacter(*overSsh, "Gina"));
  ASSERT_NO_FATAL_FAILURE(createCharacter(*onTheWeb, "Hal"));

  // A fast shutdown ends every session; the games see it at their next save.
  database->stop();
  for (const TmuxSession* game : {overSsh.get(), onTheWeb.get()}) {
    game->type("v");
    EXPECT_TRUE(game->waitFor("Cannot save")) << game->pane();
    EXPECT_TRUE(game->waitFor("Hit any key to return to system")) << game->pane();
  }
  std::this_thread::sleep_for(600ms);  // the stop drops keys typed in its first 500 ms
  showEvidence("An SSH game when the database goes away", overSsh->pane());
  showEvidence("A web game when the database goes away", onTheWeb->pane());
  for (const TmuxSession* game : {overSsh.get(), onTheWeb.get()}) {
    game->type(" ");
    EXPECT_GE(game->waitForExit(), 0) << game->pane();
  }
  EXPECT_TRUE(pollUntil([&] { return ssh(0).games().empty() && gateway(1).games().empty(); }, kScreenWait))
      << "a game still runs";
  // While the database is away, no key is found: the SSH host refuses.
  {
    const auto refused = sshPlayerOn(1, key);
    EXPECT_TRUE(refused->waitFor("Permission denied (publickey)")) << refused->pane();
  }

  database->start();
  const auto sshAgain = sshPlayerOn(1, key);
  const auto webAgain = webPlayerOn(0, token);
  ASSERT_NO_FATAL_FAILURE(startsWithTheSavedCharacter(*sshAgain, "Gina"));
  ASSERT_NO_FATAL_FAILURE(startsWithTheSavedCharacter(*webAgain, "Hal"));
  quits(*sshAgain);
  quits(*webAgain);
}

}  // namespace
}  // namespace e2e
