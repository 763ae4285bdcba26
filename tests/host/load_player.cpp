/*
 * Plays many game clients at once and measures how long each key takes to bring up its screen. One
 * thread per command runs a player, and two latches keep them in step: the first holds the crowd
 * until each player has reached the town square or failed, the second then lets them all start
 * their keys together. Processor ticks are sampled around the key phase and summed by program
 * name. Each thread writes only its own slot of the results, which are added up after the threads
 * are joined.
 */
#include "load_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include "e2e/process_probe.h"
#include "host/ssh_host.h"
#include "pty_program.h"

namespace e2e {

namespace {
constexpr auto kScreenLimit = kLoadScreenLimit;

// The processor time of each process, by pid.
std::map<pid_t, long long> ticksOf(const std::vector<pid_t>& pids) {
  std::map<pid_t, long long> ticks;
  for (const pid_t pid : pids) {
    if (const auto sample = sampleProcess(pid)) ticks[pid] = sample->cpuTicks;
  }
  return ticks;
}

}  // namespace

int fromEnvironment(const char* name, int fallback, int most) {
  const char* text = std::getenv(name);
  const int value = text == nullptr ? fallback : std::atoi(text);
  // The fallback is clamped too. Text that is not a number reads as 0 and so becomes 1.
  return std::clamp(value, 1, most);
}

double milliseconds(LoadClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The values are taken by copy, so sorting leaves the caller's order alone.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Rounds to the nearest rank: for ten values, the 90th percentile gives 0.9 * 9 + 0.5 = 8.6, so
  // index 8, the ninth smallest.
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

PlayerRun play(const std::string& command, std::latch& arrived, std::latch& go, LoadClock::duration keysFor,
               std::chrono::milliseconds connectLimit) {
  PlayerRun run;
  bool counted = false;
  // A player that fails early must still count down, or the crowd would wait forever; the flag
  // keeps a later failure from counting the same player twice.
  auto fail = [&](const std::string& why) {
    run.failure = why;
    if (!counted) arrived.count_down();
    counted = true;
    return run;
  };
  const auto start = LoadClock::now();
  PtyProgram client(command);
  if (!client.started()) return fail("did not start");
  const auto weather = client.waitFor("<MORE>", connectLimit);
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
  const auto end = LoadClock::now() + keysFor;
  // The time is checked only between pairs, so a finished loop leaves the player in the town
  // square, where the quit key is sent.
  while (LoadClock::now() < end) {
    for (const bool stats : {true, false}) {
      const auto sent = client.send(stats ? "v" : " ");
      const auto shown = client.waitFor(stats ? "<MORE>" : "Your choice", kScreenLimit);
      if (!shown) return fail(stats ? "no stats screen after v" : "no town square after a key");
      (stats ? run.toStats : run.toTown).push_back(milliseconds(*shown - sent));
      // Paced from the moment the key was sent: an answer after 30 ms leaves about 70 ms to sleep,
      // and one slower than the interval is followed by the next key at once.
      std::this_thread::sleep_until(sent + kLoadKeyEvery);
    }
  }
  client.send("q");
  const int status = client.waitForExit(kScreenLimit);
  if (status != 0) return fail("ended with status " + std::to_string(status));
  return run;
}

Crowd crowd(const std::vector<std::string>& commands, int seconds, pid_t server, const std::function<void()>& midway,
            std::chrono::milliseconds spacing, std::chrono::milliseconds connectLimit) {
  Crowd result;
  std::latch arrived(static_cast<std::ptrdiff_t>(commands.size()));
  std::latch go(1);
  // Sized before any thread starts, since growing the vector later would move the slots being
  // written.
  result.runs.resize(commands.size());
  std::vector<std::thread> threads;
  const auto started = LoadClock::now();
  for (std::size_t i = 0; i < commands.size(); ++i) {
    threads.emplace_back([&, i] {
      // Measured from one common start, so delays in creating threads do not add up: with 50 ms
      // spacing, the player at index 3 starts at 150 ms.
      std::this_thread::sleep_until(started + spacing * static_cast<int>(i));
      result.runs[i] = play(commands[i], arrived, go, std::chrono::seconds(seconds), connectLimit);
    });
  }
  arrived.wait();
  result.allArrived = milliseconds(LoadClock::now() - started);
  // sshd is a child of the test too.
  const std::vector<pid_t> working = descendantsOf(::getpid());
  std::map<pid_t, std::string> names;
  for (const pid_t pid : working) {
    names[pid] = pid == server ? "listening sshd" : processName(pid);
    if (names[pid] == "mossglen") ++result.running;
  }
  const auto keysStarted = LoadClock::now();
  // Sampled while the players are still held at the latch, so the cost of connecting stays out of
  // the figures.
  const std::map<pid_t, long long> before = ticksOf(working);
  go.count_down();
  // Halfway, then sampled again while every game still runs, before the quits.
  std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 500));
  if (midway) midway();
  // With 10 seconds of keys this samples at 9.8 s. A process that had already ended would have no
  // second sample and drop out of the sum.
  std::this_thread::sleep_until(keysStarted + std::chrono::seconds(seconds) - std::chrono::milliseconds(200));
  const std::map<pid_t, long long> after = ticksOf(working);
  result.keysLasted = milliseconds(LoadClock::now() - keysStarted);
  for (std::thread& thread : threads) thread.join();
  const double tick = 1000.0 / static_cast<double>(ticksPerSecond());
  for (const auto& [pid, ticks] : after) {
    const auto was = before.find(pid);
    // Programs of the same name are added together and shells are left out. At 100 ticks a second,
    // a difference of 25 ticks adds 250 ms.
    if (was != before.end() && names[pid] != "sh") result.busy[names[pid]] += static_cast<double>(ticks - was->second) * tick;
  }
  return result;
}

void print(const char* title, const Crowd& crowd) {
  std::vector<double> connects;
  for (const PlayerRun& run : crowd.runs) {
    // A failed run may never have set its connect time, and its 0 would pull the figures down.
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

}  // namespace e2e
