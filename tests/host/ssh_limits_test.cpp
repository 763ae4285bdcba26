// The host's limits, each with settings small enough for a test: an idle
// game ends by the game's own limit keeping its last save; a client that
// stops answering is dropped within a minute at the snippet's settings
// (measured at a smaller interval and scaled, as the time grows with it);
// a connection that opens no session closes; a player holds only so many
// sessions; recordings stay within their size each and in total.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

#include "e2e/process_probe.h"
#include "pty_program.h"
#include "ssh_fixture.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Limits {
  int idleSeconds = 0;
  int connections = 3;
  long recordingBytes = 8388608;
  long recordingsBytes = 67108864;
};

class SshLimits : public SshTest {
 protected:
  // The host is started by each test, with its own settings.
  void SetUp() override {
    if (const std::string missing = sshHostMissing(); !missing.empty()) GTEST_SKIP() << "missing: " << missing;
  }
  void start(const Limits& limits) {
    host.changeSnippet("\tSetEnv ", "\tSetEnv MOSSGLEN_IDLE_LIMIT=" + std::to_string(limits.idleSeconds) +
                                        " MOSSGLEN_CONNECTIONS_PER_PLAYER=" + std::to_string(limits.connections) +
                                        " MOSSGLEN_RECORDING_LIMIT=" + std::to_string(limits.recordingBytes) +
                                        " MOSSGLEN_RECORDINGS_LIMIT=" + std::to_string(limits.recordingsBytes));
    ASSERT_TRUE(host.start()) << host.error();
  }
  // A setting of the snippet as built, e.g. "ClientAliveInterval".
  static int snippetSetting(const std::string& name) {
    const std::string snippet =
        fileBytes(std::filesystem::path(std::getenv("MOSSGLEN_HOST_DIR")) / "sshd-mossglen.conf");
    std::smatch found;
    if (!std::regex_search(snippet, found, std::regex("\n\t" + name + " ([0-9]+)s?\n"))) return -1;
    return std::stoi(found[1].str());
  }
  std::filesystem::path recordingsOf(const std::string& name) const { return host.players() / ".recordings" / name; }
};

TEST_F(SshLimits, AnIdleGameEndsAfterTheLimitAsOnAHangUpKeepingItsLastSave) {
  ASSERT_NO_FATAL_FAILURE(start(Limits{.idleSeconds = 2}));
  SavedCharacter alicia = characterNamed("Alicia");
  alicia.gold = 4242;
  InTown alice;
  ASSERT_NO_FATAL_FAILURE(playInTown("alice", alicia, alice));
  const TmuxSession& client = *alice.client;
  // Keys start the time again: a few under the limit apart keep the game.
  auto lastKey = Clock::now();
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(1s);
    lastKey = Clock::now();
    client.type("?");
  }
  ASSERT_GT(host.gameIn(host.playerFolder("alice")), 0) << client.pane();
  const std::vector<std::string> lastScreen = client.rows();
  ASSERT_EQ(client.waitForExit(10s), 0) << client.pane();
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastKey);
  std::cout << "the idle game ended " << after.count() << " ms after the last key (limit 2 s)\n";
  EXPECT_GE(after, 2s);
  EXPECT_TRUE(shows(client, "mossglen: no key came for 2 seconds; the game ended, keeping its last save."));
  // The game's own screen is as it was; the line is below it.
  const std::vector<std::string> rows = client.rows();
  for (std::size_t row = 0; row < 22; ++row) EXPECT_EQ(rows[row], lastScreen[row]) << "row " << row + 1;
  EXPECT_EQ(fileBytes(host.playerFolder("alice") / "PLAYER.DAT"), alicia.playerFile());
  EXPECT_EQ(fileBytes(host.playerFolder("alice") / "statz.dat"), alicia.statsFile());
  const std::vector<std::string> recordings = namesIn(recordingsOf("alice"));
  ASSERT_EQ(recordings.size(), 1u);
  const std::string recording = fileBytes(recordingsOf("alice") / recordings[0]);
  EXPECT_NE(recording.find(" closed\n"), std::string::npos) << "the recording ends as on a hang-up";
}

TEST_F(SshLimits, AClientThatStopsAnsweringIsDroppedWithinAMinuteAndThePlayerPlaysAgain) {
  const int interval = snippetSetting("ClientAliveInterval");
  const int count = snippetSetting("ClientAliveCountMax");
  ASSERT_GT(interval, 0);
  ASSERT_GT(count, 0);
  // The snippet's count, at an interval of 2 s: the time to the drop grows
  // with the interval.
  constexpr int kTestInterval = 2;
  host.changeSnippet("\tClientAliveInterval ", "\tClientAliveInterval " + std::to_string(kTestInterval));
  ASSERT_NO_FATAL_FAILURE(start(Limits{}));
  const SavedCharacter alicia = characterNamed("Alicia");
  InTown alice;
  ASSERT_NO_FATAL_FAILURE(playInTown("alice", alicia, alice));
  const TmuxSession& client = *alice.client;
  const auto& key = alice.key;
  const pid_t game = host.gameIn(host.playerFolder("alice"));
  const pid_t ssh = client.programPid("ssh");
  ASSERT_GT(game, 0);
  ASSERT_GT(ssh, 0);

  // A client that stops answering: alive to the kernel, silent to sshd.
  // Its game ends once sshd drops the connection and closes the terminal.
  ASSERT_EQ(::kill(ssh, SIGSTOP), 0);
  const EndOfProcess end = waitForEnd(game, 60s);
  ::kill(ssh, SIGCONT);
  ASSERT_TRUE(end.ended) << "the game still runs 60 s after its client went silent";
  const auto scaled = end.after * interval / kTestInterval;
  std::cout << "at ClientAliveInterval " << kTestInterval << " and ClientAliveCountMax " << count
            << " the silent client's game ended after " << end.after.count() << " ms; at the snippet's interval "
            << interval << ": about " << scaled.count() << " ms\n";
  EXPECT_LE(scaled, 60s);
  EXPECT_NE(host.log().find("Timeout, client not responding"), std::string::npos) << "dropped for another reason";

  // The player's next connection plays at once.
  TmuxSession again(host.folder(), host.ssh(key));
  ASSERT_TRUE(again.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(again, alicia));
  ASSERT_NO_FATAL_FAILURE(quit(again));
}

TEST_F(SshLimits, AConnectionThatOpensNoSessionIsClosed) {
  host.changeSnippet("\tUnusedConnectionTimeout ", "\tUnusedConnectionTimeout 2s");
  ASSERT_NO_FATAL_FAILURE(start(Limits{}));
  const auto key = host.addPlayer("alice");
  ASSERT_FALSE(key.empty());
  std::vector<std::unique_ptr<PtyProgram>> holders;
  for (int i = 0; i < 3; ++i) holders.push_back(std::make_unique<PtyProgram>(host.ssh(key, "-N")));
  const auto opened = Clock::now();
  for (const auto& holder : holders) {
    ASSERT_TRUE(holder->started());
    EXPECT_EQ(holder->waitForExit(15s), 255) << "ssh -N still connected";
  }
  std::cout << "3 connections with no session were closed after "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - opened).count()
            << " ms (UnusedConnectionTimeout 2s)\n";
  EXPECT_TRUE(descendantsOf(host.sshdPid()).empty());
}

TEST_F(SshLimits, APlayerHoldsOnlySoManySessions) {
  ASSERT_NO_FATAL_FAILURE(start(Limits{.connections = 2}));
  const SavedCharacter alicia = characterNamed("Alicia");
  InTown alice;
  ASSERT_NO_FATAL_FAILURE(playInTown("alice", alicia, alice));
  const TmuxSession& playing = *alice.client;
  const auto& key = alice.key;
  TmuxSession asking(host.folder(), host.ssh(key));
  ASSERT_TRUE(asking.started());
  ASSERT_TRUE(asking.waitFor("play here? (y/n)")) << asking.pane();
  TmuxSession third(host.folder(), host.ssh(key));
  ASSERT_TRUE(third.started());
  EXPECT_EQ(third.waitForExit(), 1) << third.pane();
  EXPECT_TRUE(shows(third, "mossglen host: 2 connections of yours are open already; close one first."));
  // A session that ends gives its place back.
  asking.type("n");
  asking.press("Enter");
  EXPECT_EQ(asking.waitForExit(), 1) << asking.pane();
  TmuxSession fourth(host.folder(), host.ssh(key));
  ASSERT_TRUE(fourth.started());
  EXPECT_TRUE(fourth.waitFor("play here? (y/n)")) << fourth.pane();
  fourth.press("Enter");
  EXPECT_EQ(fourth.waitForExit(), 1) << fourth.pane();
  ASSERT_NO_FATAL_FAILURE(quit(playing));
}

TEST_F(SshLimits, RecordingsStayWithinTheirSizeEachAndInTotalKeepingTheNewest) {
  constexpr long kEach = 20000;
  constexpr long kTotal = 50000;
  ASSERT_NO_FATAL_FAILURE(start(Limits{.recordingBytes = kEach, .recordingsBytes = kTotal}));
  const SavedCharacter alicia = characterNamed("Alicia");
  const auto key = playerWith("alice", alicia);
  ASSERT_FALSE(key.empty());
  std::filesystem::create_directories(recordingsOf("alice"));
  for (int day = 1; day <= 3; ++day) {
    std::ofstream(recordingsOf("alice") / ("2020-01-0" + std::to_string(day) + "-120000-1.rec")) << std::string(16000, 'x');
  }
  TmuxSession game(host.folder(), host.ssh(key));
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, alicia));
  // Room for a whole new recording: 16000 + 20000 of 50000; the two oldest went.
  std::vector<std::string> names = namesIn(recordingsOf("alice"));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "2020-01-03-120000-1.rec");
  // A flood of keys (the town square drawn again) fills this recording.
  for (int burst = 0; burst < 20; ++burst) game.type(std::string(100, '?'));
  const std::filesystem::path current = recordingsOf("alice") / names[1];
  std::this_thread::sleep_for(1s);
  game.type("v");
  ASSERT_TRUE(game.waitForScreen(statsRows(alicia))) << game.pane();
  game.type(" ");
  ASSERT_TRUE(game.waitFor("Your choice, Alicia?")) << game.pane();
  game.type("q");
  ASSERT_EQ(game.waitForExit(), 0) << game.pane();
  EXPECT_TRUE(shows(game, "mossglen: the recording stopped early: it reached its size limit of 20000 bytes"));
  const auto size = std::filesystem::file_size(current);
  std::cout << "the flooded recording stopped at " << size << " bytes (limit " << kEach << ")\n";
  EXPECT_LE(size, static_cast<std::uintmax_t>(kEach));
  EXPECT_GT(size, static_cast<std::uintmax_t>(kEach) * 9 / 10);
  std::uintmax_t total = 0;
  for (const std::string& name : namesIn(recordingsOf("alice"))) total += std::filesystem::file_size(recordingsOf("alice") / name);
  EXPECT_LE(total, static_cast<std::uintmax_t>(kTotal));
}

}  // namespace
}  // namespace e2e
