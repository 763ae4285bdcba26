// What run-benchmarks was asked to do.
#pragma once

#include <filesystem>

namespace bench {

struct Options {
  // A run of a few seconds that checks every benchmark still runs; it prints
  // the figures but judges no goal (what CTest runs).
  bool shortRun = false;
  // Where the save benchmark makes its folder: local disk, not tmpfs.
  std::filesystem::path diskFolder;
};

}  // namespace bench
