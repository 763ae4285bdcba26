// The recorder's own work per key: the rows of a changed screen and the key,
// each written to the recording file as it happens, beside the same keys and
// screens on a device that records nothing. Timed with Google Benchmark.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "console/model/console.h"
#include "console/model/scripted_device.h"
#include "aggregates.h"
#include "figures.h"
#include "game_folder.h"
#include "replay/recorded_inputs.h"
#include "replay/recorder.h"
#include "save/memory_store.h"

namespace bench {

namespace {

// A device that gives "v" at every wait and shows nothing.
class SilentDevice final : public console::Device {
 public:
  void mirror(const console::Screen& screen, console::CursorState) override { benchmark::DoNotOptimize(&screen); }
  std::optional<console::KeyText> readKey(std::optional<std::chrono::milliseconds>) override { return "v"; }
  void bell() override {}
  bool interactive() const override { return true; }
};

// Two screens that differ in every row but the last, as the town square and
// the stats screen do.
console::Screen screenOf(const std::string& word, int colour) {
  console::ScriptedDevice device;
  console::FakeClock clock;
  console::Console console(device, clock);
  console.setColour(colour, colour == 10 ? 1 : 0);
  for (int row = 1; row <= console::kRows - 1; ++row) {
    console.placeCursor(row, 1);
    console.printText(word + " row " + std::to_string(row) + ": " + std::string(40, word[0]), console::kStay);
  }
  return console.screen();
}

}  // namespace

void measureRecording(const Options& options, Report& report) {
  report.section("9. Recording: the recorder's work per key (a screen of 24 changed rows, then the key)");
  const TemporaryFolder folder(options.diskFolder, "recording-bench-");
  report.note("the recording file in " + folder.path().string() + " on " + fileSystemName(folder.path()) +
              "; one write per event, as in play");
  const console::Screen town = screenOf("Town", 10);
  const console::Screen stats = screenOf("Stats", 2);
  save::MemoryStore store;
  auto recorder = replay::Recorder::create(folder.path() / "bench.rec", store, 80, 25);
  SilentDevice silent;
  replay::RecordingDevice recording(silent, *recorder);

  int argc = 1;
  char name[] = "run-benchmarks";
  char* argv[] = {name, nullptr};
  benchmark::Initialize(&argc, argv);
  const int repetitions = options.shortRun ? 3 : 20;
  const auto configure = [repetitions](benchmark::internal::Benchmark* b) {
    b->Repetitions(repetitions)->ReportAggregatesOnly(true)->UseRealTime()->Unit(benchmark::kMicrosecond);
  };
  // Keys that show the two screens in turn.
  const auto keys = [](console::Device& device, const console::Screen& first, const console::Screen& second) {
    return [&device, &first, &second](benchmark::State& state) {
      bool odd = false;
      for (auto _ : state) {
        device.mirror(odd ? second : first, console::CursorState{});
        benchmark::DoNotOptimize(device.readKey(std::nullopt));
        odd = !odd;
      }
    };
  };
  // A key typed into a line entry: one row changes.
  console::Screen typed = town;
  typed.at(24, 1).character = 'x';
  configure(benchmark::RegisterBenchmark("recorded", keys(recording, town, stats)));
  configure(benchmark::RegisterBenchmark("recordedOneRow", keys(recording, town, typed)));
  configure(benchmark::RegisterBenchmark("unrecorded", keys(silent, town, stats)));
  KeepAggregates kept;
  benchmark::RunSpecifiedBenchmarks(&kept);
  benchmark::ClearRegisteredBenchmarks();
  if (!recorder->failure().empty()) throw std::runtime_error("the recording failed: " + recorder->failure());

  const double recorded = kept.values.at("recorded/median");
  const double unrecorded = kept.values.at("unrecorded/median");
  const double cost = recorded - unrecorded;
  report.add({"recorder's work per key (median)", format(cost, 2, "us"),
              "a key without recorder " + format(unrecorded, 2, "us"), "<= 20 us (1% of the 2 ms key-to-screen goal)",
              options.shortRun ? std::optional<bool>() : std::optional<bool>(cost <= 20.0)});
  report.note("a key that changes one row (a letter typed into a name): " +
              format(kept.values.at("recordedOneRow/median") - unrecorded, 2, "us") + " (median)");
}

}  // namespace bench
