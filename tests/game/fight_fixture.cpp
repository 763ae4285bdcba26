#include "fight_fixture.h"

#include <stdexcept>
#include <unordered_set>

#include "console/model/console.h"
#include "console/model/scripted_device.h"

namespace game::testing {

namespace {

// Far enough to meet every seed the generator can take from the clock: the
// seed word repeats every 2048 seconds.
constexpr int kSearchLimit = 205000;
constexpr int kNoon = 12 * 360000;
// The carried low byte runs through all its 256 values, whatever the clock.
constexpr int kLowByteCycle = 256;

bool drawsFit(console::RandomGenerator& generator, int hundredths, const std::vector<DrawGroup>& groups,
              std::vector<int>& values) {
  values.clear();
  for (const DrawGroup& group : groups) {
    const float seconds = console::secondsOfDay(hundredths + group.after);
    for (const Draw& draw : group.draws) {
      const int value = generator.draw(draw.range, seconds);
      if (value < draw.low || value > draw.high) return false;
      values.push_back(value);
    }
  }
  return true;
}

// Every time of day from noon on, far enough to meet every seed.
const std::vector<int>& allTimes() {
  static const std::vector<int> times = [] {
    std::vector<int> found;
    for (int hundredths = kNoon; hundredths < kNoon + kSearchLimit; ++hundredths) found.push_back(hundredths);
    return found;
  }();
  return times;
}

// One time of day, from noon on, for each seed the clock can give: two times
// with the same seed give the same draws. A fresh generator's state after one
// draw tells the seeds apart.
const std::vector<int>& timesWithDistinctSeeds() {
  static const std::vector<int> times = [] {
    std::unordered_set<std::uint32_t> seen;
    std::vector<int> found;
    for (int hundredths = kNoon; hundredths < kNoon + kSearchLimit; ++hundredths) {
      console::RandomGenerator fresh;
      fresh.draw(1, console::secondsOfDay(hundredths));
      if (seen.insert(fresh.state()).second) found.push_back(hundredths);
    }
    return found;
  }();
  return times;
}

}  // namespace

std::vector<int> FightFixture::drawsAt(const std::vector<Draw>& draws) { return drawsFrom({{0, draws}}); }

std::vector<int> FightFixture::drawsFrom(const std::vector<DrawGroup>& groups) {
  // Draws at later times have other seeds, so then every time is tried.
  const std::vector<int>& times = groups.size() == 1 ? timesWithDistinctSeeds() : allTimes();
  std::vector<int> values;
  for (int shift = 0; shift < kLowByteCycle; ++shift) {
    console::RandomGenerator shifted = reference;
    for (int i = 0; i < shift; ++i) shifted.draw(1, 0);
    for (const int hundredths : times) {
      console::RandomGenerator trial = shifted;
      if (drawsFit(trial, hundredths, groups, values)) {
        shiftCarriedByte(shift);
        reference = trial;
        clock.set(hundredths);
        return values;
      }
    }
  }
  throw std::runtime_error("no time of day gives the draws this test needs");
}

void FightFixture::shiftCarriedByte(int draws) {
  for (int i = 0; i < draws; ++i) {
    console.drawRandom(1);
    reference.draw(1, console::secondsOfDay(clock.hundredthsSinceMidnight()));
  }
}

std::vector<int> FightFixture::followDraws(const std::vector<int>& ranges) {
  const float seconds = console::secondsOfDay(clock.hundredthsSinceMidnight());
  std::vector<int> values;
  for (const int range : ranges) values.push_back(reference.draw(range, seconds));
  return values;
}

int FightFixture::pauseHundredths(int seconds) {
  console::FakeClock pauseClock(0);
  console::ScriptedDevice pauseDevice(&pauseClock);
  console::Console pauseConsole(pauseDevice, pauseClock);
  pauseConsole.pauseSeconds(seconds);
  return pauseClock.hundredthsSinceMidnight();
}

std::chrono::milliseconds FightFixture::pauseLength(int seconds) {
  console::FakeClock pauseClock(0);
  console::ScriptedDevice pauseDevice(&pauseClock);
  console::Console pauseConsole(pauseDevice, pauseClock);
  pauseConsole.pauseSeconds(seconds);
  return pauseDevice.pauses().at(0);
}

void FightFixture::meet(std::string name, std::string weapon, double attack, double defense, double hitPoints) {
  game.run.monster = Monster{std::move(name), std::move(weapon), attack, defense, hitPoints};
}

void FightFixture::start(const save::CharacterRecord& character) {
  game.character = character;
  game.stats = wandererStats();
  saveCharacter(game.character, game.stats);
}

}  // namespace game::testing
