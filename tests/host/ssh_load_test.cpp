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
  std::vector<double> toStats;    // key to screen: "v" to the stats screen (which saves first)
  std::vector<double> toTown;     // key to screen: a key back to the town square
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
      (stats ? run.toStats : run.toTown).push_back(milliseconds(*shown - sent));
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

// What a crowd of players did: the runs, and the processor time by program
// name while the keys went on.
struct Crowd {
  std::vector<PlayerRun> runs;
  double allArrived = 0;  // ms from the first start to the last town square
  double keysLasted = 0;  // ms
  int running = 0;        // games running at once
  std::map<std::string, double> busy;

  std::vector<double> all(std::vector<double> PlayerRun::*keys) const {
    std::vector<double> values;
    for (const PlayerRun& run : runs) values.insert(values.end(), (run.*keys).begin(), (run.*keys).end());
    return values;
  }
  std::vector<double> keys() const {
    std::vector<double> values = all(&PlayerRun::toStats);
    const std::vector<double> town = all(&PlayerRun::toTown);
    values.insert(values.end(), town.begin(), town.end());
    return values;
  }
  int failures() const {
    return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const PlayerRun& r) { return !r.failure.empty(); }));
  }
};

// Runs every command at once, each as a player, for `seconds` of keys.
// The processes at work are all those below the test; `server` is the
// listening sshd among them.
Crowd crowd(const std::vector<std::string>& commands, int seconds, pid_t server) {
  Crowd result;
  std::latch arrived(static_cast<std::ptrdiff_t>(commands.size()));
  std::latch go(1);
  result.runs.resize(commands.size());
  std::vector<std::thread> threads;
  const auto started = Clock::now();
  for (std::size_t i = 0; i < commands.size(); ++i) {
    threads.emplace_back([&, i] { result.runs[i] = play(commands[i], arrived, go, std::chrono::seconds(seconds)); });
  }
  arrived.wait();
  result.allArrived = milliseconds(Clock::now() - started);
  // sshd is a child of the test too.
  const std::vector<pid_t> working = descendantsOf(::getpid());
  std::map<pid_t, std::string> names;
  for (const pid_t pid : working) {
    names[pid] = pid == server ? "listening sshd" : processName(pid);
    if (names[pid] == "mossglen") ++result.running;
  }
  const auto keysStarted = Clock::now();
  const std::map<pid_t, long long> before = ticksOf(working);
  go.count_down();
  // Sampled again while every game still runs, before the quits.
  std::this_thread::sleep_for(std::chrono::seconds(seconds) - std::chrono::milliseconds(200));
  const std::map<pid_t, long long> after = ticksOf(working);
  result.keysLasted = milliseconds(Clock::now() - keysStarted);
  for (std::thread& thread : threads) thread.join();
  const double tick = 1000.0 / static_cast<double>(ticksPerSecond());
  for (const auto& [pid, ticks] : after) {
    const auto was = before.find(pid);
    if (was != before.end() && names[pid] != "sh") result.busy[names[pid]] += static_cast<double>(ticks - was->second) * tick;
  }
  return result;
}

void print(const char* title, const Crowd& crowd) {
  std::vector<double> connects;
  for (const PlayerRun& run : crowd.runs) {
    if (run.failure.empty()) connects.push_back(run.connect);
  }
  std::printf("%s: %zu players, failures: %d, %d games at once\n", title, crowd.runs.size(), crowd.failures(),
              crowd.running);
  std::printf("  start to the first screen: %s\n", spread(connects).c_str());
  std::printf("  all in the town square %.0f ms after the first start\n", crowd.allArrived);
  std::printf("  key to screen, all keys: %s\n", spread(crowd.keys()).c_str());
  std::printf("    to the stats screen:   %s\n", spread(crowd.all(&PlayerRun::toStats)).c_str());
  std::printf("    back to the town:      %s\n", spread(crowd.all(&PlayerRun::toTown)).c_str());
  std::printf("  processor time during %.1f s of keys:\n", crowd.keysLasted / 1000.0);
  for (const auto& [name, ms] : crowd.busy) {
    std::printf("    %-15s %8.0f ms, %5.1f%% of one processor\n", name.c_str(), ms, ms / crowd.keysLasted * 100.0);
  }
}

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
              static_cast<long long>(kKeyEvery.count()), ::sysconf(_SC_NPROCESSORS_ONLN));
  print("through ssh", remote);
  print("locally, the same keys without ssh", reference);
}

}  // namespace
}  // namespace e2e
