// Memory over a long run: the whole game in this process on the scripted
// device, going round the places until a million screens have been entered.
// Resident memory, the bytes malloc holds and the deepest stack reached at a
// key wait are sampled after the first thousand screens and again at the end;
// none of them may grow.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/model/console.h"
#include "console/model/scripted_device.h"
#include "figures.h"
#include "game/dispatcher.h"
#include "game/game.h"
#include "game_folder.h"
#include "process_stats.h"

namespace bench {

namespace {

// The keys of one start with a saved character: the weather screen's and the
// stats screen's <MORE>.
constexpr std::string_view kStartKeys = "  ";

// One round through the places, each leg back at the town square, leaving
// the character as it was (the run can go on for ever). With each leg, a text
// that must show on one of its screens.
struct Leg {
  std::string_view keys;
  std::string_view shows;
};
constexpr std::array<Leg, 7> kRound{{
    {"?", "Town Square"},                                  // the town square redrawn
    {"v ", "'s Stats"},                                    // the stats screen (saves)
    {"bd100\r w100\r l", "Pocketin' the Loot"},            // deposit 100 and take it back
    {"wb sn", "I'll buy that"},                            // weapon shop: refusal, declined sale
    {"l", "Weapons of War"},                               // ... and out
    {"ta l", "You need about"},                            // training grounds: ask the master
    {"ffr", "What do ya do?"},                             // a monster met and run from
}};

std::string roundKeys() {
  std::string keys;
  for (const Leg& leg : kRound) keys += leg.keys;
  return keys;
}

// How many screens a run enters, counted by a loop of its own over the same
// screen functions as the dispatcher's, until the keys run out.
struct Count {
  long screens = 0;
  std::vector<console::Screen> shown;  // at each key wait
  save::CharacterRecord character;
};

Count countScreens(const std::filesystem::path& base, std::string_view keys) {
  const TemporaryFolder folder(base, "count-");
  console::FakeClock clock(12 * 360000, "03-07-2025");
  prepareSavedGame(folder.path(), clock.dateText());
  console::ScriptedDevice device(&clock);
  device.recordScreens(true);
  device.type(keys);
  console::Console console(device, clock);
  save::GameFiles files(folder.path());
  game::Game game(console, files);
  Count count;
  try {
    for (game::ScreenId screen = game::ScreenId::Startup; screen != game::ScreenId::End; ++count.screens) {
      screen = game::screenFunction(screen)(game);
    }
    throw std::runtime_error("a round of the long run ended the game");
  } catch (const console::InputClosed&) {
  }
  count.shown = device.recordedScreens();
  count.character = game.character;
  return count;
}

struct Sample {
  long keys = 0;
  std::size_t resident = 0;
  std::size_t heap = 0;
  std::size_t stackDepth = 0;
};

// A scripted device that never runs dry until the run is long enough: it
// refills its script with rounds of keys, each time starting a fresh scripted
// device so that the script's own bookkeeping (its list of pauses) stays
// small. It samples memory and stack after chosen key counts (in rising
// order) and ends the run with InputClosed at the last.
class RoundsDevice final : public console::Device {
 public:
  RoundsDevice(console::FakeClock& clock, std::vector<long> sampleAt, std::uintptr_t stackBase)
      : clock_(clock), sampleAt_(std::move(sampleAt)), stackBase_(stackBase), keys_(&clock) {
    keys_.type(kStartKeys);
    samples_.reserve(sampleAt_.size());
    // Once before the run, so that the pages the sampling itself touches
    // (stack of the formatted read, heap of the list) are counted from the
    // start and not as growth.
    static_cast<void>(sample());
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
    if (samples_.size() < sampleAt_.size() && keysRead_ == sampleAt_[samples_.size()]) {
      samples_.push_back(sample());
      if (samples_.size() == sampleAt_.size()) throw console::InputClosed();
    }
    if (keys_.keysLeft() == 0) {
      keys_ = console::ScriptedDevice(&clock_);
      keys_.type(roundKeys());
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
  std::vector<long> sampleAt_;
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
  const long wanted = options.shortRun ? 20'000 : 1'000'000;
  // The places save on most visits; on tmpfs that costs microseconds rather
  // than disk flushes, and the disk is not what is measured here.
  const std::filesystem::path base = onTmpfs("/dev/shm") ? std::filesystem::path("/dev/shm") : options.diskFolder;

  // One round, counted and checked: it shows every place it names and leaves
  // the character as it found it.
  const std::string round = roundKeys();
  const Count start = countScreens(base, kStartKeys);
  const Count once = countScreens(base, std::string(kStartKeys) + round);
  const long perRound = once.screens - start.screens;
  for (const Leg& leg : kRound) {
    const bool shown = std::any_of(once.shown.begin(), once.shown.end(),
                                   [&](const console::Screen& s) { return s.text().find(leg.shows) != std::string::npos; });
    if (!shown) throw std::runtime_error("the long run's round never shows \"" + std::string(leg.shows) + "\"");
  }
  if (!(once.character == start.character)) throw std::runtime_error("the long run's round changes the character");

  // The samples fall on whole rounds: the first after 1000 screens, the last
  // after `wanted`.
  const auto roundsFor = [&](long screens) { return (screens - start.screens + perRound - 1) / perRound; };
  const auto keysFor = [&](long rounds) {
    return static_cast<long>(kStartKeys.size()) + rounds * static_cast<long>(round.size());
  };
  const long earlyRounds = roundsFor(1000);
  const long lateRounds = roundsFor(wanted);
  const long earlyScreens = start.screens + earlyRounds * perRound;
  const long lateScreens = start.screens + lateRounds * perRound;

  const TemporaryFolder folder(base, "long-run-");
  report.section("5. Memory over " + std::to_string(lateScreens) + " screens on the scripted device (no terminal)");
  report.note("a round of " + std::to_string(perRound) + " screens, " + std::to_string(round.size()) +
              " keys: town square redraw, stats, bank deposit and withdrawal, weapon shop refusal and sale declined,");
  report.note("training grounds request, a monster met and run from; game folder on " + fileSystemName(folder.path()));

  console::FakeClock clock(12 * 360000, "03-07-2025");
  prepareSavedGame(folder.path(), clock.dateText());
  const char stackBase = 0;
  // After the first thousand, at each tenth of the run, and at the end.
  std::vector<long> sampleAt{keysFor(earlyRounds)};
  for (int tenth = 1; tenth <= 10; ++tenth) {
    const long at = keysFor(std::max(earlyRounds + 1, lateRounds * tenth / 10));
    if (at > sampleAt.back()) sampleAt.push_back(at);
  }
  RoundsDevice device(clock, sampleAt, reinterpret_cast<std::uintptr_t>(&stackBase));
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
  if (!ranToTheEnd || device.samples().size() != sampleAt.size()) throw std::runtime_error("the long run ended before its last key");
  if (device.lastMirrored().rowText(3).find("Town Square") == std::string::npos) {
    throw std::runtime_error("the long run did not end at the town square:\n" + device.lastMirrored().text());
  }
  if (!(game.character == start.character)) throw std::runtime_error("the long run changed the character");

  const Sample& early = device.samples()[0];
  const Sample& late = device.samples().back();
  report.note(std::to_string(lateScreens) + " screens, " + std::to_string(late.keys) + " keys, " +
              std::to_string(device.mirrors()) + " mirrors in " + format(seconds, 1, "s") + " (" +
              format(seconds / static_cast<double>(lateScreens) * 1e6, 2, "us") + " per screen, saves included)");
  std::string tenths = "resident memory (KiB) from the first thousand on, by tenths of the run:";
  for (const Sample& sample : device.samples()) tenths.append(" ").append(std::to_string(sample.resident / 1024));
  report.note(tenths);
  const std::string after = "after " + std::to_string(earlyScreens) + ": ";
  report.add({"resident memory at the end", kibibytes(late.resident), after + kibibytes(early.resident), "no growth",
              late.resident <= early.resident});
  report.add({"heap in use at the end", bytesOf(late.heap), after + bytesOf(early.heap), "no growth",
              late.heap <= early.heap});
  report.add({"deepest stack at a key wait, at the end", bytesOf(late.stackDepth), after + bytesOf(early.stackDepth),
              "no growth (no recursion)", late.stackDepth <= early.stackDepth});
}

}  // namespace bench
