// A player's client going away mid-game: sshd sees the connection close,
// closes the game's terminal, and the game ends on the hang-up with its
// last save kept and no process of the session left. The bound is 2
// seconds; the poll allows 5 (a loaded machine and the sanitizers slow the
// end of a program) and prints the time measured.
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <thread>

#include "e2e/process_probe.h"
#include "ssh_fixture.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kEndBound = std::chrono::milliseconds(5000);

class SshHangUp : public SshTest {};

TEST_F(SshHangUp, KillingTheClientEndsTheGameAndKeepsTheLastSave) {
  SavedCharacter alicia = characterNamed("Alicia");
  alicia.gold = 777;
  InTown alice;
  ASSERT_NO_FATAL_FAILURE(playInTown("alice", alicia, alice));
  const TmuxSession& client = *alice.client;
  // The stats screen saves again; the game then waits in it for a key.
  client.type("v");
  ASSERT_TRUE(client.waitForScreen(statsRows(alicia))) << client.pane();

  const pid_t game = host.gameIn(host.playerFolder("alice"));
  const pid_t ssh = client.programPid("ssh");
  ASSERT_GT(game, 0);
  ASSERT_GT(ssh, 0);
  const std::vector<pid_t> session = descendantsOf(host.sshdPid());
  EXPECT_GE(session.size(), 2u) << "the session's sshd and the game";

  const auto killed = Clock::now();
  ASSERT_EQ(::kill(ssh, SIGKILL), 0);
  const EndOfProcess end = waitForEnd(game, kEndBound);
  std::cout << "after the ssh client was killed the game ended in " << end.after.count() << " ms\n";
  EXPECT_TRUE(end.ended) << "still running " << kEndBound.count() << " ms after the client was killed";
  while (!descendantsOf(host.sshdPid()).empty() && Clock::now() - killed < kEndBound) {
    std::this_thread::sleep_for(5ms);
  }
  const auto gone = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed);
  std::cout << "every process of the session was gone after " << gone.count() << " ms\n";
  EXPECT_TRUE(descendantsOf(host.sshdPid()).empty()) << "a process of the session is left";
  for (const pid_t pid : session) EXPECT_FALSE(processRuns(pid)) << pid << " " << processName(pid);

  // The character as the last save left it.
  EXPECT_EQ(fileBytes(host.playerFolder("alice") / "PLAYER.DAT"), alicia.playerFile());
  EXPECT_EQ(fileBytes(host.playerFolder("alice") / "statz.dat"), alicia.statsFile());
  EXPECT_EQ(fileBytes(host.playerFolder("alice") / "PSAV.DAT"), "1\r\n");
  EXPECT_EQ(namesIn(host.playerFolder("alice")),
            (std::vector<std::string>{"PLAYER.DAT", "PSAV.DAT", "TIME.DAT", "statz.dat"}));
}

}  // namespace
}  // namespace e2e
