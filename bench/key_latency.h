// A saving key and a key back, timed from the key to the last byte of its
// screen on a pseudo-terminal.
//
// Offered to: the key-to-screen figures (group 2) and the game database's
// figures, which time the same keys on another store.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "frames.h"
#include "report.h"

namespace bench {

struct GameLatency {
  std::vector<double> all;
  std::vector<double> toStats;
  std::vector<double> toTown;
  std::vector<Frame> frames;  // the town square, the stats screen
  void add(const GameLatency& more) {
    all.insert(all.end(), more.all.begin(), more.all.end());
    toStats.insert(toStats.end(), more.toStats.begin(), more.toStats.end());
    toTown.insert(toTown.end(), more.toTown.begin(), more.toTown.end());
    if (frames.empty()) frames = more.frames;
  }
};

struct Spread {
  double median = 0;
  double ninetieth = 0;
};

inline Spread spreadOf(const std::vector<double>& values) { return {percentile(values, 50), percentile(values, 90)}; }

// The game at the town square, "v" (which saves) and a key back, `keys`
// times, started in `folder` (prepared with the saved character, unless
// `arguments` name another store) with `arguments` after the program;
// recorded into that folder when `recorded`.
GameLatency gameKeyToScreen(const std::filesystem::path& game, const std::filesystem::path& folder, int keys,
                            bool recorded = false, const std::vector<std::string>& arguments = {});

}  // namespace bench
