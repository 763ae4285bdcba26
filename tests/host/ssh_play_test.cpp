// Players of the SSH host: a new player's first connection makes that
// player's folder and a character in it, and the next one brings the
// character back; two players play at once, each with their own character;
// a player already playing is asked whether to end that game and play here.
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>

#include "ssh_fixture.h"

namespace e2e {
namespace {

class SshPlay : public SshTest {};

TEST_F(SshPlay, ANewPlayerCreatesACharacterInTheirFolderAndFindsItNextTime) {
  const auto key = host.addPlayer("alice");
  ASSERT_FALSE(key.empty());
  const std::vector<std::string> hostFiles = namesIn(host.folder());
  {
    TmuxSession first(host.folder(), host.ssh(key));
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitFor("Press a key, bub")) << first.pane();
    EXPECT_TRUE(rowsAre(first.rows(), wannaPlayRows()));
    showEvidence("A new player's first connection", first.pane());
    first.type("y");
    ASSERT_TRUE(first.waitFor("What's your name bub?")) << first.pane();
    first.type("Alicia");
    first.press("Enter");
    ASSERT_TRUE(first.waitFor("Alicia? Are you sure?")) << first.pane();
    first.type("y");
    ASSERT_TRUE(first.waitFor("(F/M)")) << first.pane();
    first.type("f");
    ASSERT_TRUE(first.waitFor("Ya got 3 tries for stats. Ya want these?")) << first.pane();
    first.type("y");
    ASSERT_TRUE(first.waitFor("<MORE>")) << first.pane();
    first.type(" ");
    ASSERT_TRUE(first.waitFor("Alicia's Stats")) << first.pane();
    first.type(" ");
    ASSERT_TRUE(first.waitFor("Your choice, Alicia?")) << first.pane();
    ASSERT_NO_FATAL_FAILURE(quit(first));
    showEvidence("The end of the first connection", first.pane());
  }

  // The character is in alice's folder, private to the game account, and
  // nothing else of the host changed but the new players' folder.
  std::vector<std::string> expectedHostFiles = hostFiles;
  expectedHostFiles.push_back("players");
  std::sort(expectedHostFiles.begin(), expectedHostFiles.end());
  EXPECT_EQ(namesIn(host.folder()), expectedHostFiles);
  EXPECT_EQ(namesIn(host.players()), (std::vector<std::string>{".connections", ".recordings", "alice"}));
  const auto folder = host.playerFolder("alice");
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"PLAYER.DAT", "PSAV.DAT", "TIME.DAT", "statz.dat"}));
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(host.admin("list").output.find("never"), std::string::npos) << host.admin("list").output;

  TmuxSession second(host.folder(), host.ssh(key));
  ASSERT_TRUE(second.started());
  ASSERT_TRUE(second.waitUntil([](const std::vector<std::string>& rows) {
    return rows[2] == " Today's Weather" && isWeatherText(rows[4]);
  })) << second.pane();
  showEvidence("The second connection: the weather", second.pane());
  second.type(" ");
  ASSERT_TRUE(second.waitFor("Alicia's Stats")) << second.pane();
  second.type(" ");
  ASSERT_TRUE(second.waitFor("Your choice, Alicia?")) << second.pane();
  EXPECT_TRUE(rowsAre(second.rows(), townSquareRows(second.rows()[4], "Alicia")));
  showEvidence("The second connection: the town", second.pane());
  ASSERT_NO_FATAL_FAILURE(quit(second));
}

TEST_F(SshPlay, TwoPlayersAtOnceEachSeeTheirOwnCharacter) {
  SavedCharacter alicia = characterNamed("Alicia");
  alicia.gold = 321;
  alicia.sex = " Female";
  SavedCharacter bruno = characterNamed("Bruno");
  bruno.gold = 4567;
  const auto aliceKey = playerWith("alice", alicia);
  const auto bobKey = playerWith("bob", bruno);
  ASSERT_FALSE(aliceKey.empty());
  ASSERT_FALSE(bobKey.empty());

  TmuxSession alice(host.folder(), host.ssh(aliceKey));
  TmuxSession bob(host.folder(), host.ssh(bobKey));
  ASSERT_TRUE(alice.started() && bob.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(alice, alicia));
  ASSERT_NO_FATAL_FAILURE(enterTown(bob, bruno));
  // Two games, one in each player's folder.
  EXPECT_EQ(host.games().size(), 2u);
  EXPECT_GT(host.gameIn(host.playerFolder("alice")), 0);
  EXPECT_GT(host.gameIn(host.playerFolder("bob")), 0);
  alice.type("v");
  bob.type("v");
  EXPECT_TRUE(alice.waitForScreen(statsRows(alicia)));
  EXPECT_TRUE(bob.waitForScreen(statsRows(bruno)));
  alice.type(" ");
  bob.type(" ");
  ASSERT_TRUE(alice.waitFor("Your choice, Alicia?")) << alice.pane();
  ASSERT_TRUE(bob.waitFor("Your choice, Bruno?")) << bob.pane();
  ASSERT_NO_FATAL_FAILURE(quit(alice));
  ASSERT_NO_FATAL_FAILURE(quit(bob));
  // Each folder holds its own character as the stats screens saved it.
  EXPECT_EQ(fileBytes(host.playerFolder("alice") / "PLAYER.DAT"), alicia.playerFile());
  EXPECT_EQ(fileBytes(host.playerFolder("bob") / "PLAYER.DAT"), bruno.playerFile());
}

TEST_F(SshPlay, APlayerAlreadyPlayingIsAskedAndMayLeaveTheGameOrTakeItOver) {
  const SavedCharacter alicia = characterNamed("Alicia");
  InTown alice;
  ASSERT_NO_FATAL_FAILURE(playInTown("alice", alicia, alice));
  const TmuxSession& playing = *alice.client;
  const auto& key = alice.key;
  const pid_t first = host.gameIn(host.playerFolder("alice"));
  ASSERT_GT(first, 0);

  // No: the refusal, and the first game goes on as it was.
  {
    TmuxSession again(host.folder(), host.ssh(key));
    ASSERT_TRUE(again.started());
    ASSERT_TRUE(again.waitFor("End it (its last save is kept) and play here? (y/n)")) << again.pane();
    showEvidence("A second connection of a player already playing", again.pane());
    again.type("n");
    again.press("Enter");
    EXPECT_EQ(again.waitForExit(), 1) << again.pane();
    EXPECT_TRUE(shows(again, "mossglen: another game is running in this folder; finish it first."));
    EXPECT_TRUE(shows(again, "Connection to 127.0.0.1 closed."));
  }
  playing.type("v");
  EXPECT_TRUE(playing.waitForScreen(statsRows(alicia)));
  playing.type(" ");
  ASSERT_TRUE(playing.waitFor("Your choice, Alicia?")) << playing.pane();

  // Yes: the first game ends as on a hang-up, keeping its last save, and
  // the new connection plays at once.
  TmuxSession back(host.folder(), host.ssh(key));
  ASSERT_TRUE(back.started());
  ASSERT_TRUE(back.waitFor("play here? (y/n)")) << back.pane();
  const auto answered = std::chrono::steady_clock::now();
  back.type("y");
  back.press("Enter");
  ASSERT_NO_FATAL_FAILURE(enterTown(back, alicia));
  std::cout << "the new game was in the town square "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - answered).count()
            << " ms after the yes\n";
  EXPECT_GE(playing.waitForExit(), 0) << playing.pane();
  EXPECT_TRUE(shows(playing, "Connection to 127.0.0.1 closed."));
  EXPECT_EQ(::kill(first, 0), -1) << "the first game still runs";
  EXPECT_EQ(fileBytes(host.playerFolder("alice") / "PLAYER.DAT"), alicia.playerFile());
  ASSERT_NO_FATAL_FAILURE(quit(back));
}

}  // namespace
}  // namespace e2e
