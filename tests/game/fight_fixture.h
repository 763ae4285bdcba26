// Fights whose draws are chosen in advance. A reference generator follows
// every draw the game makes, so that a test can set the clock to a time of
// day at which the coming draws fall where the test needs them.
//
// Draws made at one time of day are tied to each other: they share the seed
// from the clock and differ only through the generator's carried low byte,
// so only some sets of values come together. When no time of day gives the
// set a test needs, the carried byte is moved on first by drawing on the
// console itself (draws of 1 to 1, which the game never sees).
#pragma once

#include <string>
#include <vector>

#include "console/model/random.h"
#include "game_fixture.h"

namespace game::testing {

// A draw of 1..range that must come out between low and high.
struct Draw {
  int range;
  int low;
  int high;
};

inline Draw anyDraw(int range) { return {range, 1, range}; }
inline Draw exactly(int range, int value) { return {range, value, value}; }
inline Draw between(int range, int low, int high) { return {range, low, high}; }

// A strike draw that hits (1 to 80) or misses (81 to 100).
inline const Draw kHit{100, 1, 80};
inline const Draw kMiss{100, 81, 100};

// The four draws of an encounter: kind, attack - 6, defense, hit points - 2.
inline std::vector<Draw> monsterDraws(int kind, int attack, int defense, int hitPoints) {
  return {exactly(10, kind), exactly(10, attack - 6), exactly(10, defense), exactly(10, hitPoints - 2)};
}

// Draws made at one time of day, `after` hundredths of a second after the
// time of the first group.
struct DrawGroup {
  int after;
  std::vector<Draw> draws;
};

class FightFixture : public GameFixture {
 protected:
  // Sets the clock to a time of day at which the next draws all fall within
  // their limits (moving the carried byte on first when needed), follows
  // them, and returns their values.
  std::vector<int> drawsAt(const std::vector<Draw>& draws);
  // The same for draws made at several times: the clock is set to the time of
  // the first group; the returned values are those of all groups in order.
  std::vector<int> drawsFrom(const std::vector<DrawGroup>& groups);
  // Moves the generator's carried byte on by `draws` draws of 1 to 1.
  void shiftCarriedByte(int draws);
  // Follows draws the game makes at the clock's present time, whatever they
  // give, and returns them.
  std::vector<int> followDraws(const std::vector<int>& ranges);

  // How far the clock moves on during a pause of `seconds` that no key ends.
  static int pauseHundredths(int seconds);
  // The length of a pause of `seconds`, as the scripted device records it.
  static std::chrono::milliseconds pauseLength(int seconds);

  // Puts a monster into the run, as an encounter would.
  void meet(std::string name, std::string weapon, double attack, double defense, double hitPoints);
  // Gives the game and the save files this character.
  void start(const save::CharacterRecord& character);

  std::string playerFile() const { return folder.read("PLAYER.DAT"); }

  console::RandomGenerator reference;
};

}  // namespace game::testing
