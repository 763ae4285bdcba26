// The game fixture: the whole game in the test process, with scripted keys,
// a fixed clock and date, and a temporary game folder (kept when a test fails,
// so that its files can be looked at).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/console.h"
#include "console/scripted_device.h"
#include "game/dispatcher.h"
#include "game/game.h"

namespace game::testing {

// The Wanderer: the character of the example files, as created on 03-07-2025.
save::CharacterRecord wanderer();
save::StatsRecord wandererStats();

class GameFixture : public ::testing::Test {
 protected:
  GameFixture();
  ~GameFixture() override;

  // Writes a file of the game folder with exactly these bytes.
  void writeFile(const std::string& name, const std::string& bytes) const;
  // The bytes of a file of the game folder ("" when it does not exist).
  std::string readFile(const std::string& name) const;
  bool fileExists(const std::string& name) const;

  // A saved character with PSAV.DAT 1 and TIME.DAT holding today's date, so
  // a start goes straight to the weather screen.
  void saveCharacter(const save::CharacterRecord& character, const save::StatsRecord& stats);

  // Runs the screen loop from `first` until the program ends or the script
  // runs out; returns the exit status (-1 when the script ran out).
  int run(ScreenId first = ScreenId::Startup);
  // Runs one screen function and returns the screen it names.
  ScreenId runOne(ScreenId screen);

  // The screen model now, as text and as colours.
  std::string screenText() const { return console.screen().text(); }
  std::string row(int r) const;  // one row, trailing blanks dropped

  std::filesystem::path folder;
  console::FakeClock clock{12 * 360000, "03-07-2025"};
  console::ScriptedDevice device{&clock};
  console::Console console{device, clock};
  save::GameFiles files;
  Game game{console, files};
};

}  // namespace game::testing
