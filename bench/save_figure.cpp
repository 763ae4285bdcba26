// Saves: saveCharacter (the commit record written and flushed, then both
// files rewritten in place) timed one save at a time, beside its floor (one
// write of the same size and one fdatasync, the least a durable save can
// wait for), beside a plain write of the same bytes into the same files with
// no flush, and where a save's time goes. Timed with Google Benchmark: one
// iteration per repetition, so that the percentiles are those of single
// saves.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "aggregates.h"
#include "figures.h"
#include "game_folder.h"
#include "support/wanderer.h"
#include "save/file_io.h"
#include "save/game_files.h"

namespace bench {

namespace {

double median(const std::vector<double>& v) { return percentile(v, 50); }
double ninetyNinth(const std::vector<double>& v) { return percentile(v, 99); }

void plainWrite(const std::filesystem::path& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
  const ssize_t written = ::write(fd, bytes.data(), bytes.size());
  const bool closed = ::close(fd) == 0;
  if (written != static_cast<ssize_t>(bytes.size()) || !closed) {
    throw std::system_error(errno, std::generic_category(), "cannot write " + path.string());
  }
}

// Writes the file's bytes to a temporary file beside it, flushes it and
// renames it over the file; the folder is not flushed.
void replaceWithoutFolderFlush(const std::filesystem::path& path, const std::string& bytes) {
  std::string temporary = path.string() + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + temporary);
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const bool flushed = ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !flushed || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    throw std::system_error(errno, std::generic_category(), "cannot replace " + path.string());
  }
}

void flushFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) throw std::system_error(errno, std::generic_category(), "cannot flush the folder");
  ::close(fd);
}

double lookUp(const KeepAggregates& kept, const std::string& key) {
  const auto found = kept.values.find(key);
  if (found == kept.values.end()) throw std::runtime_error("no result for " + key);
  return found->second;
}

}  // namespace

void measureSaves(const Options& options, Report& report) {
  const int saves = options.shortRun ? 50 : 2000;
  const TemporaryFolder folder(options.diskFolder, "save-bench-");
  const std::string kind = fileSystemName(folder.path());
  report.section("6. Saves: " + std::to_string(saves) + " saves of both files, timed one by one");
  report.note("folder " + folder.path().string() + " on " + kind +
              (onTmpfs(folder.path()) ? " (tmpfs: memory, not disk; goals judged for local disk only)"
                                      : " (local disk, not tmpfs)"));

  const save::GameFiles files(folder.path());
  const save::CharacterRecord character = example::wanderer();
  const save::StatsRecord stats = example::wandererStats();
  const std::string characterBytes = save::characterFileBytes(character);
  const std::string statsBytes = save::statsFileBytes(stats);
  files.saveCharacter(character, stats);  // the files exist before the first timed save

  // The repetitions of the four benchmarks are interleaved at random, so that
  // a slow spell of the disk falls on all of them alike.
  int argc = 2;
  char name[] = "run-benchmarks";
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  char* argv[] = {name, interleave, nullptr};
  benchmark::Initialize(&argc, argv);
  const auto configure = [saves](benchmark::internal::Benchmark* b) {
    b->Iterations(1)
        ->Repetitions(saves)
        ->ComputeStatistics("p50", median)
        ->ComputeStatistics("p99", ninetyNinth)
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
  };
  configure(benchmark::RegisterBenchmark("saveCharacter", [&](benchmark::State& state) {
    for (auto _ : state) files.saveCharacter(character, stats);
  }));
  // The floor: the bytes of both files in one write to one file, and one
  // fdatasync.
  const int floorFile = ::open((folder.path() / "floor").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (floorFile < 0) throw std::system_error(errno, std::generic_category(), "cannot open the floor's file");
  const std::string floorBytes = characterBytes + statsBytes;
  configure(benchmark::RegisterBenchmark("writeAndFlush", [&](benchmark::State& state) {
    for (auto _ : state) {
      if (::pwrite(floorFile, floorBytes.data(), floorBytes.size(), 0) != static_cast<ssize_t>(floorBytes.size()) ||
          ::fdatasync(floorFile) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot write the floor's file");
      }
    }
  }));
  configure(benchmark::RegisterBenchmark("plainWrite", [&](benchmark::State& state) {
    for (auto _ : state) {
      plainWrite(folder.path() / save::kPlayerFile, characterBytes);
      plainWrite(folder.path() / save::kStatsFile, statsBytes);
    }
  }));
  // Where a save's time goes: making the bytes, and the file work alone.
  configure(benchmark::RegisterBenchmark("formatBytes", [&](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(save::characterFileBytes(character));
      benchmark::DoNotOptimize(save::statsFileBytes(stats));
    }
  }));
  configure(benchmark::RegisterBenchmark("replaceFiles", [&](benchmark::State& state) {
    for (auto _ : state) {
      save::replaceFile(folder.path() / save::kPlayerFile, characterBytes);
      save::replaceFile(folder.path() / save::kStatsFile, statsBytes);
    }
  }));
  // The same two files with the folder flushed once, after both renames:
  // what a save would cost with three flushes instead of four.
  configure(benchmark::RegisterBenchmark("folderFlushedOnce", [&](benchmark::State& state) {
    for (auto _ : state) {
      replaceWithoutFolderFlush(folder.path() / save::kPlayerFile, characterBytes);
      replaceWithoutFolderFlush(folder.path() / save::kStatsFile, statsBytes);
      flushFolder(folder.path());
    }
  }));
  KeepAggregates kept;
  benchmark::RunSpecifiedBenchmarks(&kept);
  benchmark::ClearRegisteredBenchmarks();
  ::close(floorFile);
  std::filesystem::remove(folder.path() / "floor");

  const bool judged = !onTmpfs(folder.path());
  const double saveMedian = lookUp(kept, "saveCharacter/p50") / 1000.0;
  const double save99 = lookUp(kept, "saveCharacter/p99") / 1000.0;
  const double plainMedian = lookUp(kept, "plainWrite/p50") / 1000.0;
  const double plain99 = lookUp(kept, "plainWrite/p99") / 1000.0;
  Figure medianLine{"saveCharacter median", format(saveMedian, 3, "ms"),
                    "plain write " + format(plainMedian, 3, "ms"), "<= 1 ms", std::nullopt};
  Figure tailLine{"saveCharacter 99th percentile", format(save99, 3, "ms"), "plain write " + format(plain99, 3, "ms"),
                  "<= 5 ms", std::nullopt};
  if (judged) {
    medianLine.holds = saveMedian <= 1.0;
    tailLine.holds = save99 <= 5.0;
  }
  const double floorMedian = lookUp(kept, "writeAndFlush/p50") / 1000.0;
  Figure floorLine{"saveCharacter median beside its floor", format(saveMedian / floorMedian, 2, "x"),
                   "one write + fdatasync " + format(floorMedian, 3, "ms"), "<= 2 x floor", std::nullopt};
  if (judged) floorLine.holds = saveMedian <= 2 * floorMedian;
  report.add(medianLine);
  report.add(tailLine);
  report.add(floorLine);
  report.note("of which: making the bytes of both files " + format(lookUp(kept, "formatBytes/p50") / 1000.0, 3, "ms") +
              " (median); the file work alone (replaceFile twice, 2 file and 2 folder flushes) " +
              format(lookUp(kept, "replaceFiles/p50") / 1000.0, 3, "ms") + " median, " +
              format(lookUp(kept, "replaceFiles/p99") / 1000.0, 3, "ms") + " 99th");
  report.note("the same file work with the folder flushed once after both renames (3 flushes): " +
              format(lookUp(kept, "folderFlushedOnce/p50") / 1000.0, 3, "ms") + " median, " +
              format(lookUp(kept, "folderFlushedOnce/p99") / 1000.0, 3, "ms") + " 99th");
  // The folder must hold the two files and nothing else (beside the commit
  // record of the running saves): a save that failed quietly, or left its
  // temporary file behind, would make the figure lie.
  if (files.readCharacter() != character || files.readStats() != stats) {
    throw std::runtime_error("the saved files do not read back as the records saved");
  }
  const auto entries = std::count_if(std::filesystem::directory_iterator(folder.path()), {}, [](const auto& entry) {
    return entry.path().filename() != save::kCommitRecordFile;
  });
  if (entries != 2) throw std::runtime_error("the save folder holds " + std::to_string(entries) + " files, not 2");
}

}  // namespace bench
