// Memory over a long run: the whole game in this process on the scripted
// device, going round the places a million times. Resident memory, the bytes
// malloc holds and the deepest stack reached are sampled after the first
// thousand screen changes and again at the end; none of them may grow.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/scripted_device.h"
#include "figures.h"
#include "game/dispatcher.h"
#include "game/game.h"
#include "game_folder.h"
#include "process_stats.h"

namespace bench {

namespace {

// The keys of one start (the weather screen's and the stats screen's
// <MORE>), and of one round through the places. Every key ends one screen, so
// keys read and screen changes are counted alike.
constexpr std::string_view kStartKeys = "  ";
constexpr std::string_view kRoundKeys =
    "?"    // the town square redrawn
    "v ";  // the stats screen (which saves) and back
constexpr std::string_view kRoundPlaces = "town square redraw, stats screen";

struct Sample {
  long keys = 0;
  std::size_t resident = 0;
  std::size_t heap = 0;
  std::size_t stackDepth = 0;
};

// A scripted device that never runs dry until the run is long enough: it
// refills its script with rounds of keys, each time starting a fresh scripted
// device so that the script's own bookkeeping (the list of pauses) stays
// small. It samples memory and stack after chosen key counts and ends the run
// with InputClosed after the last one.
class RoundsDevice final : public console::Device {
 public:
  RoundsDevice(console::FakeClock& clock, long keysWanted, std::uintptr_t stackBase)
      : clock_(clock), keysWanted_(keysWanted), stackBase_(stackBase), keys_(&clock) {
    keys_.type(kStartKeys);
  }

  void mirror(const console::Screen& screen, console::CursorState cursor) override {
    ++mirrors_;
    keys_.mirror(screen, cursor);
  }

  std::optional<console::KeyText> readKey(std::optional<std::chrono::milliseconds> timeout) override {
    if (timeout) return keys_.readKey(timeout);
    const char marker = 0;
    const auto here = reinterpret_cast<std::uintptr_t>(&marker);
    if (stackBase_ > here && stackBase_ - here > deepest_) deepest_ = stackBase_ - here;
    if (keysRead_ == 1000 || keysRead_ == keysWanted_) samples_.push_back(sample());
    if (keysRead_ == keysWanted_) throw console::InputClosed();
    if (keys_.keysLeft() == 0) {
      keys_ = console::ScriptedDevice(&clock_);
      for (int i = 0; i < 1000; ++i) keys_.type(kRoundKeys);
    }
    ++keysRead_;
    return keys_.readKey(timeout);
  }

  void bell() override {}
  bool interactive() const override { return false; }

  const std::vector<Sample>& samples() const { return samples_; }
  long mirrors() const { return mirrors_; }
  const console::Screen& lastMirrored() const { return keys_.lastMirrored(); }

 private:
  Sample sample() const { return {keysRead_, residentBytes(), heapInUse(), deepest_}; }

  console::FakeClock& clock_;
  long keysWanted_;
  std::uintptr_t stackBase_;
  console::ScriptedDevice keys_;
  long keysRead_ = 0;
  long mirrors_ = 0;
  std::size_t deepest_ = 0;
  std::vector<Sample> samples_;
};

std::string kibibytes(std::size_t bytes) { return std::to_string(bytes / 1024) + " KiB"; }

std::string bytesOf(std::size_t bytes) { return std::to_string(bytes) + " B"; }

}  // namespace

void measureLongRun(const Options& options, Report& report) {
  // At least this many screen changes, ending with a whole round (at the
  // town square).
  const long wanted = options.shortRun ? 20'000 : 1'000'000;
  const auto start = static_cast<long>(kStartKeys.size());
  const auto round = static_cast<long>(kRoundKeys.size());
  const long transitions = start + (wanted - start + round - 1) / round * round;
  // The stats screen saves on every visit; on tmpfs that costs microseconds
  // rather than disk flushes, and the disk is not what is measured here.
  const std::filesystem::path base = onTmpfs("/dev/shm") ? std::filesystem::path("/dev/shm") : options.diskFolder;
  const TemporaryFolder folder(base, "long-run-");
  report.section("5. Memory over " + std::to_string(transitions) +
                 " screen changes on the scripted device (no terminal)");
  report.note("round: " + std::string(kRoundPlaces) + "; keys \"" + std::string(kRoundKeys) +
              "\"; one screen change per key; game folder on " + fileSystemName(folder.path()));

  console::FakeClock clock(12 * 360000, "03-07-2025");
  prepareSavedGame(folder.path(), clock.dateText());
  const char stackBase = 0;
  RoundsDevice device(clock, transitions, reinterpret_cast<std::uintptr_t>(&stackBase));
  console::Console console(device, clock);
  save::GameFiles files(folder.path());
  game::Game game(console, files);

  const auto started = std::chrono::steady_clock::now();
  bool ranToTheEnd = false;
  try {
    game::runScreens(game);
  } catch (const console::InputClosed&) {
    ranToTheEnd = true;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!ranToTheEnd || device.samples().size() != 2) {
    throw std::runtime_error("the long run ended before its last key");
  }
  if (device.lastMirrored().rowText(3).find("Town Square") == std::string::npos) {
    throw std::runtime_error("the long run did not end at the town square:\n" + device.lastMirrored().text());
  }

  const Sample& early = device.samples()[0];
  const Sample& late = device.samples()[1];
  report.note(std::to_string(late.keys) + " screen changes, " + std::to_string(device.mirrors()) + " mirrors in " +
              format(seconds, 1, "s") + " (" + format(seconds / static_cast<double>(late.keys) * 1e6, 2, "us") +
              " per change, saves included)");
  report.add({"resident memory at the end", kibibytes(late.resident), "after 1000: " + kibibytes(early.resident),
              "no growth", late.resident <= early.resident});
  report.add({"heap in use at the end", bytesOf(late.heap), "after 1000: " + bytesOf(early.heap), "no growth",
              late.heap <= early.heap});
  report.add({"deepest stack at a key wait, at the end", bytesOf(late.stackDepth),
              "after 1000: " + bytesOf(early.stackDepth), "no growth (no recursion)",
              late.stackDepth <= early.stackDepth});
}

}  // namespace bench
