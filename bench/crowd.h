// Many programs at once, each on its own pseudo-terminal, each pressing a key
// five times a second; one loop types every key and reads every terminal. A
// key's time runs from its write to the last byte of its screen.
//
// Offered to: the many-players figure (group 8) and the game database's
// figure of many players on one server.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frames.h"
#include "game_folder.h"
#include "process_stats.h"
#include "pty_session.h"
#include "screen_tests.h"

namespace bench {

constexpr std::chrono::milliseconds kPeriod{200};  // five keys a second

struct Player {
  std::unique_ptr<TemporaryFolder> folder;
  std::unique_ptr<PtySession> session;
  Clock::time_point nextKey{};
  Clock::time_point sent{};  // the key waiting for its screen
  bool waiting = false;
  bool saving = false;  // that key saves
  Output output;        // since that key
  long pressed = 0;
};

struct Crowd {
  std::vector<double> all;     // every key, ms
  std::vector<double> saving;  // keys that save
  std::vector<double> plain;   // keys that do not
  long unanswered = 0;         // keys whose screen did not come before the next key
  double cpuSeconds = 0;       // of all the programs, over the keys
  double loopCpuSeconds = 0;   // of this benchmark's loop
  std::vector<ProcessMemory> memory;  // of each program, at the end
};

// Every player presses a key each period, the players spread over the
// period, for `duration`; `keyOf(n)` is the n-th key and whether it saves.
Crowd pressKeys(std::vector<Player>& players, std::chrono::milliseconds duration,
                const std::function<std::pair<std::string, bool>(long)>& keyOf);

// The arguments after the game program of player `index`, whose folder (a
// saved game, and where it starts) is `folder`.
using PlayerArguments = std::function<std::vector<std::string>(int index, const std::filesystem::path& folder)>;

// `count` games, each in a fresh folder under `base` holding a saved game,
// taken to the town square; `frames` gets the town square and the stats
// screen.
std::vector<Player> startGames(const std::filesystem::path& game, const std::filesystem::path& base, int count,
                               std::vector<Frame>& frames, const PlayerArguments& argumentsOf);

// Each program must show one of the two screens and end with status 0;
// throws when one does not.
void endAll(std::vector<Player>& players, const ScreenTest& shown, const std::string& ending, const char* what);

// The median of one field of the programs' memory.
std::size_t medianOf(std::vector<ProcessMemory> memory, std::size_t ProcessMemory::*field);

}  // namespace bench
