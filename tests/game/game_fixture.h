// The game fixture: the whole game in the test process, with scripted keys,
// a fixed clock and date, and a temporary game folder (kept when a test fails,
// so that its files can be looked at; its files are read and written through
// `folder`).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/model/console.h"
#include "console/model/random.h"
#include "console/model/scripted_device.h"
#include "game/dispatcher.h"
#include "game/game.h"
#include "support/screen_rows.h"
#include "support/test_folder.h"
#include "support/wanderer.h"

namespace game::testing {

// The Wanderer: the character of the example files, as created on 03-07-2025.
using example::wanderer;
using example::wandererStats;

using support::placed;
using support::rowsAre;
using support::trimmed;

// The two separator rows, as the screens show them.
inline constexpr std::string_view kShortSeparator = "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";
inline constexpr std::string_view kLongSeparator =
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";

// Two screens look the same: the same characters, the same colours of every
// character that is not blank, the same backgrounds.
::testing::AssertionResult looksTheSame(const console::Screen& seen, const console::Screen& expected);

// The colour row that goes with a text row: each non-blank character becomes
// `digit` (a hex digit as the colour dumps show it: 'a' for 10, 'f' for 15).
std::string painted(std::string_view text, char digit);

// The console's draws worked out apart from the console: the same generator,
// fed the same time of day.
struct ReferenceDraws {
  console::RandomGenerator generator;
  int draw(int n, int hundredths) { return generator.draw(n, console::secondsOfDay(hundredths)); }
};

// The first clock value (hundredths since midnight, from `from` on) for which
// `wanted` holds, given fresh reference draws; -1 when there is none. Tests
// use it to choose a clock that gives the draws they need.
int findClock(const std::function<bool(ReferenceDraws&, int hundredths)>& wanted, int from = 0);

class GameFixture : public ::testing::Test {
 protected:
  GameFixture();

  // A saved character with PSAV.DAT 1 and TIME.DAT holding today's date, so
  // a start goes straight to the weather screen: the four files as an ended
  // game leaves them.
  void saveCharacter(const save::CharacterRecord& character, const save::StatsRecord& stats);

  // Runs the screen loop from `first` until the program ends or the script
  // runs out; returns the exit status (-1 when the script ran out).
  int run(ScreenId first = ScreenId::Startup);
  // Runs one screen function and returns the screen it names.
  ScreenId runOne(ScreenId screen);

  // The screen model now, as text and as colours.
  std::string screenText() const { return console.screen().text(); }
  std::string row(int r) const;  // one row, trailing blanks dropped

  support::TestFolder folder;
  console::FakeClock clock{12 * 360000, "03-07-2025"};
  console::ScriptedDevice device{&clock};
  console::Console console{device, clock};
  save::GameFiles files;
  Game game{console, files};
};

}  // namespace game::testing
