// One player of a load test: a client command (ssh, or the web player) on a
// pseudo-terminal of its own, from its start to the town square, then the
// stats screen (which saves) and back, a key every 100 ms, then quitting;
// with the times from each key to its screen. And the figures of many.
//
// Offered to: the load tests of the SSH host and of the cluster.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <latch>
#include <map>
#include <string>
#include <vector>

namespace e2e {

using LoadClock = std::chrono::steady_clock;
inline constexpr auto kLoadKeyEvery = std::chrono::milliseconds(100);

// A whole number from the environment, `fallback` when unset, within 1..most.
int fromEnvironment(const char* name, int fallback, int most);

double milliseconds(LoadClock::duration d);
// The p-th percentile (0 to 100) of the values; 0 when there are none.
double percentile(std::vector<double> values, double p);
// "median ..., 90th ..., 99th ..., most ... (count)".
std::string spread(const std::vector<double>& values);

struct PlayerRun {
  double connect = 0;             // start of the client to the first screen
  std::vector<double> toStats;    // key to screen: "v" to the stats screen (which saves first)
  std::vector<double> toTown;     // key to screen: a key back to the town square
  std::string failure;            // "" when none
};

// How long a player waits for its first screen, and for any later one.
inline constexpr auto kLoadScreenLimit = std::chrono::milliseconds(20000);

// One player: from the start of `command` to the town square (its first
// screen within `connectLimit`), keys for `keysFor`, then quitting.
// `arrived` counts down at the town square (or a failure before), `go`
// opens the keys for everyone.
PlayerRun play(const std::string& command, std::latch& arrived, std::latch& go, LoadClock::duration keysFor,
               std::chrono::milliseconds connectLimit = kLoadScreenLimit);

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

// Runs every command at once, each as a player, for `seconds` of keys;
// `midway`, when given, runs halfway through the keys (to sample memory).
// The players start `spacing` apart (all at the same moment by default),
// each given `connectLimit` for its first screen, and press keys once all
// have arrived. The processes at work are all those
// below the test; `server` is the listening sshd among them.
Crowd crowd(const std::vector<std::string>& commands, int seconds, pid_t server,
            const std::function<void()>& midway = {},
            std::chrono::milliseconds spacing = std::chrono::milliseconds(0),
            std::chrono::milliseconds connectLimit = kLoadScreenLimit);
// Prints the crowd's figures under `title`.
void print(const char* title, const Crowd& crowd);

}  // namespace e2e
