// run-benchmarks: measures the game's figures, each beside its reference
// measured in the same run, and says which goals hold.
//
//   run-benchmarks           the full run (minutes)
//   run-benchmarks --short   a run of seconds that only checks that every
//                            benchmark still runs; no goal is judged
//   --only 5,6               only these groups of figures (D: the game
//                            database)
//   --disk-folder DIR        where the save benchmark makes its folder
//                            (default: the folder of this program)
//   --game PROGRAM           the terminal figures run this game program
//                            instead of this build's (to compare two builds;
//                            the figures measured inside this program, the
//                            long run and the saves of group 6, stay this
//                            build's)
//
// Exits 0 when every benchmark ran (whatever the figures), 1 on an error.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "figures.h"
#include "game_folder.h"
#include "programs.h"

namespace {

constexpr const char* kUsage =
    "usage: run-benchmarks [--short] [--only 1,2,...] [--disk-folder DIR] [--game PROGRAM]\n";

struct Group {
  char number;
  void (*measure)(const bench::Options&, bench::Report&);
};

// In the order of the figures; the journey also gives figure 5's peak memory.
constexpr Group kGroups[] = {
    {'1', bench::measureJourney}, {'2', bench::measureKeyToScreen}, {'3', bench::measureStartUp},
    {'4', bench::measureIdle},    {'5', bench::measureLongRun},     {'5', bench::measureLeaks},
    {'6', bench::measureSaves},   {'7', bench::measureSaveCalls},   {'8', bench::measureManyGames},
    {'9', bench::measureRecording},
#ifdef BENCH_DATABASE
    {'D', bench::measureDatabase},
#endif
};

}  // namespace

int main(int argc, char** argv) {
  bench::Options options;
  options.diskFolder = bench::programFolder();
  std::string only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--short") == 0) {
      options.shortRun = true;
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = argv[++i];
    } else if (std::strcmp(argv[i], "--disk-folder") == 0 && i + 1 < argc) {
      options.diskFolder = argv[++i];
    } else if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
      bench::useGameProgram(std::filesystem::absolute(argv[++i]));
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }

  std::cout << (options.shortRun ? "Mossglen benchmarks, short run" : "Mossglen benchmarks") << "\n";
  if (const auto game = bench::gameProgram()) std::cout << "game program: " << game->string() << "\n";
  bench::Report report(!options.shortRun);
  try {
    for (const Group& group : kGroups) {
      if (only.empty() || only.find(group.number) != std::string::npos) group.measure(options, report);
    }
  } catch (const std::exception& error) {
    std::cerr << "run-benchmarks: " << error.what() << "\n";
    return 1;
  }
  report.summarise();
  return 0;
}
