/*
 * Takes a player from a saved character to the town square and out again, by typing keys into an
 * ssh client run in tmux and waiting for known rows on its screen. SetUp starts the shared host
 * first; playInTown then saves, adds and connects the player and leaves the screens to enterTown.
 * quit expects the town square to be showing.
 */
#include "ssh_fixture.h"

namespace e2e {

void SshTest::SetUp() {
  // Missing programs skip the test; a machine that has them but cannot hand out a terminal fails
  // it.
  if (const std::string missing = sshHostMissing(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
  if (const std::string cause = sshHostCannotRun(); !cause.empty()) FAIL() << cause;
  ASSERT_TRUE(host.start()) << host.error();
}

SavedCharacter characterNamed(const std::string& name) {
  SavedCharacter character;
  character.name = name;
  return character;
}

std::filesystem::path SshTest::playerWith(const std::string& name, const SavedCharacter& character) {
  host.saveCharacter(name, character);
  return host.addPlayer(name);
}

// The results leave through `playing`, since gtest's ASSERT macros need a function that returns
// void.
void SshTest::playInTown(const std::string& name, const SavedCharacter& character, InTown& playing) {
  playing.key = playerWith(name, character);
  ASSERT_FALSE(playing.key.empty());
  playing.client = std::make_unique<TmuxSession>(host.folder(), host.ssh(playing.key));
  ASSERT_TRUE(playing.client->started());
  ASSERT_NO_FATAL_FAILURE(enterTown(*playing.client, character));
}

void SshTest::enterTown(const TmuxSession& game, const SavedCharacter& character) const {
  ASSERT_TRUE(game.waitUntil([](const std::vector<std::string>& rows) {
    return rows[2] == " Today's Weather" && isWeatherText(rows[4]) && from(rows, 7, 40) == "<MORE>";
  })) << game.pane();
  game.type(" ");
  ASSERT_TRUE(game.waitForScreen(statsRows(character))) << game.pane();
  game.type(" ");
  ASSERT_TRUE(game.waitUntil([&](const std::vector<std::string>& rows) {
    return rows[2] == " Town Square" && rows[21] == "Your choice, " + character.name + "?";
  })) << game.pane();
  ASSERT_TRUE(game.waitForScreen(townSquareRows(game.rows()[4], character.name))) << game.pane();
}

void SshTest::quit(const TmuxSession& game) const {
  game.type("q");
  ASSERT_EQ(game.waitForExit(), 0) << game.pane();
  EXPECT_TRUE(shows(game, "RETURNING TO THE MUNDANE WORLD..."));
  EXPECT_TRUE(shows(game, "Connection to 127.0.0.1 closed."));
}

}  // namespace e2e
