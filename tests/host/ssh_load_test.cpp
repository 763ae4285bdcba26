// Many players on the SSH host at once, on loopback: each connects with the
// real ssh client on a terminal of its own, reaches the town square, and
// goes between the town square and the stats screen ("v" and a key back) a
// key every 100 ms, for MOSSGLEN_SSH_LOAD_SECONDS (5 by default, at most
// 60) with MOSSGLEN_SSH_LOAD_PLAYERS players (50 by default, at most 100).
// The test fails on any failure (a connection, a screen not coming within
// 20 s, an end other than quitting); the figures it prints (connect time,
// key to screen through ssh beside the same keys on a local terminal, the
// processor time of games, sshd and clients) are for reading, not checked.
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
#include "pty_program.h"
#include "ssh_fixture.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kScreenLimit = std::chrono::milliseconds(20000);
constexpr auto kKeyEvery = std::chrono::milliseconds(100);

int fromEnvironment(const char* name, int fallback, int most) {
  const char* text = std::getenv(name);
  const int value = text == nullptr ? fallback : std::atoi(text);
  return std::clamp(value, 1, most);
}

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

std::string spread(const std::vector<double>& values) {
  char text[160];
  std::snprintf(text, sizeof text, "median %.2f ms, 90th %.2f ms, 99th %.2f ms, most %.2f ms (%zu)",
                percentile(values, 50), percentile(values, 90), percentile(values, 99), percentile(values, 100),
                values.size());
  return text;
}

struct PlayerRun {
  double connect = 0;             // start of the client to the first screen
  std::vector<double> keys;       // key to screen, each key
  std::string failure;            // "" when none
};

// One player: from the start of `command` to the town square, keys until
// `end`, then quitting. `arrived` counts down at the town square (or a
// failure before), `go` opens the keys for everyone.
PlayerRun play(const std::string& command, std::latch& arrived, std::latch& go, Clock::duration keysFor) {
  PlayerRun run;
  bool counted = false;
  auto fail = [&](const std::string& why) {
    run.failure = why;
    if (!counted) arrived.count_down();
    counted = true;
    return run;
  };
  const auto start = Clock::now();
  PtyProgram client(command);
  if (!client.started()) return fail("did not start");
  const auto weather = client.waitFor("<MORE>", kScreenLimit);
  if (!weather) return fail("no weather screen");
  run.connect = milliseconds(*weather - start);
  client.send(" ");
  if (!client.waitFor("<MORE>", kScreenLimit)) return fail("no stats screen");
  client.send(" ");
  if (!client.waitFor("Your choice", kScreenLimit)) return fail("no town square");
  arrived.count_down();
  counted = true;
  go.wait();
  // "v" to the stats screen and a key back to the town square, in pairs.
  const auto end = Clock::now() + keysFor;
  while (Clock::now() < end) {
    for (const bool stats : {true, false}) {
      const auto sent = client.send(stats ? "v" : " ");
      const auto shown = client.waitFor(stats ? "<MORE>" : "Your choice", kScreenLimit);
      if (!shown) return fail(stats ? "no stats screen after v" : "no town square after a key");
      run.keys.push_back(milliseconds(*shown - sent));
      std::this_thread::sleep_until(sent + kKeyEvery);
    }
  }
  client.send("q");
  const int status = client.waitForExit(kScreenLimit);
  if (status != 0) return fail("ended with status " + std::to_string(status));
  return run;
}

// The processor time of each process, by pid.
std::map<pid_t, long long> ticksOf(const std::vector<pid_t>& pids) {
  std::map<pid_t, long long> ticks;
  for (const pid_t pid : pids) {
    if (const auto sample = sampleProcess(pid)) ticks[pid] = sample->cpuTicks;
  }
  return ticks;
}

class SshLoad : public SshTest {};

TEST_F(SshLoad, ManyPlayersAtOncePressingKeys) {
  const int players = fromEnvironment("MOSSGLEN_SSH_LOAD_PLAYERS", 50, 100);
  const int seconds = fromEnvironment("MOSSGLEN_SSH_LOAD_SECONDS", 5, 60);
  std::vector<std::string> commands;
  for (int i = 0; i < players; ++i) {
    const std::string name = "player" + std::to_string(i);
    SavedCharacter character;
    character.name = "Hero" + std::to_string(i);
    host.saveCharacter(name, character);
    const auto key = host.addPlayer(name);
    ASSERT_FALSE(key.empty());
    commands.push_back("exec " + host.ssh(key, "-tt"));
  }

  // The same keys on a local terminal, one player, no ssh: the reference.
  PlayerRun local;
  {
    SavedCharacter character;
    character.name = "Local";
    host.saveCharacter("local", character);
    std::latch arrived(1);
    std::latch go(0);
    local = play("exec " + shellQuote(gameProgram()) + " --folder=" + shellQuote(host.playerFolder("local").string()),
                 arrived, go, std::chrono::seconds(std::min(seconds, 5)));
    ASSERT_EQ(local.failure, "");
  }

  std::latch arrived(players);
  std::latch go(1);
  std::vector<PlayerRun> runs(static_cast<std::size_t>(players));
  std::vector<std::thread> threads;
  const auto started = Clock::now();
  for (int i = 0; i < players; ++i) {
    threads.emplace_back([&, i] {
      runs[static_cast<std::size_t>(i)] = play(commands[static_cast<std::size_t>(i)], arrived, go, std::chrono::seconds(seconds));
    });
  }
  arrived.wait();
  const double allConnected = milliseconds(Clock::now() - started);
  const std::vector<pid_t> games = host.games();
  // The processes at work during the keys: sshd's sessions, the games and
  // the clients (the test's own children).
  std::vector<pid_t> working = descendantsOf(host.sshdPid());
  for (const pid_t pid : descendantsOf(::getpid())) {
    if (processName(pid) == "ssh") working.push_back(pid);
  }
  working.push_back(host.sshdPid());
  const auto keysStarted = Clock::now();
  const std::map<pid_t, long long> before = ticksOf(working);
  std::map<pid_t, std::string> names;
  for (const pid_t pid : working) names[pid] = pid == host.sshdPid() ? "listening sshd" : processName(pid);
  go.count_down();
  // Sampled again while every game still runs, before the quits.
  std::this_thread::sleep_for(std::chrono::seconds(seconds) - std::chrono::milliseconds(200));
  const std::map<pid_t, long long> after = ticksOf(working);
  const double keysLasted = milliseconds(Clock::now() - keysStarted);
  for (std::thread& thread : threads) thread.join();

  std::map<std::string, double> busy;  // milliseconds of processor time by program name
  const double tick = 1000.0 / static_cast<double>(ticksPerSecond());
  for (const auto& [pid, ticks] : after) {
    const auto was = before.find(pid);
    if (was == before.end()) continue;
    busy[names[pid]] += static_cast<double>(ticks - was->second) * tick;
  }

  std::vector<double> connects;
  std::vector<double> keys;
  int failures = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!runs[i].failure.empty()) {
      ++failures;
      ADD_FAILURE() << "player" << i << ": " << runs[i].failure;
      continue;
    }
    connects.push_back(runs[i].connect);
    keys.insert(keys.end(), runs[i].keys.begin(), runs[i].keys.end());
  }
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(static_cast<int>(games.size()), players) << "games running at once";
  EXPECT_TRUE(host.games().empty()) << "games left after the quits";

  std::printf("load: %d players at once for %d s, a key every %lld ms each\n", players, seconds,
              static_cast<long long>(kKeyEvery.count()));
  std::printf("  failures: %d\n", failures);
  std::printf("  connect (client start to the first screen): %s\n", spread(connects).c_str());
  std::printf("  all %d in the town square %.0f ms after the first client started\n", players, allConnected);
  std::printf("  key to screen through ssh: %s\n", spread(keys).c_str());
  std::printf("  key to screen on a local terminal, one player: %s\n", spread(local.keys).c_str());
  std::printf("  processor time during %.1f s of keys (%ld processors):\n", keysLasted / 1000.0,
              ::sysconf(_SC_NPROCESSORS_ONLN));
  for (const auto& [name, ms] : busy) {
    std::printf("    %-15s %8.0f ms, %5.1f%% of one processor\n", name.c_str(), ms, ms / keysLasted * 100.0);
  }
}

}  // namespace
}  // namespace e2e
